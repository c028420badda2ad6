#pragma once

// Appending lines of delimited text to a buffer, for writers of many rows.

#include "data/compactcolumn.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// Builds delimited lines with the rules of delimitedLine() (delimitedtext.h) straight into a
// caller's buffer: no list or string per cell, and the characters that make a cell quoted
// (or replaced, with quoting Never) are looked up in a table made once. A text file cannot
// hold NUL (readers take it for binary) nor a lone surrogate (no encoding holds one): NUL is
// left out and a lone surrogate written as U+FFFD, each counted in *unwritable (may be null).
class DelimitedLineBuilder
{
public:
    // quoting is an OutputQuoting code (as delimitedLine). With recordSeparatorBreaks, U+001E
    // inside a cell counts as a line break: the cell is quoted, or with Never has it replaced
    // by delimiterReplacement like CR and LF. With quoteLoneEmptyCell a line of one empty
    // cell is written as two quotes (unless quoting is Never), so that it is not an empty
    // line, which readers skip.
    DelimitedLineBuilder(QChar delimiter, int quoting, bool recordSeparatorBreaks = false,
                         bool quoteLoneEmptyCell = false);

    // Appends the cells joined with the delimiter to out (no line end) and adds to *changed
    // (may be null) the number of cells altered by quoting Never.
    void append(QString &out, const QStringList &cells, int *changed = nullptr,
                int *unwritable = nullptr) const;

    // A line whose UTF-8 bytes (or characters) may pass MaxLineBytes is not appended whole
    // (appendUtf8 returns false): the writer sends it out cell by cell (appendCellUtf8,
    // appendCell), so that no buffer has to hold more than its largest cell. A cell whose
    // bytes, quoted, pass MaxCellBytes cannot be held in one buffer at all (a buffer holds at
    // most 2 GB): judged by the UTF-8 bytes it takes (appendCellUtf8), or by its UTF-16 units
    // (appendCell, for the other encodings, which a codec converts piece by piece).
    static constexpr qint64 MaxLineBytes = qint64(1) << 26;
    static constexpr qint64 MaxCellBytes = qint64(1) << 30;
    // Other limits than those, for tests; 0 restores a default.
    void setLimits(qint64 lineBytes, qint64 cellBytes);
    qint64 maxLineBytes() const { return m_maxLineBytes; }

    // append() encoding the line in UTF-8 into out, with lineEnd (UTF-8 bytes) after it. The
    // bytes are those of append() followed by QString::toUtf8(). False (nothing appended) for
    // a line over MaxLineBytes.
    bool appendUtf8(QByteArray &out, const QStringList &cells, const QByteArray &lineEnd,
                    int *changed = nullptr, int *unwritable = nullptr) const;

    // One cell of a line too large to append whole (see MaxLineBytes), preceded by the delimiter
    // unless it is the line's first. False (nothing appended) for a cell too large to hold.
    bool appendCell(QString &out, const QString &cell, bool first, int *changed = nullptr,
                    int *unwritable = nullptr) const;

    // append() and appendUtf8() for one row of a table held by column, without a list:
    // columns[i] points at the first cell of column i (of count columns), and the line is
    // made of cell `row` of each.
    void append(QString &out, const QString *const *columns, int count, int row,
                int *changed = nullptr, int *unwritable = nullptr) const;
    bool appendUtf8(QByteArray &out, const QString *const *columns, int count, int row,
                    const QByteArray &lineEnd, int *changed = nullptr,
                    int *unwritable = nullptr) const;
    // appendUtf8() for a line whose count cells are read from compact columns.
    bool appendUtf8(QByteArray &out, const CompactText *cells, int count, const QByteArray &lineEnd,
                    int *changed = nullptr, int *unwritable = nullptr) const;
    // The same for `lines` lines, their cells one line after another in cells: appends lines
    // until out holds budget bytes or more, or up to a line over MaxLineBytes, and returns how
    // many it appended.
    int appendUtf8(QByteArray &out, const CompactText *cells, int count, int lines,
                   const QByteArray &lineEnd, qint64 budget, int *changed = nullptr,
                   int *unwritable = nullptr) const;

    // One cell of a line too large to append whole, preceded by the delimiter unless it is the
    // line's first: the cells of such a line are never a lone empty cell. False (nothing
    // appended) for a cell over MaxCellBytes.
    bool appendCellUtf8(QByteArray &out, const QString &cell, bool first, int *changed = nullptr,
                        int *unwritable = nullptr) const;
    bool appendCellUtf8(QByteArray &out, const CompactText &cell, bool first,
                        int *changed = nullptr, int *unwritable = nullptr) const;

private:
    // Whether c makes a cell quoted (or, with Never, is replaced).
    bool isSpecial(char16_t c) const { return c < 128 ? m_ascii[c] : c == m_delimiter; }
    bool isLoneEmptyCell(int count, bool firstIsEmpty) const;
    // The lines of both kinds of row: cellAt(i) gives cell i of count.
    template <typename CellAt>
    void appendLine(QString &out, int count, const CellAt &cellAt, int *changed,
                    int *unwritable) const;
    template <typename CellAt>
    bool appendLineUtf8(QByteArray &out, int count, const CellAt &cellAt, const QByteArray &lineEnd,
                        int *changed, int *unwritable) const;
    template <typename Cell>
    bool appendOneCellUtf8(QByteArray &out, const Cell &cell, bool first, int *changed,
                           int *unwritable) const;
    // The most bytes such a line takes, and the line written from p on (returning its end).
    template <typename CellAt>
    qint64 lineBoundUtf8(int count, const CellAt &cellAt, const QByteArray &lineEnd) const;
    template <typename CellAt>
    char *putLineUtf8(char *p, int count, const CellAt &cellAt, const QByteArray &lineEnd,
                      int *changed, int *unwritable) const;
    void appendCell(QString &out, const QString &cell, int *changed, int *unwritable) const;
    // Writes the cell's bytes from p on (room for 3 bytes per character and 2 quotes) and
    // returns the end.
    char *putCellUtf8(char *p, const QString &cell, int *changed, int *unwritable) const;
    char *putCellUtf8(char *p, const CompactText &cell, int *changed, int *unwritable) const;
    // The cell's characters: UTF-16 units or Latin-1 bytes.
    template <typename Char>
    char *putCharsUtf8(char *p, const Char *text, int size, int *changed, int *unwritable) const;
    // Copies the characters at the start of text to q up to the first that is not plain
    // (special, or above ASCII); returns how many. Latin-1 bytes go 16 at a time where the
    // processor can (copyPlainBlocks), which may write up to 15 bytes past them, into the room
    // a line's bound keeps for that.
    template <typename Char> int copyPlainStart(char *q, const Char *text, int size) const;
    int copyPlainBlocks(char *q, const uchar *text, int size) const;

    char16_t m_delimiter;
    char16_t m_replacement;
    bool m_never;
    bool m_always;
    bool m_quoteLoneEmptyCell;
    bool m_ascii[128];
    // The ASCII characters m_ascii marks, as bytes (the first repeated to fill the six).
    char m_specialBytes[6];
    QByteArray m_delimiterUtf8;
    qint64 m_maxLineBytes = MaxLineBytes;
    qint64 m_maxCellBytes = MaxCellBytes;
};
