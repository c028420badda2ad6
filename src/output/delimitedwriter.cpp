#include "output/delimitedwriter.h"

#include "data/dataset.h"
#include "data/delimitedtext.h"
#include "data/enumerationsio.h"
#include "graph/node.h"

#include <QTextCodec>
#include <QTextStream>

#include <algorithm>

namespace
{

const QChar RecordSeparator(0x1E);
const QChar Quote(QLatin1Char('"'));

// One line of cells. The record separator, when it ends lines, counts as a line break
// inside cells: delimitedLine does not know it, so cells holding it are handled here.
QString recordLine(const QStringList &cells, QChar delimiter, int quoting, bool rsLineEnding,
                   int *changed)
{
    if (!rsLineEnding || std::none_of(cells.cbegin(), cells.cend(),
                                      [](const QString &c) { return c.contains(RecordSeparator); }))
        return delimitedLine(cells, delimiter, quoting, changed);

    QStringList out;
    out.reserve(cells.size());
    for (const QString &cell : cells) {
        if (!cell.contains(RecordSeparator)) {
            out << delimitedLine({cell}, delimiter, quoting, changed);
        } else if (quoting == OutputQuotingNever) {
            QString text = cell;
            text.replace(RecordSeparator, delimiterReplacement(delimiter));
            text = delimitedLine({text}, delimiter, quoting, nullptr);
            if (changed)
                ++*changed;
            out << text;
        } else {
            QString text = cell;
            text.replace(Quote, QStringLiteral("\"\""));
            out << Quote + text + Quote;
        }
    }
    return out.join(delimiter);
}

} // namespace

QTextCodec *outputCodecForName(const QString &encoding)
{
    const QString name = encoding.trimmed();
    if (name.isEmpty())
        return nullptr;
    return QTextCodec::codecForName(name.toLatin1());
}

QString unknownEncodingMessage(const QString &encoding)
{
    return QStringLiteral("Unknown encoding '%1'").arg(encoding);
}

bool writeDelimited(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                    const QString &encoding, int delimiter, QChar customDelimiter, int quoting,
                    int lineEnding, bool writeHeader, QString *message, Node *progressItem,
                    QString *error)
{
    QTextCodec *codec = outputCodecForName(encoding);
    if (!codec) {
        // Writing on with the stream's previous codec would turn characters into "?".
        if (error)
            *error = unknownEncodingMessage(encoding);
        return false;
    }
    stream.setCodec(codec);
    stream.setGenerateByteOrderMark(byteOrderMark);

    const QString terminator = lineEndingText(lineEnding);
    const bool rsLineEnding = lineEnding == LineEndingRecordSeparator;
    const QChar delimiterCharacter = delimiterChar(delimiter, customDelimiter);
    int changed = 0;

    if (writeHeader) {
        stream << recordLine(dataset.columnNames(), delimiterCharacter, quoting, rsLineEnding,
                             &changed)
               << terminator;
    }
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        if (progressItem)
            progressItem->reportProgress(r, rows, 1000, 0.0, 1.0);
        stream << recordLine(dataset.row(RowIndex(r)), delimiterCharacter, quoting, rsLineEnding,
                             &changed)
               << terminator;
    }

    if (changed > 0 && message) {
        *message = QStringLiteral(
                       "Delimiter, Line Feed or Carriage Return characters were found within "
                       "%1 unquoted data value(s). These have been replaced with '%2'. You may "
                       "want to use a 'Replace' transform to replace these characters or output "
                       "the file with 'Quoting' set to '%3'.")
                       .arg(changed)
                       .arg(delimiterReplacement(delimiterCharacter))
                       .arg(outputQuotingName(OutputQuotingAsNeeded));
    }
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        if (error)
            *error = QStringLiteral("Write error");
        return false;
    }
    return true;
}
