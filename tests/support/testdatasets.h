#pragma once

// Datasets built from and written as plain texts, for compact cases in transform tests.

#include "data/compactcolumn.h"
#include "data/dataset.h"

#include <QStringList>

#include <algorithm>
#include <memory>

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

// A sealed segment of the texts, in order.
inline std::shared_ptr<CompactSegment> segmentOfTexts(const QStringList &texts)
{
    auto segment = std::make_shared<CompactSegment>();
    for (const QString &text : texts)
        segment->append(text, TextTableBase::hashOf(text));
    segment->seal();
    return segment;
}

// A dataset with the cells and header names of source held in compact columns, as a reader
// leaves them; with rowsPerSegment > 0 each column is cut into segments of that many rows, as
// a file read in parts.
inline Dataset compactDataset(const Dataset &source, int rowsPerSegment = 0)
{
    const int rows = source.rowCount();
    const int step = rowsPerSegment > 0 ? rowsPerSegment : std::max(1, rows);
    CompactColumns columns;
    for (int c = 0; c < source.columnCount(); ++c) {
        std::vector<CompactColumn::Piece> pieces;
        for (int from = 0; from < rows; from += step) {
            auto segment = std::make_shared<CompactSegment>();
            const int count = std::min(step, rows - from);
            for (int r = from; r < from + count; ++r) {
                const QString &text = source.cell(RowIndex(r), ColumnIndex(c));
                segment->append(text, TextTableBase::hashOf(text));
            }
            segment->seal();
            pieces.push_back(CompactColumn::Piece{std::move(segment), 0, count});
        }
        columns.append(std::make_shared<CompactColumn>(std::move(pieces)));
    }
    Dataset result;
    result.setCompactColumns(columns, rows);
    if (source.hasHeader())
        result.setHeader(source.headerNames());
    return result;
}
