#include "app/application.h"

#include "app/colors.h"
#include "app/dialoghooks.h"

#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/windowhooks.h"
#include "data/dataset.h"
#include "data/environment.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QProxyStyle>
#include <QSet>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextCodec>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace
{
constexpr int MemoryReserveBytes = 262144;
}

void outOfMemoryHandler()
{
    // A command-line run throws at every failure, on whichever thread: threads that fail
    // together (the pieces of a parallel read or sort) each unwind to where the run catches
    // the failure and reports it. The reserve goes back at the first failure. A failure that
    // escapes the run (while it reports) ends the program through endOutOfMemory().
    static std::atomic<bool> s_released{false};
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    if (app && app->isCommandLineRun()) {
        if (!s_released.exchange(true))
            app->releaseMemoryReserve();
        throw std::bad_alloc();
    }
    if (app)
        app->endOutOfMemory();
    qWarning("Out of memory");
    std::abort();
}

namespace
{

// Fusion with the keyboard focus drawn on tool buttons. Fusion draws no focus frame on a tool
// button (the panels' header and data buttons), so that a Tab stop there showed nothing; the
// frame is drawn only when the focus came by the keyboard, as Fusion's other frames are.
class KeyboardFocusStyle : public QProxyStyle
{
public:
    explicit KeyboardFocusStyle(QStyle *base) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ToolButton || !(option->state & State_HasFocus) ||
            !(option->state & State_KeyboardFocusChange))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

Application::Application(int &argc, char **argv, const QString &appFolder)
    : QApplication(argc, argv)
{
    m_memoryReserve = new char[MemoryReserveBytes];
    m_appFolder = QDir(appFolder.isEmpty() ? QCoreApplication::applicationDirPath() : appFolder);
    m_commandLineRun = hasCommandLineOption(arguments());

    // The interface font is the desktop's general font; the default font kept for the
    // preferences is one point larger when that font is small.
    QApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_defaultFont = defaultFontFor(QApplication::font());

    setAttribute(Qt::AA_UseHighDpiPixmaps);
    setStyle(new KeyboardFocusStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // The desktop matches the program's windows to its menu entry (quarrow.desktop) by this
    // name: the launcher's icon and the document type's default program.
    setDesktopFileName(QStringLiteral("quarrow"));

    if (QFileInfo::exists(iniFilePath()))
        m_settings = new Settings(iniFilePath());
    else
        m_settings = new Settings();
    Dataset::optimizeFor = m_settings->optimizeFor();
    m_colors = new Colors();

    // Built now: once memory has run out there may be none left to build a dialog with.
    if (!m_commandLineRun) {
        if (DialogHooks *hooks = dialogHooks())
            hooks->prepareOutOfMemoryMessage(tr("Out of memory"),
                                             tr("%1 ran out of memory!").arg(productName()));
    }
}

Application::~Application()
{
    if (DialogHooks *hooks = dialogHooks())
        hooks->releaseOutOfMemoryMessage();
    releaseMemoryReserve();
    delete m_settings;
    m_settings = nullptr;
    delete m_colors;
    m_colors = nullptr;
    m_transformCatalog.reset();
    removeTemporaryFiles();
}

void Application::removeTemporaryFiles()
{
    m_temporaryFiles.clear();
    m_temporaryDir.reset();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        endOutOfMemory();
    } catch (const std::exception &e) {
        endAfterException(QStringLiteral("exception: ") + QString::fromLocal8Bit(e.what()),
                          tr("%1 has to close due to an exception. Please contact support at %2.")
                              .arg(productName(), supportEmailAddress()),
                          ExitStdException);
    } catch (...) {
        endAfterException(QStringLiteral("exception"),
                          tr("%1 has to close. Please contact support at %2.")
                              .arg(productName(), supportEmailAddress()),
                          ExitUnknownException);
    }
    return true;
}

void Application::endAtMemoryLimit()
{
    endAfterException(
        QStringLiteral("Maximum memory exceeded"),
        tr("%1 has exceeded the memory allocation set in 'Preferences' and will close.")
            .arg(productName()),
        ExitMemoryLimit);
}

void Application::endOutOfMemory()
{
    // An allocation that fails while the message is shown must not come back here.
    static bool s_reported = false;
    if (s_reported)
        std::_Exit(ExitMemoryLimit);
    s_reported = true;
    releaseMemoryReserve();
    qWarning("Out of memory");
    DialogHooks *hooks = m_commandLineRun ? nullptr : dialogHooks();
    if (!hooks || !hooks->showOutOfMemoryMessage()) {
        const QString message = tr("%1 ran out of memory!").arg(productName());
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    std::fflush(nullptr);
    std::_Exit(ExitMemoryLimit);
}

void Application::endAfterException(const QString &warning, const QString &message, int exitCode)
{
    releaseMemoryReserve();
    if (WindowHooks *window = windowHooks())
        window->clearAllItemData();
    qWarning().noquote() << warning;
    if (m_commandLineRun) {
        // No dialog may wait for an answer in a command-line run.
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::fflush(stderr);
    } else {
        criticalMessageBox(nullptr, message);
    }
    if (WindowHooks *window = windowHooks())
        window->saveAutoRecoveryFile();
    QCoreApplication::exit(exitCode);
}

void Application::releaseMemoryReserve()
{
    delete[] m_memoryReserve;
    m_memoryReserve = nullptr;
}

void Application::pulse()
{
    emit heartBeat();
    QCoreApplication::processEvents();
}

void Application::applyStartSettings(const std::function<void(const QFont &)> &applyFont)
{
    if (!m_settings)
        return;
    m_settings->setLocale(m_settings->locale());
    const QFont uiFont = m_settings->uiFont();
    if (uiFont != m_defaultFont) {
        if (applyFont)
            applyFont(uiFont);
        else
            QApplication::setFont(uiFont);
    }
    if (!m_settings->totalRowsProcessedStartDate().isValid())
        m_settings->setTotalRowsProcessedStartDate(QDate::currentDate());
    Dataset::optimizeFor = m_settings->optimizeFor();
}

bool Application::moveSettingsToIniFile()
{
    BusyCursor busy;
    auto *store = new Settings(iniFilePath());
    if (!store->isWritable()) {
        delete store;
        return false;
    }
    copySettings(*m_settings, *store);
    store->sync();
    if (store->status() != QSettings::NoError) {
        delete store;
        QFile::remove(iniFilePath());
        return false;
    }
    delete m_settings;
    m_settings = store;
    return true;
}

bool Application::moveSettingsToPlatformStore()
{
    BusyCursor busy;
    m_settings->sync();
    auto *store = new Settings();
    copySettings(*m_settings, *store);
    store->sync();

    // The next start chooses the ini file while it exists, so the move only counts once
    // the file is gone; otherwise the ini store stays in use.
    const QString path = iniFilePath();
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        delete store;
        const QString message =
            tr("Cannot delete '%1'.\nThe settings stay in that file; ensure the file and "
               "folder have write permission.")
                .arg(path);
        WindowHooks *window = windowHooks();
        if (m_commandLineRun || !window)
            qWarning().noquote() << message;
        else
            warningMessageBox(window->dialogParent(), message);
        return false;
    }
    delete m_settings;
    m_settings = store;
    // Destroying the old store must not have written the file again.
    if (QFileInfo::exists(path))
        QFile::remove(path);
    return true;
}

QFont Application::defaultFontFor(const QFont &font)
{
    QFont result = font;
    if (result.pointSize() > 0 && result.pointSize() < 10)
        result.setPointSize(result.pointSize() + 1);
    return result;
}

QFont Application::monospaceFont() const
{
    QFont font = m_defaultFont;
    font.setFamily(monospaceFamily());
    font.setFixedPitch(true);
    return font;
}

QString Application::monospaceFamily() const
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString Application::iniFilePath() const
{
    return QDir::toNativeSeparators(m_appFolder.absoluteFilePath(QStringLiteral("quarrow.ini")));
}

QString Application::withTrailingSeparator(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.endsWith(QDir::separator()))
        return native;
    return native + QDir::separator();
}

QString Application::appFolder() const
{
    return withTrailingSeparator(m_appFolder.absolutePath());
}

QString Application::programFolder()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString Application::dataFolderFor(const QString &programFolder)
{
    // An installed program finds its files through its own location, so that a prefix can
    // be moved or chosen at install time (~/.local, /usr, a package's staging folder).
    const QDir installed(QDir(programFolder).absoluteFilePath(QStringLiteral("../share/quarrow")));
    if (installed.exists())
        return withTrailingSeparator(installed.absolutePath());
    return withTrailingSeparator(QDir(programFolder).absolutePath());
}

QString Application::documentsFolder()
{
    return withTrailingSeparator(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void Application::setLastDocDir(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    m_lastDocDir = QDir(folder).exists() ? withTrailingSeparator(folder) : documentsFolder();
}

void Application::setLastOutputDataDir(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    m_lastOutputDataDir = QDir(folder).exists() ? withTrailingSeparator(folder) : documentsFolder();
}

void Application::setLastDataDir(const QString &fileOrFolderPath)
{
    const QFileInfo info(fileOrFolderPath);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    m_lastDataDir = QDir(folder).exists() ? withTrailingSeparator(folder) : documentsFolder();
}

QString Application::temporaryFilePath(const QString &extension)
{
    if (!m_temporaryDir) {
        // A private folder (mode 0700) keeps the files out of reach of other users.
        m_temporaryDir =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quarrow-XXXXXX"));
        if (!m_temporaryDir->isValid()) {
            qWarning().noquote() << "Cannot create a temporary folder:"
                                 << m_temporaryDir->errorString();
            m_temporaryDir.reset();
            return QString();
        }
    }
    QString suffix;
    for (const QChar c : extension) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
            c == QLatin1Char('.'))
            suffix += c;
    }
    QString pattern = m_temporaryDir->filePath(QStringLiteral("quarrow_XXXXXX"));
    if (!suffix.isEmpty())
        pattern += QLatin1Char('.') + suffix;
    auto file = std::make_unique<QTemporaryFile>(pattern);
    if (!file->open()) {
        qWarning().noquote() << "Cannot create a temporary file:" << file->errorString();
        return QString();
    }
    file->close();
    const QString path = QDir::toNativeSeparators(file->fileName());
    m_temporaryFiles.push_back(std::move(file));
    return path;
}

void Application::setTransformCatalog(std::unique_ptr<TransformCatalog> catalog)
{
    m_transformCatalog = std::move(catalog);
}

QList<Transform *> Application::transformPrototypes() const
{
    return m_transformCatalog ? m_transformCatalog->prototypes() : QList<Transform *>();
}

Transform *Application::transformPrototype(const QString &name) const
{
    return m_transformCatalog ? m_transformCatalog->prototype(name) : nullptr;
}

QStringList Application::codecNames() const
{
    if (!m_codecNames.isEmpty())
        return m_codecNames;
    QSet<QByteArray> seen;
    const QList<QByteArray> available = QTextCodec::availableCodecs();
    for (const QByteArray &name : available) {
        if (!seen.contains(name))
            m_codecNames.append(QString::fromLatin1(name));
        // Qt may list a name twice; it is offered once.
        seen.insert(name);
        if (QTextCodec *codec = QTextCodec::codecForName(name)) {
            const QList<QByteArray> aliases = codec->aliases();
            for (const QByteArray &alias : aliases)
                seen.insert(alias);
        }
    }
    std::sort(m_codecNames.begin(), m_codecNames.end());
    return m_codecNames;
}

bool Application::hasCommandLineOption(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.startsWith(QLatin1String("--")))
            continue;
        if (argument.compare(QLatin1String("-cli"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QColor Application::color(int role) const
{
    return m_colors ? m_colors->color(role) : QColor();
}
