#pragma once

// The delimited-text parsers (quoted state machine, unquoted line splitting) with the
// delimiter guess.

#include "input/inputreader.h"
#include "input/readrowcollector.h"

#include <QChar>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TextBlocks;

// Parsers of delimited text. Both read the text from its start; progress(done) is called
// with the number of characters read after each block and returns false to stop reading
// there (Stop, or the memory limit); the rows read so far are then incomplete. They throw
// std::bad_alloc when a cell or the text is too big to hold, and ReadRowCollector::TooManyColumns.
namespace DelimitedText
{

using Progress = std::function<bool(qint64 charsRead)>;

// Largest cell the parsers build, in characters.
constexpr qint64 maxCellLength = qint64(1) << 28;

// The guess among comma, semicolon, pipe, caret, tab and unit separator over the first 4096
// characters: the most frequent, the earlier candidate on ties, comma when none occurs.
// message gets the information line naming the guess and the counts.
QChar guessDelimiter(TextBlocks &text, QString &message);

// A quoted field still open at the end of the text, which took in the rest of the text.
struct UnclosedQuote {
    bool found = false;
    qint64 line = 0;  // 1-based line of the opening quote
    qint64 lines = 0; // lines from that one to the end of the text
};

// What a parser passed: rows ended (ignored and empty ones included) and line breaks
// (outside quoted fields and inside finished ones).
struct ParseCounts {
    qint64 rows = 0;
    qint64 lines = 0;
};

// Double-quote quoting: a doubled quote inside quotes is one quote; delimiters and line
// ends inside quotes are text; CR LF, LF and a lone CR end a row elsewhere. An unbalanced
// quote makes the rest of the text one field, reported in unclosed (may be null).
void parseQuoted(TextBlocks &text, QChar delimiter, bool ignoreRepeatedDelimiters, int ignoredRows,
                 ReadRowCollector &rows, const Progress &progress,
                 UnclosedQuote *unclosed = nullptr, ParseCounts *counts = nullptr);

// Line by line, split on the delimiter; quotes are ordinary characters.
void parseUnquoted(TextBlocks &text, QChar delimiter, bool ignoreRepeatedDelimiters,
                   int ignoredRows, ReadRowCollector &rows, const Progress &progress,
                   ParseCounts *counts = nullptr);

} // namespace DelimitedText

// The reader of delimited text behind the table of readers: the delimiter from the context or
// guessed, quoted or unquoted parsing by the quoting option (a tab delimiter reads unquoted
// when Automatic), and the messages about empty and ragged rows.
class DelimitedReader : public InputReader
{
public:
    bool read(TextBlocks &text, const InputReadContext &context) const override;

    // Warnings about rows of differing widths: widths maps a width to (row count, 0-based
    // input row of its first row).
    static void reportRaggedRows(const InputReadContext &context,
                                 const QMap<int, QPair<qint64, qint64>> &widths);

private:
    // The messages about a read: an unclosed quote, empty rows ignored, ragged rows.
    static void reportRead(const InputReadContext &context,
                           const DelimitedText::UnclosedQuote &unclosed, int emptyRows,
                           const QMap<int, QPair<qint64, qint64>> &widths);
    bool readCollected(TextBlocks &text, const InputReadContext &context, QChar delimiter,
                       bool quoted) const;
};
