/*
 * Turns text into dataset rows by cutting each line at fixed character positions. The blocks are
 * first joined into a complete list of lines, because guessing the column widths needs lines to
 * compare before any cell is cut. The widths come from the caller, the options or the guess, and
 * the cells then pass through a row collector into the dataset. A read that is stopped or fails
 * empties the dataset, so no partial rows remain.
 */
#include "input/fixedwidthreader.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "input/inputnode.h"
#include "input/inputoptions.h"
#include "input/readrowcollector.h"
#include "input/structuredrows.h"
#include "input/textblocks.h"

#include <QHash>
#include <QMap>

#include <new>

namespace
{

// Lines read from the blocks; a line ends at LF, CR LF or a lone CR.
QStringList splitIntoLines(TextBlocks &text, bool dropEmpty, int *dropped,
                           const InputReadContext &context)
{
    QStringList lines;
    QString current;
    bool afterCr = false;
    auto endLine = [&]() {
        // With dropEmpty set, a line with no characters is counted instead of stored, so later
        // line indexes don't include it. A line of spaces is still stored.
        if (current.isEmpty() && dropEmpty)
            ++*dropped;
        else
            lines.append(current);
        current.clear();
    };
    text.rewind();
    for (QStringView block = text.next(); !block.isEmpty(); block = text.next()) {
        qsizetype start = 0;
        for (qsizetype i = 0; i < block.size(); ++i) {
            const ushort c = block.at(i).unicode();
            if (c != '\n' && c != '\r')
                continue;
            current.append(block.mid(start, i - start));
            start = i + 1;
            // Only the first character of a block needs afterCr; elsewhere the previous character
            // is in the same block. The CR has already ended the line, so ending it again here
            // would add an empty one.
            if (c == '\n' && afterCr && i == 0 && current.isEmpty()) {
                // The LF of a CR LF pair split over two blocks.
                afterCr = false;
                continue;
            }
            if (c == '\n' && i > 0 && block.at(i - 1).unicode() == '\r') {
                afterCr = false;
                continue;
            }
            endLine();
            afterCr = c == '\r';
        }
        // The unfinished tail is carried into the next block: "ab" followed by "c\n" gives the one
        // line "abc".
        current.append(block.mid(start));
        // Text after the last line end means a LF opening the next block is a line end of its own.
        if (start < block.size())
            afterCr = false;
        if (!context.keepReading(text.charsRead()))
            break;
    }
    // Stores a last line that has no line end. Text that does end in one gets no extra empty line.
    if (!current.isEmpty())
        endLine();
    return lines;
}

} // namespace

bool FixedWidthReader::read(TextBlocks &text, const InputReadContext &context) const
{
    return readFixedWidth(text, context);
}

bool FixedWidthReader::readFixedWidth(TextBlocks &text, const InputReadContext &context) const
{
    const InputOptions &options = *context.options;
    try {
        int dropped = 0;
        const QStringList lines = splitIntoLines(text, options.ignoreEmptyRows, &dropped, context);
        // Checked before parsing, because splitting also returns the lines gathered so far when it
        // was stopped. Only a stop is warned about here.
        if (context.stopped() || text.foundNul() || text.hasError()) {
            context.dataset->clear();
            if (context.stopped()) {
                context.warning(
                    QStringLiteral("Stopped before '%1' was read completely").arg(context.name));
            }
            return false;
        }
        if (!parseFixedWidth(lines, context))
            return false;
        if (dropped > 0 && !m_pastedText)
            context.info({QStringLiteral("%1 empty row(s) ignored").arg(dropped)});
    } catch (const std::bad_alloc &) {
        // Also reached from parseFixedWidth, which cleans up and rethrows.
        context.dataset->clear();
        context.warning(QStringLiteral("'%1' is too big for Quarrow to read").arg(context.name));
        return false;
    }
    return true;
}

bool FixedWidthReader::parseFixedWidth(const QStringList &lines, const InputReadContext &context)
{
    const InputOptions &options = *context.options;
    QStringList sample;
    // Cleared before the early return, so that empty input leaves no sample from an earlier read.
    if (context.fixedWidthLines)
        context.fixedWidthLines->clear();
    if (lines.isEmpty())
        return true;
    // Widths passed in the context take precedence over those in the options.
    QList<int> widths = context.fixedWidths ? *context.fixedWidths : options.fixedWidths;
    // Manual mode without widths is guessed too, but without the message. The guess is handed back
    // through the context when it has a place for it.
    if (options.fixedWidthsMode == FixedWidthAutomatic || widths.isEmpty()) {
        widths = guessFixedWidths(lines);
        if (context.fixedWidths)
            *context.fixedWidths = widths;
        if (options.fixedWidthsMode == FixedWidthAutomatic) {
            context.info({QStringLiteral("Columns=Automatic guesses %1 columns, set 'Columns' "
                                         "option to '%2' to change")
                              .arg(widths.size())
                              .arg(fixedWidthModeName(FixedWidthManual))});
        }
    }

    Dataset &dataset = *context.dataset;
    ReadRowCollector rows(dataset, options.trimWhitespace, options.simplifyWhitespace,
                          options.ignoreEmptyRows);
    qint64 kept = 0;
    const int count = lines.size();
    try {
        for (int i = 0; i < count; ++i) {
            if (i % 1000 == 0 &&
                !context.keepReading(qint64(double(i) / count * context.expectedChars))) {
                rows.discard();
                dataset.clear();
                context.warning(
                    QStringLiteral("Stopped before '%1' was read completely").arg(context.name));
                return false;
            }
            if (i < options.ignoredRows)
                continue;
            const QString &line = lines.at(i);
            const qsizetype length = line.size();
            qsizetype position = 0;
            // Every line yields one cell per width. With widths 5, 3 and 4, a line of 7 characters
            // gives cells of 5 and 2 characters and an empty one. Characters beyond the last width
            // are not read.
            for (int width : qAsConst(widths)) {
                if (position < length) {
                    const qsizetype take = qMin<qsizetype>(width, length - position);
                    rows.addCell(line.constData() + position, take);
                } else {
                    rows.addCell(nullptr, 0);
                }
                position += width;
            }
            // A rise in the collector's count shows that endRow took this row as empty, so it
            // stays out of the sample and the total.
            const int emptyBefore = rows.emptyRowCount();
            rows.endRow(i);
            if (rows.emptyRowCount() != emptyBefore)
                continue;
            if (sample.size() < maxSampleLines)
                sample.append(line);
            ++kept;
        }
        rows.finish();
    } catch (const ReadRowCollector::TooManyColumns &) {
        rows.discard();
        dataset.clear();
        context.warning(StructuredRows::tooManyColumnsMessage(context.name));
        return false;
    } catch (...) {
        // The rows are discarded before the exception travels on, so the caller finds an empty
        // dataset whatever was thrown.
        rows.discard();
        dataset.clear();
        throw;
    }
    dataset.setColumnCount(widths.size());
    // The extra entry tells how many kept rows the sample leaves out.
    if (kept > sample.size())
        sample.append(QStringLiteral("(+%1 more rows)").arg(kept - sample.size()));
    if (context.fixedWidthLines)
        *context.fixedWidthLines = sample;
    return true;
}

// Groups of lines each propose a list of column starts. The most frequent number of columns is
// chosen first, then the most frequent list having that number.
QList<int> FixedWidthReader::guessFixedWidths(const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    QStringList kept;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            kept.append(line);
    }
    if (kept.size() > 20) {
        // The limit counts blank lines too. For 30 lines, none blank, it is 27, so the last three
        // are left out; from 223 lines on it stays at 200.
        const int limit = int(qMin(200.0, 0.9 * lines.size()));
        kept.removeLast();
        while (kept.size() > limit)
            kept.removeLast();
    }
    // Measured after the cut, so a long line that was left out doesn't widen the last column.
    int lineLength = 0;
    for (const QString &line : qAsConst(kept))
        lineLength = qMax(lineLength, int(line.size()));

    const int groupSize = kept.size() < 11 ? 2 : kept.size() < 51 ? 5 : 10;
    const QList<QStringList> groups = InputNode::groupLines(kept, groupSize);
    QList<QList<int>> starts;
    QMap<int, int> countVotes;
    for (const QStringList &group : groups) {
        starts.append(InputNode::columnBoundaries(group, lineLength));
        ++countVotes[starts.last().size()];
    }
    int bestCount = 0;
    for (int votes : qAsConst(countVotes))
        bestCount = qMax(bestCount, votes);
    // Column counts that tie for the most votes all stay in. Groups without boundaries vote as
    // well, and if they alone win, the whole line becomes one column.
    QList<QList<int>> candidates;
    for (const QList<int> &layout : qAsConst(starts)) {
        if (!layout.isEmpty() && countVotes.value(layout.size()) == bestCount)
            candidates.append(layout);
    }
    if (candidates.isEmpty())
        return {lineLength};
    QList<int> best;
    int bestVotes = 0;
    for (const QList<int> &layout : qAsConst(candidates)) {
        const int votes = int(candidates.count(layout));
        // On a tie the layout found first wins, because a later one needs strictly more votes.
        if (votes > bestVotes) {
            best = layout;
            bestVotes = votes;
        }
    }
    // Each column runs to the next start and the last to the longest line: starts 0, 6 and 10 with
    // length 15 give 6, 4 and 5.
    QList<int> widths;
    for (int i = 0; i < best.size(); ++i) {
        const int end = i + 1 < best.size() ? best.at(i + 1) : lineLength;
        widths.append(end - best.at(i));
    }
    return widths;
}
