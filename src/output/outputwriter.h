#pragma once

// The one interface of the writers of text output formats, and the table from a file format to
// its writer. Adding a format is one writer class, one row in outputwriter.cpp and its options
// group.

#include "data/enumerationsio.h"

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class Dataset;
class QTextStream;
struct OutputOptions;

// The options every text writer is given.
struct TextWriteOptions {
    bool byteOrderMark = false;
    QString encoding = QStringLiteral("UTF-8");
    // A Delimiter code; Custom uses customDelimiter.
    int delimiter = DelimiterComma;
    QChar customDelimiter = QLatin1Char('*');
    // An OutputQuoting code.
    int quoting = OutputQuotingAsNeeded;
    // A LineEnding code other than Automatic.
    int lineEnding = LineEndingWindows;
    bool writeHeader = true;
    // Column index -> JsonType, for the writers of typed values.
    QMap<int, JsonType> jsonTypes;
    // Spaces per nesting level (HTML, JSON, XML, YAML).
    int indentWidth = 2;
    // The file comment with its variables expanded; empty writes none.
    QString comment;
    // The HTML page title.
    QString title;
    // Out (may be null): the JSON values that missed their type, counted, and the first five
    // described.
    int *issueCount = nullptr;
    QStringList *issues = nullptr;
    // Every option of the output item, for the options of the writer's own format (may be
    // null).
    const OutputOptions *itemOptions = nullptr;
};

// Called with the rows written so far and the rows in all.
using WriteProgress = std::function<void(qint64 done, qint64 total)>;

class OutputWriter
{
public:
    virtual ~OutputWriter() = default;
    // Writes the whole dataset to the stream and flushes it. message (may be null) gets a
    // warning about changed cells, left untouched when there is none. False, with error (may
    // be null) set, when the write fails.
    virtual bool write(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                       const WriteProgress &progress, QString *message, QString *error) const = 0;
};

// The writer of a text format; null for a format without one (and for Excel, written by
// the output item itself).
const OutputWriter *outputWriterFor(int fileFormat);

// "Writing %1 files is not supported", for a format without a writer.
QString writerNotSupportedMessage(int fileFormat);
