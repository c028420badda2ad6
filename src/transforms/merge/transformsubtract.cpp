#include "transforms/merge/transformsubtract.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "graph/node.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"

#include <QHash>

namespace {

const QString Key1Name = QStringLiteral("Column_1");
const QString Key2Name = QStringLiteral("Column_2");
const QString MatchName = QStringLiteral("Match");
const QString CaseName = QStringLiteral("Case_Sensitive");

// Choices of "Match", by their index.
enum MatchMode { MatchAll = 0, MatchFirst = 1, MatchLast = 2 };

const int ProgressStep = 1000;
const int ListedRows = 5;

QList<ColumnRef> refsOf(const Dataset& data)
{
    QList<ColumnRef> refs;
    refs.reserve(data.columnCount());
    for (int c = 0; c < data.columnCount(); ++c)
        refs.append(data.columnRef(ColumnIndex(c)));
    return refs;
}

} // namespace

int TransformSubtract::typeId() const
{
    return 66;
}

QSet<QString> TransformSubtract::keywords() const
{
    QSet<QString> words = Transform::keywords();
    words << QStringLiteral("subtracts") << QStringLiteral("removes")
          << QStringLiteral("setdiff") << QStringLiteral("anti") << QStringLiteral("differences");
    return words;
}

int TransformSubtract::category() const
{
    return CategoryMerge;
}

bool TransformSubtract::isAdvanced() const
{
    return true;
}

bool TransformSubtract::canCompareChanges() const
{
    return false;
}

bool TransformSubtract::keepsDrilldown() const
{
    return false;
}

void TransformSubtract::createParameters(const QList<Node*>& upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);

    auto* key1 = new Parameter(ParameterType::SingleColumn, Key1Name,
                               QStringLiteral("Top key column"), upstream.value(0, nullptr));
    key1->setToolTip(
        QStringLiteral("Select a common (key) column in top upstream dataset."));
    addParameter(key1);

    auto* key2 = new Parameter(ParameterType::SingleColumn, Key2Name,
                               QStringLiteral("Bottom key column"), upstream.value(1, nullptr));
    key2->setToolTip(
        QStringLiteral("Select a common (key) column in the bottom upstream dataset."));
    addParameter(key2);

    const QStringList choices{QStringLiteral("All matches"), QStringLiteral("First match"),
                              QStringLiteral("Last match")};
    auto* match = new Parameter(ParameterType::Selection, MatchName, QStringLiteral("Remove"),
                                choices.first(), choices);
    match->setToolTip(
        QStringLiteral(
            "%1: Remove every row from the top upstream dataset where the key exists in the "
            "bottom upstream dataset.\n"
            "%2: Remove 1 row in the top upstream dataset for each matching key in the bottom "
            "upstream dataset, proceeding from first to last row in the top upstream "
            "dataset.\n"
            "%3: Remove 1 row in the top upstream dataset for each matching key in the bottom "
            "upstream dataset, proceeding from last to first row in the top upstream "
            "dataset.\n"
            "Click the ? button for more details.")
            .arg(choices.at(0), choices.at(1), choices.at(2)));
    addParameter(match);
    applyUserDefault(useUserDefaults, match);

    auto* caseSensitive =
        new Parameter(ParameterType::Bool, CaseName, QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    addParameter(caseSensitive);
    applyUserDefault(useUserDefaults, caseSensitive);

    if (useUserDefaults && !guessKeyColumns(key1, key2, false)) {
        key1->preselectSingleColumn();
        key2->preselectSingleColumn();
    }
}

Transform* TransformSubtract::clone() const
{
    auto* copy = new TransformSubtract;
    copy->cloneParametersFrom(*this);
    return copy;
}

QString TransformSubtract::displayName() const
{
    return QStringLiteral("Subtract");
}

QString TransformSubtract::name() const
{
    return QStringLiteral("Subtract");
}

Dataset TransformSubtract::execute(const QList<Node*>& inputs, bool& /*failed*/)
{
    Dataset result;
    if (inputs.isEmpty())
        return result;
    if (inputs.size() == 1) {
        m_summary = QStringLiteral("Connect a second dataset");
        return *inputs.first()->dataset();
    }

    Node* topItem = inputs.at(0);
    Node* bottomItem = inputs.at(1);
    const Parameter* topKey = parameterForSource(topItem);
    const Parameter* bottomKey = parameterForSource(bottomItem);
    const Parameter* caseOption = parameter(CaseName);
    const Parameter* matchOption = parameter(MatchName);
    if (!topKey || !bottomKey || !caseOption || !matchOption)
        return result;

    const Dataset& top = *topItem->dataset();
    const Dataset& bottom = *bottomItem->dataset();
    const int kT = topKey->columnNumber().value();
    const int kB = bottomKey->columnNumber().value();
    if (kT < 1 || kB < 1 || kT > top.columnCount() || kB > bottom.columnCount()) {
        m_summary = QStringLiteral("No changes");
        return top;
    }
    result.setColumnCount(top.columnCount());
    result.setColumnRefs(refsOf(top));

    const ColumnIndex topColumn(kT - 1);
    const ColumnIndex bottomColumn(kB - 1);
    const bool caseSensitive = caseOption->boolValue();
    const auto fold = [caseSensitive](const QString& text) {
        return caseSensitive ? text : text.toLower();
    };
    const int mode = matchOption->selectionIndex();
    const int t = top.rowCount();
    const int b = bottom.rowCount();

    // Rows removed, in the order of the scan.
    QList<int> removed;
    if (mode == MatchFirst || mode == MatchLast) {
        // Each bottom row removes at most one top row.
        QHash<QString, int> counts;
        for (int r = 0; r < b; ++r) {
            if (r % ProgressStep == 0)
                emit processed(0.5 * r / b);
            ++counts[fold(bottom.cell(RowIndex(r), bottomColumn))];
        }
        const bool fromLast = mode == MatchLast;
        for (int i = 0; i < t; ++i) {
            if (i % ProgressStep == 0)
                emit processed(0.5 + 0.5 * i / t);
            const int r = fromLast ? t - 1 - i : i;
            const auto found = counts.find(fold(top.cell(RowIndex(r), topColumn)));
            if (found != counts.end()) {
                removed.append(r);
                if (--found.value() == 0)
                    counts.erase(found);
            } else if (fromLast) {
                result.prependRow(top.row(RowIndex(r)), false);
            } else {
                result.appendRow(top.row(RowIndex(r)), false);
            }
        }
    } else {
        QSet<QString> bottomKeys;
        bottomKeys.reserve(b);
        for (int r = 0; r < b; ++r) {
            if (r % ProgressStep == 0)
                emit processed(0.5 * r / b);
            bottomKeys.insert(fold(bottom.cell(RowIndex(r), bottomColumn)));
        }
        for (int r = 0; r < t; ++r) {
            if (r % ProgressStep == 0)
                emit processed(0.5 + 0.5 * r / t);
            if (bottomKeys.contains(fold(top.cell(RowIndex(r), topColumn))))
                removed.append(r);
            else
                result.appendRow(top.row(RowIndex(r)), false);
        }
    }

    for (int i = 0; i < removed.size() && i < ListedRows; ++i) {
        const int r = removed.at(i);
        m_info.append(QStringLiteral("Subtracted row %1 with key '%2'")
                          .arg(intText(r + 1, true), top.cell(RowIndex(r), topColumn)));
    }
    if (removed.size() > ListedRows) {
        const int rest = removed.size() - ListedRows;
        m_info.append(QStringLiteral("+ %1 %2").arg(
            intText(rest, true), rest == 1 ? QStringLiteral("other") : QStringLiteral("others")));
    }
    reportWhitespaceKeys(m_info, topKey->label(), top, topColumn);
    reportWhitespaceKeys(m_info, bottomKey->label(), bottom, bottomColumn);

    if (top.hasHeader())
        result.setHeader(top.headerNames());
    const int difference = t - result.rowCount();
    m_summary = difference == 0
                    ? QStringLiteral("No changes")
                    : QStringLiteral("%1 row(s) removed").arg(intText(difference, true));
    return result;
}

bool TransformSubtract::inputOrderChanged(const QList<Node*>& inputs)
{
    if (inputs.isEmpty() || m_parameters.size() < 2)
        return false;
    return swapKeyOptionsIfReordered(m_parameters.at(0), m_parameters.at(1));
}

QString TransformSubtract::description() const
{
    return QStringLiteral(
        "Remove rows from the top upstream dataset (by vertical position) whose key values are "
        "also in the bottom upstream dataset.");
}

int TransformSubtract::minInputs() const
{
    return 2;
}

int TransformSubtract::maxInputs() const
{
    return 2;
}

bool TransformSubtract::usesDateFormats() const
{
    return false;
}

bool TransformSubtract::isKeyBased() const
{
    return true;
}

QString TransformSubtract::keyColumn1Name() const
{
    return Key1Name;
}

QString TransformSubtract::keyColumn2Name() const
{
    return Key2Name;
}

QString TransformSubtract::caseSensitiveName() const
{
    return CaseName;
}
