/*
 * Connects the split rows controls to an option: updateFromParameter() loads the chooser entries
 * and the record, and a change by the user is written back by onChanged(). Entry 0 of the start
 * column chooser is the none entry, so a source column's number equals its entry index. Signals
 * are blocked while loading, which keeps a refresh from being written as an edit.
 */
#include "editors/splitrowsparameterwidget.h"

#include "editors/keptcolumn.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/columncombobox.h"
#include "widgets/signalblocker.h"

SplitRowsParameterWidget::SplitRowsParameterWidget(QWidget *parent, Parameter *parameter)
    : SplitRowsWidget(parent), ParameterEditor(parameter)
{
    m_startColComboBox->setItemDelegate(new ColumnComboDelegate(m_startColComboBox));
    updateFromParameter();
    connect(this, &SplitRowsWidget::changed, this, &SplitRowsParameterWidget::onChanged);
}

void SplitRowsParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    blocker.block(m_startColComboBox);
    QStringList names{tr("<None selected>")};
    QStringList examples{QString()};
    QHash<ColumnRef, ColumnNumber> numbers;
    if (sourceReady()) {
        names += m_parameter->sourceNode()->columnNames();
        examples += m_parameter->sourceNode()->columnValuesText(3, 20);
        numbers = m_parameter->columnNumbersByRef();
    }
    while (examples.size() < names.size())
        examples << QString();
    const SplitRowsSpec split = shownOption().splitRowsSpec();
    // A start column stored in the document is known by its number until the item runs.
    if (const int stored = ColumnOptionText::storedColumnNumber(split.startColumn)) {
        // With 8 source columns there are 9 entries, so stored column 5 keeps entry 5. With the
        // none entry alone, a text for column 5 is appended as entry 1, and min(5, 1) maps the
        // reference there.
        if (stored >= names.size()) {
            names << missingColumnText(m_parameter, split.startColumn);
            examples << QString();
        }
        numbers.insert(split.startColumn, ColumnNumber(std::min(stored, int(names.size()) - 1)));
    }
    m_startColComboBox->setItems(names, examples, 0);
    setSpec(split, numbers);
    // Document text not yet resolved would overwrite any write.
    setEnabled(mayWrite());
    rememberSourceState();
}

QVariant SplitRowsParameterWidget::value() const
{
    return splitRowsSpecToVariant(spec());
}

void SplitRowsParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}
