#pragma once

#include <QString>

class Dataset;
class Parameter;

// Texts shared by the column transforms' summaries and option checks.

// "%1 %2": the count with group separators and the singular or plural word.
QString countedText(qint64 count, const QString &singular, const QString &plural);
// "%1 %2 added" / "%1 %2 removed" for the change in columns, then the same for rows,
// joined by ", "; empty when both counts are equal.
QString sizeChangeText(const Dataset &before, const Dataset &after);
// The error line for a selection option whose stored text names none of its choices;
// empty when the value is one of them.
QString unknownChoiceText(const Parameter &option);
// The line of an item whose work was stopped (Stop or the memory limit) part way.
QString stoppedText();
// The integer option held to its limits (a document may carry any number).
int boundedIntValue(const Parameter &option);
