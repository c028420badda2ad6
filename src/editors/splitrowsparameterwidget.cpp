#include "editors/splitrowsparameterwidget.h"

#include "graph/node.h"
#include "transform/parameter.h"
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
    m_startColComboBox->setItems(names, examples, 0);
    setSpec(m_parameter->splitRowsSpec(), numbers);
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
