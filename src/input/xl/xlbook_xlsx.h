#pragma once

// What the files of XlBook's .xlsx reading and writing share (xlbook_xlsx_read.cpp,
// xlbook_xlsx_scan.cpp, xlbook_xlsx_rows.cpp, xlbook_xlsx_write.cpp, xlbook_xlsx_styles.cpp):
// the package's names and relationships, attributes and escapes, the layout of a part that
// is edited in place, a save's progress and the writing of a sheet's rows. Not for use
// outside the workbook layer.

#include "data/parallelwork.h"
#include "data/progresscallback.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamAttributes>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class XlBook;
class XlDeflateStream;
class XlSheet;
class XlXmlScanner;
class XlZipReader;
class QXmlStreamReader;
struct XlFont;
struct XlFormat;

namespace xlsx
{

inline const QString mainNs =
    QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline const QString relNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString pkgRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
inline const QString worksheetType = relNs + QStringLiteral("/worksheet");
inline const QString hyperlinkType = relNs + QStringLiteral("/hyperlink");
inline const QString worksheetContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");

struct Relationship {
    QString id;
    QString type;
    QString target; // resolved part name, or the link itself when external
    bool external = false;
};

// The package's parts and relationships (xlbook_xlsx_read.cpp).
QString partFolder(const QString &part);
QString relsPartOf(const QString &part);
QString attr(const QXmlStreamAttributes &attrs, QLatin1String local);
// Texts keep characters XML cannot hold as _xHHHH_.
QString decodeEscapes(const QString &text);
// The reason a part could not be scanned, in the words the Qt reader's errors are given in.
QString scannerError(const XlXmlScanner &xml, const QString &part);
bool readRels(XlZipReader &zip, const QString &part, QVector<Relationship> *rels, QString *error);
// An attribute value of the XML scanner as text; empty for a missing attribute.
inline QString bytesText(const std::string *v)
{
    return v ? QString::fromUtf8(v->data(), int(v->size())) : QString();
}

// Tells the helper threads to stop (under the lock they wait on) and waits for them
// (xlbook_xlsx_scan.cpp).
void stopThreads(std::mutex &mutex, std::condition_variable &changed, bool &stop,
                 ConcurrentTasks &threads);

// Parts edited in place (xlbook_xlsx_write.cpp).
// Where each top-level element of a part starts and ends (character offsets in the text).
struct Span {
    QString name;
    int start = 0;
    int end = 0;
};

struct PartLayout {
    QString prefix;   // "x:" when the root element is written with a prefix
    int rootEnd = -1; // start of the root's end tag
    QVector<Span> children;
    const Span *find(const QString &name) const
    {
        for (const Span &s : children) {
            if (s.name == name)
                return &s;
        }
        return nullptr;
    }
};

// Where the top-level elements of a part start and end. A root written as an empty-element
// tag is opened in the text first, so that children can be added before its end tag.
bool layoutOf(QString *text, const QString &part, PartLayout *layout, QString *error);
// Where the tag the reader has just read starts. The offset after the token before it is not
// that place: after text the reader has already taken the next tag's '<'.
int tagStart(const QString &text, const QXmlStreamReader &xml);
// Whether an edited part reads to its end as XML; false with a reason naming the part.
bool checkWellFormed(const QByteArray &data, const QString &part, QString *error);

struct Edit {
    int start;
    int end;
    QString text;
};

QString applyEdits(const QString &text, QVector<Edit> edits);
// Adds children at the end of a container element (or makes the element when missing,
// inserted before `before`), setting its count attribute to the new total.
void appendToContainer(const QString &text, const PartLayout &layout, const QString &name,
                       const QString &children, int total, const QStringList &followers,
                       QVector<Edit> *edits);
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

// The <row> elements of the sheet from fromRow on, the rows it holds and those of its
// source in row order, written into the part's stream; false when the progress says stop.
bool writeRowsXml(XlDeflateStream &out, const XlBook &book, const XlSheet &sheet, int fromRow,
                  int sharedStrings, const CellTags &t, SaveProgress &progress);
// The rows a save of the sheet writes from fromRow on (for the progress).
qint64 rowsToWrite(const XlSheet &sheet);

// The styles part (xlbook_xlsx_styles.cpp).
// Reads the number formats, fonts, fills, borders and the cell formats using them.
bool readStyles(const QByteArray &data, const QString &part, QVector<XlFormat> *formats,
                QVector<XlFont> *fonts, QString *error);
// The styles part of a new package.
QByteArray newStylesXml(XlBook &book);
// The loaded styles part (text) with the book's fonts and formats from the given indexes on
// added after the old ones, which keep their indexes.
bool editedStyles(XlBook &book, QString text, const QString &part, int firstFont, int firstFormat,
                  QByteArray *edited, QString *error);

} // namespace xlsx
