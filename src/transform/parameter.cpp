/*
 * Turns the one QVariant an option holds into the typed value its kind needs. The plain reads
 * convert it on the spot and fall back to a usable value when it does not fit, while the column
 * and record reads hand it to the matching FromVariant function, so each call parses the value
 * anew and nothing is cached. The two limiters only compute a number from the stored limits. What
 * depends on the kind rather than the value comes from the table behind parameterKind().
 */
#include "transform/parameter.h"

#include "data/codepoints.h"
#include "transform/parameterkinds.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifyrule.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace
{

QString defaultNoneText()
{
    return QStringLiteral("<None selected>");
}

} // namespace

Parameter::Parameter(int type, const QString &name, const QString &label, const QVariant &value,
                     const QVariant &choices)
    : m_type(type), m_name(name), m_label(label), m_value(value), m_choices(choices),
      m_noneText(defaultNoneText())
{
}

Parameter::Parameter(int type, const QString &name, const QString &label, SourceItem *sourceNode)
    : m_type(type), m_name(name), m_label(label), m_sourceNode(sourceNode),
      m_noneText(defaultNoneText())
{
    // Runs in the body because the default depends on the kind and source item, which the
    // initializers have set by then.
    resetForSource();
}

Parameter *Parameter::clone() const
{
    // The source item is copied as a pointer, so the clone refers to the same item.
    return new Parameter(*this);
}

bool Parameter::boolValue() const
{
    return m_value.toBool();
}

int Parameter::intValue() const
{
    return m_value.toInt();
}

double Parameter::realValue() const
{
    return m_value.toDouble();
}

QString Parameter::stringValue() const
{
    return m_value.toString();
}

QChar Parameter::charValue() const
{
    if (m_value.type() == QVariant::Char)
        return m_value.toChar();
    const QString text = m_value.toString();
    // A character stored as a surrogate pair yields only its first half here; charText() gives it
    // whole.
    return text.isEmpty() ? QChar() : text.at(0);
}

QString Parameter::charText() const
{
    if (m_value.type() == QVariant::Char) {
        const QChar c = m_value.toChar();
        // A null QChar would otherwise become a text of one U+0000 character instead of an empty
        // one.
        return c.isNull() ? QString() : QString(c);
    }
    return firstCodePoint(m_value.toString());
}

QVariant Parameter::charFromText(const QString &text)
{
    const QString first = firstCodePoint(text);
    // A QChar holds one UTF-16 unit, so a pair has to stay a QString; the readers of Char values
    // therefore test which of the two types is stored.
    if (first.size() == 2)
        return first;
    return first.isEmpty() ? QChar() : first.at(0);
}

QDate Parameter::dateValue() const
{
    const QDate date = m_value.toDate();
    return date.isValid() ? date : QDate(2000, 1, 1);
}

QLocale Parameter::localeValue() const
{
    if (m_value.isNull() || !m_value.isValid() || !m_value.canConvert<QLocale>())
        return QLocale();
    return m_value.value<QLocale>();
}

int Parameter::selectionIndex() const
{
    // indexOf() gives -1 for an absent value, which is raised to 0, the same first choice
    // selectionText() falls back to.
    return std::max(0, m_choices.toStringList().indexOf(m_value.toString()));
}

QString Parameter::unknownChoiceMessage() const
{
    QString text = m_rejectedChoice;
    // The rejected text goes first: the value still holds a valid earlier choice then, and
    // checking it alone would report nothing.
    if (text.isEmpty()) {
        text = m_value.toString();
        if (m_choices.toStringList().contains(text))
            return QString();
    }
    return QStringLiteral("Option '%1': '%2' is not one of its choices").arg(label(), text);
}

QString Parameter::selectionText() const
{
    const QStringList choices = m_choices.toStringList();
    const QString text = m_value.toString();
    if (choices.contains(text))
        return text;
    return choices.isEmpty() ? QString() : choices.first();
}

ColumnRef Parameter::columnRef() const
{
    return ColumnRef::fromVariant(m_value);
}

QList<ColumnRef> Parameter::columnRefs() const
{
    return ColumnRef::listFromVariant(m_value);
}

QList<SortColumn> Parameter::sortColumns() const
{
    return sortColumnsFromVariant(m_value);
}

FilterTerms Parameter::filterTerms() const
{
    return filterTermsFromVariant(m_value);
}

IfRules Parameter::ifRules() const
{
    return ifRulesFromVariant(m_value);
}

QList<ColumnRename> Parameter::columnRenames() const
{
    return columnRenamesFromVariant(m_value);
}

SplitRowsSpec Parameter::splitRowsSpec() const
{
    return splitRowsSpecFromVariant(m_value);
}

QList<UniqueColumnOption> Parameter::uniqueColumnOptions() const
{
    return uniqueColumnOptionsFromVariant(m_value);
}

QList<ReplaceTerm> Parameter::replaceTerms() const
{
    return replaceTermsFromVariant(m_value);
}

VerifyRuleSet Parameter::verifyRules() const
{
    return verifyRulesFromVariant(m_value);
}

// Takes 64 bits so that a large number is compared before it is narrowed: 5000000000 gives
// 999999999 under the default maximum.
int Parameter::boundedInt(qint64 value) const
{
    // A document may carry inverted limits only through a faulty transform; keep the
    // maximum authoritative then rather than return a value outside both.
    const qint64 low = m_minimumInt;
    const qint64 high = m_maximumInt;
    if (value > high)
        return int(high);
    // With limits inverted to 10 and 5, a value of 3 gives 5 here, and 7 has already given 5
    // above.
    if (value < low)
        return int(std::min(low, high));
    return int(value);
}

double Parameter::boundedReal(double value) const
{
    // NaN compares false with both limits and would pass through unchanged.
    if (std::isnan(value))
        return m_minimumReal;
    if (value > m_maximumReal)
        return m_maximumReal;
    if (value < m_minimumReal)
        return std::min(m_minimumReal, m_maximumReal);
    return value;
}

bool Parameter::isColumnRelatedType(int type)
{
    return parameterKind(type).columnRelated;
}

int Parameter::labelPlacement() const
{
    return parameterKind(m_type).labelPlacement;
}
