#pragma once

// Writing a dataset as delimited text (CSV, TSV or any other single-character delimiter).

#include "output/outputwriter.h"

#include <QChar>
#include <QString>

class Node;

// Writes the whole dataset to the stream and flushes it: the header line first when
// options.writeHeader is set (Dataset::columnNames), then one line per row, every line ending
// in the terminator of options.lineEnding (Automatic and unknown codes: CR LF). The stream gets
// the codec of options.encoding and the byte order mark flag (Qt writes a mark only for UTF
// codecs, before the first character). options.delimiter is a Delimiter code (Custom uses
// customDelimiter), options.quoting an OutputQuoting code. With the record separator line
// ending, a cell holding U+001E is quoted (As needed) or has it replaced (Never) like CR and
// LF. A line of one empty cell (a one-column dataset) is written as two quotes unless quoting
// is Never, so that it does not become an empty line, which readers skip. UTF-8 is encoded
// here, block by block, and goes to the stream's device directly (the stream's own buffer is
// flushed first).
//
// message (may be null) receives the warning about the cells whose delimiters or line breaks
// were replaced with quoting Never; it is left untouched when nothing was replaced.
// progress (may be empty) is called every 1000 rows.
//
// Returns false, writing nothing, when the encoding is unknown (error, may be null, gets
// unknownEncodingMessage) and when the stream reports a write error after the flush
// (error gets "Write error"). The file behind the stream is the caller's to check as well.
bool writeDelimited(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                    QString *message, const WriteProgress &progress, QString *error = nullptr);

// The same with the options one by one and an item (may be null) that gets reportProgress.
bool writeDelimited(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                    const QString &encoding, int delimiter, QChar customDelimiter, int quoting,
                    int lineEnding, bool writeHeader, QString *message, Node *progressItem,
                    QString *error = nullptr);

// With UTF-8, a table of at least minRows rows is encoded on several threads, batchRows rows
// per batch, the batches written in order: on the cores that other processes leave idle, or
// on every core once the sizes were set here. Tests set small sizes so that short tables
// take that path; 0 restores a default.
void setDelimitedWriterBatches(int minRows, int batchRows);
// The bytes past which a line is written cell by cell, a cell is too large to write, and a
// batch on a thread leaves its rest to the writing thread (DelimitedLineBuilder::setLimits):
// tests set small ones so that short rows take those paths; 0 restores a default.
void setDelimitedWriterLimits(qint64 lineBytes, qint64 cellBytes, qint64 batchBytes);

// The writer of delimited text behind the table of writers.
class DelimitedWriter : public OutputWriter
{
public:
    bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
               const WriteProgress &progress, QString *message, QString *error) const override;
};
