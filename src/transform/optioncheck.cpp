#include "transform/optioncheck.h"

#include "data/dataset.h"
#include "data/textutils.h"
#include "transform/parameter.h"
#include "transform/parameterkinds.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifyrule.h"
#include "transform/sourceitem.h"
#include "transform/transform.h"

#include <QSet>

#include <cstdlib>
#include <limits>

namespace
{

const QLatin1String CheckStartIfMarker("*StartIf*");
const QLatin1String CheckEndIfMarker("*EndIf*");

void appendOnce(QList<int> &numbers, int number)
{
    // The lowest int names no column (its magnitude is no int); its field is refused as not
    // readable where it is read.
    if (number == std::numeric_limits<int>::min())
        return;
    if (number != 0 && !numbers.contains(std::abs(number)))
        numbers.append(std::abs(number));
}

void appendOnce(QList<ColumnRef> &refs, const ColumnRef &ref)
{
    if (!ref.isNull() && !refs.contains(ref))
        refs.append(ref);
}

QString joinedNames(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

} // namespace

QList<int> documentTextColumnNumbers(int type, const QString &text)
{
    QList<int> numbers;
    if (text.isEmpty())
        return numbers;
    if (parameterKind(type).columnList) {
        // A list of columns, read field by field without a list of its fields: one of
        // millions stops being read when a stop is asked for (the numbers found so far are
        // what a stopping run needs).
        Parameter::forEachDocumentTextField(text, true, [&numbers](int, const QString &field) {
            appendOnce(numbers, percentDecode(field).toInt());
        });
        return numbers;
    }
    const QStringList fields = Parameter::documentTextFields(text);
    switch (type) {
    case ParameterType::SingleColumn:
        appendOnce(numbers, fields.value(0).toInt());
        break;
    case ParameterType::FilterColumns:
        // keep, match any, then (column, operator, value) per term
        for (int i = 2; i + 2 < fields.size(); i += 3)
            appendOnce(numbers, fields.at(i).toInt());
        break;
    case ParameterType::If:
        // StartIf, (column, operator, value)..., EndIf, then value; ...; else value
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i) != CheckStartIfMarker)
                continue;
            int j = i + 1;
            while (j + 2 < fields.size() && fields.at(j) != CheckEndIfMarker) {
                appendOnce(numbers, fields.at(j).toInt());
                j += 3;
            }
            i = j;
        }
        break;
    case ParameterType::RenameColumns:
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i) != noRenameMarker())
                appendOnce(numbers, i + 1);
        }
        break;
    case ParameterType::Unique:
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).toInt() != 1)
                appendOnce(numbers, i + 1);
        }
        break;
    case ParameterType::SplitRows:
        // mode, times, every, start column, operator, value; the start column counts only
        // when the mode splits from it
        if (fields.value(0).toInt() == SplitRowsSpec::EveryNColumns)
            appendOnce(numbers, fields.value(3).toInt());
        break;
    default:
        break;
    }
    return numbers;
}

QList<ColumnRef> optionColumnRefs(const Parameter &option)
{
    QList<ColumnRef> refs;
    switch (option.type()) {
    case ParameterType::SingleColumn:
        appendOnce(refs, option.columnRef());
        break;
    case ParameterType::MultipleColumns:
    case ParameterType::ReorderColumns:
    case ParameterType::OptionalColumns:
        for (const ColumnRef &ref : option.columnRefs())
            appendOnce(refs, ref);
        break;
    case ParameterType::SortColumns:
    case ParameterType::PivotColumns:
        for (const SortColumn &level : option.sortColumns())
            appendOnce(refs, level.column);
        break;
    case ParameterType::FilterColumns:
        for (const ColumnCondition &term : option.filterTerms().terms)
            appendOnce(refs, term.column());
        break;
    case ParameterType::If:
        for (const IfClause &clause : option.ifRules().clauses) {
            for (const ColumnCondition &condition : clause.conditions)
                appendOnce(refs, condition.column());
        }
        break;
    case ParameterType::RenameColumns:
        for (const ColumnRename &rename : option.columnRenames())
            appendOnce(refs, rename.column);
        break;
    case ParameterType::Unique:
        for (const UniqueColumnOption &entry : option.uniqueColumnOptions())
            appendOnce(refs, entry.column);
        break;
    case ParameterType::VerifyRules:
        for (const ColumnRef &ref : option.verifyRules().listedColumns())
            appendOnce(refs, ref);
        break;
    case ParameterType::SplitRows: {
        const SplitRowsSpec split = option.splitRowsSpec();
        if (split.mode == SplitRowsSpec::EveryNColumns)
            appendOnce(refs, split.startColumn);
        break;
    }
    default:
        break;
    }
    return refs;
}

ColumnOptionProblems checkColumnOptions(const Transform &transform,
                                        const QHash<QString, QStringList> &lostOnResolve)
{
    ColumnOptionProblems problems;
    QSet<QString> disabled;
    for (const auto &state : transform.parameterStates()) {
        if (!state.second)
            disabled.insert(state.first);
    }
    for (const Parameter *option : transform.parameters()) {
        if (!option->isColumnRelated() || disabled.contains(option->name()))
            continue;
        const SourceItem *source = option->sourceNode();
        // A source with no columns at all (an empty input) still names the columns the
        // option needs: they are reported as missing rather than as an option never set.
        if (!source || !itemPassesRows(source))
            continue;
        const Dataset &data = *itemDataset(source);
        QStringList missing = lostOnResolve.value(option->name());
        int remaining = 0;
        const QHash<ColumnRef, QString> names = option->columnNames();
        for (const ColumnRef &ref : optionColumnRefs(*option)) {
            if (data.columnIndexForRef(ref).isValid()) {
                ++remaining;
                continue;
            }
            const QString name = names.value(ref);
            // A reference whose name was never seen can only say where it came from.
            missing << (name.isEmpty() ? QStringLiteral("a column of item %1").arg(ref.itemId())
                                       : QStringLiteral("'%1'").arg(name));
        }
        if (missing.isEmpty())
            continue;
        const QString line = QStringLiteral("Option '%1': %2 not found in the input")
                                 .arg(option->label(), joinedNames(missing));
        // Every If condition and Filter term needs its own column: one gone leaves a term
        // that can never hold (or, read from a document, a term on every column), which
        // changes which rows pass.
        if (remaining == 0 || option->type() == ParameterType::If ||
            option->type() == ParameterType::FilterColumns)
            problems.errors << line;
        else
            problems.warnings << line;
    }
    return problems;
}
