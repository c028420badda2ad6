/*
 * Maps between the rows of a check list and the column references an option stores. Loading fills
 * the list with the stored references, or with the source's columns followed by the kept columns
 * it lacks, or leaves it empty. The row lists, m_showsStoredRows and m_sourceColumns record what
 * was loaded, and value() needs them to turn checked rows back into references, so list and
 * bookkeeping must change together. A wand session with an Apply ends in onChanged(), which writes
 * the option.
 */
#include "editors/multiplecolumnsparameterwidget.h"

#include "editors/keptcolumn.h"
#include "editors/multiplecolumnsselectdialog.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/signalblocker.h"

#include <QToolButton>

MultipleColumnsParameterWidget::MultipleColumnsParameterWidget(QWidget *parent,
                                                               Parameter *parameter)
    : MultipleColumnsWidget(parent), ParameterEditor(parameter)
{
    SignalBlocker blocker;
    blocker.block(columnsList());
    wandButton()->show();
    connect(wandButton(), &QToolButton::clicked, this, &MultipleColumnsParameterWidget::onWand);
    updateFromParameter();
}

void MultipleColumnsParameterWidget::updateFromParameter()
{
    if (m_parameter) {
        SignalBlocker blocker;
        blocker.block(this);
        blocker.block(columnsList());
        columnsList()->clear();
        // Reset along with the list, since value() looks rows up in these; if neither branch below
        // runs, the list stays empty.
        m_storedRows.clear();
        m_keptRows.clear();
        m_sourceColumns = 0;
        // While the source waits to run again, the columns chosen before show by name,
        // read-only: the others cannot be shown.
        m_showsStoredRows =
            holdsDocumentText() || (!sourceReady() && m_parameter->sourceNode() != nullptr);
        if (m_showsStoredRows) {
            // What the document stores, before the source has passed on its columns.
            QStringList names;
            QList<ColumnNumber> checked;
            for (const ColumnRef &ref : ColumnRef::listFromVariant(shownValue())) {
                m_storedRows << ref;
                names << missingColumnText(m_parameter, ref);
                // Taken after the append, so numbers start at 1: the first row is ColumnNumber(1)
                // although its row index is 0.
                checked << ColumnNumber(names.size());
            }
            setColumns(names, QStringList(), checked);
        } else if (sourceReady()) {
            // The source's columns, then the kept columns it lacks, checked, for the user to
            // see and take out.
            const SourceItem *source = m_parameter->sourceNode();
            QStringList names = source->columnNames();
            QStringList examples = source->columnValuesText(3, 20);
            QList<ColumnNumber> checked = m_parameter->columnNumbers(false);
            m_sourceColumns = names.size();
            for (const KeptColumnRow &row : keptColumnRows(m_parameter)) {
                m_keptRows << row.ref;
                names << row.text;
                // Kept columns have no values in the source; the empty text keeps the examples in
                // step with the names.
                examples << QString();
                checked << ColumnNumber(names.size());
            }
            setColumns(names, examples, checked);
        }
        // The stored columns would be overwritten when the document text resolves.
        const bool editable = mayWrite() && !m_showsStoredRows;
        columnsList()->setEnabled(editable);
        filterEdit()->setEnabled(editable);
        if (!m_parameter->toolTip().isEmpty())
            columnsList()->setToolTip(m_parameter->toolTip());
        rememberSourceState();
    }
    updateCountLabel();
    if (!mayWrite() || m_showsStoredRows) {
        selectAllButton()->setEnabled(false);
        unselectAllButton()->setEnabled(false);
        wandButton()->setEnabled(false);
    }
    // Keep the filter across reloads.
    if (!filterEdit()->text().trimmed().isEmpty())
        onFilterChanged();
}

// Checked rows are row indexes from 0, which the last load gave their meaning. Stored rows map
// straight to m_storedRows; otherwise source columns and kept columns are gathered apart and
// joined, source columns first.
QVariant MultipleColumnsParameterWidget::value() const
{
    if (!m_parameter)
        return QVariant();
    if (m_showsStoredRows) {
        QList<ColumnRef> refs;
        for (ColumnIndex column : checkedColumnIndexes())
            refs << m_storedRows.value(column.value());
        return ColumnRef::listToVariant(refs);
    }
    QList<ColumnNumber> numbers;
    QList<ColumnRef> kept;
    for (ColumnIndex column : checkedColumnIndexes()) {
        // With 5 source columns and 2 kept ones, row 4 is the last source column and row 6 is
        // m_keptRows[1].
        if (column.value() < m_sourceColumns)
            numbers.append(ColumnNumber(column));
        else
            kept << m_keptRows.value(column.value() - m_sourceColumns);
    }
    QVariantList refs = m_parameter->columnRefsForNumbers(numbers).toList();
    for (const ColumnRef &ref : kept)
        refs.append(ref.toVariant());
    return refs;
}

void MultipleColumnsParameterWidget::onChanged()
{
    // Written first, so that slots run by the signals that follow find the new value in the
    // option.
    updateParameter();
    MultipleColumnsWidget::onChanged();
    emit parameterValueChanged(true);
}

void MultipleColumnsParameterWidget::onWand()
{
    if (!m_parameter || !m_parameter->sourceNode() || !mayWrite())
        return;
    const QList<ColumnIndex> checked = checkedColumnIndexes();
    const int count = columnsList()->count();
    bool applied = false;
    {
        // The dialog toggles rows of this widget directly on each Apply. The single onChanged()
        // after it closes turns all of them into one write, and without an Apply nothing is
        // written.
        MultipleColumnsSelectDialog dialog(this, m_parameter->sourceNode()->dataset(), checked,
                                           wandStartsInCheckMode(checked.size(), count));
        dialog.exec();
        applied = dialog.applied();
    }
    if (applied)
        onChanged();
}
