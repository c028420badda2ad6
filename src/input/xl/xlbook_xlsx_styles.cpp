// The styles part of an .xlsx package: the fonts and cell formats read from it, written for a
// new package, and added to a loaded package's part after the formats it had.

#include "input/xl/xlbook.h"
#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xlpackage.h"
#include "input/xl/xlstopcheck.h"

#include <QHash>

using namespace xlsx;

namespace
{

QString fontXml(const XlFont &font, const QString &p)
{
    if (!font.xml.isEmpty())
        return font.xml;
    QString out = QStringLiteral("<%1font>").arg(p);
    if (font.bold)
        out += QStringLiteral("<%1b/>").arg(p);
    out += QStringLiteral("<%1sz val=\"11\"/>").arg(p);
    if (font.color > 0)
        out += QStringLiteral("<%1color indexed=\"%2\"/>").arg(p).arg(font.color);
    else
        out += QStringLiteral("<%1color theme=\"1\"/>").arg(p);
    out += QStringLiteral("<%1name val=\"Calibri\"/><%1family val=\"2\"/></%1font>").arg(p);
    return out;
}

QString xfXml(const XlFormat &f, int numFmt, int font, int fill, int border, const QString &p)
{
    QString out =
        QStringLiteral("<%1xf numFmtId=\"%2\" fontId=\"%3\" fillId=\"%4\" borderId=\"%5\" "
                       "xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\"")
            .arg(p)
            .arg(numFmt)
            .arg(qMax(0, font))
            .arg(fill)
            .arg(border);
    if (fill > 0)
        out += QStringLiteral(" applyFill=\"1\"");
    if (border > 0)
        out += QStringLiteral(" applyBorder=\"1\"");
    if (f.alignmentXml.contains(QLatin1String("alignment")))
        out += QStringLiteral(" applyAlignment=\"1\"");
    if (f.alignmentXml.isEmpty())
        return out + QStringLiteral("/>");
    return out + QLatin1Char('>') + f.alignmentXml + QStringLiteral("</%1xf>").arg(p);
}

// The number formats a loaded styles part holds: the built-in ids it gives codes of its own,
// and the ids of its custom codes.
struct PartNumFmts {
    QHash<int, QString> redefined;
    QHash<QString, int> customIds;
};

// The new fonts, fills, borders, number formats and cell formats from the given indexes on.
struct StyleAdditions {
    QString numFmts, fonts, fills, borders, xfs;
    int numFmtCount = 0, fontCount = 0, fillCount = 0, borderCount = 0, xfCount = 0;
};

StyleAdditions styleAdditions(XlBook &book, int firstFont, int firstFormat, int fontTotal,
                              int fillTotal, int borderTotal, int numFmtTotal, int maxNumFmtId,
                              const PartNumFmts &part, const QString &p)
{
    StyleAdditions a;
    for (int i = firstFont; i < book.fonts().size(); ++i)
        a.fonts += fontXml(book.fonts().at(i), p);
    a.fontCount = fontTotal + book.fonts().size() - firstFont;
    a.fillCount = fillTotal;
    a.borderCount = borderTotal;
    a.numFmtCount = numFmtTotal;
    QHash<QString, int> codes;
    for (int i = firstFormat; i < book.formats().size(); ++i) {
        const XlFormat &f = book.formats().at(i);
        int numFmt = f.numFormat;
        QString code = f.numFormatCode;
        // A workbook may give a built-in id a code of its own (some give General's id a
        // date): a format meant as that built-in gets the built-in's code under an id of its
        // own, so that its cells show what was written.
        if (code.isEmpty() && part.redefined.contains(numFmt)) {
            const QString builtIn = builtInNumFmtCode(numFmt);
            if (!builtIn.isEmpty() && builtIn != part.redefined.value(numFmt))
                code = builtIn;
        }
        if (!code.isEmpty()) {
            numFmt = codes.value(code, part.customIds.value(code, -1));
            if (numFmt < 0) {
                numFmt = ++maxNumFmtId;
                codes.insert(code, numFmt);
                a.numFmts += QStringLiteral("<%1numFmt numFmtId=\"%2\" formatCode=\"%3\"/>")
                                 .arg(p)
                                 .arg(numFmt)
                                 .arg(escaped(code));
                ++a.numFmtCount;
            }
        }
        int fill = 0;
        if (!f.fillXml.isEmpty()) {
            a.fills += f.fillXml;
            fill = a.fillCount++;
        }
        int border = 0;
        if (!f.borderXml.isEmpty()) {
            a.borders += f.borderXml;
            border = a.borderCount++;
        }
        a.xfs += xfXml(f, numFmt, f.font, fill, border, p);
    }
    a.xfCount = book.formats().size();
    return a;
}

} // namespace

namespace xlsx
{

QString builtInNumFmtCode(int id)
{
    static const QHash<int, QString> codes = {
        {0, QStringLiteral("General")},      {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},         {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},     {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},       {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},       {13, QStringLiteral("# ?\?/??")},
        {14, QStringLiteral("mm-dd-yy")},    {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},       {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},  {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")}, {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},   {47, QStringLiteral("mmss.0")},
        {48, QStringLiteral("##0.0E+0")},    {49, QStringLiteral("@")}};
    return codes.value(id);
}

bool readStyles(const QByteArray &data, const QString &part, QVector<XlFormat> *xfs,
                QVector<XlFont> *fonts, XlFailure *failure)
{
    // Fonts, fills and borders are kept as their XML, and a cell format's children (its
    // alignment) too: the raw bytes of every token of an item are gathered as it is read.
    XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
    xml.setRawTokens(true);
    QHash<int, QString> codes;
    QStringList fills, borders;
    std::string section;
    int depth = 0;
    bool inItem = false;     // in an item of a section (depth 3 and below)
    bool inFormat = false;   // in a cell format (an xf of cellXfs)
    bool selfClosed = false; // the item is an empty-element tag
    std::string item;
    std::string children; // what the cell format holds
    auto text = [](const std::string &bytes) {
        return utf8Text(bytes.data(), qsizetype(bytes.size()));
    };
    while (!xml.atEnd()) {
        const XlXmlScanner::Token token = xml.readNext();
        if (token == XlXmlScanner::StartElement) {
            ++depth;
            // Sections and items of other namespaces (extensions) are not the styles.
            const bool main = xlIsMainNs(xml.ns());
            const std::string_view name = xml.name();
            if (depth == 2) {
                section = main ? std::string(name) : std::string();
            } else if (depth == 3 && main) {
                inItem = true;
                selfClosed = xml.selfClosed();
                item.assign(xml.raw());
                children.clear();
                inFormat = false;
                if (section == "numFmts" && name == "numFmt") {
                    codes.insert(bytesText(xml.attribute("numFmtId")).toInt(),
                                 bytesText(xml.attribute("formatCode")));
                } else if (section == "cellXfs" && name == "xf") {
                    XlFormat f;
                    f.numFormat = bytesText(xml.attribute("numFmtId")).toInt();
                    f.font = bytesText(xml.attribute("fontId")).toInt();
                    const int fill = bytesText(xml.attribute("fillId")).toInt();
                    const int border = bytesText(xml.attribute("borderId")).toInt();
                    f.fillXml = fill > 0 ? QString::number(fill) : QString();
                    f.borderXml = border > 0 ? QString::number(border) : QString();
                    xfs->append(f);
                    inFormat = true;
                } else if (section == "fonts" && name == "font") {
                    fonts->append(XlFont());
                }
            } else if (depth > 3 && inItem) {
                item.append(xml.raw());
                if (inFormat)
                    children.append(xml.raw());
                if (depth == 4 && main && section == "fonts" && name == "b" && !fonts->isEmpty())
                    fonts->last().bold = bytesText(xml.attribute("val")) != QLatin1String("0");
            }
        } else if (token == XlXmlScanner::EndElement) {
            if (depth > 3 && inItem) {
                item.append(xml.raw());
                if (inFormat)
                    children.append(xml.raw());
            } else if (depth == 3 && inItem) {
                item.append(xml.raw());
                if (section == "fonts" && !fonts->isEmpty())
                    fonts->last().xml = text(item);
                else if (section == "fills")
                    fills << text(item);
                else if (section == "borders")
                    borders << text(item);
                else if (inFormat && !selfClosed)
                    xfs->last().alignmentXml = text(children).trimmed();
                inItem = inFormat = false;
            }
            --depth;
        } else if (inItem) {
            item.append(xml.raw());
            if (inFormat)
                children.append(xml.raw());
        }
    }
    if (xml.hasError()) {
        *failure = scannerFailure(xml, part);
        return false;
    }
    for (XlFormat &f : *xfs) {
        f.numFormatCode = codes.value(f.numFormat);
        // Fills and borders are kept as their XML for copies into other workbooks.
        f.fillXml = f.fillXml.isEmpty() ? QString() : fills.value(f.fillXml.toInt());
        f.borderXml = f.borderXml.isEmpty() ? QString() : borders.value(f.borderXml.toInt());
        if (f.font >= fonts->size())
            f.font = -1;
    }
    return true;
}

QByteArray newStylesXml(XlBook &book)
{
    const StyleAdditions a = styleAdditions(book, 0, 1, 0, 2, 1, 0, 163, PartNumFmts(), QString());
    QByteArray styles = xmlHead() + "<styleSheet xmlns=\"" + mainNs.toUtf8() + "\">";
    if (!a.numFmts.isEmpty())
        styles += QStringLiteral("<numFmts count=\"%1\">%2</numFmts>")
                      .arg(a.numFmtCount)
                      .arg(a.numFmts)
                      .toUtf8();
    styles +=
        QStringLiteral("<fonts count=\"%1\">%2</fonts>").arg(a.fontCount).arg(a.fonts).toUtf8();
    styles += QStringLiteral("<fills count=\"%1\"><fill><patternFill patternType=\"none\"/></fill>"
                             "<fill><patternFill patternType=\"gray125\"/></fill>%2</fills>")
                  .arg(a.fillCount)
                  .arg(a.fills)
                  .toUtf8();
    styles += QStringLiteral("<borders count=\"%1\"><border><left/><right/><top/><bottom/>"
                             "<diagonal/></border>%2</borders>")
                  .arg(a.borderCount)
                  .arg(a.borders)
                  .toUtf8();
    styles += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
              "borderId=\"0\"/></cellStyleXfs>";
    styles += QStringLiteral("<cellXfs count=\"%1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                             "borderId=\"0\" xfId=\"0\"/>%2</cellXfs>")
                  .arg(a.xfCount)
                  .arg(a.xfs)
                  .toUtf8();
    styles += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
              "</cellStyles></styleSheet>";
    return styles;
}

} // namespace xlsx

namespace
{

// The styles part with children added at the end of its containers (their count set to the
// new total), and containers it lacks made before the first one that follows them in the
// part's order (else at the end of the root).
class StylesEditor : public PartEditor
{
public:
    struct Container {
        QString name;
        QString children;
        int total = 0;
        bool seen = false;
    };
    explicit StylesEditor(const QVector<Container> &containers) : m_containers(containers) {}

    Step start(XlXmlScanner &xml, int depth, PartOut &out, QByteArray *tag) override
    {
        if (depth != 2 || !inRootNs(xml))
            return Copy;
        const QString name = QString::fromUtf8(xml.name().data(), int(xml.name().size()));
        const int at = indexOf(name);
        const int order = orderOf(name);
        // Containers that come before this element and are missing go in first.
        for (int i = 0; i < m_containers.size(); ++i) {
            Container &c = m_containers[i];
            if (!c.seen && i != at && order >= 0 && orderOf(c.name) < order)
                writeWhole(c, out);
        }
        if (at < 0)
            return Copy;
        Container &c = m_containers[at];
        c.seen = true;
        if (!c.children.isEmpty())
            *tag = withAttribute(xml, "count", QByteArray::number(c.total));
        m_current = at;
        return Copy;
    }
    void end(XlXmlScanner &, int depth, PartOut &out) override
    {
        if (depth == 2 && m_current >= 0) {
            out.write(m_containers[m_current].children.toUtf8());
            m_current = -1;
        } else if (depth == 1) {
            for (Container &c : m_containers) {
                if (!c.seen)
                    writeWhole(c, out);
            }
        }
    }

    // The order of a styles part's containers.
    static int orderOf(const QString &name)
    {
        static const QStringList order = {QStringLiteral("numFmts"),      QStringLiteral("fonts"),
                                          QStringLiteral("fills"),        QStringLiteral("borders"),
                                          QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"),
                                          QStringLiteral("cellStyles"),   QStringLiteral("dxfs"),
                                          QStringLiteral("tableStyles"),  QStringLiteral("colors"),
                                          QStringLiteral("extLst")};
        return order.indexOf(name);
    }

private:
    int indexOf(const QString &name) const
    {
        for (int i = 0; i < m_containers.size(); ++i) {
            if (m_containers.at(i).name == name)
                return i;
        }
        return -1;
    }
    void writeWhole(Container &c, PartOut &out)
    {
        c.seen = true;
        if (c.children.isEmpty())
            return;
        const QString p = QString::fromUtf8(prefix);
        out.write(QStringLiteral("<%1%2 count=\"%3\">%4</%1%2>")
                      .arg(p, c.name)
                      .arg(c.total)
                      .arg(c.children)
                      .toUtf8());
    }

    QVector<Container> m_containers;
    int m_current = -1;
};

} // namespace

namespace xlsx
{

bool editedStyles(XlBook &book, const QByteArray &data, const QString &part, int firstFont,
                  int firstFormat, QByteArray *edited, XlFailure *failure, SaveProgress *progress)
{
    // Current totals, the largest custom number format id and the root's prefix.
    int fills = 0, borders = 0, numFmts = 0, fonts = 0, xfs = 0, styleXfs = 0, maxId = 163;
    PartNumFmts partFmts;
    QString p;
    {
        XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
        int depth = 0;
        std::string section;
        // A stop is heard every megabyte, as the rewrite hears it.
        XlStopCheck check;
        if (progress)
            check = XlStopCheck([progress](double) { return progress->check(); });
        while (!xml.atEnd()) {
            xml.readNext();
            if (!check.reached(xml.offset(), 0.0)) {
                *failure = xlStoppedFailure();
                return false;
            }
            if (xml.isStartElement()) {
                ++depth;
                const bool main = xlIsMainNs(xml.ns());
                if (depth == 1) {
                    const std::string_view q = xml.qualifiedName();
                    const size_t colon = q.find(':');
                    p = colon == std::string_view::npos
                            ? QString()
                            : QString::fromUtf8(q.data(), int(colon + 1));
                } else if (depth == 2) {
                    section = main ? std::string(xml.name()) : std::string();
                } else if (depth == 3 && main) {
                    if (section == "fills")
                        ++fills;
                    else if (section == "borders")
                        ++borders;
                    else if (section == "fonts")
                        ++fonts;
                    else if (section == "cellXfs")
                        ++xfs;
                    else if (section == "cellStyleXfs")
                        ++styleXfs;
                    else if (section == "numFmts") {
                        ++numFmts;
                        const int id = bytesText(xml.attribute("numFmtId")).toInt();
                        const QString code = bytesText(xml.attribute("formatCode"));
                        maxId = qMax(maxId, id);
                        if (id >= 0 && id < 164)
                            partFmts.redefined.insert(id, code);
                        else if (!partFmts.customIds.contains(code))
                            partFmts.customIds.insert(code, id);
                    }
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        if (xml.hasError()) {
            *failure = scannerFailure(xml, part);
            return false;
        }
    }
    // The book stands in a default font and format for a part that holds none: those are
    // written too, so that the added ones get the indexes the book gave them.
    firstFont = qMin(firstFont, fonts);
    firstFormat = qMin(firstFormat, xfs);
    // Every format points at fill 0, border 0 and cell style format 0: a part without them
    // gets the defaults a new workbook has.
    QString defaultFills, defaultBorders;
    if (fills == 0) {
        defaultFills = QStringLiteral("<%1fill><%1patternFill patternType=\"none\"/></%1fill>"
                                      "<%1fill><%1patternFill patternType=\"gray125\"/></%1fill>")
                           .arg(p);
        fills = 2;
    }
    if (borders == 0) {
        defaultBorders =
            QStringLiteral(
                "<%1border><%1left/><%1right/><%1top/><%1bottom/><%1diagonal/></%1border>")
                .arg(p);
        borders = 1;
    }
    // Format 0 of a loaded book is its own first xf: the additions start after the loaded.
    StyleAdditions a = styleAdditions(book, firstFont, firstFormat, firstFont, fills, borders,
                                      numFmts, maxId, partFmts, p);
    QVector<StylesEditor::Container> containers;
    containers.append({QStringLiteral("numFmts"), a.numFmts, a.numFmtCount});
    containers.append({QStringLiteral("fonts"), a.fonts, a.fontCount});
    containers.append({QStringLiteral("fills"), defaultFills + a.fills, a.fillCount});
    containers.append({QStringLiteral("borders"), defaultBorders + a.borders, a.borderCount});
    if (styleXfs == 0)
        containers.append(
            {QStringLiteral("cellStyleXfs"),
             QStringLiteral("<%1xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>")
                 .arg(p),
             1});
    containers.append({QStringLiteral("cellXfs"), a.xfs, a.xfCount});
    StylesEditor editor(containers);
    editor.progress = progress;
    XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
    BytesOut out;
    if (!rewritePart(xml, part, editor, out, failure))
        return false;
    *edited = out.bytes;
    return true;
}

} // namespace xlsx

int XlBook::findOrAddFont(const XlFont &font)
{
    // A font read from a package is known by its XML: the one the writer would make for the
    // wanted font matches it when the package was written by the program.
    const QString wanted = fontXml(font, QString());
    for (int i = 0; i < m_fonts.size(); ++i) {
        const XlFont &f = m_fonts.at(i);
        if ((f.xml.isEmpty() && font.xml.isEmpty() && f.bold == font.bold &&
             f.color == font.color) ||
            (!f.xml.isEmpty() && fontXml(f, QString()) == wanted))
            return i;
    }
    return addFont(&font);
}
