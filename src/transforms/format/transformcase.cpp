#include "transforms/format/transformcase.h"

#include "data/dataset.h"
#include "data/idlecores.h"
#include "data/parallelwork.h"
#include "data/textbuffermap.h"
#include "data/textutils.h"
#include "graph/node.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <algorithm>
#include <atomic>
#include <functional>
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

// QString::toUpper (upper) or QString::toLower of a text of ASCII characters only, which map
// letter by letter: false, leaving result untouched, for a text holding other characters.
bool asciiCase(const QString &text, bool upper, QString &result)
{
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const int size = text.size();
    const char16_t from = upper ? u'a' : u'A';
    int first = -1;
    for (int i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c >= 128)
            return false;
        if (first < 0 && c >= from && c <= from + 25)
            first = i;
    }
    if (first < 0) {
        result = text;
        return true;
    }
    result = QString(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    std::copy(chars, chars + first, out);
    for (int i = first; i < size; ++i) {
        const char16_t c = chars[i];
        out[i] = c >= from && c <= from + 25 ? char16_t(c ^ 0x20) : c;
    }
    return true;
}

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

} // namespace

TransformCase::TransformCase()
    : Transform(
          TransformDescriptor(2, QStringLiteral("Case"), QStringLiteral("Case"), CategoryFormat)
              .traits(TransformTrait::CanCompareChanges | TransformTrait::HidesDisabledParameters)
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

void TransformCase::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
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

Dataset TransformCase::execute(const QList<Node *> &inputs, bool &failed)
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
    // The pattern of InPlaceRewrite::run (row by row, a text that comes out equal counts as
    // unchanged and is not written), with the conversions shared between the cells of one
    // buffer and each changed column's cells replaced whole. A large table is cut into one
    // range of rows per thread; a column without any change stays the input's.
    InPlaceCounts counts;
    if (columns.isEmpty())
        return counts;
    const int rowCount = data.rowCount();
    const size_t n = size_t(columns.size());
    std::vector<ColumnRewrite> rewrites(n);
    for (size_t i = 0; i < n; ++i) {
        rewrites[i].column = columns.at(int(i));
        rewrites[i].in = data.columnCells(columns.at(int(i))).constData();
    }
    const int threads = rowCount < ParallelRows ? 1 : std::min(MaxThreads, idleProcessorCores());
    // With one thread the new cells are made at the first change, the cells above it copied
    // then; threads share new cells made beforehand, each writing its own rows.
    if (threads > 1) {
        for (ColumnRewrite &rewrite : rewrites) {
            rewrite.out.resize(rowCount);
            rewrite.outData = rewrite.out.data();
        }
    }
    struct Part {
        InPlaceCounts counts;
        std::vector<qint64> changedIn; // per column
    };
    // Converts rows from .. to - 1. Every 1000 rows count as done; progress, of the rows done
    // in all ranges, is told from this thread, and a Stop heard there ends every range.
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stopped{false};
    const auto convertRange = [&](int from, int to, Part &part) {
        std::vector<Conversions> memory(n);
        part.changedIn.assign(n, 0);
        for (int r = from; r < to; ++r) {
            if ((r - from) % 1000 == 0) {
                const int done = r == from ? rowsDone.load() : rowsDone += 1000;
                if (!onHelperThread() && progressStops(double(done) / rowCount))
                    stopped = true;
                if (stopped)
                    return;
            }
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
    };
    std::vector<Part> parts(static_cast<size_t>(threads));
    const qint64 share = (qint64(rowCount) + threads - 1) / threads;
    runInParallel(threads, threads - 1, [&](int t) {
        const int from = int(std::min<qint64>(rowCount, t * share));
        const int to = int(std::min<qint64>(rowCount, from + share));
        convertRange(from, to, parts[size_t(t)]);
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
