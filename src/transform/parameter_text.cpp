// The document text form of transform options: Parameter::toString, fromString and the
// pending text that waits for the source item's dataset.

#include "transform/parameter.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/enumerationsio.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "transform/parameterkinds.h"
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

namespace
{

const char *const StartIfMarker = "*StartIf*";
const char *const EndIfMarker = "*EndIf*";
// The item id of the stand-in references of storedValue(): no item has a negative id.
const int StoredColumnItemId = -2;
// Before this format version the operators 14 and 15 meant what 19 and 20 mean now.
const int OperatorMigrationVersion = 57;

// Options whose text is one field: never split, so a literal "^" stays in the value.
bool isSingleFieldType(int type)
{
    return !parameterKind(type).multiField;
}

// The raw (still encoded) fields; empty fields are kept.
QStringList rawFields(const QString &text)
{
    return splitUnitSeparated(text);
}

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

// Whether a stop was asked for (Stop, a stop signal), looked at every 65,536 fields of a long
// list: a list of millions of fields is left unread within a moment.
bool stopAskedAt(int field)
{
    return (field & 0xFFFF) == 0xFFFF && pollStopSignal();
}

// The decoded fields of a document text, as documentTextFields gives them, read with a look
// for a stop now and then: a stop sets *stopped.
QStringList polledDocumentTextFields(const QString &text, bool *stopped)
{
    QStringList fields;
    *stopped = !Parameter::forEachDocumentTextField(
        text, true, [&fields](int, const QString &field) { fields.append(percentDecode(field)); });
    return *stopped ? QStringList() : fields;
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

} // namespace

QStringList Parameter::documentTextFields(const QString &text)
{
    return percentDecodeList(rawFields(text));
}

bool Parameter::forEachDocumentTextField(const QString &text, bool poll,
                                         const std::function<void(int, const QString &)> &take)
{
    const QChar separator =
        text.contains(unitSeparator()) ? unitSeparator() : QChar(QLatin1Char('^'));
    int start = 0;
    for (int i = 0; start <= text.size(); ++i) {
        if (poll && stopAskedAt(i))
            return false;
        int end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        take(i, text.mid(start, end - start));
        start = end + 1;
    }
    return true;
}

QVariant Parameter::storedValue() const
{
    if (!m_hasPendingText)
        return QVariant();
    Parameter reader(*this);
    reader.m_storedColumns = true;
    reader.fromString(m_pendingText, m_pendingVersion);
    return reader.m_value;
}

ColumnRef Parameter::storedColumnRef(int number)
{
    return number < 1 ? ColumnRef() : ColumnRef(StoredColumnItemId, uint(number));
}

int Parameter::storedColumnNumber(const ColumnRef &ref)
{
    return ref.itemId() == StoredColumnItemId ? int(ref.serial()) : 0;
}

namespace
{

// A document text of several fields in today's form: every field re-encoded, joined by
// U+001F. Read field by field; with poll, a stop asked for (looked at every 65,536 fields)
// sets *stopped and ends the reading.
QString fieldsInTodaysForm(const QString &text, bool poll, bool *stopped)
{
    QString out;
    out.reserve(text.size());
    *stopped =
        !Parameter::forEachDocumentTextField(text, poll, [&out](int i, const QString &field) {
            if (i > 0)
                out += unitSeparator();
            out += percentEncode(percentDecode(field));
        });
    return *stopped ? QString() : out;
}

} // namespace

QString Parameter::toString() const
{
    if (m_hasPendingText) {
        // Written back as read, in today's form: every field re-encoded, joined by U+001F.
        if (isSingleFieldType(m_type))
            return percentEncode(percentDecode(m_pendingText));
        bool stopped = false;
        return fieldsInTodaysForm(m_pendingText, false, &stopped);
    }

    const Dataset *source = sourceDataset();
    const bool columnOption = isColumnRelated() && m_sourceNode;
    const bool resolvable =
        columnOption && itemStatus(m_sourceNode) == StatusDone && source && source->hasColumns();
    if (columnOption && !resolvable && m_hasLastResolvedText &&
        m_lastResolvedSource == m_sourceNode && m_lastResolvedValue == m_value)
        return m_lastResolvedText;

    QStringList fields;
    switch (m_type) {
    case ParameterType::SingleColumn:
        fields << QString::number(columnNumber().value());
        break;
    case ParameterType::MultipleColumns:
    case ParameterType::ReorderColumns:
    case ParameterType::OptionalColumns: {
        const QList<ColumnRef> refs = columnRefs();
        for (const ColumnRef &ref : refs) {
            const ColumnNumber number = columnNumberOf(ref);
            if (number.isValid())
                fields << QString::number(number.value());
        }
        break;
    }
    case ParameterType::SortColumns:
    case ParameterType::PivotColumns: {
        if (!m_sourceNode)
            break;
        const QList<SortColumn> levels = sortColumns();
        for (const SortColumn &level : levels) {
            const int number = columnNumberOf(level.column).value();
            if (number > 0)
                fields << QString::number(level.ascending ? number : -number);
        }
        break;
    }
    case ParameterType::FilterColumns: {
        if (!m_sourceNode)
            break;
        const FilterTerms terms = filterTerms();
        fields << flagText(terms.keep) << flagText(terms.matchAny);
        for (const ColumnCondition &term : terms.terms)
            fields << QString::number(columnNumberOf(term.column()).value())
                   << QString::number(int(term.compareOperator())) << percentEncode(term.value());
        break;
    }
    case ParameterType::Bool:
        fields << flagText(boolValue());
        break;
    case ParameterType::Selection:
        // A document's choice that named nothing is written back as it was read, so that
        // saving does not turn it into a valid choice nobody made.
        fields << percentEncode(m_rejectedChoice.isEmpty() ? selectionText() : m_rejectedChoice);
        break;
    case ParameterType::Text:
    case ParameterType::Script:
    case ParameterType::LongText:
        fields << percentEncode(stringValue());
        break;
    case ParameterType::Int:
        fields << QString::number(intValue());
        break;
    case ParameterType::Char:
        fields << percentEncode(QString(charValue()));
        break;
    case ParameterType::If: {
        if (!m_sourceNode)
            break;
        const IfRules rules = ifRules();
        for (const IfClause &clause : rules.clauses) {
            fields << QLatin1String(StartIfMarker);
            for (const ColumnCondition &condition : clause.conditions)
                fields << QString::number(columnNumberOf(condition.column()).value())
                       << QString::number(int(condition.compareOperator()))
                       << percentEncode(condition.value());
            fields << QLatin1String(EndIfMarker) << percentEncode(clause.thenValue);
        }
        fields << percentEncode(rules.elseValue);
        break;
    }
    case ParameterType::RenameColumns: {
        if (!source)
            break;
        QHash<ColumnRef, QString> newNames;
        const QList<ColumnRename> renames = columnRenames();
        for (const ColumnRename &rename : renames) {
            if (!newNames.contains(rename.column))
                newNames.insert(rename.column, rename.newName);
        }
        for (int i = 0; i < source->columnCount(); ++i) {
            const ColumnRef ref = source->columnRef(ColumnIndex(i));
            fields << percentEncode(newNames.value(ref, noRenameMarker()));
        }
        break;
    }
    case ParameterType::SplitRows: {
        const SplitRowsSpec split = splitRowsSpec();
        fields << QString::number(split.mode) << QString::number(split.times)
               << QString::number(split.every)
               << QString::number(columnNumberOf(split.startColumn).value())
               << QString::number(split.matchOperator) << percentEncode(split.matchValue);
        break;
    }
    case ParameterType::Unique: {
        if (!source)
            break;
        const QHash<ColumnRef, int> operations = uniqueOperationsByColumn(uniqueColumnOptions());
        for (int i = 0; i < source->columnCount(); ++i)
            fields << QString::number(operations.value(source->columnRef(ColumnIndex(i)), 1));
        break;
    }
    case ParameterType::ReplaceTerms: {
        const QList<ReplaceTerm> terms = replaceTerms();
        for (const ReplaceTerm &term : terms)
            fields << QString::number(term.matchType) << percentEncode(term.find)
                   << percentEncode(term.replace);
        break;
    }
    case ParameterType::Real:
        fields << percentEncode(realText(realValue()));
        break;
    case ParameterType::VerifyRules: {
        if (!m_sourceNode)
            break;
        const VerifyRuleSet rules = verifyRules();
        const QList<VerifyRule> datasetRules = rules.datasetRules();
        fields << QString::number(datasetRules.size());
        for (const VerifyRule &rule : datasetRules)
            appendVerifyRule(fields, rule, verifyDatasetRuleValueKind(rule.code));
        // The rule table is a hash: write its columns in column order so the text is stable.
        QList<QPair<int, ColumnRef>> columns;
        const QList<ColumnRef> listed = rules.listedColumns();
        for (const ColumnRef &ref : listed) {
            const int number = columnNumberOf(ref).value();
            if (number > 0 && !rules.storedColumnRules(ref).isEmpty())
                columns.append(qMakePair(number, ref));
        }
        std::sort(columns.begin(), columns.end(),
                  [](const QPair<int, ColumnRef> &a, const QPair<int, ColumnRef> &b) {
                      return a.first < b.first;
                  });
        for (const auto &column : qAsConst(columns)) {
            const QList<VerifyRule> columnRules = rules.storedColumnRules(column.second);
            fields << QString::number(column.first)
                   << QString::number(rules.columnType(column.second))
                   << QString::number(columnRules.size());
            for (const VerifyRule &rule : columnRules)
                appendVerifyRule(fields, rule, verifyColumnRuleValueKind(rule.code));
        }
        break;
    }
    case ParameterType::Date:
        fields << dateValue().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case ParameterType::Locale:
        fields << percentEncode(m_rejectedChoice.isEmpty() ? localeValue().bcp47Name()
                                                           : m_rejectedChoice);
        break;
    default: // Label and unknown types have no text.
        break;
    }

    const QString text = joinUnitSeparated(fields);
    if (resolvable) {
        m_lastResolvedText = text;
        m_lastResolvedSource = m_sourceNode;
        m_lastResolvedValue = m_value;
        m_hasLastResolvedText = true;
    }
    return text;
}

void Parameter::fromString(const QString &text, int version)
{
    // A text that was written but does not read as a value of the kind: the option keeps
    // its value, and the run is told that the document's choice was not honoured.
    const auto notReadable = [this](const QString &field) {
        m_resolveWarnings.append(
            QStringLiteral("'%1': '%2' is not a valid value").arg(m_label, field));
    };
    if (isSingleFieldType(m_type)) {
        const QString field = percentDecode(text);
        bool ok = false;
        switch (m_type) {
        case ParameterType::SingleColumn: {
            const int number = fieldInt(field, &ok);
            if (ok)
                m_value = columnRefAt(number).toVariant();
            else if (!field.isEmpty())
                notReadable(field);
            break;
        }
        case ParameterType::Bool: {
            const int number = fieldInt(field, &ok);
            if (ok)
                m_value = number != 0 ? 1 : 0;
            else if (!field.isEmpty())
                notReadable(field);
            break;
        }
        case ParameterType::Selection:
            if (m_choices.toStringList().contains(field)) {
                m_value = field;
                m_rejectedChoice.clear();
            } else {
                m_rejectedChoice = field;
            }
            break;
        case ParameterType::Text:
        case ParameterType::Script:
        case ParameterType::LongText:
            m_value = field;
            break;
        case ParameterType::Int: {
            const int number = fieldInt(field, &ok);
            if (ok)
                m_value = number;
            else if (!field.isEmpty())
                notReadable(field);
            break;
        }
        case ParameterType::Char:
            m_value = field.isEmpty() ? QChar(0) : field.at(0);
            break;
        case ParameterType::Real: {
            const double number = QLocale::c().toDouble(field, &ok);
            if (ok && std::isfinite(number))
                m_value = number;
            else if (!field.isEmpty())
                notReadable(field);
            break;
        }
        case ParameterType::Date: {
            const QDate date = textToDate(field.trimmed(), QStringLiteral("yyyy-MM-dd"));
            if (date.isValid())
                m_value = date;
            else if (!field.trimmed().isEmpty())
                notReadable(field);
            break;
        }
        case ParameterType::Locale: {
            const QLocale locale = field.isEmpty() ? QLocale() : QLocale(field);
            m_value = QVariant::fromValue(locale);
            // A text that names no locale reads as the C locale; it is kept so that a
            // transform can refuse it rather than quietly use another locale.
            const bool named = field.isEmpty() || locale.language() != QLocale::C ||
                               field.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ||
                               field == QLatin1String("POSIX");
            if (named)
                m_rejectedChoice.clear();
            else
                m_rejectedChoice = field;
            break;
        }
        default: // Label and unknown types read nothing.
            break;
        }
        return;
    }

    // Lists of columns, which may name millions, are read as their text is walked, with no
    // list of their fields in between; the other kinds from the list of their fields.
    const bool columnList =
        m_type == ParameterType::MultipleColumns || m_type == ParameterType::ReorderColumns ||
        m_type == ParameterType::OptionalColumns || m_type == ParameterType::SortColumns ||
        m_type == ParameterType::PivotColumns;
    bool stopped = false;
    QStringList fields = columnList ? QStringList() : polledDocumentTextFields(text, &stopped);
    if (stopped) {
        m_resolveStopped = true;
        return;
    }
    // Each decoded field of a column list; false (the value left as it was) when a stop was
    // asked for before the walk's end.
    const auto readColumnList = [&](const std::function<void(const QString &)> &take) {
        const bool whole = forEachDocumentTextField(
            text, true, [&take](int, const QString &raw) { take(percentDecode(raw)); });
        if (!whole)
            m_resolveStopped = true;
        return whole;
    };
    const Dataset *source = sourceDataset();
    const bool empty = text.isEmpty();

    switch (m_type) {
    case ParameterType::MultipleColumns:
    case ParameterType::ReorderColumns:
    case ParameterType::OptionalColumns: {
        QList<ColumnRef> refs;
        if (!empty && !readColumnList([&](const QString &field) {
                bool ok = false;
                const ColumnRef ref = columnRefAt(fieldInt(field, &ok));
                if (ok && !ref.isNull())
                    refs.append(ref);
                else if (!ok && !field.isEmpty())
                    notReadable(field);
            }))
            return;
        m_value = ColumnRef::listToVariant(refs);
        break;
    }
    case ParameterType::SortColumns:
    case ParameterType::PivotColumns: {
        QList<SortColumn> levels;
        if (!empty && (m_sourceNode || m_storedColumns) &&
            !readColumnList([&](const QString &field) {
                bool ok = false;
                const int number = fieldInt(field, &ok);
                if (!ok && !field.isEmpty())
                    notReadable(field);
                if (!ok || number == 0)
                    return;
                const ColumnRef ref = columnRefAt(std::abs(number));
                if (!ref.isNull())
                    levels.append(SortColumn{ref, number > 0});
            }))
            return;
        const QVariant value = sortColumnsToVariant(levels, stopAskedAt, &stopped);
        if (stopped) {
            m_resolveStopped = true;
            return;
        }
        m_value = value;
        break;
    }
    case ParameterType::FilterColumns: {
        FilterTerms terms;
        if (!empty && (m_sourceNode || m_storedColumns)) {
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
                    terms.terms.append(ColumnCondition(columnRefAt(fieldInt(fields.at(first))), op,
                                                       fields.at(first + 2)));
                }
            }
        }
        m_value = filterTermsToVariant(terms);
        break;
    }
    case ParameterType::If: {
        IfRules rules;
        if (!empty && (m_sourceNode || m_storedColumns)) {
            rules.elseValue = fields.takeLast();
            while (!fields.isEmpty()) {
                if (fields.takeFirst() != QLatin1String(StartIfMarker))
                    continue;
                IfClause clause;
                while (fields.size() > 4) {
                    const ColumnRef column = columnRefAt(fieldInt(fields.takeFirst()));
                    const int op = migratedOperator(fieldInt(fields.takeFirst()), version);
                    clause.conditions.append(ColumnCondition(column, op, fields.takeFirst()));
                    if (fields.first() == QLatin1String(EndIfMarker)) {
                        fields.removeFirst();
                        clause.thenValue = fields.takeFirst();
                        rules.clauses.append(clause);
                        break;
                    }
                }
            }
        }
        m_value = ifRulesToVariant(rules);
        break;
    }
    case ParameterType::RenameColumns: {
        QList<ColumnRename> renames;
        if (!empty && m_storedColumns) {
            // Read for showing before the source has run: the columns by number.
            for (int i = 0; i < fields.size(); ++i) {
                if (fields.at(i) != noRenameMarker())
                    renames.append(ColumnRename{storedColumnRef(i + 1), fields.at(i)});
            }
        } else if (!empty && source) {
            for (int i = 0; i < fields.size() && i < source->columnCount(); ++i) {
                if (fields.at(i) != noRenameMarker())
                    renames.append(ColumnRename{source->columnRef(ColumnIndex(i)), fields.at(i)});
            }
        }
        m_value = columnRenamesToVariant(renames);
        break;
    }
    case ParameterType::SplitRows: {
        SplitRowsSpec split;
        if (!empty && fields.size() >= 6) {
            split.mode = fieldInt(fields.at(0));
            split.times = fieldInt(fields.at(1));
            split.every = fieldInt(fields.at(2));
            split.startColumn = columnRefAt(fieldInt(fields.at(3)));
            split.matchOperator = fieldInt(fields.at(4));
            split.matchValue = fields.at(5);
        }
        m_value = splitRowsSpecToVariant(split);
        break;
    }
    case ParameterType::Unique: {
        QList<UniqueColumnOption> options;
        if (!empty && source && source->hasColumns() && !m_pendingColumnNames.isEmpty()) {
            options = uniqueOptionsByName(fields, documentTextFields(m_pendingColumnNames));
        } else if (!empty) {
            if (source && source->hasColumns() && fields.size() != source->columnCount()) {
                m_resolveWarnings.append(
                    QStringLiteral("'%1' was saved for %2 columns and the input has %3: "
                                   "the operations are applied by position")
                        .arg(m_label)
                        .arg(fields.size())
                        .arg(source->columnCount()));
            }
            for (int i = 0; i < fields.size(); ++i) {
                // A field that is no number stays an operation nobody knows: read as 0 it
                // would turn the column into a key.
                bool ok = false;
                const int code = fieldInt(fields.at(i), &ok);
                options.append(
                    UniqueColumnOption{columnRefAt(i + 1), ok ? code : UniqueUnreadableOperation});
            }
        }
        m_value = uniqueColumnOptionsToVariant(options);
        break;
    }
    case ParameterType::ReplaceTerms: {
        QList<ReplaceTerm> terms;
        if (!empty) {
            for (int i = 0; i + 2 < fields.size(); i += 3)
                terms.append(ReplaceTerm{toReplaceMatchType(fieldInt(fields.at(i))),
                                         fields.at(i + 1), fields.at(i + 2)});
        }
        m_value = replaceTermsToVariant(terms);
        break;
    }
    case ParameterType::VerifyRules: {
        VerifyRuleSet rules;
        if (!empty && m_sourceNode) {
            // Each rule carries its own field count, so longer rules of newer versions are
            // read by their first four fields and the rest skipped.
            const auto takeRule = [&fields](int &code, QString &value, int &severity,
                                            bool &active) {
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
            };
            const int datasetCount = fieldInt(fields.takeFirst());
            for (int i = 0; i < datasetCount && !fields.isEmpty(); ++i) {
                int code = -1, severity = 0;
                QString value;
                bool active = false;
                if (!takeRule(code, value, severity, active))
                    break;
                if (code >= 0 && code <= 5)
                    rules.setDatasetRule(code, verifyDatasetRuleValueFromText(code, value),
                                         severity, active);
            }
            while (!fields.isEmpty()) {
                if (fields.size() < 3)
                    break;
                const ColumnRef column = columnRefAt(fieldInt(fields.takeFirst()));
                rules.setColumnType(column, fieldInt(fields.takeFirst()));
                const int ruleCount = fieldInt(fields.takeFirst());
                for (int i = 0; i < ruleCount && !fields.isEmpty(); ++i) {
                    int code = -1, severity = 0;
                    QString value;
                    bool active = false;
                    if (!takeRule(code, value, severity, active))
                        break;
                    if (code >= 0 && code <= 53)
                        rules.addColumnRule(column, code,
                                            verifyColumnRuleValueFromText(code, value), severity,
                                            active);
                }
            }
        }
        m_value = verifyRulesToVariant(rules);
        break;
    }
    default:
        break;
    }
}

QList<UniqueColumnOption> Parameter::uniqueOptionsByName(const QStringList &fields,
                                                         const QStringList &names)
{
    const Dataset *source = sourceDataset();
    QList<UniqueColumnOption> options;
    for (int i = 0; i < fields.size(); ++i) {
        bool ok = false;
        const int code = fieldInt(fields.at(i), &ok);
        UniqueColumnOption entry{columnRefAt(i + 1), ok ? code : UniqueUnreadableOperation};
        const QString name = names.value(i);
        const bool samePlace =
            i < source->columnCount() && source->columnName(ColumnIndex(i)) == name;
        if (!name.isEmpty() && !samePlace) {
            const ColumnIndex found = source->columnIndexForName(name);
            if (found.isValid()) {
                entry.column = source->columnRef(found);
                m_resolveInfo.append(
                    QStringLiteral("Reconnected to column '%1' for '%2'").arg(name, m_name));
            } else {
                m_resolveWarnings.append(
                    QStringLiteral("Cannot reconnect to column '%1' for '%2'").arg(name, m_name));
            }
        }
        if (!entry.column.isNull())
            m_columnNames.insert(entry.column, name);
        options.append(entry);
    }
    return options;
}

QString Parameter::documentColumnNames() const
{
    if (m_type != ParameterType::Unique)
        return QString();
    if (m_hasPendingText) {
        return m_pendingColumnNames.isEmpty()
                   ? QString()
                   : joinUnitSeparated(percentEncodeList(documentTextFields(m_pendingColumnNames)));
    }
    const Dataset *source = sourceDataset();
    const bool resolvable =
        m_sourceNode && itemStatus(m_sourceNode) == StatusDone && source && source->hasColumns();
    if (!resolvable) {
        // toString() then writes the last text that resolved: the names it was written for.
        return m_hasLastResolvedText && m_lastResolvedSource == m_sourceNode &&
                       m_lastResolvedValue == m_value
                   ? m_lastResolvedColumnNames
                   : QString();
    }
    if (!source->hasHeader())
        return QString();
    return joinUnitSeparated(percentEncodeList(source->headerNames()));
}

void Parameter::takeResolveMessages(QStringList &warnings, QStringList &info)
{
    warnings += m_resolveWarnings;
    info += m_resolveInfo;
    m_resolveWarnings.clear();
    m_resolveInfo.clear();
}

void Parameter::resolvePendingText()
{
    if (!m_hasPendingText)
        return;
    if (m_sourceNode) {
        if (itemStatus(m_sourceNode) != StatusDone)
            return;
    } else if (isColumnRelated()) {
        // Column numbers mean nothing without a source: keep the text until one is connected
        // and up to date, so the choices are not lost at the first run.
        return;
    }
    // A long list is read with a look for a stop now and then; a stop leaves the text pending.
    if (pollStopSignal())
        return;
    // The pending text in today's form.
    bool stopped = false;
    const QString written =
        isSingleFieldType(m_type) ? toString() : fieldsInTodaysForm(m_pendingText, true, &stopped);
    if (stopped)
        return;
    const int warnings = m_resolveWarnings.size();
    m_resolveStopped = false;
    fromString(m_pendingText, m_pendingVersion);
    if (m_resolveStopped) {
        m_resolveStopped = false;
        while (m_resolveWarnings.size() > warnings)
            m_resolveWarnings.removeLast();
        return;
    }
    m_hasPendingText = false;
    m_pendingText.clear();
    m_lastResolvedColumnNames = m_pendingColumnNames;
    m_pendingColumnNames.clear();
    if (isColumnRelated()) {
        m_lastResolvedText = written;
        m_lastResolvedSource = m_sourceNode;
        m_lastResolvedValue = m_value;
        m_hasLastResolvedText = true;
    }
}
