/*
 * Shows five item counts as pairs of icon button and label, and turns a click on an icon into a
 * signal. The constructor builds the pairs from one table and leaves the widget hidden. setCounts
 * then updates texts, visibility and tooltip together, and clear goes through it as well. The
 * click slots only emit selectIconsOfType with their status; the selecting is left to whoever is
 * connected.
 */
#include "mainwindow/nodestatuswidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

NodeStatusWidget::NodeStatusWidget(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(15);
    outer->setContentsMargins(0, 0, 0, 0);
    // The icon takes 90 percent of the text height, so it fits the line: a height of 20 gives an
    // icon of 18 in a button of 20.
    const int side = int(fontMetrics().height() * 0.9);
    using Slot = void (NodeStatusWidget::*)();
    // Holds the addresses of the member pointers, not their values, so that the loop can store the
    // new widgets in them. The order of the table is the order from left to right.
    struct Pair {
        QPushButton **button;
        QLabel **label;
        int icon;
        Slot slot;
    };
    const Pair pairs[] = {
        {&upToDateButton, &upToDateLabel, StatusIconUpToDate, &NodeStatusWidget::onUpToDateClicked},
        {&needsUpdateButton, &needsUpdateLabel, StatusIconNeedsUpdate,
         &NodeStatusWidget::onNeedsUpdateClicked},
        {&warningButton, &warningLabel, StatusIconWarnings, &NodeStatusWidget::onWarningClicked},
        {&errorButton, &errorLabel, StatusIconError, &NodeStatusWidget::onErrorClicked},
        {&emptyButton, &emptyLabel, StatusIconEmpty, &NodeStatusWidget::onEmptyClicked},
    };
    for (const Pair &pair : pairs) {
        auto *inner = new QHBoxLayout;
        inner->setSpacing(5);
        auto *button = new QPushButton(this);
        button->setFlat(true);
        button->setFixedSize(side + 2, side + 2);
        button->setIcon(QIcon(nodeStatusPixmap(pair.icon, side)));
        button->setIconSize(QSize(side, side));
        connect(button, &QPushButton::clicked, this, pair.slot);
        auto *label = new QLabel(this);
        inner->addWidget(button);
        inner->addWidget(label);
        outer->addLayout(inner);
        *pair.button = button;
        *pair.label = label;
    }
    // Hidden explicitly, so that showing the parent does not bring up an empty widget before the
    // first setCounts.
    setVisible(false);
}

// Counts of 0 are left out and the wording follows the number: 3, 1, 0, 2, 0 gives "3 ok, 1 needs
// update, 2 errors". With five zeros the list would be empty, but setCounts hides the widget then.
QString NodeStatusWidget::toolTipText(int upToDate, int needsUpdate, int warnings, int errors,
                                      int empty)
{
    QStringList parts;
    if (upToDate > 0)
        parts << tr("%1 ok").arg(upToDate);
    if (needsUpdate > 0)
        parts << tr("%1 %2 update")
                     .arg(needsUpdate)
                     .arg(needsUpdate == 1 ? QStringLiteral("needs") : QStringLiteral("need"));
    if (warnings > 0)
        parts << QStringLiteral("%1 %2").arg(warnings).arg(
            warnings == 1 ? QStringLiteral("warning") : QStringLiteral("warnings"));
    if (errors > 0)
        parts << QStringLiteral("%1 %2").arg(errors).arg(errors == 1 ? QStringLiteral("error")
                                                                     : QStringLiteral("errors"));
    if (empty > 0)
        parts << tr("%1 empty").arg(empty);
    return tr("Item status: %1.\nClick an icon to select and zoom to items with that status.")
        .arg(parts.join(QStringLiteral(", ")));
}

void NodeStatusWidget::setCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty)
{
    const std::pair<int, std::pair<QPushButton *, QLabel *>> rows[] = {
        {upToDate, {upToDateButton, upToDateLabel}},
        {needsUpdate, {needsUpdateButton, needsUpdateLabel}},
        {warnings, {warningButton, warningLabel}},
        {errors, {errorButton, errorLabel}},
        {empty, {emptyButton, emptyLabel}},
    };
    // Texts are set for zero counts too, so a hidden label does not keep an old number.
    for (const auto &row : rows) {
        // Plain decimal: no group separators.
        row.second.second->setText(QString::number(row.first));
        row.second.first->setVisible(row.first > 0);
        row.second.second->setVisible(row.first > 0);
    }
    setToolTip(toolTipText(upToDate, needsUpdate, warnings, errors, empty));
    // The first operand makes the whole sum 64-bit, so large counts cannot overflow an int.
    setVisible(qint64(upToDate) + needsUpdate + warnings + errors + empty > 0);
}

void NodeStatusWidget::clear()
{
    setCounts(0, 0, 0, 0, 0);
}

// The button's checked argument is dropped by the connection, so each status needs a slot of its
// own to supply the value.
void NodeStatusWidget::onUpToDateClicked()
{
    emit selectIconsOfType(StatusIconUpToDate);
}

void NodeStatusWidget::onNeedsUpdateClicked()
{
    emit selectIconsOfType(StatusIconNeedsUpdate);
}

void NodeStatusWidget::onWarningClicked()
{
    emit selectIconsOfType(StatusIconWarnings);
}

void NodeStatusWidget::onErrorClicked()
{
    emit selectIconsOfType(StatusIconError);
}

void NodeStatusWidget::onEmptyClicked()
{
    emit selectIconsOfType(StatusIconEmpty);
}
