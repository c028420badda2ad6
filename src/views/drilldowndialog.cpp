/*
 * Copies the requested source rows into a dataset the dialog owns and shows that dataset in a
 * table, so the source is read in the constructor alone. Showing the dialog fits the columns, and
 * the clipboard button exports the same dataset. The window geometry passes through the settings
 * cache, read at the end of construction and written on destruction.
 */
#include "views/drilldowndialog.h"

#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const char DrillDownGeometryKey[] = "drilldown_window_geometry";
}

DrilldownDialog::DrilldownDialog(QWidget *parent, const Dataset *source,
                                 const QList<RowIndex> &rows)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DrilldownDialog"));
    setWindowTitle(tr("Drilldown"));
    resize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(4);
    buttonRow->setContentsMargins(4, 4, 4, 4);
    m_clipboardButton = new QToolButton(this);
    m_clipboardButton->setText(QStringLiteral("..."));
    buttonRow->addWidget(m_clipboardButton);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    m_tableView = new DataTableView(this, false);
    layout->addWidget(m_tableView);

    BusyCursor busy;
    m_clipboardButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
    m_clipboardButton->setToolTip(tr("Copy the drilldown dataset to the clipboard."));
    connect(m_clipboardButton, &QToolButton::clicked, this, &DrilldownDialog::onClickedClipboard);

    m_dataset.setColumnCount(source->columnCount());
    if (source->hasHeader())
        m_dataset.setHeader(source->headerNames());
    QStringList labels;
    for (RowIndex row : rows) {
        // A skipped row adds neither data nor label, which keeps the two lists in step. With 5
        // source rows, indexes 0 and 7 give one row labelled "1".
        if (!row.isValid() || row.value() >= source->rowCount())
            continue;
        m_dataset.appendRow(source->row(row), false);
        labels.append(QString::number(row.value() + 1));
    }
    m_tableView->setDataset(&m_dataset, nullptr, nullptr);
    m_tableView->dataTableModel()->setRowLabels(labels);
    // Without a stored value the byte array is empty, restoreGeometry() refuses it and the 800 x
    // 600 size stays.
    if (Settings *store = settings())
        restoreGeometry(store->cachedValue(QLatin1String(DrillDownGeometryKey)).toByteArray());
}

DrilldownDialog::~DrilldownDialog()
{
    if (Settings *store = settings())
        store->setCachedValue(QLatin1String(DrillDownGeometryKey), saveGeometry());
}

void DrilldownDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_tableView->resizeColumns();
}

void DrilldownDialog::onClickedClipboard()
{
    // Widened before multiplying: 100,000 rows of 30,000 columns are 3,000,000,000 cells, too many
    // for a 32-bit int.
    const qint64 cells = qint64(m_dataset.columnCount()) * m_dataset.rowCount();
    if (cells >= 1000000) {
        const QString question =
            tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                .arg(m_dataset.rowCount())
                .arg(m_dataset.columnCount());
        if (warningMessageBox(this, question, QMessageBox::Ok | QMessageBox::Cancel) !=
            QMessageBox::Ok)
            return;
    }
    BusyCursor busy;
    Settings *store = settings();
    // The clipboard takes ownership of the mime data. Without settings, format 0 is used.
    QApplication::clipboard()->setMimeData(m_dataset.toMimeData(store ? store->copyDataAs() : 0));
}
