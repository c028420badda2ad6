// Reading and writing .xls workbooks (BIFF) for XlBook: the compound file's workbook
// stream, its records read and written by xlbiff.cpp.

#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlcompound.h"
#include "input/xl/xlpackage.h"

#include <QFile>

namespace
{

// True when the stream is a whole sequence of records: each header's length stays within
// the largest record and within the stream.
bool isWholeRecordStream(const QByteArray &stream)
{
    constexpr int headerBytes = 4;
    constexpr int maxRecordBytes = 8224;
    const auto *bytes = reinterpret_cast<const uchar *>(stream.constData());
    qsizetype pos = 0;
    while (pos + headerBytes <= stream.size()) {
        const int length = bytes[pos + 2] | (bytes[pos + 3] << 8);
        if (length > maxRecordBytes || pos + headerBytes + length > stream.size())
            return false;
        pos += headerBytes + length;
    }
    return pos == stream.size() || bytes[pos] == 0;
}

} // namespace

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
    if (const XlCompoundEntry *book = root->child(QStringLiteral("Workbook"))) {
        *stream = book->data;
    } else if (const XlCompoundEntry *book = root->child(QStringLiteral("Book"))) {
        *biff5 = true;
        *stream = book->data;
    } else {
        *error = QStringLiteral("there is no workbook stream");
        return false;
    }
    if (!isWholeRecordStream(*stream) || !hasSoundRecords(*stream)) {
        *error = QStringLiteral("its records are damaged");
        return false;
    }
    return true;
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
        m_error = QStringLiteral("'%1': not a readable .xls workbook (%2)").arg(path, reason);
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
