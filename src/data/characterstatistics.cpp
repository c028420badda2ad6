#include "data/characterstatistics.h"

#include "data/dataset.h"
#include "data/enumerations.h"

CharacterStatistics::CharacterStatistics(int columnCount, int exampleCap)
    : m_counts(qMax(0, columnCount)), m_examples(qMax(0, columnCount)), m_exampleCap(exampleCap)
{
}

void CharacterStatistics::add(RowIndex row, int column, int charClass)
{
    if (column < 0 || column >= m_counts.size())
        return;
    ++m_counts[column][charClass];
    ++m_totals[charClass];
    QList<RowIndex> &rows = m_examples[column][charClass];
    if (rows.size() < m_exampleCap && !rows.contains(row))
        rows.append(row);
}

int CharacterStatistics::count(int column, int charClass) const
{
    if (column < 0 || column >= m_counts.size())
        return 0;
    return m_counts.at(column).value(charClass);
}

QList<RowIndex> CharacterStatistics::examples(int column, int charClass) const
{
    if (column < 0 || column >= m_examples.size())
        return {};
    return m_examples.at(column).value(charClass);
}

namespace
{

// A fixed buffer of class codes: the scan classifies every character, so it avoids a list
// allocation per character.
struct ClassBuffer {
    int codes[8];
    int size = 0;

    ClassBuffer &operator<<(int code)
    {
        codes[size++] = code;
        return *this;
    }
    bool contains(int code) const
    {
        for (int i = 0; i < size; ++i) {
            if (codes[i] == code)
                return true;
        }
        return false;
    }
};

void classify(QChar c, ClassBuffer &classes)
{
    const ushort code = c.unicode();
    switch (c.category()) {
    case QChar::Number_DecimalDigit:
        classes << CharDigit;
        break;
    case QChar::Separator_Space:
        classes << CharWhitespace << CharSpace;
        break;
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        classes << CharWhitespace;
        break;
    case QChar::Other_Control:
        if (code == 0x09)
            classes << CharWhitespace << CharTab;
        else if (code == 0x0A)
            classes << CharWhitespace << CharLineFeed;
        else if (code == 0x0D)
            classes << CharWhitespace << CharCarriageReturn;
        else if (c.isSpace())
            classes << CharWhitespace;
        else
            classes << CharOther;
        break;
    case QChar::Letter_Uppercase:
        classes << CharUppercase;
        break;
    case QChar::Letter_Lowercase:
        classes << CharLowercase;
        break;
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
        classes << CharPunctuation;
        break;
    case QChar::Punctuation_Dash:
        classes << CharPunctuation << CharDash;
        break;
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        classes << CharPunctuation << CharQuote;
        break;
    case QChar::Punctuation_Other:
        classes << CharPunctuation;
        switch (code) {
        case '"':
            classes << CharQuote;
            break;
        case '\'':
            classes << CharApostrophe;
            break;
        case ',':
            classes << CharComma;
            break;
        case '.':
            classes << CharDot;
            break;
        case '/':
            classes << CharForwardSlash;
            break;
        case ':':
            classes << CharColon;
            break;
        case ';':
            classes << CharSemicolon;
            break;
        case '\\':
            classes << CharBackSlash;
            break;
        default:
            break;
        }
        break;
    case QChar::Symbol_Math:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        classes << CharSymbol;
        break;
    case QChar::Symbol_Currency:
        classes << CharSymbol << CharCurrency;
        break;
    default:
        classes << CharOther;
        break;
    }
    if (code > 0xFF)
        classes << CharNonAscii;
    else if (code == 0)
        classes << CharNull;
    classes << CharExtra;
}

} // namespace

QList<int> charClassesOf(QChar c)
{
    ClassBuffer buffer;
    classify(c, buffer);
    QList<int> classes;
    for (int i = 0; i < buffer.size; ++i)
        classes << buffer.codes[i];
    return classes;
}

CharacterStatistics Dataset::characterStatistics(const QList<RowIndex> &rows) const
{
    CharacterStatistics stats(m_columnCount, 3);
    for (RowIndex row : rows) {
        if (row.value() < 0 || row.value() >= m_rows.size())
            continue;
        const QStringList &cells = m_rows.at(row.value());
        // A row wider than the column count (only possible through an unfitted append) is
        // counted up to the columns the record has.
        const int columns = qMin(cells.size(), m_columnCount);
        for (int column = 0; column < columns; ++column) {
            const QString &text = cells.at(column);
            const int length = text.size();
            bool previousSpace = false;
            for (int i = 0; i < length; ++i) {
                ClassBuffer classes;
                classify(text.at(i), classes);
                const bool space = classes.contains(CharSpace);
                if (space && i == 0) {
                    classes << CharLeadingSpace;
                } else if (space) {
                    if (i == length - 1)
                        classes << CharTrailingSpace;
                    if (previousSpace)
                        classes << CharDoubleSpace;
                }
                for (int k = 0; k < classes.size; ++k)
                    stats.add(row, column, classes.codes[k]);
                previousSpace = space;
            }
        }
    }
    return stats;
}
