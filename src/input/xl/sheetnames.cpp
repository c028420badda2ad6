// Sheet lists of workbooks: .xlsx through the workbook layer's sheet list and each sheet
// part's used range (scanned as it is inflated), .xls through the sheet records' list and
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

#include <algorithm>
#include <memory>

namespace
{

constexpr int maxRows = 1048576;
constexpr int maxCols = 16384;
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
// is also what an empty sheet declares). The part is scanned as it is inflated, as the
// sheet's reading scans it: rows count in the sheet data only, cells past the sheet's last
// row or column are left out as that reading leaves them out.
bool readUsedRange(XlZipReader &zip, const QString &part, WorkbookSheet *sheet, XlFailure *failure)
{
    std::unique_ptr<XlZipPartDevice> data = zip.openPart(part, failure);
    if (!data)
        return false;
    XlXmlScanner xml(data.get(), 1 << 16);
    int minRow = maxRows + 1;
    int maxRow = 0;
    int minCol = maxCols + 1;
    int maxCol = 0;
    int row = 0;
    int col = 0;
    int depth = 0;
    bool inSheetData = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.ns() != XlNs::Markup) {
            if (--depth == 1)
                inSheetData = false;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        // Only SpreadsheetML elements tell the range (the root whatever its namespace: a
        // macro sheet's); extensions hold none of its cells.
        const xlsx::Foreign foreign = depth == 0 ? xlsx::Foreign::Read : xlsx::skipForeign(xml);
        if (foreign == xlsx::Foreign::Failed)
            break;
        if (foreign == xlsx::Foreign::Skipped || xml.ns() == XlNs::Markup)
            continue;
        ++depth;
        const std::string_view name = xml.name();
        if (name == "dimension") {
            const QString ref = xlsx::bytesText(xml.attribute("ref"));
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
        } else if (name == "sheetData" && depth == 2) {
            inSheetData = true;
        } else if (name == "row" && inSheetData && depth == 3) {
            bool ok = false;
            const qint64 r = xlsx::bytesText(xml.attribute("r")).toLongLong(&ok);
            row = ok && r >= 1 ? int(std::min<qint64>(r, maxRows + 1)) : std::min(row + 1, maxRows);
            col = 0;
        } else if (name == "c" && inSheetData && (depth == 3 || depth == 4)) {
            int r = row;
            int c = col + 1;
            const QString ref = xlsx::bytesText(xml.attribute("r"));
            if (!ref.isEmpty() && !parseCellRef(QStringView(ref), &r, &c))
                continue; // no cell of the sheet, as the reading leaves it out
            r = row > maxRows ? row : std::max(r, 1);
            col = c;
            if (r > maxRows || c > maxCols)
                continue;
            minRow = std::min(minRow, r);
            maxRow = std::max(maxRow, r);
            minCol = std::min(minCol, c);
            maxCol = std::max(maxCol, c);
        } else if (name == "mergeCells" || name == "hyperlinks") {
            break;
        }
    }
    if (xml.hasError()) {
        *failure = data->damaged() ? xlPartFailure(XlFailureKind::Damaged, data->damageText())
                                   : xlsx::scannerFailure(xml, part);
        return false;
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
        // A sheet without its part (its relationship missing) holds nothing.
        if (sheet.worksheet && !entry.part.isEmpty() && zip.contains(entry.part) &&
            !readUsedRange(zip, entry.part, &sheet, failure))
            return false;
        sheets->append(sheet);
    }
    return true;
}

bool readXlsSheets(const QString &path, QList<WorkbookSheet> *sheets, XlFailure *failure,
                   const ProgressCallback &progress)
{
    XlCompoundEntry root;
    QByteArray stream;
    bool biff5 = false;
    XlStopCheck check(progress);
    return readXlsWorkbookStream(path, &root, &stream, &biff5, failure, nullptr, &check) &&
           readXlsSheetList(stream, sheets, failure, &check);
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
                        QString *error, XlFailure *failure, const ProgressCallback &progress)
{
    QString reason;
    XlFailure refusal;
    QList<WorkbookSheet> result;
    bool ok = false;
    const bool workbook = fileType == FormatExcelXlsx || fileType == FormatExcelXls;
    if (!QFileInfo(path).isFile())
        reason = QStringLiteral("not a file");
    else if (workbook &&
             (refusal = workbookFormatRefusal(path, fileType == FormatExcelXls)).failed())
        ok = false;
    else if (fileType == FormatExcelXlsx)
        ok = readXlsxSheets(path, &result, &refusal);
    else if (fileType == FormatExcelXls)
        ok = readXlsSheets(path, &result, &refusal, progress);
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

bool sameSheetName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int sheetIndexForText(const QList<WorkbookSheet> &sheets, const QString &text)
{
    if (sheets.isEmpty())
        return -1;
    if (text.isEmpty())
        return 0;
    for (int i = 0; i < sheets.size(); ++i) {
        if (sameSheetName(sheets.at(i).name, text))
            return i;
    }
    for (int i = 0; i < sheets.size(); ++i) {
        if (QString::number(i + 1) == text)
            return i;
    }
    return -1;
}
