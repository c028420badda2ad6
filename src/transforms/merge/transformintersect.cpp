#include "transforms/merge/transformintersect.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "graph/node.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"

namespace {

const QString Key1Name = QStringLiteral("Column_1");
const QString Key2Name = QStringLiteral("Column_2");
const QString CaseName = QStringLiteral("Case_Sensitive");

const int ProgressStep = 1000;

QList<ColumnRef> refsOf(const Dataset& data)
{
    QList<ColumnRef> refs;
    refs.reserve(data.columnCount());
    for (int c = 0; c < data.columnCount(); ++c)
        refs.append(data.columnRef(ColumnIndex(c)));
    return refs;
}

} // namespace

int TransformIntersect::typeId() const
{
    return 26;
}

QSet<QString> TransformIntersect::keywords() const
{
    QSet<QString> words = Transform::keywords();
    words << QStringLiteral("intersects") << QStringLiteral("intersection")
          << QStringLiteral("keys") << QStringLiteral("both");
    return words;
}

int TransformIntersect::category() const
{
    return CategoryMerge;
}

bool TransformIntersect::isAdvanced() const
{
    return true;
}

bool TransformIntersect::canCompareChanges() const
{
    return false;
}

bool TransformIntersect::keepsDrilldown() const
{
    return false;
}

void TransformIntersect::createParameters(const QList<Node*>& upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);

    auto* key1 = new Parameter(ParameterType::SingleColumn, Key1Name,
                               QStringLiteral("Top key column"), upstream.value(0, nullptr));
    key1->setToolTip(
        QStringLiteral("Select a common (key) column in the top upstream dataset."));
    addParameter(key1);

    auto* key2 = new Parameter(ParameterType::SingleColumn, Key2Name,
                               QStringLiteral("Bottom key column"), upstream.value(1, nullptr));
    key2->setToolTip(
        QStringLiteral("Select a common (key) column in the bottom upstream dataset."));
    addParameter(key2);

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

Transform* TransformIntersect::clone() const
{
    auto* copy = new TransformIntersect;
    copy->cloneParametersFrom(*this);
    return copy;
}

QString TransformIntersect::displayName() const
{
    return QStringLiteral("Intersect");
}

QString TransformIntersect::name() const
{
    return QStringLiteral("Intersect");
}

Dataset TransformIntersect::execute(const QList<Node*>& inputs, bool& /*failed*/)
{
    Dataset result;
    if (inputs.isEmpty())
        return result;
    if (inputs.size() == 1) {
        // The columns of the one input without its rows; the item gives new references.
        const Dataset& only = *inputs.first()->dataset();
        result.setColumnCount(only.columnCount());
        if (only.hasHeader() && result.hasColumns())
            result.setHeader(only.headerNames());
        m_summary = QStringLiteral("Connect a second dataset");
        return result;
    }

    Node* topItem = inputs.at(0);
    Node* bottomItem = inputs.at(1);
    const Parameter* topKey = parameterForSource(topItem);
    const Parameter* bottomKey = parameterForSource(bottomItem);
    const Parameter* caseOption = parameter(CaseName);
    if (!topKey || !bottomKey || !caseOption)
        return result;

    const Dataset& top = *topItem->dataset();
    const Dataset& bottom = *bottomItem->dataset();
    result.setColumnCount(top.columnCount());
    if (result.hasColumns())
        result.setColumnRefs(refsOf(top));
    const auto takeHeader = [&top, &result]() {
        if (top.hasHeader() && result.hasColumns())
            result.setHeader(top.headerNames());
    };

    const int kT = topKey->columnNumber().value();
    const int kB = bottomKey->columnNumber().value();
    if (kT < 1 || kB < 1 || kT > top.columnCount() || kB > bottom.columnCount()) {
        takeHeader();
        m_summary = QStringLiteral("0 intersecting rows");
        return result;
    }
    const ColumnIndex topColumn(kT - 1);
    const ColumnIndex bottomColumn(kB - 1);
    const bool caseSensitive = caseOption->boolValue();
    const auto fold = [caseSensitive](const QString& text) {
        return caseSensitive ? text : text.toLower();
    };

    const int t = top.rowCount();
    const int b = bottom.rowCount();
    QSet<QString> bottomKeys;
    bottomKeys.reserve(b);
    for (int r = 0; r < b; ++r) {
        if (r % ProgressStep == 0)
            emit processed(0.5 * r / b);
        bottomKeys.insert(fold(bottom.cell(RowIndex(r), bottomColumn)));
    }
    QSet<QString> matched;
    for (int r = 0; r < t; ++r) {
        if (r % ProgressStep == 0)
            emit processed(0.5 + 0.5 * r / t);
        const QString key = fold(top.cell(RowIndex(r), topColumn));
        if (!bottomKeys.contains(key))
            continue;
        result.appendRow(top.row(RowIndex(r)), false);
        matched.insert(key);
    }

    const int rows = result.rowCount();
    m_info.append(
        QStringLiteral("%1 rows have keys in both datasets").arg(intText(rows, true)));
    m_info.append(QStringLiteral("%1 unique keys appear in both datasets")
                      .arg(intText(matched.size(), true)));
    const int topOnly = reportUnmatchedKeys(m_info, topKey->label(), top, topColumn, matched,
                                            caseSensitive);
    const int bottomOnly = reportUnmatchedKeys(m_info, bottomKey->label(), bottom,
                                               bottomColumn, matched, caseSensitive);
    reportDuplicateKeys(m_warnings, topKey->label(), top, topColumn, caseSensitive);
    reportDuplicateKeys(m_warnings, bottomKey->label(), bottom, bottomColumn, caseSensitive);
    reportWhitespaceKeys(m_info, topKey->label(), top, topColumn);
    reportWhitespaceKeys(m_info, bottomKey->label(), bottom, bottomColumn);

    takeHeader();
    m_summary = QStringList{QStringLiteral("%1 %2 with keys in both")
                                .arg(intText(rows, true), rows == 1 ? QStringLiteral("row")
                                                                    : QStringLiteral("rows")),
                            QStringLiteral("%1 top only").arg(intText(topOnly, true)),
                            QStringLiteral("%1 bottom only").arg(intText(bottomOnly, true))}
                    .join(QStringLiteral(", "));
    return result;
}

bool TransformIntersect::inputOrderChanged(const QList<Node*>& inputs)
{
    if (inputs.isEmpty() || m_parameters.size() < 2)
        return false;
    return swapKeyOptionsIfReordered(m_parameters.at(0), m_parameters.at(1));
}

QString TransformIntersect::description() const
{
    return QStringLiteral(
        "Keep only rows from the top upstream dataset (by vertical position) whose key values "
        "are also in the bottom upstream dataset.");
}

int TransformIntersect::minInputs() const
{
    return 2;
}

int TransformIntersect::maxInputs() const
{
    return 2;
}

bool TransformIntersect::usesDateFormats() const
{
    return false;
}

bool TransformIntersect::isKeyBased() const
{
    return true;
}

QString TransformIntersect::keyColumn1Name() const
{
    return Key1Name;
}

QString TransformIntersect::keyColumn2Name() const
{
    return Key2Name;
}

QString TransformIntersect::caseSensitiveName() const
{
    return CaseName;
}
