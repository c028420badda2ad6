#pragma once

#include "transform/transform.h"

// Tidies white space and invisible characters in the chosen columns: trims, turns line feeds, tabs
// and other spaces into spaces, removes carriage returns and non-printable characters, joins runs
// of spaces.
class TransformWhitespace : public Transform
{
public:
    TransformWhitespace();

    // "Columns", "Trim", "Line_Feed", "Tab", "Non_Standard_Spaces", "Carriage_Return",
    // "Consecutive_Spaces", "Non_Printable".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformWhitespace>(); }
    // A copy of the upstream dataset with the switched-on steps applied in a fixed order; the
    // summary counts changed and unchanged cells.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;

    // The steps of one run, in the order they apply.
    struct Steps {
        bool trim = true;
        bool lineFeed = true;
        bool tab = true;
        bool nonStandardSpaces = true;
        bool carriageReturn = true;
        bool consecutiveSpaces = true;
        bool nonPrintable = true;
    };
    // `text` tidied by the switched-on steps. Non-printable characters are judged by code
    // point: controls, format characters other than the joiners U+200C and U+200D,
    // unassigned and private-use code points and lone surrogates are removed; printable
    // characters outside the Basic Multilingual Plane stay.
    static QString tidy(const QString &text, const Steps &steps);
};
