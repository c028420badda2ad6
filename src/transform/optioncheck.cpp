#include "transform/optioncheck.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/parameterkinds.h"
#include "transform/sourceitem.h"
#include "transform/transform.h"

#include <QSet>

namespace
{

// Appends each value once, in the order first met; `taken` holds the values appended, so that
// an option naming hundreds of thousands of columns is listed in time linear in them.
template <typename T> void appendOnce(QList<T> &list, QSet<T> &taken, const T &value)
{
    if (!taken.contains(value)) {
        taken.insert(value);
        list.append(value);
    }
}

// A line names this many gone columns at most: an option may name a million columns its input
// lacks.
const int NamedColumnsAtMost = 20;

} // namespace

QString missingColumnName(const ColumnRef &ref, const QHash<ColumnRef, QString> &names)
{
    const QString name = names.value(ref);
    // A reference whose name was never seen can only say where it came from.
    return name.isEmpty() ? QStringLiteral("a column of item %1").arg(ref.itemId())
                          : QStringLiteral("'%1'").arg(name);
}

bool lostAmongSameNamed(const Dataset *source, const ColumnRef &ref, const QString &name,
                        int lastPlace, int headerNamed)
{
    if (!source || ref.isNull() || name.isEmpty() || source->columnIndexForRef(ref).isValid())
        return false;
    if (headerNamed >= 0 && source->hasHeader()) {
        const QStringList header = source->headerNames();
        for (int c = 0; c < source->columnCount(); ++c) {
            if (headerNamed ? header.value(c) == name : header.value(c).isEmpty())
                return true;
        }
        return false;
    }
    bool number = false;
    const int shown = name.toInt(&number);
    // A column without a header name is shown by its place: a number it was last found at may
    // be such a column's, and any column without a name now may be it. A header name that is a
    // number ("2024", the column standing elsewhere) is a name like any other.
    const bool unnamedMayBeIt =
        number && source->hasHeader() && (lastPlace == 0 || lastPlace == shown);
    const QStringList header = unnamedMayBeIt ? source->headerNames() : QStringList();
    for (int c = 0; c < source->columnCount(); ++c) {
        if (source->columnName(ColumnIndex(c)) == name ||
            (unnamedMayBeIt && header.value(c).isEmpty()))
            return true;
    }
    return false;
}

QString columnsNotFoundLine(const QString &option, const QStringList &missing)
{
    return columnsNotFoundLine(option, missing.mid(0, NamedColumnsAtMost), missing.size());
}

QString columnsNotFoundLine(const QString &option, const QStringList &firstNames, int count)
{
    const QStringList named = firstNames.mid(0, NamedColumnsAtMost);
    QString names = named.join(QStringLiteral(", "));
    if (count > named.size())
        names += QStringLiteral(" and %1 more").arg(count - named.size());
    return QStringLiteral("Option '%1': %2 not found in the input").arg(option, names);
}

QList<int> documentTextColumnNumbers(int type, const QString &text)
{
    QList<int> numbers;
    const DocumentTextColumns columns = parameterKind(type).textColumns;
    if (text.isEmpty() || !columns)
        return numbers;
    QSet<int> taken;
    for (int number : columns(text)) {
        if (number > 0)
            appendOnce(numbers, taken, number);
    }
    return numbers;
}

QList<ColumnRef> optionColumnRefs(const Parameter &option)
{
    QList<ColumnRef> refs;
    QSet<ColumnRef> taken;
    option.forEachColumnRef([&refs, &taken](const ColumnRef &ref) {
        if (!ref.isNull())
            appendOnce(refs, taken, ref);
    });
    return refs;
}

bool choiceGoneWithColumns(const Parameter &option)
{
    const SourceItem *source = option.sourceNode();
    if (!source || !itemPassesRows(source))
        return false;
    const Dataset &data = *itemDataset(source);
    bool gone = option.columnText().keepsInexactText(option);
    for (const ColumnRef &ref : optionColumnRefs(option)) {
        if (data.columnIndexForRef(ref).isValid())
            return false;
        gone = true;
    }
    return gone;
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
        const QStringList lost = lostOnResolve.value(option->name());
        // Only the first gone columns are named; the others are counted.
        QStringList named = lost.mid(0, NamedColumnsAtMost);
        int missing = lost.size();
        QList<ColumnRef> gone;
        QHash<ColumnRef, QString> names;
        bool namesRead = false;
        for (const ColumnRef &ref : optionColumnRefs(*option)) {
            if (data.columnIndexForRef(ref).isValid())
                continue;
            ++missing;
            if (!namesRead) {
                names = option->columnNames();
                namesRead = true;
            }
            if (named.size() < NamedColumnsAtMost)
                named << missingColumnName(ref, names);
            gone << ref;
        }
        if (missing == 0)
            continue;
        // Columns a document names beyond the source's are no references of the value: the
        // transform judges them as one, by a null reference.
        if (!lost.isEmpty())
            gone << ColumnRef();
        const bool fails = transform.goneColumnsFailItem(*option, gone);
        const QString line = columnsNotFoundLine(option->label(), named, missing);
        // The transform leaves the gone columns out and runs on what remains. An option the
        // descriptor does not list as left out fails: a choice that cannot be honoured never
        // runs as another one.
        if (!fails && transform.leavesOutGoneColumns(*option))
            problems.passedOver << line;
        else
            problems.errors << line;
    }
    return problems;
}
