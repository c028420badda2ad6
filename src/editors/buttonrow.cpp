#include "editors/buttonrow.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QToolButton>
#include <QVBoxLayout>

ButtonRow::ButtonRow(QWidget *editor)
    : m_editor(editor), m_column(new QVBoxLayout(editor)), m_row(new QHBoxLayout)
{
    m_column->setSpacing(4);
    m_column->setContentsMargins(1, 1, 1, 1);
}

QToolButton *ButtonRow::add(const QString &toolTip) const
{
    return add(QString(), toolTip);
}

QToolButton *ButtonRow::add(const QString &text, const QString &toolTip) const
{
    auto *button = new QToolButton(m_editor);
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setToolTip(toolTip);
    m_row->addWidget(button);
    return button;
}

QString nativeKeyText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}
