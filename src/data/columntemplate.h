#pragma once

// A text with column variables ("$(name)", "$(3)") split once into literal parts and column
// references, so that filling it in for every row of a long run neither scans the text nor
// looks names up again. It gives exactly what Dataset::substituteColumnVariables gives for
// the same text and name index on a row of the dataset's width.

#include "data/indexes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class ColumnTemplate
{
public:
    // Splits `text` by the variables whose names are keys of `columnIndexByName` and whose
    // columns lie below `columnCount`.
    ColumnTemplate(const QString &text, const QHash<QString, ColumnIndex> &columnIndexByName,
                   int columnCount);

    // The text with each variable replaced by cell(column), the text of its column in the row
    // being filled. A template made of one variable gives that text itself, shared.
    template <typename Cell> QString fillWith(Cell cell) const
    {
        if (m_parts.size() == 1) {
            const Part &part = m_parts.first();
            return part.column < 0 ? part.literal : cell(part.column);
        }
        QString result;
        for (const Part &part : m_parts)
            result.append(part.column < 0 ? part.literal : cell(part.column));
        return result;
    }
    // The columns the variables name, each once, in order of first use.
    QList<int> columns() const;

private:
    struct Part {
        QString literal; // used when column < 0
        int column = -1;
    };
    QVector<Part> m_parts;
};
