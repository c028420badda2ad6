#pragma once

// A small pull scanner for the XML parts of a workbook, working on the UTF-8 bytes as they are
// inflated, block by block. It gives elements by their namespace and local name (the
// namespaces the workbook layer knows as an XlNs, whatever prefix names them), attributes and
// texts with their entity and character references resolved, and
// checks what the readers rely on: tags nest and close, attribute values are quoted, references
// are known, there is one root element. A document type declaration is refused (it could
// expand entities without bound); comments and processing instructions are passed over; CDATA
// sections are read as text. Parts declared in an encoding other than UTF-8 are refused (a
// declaration of UTF-16 or UTF-32 on bytes that are one byte a character is taken as UTF-8).
// With raw tokens on, it also gives what lies between the elements (comments, processing
// instructions, white space outside the root) as Misc tokens, and raw() gives every token's
// bytes as they stand in the part, so that a part can be copied exactly, token by token.
//
// The views it hands out (names, attribute values, texts) stay valid until the next call of
// readNext(), readElementText() or skipCurrentElement().

#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// The namespaces the workbook layer knows, in either flavour (transitional and strict).
enum class XlNs : unsigned char {
    None,          // no namespace
    Main,          // SpreadsheetML
    Relationships, // office-document relationships (r:id)
    PackageRels,   // the package's relationship parts
    ContentTypes,  // [Content_Types].xml
    Markup,        // markup compatibility (mc:AlternateContent)
    Other
};
// The namespace of a URI; whether the URI is the strict flavour's.
XlNs xlNamespaceOf(std::string_view uri, bool *strict = nullptr);
// Whether elements of the namespace are read as SpreadsheetML: the main namespace, or none
// (some writers leave the namespace out).
inline bool xlIsMainNs(XlNs ns)
{
    return ns == XlNs::Main || ns == XlNs::None;
}

class XlXmlScanner
{
public:
    // NeedMore is the scanner's own answer while a tag is cut off at the end of the bytes read
    // so far: readNext() then reads more and never returns it.
    enum Token {
        NoToken,
        StartElement,
        EndElement,
        Characters,
        EndDocument,
        Invalid,
        NeedMore,
        Misc // with raw tokens only: a comment, processing instruction or outer white space
    };

    // Reads from the device (open for reading) in blocks; blockSize is the first read's size.
    explicit XlXmlScanner(QIODevice *device, int blockSize = 1 << 20);
    // Scans bytes held in memory.
    explicit XlXmlScanner(std::string_view bytes);

    Token readNext();
    Token tokenType() const { return m_token; }
    bool isStartElement() const { return m_token == StartElement; }
    bool isEndElement() const { return m_token == EndElement; }
    bool atEnd() const { return m_token == EndDocument || m_token == Invalid; }
    bool hasError() const { return m_token == Invalid; }
    // Set with the error when the part holds a document type declaration.
    bool sawDtd() const { return m_dtd; }
    QString errorString() const { return m_error; }
    // The line of the error (1-based).
    qint64 lineNumber() const { return m_errorLine; }
    // The bytes taken from the device so far.
    qint64 bytesRead() const { return m_bytesRead; }
    // The bytes of the part scanned so far (from the device or in memory).
    qint64 offset() const { return m_device ? m_bytesRead - qint64(m_end - m_pos) : qint64(m_pos); }

    // The current element's local name (start and end tokens).
    std::string_view name() const { return m_name; }
    // The current element's namespace (start and end tokens), and its URI.
    XlNs ns() const { return m_ns; }
    std::string_view namespaceUri() const { return m_nsUri; }
    // Whether the current element is the SpreadsheetML element of that local name (an element
    // of no namespace counts: some writers leave the namespace out).
    bool isMain(std::string_view local) const { return m_name == local && xlIsMainNs(m_ns); }
    // The qualified name of the current start element, as written.
    std::string_view qualifiedName() const { return m_open.empty() ? m_name : m_open.back(); }
    // Whether the current start element is written as an empty-element tag.
    bool selfClosed() const { return m_pendingEnd; }
    // The value of the attribute of that local name written without a prefix, or null.
    const std::string *attribute(std::string_view local) const;
    // The value of the first attribute of that local name written with any prefix.
    const std::string *prefixedAttribute(std::string_view local) const;
    // The value of the attribute of that namespace and local name (r:id), or null.
    const std::string *attribute(XlNs ns, std::string_view local) const;
    // Where the attribute of that local name (without a prefix) stands in raw(): from the
    // white space before its name to its closing quote; false when the tag has none.
    bool rawAttributeSpan(std::string_view local, size_t *begin, size_t *end) const;

    // Misc tokens and raw() (see above); off by default.
    void setRawTokens(bool on) { m_raw = on; }
    // The current token's bytes as they stand in the part: empty for the end of an element
    // written as an empty-element tag.
    std::string_view raw() const;
    // The text of a Characters token.
    const std::string &text() const { return m_text; }

    // At a start element: the text up to its end element, which becomes the current token.
    // False (with the error set) on a child element or malformed content.
    bool readElementText(std::string *out);
    // At a start element: reads past its end element.
    bool skipCurrentElement();

    // A cell element of the common shapes, read straight from the bytes: `<c` with attributes
    // r, s and t only (double quotes, no references), then nothing, `<v>text</v>` or
    // `<is><t>text</t></is>` (the t tag may carry xml:space="preserve"), the texts without
    // references or carriage returns, and `</c>`; or `<c .../>`. The views point into the
    // scanner's buffer until the next call of any reading function.
    struct SimpleCell {
        std::string_view ref;
        std::string_view style;
        std::string_view type;
        std::string_view value;
        std::string_view inlineText;
        bool hasValue = false;
        bool hasInline = false;
    };
    // When the next bytes are a whole cell of those shapes, with its end already read, reads
    // it as readNext() would read its tokens and gives true; otherwise changes nothing and
    // gives false (the caller then reads on with readNext()). Call only inside an element.
    bool readSimpleCell(SimpleCell *cell);

    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values
    // past U+10FFFF).
    static bool validUtf8(const char *data, size_t size);

private:
    struct Attribute {
        std::string_view qualified;
        std::string_view local;
        bool prefixed = false;
        std::string value;
        size_t rawBegin = 0; // offsets in the tag's raw bytes
        size_t rawEnd = 0;
    };
    // A namespace declaration in force: its prefix (empty for the default namespace), the
    // namespace, and the depth of the element that made it.
    struct Binding {
        std::string prefix;
        std::string uri;
        XlNs ns = XlNs::None;
        size_t depth = 0;
    };
    // The namespace a prefix names (empty: the default namespace); false when undeclared.
    bool lookup(std::string_view prefix, XlNs *ns, std::string_view *uri) const;
    // Sets the element's local name and namespace from its qualified name.
    void nameElement(std::string_view qualified);
    // Drops the declarations of elements that have ended.
    void popBindings();

    bool fill();
    Token fail(const QString &text, size_t at);
    Token scanTag();
    bool decode(const char *begin, const char *end, std::string *out, bool attribute);
    bool checkDeclaration(std::string_view body);

    QIODevice *m_device = nullptr;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_eof = false;
    qint64 m_linesBefore = 0; // line breaks in the bytes already dropped from the buffer
    qint64 m_bytesRead = 0;
    std::string_view m_memory;

    Token m_token = NoToken;
    std::string_view m_name;
    std::vector<Attribute> m_attributes;
    int m_attributeCount = 0;
    std::string m_text;
    bool m_pendingEnd = false;
    std::vector<std::string> m_open; // qualified names of the open elements
    bool m_rootSeen = false;
    bool m_dtd = false;
    std::deque<Binding> m_bindings; // a deque: views of its URIs stay valid as it grows
    XlNs m_defaultNs = XlNs::None;
    std::string_view m_defaultUri;
    bool m_popPending = false; // an element ended: its declarations go at the next call
    XlNs m_ns = XlNs::None;
    std::string_view m_nsUri;
    bool m_raw = false;
    size_t m_rawBegin = 0;
    size_t m_rawEnd = 0;
    QString m_error;
    qint64 m_errorLine = 0;
};
