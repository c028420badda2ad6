/*
 * Compiles a regular expression and hands it out only if valid, with a readable error text
 * otherwise; either output pointer may be null.
 */
#include "transform/patterncheck.h"

bool compileCheckedPattern(const QString &pattern, QRegularExpression::PatternOptions options,
                           QRegularExpression *expression, QString *error)
{
    QRegularExpression compiled(pattern, options);
    if (!compiled.isValid()) {
        if (error) {
            *error = QStringLiteral("'%1' is not a valid regular expression: %2 at position %3")
                         .arg(pattern, compiled.errorString())
                         .arg(compiled.patternErrorOffset());
        }
        return false;
    }
    // Optimizing before the copy lets the caller's expression share the prepared pattern.
    compiled.optimize();
    if (expression)
        *expression = compiled;
    return true;
}
