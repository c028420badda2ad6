#include "transforms/merge/keymatchtransform.h"

#include "data/columncells.h"
#include "data/dataset.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"

#include <algorithm>

namespace
{

const QString Key1Name = QStringLiteral("Column_1");
const QString Key2Name = QStringLiteral("Column_2");
const QString CaseName = QStringLiteral("Case_Sensitive");

const int ProgressStep = 1000;

} // namespace

KeyMatchTransform::KeyMatchTransform(const TransformDescriptor &descriptor, int key1Index,
                                     int key2Index)
    : Transform(descriptor), m_key1Index(key1Index), m_key2Index(key2Index)
{
}

bool KeyMatchTransform::inputOrderChanged(const QList<Node *> &inputs)
{
    if (inputs.isEmpty() || m_parameters.size() <= std::max(m_key1Index, m_key2Index))
        return false;
    return swapKeyOptionsIfReordered(m_parameters.at(m_key1Index), m_parameters.at(m_key2Index));
}

QString KeyMatchTransform::keyColumn1Name() const
{
    return Key1Name;
}

QString KeyMatchTransform::keyColumn2Name() const
{
    return Key2Name;
}

QString KeyMatchTransform::caseSensitiveName() const
{
    return CaseName;
}

Parameter *KeyMatchTransform::addKeyParameter(int input, const QList<Node *> &upstream,
                                              const QString &toolTip)
{
    const bool top = input == 0;
    QString tip = toolTip;
    if (tip.isEmpty()) {
        tip = top ? QStringLiteral("Select a common (key) column in top upstream dataset.")
                  : QStringLiteral("Select a common (key) column in the bottom upstream dataset.");
    }
    return addOption(
        new Parameter(ParameterType::SingleColumn, top ? Key1Name : Key2Name,
                      top ? QStringLiteral("Top key column") : QStringLiteral("Bottom key column"),
                      upstream.value(input, nullptr)),
        tip, NotRemembered);
}

void KeyMatchTransform::addCaseSensitiveParameter(bool useUserDefaults, const QString &toolTip)
{
    addOption(new Parameter(ParameterType::Bool, CaseName, QStringLiteral("case sensitive"), true),
              toolTip, useUserDefaults);
}

void KeyMatchTransform::chooseKeyColumns(Parameter *key1, Parameter *key2, bool useUserDefaults,
                                         bool scaleThresholdByRows)
{
    if (useUserDefaults && !guessKeyColumns(key1, key2, scaleThresholdByRows)) {
        key1->preselectSingleColumn();
        key2->preselectSingleColumn();
    }
}

bool KeyMatchTransform::keyColumns(const Parameter &topKey, const Dataset &top,
                                   const Parameter &bottomKey, const Dataset &bottom,
                                   ColumnIndex &topColumn, ColumnIndex &bottomColumn)
{
    const int kT = topKey.columnNumber().value();
    const int kB = bottomKey.columnNumber().value();
    if (kT < 1 || kB < 1 || kT > top.columnCount() || kB > bottom.columnCount())
        return false;
    topColumn = ColumnIndex(kT - 1);
    bottomColumn = ColumnIndex(kB - 1);
    return true;
}

QString KeyMatchTransform::foldKey(const QString &key, bool caseSensitive)
{
    return caseSensitive ? key : key.toLower();
}

KeyIndex KeyMatchTransform::foldedKeys(const Dataset &data, ColumnIndex column, bool caseSensitive)
{
    const int n = data.rowCount();
    KeyIndex keys(n);
    QString buffer;
    for (int r = 0; r < n; ++r) {
        if (r % ProgressStep == 0)
            emit processed(0.5 * r / n);
        keys.insert(KeyIndex::folded(data.cell(RowIndex(r), column), caseSensitive, buffer));
    }
    return keys;
}

QList<int> KeyMatchTransform::filterByKeys(const Dataset &top, ColumnIndex topColumn,
                                           const KeyIndex &keys, bool caseSensitive,
                                           bool keepMatching, Dataset &result)
{
    const int n = top.rowCount();
    QList<int> matching;
    std::vector<int> kept;
    QString buffer;
    for (int r = 0; r < n; ++r) {
        if (r % ProgressStep == 0)
            emit processed(0.5 + 0.5 * r / n);
        const bool found = keys.find(KeyIndex::folded(top.cell(RowIndex(r), topColumn),
                                                      caseSensitive, buffer)) >= 0;
        if (found)
            matching.append(r);
        if (found == keepMatching)
            kept.push_back(r);
    }
    // Taken at once: rows of compact columns become one selection over the same arenas,
    // none of the other columns' cells made.
    appendRowsOf(result, top, kept);
    return matching;
}
