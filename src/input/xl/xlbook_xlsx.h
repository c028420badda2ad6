#pragma once

// What the files of XlBook's .xlsx reading and writing share (xlbook_xlsx_read.cpp,
// xlbook_xlsx_scan.cpp, xlbook_xlsx_rows.cpp, xlbook_xlsx_edit.cpp, xlbook_xlsx_write.cpp,
// xlbook_xlsx_styles.cpp): the package's namespaces, names and relationships, attributes and
// escapes, the rewriting of a part on its parsed structure, a save's progress and the writing
// of a sheet's rows. Not for use outside the workbook layer.

#include "data/parallelwork.h"
#include "data/progresscallback.h"
#include "data/textutils.h"
#include "input/xl/xlfailure.h"
#include "input/xl/xlxmlscanner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class XlBook;
class XlDeflateStream;
class XlSheet;
class XlZipReader;
class XlZipWriter;
struct XlFont;
struct XlRow;
struct XlFormat;

namespace xlsx
{

inline const QString mainNs =
    QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline const QString relNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString pkgRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// The same namespaces in the strict flavour.
inline const QString strictMainNs = QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");
inline const QString strictRelNs =
    QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships");
inline const QString worksheetType = relNs + QStringLiteral("/worksheet");
inline const QString hyperlinkType = relNs + QStringLiteral("/hyperlink");
inline const QString worksheetContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");

// Elements of the namespaces the layer reads (SpreadsheetML, no namespace) are read; of a
// markup-compatibility block the fallback is read as if it stood in the block's place (the
// choices need extensions the layer does not know); every other element is passed over with
// what it holds (extensions of other programs, such as an x15:workbookPr). Read when the
// element is to be read, Skipped when it was passed over, Failed on an XML error.
enum class Foreign { Read, Skipped, Failed };
Foreign skipForeignElement(XlXmlScanner &xml);
inline Foreign skipForeign(XlXmlScanner &xml)
{
    // Nearly every element of a part is SpreadsheetML: that answer costs no call.
    return xlIsMainNs(xml.ns()) ? Foreign::Read : skipForeignElement(xml);
}

struct Relationship {
    QString id;
    QString type;
    QString target; // resolved part name, or the link itself when external
    bool external = false;
};

// The package's parts and relationships (xlbook_xlsx_read.cpp).
QString partFolder(const QString &part);
// The part a relationship target of sourcePart names: relative to the source's folder, or from
// the package's root when it starts with '/'; a backslash read as '/', "." and ".." resolved.
QString resolvedTarget(const QString &sourcePart, const QString &target);
QString relsPartOf(const QString &part);
// Texts keep characters XML cannot hold as _xHHHH_.
QString decodeEscapes(const QString &text);
// Why a part could not be scanned: a part holding a DTD (Damaged) or one that is not
// well-formed (NotWellFormed).
XlFailure scannerFailure(const XlXmlScanner &xml, const QString &part);
// The relationships of a part (none when it has no relationships part).
bool readRels(XlZipReader &zip, const QString &part, QVector<Relationship> *rels,
              XlFailure *failure);
// An attribute value of the XML scanner as text; empty for a missing attribute.
inline QString bytesText(const std::string *v)
{
    return v ? utf8Text(v->data(), qsizetype(v->size())) : QString();
}

// Tells the helper threads to stop (under the lock they wait on) and waits for them
// (xlbook_xlsx_scan.cpp).
void stopThreads(std::mutex &mutex, std::condition_variable &changed, bool &stop,
                 ConcurrentTasks &threads);

// Parts edited on their parsed structure (xlbook_xlsx_edit.cpp). A part is read token by
// token by the namespace-aware scanner and written out again as it stands (elements,
// attributes, namespace declarations and prefixes, comments, processing instructions,
// CDATA), while an editor leaves elements out, replaces them or adds new ones at element
// boundaries. What is added is written in the root's namespace with the root's prefix.

// Where a rewritten part goes.
class PartOut
{
public:
    virtual ~PartOut() = default;
    virtual void write(const char *data, size_t size) = 0;
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    void write(const QByteArray &bytes) { write(bytes.constData(), size_t(bytes.size())); }
};

class BytesOut : public PartOut
{
public:
    void write(const char *data, size_t size) override { bytes.append(data, int(size)); }
    using PartOut::write;
    QByteArray bytes;
};

class SaveProgress;

class PartEditor
{
public:
    virtual ~PartEditor() = default;
    enum Step { Copy, Skip };
    // At the start tag of an element (depth 1 is the root). The editor may write before it;
    // Copy writes its start tag (or *tag when the editor sets one) and goes on inside it, Skip
    // leaves the element out with all it holds.
    virtual Step start(XlXmlScanner &xml, int depth, PartOut &out, QByteArray *tag)
    {
        Q_UNUSED(xml);
        Q_UNUSED(depth);
        Q_UNUSED(out);
        Q_UNUSED(tag);
        return Copy;
    }
    // Before the end tag of a copied element (an empty-element tag is opened when the editor
    // writes something here).
    virtual void end(XlXmlScanner &xml, int depth, PartOut &out)
    {
        Q_UNUSED(xml);
        Q_UNUSED(depth);
        Q_UNUSED(out);
    }
    // Asked now and then as the part is read: false stops the rewrite. The save's progress
    // is asked when the editor was given it.
    virtual bool keepGoing();
    SaveProgress *progress = nullptr;
    // Asked after every step of the editor; true ends the rewrite (the editor knows why).
    virtual bool failed() const { return false; }

    // Set at the root: its prefix with the colon ("x:", or empty), and whether it is in a
    // namespace of the strict flavour.
    QByteArray prefix;
    XlNs rootNs = XlNs::None;
    bool strict = false;
    // Whether the element is of the root's namespace (an element the layer may add to).
    bool inRootNs(const XlXmlScanner &xml) const { return xml.ns() == rootNs; }
};

// Rewrites the part through the editor; false with the reason (the part not well-formed, or
// stopped when the editor said so).
bool rewritePart(XlXmlScanner &xml, const QString &part, PartEditor &editor, PartOut &out,
                 XlFailure *failure);
// The start tag the scanner is at with the attribute (without a prefix) set to the value.
QByteArray withAttribute(const XlXmlScanner &xml, std::string_view name, const QByteArray &value);

// A relationship or content-type entry a save adds.
struct NewRelationship {
    QString id;
    QString type;
    QString target; // as written in the part (relative to its source)
    bool external = false;
};
struct NewOverride {
    QString partName; // with the leading '/'
    QString contentType;
};
// The part (relationships or content types; empty when missing: a new one is made) with
// the calculation chain's entries left out when calcChain names the chain's part, and the
// entries added at the end of the root.
bool editRelationships(const QByteArray &data, const QString &part, const QString &source,
                       const QString &calcChain, const QVector<NewRelationship> &added,
                       QByteArray *edited, XlFailure *failure, SaveProgress *progress = nullptr);
bool editContentTypes(const QByteArray &data, const QString &calcChain,
                      const QVector<NewOverride> &added, QByteArray *edited, XlFailure *failure,
                      SaveProgress *progress = nullptr);
// The relationship type of that kind ("worksheet", "styles") in the flavour of the package.
QString relationshipType(const QString &kind, bool strict);
// Whether the part is in the strict flavour (its root's namespace).
bool strictPart(const QByteArray &data);

// A sheet an edit adds to the workbook part.
struct NewSheetEntry {
    QString name;
    int sheetId = 0;
    QString relationshipId;
    QString target; // relative to the workbook part
    QString partName;
};

// Whether an edited part reads to its end as XML; false with a reason naming the part.
// With the save's progress, a stop asked for as the part is read fails it as stopped.
bool checkWellFormed(const QByteArray &data, const QString &part, XlFailure *failure,
                     SaveProgress *progress = nullptr);

QByteArray xmlHead();

// Writing a sheet's rows (xlbook_xlsx_rows.cpp).
// The text as an XML attribute value.
QString escaped(const QString &text);

// A save's progress: writing out the rows of its sheets, compressed as they are written,
// takes most of it; writing the package into the file the rest. Once the callback has
// answered false the save is to stop.
class SaveProgress
{
public:
    static constexpr double rowsShare = 0.9;

    SaveProgress(const ProgressCallback &callback, qint64 rows)
        : m_callback(callback), m_rows(qMax<qint64>(rows, 1))
    {
    }
    // Counts rows written out; false when the save is to stop. The callback hears of every
    // 4096th.
    bool rows(qint64 count)
    {
        if (!m_callback || m_stopped)
            return !m_stopped;
        const qint64 before = m_done;
        m_done += count;
        if (m_done / 4096 == before / 4096)
            return true;
        return report(rowsShare * double(qMin(m_done, m_rows)) / double(m_rows));
    }
    bool row() { return rows(1); }
    // The package's writing, the fraction done.
    bool packed(double fraction)
    {
        return !m_callback || report(rowsShare + (1.0 - rowsShare) * fraction);
    }
    bool stopped() const { return m_stopped; }
    // Asks the callback whether to go on (while old rows are passed over or copied).
    bool check()
    {
        return !m_callback || report(rowsShare * double(qMin(m_done, m_rows)) / double(m_rows));
    }

private:
    bool report(double fraction)
    {
        if (!m_stopped && !m_callback(fraction))
            m_stopped = true;
        return !m_stopped;
    }

    const ProgressCallback &m_callback;
    qint64 m_rows;
    qint64 m_done = 0;
    bool m_stopped = false;
};

// The tags of a sheet's rows and cells with the part's namespace prefix, made once a sheet.
struct CellTags {
    explicit CellTags(const QByteArray &p)
        : rowOpen('<' + p + "row r=\""), rowClose("</" + p + "row>"), cellOpen('<' + p + "c r=\""),
          valueOpen("><" + p + "v>"), valueClose("</" + p + "v></" + p + "c>"),
          formulaOpen("><" + p + "f>"), formulaClose("</" + p + "f></" + p + "c>"),
          inlineOpen(" t=\"inlineStr\"><" + p + "is><" + p + "t xml:space=\"preserve\">"),
          inlineClose("</" + p + "t></" + p + "is></" + p + "c>")
    {
        tailBound = 96 + valueOpen.size() + valueClose.size() + formulaOpen.size() +
                    formulaClose.size() + inlineOpen.size() + inlineClose.size();
        referenceBound = cellOpen.size() + 16;
    }
    QByteArray rowOpen, rowClose, cellOpen, valueOpen, valueClose, formulaOpen, formulaClose,
        inlineOpen, inlineClose;
    // The most bytes of a cell's tail beside its escaped text, and of its reference.
    qint64 tailBound = 0;
    qint64 referenceBound = 0;
};

// The attributes of the <row> the scanner is at (nextRow: its index when it has no number);
// whether it carries any (hidden, a height, a format). False too for a number naming no row
// (index then below 0).
bool rowAttributes(const XlXmlScanner &xml, int nextRow, XlRow *row);
// The <row> elements of the sheet from fromRow on, the rows it holds and those of its
// source in row order, written into the part's stream; false when the progress says stop.
bool writeRowsXml(XlDeflateStream &out, const XlBook &book, const XlSheet &sheet, int fromRow,
                  int sharedStrings, const CellTags &t, SaveProgress &progress);
// The rows a save of the sheet writes from fromRow on (for the progress).
qint64 rowsToWrite(const XlSheet &sheet);

// The parts of a new package (xlbook_xlsx_write.cpp).
// A new sheet part (in the strict flavour's namespaces for a strict workbook), compressed as
// it is written; links outside the workbook get relationships added to rels. False when the
// progress said stop or the compression failed (the reason in *error).
bool writeNewSheet(XlDeflateStream &out, XlBook &book, XlSheet &sheet,
                   QVector<NewRelationship> *rels, SaveProgress &progress, QString *error,
                   bool strict = false);
// A relationships part of the given <Relationship> elements, or of the relationships.
QByteArray relsXml(const QStringList &relationships);
QByteArray relsXml(const QVector<NewRelationship> &relationships);
// Adds the workbook, its relationships, the styles, the package relationships and the
// content types of a new package, after its sheets.
void addNewXlsxWorkbookParts(XlZipWriter &out, XlBook &book, QStringList &bookRels,
                             const QStringList &contentOverrides, const QByteArray &sheetsXml);

// The styles part (xlbook_xlsx_styles.cpp).
// The code of a built-in number format whose code is the same in every locale, or empty.
QString builtInNumFmtCode(int id);
// Reads the number formats, fonts, fills, borders and the cell formats using them.
bool readStyles(const QByteArray &data, const QString &part, QVector<XlFormat> *formats,
                QVector<XlFont> *fonts, XlFailure *failure);
// The styles part of a new package.
QByteArray newStylesXml(XlBook &book);
// The loaded styles part with the book's fonts and formats from the given indexes on added
// after the old ones, which keep their indexes.
bool editedStyles(XlBook &book, const QByteArray &data, const QString &part, int firstFont,
                  int firstFormat, QByteArray *edited, XlFailure *failure,
                  SaveProgress *progress = nullptr);

} // namespace xlsx
