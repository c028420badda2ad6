#pragma once

#include <QList>
#include <QTableWidget>

// A table that draws a 2-pixel separator line above chosen rows (hidden rows get none).
class TableWidgetWithBorders : public QTableWidget
{
    Q_OBJECT

public:
    explicit TableWidgetWithBorders(QWidget *parent);
    // Replaces the rows above which a line is drawn; the caller repaints.
    void setBorderRows(const QList<int> &rows) { m_borderRows = rows; }
    QList<int> borderRows() const { return m_borderRows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> m_borderRows;
};
