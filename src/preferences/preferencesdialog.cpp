/*
 * Puts the six pages into tabs and saves them together when OK is pressed. All pages are built
 * from the same settings() store, and accept() runs in a fixed order: validate both extension
 * tables, save each page, update the processing option, sync, close. Nothing is written if a table
 * fails, so the store does not end up with only some pages saved. The window geometry is handled
 * separately, restored at the end of construction and saved on destruction.
 */
#include "preferences/preferencesdialog.h"

#include "app/globals.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "preferences/colorspage.h"
#include "preferences/datespage.h"
#include "preferences/extensionspage.h"
#include "preferences/generalpage.h"
#include "preferences/preferencesform.h"
#include "preferences/userinterfacepage.h"
#include "widgets/helptopics.h"
#include "widgets/widgetutils.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

const char PreferencesGeometryKey[] = "prefs_window_geometry";

} // namespace

PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(tr("Preferences"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/settings@2x.png")));
    // The size for a first use; it is set before the geometry is restored, so that a saved one can
    // replace it.
    resize(650, 562);
    auto *layout = new QVBoxLayout(this);
    m_tabWidget = named(new QTabWidget(this), "m_tabWidget");
    layout->addWidget(m_tabWidget);
    m_buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                                 QDialogButtonBox::Help,
                                             Qt::Horizontal, this),
                        "m_buttonBox");
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this,
            &PreferencesDialog::onHelpRequested);

    // May be null, in which case the pages are still created and accept() writes nothing.
    Settings *store = settings();
    m_generalPage = new GeneralPage(store);
    m_tabWidget->addTab(m_generalPage, tr("General"));
    m_userInterfacePage = new UserInterfacePage(store);
    m_tabWidget->addTab(m_userInterfacePage, tr("User Interface"));
    m_datesPage = new DatesPage(store);
    m_tabWidget->addTab(m_datesPage, tr("Dates"));
    // The flag picks the side: true for the input extensions, false for the output ones. Each page
    // is made without a parent, and addTab() gives it to the tab widget, which deletes it.
    m_inputExtensionsPage = new ExtensionsPage(true, store);
    m_tabWidget->addTab(m_inputExtensionsPage, tr("Input Extensions"));
    m_outputExtensionsPage = new ExtensionsPage(false, store);
    m_tabWidget->addTab(m_outputExtensionsPage, tr("Output Extensions"));
    m_colorsPage = new ColorsPage(store);
    m_tabWidget->addTab(m_colorsPage, tr("Colors"));
    m_tabWidget->setCurrentIndex(0);

    restoreWidgetGeometry(this, QString::fromLatin1(PreferencesGeometryKey));
}

// The geometry is saved here and not in accept(), so it is kept after Cancel as well.
PreferencesDialog::~PreferencesDialog()
{
    if (settings())
        saveWidgetGeometry(this, QString::fromLatin1(PreferencesGeometryKey));
    disconnectChildrenAndApplication(this);
}

void PreferencesDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Preferences_window"), this);
}

bool PreferencesDialog::validateExtensions(ExtensionsPage *page)
{
    QString error;
    if (page->validate(error))
        return true;
    // Gives for example "Extension 'csv' appears more than once in 'Input Extensions'." Both texts
    // go in with one arg() call, so a "%2" typed as part of an extension is not taken for a
    // placeholder.
    criticalMessageBox(
        this, tr("%1 in '%2'.").arg(error, m_tabWidget->tabText(m_tabWidget->indexOf(page))));
    return false;
}

void PreferencesDialog::accept()
{
    // The second table is not checked when the first fails, so the user sees one message at a
    // time.
    if (!validateExtensions(m_inputExtensionsPage) || !validateExtensions(m_outputExtensionsPage))
        return;
    Settings *store = settings();
    if (!store) {
        QDialog::accept();
        return;
    }
    m_generalPage->save(*store);
    m_userInterfacePage->save(*store);
    m_datesPage->save(*store);
    m_inputExtensionsPage->save(*store);
    m_outputExtensionsPage->save(*store);
    m_colorsPage->save(*store);
    // This static copy is separate from the store and would keep the old choice without the
    // assignment. It has to follow the General page's save(), which writes the value read here.
    Dataset::optimizeFor = store->optimizeFor();
    store->sync();
    QDialog::accept();
}
