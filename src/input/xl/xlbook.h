#pragma once

// A workbook in memory: the program's own small stand-in for a spreadsheet library. An
// .xlsx package is read and written over libzip and the layer's own XML scanner; saving a
// loaded package keeps every part it did not change byte for byte (as stored in the zip).
// An .xls file is read and written by the program's own compound-file and BIFF record code.
// Failures are values: load, getSheet, addSheet and save return false (or null) and leave the
// refusal in failure(); errorMessage() words it.

#include "data/progresscallback.h"
#include "input/xl/xlfailure.h"
#include "input/xl/xlformat.h"
#include "input/xl/xlsheet.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class XlDeflateStream;
class XlZipReader;
namespace xlsx
{
class PackageSave;
class SaveProgress;
struct NewSheetEntry;
} // namespace xlsx

class XlBook
{
public:
    enum Kind { Xlsx, Xls };

    // Limits checked before anything is allocated for a part or a sheet.
    static constexpr qint64 maxPartBytes = qint64(1) << 30;    // one uncompressed part
    static constexpr qint64 maxPackageBytes = qint64(3) << 30; // all parts together
    static constexpr qint64 maxCells = 200000000;              // cells of one read sheet
    static constexpr int maxSharedStrings = 50000000;

    explicit XlBook(Kind kind);
    ~XlBook();
    XlBook(const XlBook &) = delete;
    XlBook &operator=(const XlBook &) = delete;

    Kind kind() const { return m_kind; }

    // Reads the workbook's structure, strings and styles; the cells of a sheet are read when
    // the sheet is first asked for (getSheet). The progress function (when given) is asked
    // every megabyte of a shared string table (and of every step of an .xls load, which reads
    // the workbook whole); its false return stops the load (false, with a Stopped failure).
    bool load(const QString &path, const ProgressCallback &progress = {});
    // Writes the workbook atomically (QSaveFile): a failed save keeps the old file. The
    // progress function (when given) hears how far the save got, every megabyte of work or
    // so; its false return stops the save before the file is touched (false, and
    // saveStopped() is true).
    bool save(const QString &path, const ProgressCallback &progress = {});
    bool saveStopped() const { return m_failure.kind == XlFailureKind::Stopped; }
    // What the last save left out of the file it wrote (the streams of an .xls file that could
    // not be read, each named); empty when it kept everything.
    const QStringList &saveWarnings() const { return m_saveWarnings; }

    int sheetCount() const { return int(m_sheets.size()); }
    // The sheet with its cells read, or null (bad index, or its part cannot be read: the
    // reason is in errorMessage()).
    XlSheet *getSheet(int index);
    // The sheet as getSheet() then clear() and the removal of its links leave it, for a write
    // that empties it: an .xlsx sheet not loaded yet is not read at all (the save takes its
    // rows' heights, hiding and formats from its part as it rewrites it).
    XlSheet *getSheetToClear(int index);
    QString getSheetName(int index) const;
    // What readSheetCells() came to.
    enum CellsOutcome {
        CellsRead,        // every cell went to the sink
        CellsFailed,      // the part could not be read: the reason is in errorMessage()
        CellsStopped,     // the sink asked to stop
        CellsNotStreamed, // not read so (an .xls book, a sheet read before, or rows or cells
                          // out of order): getSheet() reads the sheet as usual
    };
    // Reads the cells of a sheet not read yet into the sink instead of the sheet, which is
    // returned (in *sheet) with its columns, hyperlinks and merges but no cells. With any
    // other outcome than CellsRead nothing of the sheet is kept.
    CellsOutcome readSheetCells(int index, XlCellSink &sink, XlSheet **sheet);
    // Forgets what was read of a sheet of a loaded package: getSheet() reads it again.
    void unloadSheet(int index);

    // 0 for a sheet of cells (a worksheet, or a macro or dialog sheet, read as one), 1 for a
    // chart sheet.
    int sheetType(int index) const;
    // The kind of the sheet: only a worksheet is written into.
    XlSheetKind sheetKind(int index) const;
    // The names of the workbook's chart sheets, which hold no cells: of an .xlsx package they
    // are sheets of type 1, of an .xls workbook they are not among the sheets at all.
    QStringList chartSheetNames() const;
    // A new last sheet, or null when the name is refused (empty, too long, a forbidden
    // character, an apostrophe at either end, "history": InvalidSheetName; already used:
    // SheetNameTaken).
    XlSheet *addSheet(const QString &name);
    // Why a sheet name is refused, one line each ("\n..."), empty when it is allowed.
    static QString sheetNameProblems(const QString &name);

    int addFormat(const XlFormat *copyOf = nullptr);
    int addFormatFrom(const XlBook &other, int otherFormat);
    int addFont(const XlFont *copyOf = nullptr);
    // The index of a font or format equal to the given one (a loaded one included), added
    // when there is none: writing into a workbook again does not grow its styles.
    int findOrAddFont(const XlFont &font);
    int findOrAddFormat(const XlFormat &format);
    XlFormat *format(int index);
    const XlFormat *format(int index) const;
    XlFont *font(int index);
    int formatCount() const { return m_formats.size(); }

    double datePack(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int msec = 0) const;
    // A date before the book's first day (as an ISO date cell may hold one) as a negative
    // serial counted back from that day on the calendar of today, and back: for strict date
    // cells only, whose serials are never negative otherwise (a numeric cell below 0 is no
    // date). False for a value that is not below 0.
    double earlyDatePack(const QDate &date, const QTime &time) const;
    bool earlyDateUnpack(double value, int *year, int *month, int *day, int *hour, int *minute,
                         int *second, int *msec) const;
    bool dateUnpack(double value, int *year, int *month, int *day, int *hour = nullptr,
                    int *minute = nullptr, int *second = nullptr, int *msec = nullptr) const;
    bool isDate1904() const { return m_date1904; }

    // The user's message for the last refusal (xlFailureText() of the workbook's path and the
    // failure), empty when there was none.
    QString errorMessage() const;
    // The kind of refusal of a failed load, for the refusals the layer tells apart (an
    // encrypted workbook, one of an unsupported version, ...); the message is errorMessage().
    XlFailureKind failureKind() const { return m_failure.kind; }
    // The refusal itself, of a failed load, getSheet(), readSheetCells() or save(): a save
    // refused for what it read (an old part that does not read) gives xlReadRefusal() true.
    const XlFailure &failure() const { return m_failure; }
    // What the load left out of the sheet or read only in part (cells beyond the format, texts
    // cut short), with what it says about the whole workbook first; empty when nothing was.
    QStringList readWarnings(int sheet) const;
    // A warning about a sheet's cells, found as they are read.
    void addSheetWarning(const XlSheet &sheet, const QString &text);

    // --- For the sheets and the package readers and writers ---------------------------
    int addString(const QString &text);
    const QString &string(int index) const;
    int stringCount() const { return m_strings.size(); }
    QVector<QString> &strings() { return m_strings; }
    QVector<XlFormat> &formats() { return m_formats; }
    QVector<XlFont> &fonts() { return m_fonts; }
    void setDate1904(bool on) { m_date1904 = on; }

private:
    friend class XlsWorkbookReader;
    friend class xlsx::PackageSave;

    // Keeps the refusal of the workbook at path (the file loaded or saved); false.
    bool refuse(const QString &path, const XlFailure &failure);
    bool loadXlsx(const QString &path, const ProgressCallback &progress);
    // The package's shared strings into the book's table, their number checked first.
    bool readSharedStrings(XlZipReader &zip, const QString &part, const QString &path,
                           const ProgressCallback &progress, XlFailure *failure);
    bool loadXls(const QString &path, const ProgressCallback &progress);
    bool saveXlsx(const QString &path, const ProgressCallback &progress);
    // The steps of saving a loaded .xlsx package: each gives the parts it rewrites in
    // replaced and returns false, or null, with the refusal in failure.
    std::unique_ptr<XlDeflateStream> rewriteXlsxSheetPart(XlSheet &sheet,
                                                          xlsx::SaveProgress &progress,
                                                          QHash<QString, QByteArray> &replaced,
                                                          QStringList &newSheetParts,
                                                          bool &rewroteCells, XlFailure *failure);
    // The workbook part, its relationships, the content types and the styles of an edited
    // package: new sheets named, the calculation chain's entries dropped (dropCalcChain), new
    // fonts and formats added (a package without styles gets a styles part). New parts are
    // named in newParts.
    bool editXlsxBookParts(const QVector<xlsx::NewSheetEntry> &sheets, bool dropCalcChain,
                           xlsx::SaveProgress &progress, QHash<QString, QByteArray> &replaced,
                           QStringList &newParts, QStringList &dropped, XlFailure *failure);
    // The cells of a sheet's part the sheet did not read (XlSheet::hasUnreadCells()), read
    // into its rows before any it holds.
    bool readUnreadCells(XlSheet &sheet, XlFailure *failure);
    bool saveXls(const QString &path, const ProgressCallback &progress);
    bool loadSheetCells(XlSheet &sheet);
    // Scans a sheet's part: its cells into the sheet's rows, or into the sink when given.
    CellsOutcome scanSheetCells(XlSheet &sheet, XlCellSink *sink);

    Kind m_kind;
    XlFailure m_failure;
    QString m_failurePath; // the workbook the refusal is about
    bool m_date1904 = false;

    std::vector<std::unique_ptr<XlSheet>> m_sheets;
    QVector<XlSheetKind> m_sheetKinds;
    QStringList m_chartSheets; // .xls chart sheets, which are not among m_sheets
    QVector<QString> m_strings;
    QVector<XlFormat> m_formats;
    QVector<XlFont> m_fonts;
    QStringList m_bookWarnings;
    QStringList m_saveWarnings;
    QVector<QStringList> m_sheetWarnings; // by sheet index, for sheets read as the book loads

    // The loaded package (xlsx): kept open for reading sheets on demand and for copying the
    // parts a save leaves alone.
    std::unique_ptr<XlZipReader> m_zip;
    QString m_loadedPath;
    QString m_workbookPart;
    QString m_stylesPart;
    int m_loadedStrings = 0;
    int m_loadedFonts = 0;
    int m_loadedFormats = 0;
    QHash<QString, QString> m_sheetRelsTargets; // sheet part -> its .rels part name
};
