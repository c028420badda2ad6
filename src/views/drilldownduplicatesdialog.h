#pragma once

#include "data/dataset.h"
#include "data/indexes.h"

#include <QDialog>
#include <QList>
#include <QMap>

class DataTableView;
class QToolButton;
class QTreeWidget;

// Modal list of duplicated values with their counts (most frequent first, counts compared
// as numbers); selecting a value shows the source rows that hold it, labelled with their
// 1-based source row numbers. The source must stay alive and unchanged while it runs.
class DrilldownDuplicatesDialog : public QDialog
{
    Q_OBJECT

public:
    DrilldownDuplicatesDialog(QWidget *parent, const Dataset *source,
                              const QMap<QString, QList<RowIndex>> &duplicates);
    ~DrilldownDuplicatesDialog() override;

    const Dataset &dataset() const { return m_dataset; }
    QTreeWidget *treeWidget() const { return m_treeWidget; }
    DataTableView *tableView() const { return m_tableView; }

public slots:
    // Copies the shown rows with their header; asks first from 1,000,000 cells on.
    void onClickedClipboard();
    void onItemSelectionChanged();

private:
    const Dataset *m_sourceDataset;
    QMap<QString, QList<RowIndex>> m_duplicates;
    Dataset m_dataset;
    QTreeWidget *m_treeWidget = nullptr;
    QToolButton *m_clipboardButton = nullptr;
    DataTableView *m_tableView = nullptr;
};
