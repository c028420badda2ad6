#pragma once

#include "editors/buttonrow.h"
#include "editors/parameterwidget.h"
#include "transform/records/replaceterm.h"
#include "widgets/tablewidget.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class ComboCellDelegate;
class QToolButton;

// The table of replace terms: a match type, the text to find (enabled only for the match
// types that need one) and the replacement per row. The cells are items edited in place
// through delegates (a combo box or a line edit made for the cell being edited), so that long
// pasted lists stay quick; each user edit of a cell emits contentChanged() once.
//
// Clipboard form (Copy and Paste): one line per term, lines joined by CR LF, three
// comma-separated cells (match type number, find, replacement), quoted as needed. Pasted
// rows with one or two cells take the missing parts from the last row.
class ReplaceTableWidget : public TableWidget
{
    Q_OBJECT

public:
    explicit ReplaceTableWidget(QWidget *parent = nullptr);

    void setRow(int row, const ReplaceTerm &term);
    void setTerms(const QList<ReplaceTerm> &terms);
    QList<ReplaceTerm> terms() const;
    bool hasSelectedRows() const { return selectedRowCount() > 0; }
    // The clipboard text of the terms.
    QString copyText() const override;
    // Appends the terms of clipboard text; false (and nothing changes) for an empty text.
    bool appendTermsText(const QString &text);
    bool pasteText(const QString &text) override { return appendTermsText(text); }

public slots:
    void onAdd() override;
    void onComboChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_matchTypeNames;
    ComboCellDelegate *m_matchDelegate = nullptr;
};

// Editor of the Replace transform's term list. Every edit is one write.
class ReplaceTermsParameterWidget : public QWidget,
                                    public ParameterEditor<ReplaceTermsParameterWidget>
{
    Q_OBJECT

public:
    ReplaceTermsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    void updateTheme() override;
    QVariant value() const override;

    ReplaceTableWidget *table() const { return m_table; }
    QToolButton *addButton() const { return m_commands.add; }
    QToolButton *removeButton() const { return m_commands.remove; }
    QToolButton *upButton() const { return m_commands.up; }
    QToolButton *downButton() const { return m_commands.down; }
    QToolButton *pasteButton() const { return m_commands.paste; }
    QToolButton *copyButton() const { return m_commands.copy; }
    QToolButton *clearButton() const { return m_commands.clear; }

public slots:
    void onChanged();
    void onSelectionChanged();

private:
    ReplaceTableWidget *m_table = nullptr;
    TableCommandButtons m_commands;
};
