#pragma once

// Column lists of a whole dataset, as the merge transforms copy them into their results.

#include "data/columnref.h"

#include <QList>
#include <QStringList>

class Dataset;

// Every column's reference in column order (a null reference where the dataset has none).
QList<ColumnRef> columnRefsOf(const Dataset &data);

// Every column's name: the header name, or its 1-based number when missing or empty.
QStringList columnNamesOf(const Dataset &data);
