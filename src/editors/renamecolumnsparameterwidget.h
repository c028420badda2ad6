#pragma once

#include "editors/buttonrow.h"
#include "editors/parameterwidget.h"
#include "transform/records/columnrename.h"
#include "widgets/tablewidget.h"

#include <QStringList>
#include <QWidget>

class DelayedFilterEdit;
class QToolButton;

// The table of column renames: one row per source column, its old name and an editable new
// name (bold while it differs). The new names are items edited in place: the line edit of
// a cell exists only while the user edits it, so that tables of many columns stay quick. Bulk
// buttons change every row, hidden or not, and end in one contentChanged(). The filter hides rows
// whose old and new names both lack its text.
class RenameColumnsTableWidget : public ColumnsTableWidget
{
    Q_OBJECT

public:
    explicit RenameColumnsTableWidget(QWidget *parent = nullptr);

    // One row per old name; the new name is newNames[i] unless absent or the no-rename marker.
    void setRows(const QStringList &oldNames, const QStringList &newNames);
    // Per row: the new name when it differs from the old one, else the no-rename marker.
    QStringList newNames() const;
    QString oldName(int row) const;
    // The new name shown in the row (empty for a row outside the table).
    QString newName(int row) const;
    // Sets the row's new name as code does: no signal, no write.
    void setNewName(int row, const QString &name);
    void setFilter(const QString &text);
    QString filter() const { return m_filter; }
    void applyFilter();
    void updateFonts();
    // The bulk operations of the prefix/suffix and find/replace dialogs: the number of new
    // names that change (or would change); `example` gets the first change.
    int addPrefixSuffix(bool isPrefix, const QString &text, bool ignoreIfPresent, bool apply,
                        QString &example);
    int replaceInNames(int matchType, const QString &findText, const QString &replaceWith,
                       bool caseSensitive, bool apply, QString &example);
    // The new names as the clipboard gets them: one comma-delimited line.
    QString copyText() const override;
    // Pastes the first line of comma-delimited text as new names, row by row; an empty field
    // leaves its row's name alone. False (and nothing emitted) when nothing was pasted.
    bool pasteText(const QString &text) override;

public slots:
    void onUpper();
    void onLower();
    void onTitle();
    void onUnderscore();
    void onReplace();
    void onPrefixSuffix();
    void onUnique();
    void onReset();
    void onItemChanged();

private:
    // Sets every new name to transform(name); ends with one contentChanged() when any changed.
    template <typename Transform>
    int changeNames(Transform transform, bool apply, QString *example);
    void finishBulkChange();

    QString m_filter;
};

// Editor of the Rename Cols option. Writes nothing while its table is empty (source
// unfinished or without columns); renames of columns the table does not show are kept.
// Renames of columns the option's text still names that the source lacks follow the source's
// columns, by their remembered names (keptColumnRows, "NAME (missing)"): a reset of such a
// row's new name (or an empty one) takes the rename out of the option.
class RenameColumnsParameterWidget : public QWidget,
                                     public ParameterEditor<RenameColumnsParameterWidget>
{
    Q_OBJECT

public:
    RenameColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    void updateTheme() override;
    QVariant value() const override;

    RenameColumnsTableWidget *table() const { return m_table; }
    DelayedFilterEdit *filterEdit() const { return m_filterEdit; }
    QToolButton *copyButton() const { return m_commands.copy; }
    // The row of buttons in order: the bulk changes, then copy and paste.
    QList<QToolButton *> buttons() const { return m_buttons; }

public slots:
    void onChanged();
    void onFilterChanged();

private:
    RenameColumnsTableWidget *m_table = nullptr;
    DelayedFilterEdit *m_filterEdit = nullptr;
    // The copy and paste buttons, with the icons of every table editor.
    TableCommandButtons m_commands;
    QList<QToolButton *> m_buttons;
    // The icons of the bulk buttons, the first of m_buttons.
    QStringList m_iconNames;
    // Columns the option renames that the source lacks (keptColumnRows), shown after the
    // source's columns.
    QList<ColumnRef> m_keptColumns;
};
