/*
 * Shows an item's properties as a read-only table and starts its processing. The constructor
 * builds the rows and, for inputs and outputs, the data tab; refresh() rebuilds the table from the
 * item. A change goes through optionsChanged(), which sets the item's status and, under Auto run,
 * restarts the timer. A requested run goes through onProcessSelected(), which resets the status
 * and leaves the run itself to onProcessChanges().
 */
#include "panes/commonitemwidget.h"

#include "app/globals.h"
#include "graph/node.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

CommonItemWidget::CommonItemWidget(QWidget *pane, Node *item) : ItemWidget(pane, item)
{
    addTabs();
    auto *statusRow = new QHBoxLayout();
    statusRow->setSpacing(4);
    addRunButton(statusRow);
    addStatusRow(statusRow);
    // Inserting at the index of the tabs pushes them down one place, so the row lands just above
    // them: with the tabs at index 2, the row takes 2 and the tabs move to 3. addTabs() must have
    // run before this.
    m_mainLayout->insertLayout(m_mainLayout->indexOf(m_tabs), statusRow);
    m_propertiesLabel = new QLabel(this);
    m_propertiesLabel->setWordWrap(true);
    m_propertiesLabel->setTextFormat(Qt::RichText);
    addOptionRow(QString(), m_propertiesLabel);
    layoutOptionRows(false);
    if (item && (item->type() == InputItemType || item->type() == OutputItemType))
        buildDataTab();
    updateProperties();
    updateRunButtonTips();
    updateTheme();
    updateEnabled();
}

void CommonItemWidget::buildDataTab()
{
    auto *toolRow = new QHBoxLayout();
    toolRow->setSpacing(4);
    addClipboardButton(toolRow);
    finishDataToolRow(toolRow);
    addDataView();
    updateDataButtons();
}

void CommonItemWidget::updateDataButtons()
{
    updateDataTools();
}

void CommonItemWidget::updateProperties()
{
    if (!m_item)
        return;
    QString html = QStringLiteral("<table>");
    const QList<PropertyRow> rows = m_item->typeRows(false, true);
    for (const PropertyRow &row : rows) {
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(row.name.toHtmlEscaped(), row.value);
    }
    html += QStringLiteral("</table>");
    m_propertiesLabel->setText(html);
}

void CommonItemWidget::refresh()
{
    ItemWidget::refresh();
    updateProperties();
}

void CommonItemWidget::updateRunButtonTips()
{
    if (!m_runButton || !m_item)
        return;
    switch (m_item->type()) {
    case OutputItemType:
        m_runButton->setToolTip(tr("Write to file."));
        break;
    case ChartItemType:
        m_runButton->setToolTip(tr("Create chart."));
        break;
    default:
        m_runButton->setToolTip(tr("Read the data."));
        break;
    }
}

void CommonItemWidget::optionsChanged(bool startTimer)
{
    if (!m_item)
        return;
    m_item->setStatus(0, true);
    if (startTimer && isAutoRunOn())
        emit restartTimer();
    refresh();
    emit nodeStatusChanged();
    emit changeNeedsSave();
}

void CommonItemWidget::onProcessChanges()
{
    if (isAutoRunOn()) {
        // While the user is busy the run is put off by restarting the timer, not dropped.
        if (isInteractionInProgress()) {
            emit restartTimer();
            return;
        }
        emit stopTimer();
    }
    // The run may end with this panel deleted, so members are touched afterwards only while self
    // still holds.
    QPointer<CommonItemWidget> self(this);
    if (!runScene() || !self)
        return;
    refresh();
    if (m_item && (m_item->type() == OutputItemType || m_item->type() == ChartItemType))
        emit warnOverwritingOutputMoreThanOnce();
}

void CommonItemWidget::onProcessSelected()
{
    if (!m_item)
        return;
    if (isAutoRunOn())
        emit stopTimer();
    m_item->setStatus(0, true);
    refresh();
    emit nodeStatusChanged();
    onProcessChanges();
}
