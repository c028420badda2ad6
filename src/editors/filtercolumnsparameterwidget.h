#pragma once

#include "data/columncondition.h"
#include "data/columnref.h"
#include "data/indexes.h"
#include "editors/buttonrow.h"
#include "editors/parameterwidget.h"
#include "widgets/tablewidget.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class ComboCellDelegate;
class FilterColumnDelegate;
class Parameter;
class QComboBox;
class QLabel;
class QToolButton;

// The table of filter terms: a column chooser ("<Any>" first, then the source's columns), an
// operator combo (symbols, full names in its list) and a value edit per term, drawn from
// items: each cell's editor is made only while the user edits it, so that thousands of terms
// load and paste quickly, and a user's change of a cell is one contentChanged(). A term whose
// column the source lacks, or that the editor loaded while the source was unfinished, keeps
// its reference and shows it as missing until the user chooses another column.
//
// Clipboard form (Copy and Paste): one line per term, lines joined by CR LF, three
// comma-separated cells (1-based column number, 0 for "<Any>" or a column not shown; the
// operator code; the value), quoted as needed. Pasted rows with one or two cells take the
// missing parts from the last row.
class FilterColumnsTableWidget : public TableWidget
{
    Q_OBJECT

public:
    explicit FilterColumnsTableWidget(QWidget *parent = nullptr);
    ~FilterColumnsTableWidget() override;

    // Fills the table. `refs` are the source's columns (parallel to columnNames), `numbers`
    // their 1-based numbers; `missingTexts` (parallel to `terms`) label kept references.
    void setTerms(const QStringList &columnNames, const QStringList &columnExamples,
                  const QList<ColumnCondition> &terms,
                  const QHash<ColumnRef, ColumnNumber> &numbers,
                  const QStringList &missingTexts = QStringList());
    void setRow(int row, const ColumnCondition &term, const QString &missingText = QString());
    QList<ColumnCondition> terms() const;
    // The reference of column number n (1-based); null for 0 and for numbers not shown.
    ColumnRef columnRefForNumber(int n) const;
    // The clipboard text of the terms.
    QString copyText() const override;
    // Appends the terms of clipboard text; false (and nothing changes) for an empty text or
    // while the source's columns are unknown (addEnabled() false).
    bool appendTermsText(const QString &text);
    bool pasteText(const QString &text) override { return appendTermsText(text); }
    void setAddEnabled(bool on) { m_addEnabled = on; }
    bool addEnabled() const { return m_addEnabled; }
    // Sets the themed icons of the column cells and of an open chooser again.
    void updateColumnIcons();

public slots:
    void onAdd() override;
    void onOperatorChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class FilterColumnDelegate;
    // Appends the row's term to the list; false for a row without its three items.
    bool appendTerm(int row, QList<ColumnCondition> *list) const;

    FilterColumnDelegate *m_columnDelegate = nullptr;
    ComboCellDelegate *m_operatorDelegate = nullptr;
    QStringList m_names;
    QStringList m_examples;
    QStringList m_operatorTexts;
    QHash<ColumnRef, ColumnNumber> m_numbersByRef;
    QHash<int, ColumnRef> m_refsByNumber;
    bool m_addEnabled = false;
};

// Editor of a filter option: the terms, Keep or Remove, all or any, and a summary in words.
// Every edit is one write; the controls are disabled while the option holds document text.
class FilterColumnsParameterWidget : public QWidget,
                                     public ParameterEditor<FilterColumnsParameterWidget>
{
    Q_OBJECT

public:
    FilterColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    void updateTheme() override;
    QVariant value() const override;

    FilterColumnsTableWidget *table() const { return m_table; }
    QToolButton *addButton() const { return m_commands.add; }
    QToolButton *deleteButton() const { return m_commands.remove; }
    QToolButton *pasteButton() const { return m_commands.paste; }
    QToolButton *copyButton() const { return m_commands.copy; }
    QToolButton *clearButton() const { return m_commands.clear; }
    QComboBox *keepCombo() const { return m_keepCombo; }
    QComboBox *matchCombo() const { return m_matchCombo; }
    QLabel *summaryLabel() const { return m_summaryLabel; }

public slots:
    void onChanged();
    void onSelectionChanged();
    void updateMatchType();
    void updateSummary();

private:
    void updateButtons();

    FilterColumnsTableWidget *m_table = nullptr;
    TableCommandButtons m_commands;
    QComboBox *m_keepCombo = nullptr;
    QComboBox *m_matchCombo = nullptr;
    QLabel *m_summaryLabel = nullptr;
};
