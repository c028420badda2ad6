#pragma once

// Reading a large delimited file on several threads: the file is cut into parts at row
// starts, each part is decoded, split and collected on its own thread, and the parts' rows
// are joined in file order into the very dataset a single pass gives.

#include "input/delimitedreader.h"

#include <QChar>
#include <QMap>
#include <QPair>

#include <functional>

class Dataset;
class TextBlocks;

class ChunkedDelimitedReader
{
public:
    // How the text is parsed: the options of the single pass.
    struct Parse {
        QChar delimiter;
        bool quoted = true;
        bool ignoreRepeatedDelimiters = false;
        int ignoredRows = 0;
        bool trim = false;
        bool simplify = false;
        bool ignoreEmptyRows = false;
    };

    // What a read gave. NotTried: the text is read by the single pass instead (nothing was
    // changed). TextFault: the fault (a NUL, a read error) was handed to the text, which
    // reports it as a single pass does. The other faults are those of a single pass;
    // tooManyColumnsRow is the 0-based input row of the row that was too wide.
    struct Result {
        enum Outcome { NotTried, Read, Stopped, TextFault, TooBig, TooManyColumns };
        Outcome outcome = NotTried;
        qint64 tooManyColumnsRow = 0;
        DelimitedText::UnclosedQuote unclosed;
        int emptyRows = 0;
        // As ReadRowCollector::widths().
        QMap<int, QPair<qint64, qint64>> widths;
    };

    // Reads the text into dataset (rows appended as ReadRowCollector::finish() does; equal
    // texts share one buffer within a part, not across parts) when it
    // is a file of at least the minimum size in an encoding whose parts decode on their own
    // (UTF-8 and single-byte encodings) with an ASCII delimiter; otherwise NotTried. progress
    // is called on this thread only, about every 40 ms, with the bytes parsed so far; false
    // stops the read (Stopped). On any outcome but Read the dataset is unchanged.
    static Result read(TextBlocks &text, const Parse &parse, Dataset &dataset,
                       const std::function<bool(qint64 done)> &progress);

    // Files smaller than minFileBytes are read by the single pass; parts are about
    // partBytes long. Tests set small sizes so that short texts are read in parts (also on
    // one core); 0 restores the defaults (files of 8 MB and more, one part per core of at
    // least 1 MB, and only with several cores).
    static void setSizes(qint64 minFileBytes, qint64 partBytes);
};
