// Editing the parts of a loaded .xlsx package on their parsed structure: a part is read token
// by token by the namespace-aware scanner and written out as it stands, while an editor acts
// at element boundaries. Also the edits of the relationships and content types.

#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xlpackage.h"
#include "input/xl/xlstopcheck.h"
#include "input/xl/xlxmlscanner.h"

#include <string>
#include <vector>

using namespace xlsx;

namespace
{

QByteArray viewBytes(std::string_view v)
{
    return QByteArray(v.data(), int(v.size()));
}

QString attributeText(const std::string *v)
{
    return v ? utf8Text(v->data(), qsizetype(v->size())) : QString();
}

// The relationships of a part: the calculation chain's is left out (known by its type, in
// either flavour, and its exact target), new ones go at the end of the root.
class RelationshipsEditor : public PartEditor
{
public:
    RelationshipsEditor(const QString &source, const QString &calcChain,
                        const QVector<NewRelationship> &added)
        : m_source(source), m_calcChain(calcChain), m_added(added)
    {
    }
    Step start(XlXmlScanner &xml, int depth, PartOut &, QByteArray *) override
    {
        if (depth != 2 || m_calcChain.isEmpty() ||
            (xml.ns() != XlNs::PackageRels && xml.ns() != XlNs::None) ||
            xml.name() != "Relationship")
            return Copy;
        const QString type = attributeText(xml.attribute("Type"));
        if (type != relationshipType(QStringLiteral("calcChain"), false) &&
            type != relationshipType(QStringLiteral("calcChain"), true))
            return Copy;
        if (attributeText(xml.attribute("TargetMode")) == QLatin1String("External"))
            return Copy;
        return resolvedTarget(m_source, attributeText(xml.attribute("Target")))
                           .compare(m_calcChain, Qt::CaseInsensitive) == 0
                   ? Skip
                   : Copy;
    }
    void end(XlXmlScanner &, int depth, PartOut &out) override
    {
        if (depth != 1)
            return;
        for (const NewRelationship &r : m_added) {
            QString entry = QStringLiteral("<%1Relationship Id=\"%2\" Type=\"%3\" Target=\"%4\"")
                                .arg(QString::fromUtf8(prefix), escaped(r.id), escaped(r.type),
                                     escaped(r.target));
            if (r.external)
                entry += QStringLiteral(" TargetMode=\"External\"");
            out.write(entry.toUtf8() + "/>");
        }
    }

private:
    QString m_source;
    QString m_calcChain;
    const QVector<NewRelationship> &m_added;
};

// The content types: the calculation chain's override is left out (by its exact part name),
// new overrides go at the end of the root.
class ContentTypesEditor : public PartEditor
{
public:
    ContentTypesEditor(const QString &calcChain, const QVector<NewOverride> &added)
        : m_calcChain(calcChain.isEmpty() ? QString() : QLatin1Char('/') + calcChain),
          m_added(added)
    {
    }
    Step start(XlXmlScanner &xml, int depth, PartOut &, QByteArray *) override
    {
        if (depth != 2 || m_calcChain.isEmpty() ||
            (xml.ns() != XlNs::ContentTypes && xml.ns() != XlNs::None) || xml.name() != "Override")
            return Copy;
        QString name = attributeText(xml.attribute("PartName"));
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return name.compare(m_calcChain, Qt::CaseInsensitive) == 0 ? Skip : Copy;
    }
    void end(XlXmlScanner &, int depth, PartOut &out) override
    {
        if (depth != 1)
            return;
        for (const NewOverride &o : m_added)
            out.write(
                QStringLiteral("<%1Override PartName=\"%2\" ContentType=\"%3\"/>")
                    .arg(QString::fromUtf8(prefix), escaped(o.partName), escaped(o.contentType))
                    .toUtf8());
    }

private:
    QString m_calcChain;
    const QVector<NewOverride> &m_added;
};

// The XML declaration as a part written in UTF-8 has it: one naming another encoding (a part
// of one byte a character declared UTF-16, which is read as the UTF-8 it is) says UTF-8.
QByteArray utf8Declaration(std::string_view raw)
{
    QByteArray out = viewBytes(raw);
    const int at = out.indexOf("encoding");
    if (at < 0)
        return out;
    int quote = at + 8;
    while (quote < out.size() &&
           (out.at(quote) == ' ' || out.at(quote) == '=' || out.at(quote) == '\t' ||
            out.at(quote) == '\r' || out.at(quote) == '\n'))
        ++quote;
    if (quote >= out.size() || (out.at(quote) != '"' && out.at(quote) != '\''))
        return out;
    const int close = out.indexOf(out.at(quote), quote + 1);
    if (close < 0)
        return out;
    const QByteArray name = out.mid(quote + 1, close - quote - 1).toLower();
    if (name != "utf-8" && name != "utf8")
        out.replace(quote + 1, close - quote - 1, "UTF-8");
    return out;
}

bool rewriteBytes(const QByteArray &data, const QString &part, PartEditor &editor,
                  QByteArray *edited, XlFailure *failure)
{
    XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
    BytesOut out;
    if (!rewritePart(xml, part, editor, out, failure))
        return false;
    *edited = out.bytes;
    return true;
}

} // namespace

namespace xlsx
{

namespace
{

// One rewrite of rewritePart(): the part's tokens read and copied, or handed to the editor,
// one at a time.
class PartRewrite
{
public:
    PartRewrite(XlXmlScanner &xml, const QString &part, PartEditor &editor, PartOut &out,
                XlFailure *failure)
        : m_xml(xml), m_part(part), m_editor(editor), m_out(out), m_failure(failure)
    {
    }

    bool run()
    {
        m_xml.setRawTokens(true);
        for (;;) {
            const XlXmlScanner::Token token = m_xml.readNext();
            if (token == XlXmlScanner::Invalid)
                return invalid();
            if (token == XlXmlScanner::EndDocument)
                return true;
            const bool ok = token == XlXmlScanner::StartElement ? start()
                            : token == XlXmlScanner::EndElement ? end()
                                                                : other(token);
            if (!ok)
                return false;
        }
    }

private:
    // An open element: an empty-element tag is held until its end, so that the editor can
    // still add children to it.
    struct Open {
        QByteArray held;
        bool isHeld = false;
        QByteArray qualified;
    };

    bool invalid()
    {
        *m_failure = scannerFailure(m_xml, m_part);
        return false;
    }

    bool stoppedByEditor()
    {
        *m_failure = xlStoppedFailure();
        return false;
    }

    // The editor is asked every few thousand elements and every megabyte of the part, so
    // that a stop is heard soon among elements of any size (an attribute of 10 MB). True
    // when it said stop.
    bool stopped()
    {
        if (m_stop.reached(m_xml.offset(), 0.0, 1))
            return false;
        *m_failure = xlStoppedFailure();
        return true;
    }

    // The root's prefix, namespace and flavour, for the editor.
    void takeRoot()
    {
        const std::string_view q = m_xml.qualifiedName();
        const size_t colon = q.find(':');
        m_editor.prefix =
            colon == std::string_view::npos ? QByteArray() : viewBytes(q.substr(0, colon + 1));
        m_editor.rootNs = m_xml.ns();
        bool strict = false;
        xlNamespaceOf(m_xml.namespaceUri(), &strict);
        m_editor.strict = strict;
    }

    bool start()
    {
        const int depth = int(m_open.size()) + 1;
        if (depth == 1)
            takeRoot();
        if (stopped())
            return false;
        QByteArray tag;
        const PartEditor::Step step = m_editor.start(m_xml, depth, m_out, &tag);
        if (m_editor.failed())
            return stoppedByEditor();
        if (step == PartEditor::Skip)
            return skip();
        Open o;
        o.qualified = viewBytes(m_xml.qualifiedName());
        const QByteArray startTag = tag.isNull() ? viewBytes(m_xml.raw()) : tag;
        if (m_xml.selfClosed()) {
            o.held = startTag;
            o.isHeld = true;
        } else {
            m_out.write(startTag);
        }
        m_open.push_back(std::move(o));
        return true;
    }

    // The element the editor leaves out, with all it holds; cells of the common shapes are
    // passed over without being taken apart.
    bool skip()
    {
        if (m_xml.selfClosed()) {
            m_xml.readNext();
            return true;
        }
        int inner = 1;
        while (inner > 0) {
            if (m_xml.readSimpleCell(&m_cell))
                continue;
            const XlXmlScanner::Token t = m_xml.readNext();
            if (t == XlXmlScanner::Invalid || t == XlXmlScanner::EndDocument)
                return invalid();
            if (t == XlXmlScanner::StartElement) {
                ++inner;
                if (stopped())
                    return false;
            } else if (t == XlXmlScanner::EndElement) {
                --inner;
            }
        }
        return true;
    }

    bool end()
    {
        const int depth = int(m_open.size());
        Open o = std::move(m_open.back());
        m_open.pop_back();
        if (o.isHeld) {
            BytesOut inner;
            m_editor.end(m_xml, depth, inner);
            if (inner.bytes.isEmpty()) {
                m_out.write(o.held);
            } else {
                // "<a .../>" opened as "<a ...>", the children, "</a>".
                QByteArray opened = o.held;
                opened.chop(2);
                m_out.write(opened + '>');
                m_out.write(inner.bytes);
                m_out.write("</" + o.qualified + '>');
            }
        } else {
            m_editor.end(m_xml, depth, m_out);
            m_out.write(m_xml.raw());
        }
        return m_editor.failed() ? stoppedByEditor() : true;
    }

    // Texts and what lies between elements, which count as the elements do.
    bool other(XlXmlScanner::Token token)
    {
        if (stopped())
            return false;
        // The declaration comes first, before the root.
        const std::string_view raw = m_xml.raw();
        if (token == XlXmlScanner::Misc && m_open.empty() && raw.substr(0, 6) == "<?xml ")
            m_out.write(utf8Declaration(raw));
        else
            m_out.write(raw);
        return true;
    }

    XlXmlScanner &m_xml;
    const QString &m_part;
    PartEditor &m_editor;
    PartOut &m_out;
    XlFailure *m_failure;
    std::vector<Open> m_open;
    XlStopCheck m_stop{[this](double) { return m_editor.keepGoing(); }};
    XlXmlScanner::SimpleCell m_cell;
};

} // namespace

bool PartEditor::keepGoing()
{
    return !progress || progress->check();
}

bool rewritePart(XlXmlScanner &xml, const QString &part, PartEditor &editor, PartOut &out,
                 XlFailure *failure)
{
    return PartRewrite(xml, part, editor, out, failure).run();
}

QByteArray withAttribute(const XlXmlScanner &xml, std::string_view name, const QByteArray &value)
{
    QByteArray tag = viewBytes(xml.raw());
    const QByteArray attribute = ' ' + viewBytes(name) + "=\"" + value + '"';
    size_t begin = 0, end = 0;
    if (xml.rawAttributeSpan(name, &begin, &end)) {
        tag.replace(int(begin), int(end - begin), attribute);
        return tag;
    }
    // Before the tag's closing "/>" or ">".
    const int close = tag.endsWith("/>") ? tag.size() - 2 : tag.size() - 1;
    tag.insert(close, attribute);
    return tag;
}

QString relationshipType(const QString &kind, bool strict)
{
    return (strict ? QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/")
                   : relNs + QLatin1Char('/')) +
           kind;
}

bool strictPart(const QByteArray &data)
{
    XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
    while (xml.readNext() != XlXmlScanner::StartElement) {
        if (xml.atEnd())
            return false;
    }
    bool strict = false;
    xlNamespaceOf(xml.namespaceUri(), &strict);
    return strict;
}

bool editRelationships(const QByteArray &data, const QString &part, const QString &source,
                       const QString &calcChain, const QVector<NewRelationship> &added,
                       QByteArray *edited, XlFailure *failure, SaveProgress *progress)
{
    const QByteArray base =
        !data.isEmpty() ? data : xmlHead() + "<Relationships xmlns=\"" + pkgRelNs.toUtf8() + "\"/>";
    RelationshipsEditor editor(source, calcChain, added);
    editor.progress = progress;
    return rewriteBytes(base, part, editor, edited, failure);
}

bool editContentTypes(const QByteArray &data, const QString &calcChain,
                      const QVector<NewOverride> &added, QByteArray *edited, XlFailure *failure,
                      SaveProgress *progress)
{
    ContentTypesEditor editor(calcChain, added);
    editor.progress = progress;
    return rewriteBytes(data, QStringLiteral("[Content_Types].xml"), editor, edited, failure);
}

bool checkWellFormed(const QByteArray &data, const QString &part, XlFailure *failure,
                     SaveProgress *progress)
{
    XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
    // The progress is asked every megabyte, so that a stop is heard in a part of any size.
    XlStopCheck check;
    if (progress)
        check = XlStopCheck([progress](double) { return progress->check(); });
    while (!xml.atEnd()) {
        xml.readNext();
        if (!check.reached(xml.offset(), 0.0)) {
            *failure = xlStoppedFailure();
            return false;
        }
    }
    if (!xml.hasError())
        return true;
    *failure = xlWriteFailure(xlNotWellFormedText(part, xml.lineNumber(), xml.errorString(), true));
    return false;
}

} // namespace xlsx
