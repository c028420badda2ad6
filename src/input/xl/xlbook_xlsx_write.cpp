// Writing .xlsx parts: the parts of a new package, a loaded sheet's part and the workbook part
// rewritten with their edits (xlbook_xlsx_save.cpp puts them into the package); and the atomic
// save of a workbook file.

#include "data/reasonkeepingfile.h"
#include "graph/runstate.h"
#include "graph/writejournal.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xldeflate.h"
#include "input/xl/xlpackage.h"
#include "input/xl/xlstopcheck.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

using namespace xlsx;

namespace
{

// The sheet's lastRow and lastCol lie one past the last used cell while cell references take
// zero-based indexes, hence the minus one: a sheet starting at row 0, column 0 with lastRow 10 and
// lastCol 3 gives A1:C10. The prefix p carries its colon, or is empty, as in the other builders
// here.
QString dimensionXml(const XlSheet &sheet, const QString &p)
{
    // A lastRow of 0 means the sheet holds no rows, and subtracting one would then ask for a
    // reference to row -1. A1 stands in for the empty range.
    if (sheet.lastRow() == 0)
        return QStringLiteral("<%1dimension ref=\"A1\"/>").arg(p);
    return QStringLiteral("<%1dimension ref=\"%2:%3\"/>")
        .arg(p, xlCellRef(sheet.firstRow(), sheet.firstCol()),
             xlCellRef(sheet.lastRow() - 1, sheet.lastCol() - 1));
}

// Builds one col element for each column that differs from the default; a negative width or format
// means it is not set. When no column differs the result is empty, and SheetEditor then takes an
// old cols element out of the part instead of leaving stale widths.
QString colsXml(const XlSheet &sheet, const QString &p)
{
    QString out;
    const QVector<XlColumnInfo> &cols = sheet.columns();
    for (int c = 0; c < cols.size(); ++c) {
        const XlColumnInfo &info = cols.at(c);
        if (info.width < 0 && !info.hidden && info.format < 0)
            continue;
        // Columns are numbered from 1 in the file and from 0 here. Each entry covers a single
        // column, so the third column (c = 2) gets min 3 and max 3.
        out += QStringLiteral("<%1col min=\"%2\" max=\"%2\"").arg(p).arg(c + 1);
        // A width is written even for a column that is just hidden or formatted: it gets 8.43,
        // without the customWidth mark that goes with a width of its own.
        out += QStringLiteral(" width=\"%1\"")
                   .arg(QString::fromLatin1(xlNumberText(info.width < 0 ? 8.43 : info.width)));
        if (info.width >= 0)
            out += QStringLiteral(" customWidth=\"1\"");
        if (info.hidden)
            out += QStringLiteral(" hidden=\"1\"");
        if (info.format >= 0)
            out += QStringLiteral(" style=\"%1\"").arg(info.format);
        out += QStringLiteral("/>");
    }
    return out.isEmpty() ? out : QStringLiteral("<%1cols>%2</%1cols>").arg(p, out);
}

// An XlRange includes its last row and column, unlike the sheet's lastRow and lastCol, so nothing
// is subtracted here. Rows 0 to 1 and columns 0 to 2 give A1:C2, and a range of one cell gives a
// plain A1.
QString rangeText(const XlRange &r)
{
    if (r.firstRow == r.lastRow && r.firstCol == r.lastCol)
        return xlCellRef(r.firstRow, r.firstCol);
    return xlCellRef(r.firstRow, r.firstCol) + QLatin1Char(':') + xlCellRef(r.lastRow, r.lastCol);
}

// Returns an empty text when there are no merges. As the text of a SheetEditor piece that removes
// the part's old mergeCells element, which is how unmerging the last range reaches the file.
QString mergesXml(XlSheet &sheet, const QString &p)
{
    if (sheet.merges().isEmpty())
        return QString();
    QString out = QStringLiteral("<%1mergeCells count=\"%2\">").arg(p).arg(sheet.merges().size());
    for (const XlRange &r : sheet.merges())
        out += QStringLiteral("<%1mergeCell ref=\"%2\"/>").arg(p, rangeText(r));
    return out + QStringLiteral("</%1mergeCells>").arg(p);
}

// The <hyperlinks> element; links outside the workbook get relationships added to rels.
QString hyperlinksXml(XlSheet &sheet, const QString &p, QVector<NewRelationship> *rels,
                      QSet<QString> *usedIds, bool strict = false)
{
    if (sheet.hyperlinks().isEmpty())
        return QString();
    QString out = QStringLiteral("<%1hyperlinks>").arg(p);
    // The counter runs on across the links, so an id that was passed over is not tried again for
    // the next link. With rIdLink1 already in usedIds, the first outside link gets rIdLink2 and
    // the second rIdLink3.
    int n = 1;
    for (const XlHyperlink &link : sheet.hyperlinks()) {
        // A leading # marks a place inside the workbook: the rest becomes the location attribute,
        // so #Sheet2!A1 is written as Sheet2!A1. Such a link needs no relationship and uses up no
        // id.
        if (link.target.startsWith(QLatin1Char('#'))) {
            // The values go in through a single arg call on purpose. With chained calls, a percent
            // sign followed by digits in a link's text would be taken for a place marker by the
            // next call.
            out += QStringLiteral("<%1hyperlink ref=\"%2\" location=\"%3\"/>")
                       .arg(p, rangeText(link.range), escaped(link.target.mid(1)));
            continue;
        }
        QString id;
        do {
            id = QStringLiteral("rIdLink%1").arg(n++);
        } while (usedIds->contains(id));
        usedIds->insert(id);
        // The last field marks the relationship as external, which makes relsXml write TargetMode
        // for it. The id stored here has to be the one put into the element below, as that is the
        // sole tie between the cell range and its target.
        rels->append(NewRelationship{id, relationshipType(QStringLiteral("hyperlink"), strict),
                                     link.target, true});
        // The r prefix is declared on every element because this text also goes into loaded parts,
        // whose root may not declare it or may use another prefix for it.
        out += QStringLiteral("<%1hyperlink ref=\"%2\" xmlns:r=\"%3\" r:id=\"%4\"/>")
                   .arg(p, rangeText(link.range), strict ? strictRelNs : relNs, id);
    }
    return out + QStringLiteral("</%1hyperlinks>").arg(p);
}

} // namespace

namespace xlsx
{

// A new sheet part (in the strict flavour's namespaces for a strict workbook), compressed as
// it is written. False when the progress said stop or the compression failed (the reason in
// *error).
bool writeNewSheet(XlDeflateStream &out, XlBook &book, XlSheet &sheet,
                   QVector<NewRelationship> *rels, SaveProgress &progress, QString *error,
                   bool strict)
{
    // The head, the rows and the tail go to the stream in the order the format asks for:
    // dimension, cols, sheetData, mergeCells, hyperlinks, pageMargins. The dimension comes before
    // the rows, so the sheet's extent must be final when this is called.
    QByteArray head = xmlHead();
    head += "<worksheet xmlns=\"" + (strict ? strictMainNs : mainNs).toUtf8() + "\" xmlns:r=\"" +
            (strict ? strictRelNs : relNs).toUtf8() + "\">";
    head += dimensionXml(sheet, QString()).toUtf8();
    head += colsXml(sheet, QString()).toUtf8();
    head += "<sheetData>";
    out.write(head);
    // A false result here leaves *error as it was, which lets the caller tell a stop from a
    // compression failure. Writing starts at row 0 with no loaded shared strings and with
    // unprefixed tags, as the part is new.
    if (!writeRowsXml(out, book, sheet, 0, 0, CellTags(QByteArray()), progress))
        return false;
    QByteArray tail = "</sheetData>";
    tail += mergesXml(sheet, QString()).toUtf8();
    // A new sheet has no earlier relationships, so the set of taken ids starts empty and its
    // outside links are numbered from rIdLink1. The caller has to write rels into the sheet's
    // relationships part, or those ids point nowhere.
    QSet<QString> used;
    tail += hyperlinksXml(sheet, QString(), rels, &used, strict).toUtf8();
    tail += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
            "footer=\"0.3\"/></worksheet>";
    out.write(tail);
    // The stream has to be finished for the compressed data to be complete. An error met by any of
    // the writes above is looked for here, as their results are not checked one by one.
    if (!out.finish()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// The entries are joined as they are, so they must be complete Relationship elements with their
// values already escaped. The overload below makes such entries from structures.
QByteArray relsXml(const QStringList &relationships)
{
    return xmlHead() + "<Relationships xmlns=\"" + pkgRelNs.toUtf8() + "\">" +
           relationships.join(QString()).toUtf8() + "</Relationships>";
}

QByteArray relsXml(const QVector<NewRelationship> &relationships)
{
    QStringList entries;
    // All four values are filled in by one arg call, so a target such as a%20b.html keeps its %20;
    // a later chained call could read it as a place marker. The id, type and target are escaped
    // first, since a link may hold an ampersand or a quote.
    for (const NewRelationship &r : relationships)
        entries << QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"%4/>")
                       .arg(escaped(r.id), escaped(r.type), escaped(r.target),
                            r.external ? QStringLiteral(" TargetMode=\"External\"") : QString());
    return relsXml(entries);
}

// Adds the workbook, its relationships, the styles, the package relationships and the
// content types of a new package, after its sheets.
void addNewXlsxWorkbookParts(XlZipWriter &out, XlBook &book, QStringList &bookRels,
                             const QStringList &contentOverrides, const QByteArray &sheetsXml)
{
    // The styles relationship takes the number after the sheet count: a book of three sheets gets
    // rId4, which leaves rId1 to rId3 for the sheets. The caller's bookRels and sheetsXml must
    // keep to those numbers.
    const int n = book.sheetCount();
    bookRels << QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/styles\" "
                               "Target=\"styles.xml\"/>")
                    .arg(n + 1)
                    .arg(relNs);
    // Has to follow the line that adds the styles entry to bookRels, since the list is turned into
    // XML at once. The caller's list keeps that entry afterwards.
    out.add(QStringLiteral("xl/_rels/workbook.xml.rels"), relsXml(bookRels));
    out.add(QStringLiteral("xl/workbook.xml"),
            xmlHead() + "<workbook xmlns=\"" + mainNs.toUtf8() + "\" xmlns:r=\"" + relNs.toUtf8() +
                "\"><workbookPr" + (book.isDate1904() ? " date1904=\"1\"" : "") + "/><sheets>" +
                sheetsXml + "</sheets></workbook>");
    out.add(QStringLiteral("xl/styles.xml"), newStylesXml(book));
    out.add(QStringLiteral("_rels/.rels"),
            relsXml({QStringLiteral("<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" "
                                    "Target=\"xl/workbook.xml\"/>")
                         .arg(relNs)}));
    // The Default for xml is the plain XML type, so the workbook and styles parts are named by
    // overrides of their own. The sheets get theirs through contentOverrides, which the caller
    // fills.
    out.add(QStringLiteral("[Content_Types].xml"),
            xmlHead() +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "content-types\"><Default Extension=\"rels\" ContentType=\""
                "application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/xl/workbook.xml\" ContentType=\""
                "application/vnd.openxmlformats-officedocument.spreadsheetml."
                "sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument."
                "spreadsheetml.styles+xml\"/>" +
                contentOverrides.join(QString()).toUtf8() + "</Types>");
}

QByteArray xmlHead()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

} // namespace xlsx

// The disposable guard is declared after the file and so is destroyed before it, while the file it
// was given a handle of still exists.
struct XlSaveFile::Impl {
    explicit Impl(const QString &path) : path(path), file(path) {}
    QString path;
    ReasonKeepingFile<QSaveFile> file;
    // Zero as long as no open has failed with a system error; failureError prefers this value over
    // what the file itself reports.
    int openError = 0; // the system's, of a failed open
    // The temporary file goes even when a second stop signal ends the program at once.
    std::unique_ptr<DisposableTemporaryFile> disposable;
};

XlSaveFile::XlSaveFile(const QString &path) : d(std::make_unique<Impl>(path)) {}

// A file still open here was not put in place. Cancelling the writing drops what was written, so
// leaving early from a save, as xlSaveBytes does on a stop, keeps the previous file at the path.
XlSaveFile::~XlSaveFile()
{
    if (d->file.isOpen())
        d->file.cancelWriting();
}

// Fails with a text in *error and, when the system gave a reason, its number in openError. The
// device may be written to only after this has returned true.
bool XlSaveFile::open(QString *error)
{
    // The atomic save would replace a read-only file by renaming over it: refuse it instead.
    const QFileInfo info(d->path);
    if (info.exists() && !info.isWritable()) {
        *error = QStringLiteral("the file is read-only");
        return false;
    }
    // Cleared first so that a number left by an earlier call is not reported as the reason of this
    // open. It is read right after the failure, before another call can change it.
    errno = 0;
    // Unbuffered writing hands the data to the system at each write, so a full disk shows in the
    // result of that write and not first at the commit.
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        d->openError = errno;
        *error = d->file.errorString();
        return false;
    }
    // Made only after a successful open, because it takes the handle of the open file.
    d->disposable = std::make_unique<DisposableTemporaryFile>(d->file.handle());
    return true;
}

QIODevice *XlSaveFile::device()
{
    return &d->file;
}

QString XlSaveFile::writeFailure() const
{
    return d->file.writeFailure();
}

QString XlSaveFile::failureReason() const
{
    return d->file.failureReason();
}

int XlSaveFile::failureError() const
{
    return d->openError != 0 ? d->openError : d->file.failureError();
}

// Puts the written file in place of the one at the path. The old file has to be recorded before
// that, while it is still there; with nothing at the path there is nothing to record.
bool XlSaveFile::commit(QString *error)
{
    // A run stopped later puts the previous workbook back.
    if (QFileInfo::exists(d->path))
        WriteJournal::recordReplaced(d->path);
    const bool committed = d->file.commitKeepingReason();
    // Let go whether the commit worked or not: after a success there is no temporary file left for
    // it to remove.
    d->disposable.reset();
    if (!committed)
        *error = d->file.failureReason();
    return committed;
}

// Returns true once the whole of bytes stands at path. On failure *error holds the reason, and
// *systemError, if asked for, the system's number; a stop sets the text to "stopped" and leaves
// *systemError alone.
bool xlSaveBytes(const QString &path, const QByteArray &bytes, QString *error, int *systemError,
                 XlStopCheck *check)
{
    XlSaveFile file(path);
    bool ok = file.open(error);
    // A few megabytes at a time, so that a stop is heard before the file is put in place.
    constexpr int piece = 4 << 20;
    // Pieces are 4 MiB: 10 MiB go out as 4, 4 and 2, with the check told 0.4, 0.8 and 1.0 of the
    // way. An empty array skips the loop and is committed as an empty file.
    for (int at = 0; ok && at < bytes.size(); at += piece) {
        const int n = qMin(piece, bytes.size() - at);
        if (file.device()->write(bytes.constData() + at, n) != n) {
            // The system's reason ("No space left on device"), not Qt's "Unknown error".
            *error = file.failureReason();
            ok = false;
        } else if (!xlKeepGoing(check, n, double(at + n) / double(bytes.size()))) {
            *error = QStringLiteral("stopped");
            // Leaves without a commit, so the destructor of file cancels the writing and the old
            // file stays.
            return false;
        }
    }
    // The commit is tried only if the open and every write worked. After an earlier failure this
    // keeps the *error already set.
    ok = ok && file.commit(error);
    if (!ok && systemError)
        *systemError = file.failureError();
    return ok;
}

namespace
{

// A sheet part's output: everything goes into the compressed stream; what is not a row of the
// sheet's data is also kept, so that the part around the rows can be checked as XML.
class SheetOut : public PartOut
{
public:
    // Holds a reference, so the stream must outlive this object; rewriteXlsxSheetPart hands the
    // stream to its caller only after the last use of the output.
    explicit SheetOut(XlDeflateStream &stream) : stream(stream) {}
    void write(const char *data, size_t size) override
    {
        stream.write(data, qint64(size));
        if (!inRows)
            skeleton.append(data, int(size));
    }
    using PartOut::write;
    // Public because SheetEditor gives it straight to writeRowsXml. Rows written that way bypass
    // write() and so stay out of the skeleton whatever inRows says.
    XlDeflateStream &stream;
    // Set while old rows are copied through write(). It has to be off for the start and end tags
    // of sheetData, or the skeleton would not balance and the check of it would fail.
    bool inRows = false;
    // Grows with the size of the part without its rows, which keeps the memory needed small even
    // for a very long sheet.
    QByteArray skeleton;
};

// The order of a worksheet's elements, for placing one the part lacks.
int worksheetOrder(std::string_view name)
{
    static const char *const order[] = {"sheetPr",
                                        "dimension",
                                        "sheetViews",
                                        "sheetFormatPr",
                                        "cols",
                                        "sheetData",
                                        "sheetCalcPr",
                                        "sheetProtection",
                                        "protectedRanges",
                                        "scenarios",
                                        "autoFilter",
                                        "sortState",
                                        "dataConsolidate",
                                        "customSheetViews",
                                        "mergeCells",
                                        "phoneticPr",
                                        "conditionalFormatting",
                                        "dataValidations",
                                        "hyperlinks",
                                        "printOptions",
                                        "pageMargins",
                                        "pageSetup",
                                        "headerFooter",
                                        "rowBreaks",
                                        "colBreaks",
                                        "customProperties",
                                        "cellWatches",
                                        "ignoredErrors",
                                        "smartTags",
                                        "drawing",
                                        "legacyDrawing",
                                        "legacyDrawingHF",
                                        "drawingHF",
                                        "picture",
                                        "oleObjects",
                                        "controls",
                                        "webPublishItems",
                                        "tableParts",
                                        "extLst"};
    // Returns the element's place in the list, to be compared with another's: cols gives 4,
    // sheetData 5, mergeCells 14 and hyperlinks 18.
    for (size_t i = 0; i < sizeof order / sizeof *order; ++i) {
        if (name == order[i])
            return int(i);
    }
    // An element not in the list has no known place, so SheetEditor puts nothing in front of it
    // and waits for a later one it knows.
    return -1;
}

// A loaded sheet's part rewritten: its rows written in place of the old ones (or after them
// when rows were only added below), its dimension, columns, merges and links replaced where
// they changed, everything else kept as it stands.
class SheetEditor : public PartEditor
{
public:
    // An element the edit replaces (an empty text removes it), or adds when the part lacks it
    // (addWhenMissing).
    struct Piece {
        const char *name;
        QString text;
        // Off for an element that is replaced when present but not introduced, as the dimension
        // is.
        bool addWhenMissing = true;
        // Set once the piece was written or passed by, so that it is handled a single time.
        bool done = false;
    };
    // The pieces come as a function because their text depends on the root's prefix and on the
    // strict flavour, which are known only when the root element has been read. The book, the
    // sheet, the progress and the output are kept by reference and must outlive the editor.
    SheetEditor(XlBook &book, XlSheet &sheet, bool append, int sharedStrings,
                SaveProgress &progress, SheetOut &out,
                std::function<QVector<Piece>(const QString &prefix, bool strict)> pieces)
        : m_book(book), m_sheet(sheet), m_append(append), m_sharedStrings(sharedStrings),
          m_progress(progress), m_out(out), m_makePieces(std::move(pieces))
    {
    }

    // Tells the caller that the rewrite failed just because old rows stand in the way of appended
    // ones, so it can try again with every row written out.
    bool collided() const { return m_collision; }
    bool rowsStopped() const { return m_stopped; }
    bool sawSheetData() const { return m_sawSheetData; }

    // Decides for each element whether it is copied or skipped. Depth 1 is the root, depth 2 the
    // worksheet's sections and depth 3 the rows, and the row cases come first because they hold
    // only inside sheetData.
    Step start(XlXmlScanner &xml, int depth, PartOut &out, QByteArray *tag) override
    {
        if (depth == 1) {
            m_pieces = m_makePieces(QString::fromUtf8(prefix), strict);
            return Copy;
        }
        if (depth == 3 && m_collecting) {
            // The old rows go; those with a height, hiding or a format keep them for the
            // rows written in their place.
            if (xml.isMain("row")) {
                XlRow row;
                // A row may leave out its number; it then counts as the one after the last old
                // row, which is why m_lastOldRow is kept up to date for every row passed, also for
                // those with nothing to keep.
                if (rowAttributes(xml, m_lastOldRow + 1, &row)) {
                    XlRow &held = m_sheet.appendRow(row.index);
                    held.hidden = row.hidden;
                    held.height = row.height;
                    held.format = row.format;
                }
                if (row.index >= 0)
                    m_lastOldRow = row.index;
            }
            return Skip;
        }
        if (depth == 3 && m_inSheetData && xml.isMain("row")) {
            // An old row at or below the first appended one: the rows cannot just be added.
            const std::string *r = xml.attribute("r");
            // Row numbers in the file start at 1, so r="12" is index 11. A row without the
            // attribute follows the previous one, and the first such row gets 0.
            const int index =
                r ? QString::fromUtf8(r->data(), int(r->size())).toInt() - 1 : m_lastOldRow + 1;
            m_lastOldRow = index;
            // With rows appended from index 10, an old row numbered 11 (index 10) collides, while
            // one numbered 10 does not. Setting m_failed makes keepGoing end the rewrite, as the
            // output can no longer be used.
            if (index >= m_sheet.appendedFrom()) {
                m_collision = true;
                m_failed = true;
            }
            return Copy;
        }
        if (depth != 2 || !inRootNs(xml))
            return Copy;
        const int order = worksheetOrder(xml.name());
        // Puts in the pieces whose place has been passed. In a part without cols, meeting
        // sheetData (5) writes the cols piece (4) in front of it. A piece with addWhenMissing off
        // is marked done here without being written.
        for (Piece &piece : m_pieces) {
            if (!piece.done && xml.name() != piece.name && order >= 0 &&
                worksheetOrder(piece.name) < order) {
                piece.done = true;
                if (piece.addWhenMissing)
                    out.write(piece.text.toUtf8());
            }
        }
        // An element with a piece of its own is replaced: the new text goes out and the old
        // element is skipped with its content. An empty text therefore deletes it.
        for (Piece &piece : m_pieces) {
            if (xml.name() == piece.name && !piece.done) {
                piece.done = true;
                out.write(piece.text.toUtf8());
                return Skip;
            }
        }
        // From here on the element is the first sheetData; elements without a piece are copied as
        // they stand.
        if (xml.name() != "sheetData" || m_sawSheetData)
            return Copy;
        m_sawSheetData = true;
        const QByteArray open = '<' + prefix + "sheetData>";
        const QByteArray close = "</" + prefix + "sheetData>";
        // Needs two steps because the old rows' height, hiding and format must reach the sheet
        // before its rows are written. An empty-element sheetData has no old rows to ask and takes
        // the branch below.
        if (!m_append && m_sheet.rowAttributesInPart && !xml.selfClosed()) {
            // The old rows are passed over for their attributes; the sheet's rows are written
            // at the end of the element, once those are known.
            out.write(xml.raw());
            // Switched on after the start tag was written, so that the tag is in the skeleton. The
            // tag handed back is empty since it has been written already.
            m_out.inRows = true;
            m_collecting = true;
            *tag = QByteArray("");
            return Copy;
        }
        // An empty-element tag has no inside to add rows to, so it is opened up into a start tag,
        // the rows and an end tag, also when appending.
        if (!m_append || xml.selfClosed()) {
            // The old rows go; the sheet's rows are written in their place.
            out.write(open);
            writeRows(m_append ? m_sheet.appendedFrom() : 0);
            out.write(close);
            return Skip;
        }
        // The old rows stay as they are; the new ones follow them.
        out.write(xml.raw());
        m_out.inRows = true;
        m_inSheetData = true;
        *tag = QByteArray("");
        return Copy;
    }

    // The other half of start(): rows held back until the old ones have been read are written
    // here, before the end tag of sheetData is copied.
    void end(XlXmlScanner &xml, int depth, PartOut &out) override
    {
        if (depth == 2 && m_collecting && xml.isMain("sheetData")) {
            m_collecting = false;
            // Has to come between the last appendRow made for the old rows and the writing of the
            // sheet's rows.
            m_sheet.finishRows();
            writeRows(0);
            m_out.inRows = false;
        } else if (depth == 2 && m_inSheetData && xml.isMain("sheetData")) {
            writeRows(m_sheet.appendedFrom());
            m_inSheetData = false;
            m_out.inRows = false;
        } else if (depth == 1) {
            // Pieces that no later element brought out, for example hyperlinks in a part that ends
            // with sheetData, go in before the root's end tag, in the order they were given.
            for (Piece &piece : m_pieces) {
                if (!piece.done && piece.addWhenMissing)
                    out.write(piece.text.toUtf8());
                piece.done = true;
            }
        }
    }

    // A failure is looked at before the progress, so a collision or a failed write ends the
    // rewrite without asking for a stop.
    bool keepGoing() override { return !m_failed && m_progress.check(); }
    bool failed() const override { return m_failed; }

private:
    void writeRows(int fromRow)
    {
        m_out.inRows = true;
        if (!writeRowsXml(m_out.stream, m_book, m_sheet, fromRow, m_sharedStrings, CellTags(prefix),
                          m_progress)) {
            // Told apart from a collision: the caller reports a stop for this and does not try
            // again.
            m_stopped = true;
            m_failed = true;
        }
        m_out.inRows = false;
    }

    XlBook &m_book;
    XlSheet &m_sheet;
    bool m_append;
    int m_sharedStrings;
    SaveProgress &m_progress;
    SheetOut &m_out;
    std::function<QVector<Piece>(const QString &, bool)> m_makePieces;
    QVector<Piece> m_pieces;
    bool m_inSheetData = false;
    bool m_collecting = false; // passing the old rows over for their attributes
    bool m_sawSheetData = false;
    bool m_collision = false;
    bool m_stopped = false;
    bool m_failed = false;
    // Starts at -1 so that a first row without a number becomes row 0.
    int m_lastOldRow = -1;
};

// The workbook part with new sheets at the end of its <sheets>.
class WorkbookEditor : public PartEditor
{
public:
    // The list is kept by reference, not copied, so it must live as long as the editor.
    explicit WorkbookEditor(const QVector<NewSheetEntry> &sheets) : m_sheets(sheets) {}
    bool sawSheets() const { return m_sawSheets; }

    Step start(XlXmlScanner &xml, int depth, PartOut &, QByteArray *) override
    {
        if (depth == 2 && inRootNs(xml) && xml.name() == "sheets" && !m_sawSheets) {
            m_sawSheets = true;
            m_inSheets = true;
        }
        return Copy;
    }
    // Runs at the end of the first sheets element and adds the new entries after the old ones. If
    // the part's own prefix is r:, the relationship prefix becomes rel, as declaring r anew on the
    // element would move the element itself into the relationships namespace.
    void end(XlXmlScanner &, int depth, PartOut &out) override
    {
        if (depth != 2 || !m_inSheets)
            return;
        m_inSheets = false;
        // The relationship id's prefix is declared on the element itself, apart from the
        // element's own prefix.
        const QString r = prefix == "r:" ? QStringLiteral("rel") : QStringLiteral("r");
        const QString ns = strict ? strictRelNs : relNs;
        for (const NewSheetEntry &s : m_sheets)
            out.write(QStringLiteral("<%1sheet xmlns:%2=\"%3\" name=\"%4\" sheetId=\"%5\" "
                                     "%2:id=\"%6\"/>")
                          .arg(QString::fromUtf8(prefix), r, ns, escaped(s.name))
                          .arg(s.sheetId)
                          .arg(escaped(s.relationshipId))
                          .toUtf8());
    }

private:
    const QVector<NewSheetEntry> &m_sheets;
    bool m_sawSheets = false;
    bool m_inSheets = false;
};

} // namespace

// Brings the cells still in the part into the sheet, for when all its rows have to be written out.
// If the scan fails the sheet has not been changed yet.
bool XlBook::readUnreadCells(XlSheet &sheet, XlFailure *failure)
{
    // Read apart, so that the sheet's columns, links and merges are not read twice.
    XlSheet old(this, sheet.name());
    old.partName = sheet.partName;
    if (scanSheetCells(old, nullptr) != CellsRead) {
        *failure = m_failure;
        return false;
    }
    for (XlRow &row : old.rows()) {
        XlRow &into = sheet.appendRow(row.index);
        // The old cells go in front of those the sheet already has in that row: a row with A5 and
        // B5 in the part and an added D5 ends up as A5, B5, D5.
        into.cells.insert(into.cells.begin(), row.cells.begin(), row.cells.end());
        into.hidden = row.hidden;
        into.height = row.height;
        into.format = row.format;
    }
    sheet.finishRows();
    sheet.unreadCellsRead();
    return true;
}

// Returns the finished compressed part, or null with the reason in *failure. It tries to append
// first if the edit allows it, and falls back to writing out every row when old rows are in the
// way. A changed relationships part goes into replaced.
std::unique_ptr<XlDeflateStream>
XlBook::rewriteXlsxSheetPart(XlSheet &sheet, SaveProgress &progress,
                             QHash<QString, QByteArray> &replaced, QStringList &newSheetParts,
                             bool &rewroteCells, XlFailure *failure)
{
    // Links outside the workbook need relationships: the sheet's are read for their ids.
    QVector<NewRelationship> links;
    // Ids the sheet's relationships already use. New links must avoid them because the old
    // relationships stay in the part beside the new ones.
    QSet<QString> used;
    if (sheet.hyperlinksChanged()) {
        QVector<Relationship> rels;
        if (!readRels(*m_zip, sheet.partName, &rels, failure))
            return nullptr;
        for (const Relationship &r : rels)
            used.insert(r.id);
    }
    // Appending needs rows added below and a sheet not cleared in between, since after a clearing
    // the old rows must go.
    const bool append = sheet.appendedFrom() >= 0 && !sheet.wasCleared();
    auto pieces = [&](const QString &p, bool strict) {
        QVector<SheetEditor::Piece> out;
        // The dimension replaces the part's own; a part without one gets none.
        SheetEditor::Piece dimension{"dimension", dimensionXml(sheet, p)};
        dimension.addWhenMissing = false;
        out.append(dimension);
        if (sheet.columnsChanged())
            out.append({"cols", colsXml(sheet, p)});
        if (sheet.mergesChanged())
            out.append({"mergeCells", mergesXml(sheet, p)});
        if (sheet.hyperlinksChanged()) {
            // The pieces are made anew at each attempt, so the links of a first attempt are
            // dropped and the ids start again from a copy of the used ones. Otherwise a retry
            // would list each link twice.
            links.clear();
            QSet<QString> ids = used;
            out.append({"hyperlinks", hyperlinksXml(sheet, p, &links, &ids, strict)});
        }
        return out;
    };
    // The part is read as it is inflated and written as it is read: a sheet of a million rows
    // is never held whole.
    for (bool appending : {append, false}) {
        if (!appending && append)
            sheet.setModified(true); // the old rows are written out as the sheet holds them
        // Without the cells still in the part, the full rewrite would drop them from the file.
        if (!appending && sheet.hasUnreadCells() && !readUnreadCells(sheet, failure))
            return nullptr;
        // Opened anew for each attempt, because a collision leaves the device partly read; the
        // stream and the editor are new for the same reason.
        std::unique_ptr<XlZipPartDevice> data = m_zip->openPart(sheet.partName, failure, true);
        if (!data)
            return nullptr;
        auto stream = std::make_unique<XlDeflateStream>();
        SheetOut out(*stream);
        SheetEditor editor(*this, sheet, appending, m_loadedStrings, progress, out, pieces);
        XlXmlScanner xml(data.get());
        const bool rewritten = rewritePart(xml, sheet.partName, editor, out, failure);
        if (!rewritten && editor.collided())
            continue; // rows below the appended ones: every row is written out instead
        // Asked before the general failure, so that a rewrite broken off by a stop is reported as
        // a stop and not as a damaged part.
        if (editor.rowsStopped() || progress.stopped()) {
            *failure = xlStoppedFailure();
            return nullptr;
        }
        if (!rewritten) {
            // Damage found while inflating explains whatever the scanner made of it.
            if (data->damaged())
                *failure = xlPartFailure(XlFailureKind::Damaged, data->damageText());
            return nullptr;
        }
        if (!editor.sawSheetData()) {
            *failure = xlPartFailure(
                XlFailureKind::Damaged,
                QStringLiteral("the part '%1' has no sheet data").arg(sheet.partName));
            return nullptr;
        }
        // The part around its rows must read as XML.
        if (!checkWellFormed(out.skeleton, sheet.partName, failure, &progress))
            return nullptr;
        if (!stream->finish()) {
            *failure = xlWriteFailure(stream->errorString());
            return nullptr;
        }
        // Gathers over the sheets: once one sheet was written out in full it stays true, whatever
        // later sheets do.
        rewroteCells = rewroteCells || !appending;
        // The links were filled while the part was rewritten, when the hyperlinks piece was made,
        // so this cannot be moved before the rewrite.
        if (!links.isEmpty()) {
            const QString relsPart = relsPartOf(sheet.partName);
            QByteArray old;
            if (m_zip->contains(relsPart) && !m_zip->read(relsPart, &old, failure))
                return nullptr;
            QByteArray edited;
            if (!editRelationships(old, relsPart, sheet.partName, QString(), links, &edited,
                                   failure, &progress))
                return nullptr;
            replaced.insert(relsPart, edited);
            // An empty old text means the sheet had no relationships so far, and its part is then
            // listed as new to the package.
            if (old.isEmpty())
                newSheetParts << relsPart;
        }
        return stream;
    }
    *failure =
        xlWriteFailure(QStringLiteral("the part '%1' could not be rewritten").arg(sheet.partName));
    return nullptr;
}

// Works on the package-wide parts in memory and puts the results into replaced. A false return may
// leave some of them already there, so the outputs are to be used only after a true one.
bool XlBook::editXlsxBookParts(const QVector<NewSheetEntry> &sheets, bool dropCalcChain,
                               SaveProgress &progress, QHash<QString, QByteArray> &replaced,
                               QStringList &newParts, QStringList &dropped, XlFailure *failure)
{
    const QString relsPart = relsPartOf(m_workbookPart);
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    QVector<Relationship> bookRels;
    if (!readRels(*m_zip, m_workbookPart, &bookRels, failure))
        return false;
    QByteArray workbook;
    if (!m_zip->read(m_workbookPart, &workbook, failure))
        return false;
    const bool strict = strictPart(workbook);
    QString calcChain;
    if (dropCalcChain) {
        for (const Relationship &r : bookRels) {
            // The calculation chain's type differs between the strict and the ordinary flavour;
            // both are looked for whatever the workbook is.
            if (!r.external && (r.type == relationshipType(QStringLiteral("calcChain"), false) ||
                                r.type == relationshipType(QStringLiteral("calcChain"), true)))
                calcChain = r.target;
        }
    }
    QVector<NewRelationship> rels;
    QVector<NewOverride> overrides;
    for (const NewSheetEntry &s : sheets) {
        // The target is what the relationship uses, while the override below needs the part's full
        // name with a leading slash.
        rels.append({s.relationshipId, relationshipType(QStringLiteral("worksheet"), strict),
                     s.target, false});
        overrides.append({QLatin1Char('/') + s.partName, worksheetContentType});
    }

    // Styles: new fonts and formats are added after the old ones, which keep their indexes;
    // a package without a styles part gets one.
    if (m_formats.size() > m_loadedFormats || m_fonts.size() > m_loadedFonts) {
        if (!m_stylesPart.isEmpty() && m_zip->contains(m_stylesPart)) {
            QByteArray data;
            if (!m_zip->read(m_stylesPart, &data, failure))
                return false;
            QByteArray edited;
            if (!editedStyles(*this, data, m_stylesPart, m_loadedFonts, m_loadedFormats, &edited,
                              failure, &progress))
                return false;
            replaced.insert(m_stylesPart, edited);
        } else {
            const QString folder = partFolder(m_workbookPart);
            QString name = folder + QStringLiteral("styles.xml");
            // Takes the first free name: styles.xml, then styles1.xml, styles2.xml and so on. A
            // part of that name may exist without the workbook pointing at it.
            for (int n = 1; m_zip->contains(name); ++n)
                name = folder + QStringLiteral("styles%1.xml").arg(n);
            QSet<QString> ids;
            for (const Relationship &r : bookRels)
                ids.insert(r.id);
            // The new sheets' ids are not in the package yet but go into the same relationships
            // part, so they count as taken too.
            for (const NewSheetEntry &s : sheets)
                ids.insert(s.relationshipId);
            QString id = QStringLiteral("rIdStyles");
            for (int n = 1; ids.contains(id); ++n)
                id = QStringLiteral("rIdStyles%1").arg(n);
            replaced.insert(name, newStylesXml(*this));
            newParts << name;
            // The target is given relative to the workbook's folder: with the folder xl/, the part
            // xl/styles.xml gets the target styles.xml.
            rels.append({id, relationshipType(QStringLiteral("styles"), strict),
                         name.mid(folder.size()), false});
            overrides.append({QLatin1Char('/') + name,
                              QStringLiteral("application/vnd.openxmlformats-officedocument."
                                             "spreadsheetml.styles+xml")});
        }
    }

    if (!sheets.isEmpty()) {
        WorkbookEditor editor(sheets);
        editor.progress = &progress;
        XlXmlScanner xml(std::string_view(workbook.constData(), size_t(workbook.size())));
        BytesOut out;
        if (!rewritePart(xml, m_workbookPart, editor, out, failure))
            return false;
        if (!editor.sawSheets()) {
            *failure =
                xlPartFailure(XlFailureKind::Damaged,
                              QStringLiteral("the part '%1' lists no sheets").arg(m_workbookPart));
            return false;
        }
        replaced.insert(m_workbookPart, out.bytes);
    }
    // Comes after the styles step, which may have added a relationship. An edit that only adds
    // formats to an existing styles part changes neither the relationships nor the content types.
    if (!rels.isEmpty() || !calcChain.isEmpty()) {
        QByteArray data;
        if (m_zip->contains(relsPart) && !m_zip->read(relsPart, &data, failure))
            return false;
        if (data.isEmpty())
            newParts << relsPart;
        QByteArray edited;
        if (!editRelationships(data, relsPart, m_workbookPart, calcChain, rels, &edited, failure,
                               &progress))
            return false;
        replaced.insert(relsPart, edited);
    }
    if (!overrides.isEmpty() || !calcChain.isEmpty()) {
        QByteArray data;
        if (!m_zip->read(typesPart, &data, failure))
            return false;
        QByteArray edited;
        if (!editContentTypes(data, calcChain, overrides, &edited, failure, &progress))
            return false;
        replaced.insert(typesPart, edited);
    }
    // Listed last, once its relationship and content type are gone from the edited parts, so a
    // failure above does not mark it as dropped.
    if (!calcChain.isEmpty())
        dropped << calcChain;
    return true;
}
