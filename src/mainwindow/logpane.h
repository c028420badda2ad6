#pragma once

// The run log below the canvas: a read-only text view that keeps the most recent 5000 lines
// (no undo history) and three buttons to clear, select and copy its text.

#include <QPlainTextEdit>
#include <QWidget>

class QToolButton;

class LogTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    // Lines kept; each line beyond drops the oldest one.
    static constexpr int MaxLines = 5000;
    explicit LogTextEdit(QWidget *parent = nullptr);
};

class LogPane : public QWidget
{
    Q_OBJECT

public:
    explicit LogPane(QWidget *parent = nullptr);

    // Appends the text as a new line and scrolls to the bottom.
    void appendMessage(const QString &text);
    // Empties the log.
    void clear();
    // Reloads the button icons from the theme in force.
    void updateTheme();
    QSize sizeHint() const override;

    LogTextEdit *textEdit() const { return m_textEdit; }
    QToolButton *clearButton() const { return m_clearButton; }
    QToolButton *copyButton() const { return m_copyButton; }
    QToolButton *selectAllButton() const { return m_selectAllButton; }

signals:
    // After every resize; the window keeps its Log pane action checked while the pane is
    // taller than 0 pixels.
    void sizeChange();

public slots:
    void onUpdateCopyStatus(bool on);
    void onUpdateSelectClearStatus();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_selectAllButton = nullptr;
    LogTextEdit *m_textEdit = nullptr;
};
