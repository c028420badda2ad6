#pragma once

// The one interface of the readers of text input formats, and the table from a file format to
// its reader. Adding a format is one reader class, one row in inputreader.cpp and its options
// group.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Dataset;
class TextBlocks;
struct InputOptions;

// What a reader is given for one read of a file or of pasted text.
struct InputReadContext {
    Dataset *dataset = nullptr;
    const InputOptions *options = nullptr;
    // A Delimiter code; Custom uses customDelimiter.
    int delimiter = 0;
    QChar customDelimiter;
    // The file's native path or "Clipboard", as messages name it.
    QString name;
    // Characters the text is expected to hold, for progress.
    qint64 expectedChars = 0;
    // Called with the characters read so far; false stops the read (Stop, the memory limit).
    // Readers call it through keepReading(), which remembers the answer.
    std::function<bool(qint64 charsRead)> progress;
    std::function<void(const QString &line)> warning;
    std::function<void(const QStringList &lines)> info;
    // Fixed width: the item's widths (replaced by a guess) and its sample lines; may be null.
    QList<int> *fixedWidths = nullptr;
    QStringList *fixedWidthLines = nullptr;

    // Reports the characters read through progress; false once progress has said stop, and
    // from then on without asking it again.
    bool keepReading(qint64 charsRead) const;
    // keepReading() as a function, for the parsers that take one; valid while the context is.
    std::function<bool(qint64 charsRead)> keepReadingFunction() const;
    // Progress said stop: the read ends there, and what it read so far is no result.
    bool stopped() const { return m_stopped; }

private:
    mutable bool m_stopped = false;
};

class InputReader
{
public:
    virtual ~InputReader() = default;
    // Reads the whole text into context.dataset. False after a failure, which has been
    // reported through context.warning unless the text itself failed (a NUL character, a
    // read error: the caller names those); the dataset is then empty.
    virtual bool read(TextBlocks &text, const InputReadContext &context) const = 0;
    // True for a format whose writers fold long lines (a line break and a space or a tab
    // continue the line): a file's text is then unfolded before its bytes are decoded.
    virtual bool unfoldsLines() const { return false; }
};

// The reader of a format for a file (pastedText false) or for pasted text; null for a format
// without one (Excel is read through the workbook layer; YAML, HTML and Markdown are written,
// never read).
const InputReader *inputReaderFor(int fileFormat, bool pastedText);

// "Reading %1 input is not supported", for a format without a reader.
QString readerNotSupportedMessage(int fileFormat);
