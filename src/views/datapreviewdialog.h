#pragma once

#include <QDialog>

class Dataset;
class DataTableView;

// A quick modal look at a dataset, opened at a screen position; the number sign and the
// equals sign close it, so the key that opened it closes it again.
class DataPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    // `dataset` is not owned and must outlive the dialog.
    DataPreviewDialog(QWidget *parent, const QPoint &position, const QString &title,
                      const Dataset *dataset);
    ~DataPreviewDialog() override;

    DataTableView *tableView() const { return m_tableView; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    DataTableView *m_tableView = nullptr;
};
