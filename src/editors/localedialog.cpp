/*
 * Wraps a LocaleWidget in a dialog that marks itself modified on the widget's changes and keeps
 * its geometry in the settings between uses.
 */
#include "editors/localedialog.h"

#include "app/settings.h"
#include "widgets/helptopics.h"

namespace
{
const char LocaleDialogGeometryKey[] = "locale_window_geometry";
}

LocaleDialog::LocaleDialog(QWidget *parent, const QLocale &locale)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Set before changed() is connected, so the starting locale does not count as a modification;
    // false makes "Default" mean the preferences' locale.
    m_localeWidget->setLocale(locale, false);
    connect(m_localeWidget, &LocaleWidget::changed, this, &LocaleDialog::onModified);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &LocaleDialog::onHelpRequested);
    if (Settings *store = settings())
        restoreGeometry(store->cachedValue(QLatin1String(LocaleDialogGeometryKey)).toByteArray());
}

LocaleDialog::~LocaleDialog()
{
    if (Settings *store = settings())
        store->setCachedValue(QLatin1String(LocaleDialogGeometryKey), saveGeometry());
}

QLocale LocaleDialog::locale() const
{
    return m_localeWidget->locale();
}

void LocaleDialog::onModified()
{
    // The new locale is not compared with the starting one, so choosing the first locale again
    // leaves the mark on.
    setWindowModified(true);
}

void LocaleDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Locale"), this);
}
