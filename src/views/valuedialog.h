#pragma once

#include <QDialog>
#include <QModelIndex>

class DataTableModel;
class QPlainTextEdit;
class QToolButton;

// Modal viewer of one cell's whole value, read live from the model: copy, invisible
// characters as symbols, and eight buttons that move from cell to cell.
class ValueDialog : public QDialog
{
    Q_OBJECT

public:
    // `model` is not owned and must outlive the dialog; `index` must lie inside it.
    ValueDialog(QWidget *parent, DataTableModel *model, const QModelIndex &index);
    ~ValueDialog() override;

    QModelIndex index() const { return m_index; }
    QString value() const { return m_value; }
    QPlainTextEdit *textEdit() const { return m_textEdit; }
    QToolButton *showWhitespaceButton() const { return m_showWhitespaceButton; }
    // First column, left, right, last column, first row, up, down, last row.
    QList<QToolButton *> arrowButtons() const;

public slots:
    void onCopy();
    void onPopulateText();
    void onScrollXLeft();
    void onScrollLeft();
    void onScrollRight();
    void onScrollXRight();
    void onScrollTop();
    void onScrollUp();
    void onScrollDown();
    void onScrollBottom();
    void onUpdateDataScrollButtons();

private:
    void moveTo(int row, int column);

    DataTableModel *m_model;
    QModelIndex m_index;
    QString m_value;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_showWhitespaceButton = nullptr;
    QToolButton *m_scrollXLeftButton = nullptr;
    QToolButton *m_scrollLeftButton = nullptr;
    QToolButton *m_scrollRightButton = nullptr;
    QToolButton *m_scrollXRightButton = nullptr;
    QToolButton *m_scrollTopButton = nullptr;
    QToolButton *m_scrollUpButton = nullptr;
    QToolButton *m_scrollDownButton = nullptr;
    QToolButton *m_scrollBottomButton = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
};
