/*
 * Gives the rest of the program its message boxes, the running application, the state of the main
 * window and the choice between light and dark. The three public message box functions differ only
 * in the icon they pass to one shared helper. Window state is asked through the window hooks, with
 * a neutral answer when none are installed. The theme question goes to the settings first and then
 * to the application's palette.
 */
#include "app/globals.h"

#include "app/application.h"
#include "app/settings.h"
#include "app/windowhooks.h"
#include "data/enumerationsui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

QString productName()
{
    return QStringLiteral("Quarrow");
}

namespace
{

// A box of the product's title whose buttons all have a mnemonic (Alt+letter): the platform's
// texts give one to some standard buttons only ("&Yes", but "Save", "Discard").
QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, QWidget *parent, const QString &text,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    // The box must be complete before the passes below, since they work on the buttons it has
    // created.
    QMessageBox box(icon, productName(), text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Letters already in use, in lower case. The first pass collects the mnemonics of every button
    // before the second assigns new ones, so a later "&Yes" keeps its Y.
    QString taken;
    const QList<QAbstractButton *> all = box.buttons();
    for (const QAbstractButton *button : all) {
        const int amp = button->text().indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < button->text().size())
            taken += button->text().at(amp + 1).toLower();
    }
    for (QAbstractButton *button : all) {
        QString label = button->text();
        if (label.contains(QLatin1Char('&')))
            continue;
        // Takes the first free letter of the label: with "Save" and then "Save All", S goes to the
        // first and A to the second, giving "S&ave All". A label whose letters are all taken stays
        // without a mnemonic.
        for (int i = 0; i < label.size(); ++i) {
            const QChar c = label.at(i).toLower();
            if (c.isLetter() && !taken.contains(c)) {
                taken += c;
                label.insert(i, QLatin1Char('&'));
                button->setText(label);
                break;
            }
        }
    }
    const int answer = box.exec();
    return QMessageBox::StandardButton(answer);
}

} // namespace

QMessageBox::StandardButton criticalMessageBox(QWidget *parent, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return messageBox(QMessageBox::Critical, parent, text, buttons, defaultButton);
}

QMessageBox::StandardButton warningMessageBox(QWidget *parent, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return messageBox(QMessageBox::Warning, parent, text, buttons, defaultButton);
}

QMessageBox::StandardButton informationMessageBox(QWidget *parent, const QString &text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return messageBox(QMessageBox::Information, parent, text, buttons, defaultButton);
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
    // The active colour group is read, so the answer does not depend on which window has the
    // focus.
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // Both conditions must hold: a window of lightness 200 with text of 240 is not dark, although
    // its text is lighter.
    return window.lightness() < text.lightness() && window.lightness() < 128;
}

bool darkThemeInForce()
{
    const Settings *store = settings();
    const int code = store ? store->uiTheme() : int(UiThemeAutomatic);
    // Any other code, not just UiThemeAutomatic, falls through to the palette.
    if (code == UiThemeLight || code == UiThemeDark)
        return code == UiThemeDark;
    return windowsDarkModeOn();
}

bool windowsDarkModeOn()
{
    // The palette belongs to QGuiApplication, so a console program or one without an application
    // object counts as light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return isDarkPalette(QGuiApplication::palette());
}
