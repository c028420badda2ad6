/*
 * Splits the UTF-8 bytes of an XML part into tokens, one for each readNext(), without building a
 * tree. The bytes come from a device, through a buffer that fill() compacts and grows, or from
 * memory. readNext() takes text itself and gives markup to scanTag(), which consumes a complete
 * tag or asks for more bytes with the position unchanged. Open element names and namespace
 * bindings are stacks that follow the tags. After fail(), readNext() repeats Invalid.
 * readSimpleCell() is a shortcut for plainly written cells and leaves other input to readNext().
 */
#include "input/xl/xlxmlscanner.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that end a name; everything else (letters, digits, '_', '-', '.', ':' and every byte
// of a multi-byte character) belongs to it.
bool endsName(char c)
{
    return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '"' || c == '\'' || c == '<' ||
           c == '&' || c == ';';
}

// Looser than the XML name rules: ':' passes, and so does a byte of a multi-byte character.
bool startsName(char c)
{
    return !endsName(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.';
}

// Splits at the last colon, so "r:id" gives "id", and a name without a colon comes back whole.
std::string_view localPart(std::string_view qualified, bool *prefixed = nullptr)
{
    const size_t colon = qualified.rfind(':');
    if (prefixed)
        *prefixed = colon != std::string_view::npos;
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The characters XML 1.0 allows. Zero, most control characters, surrogates, U+FFFE and U+FFFF are
// out; decode() asks this of character references.
bool allowedCharacter(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Expects a code that allowedCharacter() let through, so no surrogate is encoded. The lead byte
// carries the high bits and the following bytes six bits each: U+20AC becomes E2 82 AC.
void appendUtf8(std::string *out, uint code)
{
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (code >> 18)));
        out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

// Null when the pair is not there yet, which scanTag() takes as a sign that more bytes are needed.
const char *findPair(const char *begin, const char *end, const char *pair)
{
    const size_t n = std::strlen(pair);
    if (size_t(end - begin) < n)
        return nullptr;
    const char *found = std::search(begin, end, pair, pair + n);
    return found == end ? nullptr : found;
}

// False also when fewer bytes are left than the prefix has, so a prefix cut off by the end of the
// buffer looks like no match.
bool startsWith(const char *begin, const char *end, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    return size_t(end - begin) >= n && std::memcmp(begin, prefix, n) == 0;
}

} // namespace

// Maps the transitional and the strict spelling of a namespace to one value, so that callers
// compare an XlNs instead of strings. The package and markup-compatibility names are looked for
// under the transitional base alone.
XlNs xlNamespaceOf(std::string_view uri, bool *strict)
{
    if (strict)
        *strict = false;
    if (uri.empty())
        return XlNs::None;
    static constexpr std::string_view transitional = "http://schemas.openxmlformats.org/";
    static constexpr std::string_view strictBase = "http://purl.oclc.org/ooxml/";
    if (uri.substr(0, transitional.size()) == transitional) {
        const std::string_view rest = uri.substr(transitional.size());
        if (rest == "spreadsheetml/2006/main")
            return XlNs::Main;
        if (rest == "officeDocument/2006/relationships")
            return XlNs::Relationships;
        if (rest == "package/2006/relationships")
            return XlNs::PackageRels;
        if (rest == "package/2006/content-types")
            return XlNs::ContentTypes;
        if (rest == "markup-compatibility/2006")
            return XlNs::Markup;
    } else if (uri.substr(0, strictBase.size()) == strictBase) {
        const std::string_view rest = uri.substr(strictBase.size());
        if (strict)
            *strict = true;
        if (rest == "spreadsheetml/main")
            return XlNs::Main;
        if (rest == "officeDocument/relationships")
            return XlNs::Relationships;
        // A name under the strict base that matched nothing comes out as Other, and *strict is
        // taken back: it stays true only together with a recognised namespace.
        if (strict)
            *strict = false;
    }
    return XlNs::Other;
}

XlXmlScanner::XlXmlScanner(QIODevice *device, int blockSize) : m_device(device)
{
    // The lower limit also keeps the size above zero: fill() grows the buffer by doubling, and an
    // empty one would stay empty.
    m_buffer.resize(size_t(qMax(blockSize, 64)));
}

XlXmlScanner::XlXmlScanner(std::string_view bytes) : m_memory(bytes)
{
    // With all bytes present from the start, m_eof makes fill() refuse at once, so the scanning
    // code needs no separate path for memory.
    m_end = bytes.size();
    m_eof = true;
}

// Drops the consumed bytes, moves the rest to the front and reads more behind them. Afterwards
// m_pos is 0 and the buffer may have been reallocated: pointers into it, and the span of raw(), no
// longer hold, so callers fetch the data pointer again.
bool XlXmlScanner::fill()
{
    if (!m_device || m_eof)
        return false;
    // The line breaks have to be counted before the bytes are overwritten, since fail() can count
    // only those still in the buffer.
    if (m_pos > 0) {
        // Line breaks are few in a part: found by memchr, which skips the rest quickly.
        for (const char *p = m_buffer.data(), *end = p + m_pos;;) {
            p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!p)
                break;
            ++m_linesBefore;
            ++p;
        }
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    // Still full after the move means that a single token fills the whole buffer. Doubling lets a
    // token of any length fit in the end: 64 bytes, then 128, then 256.
    if (m_end == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);
    const qint64 n = m_device->read(m_buffer.data() + m_end, qint64(m_buffer.size() - m_end));
    // A read error (-1) ends the input just as the end of the device (0) does; readNext() then
    // reports a premature end if an element is open or no root was seen.
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_end += size_t(n);
    m_bytesRead += n;
    return true;
}

// Takes an offset into the current buffer, not into the part. The line counts from 1: with 120
// breaks already dropped and 3 before the offset, it is 124. The token is returned so that a
// caller can fail and return in one statement.
XlXmlScanner::Token XlXmlScanner::fail(const QString &text, size_t at)
{
    const char *data = m_device ? m_buffer.data() : m_memory.data();
    m_error = text;
    m_errorLine = m_linesBefore + std::count(data, data + qMin(at, m_end), '\n') + 1;
    m_token = Invalid;
    return m_token;
}

// Refuses overlong forms, surrogates, codes above U+10FFFF and sequences cut off at the end. It is
// a step of its own: readNext() gives out text without running it.
bool XlXmlScanner::validUtf8(const char *data, size_t size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    while (p < end) {
        // ASCII eight bytes at a time.
        if (end - p >= 8) {
            quint64 word;
            // Copied rather than read through a cast pointer, as p may have any alignment. A byte
            // of 0x80 or more has its top bit set, so a zero mask result means eight ASCII bytes.
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        uint code = 0;
        // The smallest code that needs this many bytes. C0 80 would decode to 0, which is below
        // 0x80, and is refused as overlong.
        uint least = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte without a lead byte (0x80 to 0xBF), or a byte from 0xF8 up.
            return false;
        }
        // The lead byte and its followers must all be there: E2 82 at the end has 2 bytes left
        // where more is 2, so it fails before p[2] is read.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// Copies runs of plain bytes and rewrites what lies between them: references, line ends and, in
// attribute values, tabs and line feeds. The range must lie in the current buffer, because error
// offsets are measured from its start. On false, fail() has already set the error and *out holds
// only what came before it.
bool XlXmlScanner::decode(const char *begin, const char *end, std::string *out, bool attribute)
{
    out->clear();
    const char *p = begin;
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '&' && *q != '\r' && !(attribute && (*q == '\t' || *q == '\n')))
            ++q;
        out->append(p, size_t(q - p));
        if (q == end)
            break;
        if (*q == '\r') {
            // Line ends read as one line feed (in attribute values, as one space).
            out->push_back(attribute ? ' ' : '\n');
            // A carriage return with a line feed is one line end, so the line feed is passed over
            // as well.
            if (q + 1 < end && q[1] == '\n')
                ++q;
            p = q + 1;
            continue;
        }
        if (*q != '&') {
            out->push_back(' ');
            p = q + 1;
            continue;
        }
        const char *semi = static_cast<const char *>(std::memchr(q, ';', size_t(end - q)));
        const size_t at = size_t(q - (m_device ? m_buffer.data() : m_memory.data()));
        // The limit of 16 keeps a stray '&' from pairing with a distant ';'. The longest form
        // needed, "&#x10FFFF;", has its ';' at distance 9. Refusing "&;" here makes ref[0] valid
        // below.
        if (!semi || semi - q > 16 || semi == q + 1) {
            fail(QStringLiteral("Invalid entity reference."), at);
            return false;
        }
        const std::string_view ref(q + 1, size_t(semi - q - 1));
        if (ref == "lt") {
            out->push_back('<');
        } else if (ref == "gt") {
            out->push_back('>');
        } else if (ref == "amp") {
            out->push_back('&');
        } else if (ref == "quot") {
            out->push_back('"');
        } else if (ref == "apos") {
            out->push_back('\'');
        } else if (ref[0] == '#') {
            // The marker is a lowercase 'x', as XML has it; with "&#X41;" the 'X' is taken as a
            // decimal digit and refused.
            const bool hex = ref.size() > 1 && ref[1] == 'x';
            const size_t first = hex ? 2 : 1;
            uint code = 0;
            // "&#;" and "&#x;" carry no digits and would otherwise pass as code 0 into the
            // character check.
            bool ok = ref.size() > first;
            for (size_t i = first; ok && i < ref.size(); ++i) {
                const char c = ref[i];
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                ok = digit >= 0;
                code = code * (hex ? 16 : 10) + uint(qMax(digit, 0));
                // Ends the loop before the next multiplication, so a long row of digits cannot
                // wrap round to an allowed code. "&#x20AC;" goes through 0x2, 0x20, 0x20A and
                // 0x20AC.
                if (code > 0x10FFFF)
                    ok = false;
            }
            if (!ok || !allowedCharacter(code)) {
                fail(QStringLiteral("Invalid character reference."), at);
                return false;
            }
            // Appended directly, past the white space handling above: "&#10;" in an attribute
            // value stays a line feed, where a line feed written as such becomes a space.
            appendUtf8(out, code);
        } else {
            // The five names above are the only ones known, as scanTag() refuses the document type
            // declaration that could define others.
            fail(QStringLiteral("Entity '%1' not declared.")
                     .arg(QString::fromUtf8(ref.data(), int(ref.size()))),
                 at);
            return false;
        }
        p = semi + 1;
    }
    return true;
}

// Gets the text between "<?" and "?>". A declaration that names no encoding, or has no quoted
// value after the word, is accepted, as UTF-8 is the default; a name such as "iso-8859-1" is
// refused.
bool XlXmlScanner::checkDeclaration(std::string_view body)
{
    const size_t at = body.find("encoding");
    if (at == std::string_view::npos)
        return true;
    size_t p = at + 8;
    while (p < body.size() && (isSpace(body[p]) || body[p] == '='))
        ++p;
    if (p >= body.size() || (body[p] != '"' && body[p] != '\''))
        return true;
    const size_t close = body.find(body[p], p + 1);
    if (close == std::string_view::npos)
        return true;
    const QString name =
        QString::fromLatin1(body.data() + p + 1, int(close - p - 1)).toLower().trimmed();
    // A part declared UTF-16 or UTF-32 whose bytes reached here one byte a character is
    // UTF-8 (a part in UTF-16 starts with a byte order mark or zero bytes, refused above):
    // some writers declare the encoding of their strings, not of the file.
    return name == QLatin1String("utf-8") || name == QLatin1String("utf8") ||
           name == QLatin1String("us-ascii") || name == QLatin1String("ascii") ||
           name.startsWith(QLatin1String("utf-16")) || name.startsWith(QLatin1String("utf-32")) ||
           name == QLatin1String("ucs-2") || name == QLatin1String("ucs-4");
}

// Null means that the attribute is missing; an empty value gives a pointer to an empty string. The
// entries are reused by the next start tag, so a value needed longer has to be copied.
const std::string *XlXmlScanner::attribute(std::string_view local) const
{
    for (int i = 0; i < m_attributeCount; ++i) {
        const Attribute &a = m_attributes[size_t(i)];
        if (!a.prefixed && a.local == local)
            return &a.value;
    }
    return nullptr;
}

// Matches under whatever prefix, without looking up its namespace, and returns the first match.
const std::string *XlXmlScanner::prefixedAttribute(std::string_view local) const
{
    for (int i = 0; i < m_attributeCount; ++i) {
        const Attribute &a = m_attributes[size_t(i)];
        if (a.prefixed && a.local == local)
            return &a.value;
    }
    return nullptr;
}

// Resolves the prefix with the bindings now in force, so a file may choose any prefix for the
// namespace. Unprefixed attributes are passed over because a default namespace does not apply to
// attributes.
const std::string *XlXmlScanner::attribute(XlNs ns, std::string_view local) const
{
    for (int i = 0; i < m_attributeCount; ++i) {
        const Attribute &a = m_attributes[size_t(i)];
        if (!a.prefixed || a.local != local)
            continue;
        XlNs found = XlNs::Other;
        std::string_view uri;
        // What stands before the colon: for "r:id" the length is 4 - 2 - 1 = 1, which leaves "r".
        const std::string_view prefix =
            a.qualified.substr(0, a.qualified.size() - local.size() - 1);
        if (lookup(prefix, &found, &uri) && found == ns)
            return &a.value;
    }
    return nullptr;
}

// The offsets count from the start of raw() and take in the white space before the name, so that
// cutting the span out leaves a well-formed tag. In <c r="A1" s="5"/> the span of "s" runs from 9
// to 15.
bool XlXmlScanner::rawAttributeSpan(std::string_view local, size_t *begin, size_t *end) const
{
    for (int i = 0; i < m_attributeCount; ++i) {
        const Attribute &a = m_attributes[size_t(i)];
        if (!a.prefixed && a.local == local) {
            *begin = a.rawBegin;
            *end = a.rawEnd;
            return true;
        }
    }
    return false;
}

// The bytes of the last token as they stand in the input, undecoded. The view holds until the next
// read, which may move the buffer.
std::string_view XlXmlScanner::raw() const
{
    const char *d = m_device ? m_buffer.data() : m_memory.data();
    return std::string_view(d + m_rawBegin, m_rawEnd - m_rawBegin);
}

void XlXmlScanner::nameElement(std::string_view qualified)
{
    bool prefixed = false;
    m_name = localPart(qualified, &prefixed);
    // Most elements have no prefix, so the default namespace is kept at hand instead of being
    // looked up for each one.
    if (!prefixed) {
        m_ns = m_defaultNs;
        m_nsUri = m_defaultUri;
    } else if (!lookup(qualified.substr(0, qualified.size() - m_name.size() - 1), &m_ns,
                       &m_nsUri)) {
        // A prefix no declaration names: an element of no namespace the layer knows.
        m_ns = XlNs::Other;
    }
}

// Searches from the innermost binding outwards, so a redeclared prefix hides the outer one. An
// empty prefix without a binding is a valid answer, no namespace; any other unknown prefix gives
// false.
bool XlXmlScanner::lookup(std::string_view prefix, XlNs *ns, std::string_view *uri) const
{
    if (prefix == "xml") {
        *ns = XlNs::Other;
        *uri = "http://www.w3.org/XML/1998/namespace";
        return true;
    }
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
        if (it->prefix == prefix) {
            *ns = it->ns;
            *uri = it->uri;
            return true;
        }
    }
    *ns = XlNs::None;
    *uri = std::string_view();
    return prefix.empty();
}

// Removes the bindings of elements that have ended. One declared at depth 3 goes once two elements
// are left open. It is put off until the next read so that an end tag can still be asked for its
// namespace.
void XlXmlScanner::popBindings()
{
    m_popPending = false;
    bool defaultChanged = false;
    while (!m_bindings.empty() && m_bindings.back().depth > m_open.size()) {
        defaultChanged = defaultChanged || m_bindings.back().prefix.empty();
        m_bindings.pop_back();
    }
    // The kept default belonged to a binding just removed, so the next outer one, or none, takes
    // its place.
    if (defaultChanged)
        lookup(std::string_view(), &m_defaultNs, &m_defaultUri);
}

XlXmlScanner::Token XlXmlScanner::readNext()
{
    // Both are final: a caller may go on calling after an error or the end and gets the same
    // token.
    if (m_token == Invalid || m_token == EndDocument)
        return m_token;
    if (m_popPending)
        popBindings();
    if (m_pendingEnd) {
        // The end of a self-closed element: its name and namespace are still those of the
        // start tag.
        m_pendingEnd = false;
        m_open.pop_back();
        m_popPending = !m_bindings.empty() && m_bindings.back().depth > m_open.size();
        // An empty span: raw() of the start token already held the whole tag, so copying the spans
        // in turn does not write it twice.
        m_rawBegin = m_rawEnd = m_pos;
        m_token = EndElement;
        return m_token;
    }
    if (m_token == NoToken) {
        // A device may deliver fewer bytes than asked for, so the byte order mark is looked at
        // only after 4 bytes have come or the input has ended.
        while (m_end - m_pos < 4 && fill()) {
        }
        const char *d = m_device ? m_buffer.data() : m_memory.data();
        const auto *u = reinterpret_cast<const unsigned char *>(d);
        if (m_end >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
            m_pos = 3;
        else if (m_end >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF)))
            return fail(QStringLiteral("The part is not encoded in UTF-8."), 0);
    }
    m_attributeCount = 0;
    for (;;) {
        if (m_pos >= m_end && !fill()) {
            // The input may end only after a root element that is closed again; an empty part is
            // an error too.
            if (!m_open.empty() || !m_rootSeen)
                return fail(QStringLiteral("Premature end of document."), m_end);
            m_token = EndDocument;
            return m_token;
        }
        const char *d = m_device ? m_buffer.data() : m_memory.data();
        if (d[m_pos] != '<') {
            // The bytes already searched for '<'. It counts from m_pos, so it stays right when
            // fill() moves the text to the front, and a long text is not searched again from its
            // start after each read.
            size_t scanned = 0;
            const char *lt = nullptr;
            for (;;) {
                // Fetched again on each turn, as the fill() below may have moved or reallocated
                // the buffer.
                d = m_device ? m_buffer.data() : m_memory.data();
                lt = static_cast<const char *>(
                    std::memchr(d + m_pos + scanned, '<', m_end - m_pos - scanned));
                if (lt)
                    break;
                scanned = m_end - m_pos;
                if (!fill())
                    break;
            }
            d = m_device ? m_buffer.data() : m_memory.data();
            const size_t textEnd = lt ? size_t(lt - d) : m_end;
            // Outside the root element only white space may stand. It is given out as Misc in raw
            // mode, so that the spans of raw() follow each other without a gap, and skipped
            // otherwise.
            if (m_open.empty()) {
                for (size_t i = m_pos; i < textEnd; ++i) {
                    if (!isSpace(d[i]))
                        return fail(m_rootSeen ? QStringLiteral("Extra content at end of document.")
                                               : QStringLiteral("Start tag expected."),
                                    i);
                }
                m_rawBegin = m_pos;
                m_pos = m_rawEnd = textEnd;
                if (m_raw) {
                    m_token = Misc;
                    return m_token;
                }
                continue;
            }
            if (!lt) // the part ends inside an element
                return fail(QStringLiteral("Premature end of document."), m_end);
            // A failed decode() has already made m_token Invalid.
            if (!decode(d + m_pos, d + textEnd, &m_text, false))
                return m_token;
            m_rawBegin = m_pos;
            m_pos = m_rawEnd = textEnd;
            // One text may come as several such tokens, since a CDATA section or a comment divides
            // it; readElementText() joins them.
            m_token = Characters;
            return m_token;
        }
        const Token token = scanTag();
        if (token == NeedMore) {
            // Incomplete markup at the end of the bytes read: read more and scan it again.
            if (!fill())
                return fail(QStringLiteral("Premature end of document."), m_end);
            continue;
        }
        if (token == NoToken) {
            // A comment or processing instruction.
            if (m_raw) {
                m_token = Misc;
                return m_token;
            }
            continue;
        }
        return token;
    }
}

// Scans the markup at m_pos. NeedMore means that it is cut off by the end of the buffer, and
// NoToken that a comment or instruction was consumed. The position, the open elements and the
// bindings must not change before the markup is known to be complete, because after NeedMore the
// same bytes are scanned again; m_attributes is scratch space until then.
XlXmlScanner::Token XlXmlScanner::scanTag()
{
    const Token more = NeedMore;
    const char *d = m_device ? m_buffer.data() : m_memory.data();
    const char *end = d + m_end;
    const char *p = d + m_pos + 1;
    if (p >= end)
        return more;
    const size_t at = m_pos;
    if (*p == '?') {
        const char *close = findPair(p + 1, end, "?>");
        if (!close)
            return more;
        const std::string_view body(p + 1, size_t(close - p - 1));
        // The space sets the XML declaration apart from instructions whose names merely begin
        // alike, such as "xml-stylesheet".
        if (body.substr(0, 4) == "xml " && !checkDeclaration(body))
            return fail(QStringLiteral("The part is not encoded in UTF-8."), at);
        m_rawBegin = at;
        m_pos = m_rawEnd = size_t(close + 2 - d);
        return NoToken;
    }
    if (*p == '!') {
        if (startsWith(p, end, "!--")) {
            // The search starts behind "!--", so the dashes of the opening cannot serve as the
            // end: "<!-->" is still open.
            const char *close = findPair(p + 3, end, "-->");
            if (!close)
                return more;
            m_rawBegin = at;
            m_pos = m_rawEnd = size_t(close + 3 - d);
            return NoToken;
        }
        if (startsWith(p, end, "![CDATA[")) {
            const char *close = findPair(p + 8, end, "]]>");
            if (!close)
                return more;
            if (m_open.empty())
                return fail(QStringLiteral("Start tag expected."), at);
            m_text.clear();
            // References are not decoded in a CDATA section: "&amp;" stays five characters. Only
            // line ends are made uniform, as in other text.
            for (const char *q = p + 8; q < close; ++q) {
                if (*q == '\r') {
                    m_text.push_back('\n');
                    if (q + 1 < close && q[1] == '\n')
                        ++q;
                } else {
                    m_text.push_back(*q);
                }
            }
            m_rawBegin = at;
            m_pos = m_rawEnd = size_t(close + 3 - d);
            m_token = Characters;
            return m_token;
        }
        if (startsWith(p, end, "!DOCTYPE")) {
            // Lets this refusal be told from other malformed input.
            m_dtd = true;
            return fail(QStringLiteral("Document type declarations are not read."), at);
        }
        // "![CDATA[" and "!DOCTYPE" have 8 characters, so fewer bytes may be the beginning of one
        // of them. At the end of the input nothing can complete them.
        if (size_t(end - p) < 8 && !m_eof)
            return more;
        return fail(QStringLiteral("Unexpected markup."), at);
    }
    if (*p == '/') {
        const char *nameStart = ++p;
        while (p < end && !endsName(*p))
            ++p;
        const std::string_view qualified(nameStart, size_t(p - nameStart));
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end)
            return more;
        if (*p != '>')
            return fail(QStringLiteral("Expected '>' at the end of a tag."), size_t(p - d));
        // Compared as written, prefix included: two prefixes of the same namespace do not match
        // each other.
        if (m_open.empty() || m_open.back() != qualified)
            return fail(QStringLiteral("Opening and ending tag mismatch."), at);
        nameElement(qualified);
        m_open.pop_back();
        m_popPending = !m_bindings.empty() && m_bindings.back().depth > m_open.size();
        m_rawBegin = at;
        m_pos = m_rawEnd = size_t(p + 1 - d);
        m_token = EndElement;
        return m_token;
    }
    if (m_open.empty() && m_rootSeen)
        return fail(QStringLiteral("Extra content at end of document."), at);
    if (!startsName(*p))
        return fail(QStringLiteral("Invalid element name."), at);
    const char *nameStart = p;
    while (p < end && !endsName(*p))
        ++p;
    if (p >= end)
        return more;
    const std::string_view qualified(nameStart, size_t(p - nameStart));
    int count = 0;
    bool selfClosed = false;
    for (;;) {
        // Kept for two uses: the raw span of the attribute begins here, and a name found at this
        // very place has no white space before it, so a="1"b="2" is refused.
        const char *before = p;
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end)
            return more;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 >= end)
                return more;
            if (p[1] != '>')
                return fail(QStringLiteral("Expected '>' at the end of a tag."), size_t(p - d));
            p += 2;
            selfClosed = true;
            break;
        }
        if (p == before || !startsName(*p))
            return fail(QStringLiteral("Expected an attribute."), size_t(p - d));
        const char *attrStart = p;
        while (p < end && !endsName(*p))
            ++p;
        const std::string_view attrName(attrStart, size_t(p - attrStart));
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end)
            return more;
        if (*p != '=')
            return fail(QStringLiteral("Expected '=' after an attribute name."), size_t(p - d));
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end)
            return more;
        if (*p != '"' && *p != '\'')
            return fail(QStringLiteral("Expected a quoted attribute value."), size_t(p - d));
        // Looks for the same quote character that opened the value, so the other kind, and a '>',
        // may stand inside it.
        const char *close = static_cast<const char *>(std::memchr(p + 1, *p, size_t(end - p - 1)));
        if (!close)
            return more;
        if (std::memchr(p + 1, '<', size_t(close - p - 1)))
            return fail(QStringLiteral("'<' in an attribute value."), size_t(p - d));
        for (int i = 0; i < count; ++i) {
            if (m_attributes[size_t(i)].qualified == attrName)
                return fail(QStringLiteral("Attribute redefined."), size_t(attrStart - d));
        }
        // The list grows and is not cut back, so the value strings are used again from tag to tag;
        // m_attributeCount tells how many entries belong to the current one.
        if (m_attributes.size() <= size_t(count))
            m_attributes.resize(size_t(count) + 1);
        Attribute &a = m_attributes[size_t(count)];
        a.qualified = attrName;
        a.local = localPart(attrName, &a.prefixed);
        a.rawBegin = size_t(before - d) - at;
        a.rawEnd = size_t(close + 1 - d) - at;
        if (!decode(p + 1, close, &a.value, true))
            return m_token;
        ++count;
        p = close + 1;
    }
    // The tag is complete from here on, and the state may change.
    m_attributeCount = count;
    m_open.emplace_back(qualified);
    m_rootSeen = true;
    // Namespace declarations of the element are in force from its own name on.
    for (int i = 0; i < count; ++i) {
        const Attribute &a = m_attributes[size_t(i)];
        const bool isDefault = !a.prefixed && a.local == "xmlns";
        if (!isDefault && !(a.prefixed && a.qualified.substr(0, 6) == "xmlns:"))
            continue;
        Binding b;
        b.prefix = isDefault ? std::string() : std::string(a.local);
        b.uri = a.value;
        b.ns = xlNamespaceOf(b.uri);
        // The element was pushed above, so the root's declarations have depth 1, and popBindings()
        // removes them when fewer elements are open.
        b.depth = m_open.size();
        m_bindings.push_back(std::move(b));
        if (isDefault) {
            // Taken from the stored binding, as b was moved from and ends with this turn of the
            // loop.
            m_defaultNs = m_bindings.back().ns;
            m_defaultUri = m_bindings.back().uri;
        }
    }
    nameElement(qualified);
    // A self-closed element still gives two tokens: the next readNext() returns its end without
    // reading a byte.
    m_pendingEnd = selfClosed;
    m_rawBegin = at;
    m_pos = m_rawEnd = size_t(p - d);
    m_token = StartElement;
    return m_token;
}

namespace
{

// The bytes that end an attribute value or a text of a simple cell, one table lookup each:
// its end, or what such a cell never holds there.
struct SimpleStops {
    bool attribute[256];
    bool text[256];
    constexpr SimpleStops() : attribute(), text()
    {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise give a
        // negative index.
        for (const char c : {'"', '<', '&', '\t', '\n', '\r'})
            attribute[uchar(c)] = true;
        // Tabs, line feeds and quotes stand for themselves in a text; a carriage return does not,
        // as decode() has to rewrite it.
        for (const char c : {'<', '&', '\r'})
            text[uchar(c)] = true;
    }
};
constexpr SimpleStops simpleStops;

// Whether the bytes at p (as many as the literal has) are the literal's: compared a word at a
// time in place, the literal's words known when compiling.
template <size_t N> inline bool startsWithLiteral(const char *p, const char (&literal)[N])
{
    constexpr size_t size = N - 1;
    if constexpr (size < 8) {
        for (size_t i = 0; i < size; ++i) {
            if (p[i] != literal[i])
                return false;
        }
        return true;
    } else {
        auto word = [](const char *at) {
            quint64 w;
            std::memcpy(&w, at, 8);
            return w;
        };
        // For the 22 bytes of the xml:space literal below, the words at 0 and 8 are compared here
        // and the one at 14 after the loop.
        for (size_t i = 0; i + 8 <= size; i += 8) {
            if (word(p + i) != word(literal + i))
                return false;
        }
        // The last word overlaps the one before when the size is no multiple of 8.
        return size % 8 == 0 || word(p + size - 8) == word(literal + size - 8);
    }
}

} // namespace

// Takes a whole cell in one step if it is written plainly and lies complete in the buffer: <c
// r="B2" s="3"><v>17</v></c> gives ref "B2", style "3" and value "17". On false the position is
// unchanged and readNext() can read the same bytes, though *cell may be partly filled. It reads
// nothing from the device. The value and inline text are views of the scanner's bytes and hold
// until the next read.
bool XlXmlScanner::readSimpleCell(SimpleCell *cell)
{
    if (m_pendingEnd || m_open.empty() || m_token == NoToken || m_token == Invalid ||
        m_token == EndDocument || (m_defaultNs != XlNs::Main && m_defaultNs != XlNs::None))
        return false;
    if (m_popPending)
        popBindings();
    const char *d = m_device ? m_buffer.data() : m_memory.data();
    const char *end = d + m_end;
    const char *p = d + m_pos;
    // Four bytes are the shortest cell, "<c/>". Longer names such as "cols" pass here and are
    // turned away below, where a space, '/' or '>' has to follow.
    if (end - p < 4 || p[0] != '<' || p[1] != 'c')
        return false;
    p += 2;
    *cell = SimpleCell();
    int seen = 0;
    bool selfClosed = false;
    for (;;) {
        if (p >= end)
            return false;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 >= end || p[1] != '>')
                return false;
            p += 2;
            selfClosed = true;
            break;
        }
        if (*p != ' ')
            return false;
        while (p < end && *p == ' ')
            ++p;
        if (p >= end)
            return false;
        if (*p == '>' || *p == '/')
            continue;
        if (end - p < 3 || p[1] != '=' || p[2] != '"')
            return false;
        // One bit for each of the three known attributes. Another name, or a repeated one, leaves
        // the cell to readNext(), which also reports the repetition as an error.
        const int bit = *p == 'r' ? 1 : *p == 's' ? 2 : *p == 't' ? 4 : 0;
        if (bit == 0 || (seen & bit))
            return false;
        seen |= bit;
        const char *value = p + 3;
        const char *q = value;
        while (q < end && !simpleStops.attribute[uchar(*q)])
            ++q;
        // The scan stopped at a byte that needs decoding or at the end of the buffer, so the value
        // cannot be given as a plain view.
        if (q >= end || *q != '"')
            return false;
        const std::string_view v(value, size_t(q - value));
        (bit == 1 ? cell->ref : bit == 2 ? cell->style : cell->type) = v;
        p = q + 1;
    }
    if (!selfClosed) {
        // The text up to the next tag, when it holds nothing to decode. Texts of cells are
        // short: one pass over their bytes costs less than a search for each character.
        auto textTo = [&](std::string_view *out) {
            const char *q = p;
            while (q < end && !simpleStops.text[uchar(*q)])
                ++q;
            if (q == end || *q != '<')
                return false;
            *out = std::string_view(p, size_t(q - p));
            p = q;
            return true;
        };
        auto skip = [&](const auto &literal) {
            constexpr size_t size = sizeof literal - 1;
            if (size_t(end - p) < size || !startsWithLiteral(p, literal))
                return false;
            p += size;
            return true;
        };
        // A cell has a value, an inline text or neither. Other content, such as a formula, fails
        // at the "</c>" check below and goes the general way.
        if (skip("<v>")) {
            if (!textTo(&cell->value) || !skip("</v>"))
                return false;
            // Tells an empty <v></v> from a cell without one, as value is empty in both cases.
            cell->hasValue = true;
        } else if (skip("<is><t")) {
            if (!skip(">") && !skip(" xml:space=\"preserve\">"))
                return false;
            if (!textTo(&cell->inlineText) || !skip("</t></is>"))
                return false;
            cell->hasInline = true;
        }
        if (!skip("</c>"))
            return false;
    }
    // Leaves the scanner as after the cell's end tag, with raw() covering the whole cell. m_open
    // needs no change, as the element was opened and closed within this call.
    m_rawBegin = m_pos;
    m_pos = m_rawEnd = size_t(p - d);
    m_attributeCount = 0;
    m_name = "c";
    m_ns = m_defaultNs;
    m_token = EndElement;
    return true;
}

// Must be called on a start tag and stops on that element's end tag. A self-closed element gives
// an empty text and true. On failure *out may hold the text read so far.
bool XlXmlScanner::readElementText(std::string *out)
{
    out->clear();
    if (m_token != StartElement)
        return false;
    for (;;) {
        switch (readNext()) {
        case Characters:
            out->append(m_text);
            break;
        case Misc:
            break;
        // This can only be the element's own end, as a child's start tag fails below.
        case EndElement:
            return true;
        case StartElement:
            fail(QStringLiteral("Expected character data."), m_pos);
            return false;
        default:
            if (m_token == EndDocument)
                fail(QStringLiteral("Premature end of document."), m_end);
            return false;
        }
    }
}

// Must be called on a start tag; afterwards the current token is that element's end tag. The
// children are scanned like any others, so malformed markup inside them still gives false.
bool XlXmlScanner::skipCurrentElement()
{
    if (m_token != StartElement)
        return false;
    // Counts the open elements from the current one on, so children of the same name do not end
    // the skip early: <a><a/></a> goes 1, 2, 1, 0.
    int depth = 1;
    for (;;) {
        switch (readNext()) {
        case StartElement:
            ++depth;
            break;
        case EndElement:
            if (--depth == 0)
                return true;
            break;
        case Characters:
        case Misc:
            break;
        default:
            return false;
        }
    }
}
