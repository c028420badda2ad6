/*
 * Splits decoded text into lines and hands each to a row collector as a row of one cell.
 * Characters gather in one string, across block edges if need be, until a line break ends the row.
 * A stop, a refused NUL, a read error or exhausted memory discards the rows, clears the dataset
 * and returns false.
 */
#include "input/textlinesreader.h"

#include "data/dataset.h"
#include "input/inputoptions.h"
#include "input/readrowcollector.h"
#include "input/structuredrows.h"
#include "input/textblocks.h"

#include <new>

bool TextLinesReader::read(TextBlocks &text, const InputReadContext &context) const
{
    return readTextLines(text, context);
}

bool TextLinesReader::readTextLines(TextBlocks &text, const InputReadContext &context)
{
    const InputOptions &options = *context.options;
    Dataset &dataset = *context.dataset;
    ReadRowCollector rows(dataset, options.trimWhitespace, options.simplifyWhitespace,
                          options.ignoreEmptyRows);
    qint64 row = 0;
    QString current;
    // Lives outside the block loop so that a CR LF split between two blocks is still one break:
    // "a\r\n\nb" gives "a", an empty line and "b".
    bool afterCr = false;
    auto endLine = [&]() {
        // Skipped lines are numbered too: with ignoredRows at 2, the first line kept is row 2.
        rows.setSkipping(row < options.ignoredRows);
        rows.addCell(current.constData(), current.size());
        rows.endRow(row);
        ++row;
        current.clear();
    };
    try {
        text.rewind();
        for (QStringView block = text.next(); !block.isEmpty(); block = text.next()) {
            for (const QChar c : block) {
                const ushort u = c.unicode();
                if (u == '\n' && afterCr) {
                    afterCr = false;
                    continue;
                }
                afterCr = u == '\r';
                if (u == '\n' || u == '\r') {
                    endLine();
                    continue;
                }
                current.append(c);
            }
            rows.endBlock();
            if (!context.keepReading(text.charsRead()))
                break;
        }
        // A last line without a break still becomes a row; text ending in a break adds none.
        if (!current.isEmpty())
            endLine();
        // An empty block means the end or a fault alike, so the flags must be checked before
        // finishing.
        if (context.stopped() || text.foundNul() || text.hasError()) {
            rows.discard();
            dataset.clear();
            if (context.stopped())
                context.warning(StructuredRows::stoppedMessage(context.name));
            return false;
        }
        rows.finish();
    } catch (const std::bad_alloc &) {
        rows.discard();
        dataset.clear();
        context.warning(StructuredRows::tooBigMessage(context.name));
        return false;
    }
    if (rows.emptyRowCount() > 0)
        context.info({QStringLiteral("%1 empty row(s) ignored").arg(rows.emptyRowCount())});
    return true;
}
