/*
 * Builds the two key options and the case option, picks starting values for the keys, and turns
 * the chosen columns into group numbers. inputOrderChanged() finds the key options by position, so
 * a subclass has to add its options in an order that agrees with the indexes it passes to the
 * constructor. For matching, keyColumns() turns the chosen numbers into checked column indexes,
 * and numberKeys() files the bottom and then the top keys in one KeyIndex, so that equal keys on
 * either side get the same group.
 */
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

} // namespace

KeyMatchTransform::KeyMatchTransform(const TransformDescriptor &descriptor, int key1Index,
                                     int key2Index)
    : Transform(descriptor), m_key1Index(key1Index), m_key2Index(key2Index)
{
}

bool KeyMatchTransform::inputOrderChanged(const QList<SourceItem *> &inputs)
{
    // The option list may still be shorter than the key positions, for instance before the options
    // were created; at() needs both positions to exist.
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

Parameter *KeyMatchTransform::addKeyParameter(int input, const QList<SourceItem *> &upstream,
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
    // The preselection is a fallback for a failed guess only; without user defaults both keys keep
    // the values they have.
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
    // Column numbers count from 1, so with 3 columns the numbers 1 to 3 pass and become indexes 0
    // to 2.
    if (kT < 1 || kB < 1 || kT > top.columnCount() || kB > bottom.columnCount())
        return false;
    topColumn = ColumnIndex(kT - 1);
    bottomColumn = ColumnIndex(kB - 1);
    return true;
}

bool KeyMatchTransform::numberKeys(const Dataset &top, ColumnIndex topColumn, const Dataset &bottom,
                                   ColumnIndex bottomColumn, bool caseSensitive,
                                   NumberedKeys *numbered)
{
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    // Rows not reached before a stop stay at -1, which topInBottom() would take for a match, so
    // the groups may be used only after a true result.
    numbered->top.assign(size_t(t), -1);
    numbered->bottom.assign(size_t(b), -1);
    const ProgressCallback progress = progressCallback(0.0, 0.5);
    // At least 1, so that two empty inputs do not lead to a division by zero in the progress.
    const double total = std::max(1.0, double(t) + b);
    if (!::numberKeys(bottom, bottomColumn, caseSensitive, numbered->bottom.data(), numbered->keys,
                      0.0, total, progress))
        return false;
    // Has to be read between the two passes, while keys holds bottom keys only. Bottom keys a, b,
    // a get groups 0, 1, 0 and bottomKeys is 2; top keys b, c then get 1 and 2, so b is matched
    // and c is not.
    numbered->bottomKeys = numbered->keys.size();
    return ::numberKeys(top, topColumn, caseSensitive, numbered->top.data(), numbered->keys, b,
                        total, progress);
}
