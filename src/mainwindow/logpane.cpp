/*
 * Puts a column of three tool buttons beside a read-only text view and keeps their enabled state
 * in step with the text. The buttons act directly on the view, and the view's signals come back to
 * the two onUpdate slots. Text added or cleared from code takes the same path, so callers need not
 * touch the buttons.
 */
#include "mainwindow/logpane.h"

#include "widgets/widgetutils.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

LogTextEdit::LogTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("logTextEdit"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    document()->setUndoRedoEnabled(false);
    // Lines are counted as text blocks, so one message with two line breaks uses up three of them.
    document()->setMaximumBlockCount(MaxLines);
}

LogPane::LogPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logPane"));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    setSizePolicy(policy);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->setContentsMargins(0, 0, 0, 0);

    auto makeButton = [this](const QString &toolTip) {
        auto *button = new QToolButton(this);
        button->setToolTip(toolTip);
        button->setAutoRaise(true);
        return button;
    };
    m_clearButton = makeButton(tr("Clear all text in the log."));
    m_selectAllButton = makeButton(tr("Select all text in the log"));
    m_copyButton = makeButton(tr("Copy selected text in the log to the clipboard."));
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_selectAllButton);
    buttons->addWidget(m_copyButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_textEdit = new LogTextEdit(this);
    layout->addWidget(m_textEdit);
    // Sets icons on all three buttons, so it can run only after they are made.
    updateTheme();

    connect(m_clearButton, &QToolButton::clicked, m_textEdit, &QPlainTextEdit::clear);
    connect(m_selectAllButton, &QToolButton::clicked, m_textEdit, &QPlainTextEdit::selectAll);
    connect(m_copyButton, &QToolButton::clicked, m_textEdit, &QPlainTextEdit::copy);
    connect(m_textEdit, &QPlainTextEdit::copyAvailable, this, &LogPane::onUpdateCopyStatus);
    connect(m_textEdit, &QPlainTextEdit::textChanged, this, &LogPane::onUpdateSelectClearStatus);
    // The view signals only changes, so the state for the empty log is set by hand here.
    m_copyButton->setEnabled(false);
    onUpdateSelectClearStatus();
}

void LogPane::appendMessage(const QString &text)
{
    m_textEdit->appendPlainText(text);
    QScrollBar *bar = m_textEdit->verticalScrollBar();
    // Scrolls down even when the reader had moved up, since appendPlainText() follows the text
    // only from the bottom.
    bar->setValue(bar->maximum());
}

void LogPane::clear()
{
    m_textEdit->clear();
}

void LogPane::updateTheme()
{
    m_clearButton->setIcon(themedIcon(QStringLiteral("cancel@2x.png")));
    m_selectAllButton->setIcon(themedIcon(QStringLiteral("page-text@2x.png")));
    m_copyButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
}

QSize LogPane::sizeHint() const
{
    // The width comes from the layout; only the preferred height is fixed, at 200 pixels.
    QSize hint = QWidget::sizeHint();
    hint.setHeight(200);
    return hint;
}

void LogPane::onUpdateCopyStatus(bool on)
{
    m_copyButton->setEnabled(on);
}

void LogPane::onUpdateSelectClearStatus()
{
    const bool hasText = !m_textEdit->document()->isEmpty();
    m_clearButton->setEnabled(hasText);
    m_selectAllButton->setEnabled(hasText);
    // With no text there can be no selection left to copy.
    if (!hasText)
        m_copyButton->setEnabled(false);
}

void LogPane::resizeEvent(QResizeEvent *event)
{
    // The signal goes out for changes of width as well, and by then height() already gives the new
    // size.
    QWidget::resizeEvent(event);
    emit sizeChange();
}
