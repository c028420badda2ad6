#include "mainwindow/nodestatuswidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

QPixmap nodeStatusPixmap(int icon, int side)
{
    QPixmap pixmap(qMax(side, 1), qMax(side, 1));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double s = box.width();
    QPen pen(Qt::white, qMax(1.0, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon) {
    case StatusIconUpToDate: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2e, 0xa0, 0x43));
        painter.drawEllipse(box);
        painter.setPen(pen);
        QPainterPath tick;
        tick.moveTo(box.left() + s * 0.27, box.top() + s * 0.52);
        tick.lineTo(box.left() + s * 0.44, box.top() + s * 0.70);
        tick.lineTo(box.left() + s * 0.75, box.top() + s * 0.32);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        break;
    }
    case StatusIconWarnings: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xf0, 0xa8, 0x00));
        QPolygonF triangle;
        triangle << QPointF(box.center().x(), box.top()) << box.bottomRight()
                 << box.bottomLeft();
        painter.drawPolygon(triangle);
        painter.setPen(QPen(Qt::black, qMax(1.0, s / 9), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(box.center().x(), box.top() + s * 0.35),
                         QPointF(box.center().x(), box.top() + s * 0.68));
        painter.drawPoint(QPointF(box.center().x(), box.top() + s * 0.84));
        break;
    }
    case StatusIconError: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0x30, 0x25));
        painter.drawEllipse(box);
        painter.setPen(pen);
        const double m = s * 0.32;
        painter.drawLine(box.topLeft() + QPointF(m, m), box.bottomRight() - QPointF(m, m));
        painter.drawLine(QPointF(box.right() - m, box.top() + m),
                         QPointF(box.left() + m, box.bottom() - m));
        break;
    }
    case StatusIconNeedsUpdate:
    case StatusIconProcessing: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2f, 0x6f, 0xd0));
        painter.drawEllipse(box);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF arc = box.adjusted(s * 0.25, s * 0.25, -s * 0.25, -s * 0.25);
        painter.drawArc(arc, 30 * 16, 280 * 16);
        break;
    }
    default: {
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), qMax(1.0, s / 10)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08));
        break;
    }
    }
    return pixmap;
}

NodeStatusWidget::NodeStatusWidget(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(15);
    outer->setContentsMargins(0, 0, 0, 0);
    const int side = int(fontMetrics().height() * 0.9);
    using Slot = void (NodeStatusWidget::*)();
    struct Pair {
        QPushButton **button;
        QLabel **label;
        int icon;
        Slot slot;
    };
    const Pair pairs[] = {
        {&upToDateButton, &upToDateLabel, StatusIconUpToDate,
         &NodeStatusWidget::onUpToDateClicked},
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
    setVisible(false);
}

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

void NodeStatusWidget::setCounts(int upToDate, int needsUpdate, int warnings, int errors,
                                 int empty)
{
    const std::pair<int, std::pair<QPushButton *, QLabel *>> rows[] = {
        {upToDate, {upToDateButton, upToDateLabel}},
        {needsUpdate, {needsUpdateButton, needsUpdateLabel}},
        {warnings, {warningButton, warningLabel}},
        {errors, {errorButton, errorLabel}},
        {empty, {emptyButton, emptyLabel}},
    };
    for (const auto &row : rows) {
        // Plain decimal: no group separators.
        row.second.second->setText(QString::number(row.first));
        row.second.first->setVisible(row.first > 0);
        row.second.second->setVisible(row.first > 0);
    }
    setToolTip(toolTipText(upToDate, needsUpdate, warnings, errors, empty));
    setVisible(qint64(upToDate) + needsUpdate + warnings + errors + empty > 0);
}

void NodeStatusWidget::clear()
{
    setCounts(0, 0, 0, 0, 0);
}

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
