#include "transforms/format/transformcase.h"

#include "data/compactrewriter.h"
#include "data/dataset.h"
#include "data/idlecores.h"
#include "data/parallelwork.h"
#include "data/textbuffermap.h"
#include "data/textutils.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString CaseName = QStringLiteral("Case");
const QString KeepUpperName = QStringLiteral("Keep_Upper");

enum CaseIndex {
    LowerCase = 0,
    UpperCase,
    TitleCase,
    SentenceCase,
    LowerCamelCase,
    UpperCamelCase,
    KebabCase,
    SnakeCase,
    InvertedCase
};

// For QString::toUpper (upper) or QString::toLower of a text of ASCII characters only, which
// map letter by letter: the first character the case changes, -1 when it changes none, or -2
// for a text holding other characters.
template <typename Unit> int firstAsciiChange(const Unit *chars, int size, bool upper)
{
    const Unit from = upper ? Unit('a') : Unit('A');
    int first = -1;
    for (int i = 0; i < size; ++i) {
        const Unit c = chars[i];
        if (c >= 128)
            return -2;
        if (first < 0 && c >= from && c <= from + 25)
            first = i;
    }
    return first;
}

// Writes the ASCII text converted to out, given the first character firstAsciiChange found.
template <typename Unit>
void asciiCaseInto(const Unit *chars, int size, int first, bool upper, Unit *out)
{
    const Unit from = upper ? Unit('a') : Unit('A');
    std::copy(chars, chars + first, out);
    for (int i = first; i < size; ++i) {
        const Unit c = chars[i];
        out[i] = c >= from && c <= from + 25 ? Unit(c ^ 0x20) : c;
    }
}

// QString::toUpper (upper) or QString::toLower of a text of ASCII characters only: false,
// leaving result untouched, for a text holding other characters.
bool asciiCase(const QString &text, bool upper, QString &result)
{
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const int size = text.size();
    const int first = firstAsciiChange(chars, size, upper);
    if (first == -2)
        return false;
    if (first < 0) {
        result = text;
        return true;
    }
    result = QString(size, Qt::Uninitialized);
    asciiCaseInto(chars, size, first, upper, reinterpret_cast<char16_t *>(result.data()));
    return true;
}

// The conversion of texts read from the arenas, for one thread: ASCII texts stored as Latin-1
// are turned to lower or upper case byte by byte, without a QString; the rest go through
// TransformCase::convert. As CompactRewriter::rewriteUntil asks, false leaves the text as
// it is and true gives the new text, held until the next call.
class ArenaConversion
{
public:
    ArenaConversion(int index, bool keepUpper) : m_index(index), m_keepUpper(keepUpper) {}

    bool operator()(const CompactText &old, int, CompactText *fresh)
    {
        if (!old.wide && (m_index == UpperCase || m_index == LowerCase)) {
            const bool upper = m_index == UpperCase;
            const int first = firstAsciiChange(old.latin1(), old.size, upper);
            if (first == -1)
                return false;
            if (first >= 0) {
                m_bytes.resize(size_t(old.size));
                asciiCaseInto(old.latin1(), old.size, first, upper, m_bytes.data());
                *fresh = CompactText{m_bytes.data(), old.size, false};
                return true;
            }
        }
        m_text = TransformCase::convert(old.toString(), m_index, m_keepUpper);
        *fresh = CompactText{m_text.utf16(), int(m_text.size()), true};
        return true;
    }

private:
    int m_index;
    bool m_keepUpper;
    std::vector<uchar> m_bytes;
    QString m_text;
};

// Tables from this many rows on are converted in parts on the idle cores.
constexpr int ParallelRows = 65536;
constexpr int MaxThreads = 8;

// What one pass over a range of rows remembers of a column: each distinct character buffer is
// converted once, and cells sharing a buffer share the converted text.
struct Conversions {
    TextBufferMap known;
    // Per known buffer: whether the conversion changed it, and the converted text if so.
    std::vector<bool> changed;
    std::vector<QString> converted;

    // The converted text (in fresh when it was converted now), or null when the conversion
    // leaves the text unchanged.
    const QString *of(const QString &text, int index, bool keepUpper, QString &fresh)
    {
        const int found = known.find(text);
        if (found != TextBufferMap::NotFound)
            return changed[size_t(found)] ? &converted[size_t(found)] : nullptr;
        fresh = TransformCase::convert(text, index, keepUpper);
        const bool isChanged = fresh != text;
        if (!known.isBypassed()) {
            known.insert(text, int(converted.size()));
            converted.push_back(isChanged ? fresh : QString());
            changed.push_back(isChanged);
        }
        return isChanged ? &fresh : nullptr;
    }
};

// One chosen column: its cells and, once a cell changes, the new cells.
struct ColumnRewrite {
    ColumnIndex column;
    const QString *in = nullptr;
    QVector<QString> out;
    QString *outData = nullptr;
};

// The rows of a table cut into one range per thread, converted side by side. Every 1000 rows
// of a range count as done; progress, of the rows done in all ranges, is told from the calling
// thread, and a Stop heard there ends every range.
class RowRanges
{
public:
    RowRanges(Transform &transform, int rowCount)
        : m_transform(transform), m_rowCount(rowCount),
          m_threads(rowCount < ParallelRows ? 1 : std::min(MaxThreads, idleProcessorCores()))
    {
    }
    int count() const { return m_threads; }
    // Runs convert(range, from, to) for every range.
    void run(const std::function<void(int, int, int)> &convert)
    {
        const qint64 share = (qint64(m_rowCount) + m_threads - 1) / m_threads;
        runInParallel(m_threads, m_threads - 1, [&](int t) {
            const int from = int(std::min<qint64>(m_rowCount, t * share));
            const int to = int(std::min<qint64>(m_rowCount, from + share));
            convert(t, from, to);
        });
    }
    // Called before row r of the range beginning at from when r - from is a multiple of 1000:
    // false once the run is stopped.
    bool goesOn(int r, int from)
    {
        const int done = r == from ? m_rowsDone.load() : m_rowsDone += 1000;
        if (!onHelperThread() && m_transform.progressStops(double(done) / m_rowCount))
            m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    Transform &m_transform;
    int m_rowCount;
    int m_threads;
    std::atomic<int> m_rowsDone{0};
    std::atomic<bool> m_stopped{false};
};

// TransformCase::convertColumns of a dataset holding compact columns: the texts are read from
// the arenas and the new ones written into a segment per column and range of rows, joined into
// the new column, so that no cell is made; a text shared by rows is converted once per range.
InPlaceCounts convertInArenas(Transform &transform, Dataset &data, const CompactColumns &compact,
                              const QList<ColumnIndex> &columns, int index, bool keepUpper)
{
    const size_t n = size_t(columns.size());
    RowRanges ranges(transform, data.rowCount());
    struct Part {
        std::vector<std::vector<std::shared_ptr<CompactSegment>>> segments; // per column
        std::vector<InPlaceCounts> counts;                                  // per column
    };
    std::vector<Part> parts(static_cast<size_t>(ranges.count()));
    ranges.run([&](int t, int from, int to) {
        std::vector<std::unique_ptr<CompactRewriter>> rewriters;
        for (const ColumnIndex column : columns)
            rewriters.push_back(
                std::make_unique<CompactRewriter>(*compact.at(column.value()), from, to, true));
        ArenaConversion conversion(index, keepUpper);
        for (int r = from; r < to; r += 1000) {
            if (!ranges.goesOn(r, from))
                return;
            for (const std::unique_ptr<CompactRewriter> &rewriter : rewriters)
                rewriter->rewriteUntil(r + 1000, conversion);
        }
        Part &part = parts[size_t(t)];
        for (const std::unique_ptr<CompactRewriter> &rewriter : rewriters) {
            part.counts.push_back(InPlaceCounts{rewriter->changed(), rewriter->unchanged()});
            part.segments.push_back(rewriter->finish());
        }
    });
    InPlaceCounts counts;
    // A stopped run's result is discarded: its ranges are cut short.
    if (ranges.stopped())
        return counts;
    for (size_t i = 0; i < n; ++i) {
        qint64 changed = 0;
        std::vector<std::shared_ptr<CompactSegment>> segments;
        for (const Part &part : parts) {
            changed += part.counts[i].changed;
            counts.unchanged += part.counts[i].unchanged;
            segments.insert(segments.end(), part.segments[i].begin(), part.segments[i].end());
        }
        counts.changed += changed;
        if (changed > 0)
            data.setCompactColumn(columns.at(int(i)), CompactRewriter::join(segments));
    }
    return counts;
}

} // namespace

TransformCase::TransformCase()
    : Transform(
          TransformDescriptor(2, QStringLiteral("Case"), QStringLiteral("Case"), CategoryFormat)
              .traits(TransformTrait::CanCompareChanges | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral(
                  "Changes the case of text in selected columns. E.g. to lower case."))
              .keywords({"cases", "lower", "upper", "toupper", "tolower", "title", "sentence",
                         "camel", "kebab", "snake", "inverted"}))
{
}

QStringList TransformCase::caseChoices()
{
    return {QStringLiteral("Lower case"),       QStringLiteral("Upper case"),
            QStringLiteral("Title case"),       QStringLiteral("Sentence case"),
            QStringLiteral("Lower camel case"), QStringLiteral("Upper camel case"),
            QStringLiteral("Kebab case"),       QStringLiteral("Snake case"),
            QStringLiteral("Inverted case")};
}

QString TransformCase::convert(const QString &text, int index, bool keepUpper)
{
    QString ascii;
    if ((index == UpperCase || index == LowerCase) && asciiCase(text, index == UpperCase, ascii))
        return ascii;
    switch (index) {
    case UpperCase:
        return text.toUpper();
    case TitleCase:
        return titleCase(text, keepUpper);
    case SentenceCase:
        return sentenceCase(text, keepUpper);
    case LowerCamelCase:
        return camelCase(text);
    case UpperCamelCase:
        return pascalCase(text);
    case KebabCase:
        return whitespaceToDashes(text);
    case SnakeCase:
        return whitespaceToUnderscores(text);
    case InvertedCase:
        return swapCase(text);
    default:
        return text.toLower();
    }
}

void TransformCase::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    const QStringList choices = caseChoices();
    QStringList examples;
    for (int i = 0; i < choices.size(); ++i)
        examples << QStringLiteral("%1 -> %2").arg(choices.at(i), convert(choices.at(i), i, false));

    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Selection, CaseName, QStringLiteral("Change case to"),
                            choices.first(), choices),
              QStringLiteral("Select the new case. E.g.:\n%1\nClick the ? button for more "
                             "details.")
                  .arg(examples.join(QLatin1Char('\n'))),
              useUserDefaults);
    addOption(new Parameter(T::Bool, KeepUpperName, QStringLiteral("keep upper case"), false),
              QStringLiteral("Check to leave existing upper case letters unchanged."),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformCase::parameterStates() const
{
    const Parameter *caseOption = parameter(CaseName);
    if (!caseOption)
        return {};
    const int index = caseOption->selectionIndex();
    return {{KeepUpperName, index == TitleCase || index == SentenceCase}};
}

Dataset TransformCase::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *caseOption = parameter(CaseName);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *keepUpperOption = parameter(KeepUpperName);
    if (!caseOption || !columns || !keepUpperOption) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    Dataset result = *input;
    const int index = caseOption->selectionIndex();
    const bool keepUpper = keepUpperOption->boolValue();
    const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
    m_summary =
        InPlaceRewrite::summary(convertColumns(result, rewrite.columns(), index, keepUpper));
    return result;
}

InPlaceCounts TransformCase::convertColumns(Dataset &data, const QList<ColumnIndex> &columns,
                                            int index, bool keepUpper)
{
    if (columns.isEmpty())
        return InPlaceCounts();
    const CompactColumns compact = data.compactColumns();
    if (!compact.isEmpty())
        return convertInArenas(*this, data, compact, columns, index, keepUpper);
    // The pattern of InPlaceRewrite::run (row by row, a text that comes out equal counts as
    // unchanged and is not written), with the conversions shared between the cells of one
    // buffer and each changed column's cells replaced whole. A large table is cut into one
    // range of rows per thread; a column without any change stays the input's.
    InPlaceCounts counts;
    const int rowCount = data.rowCount();
    const size_t n = size_t(columns.size());
    std::vector<ColumnRewrite> rewrites(n);
    for (size_t i = 0; i < n; ++i) {
        rewrites[i].column = columns.at(int(i));
        rewrites[i].in = data.columnCells(columns.at(int(i))).constData();
    }
    RowRanges ranges(*this, rowCount);
    // With one thread the new cells are made at the first change, the cells above it copied
    // then; threads share new cells made beforehand, each writing its own rows.
    if (ranges.count() > 1) {
        for (ColumnRewrite &rewrite : rewrites) {
            rewrite.out.resize(rowCount);
            rewrite.outData = rewrite.out.data();
        }
    }
    struct Part {
        InPlaceCounts counts;
        std::vector<qint64> changedIn; // per column
    };
    std::vector<Part> parts(static_cast<size_t>(ranges.count()));
    ranges.run([&](int t, int from, int to) {
        Part &part = parts[size_t(t)];
        std::vector<Conversions> memory(n);
        part.changedIn.assign(n, 0);
        for (int r = from; r < to; ++r) {
            if ((r - from) % 1000 == 0 && !ranges.goesOn(r, from))
                return;
            for (size_t i = 0; i < n; ++i) {
                ColumnRewrite &rewrite = rewrites[i];
                const QString &text = rewrite.in[r];
                QString fresh;
                const QString *converted = memory[i].of(text, index, keepUpper, fresh);
                if (!converted) {
                    ++part.counts.unchanged;
                    if (rewrite.outData)
                        rewrite.outData[r] = text;
                    continue;
                }
                ++part.counts.changed;
                ++part.changedIn[i];
                if (!rewrite.outData) {
                    rewrite.out.resize(rowCount);
                    rewrite.outData = rewrite.out.data();
                    std::copy(rewrite.in, rewrite.in + r, rewrite.outData);
                }
                rewrite.outData[r] = *converted;
            }
        }
    });
    std::vector<qint64> changedIn(n, 0);
    for (const Part &part : parts) {
        counts.changed += part.counts.changed;
        counts.unchanged += part.counts.unchanged;
        for (size_t i = 0; i < n; ++i)
            changedIn[i] += part.changedIn[i];
    }
    for (size_t i = 0; i < n; ++i) {
        if (changedIn[i] > 0)
            data.setColumnCells(rewrites[i].column, std::move(rewrites[i].out));
    }
    return counts;
}
