#pragma once

// Building lines of delimited text. The parser of delimited text into a Dataset is the
// Dataset(QTextStream &, ...) constructor (delimitedtext.cpp).

#include <QChar>
#include <QString>
#include <QStringList>

// The character that stands in for a delimiter, CR or LF inside a cell when quoting is
// off: a space, or '_' when the delimiter itself is a space.
QChar delimiterReplacement(QChar delimiter);

// The cells joined with the delimiter into one line (no line end). quoting is an
// OutputQuoting code: Never (2) replaces CR, LF and the delimiter inside cells by
// delimiterReplacement and counts in *changed (may be null) the cells that were altered;
// Always (1) encloses every cell in double quotes; As needed (0, and any other code) only
// the cells holding a quote, the delimiter, CR or LF. Except with Never, embedded double
// quotes are doubled.
QString delimitedLine(const QStringList &cells, QChar delimiter, int quoting,
                      int *changed = nullptr);
