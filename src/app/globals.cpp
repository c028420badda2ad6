#include "app/globals.h"

#include "app/application.h"
#include "app/settings.h"
#include "app/windowhooks.h"
#include "data/enumerationsui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

QString productName()
{
    return QStringLiteral("Quarrow");
}

QMessageBox::StandardButton criticalMessageBox(QWidget *parent, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::critical(parent, productName(), text, buttons, defaultButton);
}

QMessageBox::StandardButton warningMessageBox(QWidget *parent, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::warning(parent, productName(), text, buttons, defaultButton);
}

QMessageBox::StandardButton informationMessageBox(QWidget *parent, const QString &text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::information(parent, productName(), text, buttons, defaultButton);
}

Application *application()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

bool isAutoRunOn()
{
    const WindowHooks *hooks = windowHooks();
    return hooks && hooks->isAutoRunChecked();
}

QString currentDocumentPath()
{
    const WindowHooks *hooks = windowHooks();
    return hooks ? hooks->documentPath() : QString();
}

bool isDarkPalette(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    return window.lightness() < text.lightness() && window.lightness() < 128;
}

bool darkThemeInForce()
{
    const Settings *store = settings();
    const int code = store ? store->uiTheme() : int(UiThemeAutomatic);
    if (code == UiThemeLight || code == UiThemeDark)
        return code == UiThemeDark;
    return windowsDarkModeOn();
}

bool windowsDarkModeOn()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return isDarkPalette(QGuiApplication::palette());
}
