#include "output/yamlvcardwriters.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/nestednames.h"
#include "input/vcardreader.h"
#include "output/cellreader.h"
#include "output/textwriteframe.h"
#include "output/unwritablecharacters.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace
{

// The longest key, in characters, written as "key: value".
constexpr int MaxYamlImplicitKey = 1024;

void reportRecordsEvery1000(const WriteProgress &progress, int r, int rows)
{
    if (progress && r % 1000 == 0)
        progress(r, rows);
}

// Numbers that YAML readers give back with the same text, -?(0|[1-9][0-9]*)(.[0-9]*[1-9])?
// with at most 15 significant digits (what a double holds exactly, which readers that read
// numbers as doubles need), not "-0" (read as 0) and no fraction smaller than 0.0001 (given
// back in exponent form).
bool isCanonicalYamlNumber(const QString &text)
{
    constexpr int mostDigits = 15;
    const QChar *c = text.constData();
    const QChar *end = c + text.size();
    const bool negative = c != end && *c == QLatin1Char('-');
    if (negative)
        ++c;
    const auto isDigit = [](const QChar *d) { return d->unicode() >= '0' && d->unicode() <= '9'; };
    if (c == end || !isDigit(c))
        return false;
    int digits = 0;
    const bool zero = *c == QLatin1Char('0');
    if (zero) {
        ++c;
    } else {
        for (; c != end && isDigit(c); ++c)
            ++digits;
    }
    if (c == end)
        return digits <= mostDigits && !(negative && zero);
    if (*c != QLatin1Char('.') || c + 1 == end)
        return false;
    ++c;
    int leadingZeros = 0;
    for (; c != end && isDigit(c); ++c) {
        if (digits == 0 && *c == QLatin1Char('0'))
            ++leadingZeros;
        else
            ++digits;
    }
    return c == end && *(c - 1) != QLatin1Char('0') && digits <= mostDigits && leadingZeros <= 3;
}

// Plain texts that YAML reads as something else: booleans, nulls and the like (YAML 1.1 and
// 1.2 both), compared lower-case.
bool isReservedYamlWord(const QString &text)
{
    static const QSet<QString> words = {
        QStringLiteral("true"),  QStringLiteral("false"), QStringLiteral("yes"),
        QStringLiteral("no"),    QStringLiteral("on"),    QStringLiteral("off"),
        QStringLiteral("y"),     QStringLiteral("n"),     QStringLiteral("null"),
        QStringLiteral("~"),     QStringLiteral(".inf"),  QStringLiteral("-.inf"),
        QStringLiteral("+.inf"), QStringLiteral(".nan"),  QStringLiteral("<<"),
        QStringLiteral("="),
    };
    return text.size() <= 6 && words.contains(text.toLower());
}

// The characters YAML does not take as they stand (the C0 and C1 controls, DEL, U+FFFE and
// U+FFFF) and those a reader may take for a line break or a byte order mark: a double-quoted
// scalar writes them as escapes.
bool isYamlEscaped(ushort u)
{
    return (u < 0x20 && u != '\t') || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 ||
           u == 0xFEFF || u == 0xFFFE || u == 0xFFFF;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (isYamlEscaped(c.unicode()))
            return true;
    }
    return false;
}

// What one look at a text finds: characters a double-quoted scalar must escape, and
// surrogates (which may be lone).
struct YamlScan {
    bool escaped = false;
    bool surrogate = false;
};

YamlScan scanForYaml(const QString &text)
{
    YamlScan scan;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            continue; // the usual character
        scan.escaped = scan.escaped || isYamlEscaped(u);
        scan.surrogate = scan.surrogate || (u & 0xF800) == 0xD800;
    }
    return scan;
}

// Whether a text (not empty, no control characters) must be quoted to read back unchanged.
bool needsYamlQuotes(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (isCanonicalYamlNumber(text))
        return false;
    if (isReservedYamlWord(text))
        return true;
    const QChar first = text.at(0);
    static const QString indicators = QStringLiteral("-?:,[]{}#&*!|>'\"%@`");
    if (indicators.contains(first))
        return true;
    // Anything else that starts like a number (007, +1, .5, 1e3, 0x1F, 12:30) may read as one.
    if (first.isDigit() || first == QLatin1Char('+') || first == QLatin1Char('.'))
        return true;
    if (text.at(text.size() - 1).isSpace() || first.isSpace())
        return true;
    return text.contains(QLatin1Char('\'')) || text.contains(QLatin1String(": ")) ||
           text.contains(QLatin1String(" #")) || text.endsWith(QLatin1Char(':')) ||
           text.contains(QLatin1Char('\t'));
}

QString yamlDoubleQuoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case 0:
            out += QLatin1String("\\0");
            break;
        default:
            if (isYamlEscaped(u))
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString yamlSingleQuoted(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// The double-quoted form with what the encoding (may be null) cannot hold escaped.
QString yamlDoubleQuoted(const QString &text, const EncodingCheck *encodable)
{
    QString out = yamlDoubleQuoted(text);
    if (encodable)
        encodable->escapeUnheld(out, 1, appendYamlCodePointEscape);
    return out;
}

bool holdsAll(const EncodingCheck *encodable, const QString &text)
{
    return !encodable || encodable->firstUnheld(text.constData(), 0, text.size()) == text.size();
}

// A key is read as a text whatever it holds: one that would read as a number (as a null or a
// boolean) is quoted, so that keys that differ as texts differ as the values a reader makes
// of them ("0" and "-0" are both the number 0).
QString yamlKey(const QString &key, const EncodingCheck *encodable)
{
    if (key.contains(QLatin1Char(':')) || hasControlCharacter(key) || !holdsAll(encodable, key))
        return yamlDoubleQuoted(key, encodable);
    return needsYamlQuotes(key) || isCanonicalYamlNumber(key) ? yamlSingleQuoted(key) : key;
}

// A value as it is, trimmed: a structured value (N, ADR, ORG) keeps its ';' and ',' between
// its parts, as contacts programs split it. Only what would end the line or be read as an
// escape is written otherwise: a line break as "\n", ':' as "\:" and a backslash as "\\",
// which vCard readers, Quarrow's included, read back as the characters.
QString vCardValue(const QString &cell)
{
    const QString text = cell.trimmed();
    QString out;
    out.reserve(text.size() + 4);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case ':':
            out += QLatin1String("\\:");
            break;
        case '\r':
            out += QLatin1String("\\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The names, each one that `renamed` picks (given whether the name was met before) with "-2",
// "-3" ... after it (the first that no other name takes), as the JSON and XML writers make
// sibling names unique.
QStringList numberedNames(QStringList names,
                          const std::function<bool(const QString &, bool metBefore)> &renamed)
{
    QSet<QString> taken(names.cbegin(), names.cend());
    QSet<QString> seen;
    for (QString &name : names) {
        if (!renamed(name, seen.contains(name))) {
            seen.insert(name);
            continue;
        }
        for (int n = 2;; ++n) {
            const QString next = QStringLiteral("%1-%2").arg(name).arg(n);
            if (!taken.contains(next)) {
                name = next;
                break;
            }
        }
        taken.insert(name);
        seen.insert(name);
    }
    return names;
}

// The column each property is read into by Quarrow's vCard reader, in a card where every value
// is given: a name met again in a card fills the next numbered column that the card leaves
// free ("EMAIL.1", "EMAIL.2" ...), as the reader numbers them.
QStringList vCardReadColumns(const QStringList &written)
{
    QHash<QString, int> columns;
    QVector<bool> filled;
    QHash<QString, int> numbersTaken;
    QStringList header;
    QStringList read;
    const auto columnOf = [&](const QString &name) {
        const auto it = columns.constFind(name);
        if (it != columns.constEnd())
            return it.value();
        header.append(name);
        filled.append(false);
        columns.insert(name, header.size() - 1);
        return header.size() - 1;
    };
    for (const QString &property : written) {
        const QString name = property.trimmed();
        int column = columnOf(name);
        if (filled.at(column)) {
            int &next = numbersTaken[name];
            for (int k = next + 1;; ++k) {
                column = columnOf(QStringLiteral("%1.%2").arg(name).arg(k));
                if (!filled.at(column)) {
                    next = k;
                    break;
                }
            }
        }
        filled[column] = true;
        // A column without a name is shown by its number.
        read.append(name.isEmpty() ? QString::number(column + 1) : header.at(column));
    }
    return read;
}

// The property a column name stands for: a column the vCard reader numbered for a property
// met again in a card ("EMAIL.1", "EMAIL;TYPE=INTERNET.2", beside the column of the property's
// own name) is that property, written under its own name; any other name stands for itself.
QStringList vCardPropertiesOfColumns(const QStringList &keys)
{
    QSet<QString> names;
    for (const QString &key : keys)
        names.insert(key.trimmed());
    QStringList properties;
    properties.reserve(keys.size());
    for (const QString &key : keys) {
        const QString name = key.trimmed();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QStringRef number = name.midRef(dot + 1);
        const bool numbered = dot > 0 && !number.isEmpty() && number.at(0) != QLatin1Char('0') &&
                              std::all_of(number.begin(), number.end(), [](QChar c) {
                                  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                              });
        properties.append(numbered && names.contains(name.left(dot)) ? name.left(dot) : key);
    }
    return properties;
}

// The property names written for the columns; readNames gets the column each is read back
// into by Quarrow's vCard reader (which trims a name, ends it at its first ':' and skips
// VERSION). A repeated name is ordinary vCard (two EMAIL lines) and is written as it is, a
// column the reader numbered for one under the property's own name. A line
// break or ':' in a name becomes '-', white space at its ends is left out (so that no line
// starts with white space, which continues the line before), a space before the colon keeps
// BEGIN and END apart from the card's own lines, a name marking a quoted-printable value has
// its ';' as '-', and VERSION, which the reader skips, gets "-2", "-3" ... (the first that no
// other name takes).
QStringList vCardPropertyNames(const QStringList &keys, QStringList *readNames)
{
    QStringList names;
    for (const QString &key : vCardPropertiesOfColumns(keys)) {
        QString name = key;
        for (QChar &c : name) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(':'))
                c = QLatin1Char('-');
        }
        name = name.trimmed();
        QString marked = name;
        QByteArray charset;
        if (VCardReader::takeQuotedPrintable(marked, &charset))
            name.replace(QLatin1Char(';'), QLatin1Char('-'));
        names.append(name);
    }
    names = numberedNames(names, [](const QString &name, bool) {
        return name.compare(QLatin1String("VERSION"), Qt::CaseInsensitive) == 0;
    });
    if (readNames)
        *readNames = vCardReadColumns(names);
    for (QString &name : names) {
        if (name.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0)
            name += QLatin1Char(' ');
    }
    return names;
}

// What a write of repeated property names says beside the renames: how a card whose value of a
// name is empty reads back.
QString repeatedPropertiesMessage(const QStringList &names)
{
    QStringList repeated;
    QSet<QString> seen;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (seen.contains(trimmed) && !repeated.contains(trimmed))
            repeated.append(trimmed);
        seen.insert(trimmed);
    }
    if (repeated.isEmpty())
        return QString();
    QStringList shown;
    for (const QString &name : repeated)
        shown.append(QStringLiteral("'%1'").arg(shownColumnName(name)));
    return QStringLiteral("Properties written more than once in a card: %1; Quarrow's vCard "
                          "reader reads a card's later values of a property into numbered "
                          "columns, and a value after an empty one into the empty one's column")
        .arg(shown.join(QStringLiteral(", ")));
}

} // namespace

QStringList headerKeys(const Dataset &dataset)
{
    QStringList keys = dataset.columnNames();
    if (!dataset.hasHeader()) {
        for (int c = 0; c < keys.size(); ++c)
            keys[c] = QStringLiteral("value%1").arg(c + 1);
    }
    return keys;
}

QString yamlQuote(const QString &text, int *changed, const EncodingCheck *encodable)
{
    const QString trimmed = text.trimmed();
    // Nothing after the colon reads back as null, not as an empty text.
    if (trimmed.isEmpty())
        return QStringLiteral("''");
    const YamlScan scan = scanForYaml(trimmed);
    QString quoted = scan.escaped || !holdsAll(encodable, trimmed)
                         ? yamlDoubleQuoted(trimmed, encodable)
                     : needsYamlQuotes(trimmed) ? yamlSingleQuoted(trimmed)
                                                : trimmed;
    if (scan.surrogate) {
        const int replaced = makeWritable(quoted, 0, UnwritableRule::Escaped);
        if (changed)
            *changed += replaced;
    }
    return quoted;
}

bool writeYaml(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
               const QString &encoding, int indentWidth, const QString &comment, int lineEnding,
               const WriteProgress &progress, QString *error, QString *message)
{
    if (!beginTextWrite(stream, encoding, byteOrderMark, error))
        return false;
    const QString t = lineEndingText(lineEnding);
    TextBlockSink sink(stream);
    QString &block = sink.text();
    UnwritableCount unwritable(UnwritableRule::Escaped);
    if (!comment.isEmpty()) {
        // A comment has no escapes: what YAML does not take is left out.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        for (QString line : comment.split(lineBreak)) {
            const int size = line.size();
            const auto kept = std::remove_if(line.begin(), line.end(), [](QChar c) {
                return c != QLatin1Char('\t') && isYamlEscaped(c.unicode());
            });
            line.truncate(int(kept - line.begin()));
            unwritable.add(size - line.size());
            block += QLatin1Char('#');
            const int start = block.size();
            block += line;
            unwritable.clean(block, start);
            block += t;
        }
    }
    const QStringList names = headerKeys(dataset);
    // A mapping holds a key once (readers keep the last of a repeated key's values).
    const QStringList uniqueKeys =
        numberedNames(names, [](const QString &, bool metBefore) { return metBefore; });
    QStringList keys = uniqueKeys;
    const QString indent(qMax(0, indentWidth), QLatin1Char(' '));
    // What a key changed counts once per row it is written in.
    QVector<int> keyChanges(keys.size(), 0);
    for (int c = 0; c < keys.size(); ++c) {
        QString key = yamlKey(keys.at(c), &sink.encoding());
        keyChanges[c] = makeWritable(key, 0, UnwritableRule::Escaped);
        // A key of more than 1024 characters cannot be a plain "key: value" (YAML readers look
        // that far for the colon): it is an explicit key, "? key" with ": value" below it.
        if (key.size() > MaxYamlImplicitKey)
            keys[c] = indent + QLatin1String("? ") + key + t + indent + QLatin1String(": ");
        else
            keys[c] = indent + key + QLatin1String(": ");
    }
    block += QLatin1String("---") + t;
    const int rows = dataset.rowCount();
    const int columns = dataset.columnCount();
    CellReader cells(dataset);
    struct Quoted {
        QString text;
        int changed = 0;
    };
    const EncodingCheck *encodable = sink.encoding().holdsAll() ? nullptr : &sink.encoding();
    EncodedCells quoted(cells, [encodable](const QString &text, int) {
        Quoted value;
        value.text = yamlQuote(text, &value.changed, encodable);
        return value;
    });
    for (int r = 0; r < rows; ++r) {
        reportRecordsEvery1000(progress, r, rows);
        cells.prefetchAhead(r);
        block += QLatin1Char('-');
        block += t;
        for (int c = 0; c < columns; ++c) {
            block += keys.at(c);
            const Quoted value = quoted.at(r, c);
            block += value.text;
            unwritable.add(value.changed + keyChanges.at(c));
            block += t;
        }
        sink.flushIfFull();
    }
    appendWriterMessage(message, renamedColumnsMessage(names, uniqueKeys));
    appendWriterMessage(message, unwritable.message(dataset, rows > 0, FormatYaml));
    appendWriterMessage(message, sink.unheldMessage(dataset, encoding, false, false));
    return endTextWrite(stream, sink, error);
}

bool writeVCard(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                const QString &encoding, int lineEnding, const WriteProgress &progress,
                QString *error, QString *message)
{
    if (!beginTextWrite(stream, encoding, byteOrderMark, error))
        return false;
    const QString t = lineEndingText(lineEnding);
    const QStringList names = headerKeys(dataset);
    QStringList readNames;
    const QStringList keys = vCardPropertyNames(names, &readNames);
    const QString repeated = repeatedPropertiesMessage(keys);
    const int rows = dataset.rowCount();
    const int columns = dataset.columnCount();
    TextBlockSink sink(stream);
    QString &block = sink.text();
    UnwritableCount unwritable(UnwritableRule::Text);
    CellReader cells(dataset);
    EncodedCells values(cells, [](const QString &text, int) { return vCardValue(text); });
    for (int r = 0; r < rows; ++r) {
        reportRecordsEvery1000(progress, r, rows);
        cells.prefetchAhead(r);
        block += QLatin1String("BEGIN:VCARD") + t + QLatin1String("VERSION:3.0") + t;
        for (int c = 0; c < columns; ++c) {
            const int start = block.size();
            block += keys.at(c);
            block += QLatin1Char(':');
            block += values.at(r, c);
            unwritable.clean(block, start);
            block += t;
        }
        block += QLatin1String("END:VCARD") + t;
        sink.flushIfFull();
    }
    appendWriterMessage(message, renamedColumnsMessage(names, readNames));
    appendWriterMessage(message, repeated);
    appendWriterMessage(message, unwritable.message(dataset, rows > 0, FormatVCard));
    appendWriterMessage(message, sink.unheldMessage(dataset, encoding, rows > 0, true));
    return endTextWrite(stream, sink, error);
}

bool YamlWriter::write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                       const WriteProgress &progress, QString *message, QString *error) const
{
    return writeYaml(stream, dataset, options.byteOrderMark, options.encoding, options.indentWidth,
                     options.comment, options.lineEnding, progress, error, message);
}

bool VCardWriter::write(QTextStream &stream, const Dataset &dataset,
                        const TextWriteOptions &options, const WriteProgress &progress,
                        QString *message, QString *error) const
{
    return writeVCard(stream, dataset, options.byteOrderMark, options.encoding, options.lineEnding,
                      progress, error, message);
}
