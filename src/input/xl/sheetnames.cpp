// Sheet lists of workbooks: .xlsx through the workbook layer's sheet list and each sheet
// part's used range (streamed into QXmlStreamReader), .xls through the sheet records' list and
// size records.
// Neither reads the cells' values.

#include "input/xl/sheetnames.h"

#include "input/xl/xlbiff.h"
#include "input/xl/xlcompound.h"
#include "input/xl/xlpackage.h"

#include "app/busycursor.h"
#include "data/fileformat.h"

#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xlxmlscanner.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace
{

constexpr int maxRows = 1048576;
constexpr int maxCols = 16384;
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// One package part parsed as a stream: the inflated bytes are handed to the XML reader a
// block at a time, so no part is held whole in memory.
class PartStream
{
public:
    PartStream(const XlZipReader &reader, const QString &name) : m_name(name)
    {
        zip_t *zip = reader.handle();
        const qint64 index = reader.index(name);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (index < 0 || zip_stat_index(zip, zip_uint64_t(index), 0, &stat) != 0) {
            m_failure = xlPartFailure(XlFailureKind::Damaged,
                                      QStringLiteral("the part '%1' is missing").arg(name));
            return;
        }
        m_size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        m_file.reset(zip_fopen_index(zip, zip_uint64_t(index), 0));
        if (!m_file)
            m_failure = xlPartFailure(XlFailureKind::Damaged,
                                      QStringLiteral("the part '%1' cannot be opened").arg(name));
    }

    bool isOpen() const { return m_file != nullptr; }
    zip_uint64_t size() const { return m_size; }
    XlFailure failure() const { return m_failure; }
    QXmlStreamReader &xml() { return m_xml; }

    // The next token; Invalid at the end of input with failure() set, or at a DTD (no part
    // of a workbook has one, and entity declarations could expand without bound).
    QXmlStreamReader::TokenType next()
    {
        if (!m_file)
            return QXmlStreamReader::Invalid;
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD) {
                m_failure = xlPartFailure(XlFailureKind::Damaged,
                                          QStringLiteral("the part '%1' holds a DTD").arg(m_name));
                return QXmlStreamReader::Invalid;
            }
            if (token != QXmlStreamReader::Invalid)
                return token;
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_atEnd) {
                m_failure = xlPartFailure(
                    XlFailureKind::NotWellFormed,
                    xlNotWellFormedText(m_name, m_xml.lineNumber(), m_xml.errorString()));
                return QXmlStreamReader::Invalid;
            }
            char buffer[65536];
            const zip_int64_t n = zip_fread(m_file.get(), buffer, sizeof buffer);
            if (n < 0) {
                m_failure =
                    xlPartFailure(XlFailureKind::Damaged,
                                  QStringLiteral("the part '%1' cannot be inflated").arg(m_name));
                return QXmlStreamReader::Invalid;
            }
            if (n == 0)
                m_atEnd = true;
            else
                m_xml.addData(QByteArray(buffer, int(n)));
        }
    }

    // Reads to the end of the document; false with failure() set when it is not well-formed.
    bool finish()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::EndDocument)
                return true;
            if (token == QXmlStreamReader::Invalid)
                return false;
        }
    }

private:
    QString m_name;
    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
    zip_uint64_t m_size = 0;
    QXmlStreamReader m_xml;
    bool m_atEnd = false;
    XlFailure m_failure;
};

// "B2" into 1-based column 2 and row 2; false for anything else or beyond the sheet limits.
bool parseCellRef(QStringView ref, int *row, int *col)
{
    int i = 0;
    int c = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (c > maxCols)
            return false;
        ++i;
    }
    // An absolute reference may carry "$" marks.
    if (i < ref.size() && ref.at(i) == QLatin1Char('$'))
        ++i;
    bool ok = false;
    const int r = ref.mid(i).toString().toInt(&ok);
    if (c == 0 || !ok || r < 1 || r > maxRows)
        return false;
    *row = r;
    *col = c;
    return true;
}

// The used range of one worksheet part: its dimension element when that names a range,
// else the extent of the cells (a sheet saved without dimension, or with "A1" alone, which
// is also what an empty sheet declares).
bool readUsedRange(const XlZipReader &zip, const QString &part, WorkbookSheet *sheet,
                   XlFailure *failure)
{
    PartStream stream(zip, part);
    if (!stream.isOpen()) {
        *failure = stream.failure();
        return false;
    }
    int minRow = maxRows + 1;
    int maxRow = 0;
    int minCol = maxCols + 1;
    int maxCol = 0;
    int row = 0;
    int col = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = stream.next();
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::Invalid) {
            *failure = stream.failure();
            return false;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Only SpreadsheetML elements tell the range; extensions hold none of its cells.
        const XlNs ns = xlsx::namespaceOf(stream.xml());
        if (ns != XlNs::Main && ns != XlNs::None)
            continue;
        const QStringRef name = stream.xml().name();
        const QXmlStreamAttributes attributes = stream.xml().attributes();
        if (name == QLatin1String("dimension")) {
            const QString ref = attributes.value(QLatin1String("ref")).toString();
            const int colon = ref.indexOf(QLatin1Char(':'));
            int r1, c1, r2, c2;
            if (colon > 0 && parseCellRef(QStringView(ref).left(colon), &r1, &c1) &&
                parseCellRef(QStringView(ref).mid(colon + 1), &r2, &c2) && (r1 != r2 || c1 != c2)) {
                sheet->firstRow = std::min(r1, r2) - 1;
                sheet->lastRow = std::max(r1, r2);
                sheet->firstCol = std::min(c1, c2) - 1;
                sheet->lastCol = std::max(c1, c2);
                return true;
            }
        } else if (name == QLatin1String("row")) {
            bool ok = false;
            const int r = attributes.value(QLatin1String("r")).toInt(&ok);
            row = ok && r >= 1 && r <= maxRows ? r : std::min(row + 1, maxRows);
            col = 0;
        } else if (name == QLatin1String("c")) {
            int r = row;
            int c = col + 1;
            const QStringRef ref = attributes.value(QLatin1String("r"));
            if (!ref.isEmpty() && !parseCellRef(QStringView(ref), &r, &c)) {
                *failure = xlPartFailure(
                    XlFailureKind::Damaged,
                    QStringLiteral("the part '%1' has a bad cell reference").arg(part));
                return false;
            }
            r = std::max(r, 1);
            c = std::min(c, maxCols);
            col = c;
            minRow = std::min(minRow, r);
            maxRow = std::max(maxRow, r);
            minCol = std::min(minCol, c);
            maxCol = std::max(maxCol, c);
        } else if (name == QLatin1String("mergeCells") || name == QLatin1String("hyperlinks")) {
            break;
        }
    }
    if (maxRow > 0 && maxCol > 0) {
        sheet->firstRow = minRow - 1;
        sheet->lastRow = maxRow;
        sheet->firstCol = minCol - 1;
        sheet->lastCol = maxCol;
    }
    return true;
}

bool readXlsxSheets(const QString &path, QList<WorkbookSheet> *sheets, XlFailure *failure)
{
    // The sheet list is the workbook layer's own reading of the workbook part.
    XlZipReader zip;
    if (!zip.open(path, failure))
        return false;
    XlSheetList list;
    if (!xlReadSheetList(zip, &list, failure))
        return false;
    for (const XlSheetListEntry &entry : qAsConst(list.sheets)) {
        WorkbookSheet sheet;
        sheet.name = entry.name;
        sheet.worksheet = entry.worksheet;
        if (sheet.worksheet && !readUsedRange(zip, entry.part, &sheet, failure))
            return false;
        sheets->append(sheet);
    }
    return true;
}

bool readXlsSheets(const QString &path, QList<WorkbookSheet> *sheets, XlFailure *failure)
{
    XlCompoundEntry root;
    QByteArray stream;
    bool biff5 = false;
    return readXlsWorkbookStream(path, &root, &stream, &biff5, failure) &&
           readXlsSheetList(stream, sheets, failure);
}

} // namespace

QString WorkbookSheet::label() const
{
    return QStringLiteral("%1 (%2 cols x %3 rows)")
        .arg(name)
        .arg(lastCol - firstCol)
        .arg(lastRow - firstRow);
}

bool readWorkbookSheets(int fileType, const QString &path, QList<WorkbookSheet> *sheets,
                        QString *error, XlFailure *failure)
{
    QString reason;
    XlFailure refusal;
    QList<WorkbookSheet> result;
    bool ok = false;
    if (!QFileInfo(path).isFile())
        reason = QStringLiteral("not a file");
    else if ((fileType == FormatExcelXlsx || fileType == FormatExcelXls) &&
             isEncryptedPackage(path))
        refusal = {XlFailureKind::EncryptedPackage, QString()};
    else if (fileType == FormatExcelXlsx)
        ok = readXlsxSheets(path, &result, &refusal);
    else if (fileType == FormatExcelXls)
        ok = readXlsSheets(path, &result, &refusal);
    else
        reason = QStringLiteral("not a workbook type");
    if (ok && sheets)
        *sheets = result;
    if (!ok && reason.isEmpty())
        reason = xlFailureText(path, refusal);
    if (!ok && error)
        *error = reason;
    if (failure)
        *failure = ok ? XlFailure() : refusal;
    return ok;
}

QStringList workbookSheetNames(int fileType, const QString &path)
{
    return matchingSheetNames(fileType, path, QString());
}

bool sheetNameMatches(const QString &name, const QString &wildcard)
{
    if (wildcard.isEmpty() || wildcard == QLatin1String("*"))
        return true;
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(wildcard),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

QStringList matchingSheetNames(int fileType, const QString &path, const QString &wildcard)
{
    BusyCursor busy;
    QList<WorkbookSheet> sheets;
    if (!readWorkbookSheets(fileType, path, &sheets, nullptr))
        return {};
    QStringList names;
    for (const WorkbookSheet &sheet : qAsConst(sheets)) {
        if (sheet.hasData() && sheetNameMatches(sheet.name, wildcard))
            names << sheet.name;
    }
    return names;
}

int sheetIndexForText(const QList<WorkbookSheet> &sheets, const QString &text)
{
    if (sheets.isEmpty())
        return -1;
    if (text.isEmpty())
        return 0;
    for (int i = 0; i < sheets.size(); ++i) {
        if (sheets.at(i).name.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < sheets.size(); ++i) {
        if (QString::number(i + 1) == text)
            return i;
    }
    return -1;
}
