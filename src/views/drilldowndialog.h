#pragma once

#include "data/dataset.h"
#include "data/indexes.h"

#include <QDialog>
#include <QList>

class DataTableView;
class QToolButton;

// Modal dialog showing copies of source rows behind a cell, each labelled with its 1-based
// source row number. Row indexes outside the source are passed over.
class DrilldownDialog : public QDialog
{
    Q_OBJECT

public:
    DrilldownDialog(QWidget *parent, const Dataset *source, const QList<RowIndex> &rows);
    ~DrilldownDialog() override;

    const Dataset &dataset() const { return m_dataset; }
    DataTableView *tableView() const { return m_tableView; }

public slots:
    // Copies the shown rows with their header; asks first from 1,000,000 cells on.
    void onClickedClipboard();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Dataset m_dataset;
    QToolButton *m_clipboardButton = nullptr;
    DataTableView *m_tableView = nullptr;
};
