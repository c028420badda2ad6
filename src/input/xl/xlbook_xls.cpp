// Reading and writing .xls workbooks (BIFF) for XlBook: the compound file's workbook
// stream, its records read and written by xlbiff.cpp.

#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlcompound.h"
#include "input/xl/xlpackage.h"

#include <QFile>
#include <QtEndian>

namespace
{

const char oldVersionPrefix[] = "the workbook is in the format of Excel ";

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

} // namespace

bool readXlsWorkbookStream(const QString &path, XlCompoundEntry *root, QByteArray *stream,
                           bool *biff5, QString *error, QString *warning)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.size() > XlBook::maxPartBytes) {
        *error = QStringLiteral("the file is too large");
        return false;
    }
    *root = XlCompoundEntry();
    *biff5 = false;
    const QByteArray bytes = file.readAll();
    // Excel 2.x to 4 wrote the records bare, without a compound file around them; some
    // programs write an Excel 5 or later stream that way too, which is read as it stands.
    const QString old = oldBiffVersion(bytes);
    if (!old.isEmpty()) {
        *error = QLatin1String(oldVersionPrefix) + old;
        return false;
    }
    if (const int version = bareStreamVersion(bytes)) {
        *stream = bytes;
        *biff5 = version == 0x0500;
        return true;
    }
    if (!readCompoundFile(bytes, root, error, warning))
        return false;
    // The stream is read from where its records go: the globals from its start, each sheet
    // from where the globals place it. What lies outside them (bytes after the last EOF, left
    // over in the stream's last sectors) is not looked at.
    if (const XlCompoundEntry *book = root->child(QStringLiteral("Workbook"))) {
        *stream = book->data;
    } else if (const XlCompoundEntry *book = root->child(QStringLiteral("Book"))) {
        *biff5 = true;
        *stream = book->data;
    } else if (root->child(QStringLiteral("EncryptedPackage")) ||
               root->child(QStringLiteral("EncryptionInfo"))) {
        *error = xlsEncryptedReason();
        return false;
    } else {
        *error = QStringLiteral("there is no workbook stream");
        return false;
    }
    const QString oldInside = oldBiffVersion(*stream);
    if (!oldInside.isEmpty()) {
        *error = QLatin1String(oldVersionPrefix) + oldInside;
        return false;
    }
    return true;
}

QString xlEncryptedWorkbookText(const QString &path)
{
    return QStringLiteral("'%1' is encrypted (password-protected); Quarrow cannot read encrypted "
                          "workbooks")
        .arg(path);
}

QString xlsFailureText(const QString &path, const QString &reason)
{
    if (reason == xlsEncryptedReason())
        return xlEncryptedWorkbookText(path);
    if (reason == xlsEncryptedRecordsReason())
        return QStringLiteral("'%1' is encrypted, even if a spreadsheet program opens it without "
                              "asking for a password (as it does for a workbook protected with "
                              "the default password); Quarrow cannot read encrypted workbooks: "
                              "a copy saved without protection can be read")
            .arg(path);
    if (reason.startsWith(QLatin1String(oldVersionPrefix)))
        return QStringLiteral("'%1' is an Excel %2 workbook, a format Quarrow does not read: "
                              "open it in a spreadsheet program and save it as a newer Excel "
                              "workbook (.xlsx, or .xls of Excel 97 and later) to read it")
            .arg(path, reason.mid(int(qstrlen(oldVersionPrefix))));
    return QStringLiteral("'%1': not a readable .xls workbook (%2)").arg(path, reason);
}

bool isEncryptedPackage(const QString &path)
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
    XlCompoundEntry root;
    QString error;
    return !bytes.isEmpty() && readCompoundDirectory(bytes, &root, &error) &&
           (root.child(QStringLiteral("EncryptedPackage")) ||
            root.child(QStringLiteral("EncryptionInfo")));
}

bool XlBook::loadXls(const QString &path)
{
    XlCompoundEntry root;
    QByteArray stream;
    bool biff5 = false;
    QString reason;
    QString containerWarning;
    if (!readXlsWorkbookStream(path, &root, &stream, &biff5, &reason, &containerWarning) ||
        !readXlsWorkbook(stream, *this, &reason)) {
        m_sheets.clear();
        m_sheetTypes.clear();
        m_strings.clear();
        m_bookWarnings.clear();
        m_sheetWarnings.clear();
        m_error = xlsFailureText(path, reason);
        return false;
    }
    if (!containerWarning.isEmpty())
        m_bookWarnings.prepend(containerWarning);
    m_loadedPath = path;
    return true;
}

bool XlBook::saveXls(const QString &path, const ProgressCallback &progress)
{
    auto failed = [&](const QString &reason) {
        m_error = QStringLiteral("Unable to write '%1': %2").arg(path, reason);
        return false;
    };
    XlCompoundEntry root;
    QByteArray oldStream;
    if (!m_loadedPath.isEmpty()) {
        // The sheets that did not change keep their records: they come from the loaded file.
        bool biff5 = false;
        QString error;
        if (!readXlsWorkbookStream(m_loadedPath, &root, &oldStream, &biff5, &error))
            return failed(error);
        if (biff5)
            return failed(QStringLiteral("only Excel 97 and later .xls workbooks can be changed"));
    }
    QByteArray stream;
    QString error;
    if (!writeXlsWorkbookStream(*this, oldStream, &stream, &error))
        return failed(error);
    // A sheet of this format is small enough to be built at once; a stop asked for since
    // still leaves the file alone.
    if (progress && !progress(0.9))
        return failed(QStringLiteral("stopped"));
    if (XlCompoundEntry *existing = root.child(QStringLiteral("Workbook"))) {
        existing->data = stream;
    } else {
        XlCompoundEntry book;
        book.name = QStringLiteral("Workbook");
        book.data = stream;
        root.children.push_back(std::move(book));
    }
    if (!xlSaveBytes(path, writeCompoundFile(root), &error))
        return failed(error);
    return true;
}
