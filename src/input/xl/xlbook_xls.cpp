// Reading and writing .xls workbooks (BIFF) for XlBook: the compound file's workbook
// stream, its records read and written by xlbiff.cpp.

#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlcompound.h"
#include "input/xl/xlpackage.h"

#include <QFile>
#include <QtEndian>

#include <functional>

namespace
{

// The Excel version of a workbook stream of Excel 2.x, 3 or 4 (by its BOF record), else empty.
QString oldBiffVersion(const QByteArray &stream)
{
    if (stream.size() < 8)
        return QString();
    const int length = qFromLittleEndian<quint16>(stream.constData() + 2);
    if (length != 4 && length != 6 && length != 8 && length != 16)
        return QString();
    switch (qFromLittleEndian<quint16>(stream.constData())) {
    case 0x0009:
        return QStringLiteral("2.x");
    case 0x0209:
        return QStringLiteral("3");
    case 0x0409:
        return QStringLiteral("4");
    default:
        return QString();
    }
}

// The version field of the BOF record a bare Excel 5 or later workbook stream starts with
// (0x0500 or 0x0600), or 0.
int bareStreamVersion(const QByteArray &bytes)
{
    if (bytes.size() < 8 || qFromLittleEndian<quint16>(bytes.constData()) != 0x0809)
        return 0;
    const int version = qFromLittleEndian<quint16>(bytes.constData() + 4);
    return version == 0x0500 || version == 0x0600 ? version : 0;
}

// Whether the compound file holds an encrypted package (its streams, or the description of
// its encryption): what a password makes of a workbook of either kind.
bool holdsEncryptedPackage(const XlCompoundEntry &root)
{
    return root.child(QStringLiteral("EncryptedPackage")) ||
           root.child(QStringLiteral("EncryptionInfo"));
}

} // namespace

bool readXlsWorkbookStream(const QString &path, XlCompoundEntry *root, QByteArray *stream,
                           bool *biff5, XlFailure *failure, QString *warning, XlStopCheck *check)
{
    auto refuse = [failure, check](XlFailureKind kind, const QString &detail) {
        *failure = check && check->stopped() ? xlStoppedFailure() : XlFailure{kind, detail};
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(XlFailureKind::Damaged, file.errorString());
    if (file.size() > XlBook::maxPartBytes) {
        return refuse(XlFailureKind::TooLarge, QStringLiteral("the file is too large"));
    }
    *root = XlCompoundEntry();
    *biff5 = false;
    // Read a few megabytes at a time, so that a stop is heard in a large file.
    QByteArray bytes;
    bytes.reserve(int(file.size()));
    for (;;) {
        const QByteArray piece = file.read(4 << 20);
        if (piece.isEmpty())
            break;
        if (bytes.size() + qint64(piece.size()) > XlBook::maxPartBytes)
            return refuse(XlFailureKind::TooLarge, QStringLiteral("the file is too large"));
        bytes.append(piece);
        if (!xlKeepGoing(check, piece.size(), 0.0))
            return refuse(XlFailureKind::Damaged, QString());
    }
    // Excel 2.x to 4 wrote the records bare, without a compound file around them; some
    // programs write an Excel 5 or later stream that way too, which is read as it stands.
    const QString old = oldBiffVersion(bytes);
    if (!old.isEmpty())
        return refuse(XlFailureKind::UnsupportedVersion, old);
    if (const int version = bareStreamVersion(bytes)) {
        *stream = bytes;
        *biff5 = version == 0x0500;
        return true;
    }
    QString reason;
    if (!readCompoundFile(bytes, root, &reason, warning, check))
        return refuse(XlFailureKind::Damaged, reason);
    // The stream is read from where its records go: the globals from its start, each sheet
    // from where the globals place it. What lies outside them (bytes after the last EOF, left
    // over in the stream's last sectors) is not looked at.
    const XlCompoundEntry *book = root->child(QStringLiteral("Workbook"));
    if (!book) {
        book = root->child(QStringLiteral("Book"));
        *biff5 = book != nullptr;
    }
    if (book && book->damaged) {
        return refuse(XlFailureKind::Damaged,
                      QStringLiteral("the stream '%1' is cut or broken").arg(book->name));
    } else if (book) {
        *stream = book->data;
    } else if (holdsEncryptedPackage(*root)) {
        return refuse(XlFailureKind::EncryptedPackage, QString());
    } else {
        return refuse(XlFailureKind::Damaged, QStringLiteral("there is no workbook stream"));
    }
    const QString oldInside = oldBiffVersion(*stream);
    if (!oldInside.isEmpty())
        return refuse(XlFailureKind::UnsupportedVersion, oldInside);
    return true;
}

namespace
{

// The directory of a compound file (its streams left empty); false for another file.
bool readDirectoryOf(const QString &path, XlCompoundEntry *root)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 512 ||
        file.peek(8) != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return false;
    // The file is mapped, not read: only its header, sector table and directory are touched.
    const uchar *mapped = file.map(0, file.size());
    const QByteArray bytes =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped),
                                         int(qMin<qint64>(file.size(), XlBook::maxPartBytes)))
               : QByteArray();
    QString error;
    return !bytes.isEmpty() && readCompoundDirectory(bytes, root, &error);
}

} // namespace

bool isEncryptedPackage(const QString &path)
{
    XlCompoundEntry root;
    return readDirectoryOf(path, &root) && holdsEncryptedPackage(root);
}

XlFailure workbookFormatRefusal(const QString &path, bool xls)
{
    XlCompoundEntry root;
    const bool compound = readDirectoryOf(path, &root);
    if (compound && holdsEncryptedPackage(root))
        return {XlFailureKind::EncryptedPackage, QString()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return XlFailure();
    const QByteArray head = file.read(256);
    const bool zip = head.startsWith(QByteArray("PK\x03\x04", 4));
    // An OpenDocument package starts with its "mimetype" entry, stored as it is.
    if (zip && head.size() >= 30) {
        const int nameLength = qFromLittleEndian<quint16>(head.constData() + 26);
        const int extraLength = qFromLittleEndian<quint16>(head.constData() + 28);
        if (head.mid(30, nameLength) == "mimetype" &&
            head.mid(30 + nameLength + extraLength)
                .startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            return {XlFailureKind::OtherFormat, QStringLiteral("ods")};
    }
    if (zip) {
        // A package of another office program is no workbook, whatever its name: named for
        // what it is, never for a workbook that holds no sheet.
        XlZipReader package;
        XlFailure unread;
        if (package.open(path, &unread)) {
            bool workbook = false;
            bool presentation = false;
            bool document = false;
            for (const QString &name : package.names()) {
                workbook = workbook || name.startsWith(QLatin1String("xl/"));
                presentation = presentation || name == QLatin1String("ppt/presentation.xml");
                document = document || name == QLatin1String("word/document.xml");
            }
            if (!workbook && presentation)
                return {XlFailureKind::OtherFormat, QStringLiteral("pptx")};
            if (!workbook && document)
                return {XlFailureKind::OtherFormat, QStringLiteral("docx")};
        }
    }
    if (xls && zip)
        return {XlFailureKind::OtherFormat, QStringLiteral("xlsx")};
    // A compound file holding a workbook stream (of Excel 97 and later, or of Excel 5 and 95).
    if (!xls && compound &&
        (root.child(QStringLiteral("Workbook")) || root.child(QStringLiteral("Book"))))
        return {XlFailureKind::OtherFormat, QStringLiteral("xls")};
    return XlFailure();
}

bool XlBook::loadXls(const QString &path, const ProgressCallback &progress)
{
    XlCompoundEntry root;
    QByteArray stream;
    bool biff5 = false;
    XlFailure failure;
    QString containerWarning;
    XlStopCheck check(progress);
    if (!readXlsWorkbookStream(path, &root, &stream, &biff5, &failure, &containerWarning, &check) ||
        !readXlsWorkbook(stream, *this, &failure, check)) {
        m_sheets.clear();
        m_sheetKinds.clear();
        m_chartSheets.clear();
        m_strings.clear();
        m_bookWarnings.clear();
        m_sheetWarnings.clear();
        return refuse(path, failure);
    }
    if (!containerWarning.isEmpty())
        m_bookWarnings.prepend(containerWarning);
    m_loadedPath = path;
    return true;
}

bool XlBook::saveXls(const QString &path, const ProgressCallback &progress)
{
    auto failed = [&](const QString &reason) { return refuse(path, xlWriteFailure(reason)); };
    // Every step hears a stop (the old file read, the records made, the stream laid out, the
    // file written), which leaves the file as it was.
    XlStopCheck check(progress);
    XlCompoundEntry root;
    QByteArray oldStream;
    if (!m_loadedPath.isEmpty()) {
        // The sheets that did not change keep their records: they come from the loaded file.
        bool biff5 = false;
        XlFailure failure;
        check.setSpan(0.0, 0.1);
        if (!readXlsWorkbookStream(m_loadedPath, &root, &oldStream, &biff5, &failure, nullptr,
                                   &check))
            return refuse(check.stopped() ? path : m_loadedPath, failure);
        if (biff5)
            return failed(QStringLiteral("only Excel 97 and later .xls workbooks can be changed"));
    }
    QByteArray stream;
    QString error;
    check.setSpan(0.1, 0.8);
    if (!writeXlsWorkbookStream(*this, oldStream, &stream, &error, &check))
        return check.stopped() ? refuse(path, xlStoppedFailure()) : failed(error);
    oldStream.clear();
    if (XlCompoundEntry *existing = root.child(QStringLiteral("Workbook"))) {
        existing->data = stream;
    } else {
        XlCompoundEntry book;
        book.name = QStringLiteral("Workbook");
        book.data = stream;
        root.children.push_back(std::move(book));
    }
    stream.clear();
    check.setSpan(0.8, 0.9);
    const QByteArray file = writeCompoundFile(root, &check);
    if (check.stopped())
        return refuse(path, xlStoppedFailure());
    root.child(QStringLiteral("Workbook"))->data.clear();
    check.setSpan(0.9, 1.0);
    int systemError = 0;
    if (!xlSaveBytes(path, file, &error, &systemError, &check))
        return refuse(path,
                      check.stopped() ? xlStoppedFailure() : xlWriteFailure(error, systemError));
    // The streams the load could not read are not in the file written: the save says so.
    const std::function<void(const XlCompoundEntry &)> leftOut = [&](const XlCompoundEntry &e) {
        for (const XlCompoundEntry &c : e.children) {
            if (c.damaged) {
                m_saveWarnings << QStringLiteral("The stream '%1' of '%2' could not be read (it "
                                                 "is cut or broken) and was left out of the "
                                                 "saved workbook")
                                      .arg(compoundDisplayName(c.name), path);
            }
            leftOut(c);
        }
    };
    leftOut(root);
    return true;
}
