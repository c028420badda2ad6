/*
 * Counts the characters of a dataset per column and class, and keeps a few example rows for each.
 * classify turns one UTF-16 unit into class codes, and classMask packs them into a bit mask for
 * the scan. Dataset::characterStatistics walks the chosen rows with plain per-column arrays,
 * recording examples as it goes, and passes the sums to CharacterStatistics at the end. A
 * character usually belongs to several classes, so class counts overlap and do not add up to the
 * text length.
 */
#include "data/characterstatistics.h"

#include "data/dataset.h"
#include "data/enumerations.h"

#include <array>
#include <limits>
#include <vector>

CharacterStatistics::CharacterStatistics(int columnCount, int exampleCap)
    : m_counts(qMax(0, columnCount)), m_examples(qMax(0, columnCount)), m_exampleCap(exampleCap)
{
}

void CharacterStatistics::add(RowIndex row, int column, int charClass)
{
    if (column < 0 || column >= m_counts.size())
        return;
    // The index operator creates a missing entry at 0, so a class appears in the tables from its
    // first occurrence on.
    ++m_counts[column][charClass];
    ++m_totals[charClass];
    QList<RowIndex> &rows = m_examples[column][charClass];
    if (rows.size() < m_exampleCap && !rows.contains(row))
        rows.append(row);
}

void CharacterStatistics::addCount(int column, int charClass, qint64 amount)
{
    // Leaving on a zero amount also keeps classes that never occur out of the hashes, since the
    // index operator below would insert them.
    if (column < 0 || column >= m_counts.size() || amount <= 0)
        return;
    // The sum is formed in 64 bits before it is cut: 2147483000 plus 1000 becomes 2147483647 and
    // does not wrap to a negative number.
    auto saturated = [](int value, qint64 add) {
        return int(qMin<qint64>(qint64(value) + add, std::numeric_limits<int>::max()));
    };
    int &count = m_counts[column][charClass];
    count = saturated(count, amount);
    // The total is capped on its own, so once a limit is reached it can be smaller than the sum of
    // the column counts.
    int &total = m_totals[charClass];
    total = saturated(total, amount);
}

bool CharacterStatistics::addExample(RowIndex row, int column, int charClass)
{
    if (column < 0 || column >= m_examples.size())
        return false;
    QList<RowIndex> &rows = m_examples[column][charClass];
    // The linear search stays cheap because the list never grows beyond the cap.
    if (rows.size() >= m_exampleCap || rows.contains(row))
        return false;
    rows.append(row);
    return true;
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
    // Appending does no bounds check. classify adds at most four codes, for example punctuation,
    // dash, non-ASCII and extra for an en dash; a class added there must keep the sum within
    // eight.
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

// Appends the classes of one unit, the general one before the specific one. Surrogate halves fall
// to the default branch, so an emoji outside the Basic Multilingual Plane counts twice as
// CharOther, CharNonAscii and CharExtra.
void classify(QChar c, ClassBuffer &classes)
{
    const ushort code = c.unicode();
    switch (c.category()) {
    case QChar::Number_DecimalDigit:
        classes << CharDigit;
        break;
    case QChar::Separator_Space:
        // This category includes the no-break space U+00A0, which therefore counts as CharSpace
        // just like U+0020.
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
        // Typographic single quotes such as U+2019 are counted as CharQuote; only the ASCII one
        // below is CharApostrophe.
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
    // The limit is U+00FF, not U+007F, so an é (U+00E9) is not counted as CharNonAscii.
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

namespace
{

// Sizes the arrays indexed by class code, so CharExtra must remain the highest code.
constexpr int ClassCount = CharExtra + 1;
constexpr int ExampleCap = 3;

// Sets one bit per class, bit n for code n. The mask has 32 bits, so every class code must stay
// below 32.
quint32 classMask(QChar c)
{
    ClassBuffer buffer;
    classify(c, buffer);
    quint32 mask = 0;
    for (int i = 0; i < buffer.size; ++i)
        mask |= 1u << buffer.codes[i];
    return mask;
}

// The class masks of the first 256 code units, made once.
const std::array<quint32, 256> &latin1Masks()
{
    // A function-local static is initialised once even when several threads call at the same time,
    // and is only read afterwards.
    static const std::array<quint32, 256> masks = [] {
        std::array<quint32, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = classMask(QChar(ushort(c)));
        return table;
    }();
    return masks;
}

// Counters of one column. Characters below 256 are counted per code unit and turned into
// class counts once at the end; the classes of other characters and the space positions are
// counted directly, so the scan does no hash update per character.
struct ColumnCounters {
    std::array<qint64, 256> latin1{};
    std::array<qint64, ClassCount> classes{};
    // Classes whose example list is full.
    quint32 examplesFull = 0;
    std::array<quint8, ClassCount> exampleCounts{};
};

} // namespace

// A row listed twice is counted twice but serves as an example only once; rows outside the dataset
// are skipped.
CharacterStatistics Dataset::characterStatistics(const QList<RowIndex> &rows) const
{
    CharacterStatistics stats(m_columnCount, ExampleCap);
    const std::array<quint32, 256> &masks = latin1Masks();
    // Only CharSpace takes part in the position classes, so a leading tab is not a leading space.
    constexpr quint32 spaceBit = 1u << CharSpace;
    std::vector<ColumnCounters> counters(size_t(qMax(0, m_columnCount)));
    for (RowIndex row : rows) {
        if (row.value() < 0 || row.value() >= m_rowCount)
            continue;
        for (int column = 0; column < m_columnCount; ++column) {
            const QString &text = columnCells(ColumnIndex(column)).at(row.value());
            const int length = text.size();
            if (length == 0)
                continue;
            ColumnCounters &counter = counters[size_t(column)];
            const QChar *data = text.constData();
            quint32 cellMask = 0;
            bool previousSpace = false;
            for (int i = 0; i < length; ++i) {
                const ushort code = data[i].unicode();
                quint32 mask;
                if (code < 256) {
                    ++counter.latin1[code];
                    mask = masks[code];
                } else {
                    mask = classMask(data[i]);
                    // Each round handles the lowest set bit and then clears it: 10100 in binary
                    // gives class 2, then class 4, then stops. This must run before the position
                    // bits join the mask, or those would be counted twice.
                    for (quint32 bits = mask; bits; bits &= bits - 1)
                        ++counter.classes[size_t(__builtin_ctz(bits))];
                }
                const bool space = mask & spaceBit;
                if (space) {
                    quint32 extra = 0;
                    // A cell of three spaces gives one leading, two double and one trailing space.
                    // A cell of a single space counts as leading only, because the trailing test
                    // is reached only for i above 0.
                    if (i == 0) {
                        extra = 1u << CharLeadingSpace;
                    } else {
                        if (i == length - 1)
                            extra |= 1u << CharTrailingSpace;
                        if (previousSpace)
                            extra |= 1u << CharDoubleSpace;
                    }
                    for (quint32 bits = extra; bits; bits &= bits - 1)
                        ++counter.classes[size_t(__builtin_ctz(bits))];
                    mask |= extra;
                }
                // Gathers the classes of the whole cell, so examples are looked up once per cell
                // and not once per character.
                cellMask |= mask;
                previousSpace = space;
            }
            // A row is an example of each class it holds until the class's list is full.
            for (quint32 bits = cellMask & ~counter.examplesFull; bits; bits &= bits - 1) {
                const int charClass = __builtin_ctz(bits);
                // The counter moves only when the row was really appended, so a repeated row does
                // not fill the list early. Once the third example is in, the class bit is masked
                // out for the rest of the column.
                if (stats.addExample(row, column, charClass) &&
                    ++counter.exampleCounts[size_t(charClass)] >= ExampleCap)
                    counter.examplesFull |= 1u << charClass;
            }
        }
    }
    // Spreads the per-unit counts over their classes: 5 times 'a' adds 5 to CharLowercase and 5 to
    // CharExtra. The position classes are not in these masks and were counted during the scan.
    for (int column = 0; column < int(counters.size()); ++column) {
        ColumnCounters &counter = counters[size_t(column)];
        for (int code = 0; code < 256; ++code) {
            const qint64 amount = counter.latin1[size_t(code)];
            if (amount == 0)
                continue;
            for (quint32 bits = masks[size_t(code)]; bits; bits &= bits - 1)
                counter.classes[size_t(__builtin_ctz(bits))] += amount;
        }
        for (int charClass = 0; charClass < ClassCount; ++charClass)
            stats.addCount(column, charClass, counter.classes[size_t(charClass)]);
    }
    return stats;
}
