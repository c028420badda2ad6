#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>

class ColorButton;
class Node;
class QComboBox;
class QLabel;
class TableWidgetWithBorders;

// "Compare Headers": the column headers of two or more items in one table, by column name
// (the positions each item has the name at) or by position (the name each item has there),
// with the rows where the items disagree coloured and counted. Modal; changes nothing.
class CompareHeadersDialog : public QDialog
{
    Q_OBJECT

public:
    CompareHeadersDialog(QWidget *parent, const QList<Node *> &items);
    ~CompareHeadersDialog() override;

    QComboBox *byCombo() const { return m_byCombo; }
    QComboBox *showCombo() const { return m_showCombo; }
    QLabel *sameLabel() const { return m_sameLabel; }
    TableWidgetWithBorders *tableWidget() const { return m_tableWidget; }
    ColorButton *colorButton() const { return m_colorButton; }
    const QSet<int> &differentRows() const { return m_differentRows; }

public slots:
    void onChangeCompareBy();
    void onChangeShow();
    void onChangeColor(const QColor &color);

private:
    QList<QPointer<Node>> m_items;
    QSet<int> m_differentRows;
    QComboBox *m_byCombo = nullptr;
    QComboBox *m_showCombo = nullptr;
    QLabel *m_sameLabel = nullptr;
    TableWidgetWithBorders *m_tableWidget = nullptr;
    ColorButton *m_colorButton = nullptr;
};
