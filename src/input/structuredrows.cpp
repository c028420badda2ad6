/*
 * Takes readers that need the whole text at once through gathering it, reporting progress, filling
 * the dataset and wording a failure. gatherText() reports the first half of the progress and
 * progressOrStop() the second. A stop is a flag from the former but a Stopped exception from the
 * latter, which failureMessage() turns into a warning.
 */
#include "input/structuredrows.h"

#include "data/dataset.h"
#include "input/inputreader.h"
#include "input/readrowcollector.h"
#include "input/textblocks.h"

namespace StructuredRows
{

QString gatherText(TextBlocks &text, const InputReadContext &context, bool *stopped)
{
    *stopped = false;
    QString all;
    text.rewind();
    for (QStringView block = text.next(); !block.isEmpty(); block = text.next()) {
        all.append(block);
        // The first half of the progress range covers the reading of the text.
        if (!context.keepReading(text.charsRead() / 2)) {
            *stopped = true;
            return QString();
        }
    }
    // next() also returns an empty block on a fault, so the partial text is dropped here. An empty
    // input gives the same result, and only the TextBlocks tells which it was.
    if (text.foundNul() || text.hasError())
        return QString();
    return all;
}

void progressOrStop(const InputReadContext &context, double fraction)
{
    const qint64 expected = qMax<qint64>(1, context.expectedChars);
    // With 1000 characters expected, a fraction of 0.5 reports 500 + 250 = 750.
    const qint64 done = expected / 2 + qint64(qBound(0.0, fraction, 1.0) * (expected / 2));
    if (!context.keepReading(done))
        throw Stopped{};
}

void fill(Dataset &dataset, const QStringList &header, QList<QStringList> &rows,
          bool ignoreEmptyRows)
{
    const int width = header.size();
    if (ignoreEmptyRows) {
        QList<QStringList> kept;
        kept.reserve(rows.size());
        for (QStringList &row : rows) {
            if (!Dataset::isEmptyRow(row))
                kept.append(std::move(row));
        }
        rows.swap(kept);
    }
    // Without columns the rows have nowhere to go: they are dropped and the dataset is left
    // untouched.
    if (width == 0) {
        rows.clear();
        return;
    }
    dataset.setColumnCount(width);
    dataset.setHeader(header);
    dataset.appendInternedRows(std::move(rows), width);
}

QString stoppedMessage(const QString &name)
{
    return QStringLiteral("Stopped before '%1' was read completely").arg(name);
}

QString tooBigMessage(const QString &name)
{
    return QStringLiteral("'%1' is too big for Quarrow to read").arg(name);
}

QString tooManyColumnsMessage(const QString &name)
{
    return QStringLiteral("'%1' has more than %2 columns: not read")
        .arg(name)
        .arg(ReadRowCollector::maxColumns);
}

QString failureMessage(const QString &name)
{
    // The bare throw raises the exception being handled again so that its type picks the message;
    // with none being handled it would end the program.
    try {
        throw;
    } catch (const Stopped &) {
        return stoppedMessage(name);
    } catch (const std::bad_alloc &) {
        return tooBigMessage(name);
    } catch (const ReadRowCollector::TooManyColumns &) {
        return tooManyColumnsMessage(name);
    }
}

} // namespace StructuredRows
