#include "editors/keptcolumn.h"

#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/tablewidget.h"

#include <QMap>
#include <QSet>
#include <QVariant>

namespace
{
const char KeptRefProperty[] = "keptColumnRef";
const char KeptIndexProperty[] = "keptColumnIndex";
} // namespace

QString missingColumnLabel(const QString &name)
{
    return QObject::tr("%1 (missing)").arg(name.isEmpty() ? QStringLiteral("?") : name);
}

QString unknownColumnLabel(int number)
{
    return QObject::tr("column %1 (unknown)").arg(number);
}

QString missingColumnText(const Parameter *option, const ColumnRef &ref)
{
    if (const int number = ColumnOptionText::storedColumnNumber(ref)) {
        const SourceItem *source = option ? option->sourceNode() : nullptr;
        const QStringList known = source ? source->columnNames() : QStringList();
        if (number <= known.size())
            return known.at(number - 1);
        // A copy (an undo state, a paste) keeps the names its item showed; Unique options
        // keep the names of the columns they were written for.
        const bool held = option && option->hasPendingText();
        for (const QStringList &names :
             {option ? option->columnText().heldColumnNames() : QStringList(),
              held ? Parameter::documentTextFields(option->columnText().pendingColumnNames())
                   : QStringList()}) {
            if (number <= names.size() && !names.at(number - 1).isEmpty())
                return names.at(number - 1);
        }
        return unknownColumnLabel(number);
    }
    const QString name = option ? option->columnNames().value(ref) : QString();
    // Whether the column is gone only a source that has run can tell: until then the column
    // is shown by the name it was chosen by.
    const SourceItem *source = option ? option->sourceNode() : nullptr;
    if (!name.isEmpty() && source && !source->isFinished())
        return name;
    return missingColumnLabel(name);
}

QList<KeptColumnRow> keptColumnRows(const Parameter *option)
{
    QList<KeptColumnRow> rows;
    const SourceItem *source = option ? option->sourceNode() : nullptr;
    // A source without columns numbers none: the option keeps its text as it stands then.
    if (!source || !source->isFinished() || option->hasPendingText() ||
        source->columnNames().isEmpty())
        return rows;
    // The value as the editors show it: with the columns a kept text names as stand-ins.
    Parameter shown(*option);
    shown.columnText().showStoredValue(shown);
    QMap<int, ColumnRef> kept;
    // Columns whose places other columns hold now (taken from the middle or the left): the
    // option holds them all the same, and they follow those the text numbers.
    QList<ColumnRef> unnumbered;
    QSet<ColumnRef> listed;
    shown.forEachColumnRef([&](const ColumnRef &ref) {
        if (ref.isNull() || option->columnNumberOf(ref).value() > 0)
            return;
        if (const int number = option->columnText().documentColumnNumber(*option, ref).value())
            kept.insert(number, ref);
        else if (option->columnText().hasMetColumn(*option, ref) && !listed.contains(ref)) {
            listed.insert(ref);
            unnumbered << ref;
        }
    });
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        rows.append({it.value(), missingColumnText(option, it.value())});
    for (const ColumnRef &ref : qAsConst(unnumbered))
        rows.append({ref, missingColumnText(option, ref)});
    return rows;
}

SingleColumnFilteredWidget *setKeptColumnChooser(TableWidget *table, int row, int column,
                                                 const QStringList &names,
                                                 const QStringList &examples, const ColumnRef &kept,
                                                 const QString &text)
{
    QStringList allNames = names;
    QStringList allExamples = examples;
    allNames << text;
    allExamples << QString();
    const int index = allNames.size() - 1;
    SingleColumnFilteredWidget *chooser =
        table->setColumnChooser(row, column, allNames, allExamples, index);
    chooser->setProperty(KeptRefProperty, kept.toVariant());
    chooser->setProperty(KeptIndexProperty, index);
    return chooser;
}

bool keptColumnRef(const SingleColumnFilteredWidget *chooser, ColumnRef *ref)
{
    if (!chooser)
        return false;
    const QVariant index = chooser->property(KeptIndexProperty);
    if (!index.isValid() || chooser->currentIndex() != index.toInt())
        return false;
    if (ref)
        *ref = ColumnRef::fromVariant(chooser->property(KeptRefProperty));
    return true;
}
