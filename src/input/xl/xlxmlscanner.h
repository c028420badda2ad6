#pragma once

// A small pull scanner for the XML parts of a workbook, working on the UTF-8 bytes as they are
// inflated, block by block. It gives elements by their local name (a prefix such as "x:" is
// dropped), attributes and texts with their entity and character references resolved, and
// checks what the readers rely on: tags nest and close, attribute values are quoted, references
// are known, there is one root element. A document type declaration is refused (it could
// expand entities without bound); comments and processing instructions are passed over; CDATA
// sections are read as text. Parts declared in an encoding other than UTF-8 are refused.
//
// The views it hands out (names, attribute values, texts) stay valid until the next call of
// readNext(), readElementText() or skipCurrentElement().

#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QIODevice;

class XlXmlScanner
{
public:
    // NeedMore is the scanner's own answer while a tag is cut off at the end of the bytes read
    // so far: readNext() then reads more and never returns it.
    enum Token { NoToken, StartElement, EndElement, Characters, EndDocument, Invalid, NeedMore };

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

    // The current element's local name (start and end tokens).
    std::string_view name() const { return m_name; }
    // The value of the attribute of that local name written without a prefix, or null.
    const std::string *attribute(std::string_view local) const;
    // The value of the first attribute of that local name written with a prefix (r:id).
    const std::string *prefixedAttribute(std::string_view local) const;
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
    };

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
    QString m_error;
    qint64 m_errorLine = 0;
};
