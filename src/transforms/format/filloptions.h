#pragma once

#include "data/indexes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Dataset;
class Node;
class Parameter;
class Transform;

// The "Direction", "For" and "Key_Column" options that Fill, Unfill and Slide share, with
// the rule that shows "For" and "Key_Column" only for vertical directions.
class FillOptions
{
public:
    // New options for Transform::addOption, in this order after "Columns"; the tool tips
    // take the first direction ("Down") and the keyed choice of "For" for their %1.
    static Parameter *newDirectionOption();
    static Parameter *newForOption();
    static Parameter *newKeyColumnOption(Node *source);
    static QStringList directionChoices();
    static QStringList forChoices();
    // ("For", vertical) and ("Key_Column", vertical and "For" is its second choice); empty
    // when "Direction" or "For" is missing.
    static QList<QPair<QString, bool>> states(const Transform &transform);

    // What one run reads from the shared options.
    struct Choices {
        // The "Columns" chosen, in column order.
        QList<ColumnNumber> columns;
        int direction = 0;
        // The 0-based key column when keyed rows were asked for and the key exists.
        ColumnIndex key;
    };
    // Reads the options of `transform`, which hasOptions() found complete; false with
    // `error` set when a stored choice names none of the choices.
    static bool read(const Transform &transform, Choices *choices, QString *error);

    // True when none of the options the three transforms need is missing.
    static bool hasOptions(const Transform &transform);
};
