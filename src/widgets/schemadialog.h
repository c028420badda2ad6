#pragma once

// Edits a schema: the expected column names in order with the value of each column added as
// missing, and the handling of missing, out-of-order and extra columns.

#include "input/schema.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QToolButton;
class TableWidget;

class SchemaDialog : public QDialog
{
    Q_OBJECT

public:
    // `currentColumns` are the input's column names (empty when it was not read); they fill
    // a schema not in use and feed the import button.
    SchemaDialog(QWidget *parent, const Schema &schema, const QStringList &currentColumns);
    ~SchemaDialog() override;

    // The schema as the dialog shows it; in use when it has at least one name.
    Schema schema() const;

    TableWidget *tableWidget() const { return m_tableWidget; }
    QComboBox *missingColumnsComboBox() const { return m_missingColsComboBox; }
    QComboBox *reorderedColumnsComboBox() const { return m_reorderedColsComboBox; }
    QComboBox *extraColumnsComboBox() const { return m_extraColsComboBox; }
    // The ten tool buttons in their row's order.
    QList<QToolButton *> toolButtons() const;
    QToolButton *importButton() const { return m_importToolButton; }
    QToolButton *pasteButton() const { return m_pasteToolButton; }
    QToolButton *copyButton() const { return m_copyToolButton; }

    // The first row of comma-delimited text (quotes as written by the data copy; empty rows
    // skipped); empty when the text has no row.
    static QStringList firstCommaRow(const QString &text);

public slots:
    void onImportClicked();
    void onAddClicked();
    void onUpClicked();
    void onDownClicked();
    void onSortAscendingClicked();
    void onSortDescendingClicked();
    void onDelClicked();
    void onCopyClicked();
    void onPasteClicked();
    void onClearClicked();
    void onUpdateButtons();
    void onUpdateTableCols();
    void onShowTip();
    void onHelpRequested();
    void onModified();
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *addButton(const QString &name, const QString &icon, const QString &tip);
    void insertRows(const QStringList &names, const QStringList &values, bool select);
    void sortRows(Qt::SortOrder order);
    void endCellEdit();
    void changed();

    QToolButton *m_importToolButton = nullptr;
    QToolButton *m_addToolButton = nullptr;
    QToolButton *m_upToolButton = nullptr;
    QToolButton *m_downToolButton = nullptr;
    QToolButton *m_sortAscendingToolButton = nullptr;
    QToolButton *m_sortDescendingToolButton = nullptr;
    QToolButton *m_delToolButton = nullptr;
    QToolButton *m_copyToolButton = nullptr;
    QToolButton *m_pasteToolButton = nullptr;
    QToolButton *m_clearToolButton = nullptr;
    TableWidget *m_tableWidget = nullptr;
    QComboBox *m_missingColsComboBox = nullptr;
    QComboBox *m_reorderedColsComboBox = nullptr;
    QComboBox *m_extraColsComboBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QStringList m_currentColumns;
};
