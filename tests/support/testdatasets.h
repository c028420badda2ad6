#pragma once

// Datasets built from and written as plain texts, for compact cases in transform tests.

#include "data/dataset.h"

#include <QStringList>

// A dataset of the rows (appended as they are) under the header; without a header the
// first row gives the number of columns.
inline Dataset makeDataset(const QList<QStringList> &rows, const QStringList &header = {})
{
    Dataset data;
    data.setColumnCount(header.isEmpty() ? rows.value(0).size() : header.size());
    for (const QStringList &row : rows)
        data.appendRow(row);
    if (!header.isEmpty())
        data.setHeader(header);
    return data;
}

// Every row with its cells joined by "|".
inline QStringList rowTexts(const Dataset &data)
{
    QStringList rows;
    for (int r = 0; r < data.rowCount(); ++r)
        rows.append(data.row(RowIndex(r)).join(QLatin1Char('|')));
    return rows;
}

// The cells of the 0-based column, top to bottom.
inline QStringList columnOf(const Dataset &data, int column)
{
    QStringList values;
    for (int r = 0; r < data.rowCount(); ++r)
        values.append(data.cell(RowIndex(r), ColumnIndex(column)));
    return values;
}
