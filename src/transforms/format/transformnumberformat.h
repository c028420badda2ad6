#pragma once

#include "data/indexes.h"
#include "transform/transform.h"

#include <QLocale>
#include <QStringList>

// Rewrites the numbers of the chosen columns in a new number format: read with a decimal
// separator guessed per column, fixed, or taken from a locale; written with a format letter,
// a precision, an output locale and optional group separators.
class TransformNumberFormat : public Transform
{
public:
    TransformNumberFormat();

    // "Columns", "Decimal_From", "Input_Locale", "Format", "Precision", "Output_Locale",
    // "Group_Separator", "Non_Numeric".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformNumberFormat>(); }
    // A copy of the upstream dataset with the numbers rewritten; non-numbers are handled by
    // "Non_Numeric" and listed in the warnings. Fails on a locale or stored choice that
    // names nothing.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;

    // The number written by `locale` with the format letter and precision ("s": the
    // shortest exact fixed form); a negative number that rounds to zero loses its sign;
    // group separators removed unless `groupSeparators`.
    static QString formatNumber(const QLocale &locale, double number, const QString &letter,
                                int precision, bool groupSeparators);
    // "." or "," by the votes of the first 50 cells of the column, else `defaultSeparator`;
    // adds a warning for a doubtful column and its reasoning to the information lines.
    QChar guessDecimalSeparator(const Dataset &data, ColumnIndex column, QChar defaultSeparator);

    // Largest "Precision": more digits only pad every cell.
    static const int MaximumPrecision = 99;

    // The six format letters "e", "E", "f", "g", "G", "s".
    QStringList formatLetters;
};
