// Writing an .xlsx package: a new one, or a loaded one with its changed sheets, workbook
// and styles rewritten and every other part copied as it is stored; and the atomic save of a
// workbook file.

#include "data/reasonkeepingfile.h"
#include "graph/runstate.h"
#include "graph/writejournal.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xldeflate.h"
#include "input/xl/xlpackage.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

using namespace xlsx;

namespace
{

// Replaces the element, or inserts the new text before the first follower present (else
// before the root's end); an empty text removes the element.
void spliceElement(const PartLayout &layout, const QString &name, const QString &newText,
                   const QStringList &followers, QVector<Edit> *edits)
{
    if (const Span *s = layout.find(name)) {
        edits->append(Edit{s->start, s->end, newText});
        return;
    }
    if (newText.isEmpty())
        return;
    int at = layout.rootEnd;
    for (const Span &s : layout.children) {
        if (followers.contains(s.name)) {
            at = s.start;
            break;
        }
    }
    edits->append(Edit{at, at, newText});
}

QString dimensionXml(const XlSheet &sheet, const QString &p)
{
    if (sheet.lastRow() == 0)
        return QStringLiteral("<%1dimension ref=\"A1\"/>").arg(p);
    return QStringLiteral("<%1dimension ref=\"%2:%3\"/>")
        .arg(p, xlCellRef(sheet.firstRow(), sheet.firstCol()),
             xlCellRef(sheet.lastRow() - 1, sheet.lastCol() - 1));
}

QString colsXml(const XlSheet &sheet, const QString &p)
{
    QString out;
    const QVector<XlColumnInfo> &cols = sheet.columns();
    for (int c = 0; c < cols.size(); ++c) {
        const XlColumnInfo &info = cols.at(c);
        if (info.width < 0 && !info.hidden && info.format < 0)
            continue;
        out += QStringLiteral("<%1col min=\"%2\" max=\"%2\"").arg(p).arg(c + 1);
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

QString rangeText(const XlRange &r)
{
    if (r.firstRow == r.lastRow && r.firstCol == r.lastCol)
        return xlCellRef(r.firstRow, r.firstCol);
    return xlCellRef(r.firstRow, r.firstCol) + QLatin1Char(':') + xlCellRef(r.lastRow, r.lastCol);
}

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
QString hyperlinksXml(XlSheet &sheet, const QString &p, QStringList *rels, QSet<QString> *usedIds)
{
    if (sheet.hyperlinks().isEmpty())
        return QString();
    QString out = QStringLiteral("<%1hyperlinks>").arg(p);
    int n = 1;
    for (const XlHyperlink &link : sheet.hyperlinks()) {
        if (link.target.startsWith(QLatin1Char('#'))) {
            out += QStringLiteral("<%1hyperlink ref=\"%2\" location=\"%3\"/>")
                       .arg(p, rangeText(link.range), escaped(link.target.mid(1)));
            continue;
        }
        QString id;
        do {
            id = QStringLiteral("rIdLink%1").arg(n++);
        } while (usedIds->contains(id));
        usedIds->insert(id);
        rels->append(QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\" "
                                    "TargetMode=\"External\"/>")
                         .arg(id, hyperlinkType, escaped(link.target)));
        out += QStringLiteral("<%1hyperlink ref=\"%2\" xmlns:r=\"%3\" r:id=\"%4\"/>")
                   .arg(p, rangeText(link.range), relNs, id);
    }
    return out + QStringLiteral("</%1hyperlinks>").arg(p);
}

const QStringList afterSheetData = {QStringLiteral("sheetCalcPr"),
                                    QStringLiteral("sheetProtection"),
                                    QStringLiteral("protectedRanges"),
                                    QStringLiteral("scenarios"),
                                    QStringLiteral("autoFilter"),
                                    QStringLiteral("sortState"),
                                    QStringLiteral("dataConsolidate"),
                                    QStringLiteral("customSheetViews"),
                                    QStringLiteral("mergeCells"),
                                    QStringLiteral("phoneticPr"),
                                    QStringLiteral("conditionalFormatting"),
                                    QStringLiteral("dataValidations"),
                                    QStringLiteral("hyperlinks"),
                                    QStringLiteral("printOptions"),
                                    QStringLiteral("pageMargins"),
                                    QStringLiteral("pageSetup"),
                                    QStringLiteral("headerFooter"),
                                    QStringLiteral("rowBreaks"),
                                    QStringLiteral("colBreaks"),
                                    QStringLiteral("customProperties"),
                                    QStringLiteral("cellWatches"),
                                    QStringLiteral("ignoredErrors"),
                                    QStringLiteral("smartTags"),
                                    QStringLiteral("drawing"),
                                    QStringLiteral("legacyDrawing"),
                                    QStringLiteral("legacyDrawingHF"),
                                    QStringLiteral("drawingHF"),
                                    QStringLiteral("picture"),
                                    QStringLiteral("oleObjects"),
                                    QStringLiteral("controls"),
                                    QStringLiteral("webPublishItems"),
                                    QStringLiteral("tableParts"),
                                    QStringLiteral("extLst")};

QStringList followersOf(const QString &name)
{
    const int i = afterSheetData.indexOf(name);
    return i < 0 ? afterSheetData : QStringList(afterSheetData.mid(i + 1));
}

// A new sheet part, compressed as it is written. False when the progress said stop or the
// compression failed (the reason in *error).
bool writeNewSheet(XlDeflateStream &out, XlBook &book, XlSheet &sheet, QStringList *rels,
                   SaveProgress &progress, QString *error)
{
    QByteArray head = xmlHead();
    head += "<worksheet xmlns=\"" + mainNs.toUtf8() + "\" xmlns:r=\"" + relNs.toUtf8() + "\">";
    head += dimensionXml(sheet, QString()).toUtf8();
    head += colsXml(sheet, QString()).toUtf8();
    head += "<sheetData>";
    out.write(head);
    if (!writeRowsXml(out, book, sheet, 0, 0, CellTags(QByteArray()), progress))
        return false;
    QByteArray tail = "</sheetData>";
    tail += mergesXml(sheet, QString()).toUtf8();
    QSet<QString> used;
    tail += hyperlinksXml(sheet, QString(), rels, &used).toUtf8();
    tail += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
            "footer=\"0.3\"/></worksheet>";
    out.write(tail);
    if (!out.finish()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

QByteArray relsXml(const QStringList &relationships)
{
    return xmlHead() + "<Relationships xmlns=\"" + pkgRelNs.toUtf8() + "\">" +
           relationships.join(QString()).toUtf8() + "</Relationships>";
}

// Adds the workbook, its relationships, the styles, the package relationships and the
// content types of a new package, after its sheets.
void addNewXlsxWorkbookParts(XlZipWriter &out, XlBook &book, QStringList &bookRels,
                             const QStringList &contentOverrides, const QByteArray &sheetsXml)
{
    const int n = book.sheetCount();
    bookRels << QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/styles\" "
                               "Target=\"styles.xml\"/>")
                    .arg(n + 1)
                    .arg(relNs);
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

} // namespace

namespace xlsx
{

int tagStart(const QString &text, const QXmlStreamReader &xml)
{
    return int(text.lastIndexOf(QLatin1Char('<'), int(xml.characterOffset()) - 1));
}

bool layoutOf(QString *text, const QString &part, PartLayout *layout, QString *error)
{
    *layout = PartLayout();
    QXmlStreamReader xml(*text);
    int depth = 0;
    Span current;
    QString rootName;
    int rootTagEnd = -1;
    bool emptyRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xlXmlTokenOk(xml, part, error))
            return false;
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1) {
                layout->prefix =
                    xml.prefix().isEmpty() ? QString() : xml.prefix().toString() + QLatin1Char(':');
                rootName = xml.qualifiedName().toString();
                rootTagEnd = int(xml.characterOffset());
            } else if (depth == 2) {
                current.name = xml.name().toString();
                current.start = tagStart(*text, xml);
            }
        } else if (xml.isEndElement()) {
            if (depth == 2) {
                current.end = int(xml.characterOffset());
                layout->children.append(current);
            } else if (depth == 1) {
                const int start = tagStart(*text, xml);
                if (text->midRef(start, 2) == QLatin1String("</"))
                    layout->rootEnd = start;
                else
                    emptyRoot = true;
            }
            --depth;
        }
    }
    if (emptyRoot) {
        // A root written as an empty-element tag ("<Types .../>") has no end tag to add
        // children before: it is opened first ("<Types ...></Types>").
        const int close = text->lastIndexOf(QLatin1String("/>"), rootTagEnd - 1);
        if (close < 0) {
            *error = QStringLiteral("the part '%1' has no root element").arg(part);
            return false;
        }
        text->replace(close, rootTagEnd - close, QStringLiteral("></%1>").arg(rootName));
        return layoutOf(text, part, layout, error);
    }
    return layout->rootEnd >= 0;
}

bool checkWellFormed(const QByteArray &data, const QString &part, QString *error)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError()) {
            *error = QStringLiteral("the edited part '%1' would not be well-formed XML (line "
                                    "%2: %3); the workbook was left as it was")
                         .arg(part)
                         .arg(xml.lineNumber())
                         .arg(xml.errorString());
            return false;
        }
    }
    return true;
}

QString applyEdits(const QString &text, QVector<Edit> edits)
{
    // Applied from the end of the text backwards; texts inserted at one place are applied last
    // to first, so that they stand in the order they were given (elements added to an empty
    // part keep the order its schema wants).
    QVector<int> order(edits.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&edits](int i, int j) {
        const Edit &a = edits.at(i);
        const Edit &b = edits.at(j);
        if (a.start != b.start)
            return a.start > b.start;
        if (a.end != b.end)
            return a.end > b.end;
        return i > j;
    });
    QString out = text;
    for (const int i : order) {
        const Edit &e = edits.at(i);
        out.replace(e.start, e.end - e.start, e.text);
    }
    return out;
}

void appendToContainer(const QString &text, const PartLayout &layout, const QString &name,
                       const QString &children, int total, const QStringList &followers,
                       QVector<Edit> *edits)
{
    if (children.isEmpty())
        return;
    const QString p = layout.prefix;
    if (const Span *s = layout.find(name)) {
        const QString element = text.mid(s->start, s->end - s->start);
        const int tagEnd = element.indexOf(QLatin1Char('>'));
        const bool selfClosing =
            element.endsWith(QLatin1String("/>")) && tagEnd == element.size() - 1;
        QString startTag = element.left(tagEnd + 1);
        if (selfClosing)
            startTag = startTag.left(startTag.size() - 2) + QLatin1Char('>');
        QRegularExpression count(QStringLiteral("\\scount=\"\\d*\""));
        if (startTag.contains(count))
            startTag.replace(count, QStringLiteral(" count=\"%1\"").arg(total));
        else
            startTag.insert(startTag.size() - 1, QStringLiteral(" count=\"%1\"").arg(total));
        QString inner =
            selfClosing
                ? QString()
                : element.mid(tagEnd + 1, element.lastIndexOf(QLatin1String("</")) - tagEnd - 1);
        edits->append(Edit{s->start, s->end,
                           startTag + inner + children + QStringLiteral("</%1%2>").arg(p, name)});
        return;
    }
    spliceElement(
        layout, name,
        QStringLiteral("<%1%2 count=\"%3\">%4</%1%2>").arg(p, name).arg(total).arg(children),
        followers, edits);
}

QByteArray xmlHead()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

} // namespace xlsx

namespace
{

// Reads the package's part and puts entries at the end of its root element (relationships,
// content types) into `replaced` under the part's name.
bool appendToPartRoot(XlZipReader &zip, const QString &part, const QStringList &entries,
                      QHash<QString, QByteArray> &replaced, QString *error)
{
    QByteArray data;
    if (!zip.read(part, &data, error))
        return false;
    QString text = QString::fromUtf8(data);
    PartLayout layout;
    if (!layoutOf(&text, part, &layout, error))
        return false;
    replaced.insert(
        part,
        applyEdits(text, {Edit{layout.rootEnd, layout.rootEnd, entries.join(QString())}}).toUtf8());
    return true;
}

} // namespace

struct XlSaveFile::Impl {
    explicit Impl(const QString &path) : path(path), file(path) {}
    QString path;
    ReasonKeepingFile<QSaveFile> file;
    // The temporary file goes even when a second stop signal ends the program at once.
    std::unique_ptr<DisposableTemporaryFile> disposable;
};

XlSaveFile::XlSaveFile(const QString &path) : d(std::make_unique<Impl>(path)) {}

XlSaveFile::~XlSaveFile()
{
    if (d->file.isOpen())
        d->file.cancelWriting();
}

bool XlSaveFile::open(QString *error)
{
    // The atomic save would replace a read-only file by renaming over it: refuse it instead.
    const QFileInfo info(d->path);
    if (info.exists() && !info.isWritable()) {
        *error = QStringLiteral("the file is read-only");
        return false;
    }
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = d->file.errorString();
        return false;
    }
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

bool XlSaveFile::commit(QString *error)
{
    // A run stopped later puts the previous workbook back.
    if (QFileInfo::exists(d->path))
        WriteJournal::recordReplaced(d->path);
    const bool committed = d->file.commitKeepingReason();
    d->disposable.reset();
    if (!committed)
        *error = d->file.failureReason();
    return committed;
}

bool xlSaveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    XlSaveFile file(path);
    if (!file.open(error))
        return false;
    if (file.device()->write(bytes) != bytes.size()) {
        // The system's reason ("No space left on device"), not Qt's "Unknown error".
        *error = file.failureReason();
        return false;
    }
    return file.commit(error);
}

// Rewrites the part of a loaded sheet: its rows are streamed in place of the old ones, or
// after them when rows were only added below, and its dimension, columns, merges and links
// are replaced where they changed. Sets rewroteCells when the old rows are replaced. Gives
// the compressed part, or null with the reason in error.
std::unique_ptr<XlDeflateStream> XlBook::rewriteXlsxSheetPart(XlSheet &sheet,
                                                              SaveProgress &progress,
                                                              QHash<QString, QByteArray> &replaced,
                                                              QStringList &newSheetParts,
                                                              bool &rewroteCells, QString *error)
{
    QByteArray data;
    if (!m_zip->read(sheet.partName, &data, error))
        return nullptr;
    QString text = QString::fromUtf8(data);
    PartLayout layout;
    if (!layoutOf(&text, sheet.partName, &layout, error)) {
        if (error->isEmpty())
            *error = sheet.partName;
        return nullptr;
    }
    const QString p = layout.prefix;
    const QByteArray pb = p.toUtf8();
    QVector<Edit> edits;
    const Span *sheetData = layout.find(QStringLiteral("sheetData"));
    if (!sheetData) {
        *error = QStringLiteral("the part '%1' has no sheet data").arg(sheet.partName);
        return nullptr;
    }
    const QString oldData = text.mid(sheetData->start, sheetData->end - sheetData->start);
    const int close = oldData.lastIndexOf(QStringLiteral("</%1sheetData>").arg(p));
    // The rows are streamed in where a marker stands in the edited text (a noncharacter,
    // which no part holds).
    QString rowsMarker = QStringLiteral("\uFFFFrows\uFFFF");
    while (text.contains(rowsMarker))
        rowsMarker += QChar(0xFFFF);
    // Rows added below the old ones go in after them; the old rows stay as they were.
    bool appended = false;
    if (sheet.appendedFrom() >= 0 && !sheet.wasCleared() && close > 0) {
        const int collision =
            oldData.indexOf(QStringLiteral("r=\"%1\"").arg(sheet.appendedFrom() + 1));
        if (collision < 0) {
            edits.append(Edit{sheetData->start + close, sheetData->start + close, rowsMarker});
            appended = true;
        }
    }
    if (!appended) {
        rewroteCells = true;
        edits.append(Edit{sheetData->start, sheetData->end,
                          QStringLiteral("<%1sheetData>").arg(p) + rowsMarker +
                              QStringLiteral("</%1sheetData>").arg(p)});
    }
    if (layout.find(QStringLiteral("dimension")))
        spliceElement(layout, QStringLiteral("dimension"), dimensionXml(sheet, p), {}, &edits);
    if (sheet.columnsChanged())
        spliceElement(layout, QStringLiteral("cols"), colsXml(sheet, p),
                      {QStringLiteral("sheetData")}, &edits);
    if (sheet.mergesChanged())
        spliceElement(layout, QStringLiteral("mergeCells"), mergesXml(sheet, p),
                      followersOf(QStringLiteral("mergeCells")), &edits);
    if (sheet.hyperlinksChanged()) {
        QVector<Relationship> rels;
        if (!readRels(*m_zip, sheet.partName, &rels, error))
            return nullptr;
        QSet<QString> used;
        for (const Relationship &r : rels)
            used.insert(r.id);
        QStringList links;
        spliceElement(layout, QStringLiteral("hyperlinks"), hyperlinksXml(sheet, p, &links, &used),
                      followersOf(QStringLiteral("hyperlinks")), &edits);
        if (!links.isEmpty()) {
            const QString relsPart = relsPartOf(sheet.partName);
            if (m_zip->contains(relsPart)) {
                if (!appendToPartRoot(*m_zip, relsPart, links, replaced, error))
                    return nullptr;
            } else {
                replaced.insert(relsPart, relsXml(links));
                newSheetParts << relsPart;
            }
        }
    }
    const QByteArray edited = applyEdits(text, edits).toUtf8();
    const QByteArray marker = rowsMarker.toUtf8();
    const int at = edited.indexOf(marker);
    // The part around its rows must read as XML before any row is written into it.
    if (!checkWellFormed(QByteArray(edited).remove(at, marker.size()), sheet.partName, error))
        return nullptr;
    auto stream = std::make_unique<XlDeflateStream>();
    stream->write(edited.constData(), at);
    if (!writeRowsXml(*stream, *this, sheet, appended ? sheet.appendedFrom() : 0, m_loadedStrings,
                      CellTags(pb), progress)) {
        *error = QStringLiteral("stopped");
        return nullptr;
    }
    stream->write(edited.constData() + at + marker.size(), edited.size() - at - marker.size());
    if (!stream->finish()) {
        *error = stream->errorString();
        return nullptr;
    }
    return stream;
}

// Names new sheets in the workbook part, its relationships and the content types, each
// given as its entries' text (the sheet entries with "%PREFIX%" for the workbook's prefix).
bool XlBook::addXlsxWorkbookSheets(const QStringList &sheetEntries, const QStringList &relEntries,
                                   const QStringList &overrideEntries,
                                   QHash<QString, QByteArray> &replaced, QString *error)
{
    QByteArray data;
    if (!m_zip->read(m_workbookPart, &data, error))
        return false;
    QString text = QString::fromUtf8(data);
    PartLayout layout;
    if (!layoutOf(&text, m_workbookPart, &layout, error))
        return false;
    const Span *sheets = layout.find(QStringLiteral("sheets"));
    if (!sheets) {
        *error = QStringLiteral("the workbook lists no sheets");
        return false;
    }
    const QString element = text.mid(sheets->start, sheets->end - sheets->start);
    const QString added =
        sheetEntries.join(QString()).replace(QStringLiteral("%PREFIX%"), layout.prefix);
    QString newElement;
    if (element.endsWith(QLatin1String("/>")) &&
        element.indexOf(QLatin1Char('>')) == element.size() - 1)
        newElement = element.left(element.size() - 2) + QLatin1Char('>') + added +
                     QStringLiteral("</%1sheets>").arg(layout.prefix);
    else
        newElement = element.left(element.lastIndexOf(QLatin1String("</"))) + added +
                     element.mid(element.lastIndexOf(QLatin1String("</")));
    replaced.insert(m_workbookPart,
                    applyEdits(text, {Edit{sheets->start, sheets->end, newElement}}).toUtf8());

    return appendToPartRoot(*m_zip, relsPartOf(m_workbookPart), relEntries, replaced, error) &&
           appendToPartRoot(*m_zip, QStringLiteral("[Content_Types].xml"), overrideEntries,
                            replaced, error);
}

// Adds the new fonts and formats to the styles part after the old ones, which keep their
// indexes.
bool XlBook::addXlsxStyles(QHash<QString, QByteArray> &replaced, QString *error)
{
    if (m_stylesPart.isEmpty() || !m_zip->contains(m_stylesPart)) {
        *error = QStringLiteral("the workbook has no styles to add formats to");
        return false;
    }
    QByteArray data;
    if (!m_zip->read(m_stylesPart, &data, error))
        return false;
    QByteArray edited;
    if (!editedStyles(*this, QString::fromUtf8(data), m_stylesPart, m_loadedFonts, m_loadedFormats,
                      &edited, error))
        return false;
    replaced.insert(m_stylesPart, edited);
    return true;
}

// Removes the calculation chain's relationship and content type from the workbook's
// relationships and the content types, as replaced so far or as stored.
bool XlBook::dropXlsxCalcChain(QHash<QString, QByteArray> &replaced, QString *error)
{
    const QString relsPart = relsPartOf(m_workbookPart);
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    for (const QString &part : {relsPart, typesPart}) {
        QByteArray data = replaced.value(part);
        if (data.isEmpty() && !m_zip->read(part, &data, error))
            return false;
        QString text = QString::fromUtf8(data);
        text.remove(
            QRegularExpression(QStringLiteral("<(Relationship|Override)\\s[^>]*calcChain[^>]*/>")));
        replaced.insert(part, text.toUtf8());
    }
    return true;
}

bool XlBook::saveXlsx(const QString &path, const ProgressCallback &callback)
{
    QString error;
    QStringList newSheetParts;
    auto failed = [&](const QString &reason) {
        m_error = QStringLiteral("Unable to write '%1': %2").arg(path, reason);
        return false;
    };
    // The package goes straight into a temporary file beside the target, which replaces the
    // target only once it is whole.
    XlSaveFile file(path);
    if (!file.open(&error))
        return failed(error);
    XlZipWriter out(file.device());
    qint64 rows = 0;
    for (const auto &sheet : m_sheets) {
        if (!m_zip || (sheet->loaded && sheet->isModified()))
            rows += rowsToWrite(*sheet);
    }
    SaveProgress progress(callback, rows);
    const QString stopped = QStringLiteral("stopped");
    const auto packed = [&progress](double fraction) { return progress.packed(fraction); };
    // The sheet parts, compressed as their rows were written; alive until the package is.
    std::map<QString, std::unique_ptr<XlDeflateStream>> streamed;
    auto writeSheet = [&](XlSheet &sheet, QStringList *links) -> XlDeflateStream * {
        auto stream = std::make_unique<XlDeflateStream>();
        if (!writeNewSheet(*stream, *this, sheet, links, progress, &error))
            return nullptr;
        return stream.release();
    };
    // Writes the package into the file and puts it in place of the target.
    auto finishPackage = [&]() {
        if (!out.finish(&error, packed)) {
            const QString reason = file.writeFailure();
            return failed(progress.stopped() ? stopped : reason.isEmpty() ? error : reason);
        }
        // A stop heard at the package's very end still leaves the file alone.
        if (progress.stopped())
            return failed(stopped);
        if (!file.commit(&error))
            return failed(error);
        return true;
    };

    if (!m_zip) {
        // A new package.
        QStringList bookRels, contentOverrides;
        QByteArray sheetsXml;
        for (int i = 0; i < sheetCount(); ++i) {
            XlSheet &sheet = *m_sheets[size_t(i)];
            const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
            QStringList links;
            XlDeflateStream *stream = writeSheet(sheet, &links);
            if (!stream)
                return failed(progress.stopped() ? stopped : error);
            streamed[part].reset(stream);
            out.addDeflated(part, *stream);
            if (!links.isEmpty())
                out.add(relsPartOf(part), relsXml(links));
            bookRels << QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2\" "
                                       "Target=\"worksheets/sheet%1.xml\"/>")
                            .arg(i + 1)
                            .arg(worksheetType);
            contentOverrides << QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                                    .arg(part, worksheetContentType);
            sheetsXml += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                             .arg(escaped(sheet.name()))
                             .arg(i + 1)
                             .toUtf8();
        }
        addNewXlsxWorkbookParts(out, *this, bookRels, contentOverrides, sheetsXml);
        return finishPackage();
    }

    // An edited package: every part not named below is copied as stored.
    QHash<QString, QByteArray> replaced;
    QSet<QString> skipped;
    bool rewroteCells = false;
    const QStringList existing = m_zip->names();
    QSet<QString> existingSet(existing.begin(), existing.end());

    // Sheets: changed ones rewritten, new ones added.
    QStringList newWorkbookSheets, newWorkbookRels, newOverrides;
    int nextSheetId = 1;
    for (const auto &s : m_sheets)
        nextSheetId = qMax(nextSheetId, s->sheetId + 1);
    int relCounter = 1;
    for (auto &owned : m_sheets) {
        XlSheet &sheet = *owned;
        if (!sheet.loaded || !sheet.isModified())
            continue;
        if (sheet.partName.isEmpty()) {
            int n = 1;
            const QString folder = partFolder(m_workbookPart);
            while (existingSet.contains(folder + QStringLiteral("worksheets/sheet%1.xml").arg(n)))
                ++n;
            sheet.partName = folder + QStringLiteral("worksheets/sheet%1.xml").arg(n);
            existingSet.insert(sheet.partName);
            QString id;
            do {
                id = QStringLiteral("rIdSheet%1").arg(relCounter++);
            } while (m_sheets.end() !=
                     std::find_if(m_sheets.begin(), m_sheets.end(),
                                  [&](const auto &o) { return o->relationshipId == id; }));
            sheet.relationshipId = id;
            sheet.sheetId = nextSheetId++;
            QStringList links;
            XlDeflateStream *stream = writeSheet(sheet, &links);
            if (!stream)
                return failed(progress.stopped() ? stopped : error);
            streamed[sheet.partName].reset(stream);
            if (!links.isEmpty())
                replaced.insert(relsPartOf(sheet.partName), relsXml(links));
            newSheetParts << sheet.partName << relsPartOf(sheet.partName);
            newWorkbookSheets
                << QStringLiteral(
                       "<%1sheet xmlns:r=\"%2\" name=\"%3\" sheetId=\"%4\" r:id=\"%5\"/>")
                       .arg(QStringLiteral("%PREFIX%"), relNs, escaped(sheet.name()))
                       .arg(sheet.sheetId)
                       .arg(id);
            newWorkbookRels << QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                                   .arg(id, worksheetType,
                                        sheet.partName.mid(partFolder(m_workbookPart).size()));
            newOverrides << QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                                .arg(sheet.partName, worksheetContentType);
            continue;
        }
        std::unique_ptr<XlDeflateStream> stream =
            rewriteXlsxSheetPart(sheet, progress, replaced, newSheetParts, rewroteCells, &error);
        if (!stream)
            return failed(error);
        streamed[sheet.partName] = std::move(stream);
    }

    // Workbook, its relationships and the content types name the new sheets.
    if (!newWorkbookSheets.isEmpty() &&
        !addXlsxWorkbookSheets(newWorkbookSheets, newWorkbookRels, newOverrides, replaced, &error))
        return failed(error);

    // Styles: new fonts and formats are added after the old ones, which keep their indexes.
    if ((m_formats.size() > m_loadedFormats || m_fonts.size() > m_loadedFonts) &&
        !addXlsxStyles(replaced, &error))
        return failed(error);

    // A rewritten sheet may have lost formulas that the calculation chain still lists, which
    // spreadsheet programs report as damage: the chain is dropped and rebuilt by them.
    const QString calcChain = partFolder(m_workbookPart) + QStringLiteral("calcChain.xml");
    if (rewroteCells && existingSet.contains(calcChain)) {
        if (!dropXlsxCalcChain(replaced, &error))
            return failed(error);
        skipped.insert(calcChain);
    }

    // An edit that would leave a part unreadable fails the save before anything is written.
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) {
        if (!checkWellFormed(it.value(), it.key(), &error))
            return failed(error);
    }

    for (const QString &name : existing) {
        if (skipped.contains(name))
            continue;
        const auto stream = streamed.find(name);
        if (stream != streamed.end()) {
            if (!out.addDeflated(name, *stream->second))
                break;
        } else if (replaced.contains(name)) {
            if (!out.add(name, replaced.value(name)))
                break;
        } else if (!out.copy(*m_zip, name)) {
            break;
        }
    }
    for (const QString &name : newSheetParts) {
        if (existing.contains(name))
            continue;
        const auto stream = streamed.find(name);
        if (stream != streamed.end())
            out.addDeflated(name, *stream->second);
        else if (replaced.contains(name))
            out.add(name, replaced.value(name));
    }
    return finishPackage();
}
