#pragma once

#include <QRegularExpression>
#include <QString>

// A regular expression compiled from option text, checked once before a run uses it.
// Returns true and sets `expression` when `pattern` compiles; otherwise returns false and
// sets `error` to "'%1' is not a valid regular expression: %2 at position %3".
bool compileCheckedPattern(const QString &pattern, QRegularExpression::PatternOptions options,
                           QRegularExpression *expression, QString *error);
