#include "editors/singlecolumnfilteredparameterwidget.h"

#include "editors/keptcolumn.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/columncombobox.h"
#include "widgets/signalblocker.h"

#include <QToolButton>

SingleColumnFilteredParameterWidget::SingleColumnFilteredParameterWidget(QWidget *parent,
                                                                         Parameter *parameter)
    : SingleColumnFilteredWidget(parent, false), ParameterEditor(parameter)
{
    updateFromParameter();
    updateIcons();
    connect(this, &SingleColumnFilteredWidget::currentIndexChanged, this,
            &SingleColumnFilteredParameterWidget::onChanged);
}

void SingleColumnFilteredParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    setHighlightFirstItem(m_parameter->warnWhenNoneSelected());
    QStringList names;
    QStringList examples;
    const bool ready = sourceReady();
    // A column stored in the document, known by its number until the item runs.
    const int stored =
        holdsDocumentText() ? ColumnOptionText::storedColumnNumber(shownOption().columnRef()) : 0;
    int index = 0;
    if (ready) {
        const SourceItem *source = m_parameter->sourceNode();
        names = source->columnNames();
        examples = source->columnValuesText(3, 20);
        // Keep the two lists of equal length whatever the source gives.
        while (examples.size() < names.size())
            examples.append(QString());
        examples = examples.mid(0, names.size());
        const ColumnNumber number = m_parameter->columnNumber();
        if (stored > 0 && stored <= names.size())
            index = stored;
        else if (number.isValid() && number.value() <= names.size())
            index = number.value();
    }
    m_storedEntry = -1;
    m_storedRef = ColumnRef();
    // A column stored in the document, or the one chosen before while the source waits to run
    // again: shown by its name, read-only (the controls are disabled below), until the
    // source can show its columns.
    ColumnRef kept;
    if (index == 0 && stored > 0)
        kept = shownOption().columnRef();
    else if (!ready && !holdsDocumentText())
        kept = m_parameter->columnRef();
    else if (index == 0 && ready && !keptColumnRows(m_parameter).isEmpty())
        kept = keptColumnRows(m_parameter).first().ref;
    if (!kept.isNull()) {
        names << missingColumnText(m_parameter, kept);
        examples << QString();
        index = names.size();
        m_storedEntry = index;
        m_storedRef = kept;
    }
    const QString none =
        m_parameter->noneText().isEmpty() ? tr("<None selected>") : m_parameter->noneText();
    names.prepend(none);
    examples.prepend(QString());
    setColumns(names, examples, index);
    // An editor never writes what it could not show: without the source's columns only the
    // none entry is offered, and choosing it would replace the stored column unseen.
    const bool editable = ready && mayWrite();
    filterButton()->setEnabled(editable);
    columnBox()->setEnabled(editable);
    if (!m_parameter->toolTip().isEmpty())
        setComboToolTip(m_parameter->toolTip());
    rememberSourceState();
}

bool SingleColumnFilteredParameterWidget::interactionInProgress() const
{
    return filterButton()->isChecked() || isPopupVisible();
}

QVariant SingleColumnFilteredParameterWidget::value() const
{
    if (!m_parameter)
        return QVariant();
    // The entry of a stored column the source cannot name yet stands for that column.
    if (m_storedEntry > 0 && currentIndex() == m_storedEntry)
        return m_storedRef.toVariant();
    return m_parameter->columnRefVariantAt(currentIndex());
}

void SingleColumnFilteredParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}
