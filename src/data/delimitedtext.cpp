#include "data/delimitedtext.h"

#include "data/dataset.h"
#include "data/delimitedlinebuilder.h"
#include "data/enumerationsio.h"
#include "data/textutils.h"

#include <QTextStream>

namespace
{

// States of the delimited-text reader.
enum ParseState : int {
    Start = 0,
    Unquoted = 1,
    QuoteOpened = 2,
    Quoted = 3,
    QuoteInQuoted = 4,
    AfterDelimiter = 5,
    AfterLineEnd = 6
};

// Character classes: delimiter, double quote, record end, other.
enum CharClassIndex : int { ClassDelimiter = 0, ClassQuote, ClassLineEnd, ClassOther };

// Next state by current state (row) and character class (column).
constexpr int Transitions[7][4] = {
    {AfterDelimiter, QuoteOpened, AfterLineEnd, Unquoted},  // Start
    {AfterDelimiter, Unquoted, AfterLineEnd, Unquoted},     // Unquoted
    {Quoted, QuoteInQuoted, Quoted, Quoted},                // QuoteOpened
    {Quoted, QuoteInQuoted, Quoted, Quoted},                // Quoted
    {AfterDelimiter, Quoted, AfterLineEnd, Quoted},         // QuoteInQuoted
    {AfterDelimiter, QuoteOpened, AfterLineEnd, Unquoted},  // AfterDelimiter
    {AfterDelimiter, QuoteOpened, AfterLineEnd, Unquoted}}; // AfterLineEnd

constexpr int ChunkSize = 2048;
constexpr int FieldReserve = 256;

} // namespace

QChar delimiterReplacement(QChar delimiter)
{
    return delimiter == QLatin1Char(' ') ? QLatin1Char('_') : QLatin1Char(' ');
}

QString delimitedLine(const QStringList &cells, QChar delimiter, int quoting, int *changed)
{
    QString out;
    DelimitedLineBuilder(delimiter, quoting).append(out, cells, changed);
    return out;
}

Dataset::Dataset(QTextStream &stream, QChar delimiter, int skipRows, bool trim,
                 bool flattenWhitespace, bool ignoreEmptyRows)
{
    stream.seek(0);
    QString field;
    field.reserve(FieldReserve);
    QStringList fields;
    qint64 recordsEnded = 0;
    int state = Start;

    // Moves the field into the record; the copy is sized to the text so that stored cells do
    // not keep the reserved buffer, which stays with the field for the next one.
    const auto takeField = [&field, &fields]() {
        fields.append(QString(field.constData(), field.size()));
        field.resize(0);
    };

    for (;;) {
        QString chunk = stream.read(ChunkSize);
        if (chunk.isEmpty())
            break;
        // Keep a CR LF pair within one chunk.
        while (chunk.endsWith(QLatin1Char('\r')) && !stream.atEnd()) {
            const QString more = stream.read(1);
            if (more.isEmpty())
                break;
            chunk += more;
        }
        const int size = chunk.size();
        for (int i = 0; i < size; ++i) {
            const QChar c = chunk.at(i);
            int charClass = ClassOther;
            if (c == delimiter) {
                charClass = ClassDelimiter;
            } else if (c == QLatin1Char('"')) {
                charClass = ClassQuote;
            } else if (c == QLatin1Char('\n')) {
                charClass = ClassLineEnd;
            } else if (c == QLatin1Char('\r')) {
                if (i + 1 < size && chunk.at(i + 1) == QLatin1Char('\n'))
                    continue; // the LF that follows ends the record
                charClass = ClassLineEnd;
            }
            state = Transitions[state][charClass];
            switch (state) {
            case Unquoted:
            case Quoted:
                field.append(c);
                break;
            case QuoteOpened:
                field.resize(0);
                break;
            case AfterDelimiter:
                takeField();
                break;
            case AfterLineEnd:
                takeField();
                if (recordsEnded >= skipRows)
                    appendParsedRow(fields, trim, flattenWhitespace, ignoreEmptyRows);
                ++recordsEnded;
                fields.clear();
                break;
            default:
                break;
            }
        }
    }

    // End of input inside a record: its last field counts even when empty ("a,b," has three
    // fields, as does "a,b,\n"). An unterminated quoted field ends with the text read so far.
    if (state != Start && state != AfterLineEnd)
        takeField();
    if (!fields.isEmpty() && recordsEnded >= skipRows)
        appendParsedRow(fields, trim, flattenWhitespace, ignoreEmptyRows);
}

void Dataset::appendParsedRow(QStringList fields, bool trim, bool flattenWhitespace,
                              bool ignoreEmptyRows)
{
    if (trim || flattenWhitespace) {
        for (QString &text : fields) {
            if (trim)
                text = text.trimmed();
            if (flattenWhitespace)
                whitespaceToSpaces(text);
        }
    }
    if (ignoreEmptyRows && isEmptyRow(fields))
        return;
    if (fields.size() > m_columnCount)
        setColumnCount(fields.size());
    appendRow(fields, true);
}
