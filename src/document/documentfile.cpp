#include "document/documentfile.h"

#include "data/documentkeys.h"
#include "data/reasonkeepingfile.h"
#include "document/autorecovery.h"
#include "document/batchsettings.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace K = DocumentKeys;

namespace
{

DocumentHooks *s_hooks = nullptr;

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The prolog of the document (everything before the root element): where a document type
// declaration would declare entities or name an external file. Documents never do either,
// and an untrusted file that does could expand to huge texts or read other files.
bool hasUnsafeDeclarations(const QByteArray &bytes)
{
    if (bytes.contains("<!ENTITY"))
        return true;
    const int doctype = bytes.indexOf("<!DOCTYPE");
    if (doctype < 0)
        return false;
    const int end = bytes.indexOf('>', doctype);
    const QByteArray declaration = bytes.mid(doctype, end < 0 ? -1 : end - doctype + 1);
    return declaration.contains('[') || declaration.contains("SYSTEM") ||
           declaration.contains("PUBLIC");
}

// Deepest element nesting a document may have. The format needs five levels (root, section,
// item, option list, option); the margin leaves room for later sections. The tree parser
// recurses once per level, so a document nested many thousands deep would exhaust the stack.
constexpr int MaxDocumentDepth = 64;

// A stream pass (which does not recurse) that tells whether the elements nest deeper than
// MaxDocumentDepth. Malformed text is left for the tree parser to report.
bool nestsTooDeep(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > MaxDocumentDepth)
                return true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return false;
}

void readBatchSections(const QDomElement &root, int version, BatchSettings &batchSettings)
{
    batchSettings.clear();
    const QDomElement values = childElementByTag(root, QString(K::BatchValues));
    for (QDomElement e = values.firstChildElement(QString(K::BatchValue)); !e.isNull();
         e = e.nextSiblingElement(QString(K::BatchValue))) {
        const int row = readIntAttribute(e, QString(K::Row), 0);
        if (row < 0)
            continue;
        batchSettings.addValue(row, readTextAttribute(e, QString(K::Alias)),
                               readTextAttribute(e, QString(K::Value)));
    }

    const QDomElement logging = childElementByTag(root, QString(K::BatchLogging));
    int verbosity = 2;
    if (version >= K::BatchVerbosityVersion)
        verbosity = readIntAttribute(logging, QString(K::Verbosity), 2);
    else
        verbosity = readIntAttribute(logging, QString(K::Verbose), 0) != 0 ? 2 : 1;
    batchSettings.setLogging(verbosity, readIntAttribute(logging, QString(K::Enabled), 0) != 0,
                             readTextAttribute(logging, QString(K::Path)),
                             readIntAttribute(logging, QString(K::Mode), 0) != 0);
}

} // namespace

// --- DocumentLock --------------------------------------------------------------------------

DocumentLock::~DocumentLock()
{
    release();
}

bool DocumentLock::acquire(const QString &path, QString *errorText)
{
    release();
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errorText) {
            *errorText = errno == EWOULDBLOCK
                             ? QStringLiteral("The file is in use by another instance.")
                             : QString::fromLocal8Bit(std::strerror(errno));
        }
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void DocumentLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool DocumentLock::renew(QString *errorText)
{
    const QString path = m_path;
    if (path.isEmpty())
        return false;
    return acquire(path, errorText);
}

// --- Hooks ---------------------------------------------------------------------------------

void setDocumentHooks(DocumentHooks *hooks)
{
    s_hooks = hooks;
}

DocumentHooks *documentHooks()
{
    return s_hooks;
}

// --- Saving --------------------------------------------------------------------------------

namespace
{

// Why a save to target failed where its folder is the cause: the folder is missing, or it does
// not let the saved file be made (opening) or put in place of the document (committing).
// `reason` is the system's text, `error` the commit's number (0 when unknown). Empty when the
// folder is not to blame.
QString folderRefusal(const QString &target, bool committing, const QString &reason, int error)
{
    const QFileInfo folder(QFileInfo(target).absolutePath());
    const QString shown = nativePath(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("Can't save '%1': its folder '%2' does not exist.")
            .arg(nativePath(target), shown);
    // An open is judged by the folder alone: its failure's error number may be the document's
    // own refusal (a read-only or immutable file), which a folder taking files is not to blame
    // for.
    const bool refused =
        committing ? error == EACCES || error == EPERM || error == EROFS : !folder.isWritable();
    if (!refused)
        return QString();
    return (committing ? QStringLiteral("Can't save '%1': its folder '%2' does not let the saved "
                                        "file take the document's place (%3).")
                       : QStringLiteral("Can't save '%1': its folder '%2' does not let files be "
                                        "written into it (%3)."))
        .arg(nativePath(target), shown, reason);
}

} // namespace

bool saveDocument(DocumentLock *heldFile, GraphScene *scene, const QString &path,
                  const QString &notes, bool autoRunOn, const BatchSettings &batchSettings,
                  QString &errorText, const QString &documentPath)
{
    const bool locked = heldFile && heldFile->isValid();
    const QString target = locked ? heldFile->path() : path;
    const QByteArray bytes = documentText(scene, documentPath.isEmpty() ? path : documentPath,
                                          notes, autoRunOn, batchSettings)
                                 .toUtf8();

    // QSaveFile gives a new document the mode a new file gets under the user's umask (as
    // outputs and logs get). An existing document keeps its mode bits as they are (Qt's own
    // copy of them adds the write bit of whoever may write the file, a read-only document's
    // too), and its owner and group where the user may give them.
    struct stat existing {
    };
    const bool replaces =
        ::stat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    ReasonKeepingFile<QSaveFile> file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The folder is named where it refused: the file itself is not at fault.
        errorText = folderRefusal(target, false, file.failureReason(), 0);
        if (errorText.isEmpty())
            errorText = QStringLiteral("Can't open file '%1' to write.").arg(nativePath(target));
        return false;
    }
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        errorText = QStringLiteral("Can't save to file. %1").arg(file.errorString());
        file.cancelWriting();
        return false;
    }
    if (replaces && file.handle() >= 0) {
        // The owner first: a change of owner clears the set-id bits the mode then sets. Where
        // the owner cannot be kept, neither are set-id bits, which would then name the saver;
        // where the group cannot, its bits give no more than everyone else has, so that the
        // saver's own group is not let in where the document's was.
        mode_t mode = existing.st_mode & 07777;
        if (::fchown(file.handle(), existing.st_uid, existing.st_gid) != 0) {
            mode &= ~mode_t(S_ISUID | S_ISGID);
            if (::fchown(file.handle(), uid_t(-1), existing.st_gid) != 0)
                mode = (mode & ~mode_t(S_IRWXG)) | ((mode & S_IRWXO) << 3);
        }
        (void)::fchmod(file.handle(), mode);
    }
    if (!file.commitKeepingReason()) {
        errorText = folderRefusal(target, true, file.failureReason(), file.failureError());
        if (errorText.isEmpty())
            errorText = QStringLiteral("Can't commit to file. %1").arg(file.failureReason());
        return false;
    }
    // The rename replaced the file the lock was held on: lock the new one.
    if (locked)
        heldFile->renew();
    return true;
}

// --- Loading -------------------------------------------------------------------------------

bool parseDocument(const QByteArray &bytes, QDomDocument &document, QString &errorText)
{
    if (hasUnsafeDeclarations(bytes)) {
        errorText = QStringLiteral("The document declares entities or refers to external "
                                   "files, which %1 documents never do.")
                        .arg(QString(K::DocType));
        return false;
    }
    if (nestsTooDeep(bytes)) {
        errorText = QStringLiteral("The document nests its elements more than %1 levels deep, "
                                   "which %2 documents never do.")
                        .arg(MaxDocumentDepth)
                        .arg(QString(K::DocType));
        return false;
    }
    document = QDomDocument();
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, false, &message, &line, &column)) {
        errorText = QStringLiteral("Format error '%1' detected at line %2 column %3.\n"
                                   "Contact support if you are sure this a %4 file.")
                        .arg(message)
                        .arg(line)
                        .arg(column)
                        .arg(QString(K::DocType));
        return false;
    }
    if (document.doctype().name() != QString(K::DocType)) {
        errorText = QStringLiteral("Incorrect document type.");
        return false;
    }
    if (document.documentElement().tagName() != QString(K::Root)) {
        errorText = QStringLiteral("Document root not found.");
        return false;
    }
    return true;
}

bool loadDocument(const QString &path, GraphScene *scene, QString &notes,
                  BatchSettings &batchSettings, bool &autoRunOn, QString &errorText,
                  QString &messages, bool &newerVersion, QString &locale, bool &pathsChanged)
{
    newerVersion = false;
    pathsChanged = false;
    DocumentReadResult result;
    result.messages = messages;
    if (!loadDocument(path, scene, batchSettings, result, errorText))
        return false;
    notes = result.notes;
    autoRunOn = result.autoRunOn;
    messages = result.messages;
    newerVersion = result.newerVersion;
    locale = result.locale;
    pathsChanged = result.pathsChanged;
    return true;
}

bool loadDocument(const QString &path, GraphScene *scene, BatchSettings &batchSettings,
                  DocumentReadResult &result, QString &errorText)
{

    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        errorText = QStringLiteral("Can't open file '%1'.").arg(nativePath(path));
        return false;
    }
    const qint64 size = file.size();
    if (size == 0) {
        errorText = QStringLiteral("File '%1' is empty (size=0).").arg(nativePath(path));
        return false;
    }
    if (size > MaxDocumentFileSize) {
        errorText = QStringLiteral("File '%1' is too large (%2 bytes) to be a %3 document.")
                        .arg(nativePath(path))
                        .arg(size)
                        .arg(QString(K::DocType));
        return false;
    }
    // Read what the size check allowed: a buffer of the whole cap would be taken up front.
    const QByteArray bytes = file.read(size);
    if (file.error() != QFileDevice::NoError || bytes.isEmpty()) {
        errorText = QStringLiteral("Can't open file '%1'.").arg(nativePath(path));
        return false;
    }
    file.close();

    QDomDocument document;
    if (!parseDocument(bytes, document, errorText))
        return false;

    // The file is good: only now is the current document given up.
    if (DocumentHooks *hooks = documentHooks())
        hooks->clearDocument();
    else if (scene)
        scene->deleteAllItems();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();

    // An auto-recovery file is a copy of the user's document: its paths were written for that
    // document, and it is recovered as that document. Files of earlier versions name
    // themselves and are read as before.
    QString readPath = QFileInfo(path).absoluteFilePath();
    result.recoveredPath.clear();
    if (isAutoRecoveryFile(readPath)) {
        const QString original = storedDocumentPath(document);
        if (!original.isEmpty() && !isAutoRecoveryFile(original)) {
            readPath = original;
            result.recoveredPath = QDir::toNativeSeparators(original);
        }
    }
    domToScene(document, readPath, scene, result);

    readBatchSections(document.documentElement(), result.version, batchSettings);

    if (scene) {
        scene->restoreSnapToGrid(result.snapToGrid);
        Connection::updatePaths(scene->nodes(false));
    }
    for (int id : qAsConst(result.ids)) {
        if (id < INT_MAX)
            Node::nextNodeId = qMax(Node::nextNodeId, id + 1);
    }
    return true;
}
