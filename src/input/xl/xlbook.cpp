/*
 * Keeps a workbook's sheets, strings, fonts and formats in memory and does the work common to both
 * file formats, while load() and save() branch on the kind fixed at construction to reach the .xls
 * or the .xlsx code. Strings, fonts and formats sit in tables that are referred to by index, so
 * entries are appended and their positions matter. A sheet's loaded flag decides whether its cells
 * still have to be read when it is asked for. Refusals pass through refuse(), which stores what
 * errorMessage() later words. The serial date conversions at the end depend on the book's 1904
 * setting.
 */
#include "input/xl/xlbook.h"

#include "input/xl/sheetnames.h"
#include "input/xl/xlbiff.h"
#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xlpackage.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

XlBook::XlBook(Kind kind) : m_kind(kind)
{
    // Format 0 and font 0 are the defaults every workbook has.
    m_formats.append(XlFormat());
    m_fonts.append(XlFont());
}

// Defaulted here and not in the header, which only forward-declares XlZipReader: the unique_ptr
// holding one needs the complete type to delete it.
XlBook::~XlBook() = default;

// The constant false lets a caller record the refusal and leave in one statement, as load() does.
bool XlBook::refuse(const QString &path, const XlFailure &failure)
{
    m_failure = failure;
    m_failurePath = path;
    return false;
}

QString XlBook::errorMessage() const
{
    return xlFailureText(m_failurePath, m_failure);
}

bool XlBook::load(const QString &path, const ProgressCallback &progress)
{
    m_failure = XlFailure();
    m_sheets.clear();
    m_sheetKinds.clear();
    m_chartSheets.clear();
    m_strings.clear();
    // Index 0 has to exist again after the reset, since it stands for the default format and font.
    m_formats = {XlFormat()};
    m_fonts = {XlFont()};
    // saveXls() reads the old streams from this path when it is set, and loadXls() sets it only on
    // success, so a refused load leaves no earlier file to draw on.
    m_loadedPath.clear();
    m_bookWarnings.clear();
    m_sheetWarnings.clear();
    const QFileInfo info(path);
    if (!info.isFile())
        return refuse(path, {XlFailureKind::NotAFile, QString()});
    if (info.size() == 0)
        return refuse(path, {XlFailureKind::Empty, QString()});
    // A password makes an encrypted package of an .xlsx workbook (and of an .xls one saved so);
    // an encrypted .xls workbook of the older kind is told by the .xls reading itself. A
    // workbook of another format is named for what it is.
    const XlFailure refusal = workbookFormatRefusal(path, m_kind == Xls);
    if (refusal.failed())
        return refuse(path, refusal);
    return m_kind == Xls ? loadXls(path, progress) : loadXlsx(path, progress);
}

QStringList XlBook::readWarnings(int sheet) const
{
    // value() gives an empty list for an index beyond the vector, which is often shorter than the
    // list of sheets because addSheetWarning() grows it only on demand.
    return m_bookWarnings + m_sheetWarnings.value(sheet);
}

void XlBook::addSheetWarning(const XlSheet &sheet, const QString &text)
{
    // The sheet is found by its address, not its name; a sheet that is not in this book adds no
    // warning.
    for (int i = 0; i < int(m_sheets.size()); ++i) {
        if (m_sheets[size_t(i)].get() != &sheet)
            continue;
        if (m_sheetWarnings.size() <= i)
            m_sheetWarnings.resize(i + 1);
        m_sheetWarnings[i].append(text);
        return;
    }
}

bool XlBook::save(const QString &path, const ProgressCallback &progress)
{
    m_failure = XlFailure();
    m_saveWarnings.clear();
    // A stop asked for during the save is remembered (the caller is not asked again), and a
    // save that failed after it is a stopped one.
    bool stopped = false;
    // An absent progress function stays absent, so the savers can still tell that nobody is
    // listening. The lambda holds references to locals of this call and must not outlive it.
    const ProgressCallback watched =
        !progress ? ProgressCallback() : [&stopped, &progress](double fraction) {
            if (!stopped && !progress(fraction))
                stopped = true;
            return !stopped;
        };
    if (m_kind == Xls ? saveXls(path, watched) : saveXlsx(path, watched))
        return true;
    // A step cut short by the stop may report some other failure; replacing it makes saveStopped()
    // true for the caller.
    if (stopped && m_failure.kind != XlFailureKind::Stopped)
        refuse(path, xlStoppedFailure());
    return false;
}

XlSheet *XlBook::getSheet(int index)
{
    if (index < 0 || index >= sheetCount())
        return nullptr;
    XlSheet *sheet = m_sheets[size_t(index)].get();
    if (!sheet->loaded) {
        // The flag is set only after a successful read, so a sheet that failed is tried again at
        // the next call.
        if (!loadSheetCells(*sheet))
            return nullptr;
        sheet->loaded = true;
        sheet->markLoaded();
    }
    return sheet;
}

XlSheet *XlBook::getSheetToClear(int index)
{
    // Only an .xlsx sheet still unread can skip reading; the others, and a bad index, go through
    // getSheet(), which may give null.
    if (m_kind != Xlsx || index < 0 || index >= sheetCount() || m_sheets[size_t(index)]->loaded) {
        XlSheet *sheet = getSheet(index);
        if (sheet) {
            sheet->clear(0, XlSheet::maxRows - 1, 0, XlSheet::maxColumns - 1);
            // Counting down keeps the remaining indexes valid while the list shrinks.
            for (int h = sheet->hyperlinkSize() - 1; h >= 0; --h)
                sheet->delHyperlink(h);
            // An old merged range would hide the cells written under it but its first.
            sheet->clearMerges();
        }
        return sheet;
    }
    XlSheet *sheet = m_sheets[size_t(index)].get();
    sheet->loaded = true;
    sheet->markLoaded();
    sheet->clearUnread();
    sheet->clearMerges();
    return sheet;
}

XlBook::CellsOutcome XlBook::readSheetCells(int index, XlCellSink &sink, XlSheet **sheet)
{
    *sheet = nullptr;
    if (m_kind != Xlsx || index < 0 || index >= sheetCount())
        return CellsNotStreamed;
    XlSheet *read = m_sheets[size_t(index)].get();
    if (read->loaded)
        return CellsNotStreamed;
    sink.beginSheet(*read);
    const CellsOutcome outcome = scanSheetCells(*read, &sink);
    if (outcome != CellsRead) {
        // A scan that ended early may have left columns, links or merges behind; dropping them
        // lets getSheet() start from an empty sheet.
        unloadSheet(index);
        return outcome;
    }
    // The sheet holds what it read besides the cells; it is not read again.
    read->loaded = true;
    // From here getSheet() returns this sheet without cells, and a second streaming gives
    // CellsNotStreamed, until unloadSheet() resets it.
    read->markLoaded();
    *sheet = read;
    return CellsRead;
}

void XlBook::unloadSheet(int index)
{
    // Without an open package there is nothing to read the sheet from again, so its contents are
    // kept.
    if (index < 0 || index >= sheetCount() || !m_zip)
        return;
    XlSheet &sheet = *m_sheets[size_t(index)];
    sheet.rows().clear();
    sheet.columns().clear();
    sheet.hyperlinks().clear();
    sheet.merges().clear();
    // The XlSheet object itself stays, so pointers to it remain valid; only its contents are read
    // anew.
    sheet.loaded = false;
}

QString XlBook::getSheetName(int index) const
{
    return index >= 0 && index < sheetCount() ? m_sheets[size_t(index)]->name() : QString();
}

QStringList XlBook::chartSheetNames() const
{
    QStringList names = m_chartSheets;
    for (int i = 0; i < sheetCount(); ++i) {
        if (sheetType(i) != 0)
            names << m_sheets[size_t(i)]->name();
    }
    return names;
}

int XlBook::sheetType(int index) const
{
    return sheetKind(index) == XlSheetKind::ChartSheet ? 1 : 0;
}

XlSheetKind XlBook::sheetKind(int index) const
{
    // An index out of range counts as a chart sheet, so sheetType() gives 1 and nobody expects
    // cells there.
    return m_sheetKinds.value(index, XlSheetKind::ChartSheet);
}

QString XlBook::sheetNameProblems(const QString &name)
{
    QString problems;
    if (name.isEmpty())
        problems += QStringLiteral("\nSheet name cannot be empty.");
    // size() counts UTF-16 units, so a character outside the basic plane takes two of the 31.
    if (name.size() > 31) {
        problems += QStringLiteral("\nSheet name length is %1 characters. Excel maximum sheet "
                                   "name length is %2 characters.")
                        .arg(name.size())
                        .arg(31);
    }
    // Only one forbidden character is reported, the first in the order of this list and not of the
    // name: "a:b?c" names the question mark.
    for (const QChar c : QStringLiteral("\\/*?:[]")) {
        if (name.contains(c)) {
            problems += QStringLiteral("\n'%1' is not allowed in Excel sheet names.").arg(c);
            break;
        }
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\''))) {
        problems += QStringLiteral(
            "\nApostrophes (') are not allowed at the start or end of Excel sheet names.");
    }
    if (name.toLower() == QLatin1String("history"))
        problems += QStringLiteral("\n'History' is a reserved Excel sheet name.");
    return problems;
}

XlSheet *XlBook::addSheet(const QString &name)
{
    if (!sheetNameProblems(name).isEmpty()) {
        refuse(m_failurePath, {XlFailureKind::InvalidSheetName, name});
        return nullptr;
    }
    // The .xls chart sheets, which the book does not hold, keep their names too.
    QStringList taken = chartSheetNames();
    for (const auto &sheet : m_sheets)
        taken << sheet->name();
    if (std::any_of(taken.cbegin(), taken.cend(),
                    [&name](const QString &t) { return sameSheetName(t, name); })) {
        refuse(m_failurePath, {XlFailureKind::SheetNameTaken, name});
        return nullptr;
    }
    m_sheets.push_back(std::make_unique<XlSheet>(this, name));
    // The kinds run parallel to m_sheets; without this entry sheetKind() would take the new sheet
    // for a chart sheet.
    m_sheetKinds.append(XlSheetKind::Worksheet);
    XlSheet *sheet = m_sheets.back().get();
    sheet->setModified(true);
    return sheet;
}

int XlBook::addFormat(const XlFormat *copyOf)
{
    // The conditional makes a temporary copy before the append, so copyOf may point into this same
    // table even if it is reallocated.
    m_formats.append(copyOf ? *copyOf : XlFormat());
    return m_formats.size() - 1;
}

int XlBook::addFormatFrom(const XlBook &other, int otherFormat)
{
    const XlFormat *source = other.format(otherFormat);
    if (!source)
        return -1;
    XlFormat copy = *source;
    // A font index means something only within its own book, so the font is copied over and the
    // format pointed at the copy. It is appended without looking for an equal one.
    if (source->font >= 0 && source->font < other.m_fonts.size())
        copy.font = addFont(&other.m_fonts.at(source->font));
    return addFormat(&copy);
}

int XlBook::addFont(const XlFont *copyOf)
{
    m_fonts.append(copyOf ? *copyOf : XlFont());
    return m_fonts.size() - 1;
}

// Returns the first match. Fonts are compared by index, so equal fonts under two indexes give two
// formats; passing an index from findOrAddFont() avoids that.
int XlBook::findOrAddFormat(const XlFormat &format)
{
    // In a package a built-in format is also found as a custom format with the built-in's
    // code (what a save writes where the workbook gives the built-in's id a code of its own).
    const QString builtIn = m_kind == Xlsx && format.numFormatCode.isEmpty()
                                ? xlsx::builtInNumFmtCode(format.numFormat)
                                : QString();
    for (int i = 0; i < m_formats.size(); ++i) {
        const XlFormat &f = m_formats.at(i);
        // The second case needs a non-empty built-in code, or custom formats without a code would
        // match any format that has none to compare.
        const bool sameNumber =
            (f.numFormat == format.numFormat && f.numFormatCode == format.numFormatCode) ||
            (f.numFormat >= 164 && !builtIn.isEmpty() && f.numFormatCode == builtIn);
        if (sameNumber && f.font == format.font && f.fillXml == format.fillXml &&
            f.borderXml == format.borderXml && f.alignmentXml == format.alignmentXml)
            return i;
    }
    return addFormat(&format);
}

XlFormat *XlBook::format(int index)
{
    // The pointer leads into the vector and may dangle once another format is added; keep the
    // index instead. The same holds for font().
    return index >= 0 && index < m_formats.size() ? &m_formats[index] : nullptr;
}

const XlFormat *XlBook::format(int index) const
{
    return index >= 0 && index < m_formats.size() ? &m_formats.at(index) : nullptr;
}

XlFont *XlBook::font(int index)
{
    return index >= 0 && index < m_fonts.size() ? &m_fonts[index] : nullptr;
}

int XlBook::addString(const QString &text)
{
    // Equal texts are not merged: each call gives a new index.
    m_strings.append(text);
    return m_strings.size() - 1;
}

const QString &XlBook::string(int index) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const QString none;
    return index >= 0 && index < m_strings.size() ? m_strings.at(index) : none;
}

// Serial dates count days from 1899-12-30 (1900 system, whose serial 60 is the 29 February
// 1900 that never was: serials below 61 are one day later) or from 1904-01-01.
double XlBook::datePack(int year, int month, int day, int hour, int minute, int second,
                        int msec) const
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return 0;
    double serial = 0;
    if (m_date1904) {
        serial = double(QDate(1904, 1, 1).daysTo(date));
    } else {
        // 1900-01-01 lies 2 days after the base and becomes 1, 1900-02-28 gives 60 and becomes 59,
        // and 1900-03-01 gives 61 and stays, so 60 is never produced.
        serial = double(QDate(1899, 12, 30).daysTo(date));
        if (serial < 61)
            serial -= 1;
    }
    return serial + (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
}

double XlBook::earlyDatePack(const QDate &date, const QTime &time) const
{
    // Day 0 is 1899-12-31 here, as serial 1 is 1900-01-01. The time still counts forward within
    // the day: 1899-12-30 18:00 is -1 + 0.75 = -0.25.
    const QDate first = m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 31);
    return double(first.daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

bool XlBook::earlyDateUnpack(double value, int *year, int *month, int *day, int *hour, int *minute,
                             int *second, int *msec) const
{
    // The lower bound keeps the conversion to whole days well within range; the year test below
    // then refuses dates before year 1.
    if (!std::isfinite(value) || value >= 0 || value < -4e6)
        return false;
    // floor() rounds away from zero here, which leaves a time that is not negative: -0.25 gives
    // day -1 and 0.75 of a day, 18:00.
    qint64 days = qint64(std::floor(value));
    qint64 ms = qint64(std::llround((value - double(days)) * 86400000.0));
    // Rounding can fill up the day: -1e-12 gives day -1 with 86400000 ms, which becomes day 0 at
    // midnight.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    const QDate first = m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 31);
    const QDate date = first.addDays(days);
    if (!date.isValid() || date.year() < 1)
        return false;
    *year = date.year();
    *month = date.month();
    *day = date.day();
    *hour = int(ms / 3600000);
    *minute = int(ms / 60000 % 60);
    *second = int(ms / 1000 % 60);
    *msec = int(ms % 1000);
    return true;
}

bool XlBook::dateUnpack(double value, int *year, int *month, int *day, int *hour, int *minute,
                        int *second, int *msec) const
{
    // 9999-12-31 is the last day of both systems: serial 2958465, or 2957003 from 1904.
    const double end = m_date1904 ? 2957004 : 2958466;
    if (!std::isfinite(value) || value < 0 || value >= end)
        return false;
    // Rounding to milliseconds before splitting off the days lets a time just short of midnight
    // carry into the next day instead of reading as 24:00.
    qint64 ms = qint64(std::llround(value * 86400000.0));
    qint64 days = ms / 86400000;
    ms -= days * 86400000;
    QDate date;
    if (m_date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 60) {
        date = QDate(1900, 2, 28); // the day that never was reads as the day before
    } else {
        // Undoes the shift of datePack(): serial 59 is 60 days after the base, 1900-02-28, and
        // serial 61 is 1900-03-01 without a shift.
        date = QDate(1899, 12, 30).addDays(days < 61 ? days + 1 : days);
    }
    if (!date.isValid())
        return false;
    // Any output may be null here, unlike in earlyDateUnpack(), which writes all seven unchecked.
    if (year)
        *year = date.year();
    if (month)
        *month = date.month();
    if (day)
        *day = date.day();
    if (hour)
        *hour = int(ms / 3600000);
    if (minute)
        *minute = int(ms / 60000 % 60);
    if (second)
        *second = int(ms / 1000 % 60);
    if (msec)
        *msec = int(ms % 1000);
    return true;
}
