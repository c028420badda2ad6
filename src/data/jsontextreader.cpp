/*
 * Turns JSON into a JsonItem tree, either from a QJsonValue already parsed or straight from UTF-8
 * bytes by recursive descent. In the second way one position moves forward through the bytes:
 * readValue looks at the next character and hands over to the method for that kind of value, and
 * arrays and objects call readValue again for their parts. The first failure stores its message
 * and position, and every caller then returns false at once, so that message is the one reported.
 * Both ways give object members in the same key order.
 */
#include "data/jsontextreader.h"

#include "data/numbertext.h"
#include "data/textutils.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

// Recurses into arrays and objects, building each child completely before it is added. Array
// elements get an empty key.
JsonItem itemFromJsonValue(const QJsonValue &value)
{
    JsonItem item;
    item.type = value.type();
    switch (value.type()) {
    case QJsonValue::Bool:
        item.text = boolText(value.toBool());
        break;
    case QJsonValue::Double:
        item.text = doubleText(value.toDouble());
        break;
    case QJsonValue::String:
        item.text = value.toString();
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        item.members.reserve(static_cast<size_t>(array.size()));
        for (const QJsonValue &element : array)
            item.members.push_back({QString(), itemFromJsonValue(element)});
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        item.members.reserve(static_cast<size_t>(object.size()));
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            item.members.push_back({it.key(), itemFromJsonValue(it.value())});
        break;
    }
    // Null and undefined values carry their type alone; text and members stay empty.
    default:
        break;
    }
    return item;
}

namespace
{

// A strict reader of JSON text (RFC 8259) that keeps each number's source text.
class JsonTextReader
{
public:
    static constexpr int MaxDepth = MaxJsonDepth;

    explicit JsonTextReader(const QByteArray &text) : m_text(text) {}

    // Accepts exactly one value with optional white space around it, so "1 2" fails at the 2.
    bool read(JsonItem &item)
    {
        m_pos = 0;
        // The mark is skipped for reading but errorMessage still counts from byte 0, where its
        // three bytes make one column: a fault right after it is reported at column 2.
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        skipWhitespace();
        if (atEnd())
            return fail(QCoreApplication::translate("DataTreeNode", "the text holds no value"));
        if (!readValue(item, 0))
            return false;
        skipWhitespace();
        if (!atEnd())
            return fail(
                QCoreApplication::translate("DataTreeNode", "unexpected text after the value"));
        return true;
    }

    // "%1 at line %2, column %3" for the place where reading stopped.
    QString errorMessage() const
    {
        int line = 1;
        int column = 1;
        for (int i = 0; i < m_errorPos && i < m_text.size(); ++i) {
            if (m_text.at(i) == '\n') {
                ++line;
                // UTF-8 continuation bytes (10xxxxxx) are not counted, so a column is a character
                // rather than a byte: a two-byte "é" moves it by one.
                column = 1;
            } else if ((static_cast<unsigned char>(m_text.at(i)) & 0xC0) != 0x80) {
                ++column;
            }
        }
        return QCoreApplication::translate("DataTreeNode",
                                           "Malformed JSON: %1 at line %2, column %3")
            .arg(m_error)
            .arg(line)
            .arg(column);
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text.at(m_pos); }

    // Takes the current position as the place of the fault, so callers must stand on the offending
    // character when they call it. The constant false lets them fail and return in one statement.
    bool fail(const QString &message)
    {
        m_error = message;
        m_errorPos = m_pos;
        return false;
    }

    void skipWhitespace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    // Expects white space to be skipped already and `item` to be newly made, since array and
    // object members are appended to what it holds. `depth` is the number of arrays and objects
    // open around this value.
    bool readValue(JsonItem &item, int depth)
    {
        if (atEnd())
            return fail(QCoreApplication::translate("DataTreeNode", "unexpected end of text"));
        const char c = peek();
        if (c == '{' || c == '[') {
            // Bounds the recursion, and with it the stack used. The outermost bracket comes with
            // depth 0, so 1024 nested brackets pass and the 1025th fails.
            if (depth >= MaxDepth)
                return fail(
                    QCoreApplication::translate("DataTreeNode", "nesting deeper than %1 levels")
                        .arg(MaxDepth));
            return c == '{' ? readObject(item, depth + 1) : readArray(item, depth + 1);
        }
        if (c == '"') {
            item.type = QJsonValue::String;
            return readString(item.text);
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return readNumber(item);
        // Only the word itself is matched. In "truex" the value is read as true, and the x is then
        // refused by whoever expects a comma, a closing bracket or the end.
        if (readLiteral("true")) {
            item.type = QJsonValue::Bool;
            item.text = QStringLiteral("true");
            return true;
        }
        if (readLiteral("false")) {
            item.type = QJsonValue::Bool;
            item.text = QStringLiteral("false");
            return true;
        }
        if (readLiteral("null")) {
            item.type = QJsonValue::Null;
            return true;
        }
        return fail(QCoreApplication::translate("DataTreeNode", "unexpected character"));
    }

    // Moves on only when the whole word matches, so the next word can be tried from the same
    // place. The length is compared first to keep the comparison inside the text.
    bool readLiteral(const char *word)
    {
        const int length = static_cast<int>(qstrlen(word));
        if (m_text.size() - m_pos < length || qstrncmp(m_text.constData() + m_pos, word, length))
            return false;
        m_pos += length;
        return true;
    }

    // False when there is no digit at all; it sets no message, which is left to readNumber.
    bool readDigits()
    {
        const int start = m_pos;
        while (!atEnd() && peek() >= '0' && peek() <= '9')
            ++m_pos;
        return m_pos > start;
    }

    // Walks over the number's grammar without computing a value, so neither size nor precision is
    // limited: 1e999 is accepted as written.
    bool readNumber(JsonItem &item)
    {
        const int start = m_pos;
        const QString invalid = QCoreApplication::translate("DataTreeNode", "invalid number");
        if (peek() == '-')
            ++m_pos;
        // A leading zero stands alone. In "012" the number ends after the 0 and the caller then
        // refuses the 1.
        if (!atEnd() && peek() == '0')
            ++m_pos;
        else if (!readDigits())
            return fail(invalid);
        if (!atEnd() && peek() == '.') {
            ++m_pos;
            if (!readDigits())
                return fail(invalid);
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_pos;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_pos;
            if (!readDigits())
                return fail(invalid);
        }
        item.type = QJsonValue::Double;
        // Only ASCII characters can have been passed here, so Latin-1 decoding is exact.
        item.text = QString::fromLatin1(m_text.constData() + start, m_pos - start);
        return true;
    }

    int hexDigit(char c) const
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Starts on the opening quote and ends just past the closing one. Plain bytes are collected as
    // runs and decoded together; a run ends at a quote or backslash, bytes that never occur inside
    // a multi-byte UTF-8 character, so none is split.
    bool readString(QString &text)
    {
        ++m_pos; // opening quote
        text.clear();
        int runStart = m_pos;
        auto flushRun = [&]() {
            if (m_pos > runStart)
                text.append(utf8Text(m_text.constData() + runStart, m_pos - runStart));
        };
        while (true) {
            if (atEnd())
                return fail(QCoreApplication::translate("DataTreeNode", "unterminated string"));
            const char c = peek();
            if (c == '"') {
                flushRun();
                ++m_pos;
                return true;
            }
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail(
                    QCoreApplication::translate("DataTreeNode", "control character in a string"));
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            // Must come before the step past the backslash, which would otherwise end up in the
            // text.
            flushRun();
            ++m_pos;
            if (atEnd())
                return fail(QCoreApplication::translate("DataTreeNode", "unterminated string"));
            const char escape = peek();
            ++m_pos;
            switch (escape) {
            case '"':
                text.append(QLatin1Char('"'));
                break;
            case '\\':
                text.append(QLatin1Char('\\'));
                break;
            case '/':
                text.append(QLatin1Char('/'));
                break;
            case 'b':
                text.append(QLatin1Char('\b'));
                break;
            case 'f':
                text.append(QLatin1Char('\f'));
                break;
            case 'n':
                text.append(QLatin1Char('\n'));
                break;
            case 'r':
                text.append(QLatin1Char('\r'));
                break;
            case 't':
                text.append(QLatin1Char('\t'));
                break;
            case 'u': {
                // Four hex digits make one UTF-16 unit: 00e9 gives 14 * 16 + 9 = 233. A character
                // beyond 16 bits is written as two such escapes, whose units end up side by side
                // in the string.
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = atEnd() ? -1 : hexDigit(peek());
                    if (digit < 0)
                        return fail(
                            QCoreApplication::translate("DataTreeNode", "invalid escape sequence"));
                    code = code * 16 + digit;
                    ++m_pos;
                }
                text.append(QChar(static_cast<ushort>(code)));
                break;
            }
            default:
                // Steps back so that the error points at the unknown escape character, not the one
                // after it.
                --m_pos;
                return fail(QCoreApplication::translate("DataTreeNode", "invalid escape sequence"));
            }
            runStart = m_pos;
        }
    }

    bool readArray(JsonItem &item, int depth)
    {
        item.type = QJsonValue::Array;
        ++m_pos;
        skipWhitespace();
        // The empty array is handled apart because the loop demands a value on each turn; this is
        // also why "[1,]" fails at the bracket.
        if (!atEnd() && peek() == ']') {
            ++m_pos;
            return true;
        }
        while (true) {
            skipWhitespace();
            // The element is read in place. Nested reads grow only the element's own members, so
            // the reference to it stays valid.
            item.members.push_back(JsonMember());
            if (!readValue(item.members.back().value, depth))
                return false;
            skipWhitespace();
            if (atEnd())
                return fail(QCoreApplication::translate("DataTreeNode", "unterminated array"));
            if (peek() == ']') {
                ++m_pos;
                return true;
            }
            if (peek() != ',')
                return fail(QCoreApplication::translate("DataTreeNode", "expected , or ]"));
            ++m_pos;
        }
    }

    bool readObject(JsonItem &item, int depth)
    {
        item.type = QJsonValue::Object;
        ++m_pos;
        skipWhitespace();
        if (!atEnd() && peek() == '}') {
            ++m_pos;
            return true;
        }
        while (true) {
            skipWhitespace();
            if (atEnd() || peek() != '"')
                return fail(QCoreApplication::translate("DataTreeNode", "expected a key"));
            JsonMember member;
            if (!readString(member.key))
                return false;
            skipWhitespace();
            if (atEnd() || peek() != ':')
                return fail(QCoreApplication::translate("DataTreeNode", "expected :"));
            ++m_pos;
            skipWhitespace();
            if (!readValue(member.value, depth))
                return false;
            item.members.push_back(std::move(member));
            skipWhitespace();
            if (atEnd())
                return fail(QCoreApplication::translate("DataTreeNode", "unterminated object"));
            if (peek() == '}') {
                ++m_pos;
                break;
            }
            if (peek() != ',')
                return fail(QCoreApplication::translate("DataTreeNode", "expected , or }"));
            ++m_pos;
        }
        // The same member order as a QJsonObject: sorted by key, the last of equal keys kept.
        std::stable_sort(item.members.begin(), item.members.end(),
                         [](const JsonMember &a, const JsonMember &b) { return a.key < b.key; });
        // The stable sort leaves equal keys in source order, so skipping an item whose successor
        // has the same key keeps the last one: b:1, a:2, b:3 sorts to a:2, b:1, b:3 and ends as
        // a:2, b:3.
        std::vector<JsonMember> unique;
        unique.reserve(item.members.size());
        for (size_t i = 0; i < item.members.size(); ++i) {
            if (i + 1 < item.members.size() && item.members[i + 1].key == item.members[i].key)
                continue;
            unique.push_back(std::move(item.members[i]));
        }
        item.members.swap(unique);
        return true;
    }

    // A reference, not a copy: the byte array must outlive the reader.
    const QByteArray &m_text;
    int m_pos = 0;
    // Byte offset of the failure, meaningful only after fail() has run.
    int m_errorPos = 0;
    QString m_error;
};

} // namespace

// On failure `item` may hold the part read so far. `errorMessage` may be null, and is left
// untouched on success.
bool readJsonText(const QByteArray &text, JsonItem &item, QString *errorMessage)
{
    JsonTextReader reader(text);
    if (reader.read(item))
        return true;
    if (errorMessage)
        *errorMessage = reader.errorMessage();
    return false;
}
