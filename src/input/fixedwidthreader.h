#pragma once

// The reader of fixed-width text: columns told apart by character positions, with widths
// given by the item or guessed from the lines.

#include "input/inputreader.h"

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

class FixedWidthReader : public InputReader
{
public:
    // pastedText: the text came from the clipboard; empty lines are then dropped without
    // being counted.
    explicit FixedWidthReader(bool pastedText) : m_pastedText(pastedText) {}

    bool read(TextBlocks &text, const InputReadContext &context) const override;

    // Splits the text into lines (LF, CR LF and CR end a line) and cuts them. False only
    // when memory ran out or the read was stopped.
    bool readFixedWidth(TextBlocks &text, const InputReadContext &context) const;
    // Chooses the widths and cuts every line into cells; always true unless stopped.
    static bool parseFixedWidth(const QStringList &lines, const InputReadContext &context);
    // The widths guessed from the lines; never empty when there was a line.
    static QList<int> guessFixedWidths(const QStringList &lines);

    // Sample lines kept for the layout dialog.
    static constexpr int maxSampleLines = 50;

private:
    bool m_pastedText;
};
