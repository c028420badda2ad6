#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The order sortValues (numbertext.h) gives: the indexes of values, sorted, so that sortValues
// moves values[order[i]] to position i. Each text is read as a number once and as a date at
// most once, where sorting by comparing texts pair by pair reads them at every comparison.
QVector<int> sortedValueOrder(const QStringList &values, const QString &dateFormat);
