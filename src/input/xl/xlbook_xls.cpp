// Reading and writing .xls workbooks (BIFF) for XlBook: the compound file's workbook
// stream, its records read and written by xlbiff.cpp.

#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlcompound.h"
#include "input/xl/xlpackage.h"

#include <QFile>

bool readXlsWorkbookStream(const QString &path, XlCompoundEntry *root, QByteArray *stream,
                           bool *biff5, QString *error)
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
    if (!readCompoundFile(file.readAll(), root, error))
        return false;
    *biff5 = false;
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
    return true;
}

QString xlEncryptedWorkbookText(const QString &path)
{
    return QStringLiteral("'%1' is encrypted (password-protected); Quarrow cannot read encrypted "
                          "workbooks")
        .arg(path);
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
    if (!readXlsWorkbookStream(path, &root, &stream, &biff5, &reason) ||
        !readXlsWorkbook(stream, *this, &reason)) {
        m_sheets.clear();
        m_sheetTypes.clear();
        m_strings.clear();
        m_bookWarnings.clear();
        m_sheetWarnings.clear();
        m_error = reason == xlsEncryptedReason()
                      ? xlEncryptedWorkbookText(path)
                      : QStringLiteral("'%1': not a readable .xls workbook (%2)").arg(path, reason);
        return false;
    }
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
