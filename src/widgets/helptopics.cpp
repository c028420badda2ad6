/*
 * Turns a topic name into a page in the help folder and opens it in the shared help window.
 * showHelpTopic() has helpPagePath() check the name and the file, and either reports the error
 * text it gets back or passes the path and the anchor on to the window. Separately, an event
 * filter on the application object turns F1 inside a dialog into a click on that dialog's Help
 * button.
 */
#include "widgets/helptopics.h"

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "widgets/helpwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>

namespace
{
const char *const FirstHelpShowKey = "first_help_show";

QString programFolder()
{
    // Without an application object the static lookup serves, so the help path can be asked for at
    // any time.
    if (Application *app = application())
        return app->appFolder();
    return Application::programFolder();
}

// The main window the help window is placed over: the first top-level main window.
QMainWindow *topLevelMainWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (auto *main = qobject_cast<QMainWindow *>(widget))
            return main;
    }
    return nullptr;
}

QString unableMessage(const QString &topic, const QString &path)
{
    // All values go into one arg() call: chained calls would replace a "%1" that is part of the
    // folder name.
    return QObject::tr("Unable to display topic '%1' in Help file '%2'.\nThis can be due to "
                       "unusual characters (such as '%') in the name of the folder where %3 "
                       "is installed.")
        .arg(topic, QDir::toNativeSeparators(path), productName());
}

// The page name of a topic: the part before "#".
QString pageName(const QString &topic)
{
    return topic.section(QLatin1Char('#'), 0, 0);
}

QString anchorName(const QString &topic)
{
    // Everything after the first "#", later ones included: "Page#a#b" gives "a#b", and a topic
    // without "#" gives an empty anchor.
    return topic.section(QLatin1Char('#'), 1);
}
} // namespace

QString helpFilePath()
{
    return QDir(Application::dataFolderFor(programFolder()))
        .absoluteFilePath(QStringLiteral("help"));
}

bool isPlainHelpTopic(const QString &topic)
{
    // Rejects a bare "#anchor" too, which names no page.
    if (pageName(topic).trimmed().isEmpty())
        return false;
    return !topic.contains(QLatin1Char('/')) && !topic.contains(QLatin1Char('\\')) &&
           !topic.contains(QLatin1String("..")) && !topic.contains(QChar(0));
}

QString helpPagePath(const QString &topic, QString *error)
{
    const QString folder = helpFilePath();
    if (!isPlainHelpTopic(topic)) {
        if (error)
            *error = unableMessage(topic, folder);
        return QString();
    }
    const QString path = QDir(folder).absoluteFilePath(pageName(topic) + QStringLiteral(".html"));
    if (!QFileInfo(path).isFile()) {
        // The folder's name is not the fault here: say what is.
        if (error) {
            *error = QObject::tr("Unable to display topic '%1' in Help file '%2'.\nThe help "
                                 "folder has no page for this topic.")
                         .arg(topic, QDir::toNativeSeparators(path));
        }
        return QString();
    }
    return path;
}

bool showHelpTopic(const QString &topic, QWidget *parent)
{
    QString error;
    const QString path = helpPagePath(topic, &error);
    if (path.isEmpty()) {
        // No wait cursor over the message: the lookup is done.
        Application *app = application();
        // A command-line run may have nobody to close a message box, so the error goes to stderr.
        if (app && app->isCommandLineRun()) {
            QTextStream(stderr) << error << Qt::endl;
            return false;
        }
        criticalMessageBox(parent, error);
        return false;
    }

    BusyCursor busy;
    HelpWindow *window = HelpWindow::instance();
    Settings *store = settings();
    QMainWindow *main = topLevelMainWindow();
    // A missing setting counts as the first time. Without a main window the flag stays as it is,
    // so the placement is left for a later call.
    if (main && store && store->cachedValue(FirstHelpShowKey, true).toBool()) {
        window->setGeometry(helpWindowGeometry(QRect(main->pos(), main->size())));
        store->setCachedValue(FirstHelpShowKey, false);
    }
    window->showPage(path, anchorName(topic));
    return true;
}

QRect helpWindowGeometry(const QRect &mainWindowGeometry)
{
    const int w = mainWindowGeometry.width();
    const int h = mainWindowGeometry.height();
    // The width sets the margin for both directions: a main window of 1600 x 900 at (100, 50)
    // gives a margin of 160 and a help window of 1280 x 600 at (260, 210), the height raised from
    // 580.
    const int margin = std::min(w / 10, 200);
    return QRect(std::max(mainWindowGeometry.x() + margin, 0),
                 std::max(mainWindowGeometry.y() + margin, 0), std::max(w - 2 * margin, 800),
                 std::max(h - 2 * margin, 600));
}

namespace
{

// F1 in a dialog clicks its Help button.
class DialogHelpKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the events of every object in the application's main thread, windows as
        // well as widgets; the widget check also makes the cast below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::HelpContents) && key->key() != Qt::Key_F1)
            return false;
        auto *dialog = qobject_cast<QDialog *>(static_cast<QWidget *>(watched)->window());
        if (!dialog)
            return false;
        const QList<QDialogButtonBox *> boxes = dialog->findChildren<QDialogButtonBox *>();
        for (QDialogButtonBox *box : boxes) {
            QPushButton *help = box->button(QDialogButtonBox::Help);
            // findChildren() also descends into dialogs that are children of this one; comparing
            // the windows leaves their button boxes out.
            if (help && help->isVisible() && help->isEnabled() && box->window() == dialog) {
                help->click();
                // Consumes the key, so that it does not travel on to the parent widgets and open
                // help a second time.
                return true;
            }
        }
        return false;
    }
};

} // namespace

void installDialogHelpKey()
{
    // The filter belongs to qApp and is deleted with it; the pointer then turns null, so a later
    // application object can get its own.
    static QPointer<DialogHelpKey> filter;
    if (filter || !qApp)
        return;
    filter = new DialogHelpKey(qApp);
    qApp->installEventFilter(filter);
}
