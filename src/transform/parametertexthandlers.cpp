// The document text form of each option kind (ParameterTextHandlers): one reader and one
// writer per kind, which the option-kind table hands to Parameter::fromString and toString.

#include "transform/parametertexthandlers.h"

#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/enumerationsio.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "transform/parameter.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifycatalogue.h"
#include "transform/records/verifyrule.h"
#include "transform/sourceitem.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{

const char *const StartIfMarker = "*StartIf*";
const char *const EndIfMarker = "*EndIf*";
// Before this format version the operators 14 and 15 meant what 19 and 20 mean now.
const int OperatorMigrationVersion = 57;

// The integer of a field; ok false when it is not one.
int fieldInt(const QString &field, bool *ok = nullptr)
{
    return field.toInt(ok, 10);
}

int migratedOperator(int op, int version)
{
    if (version >= 0 && version < OperatorMigrationVersion) {
        if (op == 14)
            return 19;
        if (op == 15)
            return 20;
    }
    return op;
}

// Shortest text that reads back to the same double.
QString realText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString verifyRuleValueText(const VerifyRule &rule, int kind)
{
    if (kind == VerifyValueReal)
        return realText(rule.realValue());
    return verifyValueText(rule.value, kind);
}

void appendVerifyRule(QStringList &fields, const VerifyRule &rule, int kind)
{
    fields << QStringLiteral("4") << QString::number(rule.code)
           << percentEncode(verifyRuleValueText(rule, kind)) << QString::number(rule.severity)
           << flagText(rule.active);
}

// One rule of a Verify text: each rule carries its own field count, so longer rules of newer
// versions are read by their first four fields and the rest skipped. False when the text
// ends before the rule does (the rest of the text is dropped).
bool takeVerifyRule(QStringList &fields, int &code, QString &value, int &severity, bool &active)
{
    const int count = fieldInt(fields.takeFirst());
    if (fields.size() < count) {
        fields.clear();
        return false;
    }
    int left = count;
    code = -1;
    if (left > 3) {
        code = fieldInt(fields.takeFirst());
        value = fields.takeFirst();
        severity = fieldInt(fields.takeFirst());
        active = fieldInt(fields.takeFirst()) != 0;
        left -= 4;
    }
    for (int i = 0; i < left; ++i)
        fields.removeFirst();
    return true;
}

// The layout of an If text: per clause "*StartIf*", (column, operator, value) per condition,
// "*EndIf*" and the clause's value; the else value last. Calls condition(i) with the index of
// each condition's column field (its operator and value follow) and clause(then value) per
// clause that ends; fields outside a clause are skipped. Gives the else value.
// With marker, calls marker(i) with the index of each field read as a marker.
template <class Condition, class Clause, class Marker>
QString walkIfLayout(const QStringList &fields, const Condition &condition, const Clause &clause,
                     const Marker &marker)
{
    if (fields.isEmpty())
        return QString();
    const int end = fields.size() - 1;
    int i = 0;
    while (i < end) {
        if (fields.at(i++) != QLatin1String(StartIfMarker))
            continue;
        marker(i - 1);
        while (end - i > 4) {
            condition(i);
            i += 3;
            if (fields.at(i) == QLatin1String(EndIfMarker)) {
                marker(i);
                clause(fields.at(i + 1));
                i += 2;
                break;
            }
        }
    }
    return fields.at(end);
}

template <class Condition, class Clause>
QString walkIfLayout(const QStringList &fields, const Condition &condition, const Clause &clause)
{
    return walkIfLayout(fields, condition, clause, [](int) {});
}

// The layout of a Verify text: the number of dataset rules and the rules, then per column its
// number, its type, its number of rules and the rules. Calls datasetRule(code, value, severity,
// active) per dataset rule, column(number, type) per column and columnRule(code, value,
// severity, active) per rule of the column before it.
template <class DatasetRule, class Column, class ColumnRule>
void walkVerifyLayout(QStringList fields, const DatasetRule &datasetRule, const Column &column,
                      const ColumnRule &columnRule)
{
    if (fields.isEmpty())
        return;
    const int datasetCount = fieldInt(fields.takeFirst());
    for (int i = 0; i < datasetCount && !fields.isEmpty(); ++i) {
        int code = -1, severity = 0;
        QString value;
        bool active = false;
        if (!takeVerifyRule(fields, code, value, severity, active))
            break;
        datasetRule(code, value, severity, active);
    }
    while (fields.size() >= 3) {
        const int number = fieldInt(fields.takeFirst());
        column(number, fieldInt(fields.takeFirst()));
        const int ruleCount = fieldInt(fields.takeFirst());
        for (int i = 0; i < ruleCount && !fields.isEmpty(); ++i) {
            int code = -1, severity = 0;
            QString value;
            bool active = false;
            if (!takeVerifyRule(fields, code, value, severity, active))
                break;
            columnRule(code, value, severity, active);
        }
    }
}

// A column number of a field; 0 for a field that is none (or the lowest int, whose magnitude
// is no int).
int columnField(const QString &field)
{
    const int number = fieldInt(field);
    return number == std::numeric_limits<int>::min() ? 0 : std::abs(number);
}

void appendColumn(QList<int> &numbers, int number)
{
    if (number > 0)
        numbers.append(number);
}

// The column number of a condition's field (a Filter term's, an If condition's): 0, and an
// empty field, stand for any column; -1 for a field that is no column number (no number, one
// beyond the ints, one below 0), which is refused rather than read as any column.
int conditionColumnField(const QString &field)
{
    if (field.isEmpty())
        return 0;
    bool ok = false;
    const int number = fieldInt(field, &ok);
    return ok && number >= 0 ? number : -1;
}

} // namespace

// --- shared steps --------------------------------------------------------------------------

void ParameterTextHandlers::notReadable(Parameter &o, const QString &field)
{
    o.m_resolveWarnings.append(
        QStringLiteral("'%1': '%2' is not a valid value").arg(o.m_label, field));
}

bool ParameterTextHandlers::readConditionColumn(Parameter &o, const QString &field,
                                                ColumnRef *column)
{
    const int number = conditionColumnField(field);
    if (number < 0) {
        notReadable(o, field);
        return false;
    }
    *column = o.columnRefAt(number);
    return true;
}

bool ParameterTextHandlers::fieldsOf(const QString &text, QStringList *fields)
{
    fields->clear();
    const bool whole = Parameter::forEachDocumentTextField(
        text, true, [fields](int, const QString &field) { fields->append(percentDecode(field)); });
    if (!whole)
        fields->clear();
    return whole;
}

bool ParameterTextHandlers::walkColumnList(const QString &text,
                                           const std::function<void(const QString &)> &take)
{
    return Parameter::forEachDocumentTextField(
        text, true, [&take](int, const QString &raw) { take(percentDecode(raw)); });
}

// --- single-field kinds --------------------------------------------------------------------

bool ParameterTextHandlers::readSingleColumn(Parameter &o, const QString &text, int)
{
    const QString field = percentDecode(text);
    bool ok = false;
    const int number = fieldInt(field, &ok);
    if (ok)
        o.m_value = o.columnRefAt(number).toVariant();
    else if (!field.isEmpty())
        notReadable(o, field);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfSingleColumn(const QString &text)
{
    QList<int> numbers;
    appendColumn(numbers, columnField(percentDecode(text)));
    return numbers;
}

QStringList ParameterTextHandlers::writeSingleColumn(const Parameter &o)
{
    return {QString::number(o.m_text.documentColumnNumber(o, o.columnRef()).value())};
}

bool ParameterTextHandlers::readBool(Parameter &o, const QString &text, int)
{
    const QString field = percentDecode(text);
    bool ok = false;
    const int number = fieldInt(field, &ok);
    if (ok)
        o.m_value = number != 0 ? 1 : 0;
    else if (!field.isEmpty())
        notReadable(o, field);
    return true;
}

QStringList ParameterTextHandlers::writeBool(const Parameter &o)
{
    return {flagText(o.boolValue())};
}

bool ParameterTextHandlers::readSelection(Parameter &o, const QString &text, int)
{
    const QString field = percentDecode(text);
    if (o.m_choices.toStringList().contains(field)) {
        o.m_value = field;
        o.m_rejectedChoice.clear();
    } else {
        o.m_rejectedChoice = field;
    }
    return true;
}

QStringList ParameterTextHandlers::writeSelection(const Parameter &o)
{
    // A document's choice that named nothing is written back as it was read, so that saving
    // does not turn it into a valid choice nobody made.
    return {percentEncode(o.m_rejectedChoice.isEmpty() ? o.selectionText() : o.m_rejectedChoice)};
}

bool ParameterTextHandlers::readText(Parameter &o, const QString &text, int)
{
    o.m_value = percentDecode(text);
    return true;
}

QStringList ParameterTextHandlers::writeText(const Parameter &o)
{
    return {percentEncode(o.stringValue())};
}

bool ParameterTextHandlers::readInt(Parameter &o, const QString &text, int)
{
    const QString field = percentDecode(text);
    bool ok = false;
    const int number = fieldInt(field, &ok);
    if (ok)
        o.m_value = number;
    else if (!field.isEmpty())
        notReadable(o, field);
    return true;
}

QStringList ParameterTextHandlers::writeInt(const Parameter &o)
{
    return {QString::number(o.intValue())};
}

bool ParameterTextHandlers::readChar(Parameter &o, const QString &text, int)
{
    const QString field = percentDecode(text);
    o.m_value = field.isEmpty() ? QVariant(QChar(0)) : Parameter::charFromText(field);
    return true;
}

QStringList ParameterTextHandlers::writeChar(const Parameter &o)
{
    const QString text = o.charText();
    return {percentEncode(text.isEmpty() ? QString(o.charValue()) : text)};
}

bool ParameterTextHandlers::readReal(Parameter &o, const QString &text, int)
{
    const QString field = percentDecode(text);
    bool ok = false;
    const double number = QLocale::c().toDouble(field, &ok);
    if (ok && std::isfinite(number))
        o.m_value = number;
    else if (!field.isEmpty())
        notReadable(o, field);
    return true;
}

QStringList ParameterTextHandlers::writeReal(const Parameter &o)
{
    return {percentEncode(realText(o.realValue()))};
}

bool ParameterTextHandlers::readDate(Parameter &o, const QString &text, int)
{
    const QString field = percentDecode(text);
    const QDate date = textToDate(field.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        o.m_value = date;
    else if (!field.trimmed().isEmpty())
        notReadable(o, field);
    return true;
}

QStringList ParameterTextHandlers::writeDate(const Parameter &o)
{
    return {o.dateValue().toString(QStringLiteral("yyyy-MM-dd"))};
}

bool ParameterTextHandlers::readLocale(Parameter &o, const QString &text, int)
{
    const QString field = percentDecode(text);
    const QLocale locale = field.isEmpty() ? QLocale() : QLocale(field);
    o.m_value = QVariant::fromValue(locale);
    // A text that names no locale reads as the C locale; it is kept so that a transform can
    // refuse it rather than quietly use another locale.
    const bool named = field.isEmpty() || locale.language() != QLocale::C ||
                       field.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ||
                       field == QLatin1String("POSIX");
    if (named)
        o.m_rejectedChoice.clear();
    else
        o.m_rejectedChoice = field;
    return true;
}

QStringList ParameterTextHandlers::writeLocale(const Parameter &o)
{
    return {percentEncode(o.m_rejectedChoice.isEmpty() ? o.localeValue().bcp47Name()
                                                       : o.m_rejectedChoice)};
}

// --- lists of columns (read as the text is walked: they may name millions) -----------------

bool ParameterTextHandlers::readColumnList(Parameter &o, const QString &text, int)
{
    QList<ColumnRef> refs;
    if (!text.isEmpty() && !walkColumnList(text, [&](const QString &field) {
            bool ok = false;
            const ColumnRef ref = o.columnRefAt(fieldInt(field, &ok));
            if (ok && !ref.isNull())
                refs.append(ref);
            else if (!ok && !field.isEmpty())
                notReadable(o, field);
        }))
        return false;
    o.m_value = ColumnRef::listToVariant(refs);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfColumnList(const QString &text)
{
    // Walked without a list of its fields: one of millions stops being read when a stop is
    // asked for (the numbers found so far are what a stopping run needs).
    QList<int> numbers;
    if (!text.isEmpty())
        walkColumnList(
            text, [&numbers](const QString &field) { appendColumn(numbers, columnField(field)); });
    return numbers;
}

QStringList ParameterTextHandlers::writeColumnList(const Parameter &o)
{
    QStringList fields;
    const QList<ColumnRef> refs = o.columnRefs();
    for (const ColumnRef &ref : refs) {
        const ColumnNumber number = o.m_text.documentColumnNumber(o, ref);
        if (number.isValid())
            fields << QString::number(number.value());
    }
    return fields;
}

bool ParameterTextHandlers::readSortColumns(Parameter &o, const QString &text, int)
{
    QList<SortColumn> levels;
    if (!text.isEmpty() && (o.m_sourceNode || o.m_text.readsStandIns()) &&
        !walkColumnList(text, [&](const QString &field) {
            bool ok = false;
            const int number = fieldInt(field, &ok);
            // A level is a column number with the order as its sign: the lowest int has no
            // column number (its magnitude is no int).
            if (number == std::numeric_limits<int>::min())
                ok = false;
            if (!ok && !field.isEmpty())
                notReadable(o, field);
            if (!ok || number == 0)
                return;
            const ColumnRef ref = o.columnRefAt(std::abs(number));
            if (!ref.isNull())
                levels.append(SortColumn{ref, number > 0});
        }))
        return false;
    bool stopped = false;
    const QVariant value = sortColumnsToVariant(levels, documentTextStopAskedAt, &stopped);
    if (stopped)
        return false;
    o.m_value = value;
    return true;
}

QStringList ParameterTextHandlers::writeSortColumns(const Parameter &o)
{
    QStringList fields;
    if (!o.m_sourceNode)
        return fields;
    const QList<SortColumn> levels = o.sortColumns();
    for (const SortColumn &level : levels) {
        const int number = o.m_text.documentColumnNumber(o, level.column).value();
        if (number > 0)
            fields << QString::number(level.ascending ? number : -number);
    }
    return fields;
}

// --- other kinds of several fields ---------------------------------------------------------

bool ParameterTextHandlers::readFilterColumns(Parameter &o, const QString &text, int version)
{
    QStringList fields;
    if (!fieldsOf(text, &fields))
        return false;
    FilterTerms terms;
    if (!text.isEmpty() && (o.m_sourceNode || o.m_text.readsStandIns())) {
        if (fields.size() >= 2) {
            terms.keep = fieldInt(fields.at(0)) != 0;
            terms.matchAny = fieldInt(fields.at(1)) != 0;
        }
        if (fields.size() >= 5) {
            const int count = (fields.size() - 2) / 3;
            for (int i = 0; i < count; ++i) {
                const int first = 2 + 3 * i;
                const int op = migratedOperator(fieldInt(fields.at(first + 1)), version);
                if (op < 0 || op > 20)
                    continue;
                ColumnRef column;
                if (!readConditionColumn(o, fields.at(first), &column))
                    continue;
                terms.terms.append(ColumnCondition(column, op, fields.at(first + 2)));
            }
        }
    }
    o.m_value = filterTermsToVariant(terms);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfFilterColumns(const QString &text)
{
    // keep, match any, then (column, operator, value) per term
    QList<int> numbers;
    const QStringList fields = Parameter::documentTextFields(text);
    for (int first = 2; first + 2 < fields.size(); first += 3)
        appendColumn(numbers, conditionColumnField(fields.at(first)));
    return numbers;
}

void ParameterTextHandlers::upgradeFilterColumns(QStringList &fields, int version)
{
    // keep, match any, then (column, operator, value) per term
    for (int first = 2; first + 2 < fields.size(); first += 3)
        fields[first + 1] =
            QString::number(migratedOperator(fieldInt(fields.at(first + 1)), version));
}

QStringList ParameterTextHandlers::writeFilterColumns(const Parameter &o)
{
    QStringList fields;
    if (!o.m_sourceNode)
        return fields;
    const FilterTerms terms = o.filterTerms();
    fields << flagText(terms.keep) << flagText(terms.matchAny);
    // A term on a column the text has no number for is left out: column 0 would test every
    // column.
    for (const ColumnCondition &term : terms.terms) {
        if (o.m_text.leavesOutColumn(o, term.column()))
            continue;
        fields << QString::number(o.m_text.documentColumnNumber(o, term.column()).value())
               << QString::number(int(term.compareOperator())) << percentEncode(term.value());
    }
    return fields;
}

bool ParameterTextHandlers::readIf(Parameter &o, const QString &text, int version)
{
    QStringList fields;
    if (!fieldsOf(text, &fields))
        return false;
    IfRules rules;
    if (!text.isEmpty() && (o.m_sourceNode || o.m_text.readsStandIns())) {
        IfClause clause;
        rules.elseValue = walkIfLayout(
            fields,
            [&](int i) {
                ColumnRef column;
                if (readConditionColumn(o, fields.at(i), &column)) {
                    clause.conditions.append(ColumnCondition(
                        column, migratedOperator(fieldInt(fields.at(i + 1)), version),
                        fields.at(i + 2)));
                }
            },
            [&](const QString &thenValue) {
                clause.thenValue = thenValue;
                rules.clauses.append(clause);
                clause = IfClause();
            });
    }
    o.m_value = ifRulesToVariant(rules);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfIf(const QString &text)
{
    QList<int> numbers;
    const QStringList fields = Parameter::documentTextFields(text);
    walkIfLayout(
        fields, [&](int i) { appendColumn(numbers, conditionColumnField(fields.at(i))); },
        [](const QString &) {});
    return numbers;
}

void ParameterTextHandlers::upgradeIf(QStringList &fields, int version)
{
    const QStringList read = fields;
    walkIfLayout(
        read,
        [&](int i) {
            fields[i + 1] = QString::number(migratedOperator(fieldInt(read.at(i + 1)), version));
        },
        [](const QString &) {});
}

QString ParameterTextHandlers::encodedText(int type, const QStringList &fields)
{
    QStringList encoded = percentEncodeList(fields);
    // Where the If's reader finds its markers, the writer put them as they are.
    if (type == ParameterType::If) {
        walkIfLayout(
            fields, [](int) {}, [](const QString &) {}, [&](int i) { encoded[i] = fields.at(i); });
    }
    return joinUnitSeparated(encoded);
}

QStringList ParameterTextHandlers::writeIf(const Parameter &o)
{
    QStringList fields;
    if (!o.m_sourceNode)
        return fields;
    const IfRules rules = o.ifRules();
    for (const IfClause &clause : rules.clauses) {
        // A condition on a column the text has no number for is left out (column 0 would test
        // every column), and so is a clause left without conditions: one never holds.
        QStringList conditions;
        for (const ColumnCondition &condition : clause.conditions) {
            if (o.m_text.leavesOutColumn(o, condition.column()))
                continue;
            conditions << QString::number(
                              o.m_text.documentColumnNumber(o, condition.column()).value())
                       << QString::number(int(condition.compareOperator()))
                       << percentEncode(condition.value());
        }
        if (conditions.isEmpty() && !clause.conditions.isEmpty())
            continue;
        fields << QLatin1String(StartIfMarker) << conditions << QLatin1String(EndIfMarker)
               << percentEncode(clause.thenValue);
    }
    fields << percentEncode(rules.elseValue);
    return fields;
}

bool ParameterTextHandlers::readRenameColumns(Parameter &o, const QString &text, int)
{
    QStringList fields;
    if (!fieldsOf(text, &fields))
        return false;
    const Dataset *source = o.sourceDataset();
    QList<ColumnRename> renames;
    if (!text.isEmpty() && o.m_text.readsStandIns()) {
        // Read for showing before the source has run: the columns by number.
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i) != noRenameMarker())
                renames.append(
                    ColumnRename{ColumnOptionText::storedColumnRef(i + 1), fields.at(i)});
        }
    } else if (!text.isEmpty() && source) {
        const int columns = o.documentColumnCount();
        for (int i = 0; i < fields.size() && i < columns; ++i) {
            if (fields.at(i) != noRenameMarker())
                renames.append(ColumnRename{o.columnRefAt(i + 1), fields.at(i)});
        }
    }
    o.m_value = columnRenamesToVariant(renames);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfRenameColumns(const QString &text)
{
    // One field per column: a new name, or the marker of a column that keeps its name.
    QList<int> numbers;
    const QStringList fields = Parameter::documentTextFields(text);
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i) != noRenameMarker())
            numbers.append(i + 1);
    }
    return numbers;
}

QStringList ParameterTextHandlers::writeRenameColumns(const Parameter &o)
{
    QStringList fields;
    if (!o.sourceDataset())
        return fields;
    QHash<ColumnRef, QString> newNames;
    const QList<ColumnRename> renames = o.columnRenames();
    for (const ColumnRename &rename : renames) {
        if (!newNames.contains(rename.column))
            newNames.insert(rename.column, rename.newName);
    }
    // A field per column: the source's, and those the source lacks now at their places.
    const QList<ColumnRef> columns = o.m_text.documentColumnSlots(o);
    for (const ColumnRef &ref : columns)
        fields << percentEncode(newNames.value(ref, noRenameMarker()));
    return fields;
}

bool ParameterTextHandlers::readSplitRows(Parameter &o, const QString &text, int)
{
    QStringList fields;
    if (!fieldsOf(text, &fields))
        return false;
    SplitRowsSpec split;
    if (!text.isEmpty() && fields.size() >= 6) {
        split.mode = fieldInt(fields.at(0));
        split.times = fieldInt(fields.at(1));
        split.every = fieldInt(fields.at(2));
        split.startColumn = o.columnRefAt(fieldInt(fields.at(3)));
        split.matchOperator = fieldInt(fields.at(4));
        split.matchValue = fields.at(5);
    }
    o.m_value = splitRowsSpecToVariant(split);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfSplitRows(const QString &text)
{
    // mode, times, every, start column, operator, value; the start column counts only when
    // the mode splits from it
    QList<int> numbers;
    const QStringList fields = Parameter::documentTextFields(text);
    if (fields.size() >= 6 && fieldInt(fields.at(0)) == SplitRowsSpec::EveryNColumns)
        appendColumn(numbers, columnField(fields.at(3)));
    return numbers;
}

QStringList ParameterTextHandlers::writeSplitRows(const Parameter &o)
{
    const SplitRowsSpec split = o.splitRowsSpec();
    return {QString::number(split.mode),
            QString::number(split.times),
            QString::number(split.every),
            QString::number(o.m_text.documentColumnNumber(o, split.startColumn).value()),
            QString::number(split.matchOperator),
            percentEncode(split.matchValue)};
}

bool ParameterTextHandlers::readUnique(Parameter &o, const QString &text, int)
{
    QStringList fields;
    if (!fieldsOf(text, &fields))
        return false;
    const Dataset *source = o.sourceDataset();
    QList<UniqueColumnOption> options;
    if (!text.isEmpty() && source && source->hasColumns() &&
        !o.m_text.pendingColumnNames().isEmpty()) {
        const QStringList names = Parameter::documentTextFields(o.m_text.pendingColumnNames());
        if (!o.uniqueOptionsByName(fields, names, &options))
            return false;
    } else if (!text.isEmpty()) {
        if (source && source->hasColumns() && fields.size() != o.documentColumnCount()) {
            // On more columns every operation has its column (those after get the default,
            // as the window always ran it): said, it fails no run. On fewer the operations past
            // the input's columns cannot be honoured.
            (fields.size() < o.documentColumnCount() ? o.m_resolveNotices : o.m_resolveWarnings)
                .append(QStringLiteral("'%1' was saved for %2 columns and the input has %3: "
                                       "the operations are applied by position")
                            .arg(o.m_label)
                            .arg(fields.size())
                            .arg(o.documentColumnCount()));
        }
        for (int i = 0; i < fields.size(); ++i) {
            // A field that is no number stays an operation nobody knows: read as 0 it would
            // turn the column into a key.
            bool ok = false;
            const int code = fieldInt(fields.at(i), &ok);
            options.append(
                UniqueColumnOption{o.columnRefAt(i + 1), ok ? code : UniqueUnreadableOperation});
        }
    }
    o.m_value = uniqueColumnOptionsToVariant(options);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfUnique(const QString &text)
{
    // One operation per column; the default operation names no column.
    return columnsWithCodes(text, [](int code) { return code != 1; });
}

QStringList ParameterTextHandlers::writeUnique(const Parameter &o)
{
    return writeCodePerColumn(o, 1);
}

QStringList ParameterTextHandlers::writeCodePerColumn(const Parameter &o, int none)
{
    QStringList fields;
    if (!o.sourceDataset())
        return fields;
    const QHash<ColumnRef, int> codes = uniqueOperationsByColumn(o.uniqueColumnOptions());
    const QList<ColumnRef> columns = o.m_text.documentColumnSlots(o);
    for (const ColumnRef &ref : columns)
        fields << QString::number(codes.value(ref, none));
    return fields;
}

QList<int> ParameterTextHandlers::columnsWithCodes(const QString &text,
                                                   const std::function<bool(int)> &namesColumn)
{
    QList<int> numbers;
    const QStringList fields = Parameter::documentTextFields(text);
    for (int i = 0; i < fields.size(); ++i) {
        if (namesColumn(fieldInt(fields.at(i).trimmed())))
            numbers.append(i + 1);
    }
    return numbers;
}

bool ParameterTextHandlers::readColumnCodes(Parameter &o, const QString &text, int)
{
    QStringList fields;
    if (!fieldsOf(text, &fields))
        return false;
    // A code per column by its place; a code out of range, or 0, gives the column none.
    QList<UniqueColumnOption> codes;
    for (int i = 0; i < fields.size(); ++i) {
        bool ok = false;
        const int code = fieldInt(fields.at(i).trimmed(), &ok);
        const ColumnRef ref = o.columnRefAt(i + 1);
        if (ok && code > 0 && code <= o.maximumInt() && !ref.isNull())
            codes.append(UniqueColumnOption{ref, code});
    }
    o.m_value = uniqueColumnOptionsToVariant(codes);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfColumnCodes(const QString &text)
{
    // A code per column; 0 names no column.
    return columnsWithCodes(text, [](int code) { return code > 0; });
}

QStringList ParameterTextHandlers::writeColumnCodes(const Parameter &o)
{
    return writeCodePerColumn(o, 0);
}

bool ParameterTextHandlers::readReplaceTerms(Parameter &o, const QString &text, int)
{
    QStringList fields;
    if (!fieldsOf(text, &fields))
        return false;
    QList<ReplaceTerm> terms;
    if (!text.isEmpty()) {
        for (int i = 0; i + 2 < fields.size(); i += 3)
            terms.append(ReplaceTerm{toReplaceMatchType(fieldInt(fields.at(i))), fields.at(i + 1),
                                     fields.at(i + 2)});
    }
    o.m_value = replaceTermsToVariant(terms);
    return true;
}

QStringList ParameterTextHandlers::writeReplaceTerms(const Parameter &o)
{
    QStringList fields;
    const QList<ReplaceTerm> terms = o.replaceTerms();
    for (const ReplaceTerm &term : terms)
        fields << QString::number(term.matchType) << percentEncode(term.find)
               << percentEncode(term.replace);
    return fields;
}

bool ParameterTextHandlers::readVerifyRules(Parameter &o, const QString &text, int)
{
    QStringList fields;
    if (!fieldsOf(text, &fields))
        return false;
    VerifyRuleSet rules;
    if (!text.isEmpty() && o.m_sourceNode) {
        ColumnRef column;
        walkVerifyLayout(
            fields,
            [&](int code, const QString &value, int severity, bool active) {
                if (code >= 0 && code <= 5)
                    rules.setDatasetRule(code, verifyDatasetRuleValueFromText(code, value),
                                         severity, active);
            },
            // The rules of a column the source lacks are read past: the column check names
            // the column from the text, and the text is kept.
            [&](int number, int type) {
                column = o.columnRefAt(number);
                if (!column.isNull())
                    rules.setColumnType(column, type);
            },
            [&](int code, const QString &value, int severity, bool active) {
                if (!column.isNull() && code >= 0 && code <= 53)
                    rules.addColumnRule(column, code, verifyColumnRuleValueFromText(code, value),
                                        severity, active);
            });
    }
    o.m_value = verifyRulesToVariant(rules);
    return true;
}

QList<int> ParameterTextHandlers::columnsOfVerifyRules(const QString &text)
{
    QList<int> numbers;
    walkVerifyLayout(
        Parameter::documentTextFields(text), [](int, const QString &, int, bool) {},
        [&](int number, int) { appendColumn(numbers, number); },
        [](int, const QString &, int, bool) {});
    return numbers;
}

QStringList ParameterTextHandlers::writeVerifyRules(const Parameter &o)
{
    QStringList fields;
    if (!o.m_sourceNode)
        return fields;
    const VerifyRuleSet rules = o.verifyRules();
    const QList<VerifyRule> datasetRules = rules.datasetRules();
    fields << QString::number(datasetRules.size());
    for (const VerifyRule &rule : datasetRules)
        appendVerifyRule(fields, rule, verifyDatasetRuleValueKind(rule.code));
    // The rule table is a hash: write its columns in column order so the text is stable.
    QList<QPair<int, ColumnRef>> columns;
    const QList<ColumnRef> listed = rules.listedColumns();
    for (const ColumnRef &ref : listed) {
        const int number = o.m_text.documentColumnNumber(o, ref).value();
        if (number > 0 && !rules.storedColumnRules(ref).isEmpty())
            columns.append(qMakePair(number, ref));
    }
    std::sort(columns.begin(), columns.end(),
              [](const QPair<int, ColumnRef> &a, const QPair<int, ColumnRef> &b) {
                  return a.first < b.first;
              });
    for (const auto &column : qAsConst(columns)) {
        const QList<VerifyRule> columnRules = rules.storedColumnRules(column.second);
        fields << QString::number(column.first) << QString::number(rules.columnType(column.second))
               << QString::number(columnRules.size());
        for (const VerifyRule &rule : columnRules)
            appendVerifyRule(fields, rule, verifyColumnRuleValueKind(rule.code));
    }
    return fields;
}
