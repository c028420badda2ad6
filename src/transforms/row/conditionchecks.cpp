/*
 * Checks stored choices and regular expressions for transforms that compare rows, and words what
 * is wrong as messages. A pattern without column variables is compiled once, before any row is
 * read. One that holds "$(" passes that check untested, because its text is complete only row by
 * row; a tally then tests each finished pattern and sums up the bad rows in one warning.
 */
#include "transforms/row/conditionchecks.h"

#include "data/columncondition.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/parameter.h"

#include <QRegularExpression>

namespace
{

const int ListedRows = 5;
// Distinct patterns remembered at most; cells can make every row's pattern new.
const int MaxRememberedPatterns = 4096;

} // namespace

bool checkSelection(const Parameter &option, QString *error)
{
    const QString message = option.unknownChoiceMessage();
    if (message.isEmpty())
        return true;
    if (error)
        *error = message;
    return false;
}

bool isRegexOperator(int op)
{
    return op == CompareMatchesRegex || op == CompareNotMatchesRegex;
}

bool hasRowPattern(const ColumnCondition &condition)
{
    return isRegexOperator(condition.compareOperator()) &&
           condition.value().contains(QLatin1String("$("));
}

bool checkConstantPattern(const ColumnCondition &condition, QString *error)
{
    if (!isRegexOperator(condition.compareOperator()) || hasRowPattern(condition))
        return true;
    const QRegularExpression expression(condition.value());
    if (expression.isValid())
        return true;
    if (error)
        *error = QStringLiteral("Invalid regular expression '%1': %2")
                     .arg(condition.value(), expression.errorString());
    return false;
}

bool PatternProblems::check(const QString &pattern, int row)
{
    auto it = m_valid.constFind(pattern);
    bool valid = false;
    if (it != m_valid.constEnd()) {
        valid = it.value();
    } else {
        valid = QRegularExpression(pattern).isValid();
        // At 4096 patterns the whole memory is dropped. That only costs compiling some patterns
        // again, as the row counts are kept apart from it.
        if (m_valid.size() >= MaxRememberedPatterns)
            m_valid.clear();
        m_valid.insert(pattern, valid);
    }
    // Only the last counted row is remembered, so the checks of one row must come together: bad
    // patterns in rows 3, 4 and 3 again count as three.
    if (!valid && row != m_lastRow) {
        m_lastRow = row;
        ++m_count;
        if (m_rows.size() < ListedRows)
            m_rows.append(QString::number(qint64(row) + 1));
    }
    return valid;
}

QString PatternProblems::warning() const
{
    if (m_count == 0)
        return QString();
    QString line = QStringLiteral("Invalid regular expression in %1 %2: %3")
                       .arg(intText(m_count, true),
                            m_count == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
                            m_rows.join(QStringLiteral(", ")));
    // With 8 bad rows, five are listed and the line ends in " + 3 others".
    const qint64 others = m_count - m_rows.size();
    if (others > 0)
        line += QStringLiteral(" + %1 %2")
                    .arg(intText(others, true),
                         others == 1 ? QStringLiteral("other") : QStringLiteral("others"));
    return line;
}
