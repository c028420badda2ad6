#pragma once

// The frame of the editors that show a row of tool buttons above a table or a list (sort,
// filter, replace, If, column order, rename): a column layout on the editor and the row of
// buttons, which the editor adds to the column once the row is complete.

#include <QString>

class QHBoxLayout;
class QKeySequence;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TableWidget;

class ButtonRow
{
public:
    // Lays the editor out as a column (spacing 4, margins 1) and starts an empty row.
    explicit ButtonRow(QWidget *editor);

    QVBoxLayout *column() const { return m_column; }
    QHBoxLayout *row() const { return m_row; }
    // A tool button of the editor at the end of the row.
    QToolButton *add(const QString &toolTip) const;
    // The same with the text beside its icon; an empty text shows none.
    QToolButton *add(const QString &text, const QString &toolTip) const;

private:
    QWidget *m_editor;
    QVBoxLayout *m_column;
    QHBoxLayout *m_row;
};

// The keys as the platform writes them in a tool tip ("Ins").
QString nativeKeyText(const QKeySequence &keys);

// The common command buttons of a table editor (sort, filter, replace, If, rename), each null
// where the editor has none. Every button shows the same themed icon in every such editor.
struct TableCommandButtons {
    QToolButton *add = nullptr;
    QToolButton *up = nullptr;
    QToolButton *down = nullptr;
    QToolButton *remove = nullptr;
    QToolButton *copy = nullptr;
    QToolButton *paste = nullptr;
    QToolButton *clear = nullptr;

    // Sets each button's icon for the current theme.
    void updateIcons() const;
    // Connects add, up, down, copy, paste and clear to the table's commands, and remove to its
    // row delete run only while some row is selected: a click with none selected changes
    // nothing.
    void connectTo(TableWidget *table) const;
    // Puts `first` (an editor's own button that follows the selection, or null), then up, down
    // and remove right after the table in the Tab order. These buttons are enabled by the
    // selected rows: before the table they would join and leave the keys' path into it as
    // the current row changes, and the same Tabs would land elsewhere.
    void followTableInTabOrder(TableWidget *table, QToolButton *first = nullptr) const;
};
