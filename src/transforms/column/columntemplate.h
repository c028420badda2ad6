#pragma once

// A text with column variables ("$(name)", "$(3)") split once into literal parts and column
// references, so that filling it in for every row of a long run neither scans the text nor
// looks names up again. It gives exactly what Dataset::substituteColumnVariables gives for
// the same text and name index on a row of the dataset's width.

#include "data/indexes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class Dataset;

class ColumnTemplate
{
public:
    // Splits `text` by the variables whose names are keys of `columnIndexByName` and whose
    // columns lie below `columnCount`.
    ColumnTemplate(const QString &text, const QHash<QString, ColumnIndex> &columnIndexByName,
                   int columnCount);

    // The text with each variable replaced by its column's cell of `cells` (a row of the
    // dataset the template was made for). A template made of one variable gives the cell
    // itself, shared.
    QString fill(const QStringList &cells) const;
    // fill() with the cells of a row of data.
    QString fill(const Dataset &data, RowIndex row) const;

private:
    struct Part {
        QString literal; // used when column < 0
        int column = -1;
    };
    QVector<Part> m_parts;
};
