// Reading .xls workbooks (BIFF) for XlBook: the values of every sheet through freexl, then
// what that library leaves out (hidden rows and columns, hyperlinks, merges) from the
// program's own record reading. Writing .xls workbooks.

#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlcompound.h"
#include "input/xl/xlpackage.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

namespace
{

class FreeXlHandle
{
public:
    ~FreeXlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void *handle = nullptr;
};

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    default:
        return QStringLiteral("not a readable .xls workbook (code %1)").arg(code);
    }
}

// The workbook stream of an .xls file. When only the older "Book" stream is there, *biff5 is
// set, *stream holds that stream and the result is false.
bool readWorkbookStream(const QString &path, XlCompoundEntry *root, QByteArray *stream, bool *biff5,
                        QString *error)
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
        return true;
    }
    if (const XlCompoundEntry *book = root->child(QStringLiteral("Book"))) {
        *biff5 = true;
        *stream = book->data;
    }
    *error = QStringLiteral("there is no workbook stream");
    return false;
}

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

bool XlBook::loadXls(const QString &path)
{
    // The file's container and records are checked before freexl sees them: that library
    // trusts the lengths it reads and runs past its buffers on a damaged file. The stream
    // read here also gives what freexl leaves out, at the end.
    XlCompoundEntry root;
    QByteArray stream;
    bool biff5 = false;
    {
        QString reason;
        if (!readWorkbookStream(path, &root, &stream, &biff5, &reason) && !biff5) {
            m_error = QStringLiteral("'%1': not a readable .xls workbook (%2)").arg(path, reason);
            return false;
        }
        if (!isWholeRecordStream(stream) || !hasSoundRecords(stream)) {
            m_error = QStringLiteral("'%1': not a readable .xls workbook (its records are "
                                     "damaged)")
                          .arg(path);
            return false;
        }
    }
    FreeXlHandle xls;
    const QByteArray name = QFile::encodeName(path);
    int rc = freexl_open(name.constData(), &xls.handle);
    if (rc != FREEXL_OK) {
        m_error = QStringLiteral("'%1': %2").arg(path, freexlError(rc));
        return false;
    }
    unsigned int value = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK &&
        value == FREEXL_BIFF_OBFUSCATED) {
        m_error = QStringLiteral("'%1': the workbook is protected by a password").arg(path);
        return false;
    }
    if (freexl_get_info(xls.handle, FREEXL_BIFF_DATEMODE, &value) == FREEXL_OK)
        m_date1904 = value == FREEXL_BIFF_DATEMODE_1904;
    unsigned int count = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        m_error = QStringLiteral("'%1': the sheets cannot be listed").arg(path);
        return false;
    }
    // Date and time cells come as text; they are kept as serial values with a date format.
    XlFormat dateFormat;
    dateFormat.setNumFormat(22);
    const int dateFormatIndex = addFormat(&dateFormat);
    qint64 cellsHeld = 0;
    for (unsigned int s = 0; s < count; ++s) {
        const char *sheetName = nullptr;
        if (freexl_get_worksheet_name(xls.handle, (unsigned short)s, &sheetName) != FREEXL_OK) {
            m_error = QStringLiteral("'%1': sheet %2 cannot be read").arg(path).arg(s + 1);
            return false;
        }
        auto sheet = std::make_unique<XlSheet>(this, QString::fromUtf8(sheetName));
        rc = freexl_select_active_worksheet(xls.handle, (unsigned short)s);
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (rc != FREEXL_OK || freexl_worksheet_dimensions(xls.handle, &rows, &cols) != FREEXL_OK) {
            m_error = QStringLiteral("'%1': sheet '%2' cannot be read: %3")
                          .arg(path, sheet->name(), freexlError(rc));
            return false;
        }
        if (qint64(rows) * cols + cellsHeld > maxCells) {
            m_error = QStringLiteral("'%1': sheet '%2' is too large (%3 x %4 cells)")
                          .arg(path, sheet->name())
                          .arg(rows)
                          .arg(cols);
            return false;
        }
        // A damaged size record can claim billions of rows and no columns: such a sheet holds
        // no cells, and walking its rows would take minutes.
        if (cols == 0)
            rows = 0;
        for (unsigned int r = 0; r < rows; ++r) {
            XlRow *row = nullptr;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(xls.handle, r, c, &v) != FREEXL_OK ||
                    v.type == FREEXL_CELL_NULL)
                    continue;
                XlCell cell;
                cell.column = c;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.type = XlCellNumber;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.type = XlCellNumber;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.type = XlCellString;
                    cell.string = addString(QString::fromUtf8(v.value.text_value));
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const QString text = QString::fromUtf8(v.value.text_value);
                    QDateTime when;
                    if (v.type == FREEXL_CELL_TIME)
                        when = QDateTime(QDate(1899, 12, 31),
                                         QTime::fromString(text, QStringLiteral("HH:mm:ss")));
                    else if (v.type == FREEXL_CELL_DATE)
                        when = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")),
                                         QTime(0, 0));
                    else
                        when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    if (!when.isValid()) {
                        cell.type = XlCellString;
                        cell.string = addString(text);
                        break;
                    }
                    cell.type = XlCellNumber;
                    cell.format = dateFormatIndex;
                    if (v.type == FREEXL_CELL_TIME) {
                        const QTime t = when.time();
                        cell.number = (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0;
                    } else {
                        const QDate d = when.date();
                        const QTime t = when.time();
                        cell.number = datePack(d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                               t.second(), 0);
                    }
                    break;
                }
                default:
                    continue;
                }
                if (!row)
                    row = &sheet->appendRow(int(r));
                row->cells.push_back(cell);
                ++cellsHeld;
            }
        }
        sheet->finishRows();
        sheet->markLoaded();
        m_sheets.push_back(std::move(sheet));
        m_sheetTypes.append(0);
    }
    // Hidden rows and columns, hyperlinks and merges (BIFF8 only): a file whose records
    // cannot be walked still gives its values.
    QString ignored;
    if (!biff5)
        readXlsSheetExtras(stream, *this, dateFormatIndex, &ignored);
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
        if (!readWorkbookStream(m_loadedPath, &root, &oldStream, &biff5, &error)) {
            return failed(biff5 ? QStringLiteral("only Excel 97 and later .xls workbooks can "
                                                 "be changed")
                                : error);
        }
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
