/*
 * Shows a dataset in a table view that fills the whole dialog, and keeps the window's size between
 * uses. The constructor fills the view and places the window, showEvent fits the columns, and the
 * destructor saves the geometry for the next preview.
 */
#include "views/datapreviewdialog.h"

#include "app/busycursor.h"
#include "app/settings.h"
#include "views/datatableview.h"
#include "widgets/balloontip.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace
{
const char DataPreviewGeometryKey[] = "preview_data_window_geometry";
}

DataPreviewDialog::DataPreviewDialog(QWidget *parent, const QPoint &position, const QString &title,
                                     const Dataset *dataset)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    BusyCursor busy;
    setObjectName(QStringLiteral("DataPreviewDialog"));
    resize(418, 314);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new DataTableView(this, false);
    layout->addWidget(m_tableView);
    setWindowTitle(tr("%1 - Data Preview").arg(title));
    m_tableView->setDataset(dataset, nullptr, nullptr);
    if (Settings *store = settings())
        restoreGeometry(store->cachedValue(QLatin1String(DataPreviewGeometryKey)).toByteArray());
    // The restored geometry includes the old position, so the move has to come after it. The
    // window then keeps its last size but opens at the requested point.
    move(position);
    for (const QKeySequence &key : {QKeySequence(Qt::Key_NumberSign), QKeySequence(Qt::Key_Equal)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QDialog::accept);
}

DataPreviewDialog::~DataPreviewDialog()
{
    if (Settings *store = settings())
        store->setCachedValue(QLatin1String(DataPreviewGeometryKey), saveGeometry());
}

void DataPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The columns are fitted once the base class has handled the show event, and again at each
    // later show.
    m_tableView->resizeColumns();
    showTipOnce(m_tableView, nullptr, QStringLiteral("close_data_preview"), tr("Close preview"),
                tr("Press the '%1' key again to close this window.").arg(QLatin1Char('#')));
}
