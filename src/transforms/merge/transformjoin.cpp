#include "transforms/merge/transformjoin.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "graph/node.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"
#include "transforms/merge/mergecolumns.h"

#include <QHash>
#include <QVector>

namespace {

const QString ByName = QStringLiteral("By");
const QString Include1Name = QStringLiteral("Include_Non_Matching_1");
const QString Include2Name = QStringLiteral("Include_Non_Matching_2");
const QString DetailedName = QStringLiteral("Detailed_Report");

const int ProgressStep = 1000;

QString rowsWord(qint64 count)
{
    return count == 1 ? QStringLiteral("row") : QStringLiteral("rows");
}

} // namespace

TransformJoin::TransformJoin()
    : KeyMatchTransform(
        TransformDescriptor(29, QStringLiteral("Join"), QStringLiteral("Join"), CategoryMerge)
            .traits(TransformTrait::KeyBased | TransformTrait::HidesDisabledParameters)
            .inputs(2, 2)
            .description(QStringLiteral(
                "Merge 2 upstream datasets side by side using common (key) columns or row "
                "numbers. The bottom upstream dataset (by vertical position) is joined to the "
                "right of the top upstream dataset."))
            .keywords({"joins", "denormalise", "denormalize", "two", "2", "common", "keys",
                       "side", "horizontally", "unique", "ids", "inner", "outer", "left",
                       "right", "enrich"})
            .extraHelpText(QStringLiteral(
                "NB/ Use a <b>Stack</b> transform to merge datasets one on top of another."))
            .imageName(QStringLiteral("join.png")),
        1, 3)
{
}

void TransformJoin::createParameters(const QList<Node*>& upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);

    addOption(new Parameter(ParameterType::Selection, ByName, QStringLiteral("By"),
                            QStringLiteral("Key"),
                            QStringList{QStringLiteral("Key"), QStringLiteral("Row number")}),
              QStringLiteral("Choose how to join the 2 datsets."), useUserDefaults);
    Parameter* key1 = addKeyParameter(0, upstream);
    addOption(new Parameter(ParameterType::Bool, Include1Name,
                            QStringLiteral("include top non-matching rows"), false),
              QStringLiteral("Check to include rows in the top upstream dataset with no "
                             "matching value in the bottom upstream dataset ('left join')."),
              useUserDefaults);
    Parameter* key2 = addKeyParameter(1, upstream);
    addOption(new Parameter(ParameterType::Bool, Include2Name,
                            QStringLiteral("include bottom non-matching rows"), false),
              QStringLiteral("Check to include rows in the bottom upstream dataset with no "
                             "matching value in the top upstream dataset ('right join')."),
              useUserDefaults);
    addCaseSensitiveParameter(useUserDefaults,
                              QStringLiteral("Check for case sensitive matching of keys."));
    addOption(new Parameter(ParameterType::Bool, DetailedName,
                            QStringLiteral("detailed report"), false),
              QStringLiteral("Report on duplicate keys in each dataset, overlap of keys in both "
                             "datasets and leading and trailing whitespace in keys. This slows "
                             "down the join."),
              useUserDefaults);

    chooseKeyColumns(key1, key2, useUserDefaults, true);
}

Dataset TransformJoin::execute(const QList<Node*>& inputs, bool& /*failed*/)
{
    if (inputs.isEmpty())
        return Dataset();
    if (inputs.size() == 1) {
        m_summary = QStringLiteral("Connect a second dataset");
        return *inputs.first()->dataset();
    }

    Node* topItem = inputs.at(0);
    Node* bottomItem = inputs.at(1);
    const Parameter* by = parameter(ByName);
    const Parameter* topKey = parameterForSource(topItem);
    const Parameter* bottomKey = parameterForSource(bottomItem);
    const Parameter* include1 = parameter(Include1Name);
    const Parameter* include2 = parameter(Include2Name);
    const Parameter* caseSensitive = parameter(caseSensitiveName());
    const Parameter* detailed = parameter(DetailedName);
    if (!by || !topKey || !bottomKey || !include1 || !include2 || !caseSensitive || !detailed)
        return Dataset();

    const Dataset& top = *topItem->dataset();
    const Dataset& bottom = *bottomItem->dataset();
    if (by->selectionIndex() == 1)
        return joinByRowNumber(top, bottom, include1->boolValue(), include2->boolValue());
    return joinByKey(top, bottom, *topKey, *bottomKey, include1->boolValue(),
                     include2->boolValue(), caseSensitive->boolValue(), detailed->boolValue());
}

Dataset TransformJoin::joinByRowNumber(const Dataset& top, const Dataset& bottom,
                                       bool includeTop, bool includeBottom)
{
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const int cT = top.columnCount();
    const int cB = bottom.columnCount();
    int n = std::min(t, b);
    if (includeTop && includeBottom)
        n = std::max(t, b);
    else if (includeTop)
        n = t;
    else if (includeBottom)
        n = b;

    Dataset result;
    result.setColumnCount(cT + cB);
    const QStringList emptyTop = QVector<QString>(cT).toList();
    const QStringList emptyBottom = QVector<QString>(cB).toList();
    int topUsed = 0;
    int bottomUsed = 0;
    for (int r = 0; r < n; ++r) {
        if (r % ProgressStep == 0)
            emit processed(double(r) / n);
        QStringList row;
        row.reserve(cT + cB);
        if (r < t) {
            row += top.row(RowIndex(r));
            ++topUsed;
        } else {
            row += emptyTop;
        }
        if (r < b) {
            row += bottom.row(RowIndex(r));
            ++bottomUsed;
        } else {
            row += emptyBottom;
        }
        if (result.hasColumns())
            result.appendRowOfSharedCells(std::move(row), false);
    }

    if (result.hasColumns()) {
        result.setColumnRefs(columnRefsOf(top) + columnRefsOf(bottom));
        if (top.hasHeader() || bottom.hasHeader())
            result.setHeader(columnNamesOf(top) + columnNamesOf(bottom));
        result.clearDuplicateColumnRefs();
    }

    const int rows = result.rowCount();
    m_summary = QStringLiteral("%1 %2 joined").arg(intText(rows, true), rowsWord(rows));
    m_info.append(QStringLiteral("%1 %2 used from %3 in top upstream dataset")
                      .arg(intText(topUsed, true), rowsWord(topUsed), intText(t, true)));
    m_info.append(QStringLiteral("%1 %2 used from %3 in bottom upstream dataset")
                      .arg(intText(bottomUsed, true), rowsWord(bottomUsed), intText(b, true)));
    return result;
}

Dataset TransformJoin::joinByKey(const Dataset& top, const Dataset& bottom,
                                 const Parameter& topKey, const Parameter& bottomKey,
                                 bool includeTop, bool includeBottom, bool caseSensitive,
                                 bool detailed)
{
    ColumnIndex topColumn;
    ColumnIndex bottomColumn;
    if (!keyColumns(topKey, top, bottomKey, bottom, topColumn, bottomColumn)) {
        m_summary = QStringLiteral("No changes");
        return top;
    }
    const int kT = topColumn.value() + 1;
    const int kB = bottomColumn.value() + 1;
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const int cT = top.columnCount();
    const int cB = bottom.columnCount();
    // The bottom key column is left out of every row, so the top key column carries the key
    // of joined, left and right rows alike.
    const int width = cT + cB - 1;
    const auto fold = [caseSensitive](const QString& text) {
        return foldKey(text, caseSensitive);
    };
    // The bottom rows without their key cells, cut once: a bottom row may join many top
    // rows.
    QVector<QStringList> bottomRest;
    bottomRest.reserve(b);
    for (int r = 0; r < b; ++r) {
        QStringList cells = bottom.row(RowIndex(r));
        cells.removeAt(kB - 1);
        bottomRest.append(std::move(cells));
    }

    Dataset result;
    result.setColumnCount(width);

    QHash<QString, QVector<int>> index;
    index.reserve(b);
    for (int r = 0; r < b; ++r)
        index[fold(bottom.cell(RowIndex(r), bottomColumn))].append(r);

    const bool keepMatched = detailed || includeTop || includeBottom;
    QSet<QString> matched;
    qint64 pairs = 0;
    for (int r = 0; r < t; ++r) {
        if (r % ProgressStep == 0)
            emit processed(double(r) / t);
        const QString key = fold(top.cell(RowIndex(r), topColumn));
        const auto found = index.constFind(key);
        if (found == index.constEnd())
            continue;
        const QStringList& topRow = top.row(RowIndex(r));
        for (int bottomRow : found.value()) {
            QStringList row;
            row.reserve(width);
            row += topRow;
            row += bottomRest.at(bottomRow);
            result.appendRowOfSharedCells(std::move(row), false);
            ++pairs;
        }
        if (keepMatched)
            matched.insert(key);
    }

    if (includeTop) {
        const QStringList emptyBottom = QVector<QString>(cB - 1).toList();
        for (int r = 0; r < t; ++r) {
            if (matched.contains(fold(top.cell(RowIndex(r), topColumn))))
                continue;
            QStringList row;
            row.reserve(width);
            row += top.row(RowIndex(r));
            row += emptyBottom;
            result.appendRowOfSharedCells(std::move(row), false);
        }
    }
    if (includeBottom) {
        for (int r = 0; r < b; ++r) {
            const QString& key = bottom.cell(RowIndex(r), bottomColumn);
            if (matched.contains(fold(key)))
                continue;
            QStringList row = QVector<QString>(cT).toList();
            row[kT - 1] = key;
            row.reserve(width);
            row += bottomRest.at(r);
            result.appendRowOfSharedCells(std::move(row), false);
        }
    }

    QList<ColumnRef> refs = columnRefsOf(top) + columnRefsOf(bottom);
    refs.removeAt(cT + kB - 1);
    result.setColumnRefs(refs);
    if (top.hasHeader() || bottom.hasHeader()) {
        QStringList names = columnNamesOf(top) + columnNamesOf(bottom);
        names.removeAt(cT + kB - 1);
        result.setHeader(names);
    }
    result.clearDuplicateColumnRefs();

    const int rows = result.rowCount();
    m_summary = QStringLiteral("%1 %2 joined").arg(intText(rows, true), rowsWord(rows));
    m_info.append(
        QStringLiteral("%1 rows have keys in both datasets").arg(intText(pairs, true)));

    if (detailed) {
        const QString topLabel = topKey.label();
        const QString bottomLabel = bottomKey.label();
        const int topOnly =
            reportUnmatchedKeys(m_info, topLabel, top, topColumn, matched, caseSensitive);
        const int bottomOnly = reportUnmatchedKeys(m_info, bottomLabel, bottom, bottomColumn,
                                                   matched, caseSensitive);
        m_info.append(QStringLiteral("%1 unique keys appear in both datasets")
                          .arg(intText(matched.size(), true)));
        m_info.append(QStringLiteral("%1 top only").arg(intText(topOnly, true)));
        m_info.append(QStringLiteral("%1 bottom only").arg(intText(bottomOnly, true)));
        reportDuplicateKeys(m_warnings, topLabel, top, topColumn, caseSensitive);
        reportDuplicateKeys(m_warnings, bottomLabel, bottom, bottomColumn, caseSensitive);
        reportWhitespaceKeys(m_info, topLabel, top, topColumn);
        reportWhitespaceKeys(m_info, bottomLabel, bottom, bottomColumn);
    }
    return result;
}

QList<QPair<QString, bool>> TransformJoin::parameterStates() const
{
    const Parameter* by = parameter(ByName);
    if (!by)
        return {};
    const bool byKey = by->selectionIndex() != 1;
    return {qMakePair(keyColumn1Name(), byKey), qMakePair(keyColumn2Name(), byKey),
            qMakePair(caseSensitiveName(), byKey), qMakePair(DetailedName, byKey)};
}
