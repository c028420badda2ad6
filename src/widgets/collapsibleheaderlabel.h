#pragma once

#include "widgets/headerlabel.h"

#include <QList>
#include <QPointer>

// A section header that shows or hides its group of widgets when clicked, with an arrow at
// the left pointing down while open and right while closed. Open from construction.
class CollapsibleHeaderLabel : public HeaderLabel
{
    Q_OBJECT

public:
    CollapsibleHeaderLabel(const QString &text, const QColor &boxColor, const QColor &textColor,
                           const QColor &borderColor, QWidget *parent = nullptr);

    // Adds a widget (not owned) to the group shown and hidden with the header.
    void addWidget(QWidget *widget);
    bool isOpen() const { return m_open; }

signals:
    // The header was opened by a click.
    void opened();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_open = true;
    QList<QPointer<QWidget>> m_group;
};
