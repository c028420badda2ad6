/*
 * Builds the row of tool buttons that the table editors share and wires it to a table. ButtonRow
 * installs the column layout on the editor at once, while the row layout has no parent until the
 * editor adds it to the column. TableCommandButtons treats each of its buttons as optional: icon,
 * connection and Tab stop are skipped for a null one.
 */
#include "editors/buttonrow.h"

#include "widgets/tablewidget.h"
#include "widgets/widgetutils.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QToolButton>
#include <QVBoxLayout>

// The object holds plain pointers and deletes nothing, so it may go out of scope once the editor
// is built.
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

void TableCommandButtons::updateIcons() const
{
    const struct {
        QToolButton *button;
        const char *icon;
    } icons[] = {
        {add, "add-button@2x.png"},
        {up, "arrow-up@2x.png"},
        {down, "arrow-down@2x.png"},
        {remove, "remove-button@2x.png"},
        {paste, "clipboard-arrow-right-circle@2x.png"},
        {copy, "clipboard-arrow-right-circle_2@2x.png"},
        {clear, "cancel@2x.png"},
    };
    for (const auto &entry : icons) {
        if (entry.button)
            entry.button->setIcon(themedIcon(QString::fromLatin1(entry.icon)));
    }
}

void TableCommandButtons::connectTo(TableWidget *table) const
{
    if (add)
        QObject::connect(add, &QToolButton::clicked, table, &TableWidget::onAdd);
    if (up)
        QObject::connect(up, &QToolButton::clicked, table, &TableWidget::onUp);
    if (down)
        QObject::connect(down, &QToolButton::clicked, table, &TableWidget::onDown);
    if (remove) {
        // The selection is read at the moment of the click, so the button can stay enabled while
        // no row is selected.
        QObject::connect(remove, &QToolButton::clicked, table, [table] {
            if (table->selectedRowCount() > 0)
                table->onDel();
        });
    }
    if (copy)
        QObject::connect(copy, &QToolButton::clicked, table, &TableWidget::onCopy);
    if (paste)
        QObject::connect(paste, &QToolButton::clicked, table, &TableWidget::onPaste);
    if (clear)
        QObject::connect(clear, &QToolButton::clicked, table, &TableWidget::onClear);
}

void TableCommandButtons::followTableInTabOrder(TableWidget *table, QToolButton *first) const
{
    QWidget *previous = table;
    // Each button is linked behind the last one present, so a null leaves no gap: with first and
    // up null the order is table, down, remove.
    for (QToolButton *button : {first, up, down, remove}) {
        if (!button)
            continue;
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
}
