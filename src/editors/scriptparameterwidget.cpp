/*
 * Edits a script as plain text and offers the source's columns as variables to insert at the
 * cursor. Each text change, typed or inserted, goes through onScriptChange(), which marks the
 * script as changed and writes the option. Running it is a separate step: onEval() and hideEvent()
 * clear the mark and emit processNow(). updateFromParameter() blocks the signals of the text and
 * the column box, so a load neither marks the script nor writes it.
 */
#include "editors/scriptparameterwidget.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/columncombobox.h"
#include "widgets/completercombobox.h"
#include "widgets/signalblocker.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QSet>
#include <QToolButton>

ScriptParameterWidget::ScriptParameterWidget(QWidget *parent, Parameter *parameter)
    : ScriptWidget(parent), ParameterEditor(parameter)
{
    m_columnValueComboBox->setComboToolTip(
        tr("The column selected will be added as a variable at the cursor."));
    m_columnValueComboBox->setHighlightFirstItem(false);
    // Entry 0 is a placeholder, present even while the source has no columns to show.
    m_columnValueComboBox->setColumns({tr("<select>")}, {}, 0);
    updateFromParameter();
    updateTheme();
    connect(m_scriptEdit, &QPlainTextEdit::textChanged, this,
            &ScriptParameterWidget::onScriptChange);
    connect(m_evalButton, &QPushButton::clicked, this, &ScriptParameterWidget::onEval);
    connect(m_columnValueComboBox, &SingleColumnFilteredWidget::currentIndexChanged, this,
            &ScriptParameterWidget::onColumnValueChanged);
}

// Returns one variable per name, in the same order. The names a, b, a give $(a), $(b) and $(3),
// the repeated name falling back to its column number counted from 1. If some column is itself
// named 3, the third entry becomes the ambiguous text, as $(3) could mean either column.
QStringList ScriptParameterWidget::columnVariables(const QStringList &names)
{
    // Collected before the loop because the column whose name is a number may come after the
    // repeated one.
    QSet<QString> trimmedNames;
    for (const QString &name : names)
        trimmedNames.insert(name.trimmed());
    QStringList variables;
    QSet<QString> taken;
    for (int i = 0; i < names.size(); ++i) {
        QString variable = Dataset::columnVariable(names.at(i));
        if (taken.contains(variable)) {
            const QString number = QString::number(i + 1);
            variable = trimmedNames.contains(number)
                           ? Dataset::columnVariable(QStringLiteral("<ambiguous column name>"))
                           : QStringLiteral("$(%1)").arg(number);
        }
        taken.insert(variable);
        variables << variable;
    }
    return variables;
}

void ScriptParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    blocker.block(m_columnValueComboBox);
    blocker.block(m_scriptEdit);
    m_label->setText(tr("%1:").arg(m_parameter->label()));
    // While the source is not ready the box keeps the entries it had.
    if (sourceReady()) {
        const SourceItem *source = m_parameter->sourceNode();
        m_columnValueComboBox->setColumns(QStringList{tr("<select>")} +
                                              columnVariables(source->columnNames()),
                                          source->columnValuesText(3, 20), 0);
    }
    const QString script = shownOption().stringValue();
    // setPlainText() resets the cursor and the undo history, so a text that is already shown is
    // left alone.
    if (m_scriptEdit->toPlainText() != script)
        m_scriptEdit->setPlainText(script);
    // Document text not yet resolved would overwrite any write.
    m_scriptEdit->setReadOnly(!mayWrite());
    rememberSourceState();
}

bool ScriptParameterWidget::interactionInProgress() const
{
    // Only choosing a column counts as interaction, not typing in the script.
    return m_columnValueComboBox->filterButton()->isChecked() ||
           m_columnValueComboBox->isPopupVisible();
}

void ScriptParameterWidget::updateTheme()
{
    m_expandToolButton->setIcon(themedIcon(QStringLiteral("expand@2x.png")));
    m_columnValueComboBox->updateIcons();
}

QVariant ScriptParameterWidget::value() const
{
    return m_scriptEdit->toPlainText();
}

void ScriptParameterWidget::setScriptChanged(bool changed)
{
    m_scriptChanged = changed;
    m_evalButton->setStyleSheet(
        changed ? QStringLiteral("QPushButton{ color: %1; }").arg(QColor(0xfc3300).name())
                : QString());
}

void ScriptParameterWidget::setEvalButtonVisible(bool visible)
{
    m_evalButton->setVisible(visible);
}

void ScriptParameterWidget::onScriptChange()
{
    setScriptChanged(true);
    updateParameter();
    // The false keeps the change from starting the processing delay.
    emit parameterValueChanged(false);
}

void ScriptParameterWidget::onEval()
{
    setScriptChanged(false);
    // onScriptChange() has normally stored the text already, so this writes only when the option
    // differs, and does so before processing is requested.
    if (m_parameter && m_parameter->value() != value())
        updateParameter();
    emit processNow();
}

void ScriptParameterWidget::onColumnValueChanged()
{
    const int index = m_columnValueComboBox->currentIndex();
    // Index 0 is the placeholder and -1 means no entry; neither has a variable to insert.
    if (index < 1)
        return;
    const QString variable = m_columnValueComboBox->itemText(index);
    {
        SignalBlocker blocker;
        // Only the box is blocked: its reset to entry 0 must not call this slot again, while the
        // insertion must still reach onScriptChange(). The reset also lets the same column be
        // picked twice in a row, as the signal needs a change of index.
        blocker.block(m_columnValueComboBox);
        m_scriptEdit->insertPlainText(variable);
        m_scriptEdit->setFocus();
        m_columnValueComboBox->setCurrentIndex(0);
    }
}

void ScriptParameterWidget::hideEvent(QHideEvent *event)
{
    ScriptWidget::hideEvent(event);
    // The script is stored with every change; a hide only asks for the evaluation, which the
    // panel runs with Auto run on. Nothing when the whole window goes (closing, quitting, a
    // window deleted with the editor in it) or during shutdown.
    if (!m_scriptChanged || QCoreApplication::closingDown() || isDeletedWithParent(this) ||
        !window()->isVisible())
        return;
    // Cleared first, so that hiding the editor again asks for nothing until the script is edited
    // once more.
    setScriptChanged(false);
    emit processNow();
}
