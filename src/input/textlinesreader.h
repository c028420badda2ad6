#pragma once

// The reader of plain text input: every line is a row of one cell.

#include "input/inputreader.h"

class TextLinesReader : public InputReader
{
public:
    bool read(TextBlocks &text, const InputReadContext &context) const override;
    // The reading itself, as read() does it.
    static bool readTextLines(TextBlocks &text, const InputReadContext &context);
};
