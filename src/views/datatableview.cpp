/*
 * Shows one dataset as a read-only table with column fitting, row and column filters, a selection
 * summary, jumps between changed or highlighted cells, and status messages painted over the table.
 * setDataset builds the DataTableModel through which nearly everything else reads its cells, so it
 * has to come first. refresh then brings the view up to date: it resets the model, fits the
 * columns and restores the scroll position. Header widths, the two filter flags and the
 * pending-resize flag are the state these steps share. Listeners hear of changes through
 * selectedDataCellsChanged and changeMessage.
 */
#include "views/datatableview.h"

#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "charts/chartsupport.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "views/datatablemodel.h"
#include "widgets/balloontip.h"
#include "widgets/updateblocker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A table with more columns keeps the widths it has; exactly 1000 are still fitted.
constexpr int MaxFittedColumns = 1000;
// In pixels. A column that wants more gets it only from space left over in the viewport.
constexpr int FittedWidthCap = 300;
// Serves as a cell limit and a row limit in selectionSummary. Exactly 100000 selected cells still
// get statistics, 100001 only their count.
constexpr int SummaryCellLimit = 100000;

} // namespace

// Works without settings too: the widget then keeps its default font, adds no row padding and
// shows no help tooltip.
DataTableView::DataTableView(QWidget *parent, bool offerFilterActions)
    : QTableView(parent), m_offerFilterActions(offerFilterActions), m_noDataText(tr("No data"))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    if (Settings *store = settings())
        setFont(store->dataFont());
    // Must follow setFont, because the row height is measured from the current font.
    updateRowHeight();
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view to read, not a form: Tab and Shift+Tab go on to the widgets around it (the
    // arrow keys move between cells).
    setTabKeyNavigation(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    if (settings() && settings()->sessions() <= 2)
        setToolTip(tr("Data values.\nSelect cell(s) and %1+C to copy to clipboard.\n"
                      "Double click the header on the left of a row to display the row values "
                      "in a new window.\nDouble click the header on the top of a column to "
                      "display the most frequent column values in a new window.")
                       .arg(QStringLiteral("Ctrl")));
    // Pins the headers at their present size as a minimum. refresh repeats this, so they can grow
    // with later data but do not shrink back.
    horizontalHeader()->setMinimumHeight(horizontalHeader()->height());
    verticalHeader()->setMinimumWidth(verticalHeader()->width());
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(verticalHeader(), &QHeaderView::customContextMenuRequested, this,
            &DataTableView::onVerticalHeaderRightClicked);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &DataTableView::onHorizontalHeaderRightClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            &DataTableView::onHeaderSectionResized);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &DataTableView::onHorizontalHeaderDoubleClicked);
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &DataTableView::onVerticalHeaderDoubleClicked);
    connect(this, &QTableView::doubleClicked, this, &DataTableView::onDoubleClicked);
    // The filter sits on the application because the mouse button that ends a window or splitter
    // drag is released over some other widget, where this view would not see it.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

DataTableView::~DataTableView() = default;

// Can be called again to switch datasets. The columns are not fitted here; refresh or the next
// showing of the view does that.
void DataTableView::setDataset(const Dataset *dataset, Node *node, const Dataset *inputDataset)
{
    BusyCursor busy;
    // The old model is deleted only after the view has moved to the new one, so the view is never
    // attached to a deleted model.
    DataTableModel *old = m_model;
    m_model = new DataTableModel(this, dataset, node, inputDataset);
    setModel(m_model);
    delete old;
    // setModel gives the view a new selection model, so this connection has to be made again for
    // each dataset.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DataTableView::selectedDataCellsChanged);
}

// Lets go of the current dataset, item and input by showing an empty dataset instead. That one is
// static because the model keeps a plain pointer to it and may need it for as long as the view
// exists.
void DataTableView::releaseDataset()
{
    static const Dataset empty;
    setDataset(&empty, nullptr, nullptr);
}

void DataTableView::refresh()
{
    if (!m_model)
        return;
    BusyCursor busy;
    UpdateBlocker blocker(this);
    // Saves the scroll position once, when the item first becomes out of date. With a scroll value
    // of 40, the first refresh at status 0 stores 40 and disarms; a further one, with the table
    // perhaps already back at 0, leaves the 40 alone. The refresh at status 2 scrolls to it and
    // arms again. This must happen before reload, which resets the table.
    if (m_scrollRestoreArmed && m_model->node() && m_model->nodeStatus() == 0) {
        m_savedHorizontalScroll = horizontalScrollBar() ? horizontalScrollBar()->value() : 0;
        m_savedVerticalScroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
        m_scrollRestoreArmed = false;
    }
    m_model->reload();
    horizontalHeader()->setMinimumHeight(horizontalHeader()->height());
    verticalHeader()->setMinimumWidth(verticalHeader()->width());
    const bool hasColumns = !m_model->hasNoColumns();
    horizontalHeader()->setVisible(hasColumns);
    verticalHeader()->setVisible(hasColumns);
    updateGeometry();
    resizeColumns();
    if (m_model->node() && m_model->nodeStatus() == 2) {
        // The scroll bars take the ranges of the reset table here, without letting pending
        // events through: those may delete the panel that holds this view while one of its
        // widgets is still in the middle of a click.
        updateGeometries();
        horizontalScrollBar()->setValue(m_savedHorizontalScroll);
        verticalScrollBar()->setValue(m_savedVerticalScroll);
        m_scrollRestoreArmed = true;
    }
    // The model reset drops the current cell and the selection without any signal from the
    // selection model. The old change message is therefore cleared here, and the selection signal
    // is sent by hand at the end.
    emit changeMessage(QString());
    if (m_model->isVerifyItem())
        showTipOnce(this, nullptr, QStringLiteral("tip_hover_verification"), tr("Verification"),
                    tr("Hover over a cell for details on verification fails."));
    else if (m_model->supportsDrilldown())
        showTipOnce(this, nullptr, QStringLiteral("tip_drilldown"), tr("Drilldown"),
                    tr("Double click on a cell to drilldown to the original data.\n"
                       "You may need to check 'allow drilldown' above."));
    emit selectedDataCellsChanged();
}

// Fits each column to its name and a sample of its cells, except where a width from the header is
// stored. Reading a sample keeps the cost bounded for long tables, so a long text in an unread row
// can still be cut.
void DataTableView::resizeColumns()
{
    if (!m_model)
        return;
    const int columns = m_model->columnCount();
    const int rows = m_model->rowCount();
    if (columns == 0 || columns > MaxFittedColumns)
        return;
    BusyCursor busy;
    UpdateBlocker blocker(this);
    // setColumnWidth makes the header report a resize, which onHeaderSectionResized stores like a
    // drag by the user. The copy is put back at the end; otherwise every fitted width would count
    // as chosen and never be fitted again.
    const QHash<int, int> userWidths = m_userColumnWidths;

    // The more columns there are, the fewer rows are read in each. 20 columns take 50 samples and
    // 300 columns take 10, besides the first rows.
    int samples = columns < 10     ? 100
                  : columns < 50   ? 50
                  : columns < 250  ? 25
                  : columns < 1000 ? 10
                                   : 5;
    samples = std::min(samples, rows);
    const int firstRows = std::min(10, rows);
    const QStringList names = m_model->columnNames();
    const QFontMetrics metrics(font());
    // Adds 16 pixels and a tenth on top: a text 84 pixels wide asks for 110.
    const auto textWidth = [&metrics](const QString &text) {
        return int((metrics.horizontalAdvance(text) + 16) * 1.1);
    };

    QList<QPair<int, int>> excesses; // column, excess over the cap
    qint64 totalExcess = 0;
    qint64 sumOfWidths = 0;
    for (int column = 0; column < columns; ++column) {
        int width;
        // A stored width is used as it is, even above the cap, and takes no part in sharing out
        // spare space.
        if (userWidths.contains(column)) {
            width = userWidths.value(column);
        } else {
            width = std::max(30, textWidth(names.value(column)));
            for (int row = 0; row < firstRows; ++row)
                width = std::max(width, textWidth(m_model->cellText(row, column)));
            for (int k = 1; k <= samples; ++k) {
                // Spreads the samples evenly and always stays below the row count. With 1000 rows
                // and 100 samples, k = 1 gives row 9, skipped as one of the first ten already
                // read, k = 2 gives row 19 and k = 100 gives row 990.
                const int row = int(double(rows) * k / (samples + 1));
                if (row >= firstRows)
                    width = std::max(width, textWidth(m_model->cellText(row, column)));
            }
            if (width > FittedWidthCap) {
                excesses.append({column, width - FittedWidthCap});
                totalExcess += width - FittedWidthCap;
                width = FittedWidthCap;
            }
        }
        setColumnWidth(column, width);
        sumOfWidths += width;
    }
    // Shares the free viewport width among the capped columns in proportion to what each lacks. If
    // two columns want 500 and 400, they lack 200 and 100; with 150 to spare the ratio is 0.5, and
    // they end at 400 and 350. The ratio stops at 1, so no column grows beyond what its texts
    // need.
    if (totalExcess > 0) {
        const qint64 spare = viewport()->width() - sumOfWidths;
        if (spare > 0) {
            const double ratio = std::min(1.0, double(spare) / double(totalExcess));
            for (const auto &excess : qAsConst(excesses))
                setColumnWidth(excess.first,
                               columnWidth(excess.first) + int(excess.second * ratio));
        }
    }
    m_userColumnWidths = userWidths;
}

void DataTableView::setShowChanges(bool on)
{
    if (m_model)
        m_model->setShowChanges(on);
}

void DataTableView::setShowVerifyFails(bool on)
{
    if (m_model)
        m_model->setShowVerifyFails(on);
}

void DataTableView::setShowWhitespace(bool on)
{
    if (!m_model)
        return;
    m_model->setShowWhitespace(on);
    resizeColumns();
}

// The colour functions and setHighlightedRows use the model without a check, unlike the display
// switches above, so a dataset must have been set.
QColor DataTableView::changedDataColor() const
{
    return m_model->changedColor();
}
void DataTableView::setChangedDataColor(const QColor &color)
{
    m_model->setChangedColor(color);
}
QColor DataTableView::verifyFailErrorColor() const
{
    return m_model->verifyFailErrorColor();
}
QColor DataTableView::verifyFailWarningColor() const
{
    return m_model->verifyFailWarningColor();
}
QColor DataTableView::verifyFailInfoColor() const
{
    return m_model->verifyFailInfoColor();
}

void DataTableView::setVerifyFailErrorColor(const QColor &color)
{
    m_model->setVerifyFailErrorColor(color);
}

void DataTableView::setVerifyFailWarningColor(const QColor &color)
{
    m_model->setVerifyFailWarningColor(color);
}

void DataTableView::setVerifyFailInfoColor(const QColor &color)
{
    m_model->setVerifyFailInfoColor(color);
}

void DataTableView::setHighlightedRows(const QSet<int> &rows, const QColor &foreground,
                                       const QColor &background)
{
    m_model->setHighlightedRows(rows, foreground, background);
}

// A font 16 pixels high with a padding of 3 gives rows of 22 pixels.
void DataTableView::updateRowHeight()
{
    const int padding = settings() ? settings()->dataFontVerticalPadding() : 0;
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 2 * padding);
}

QString DataTableView::selectionSummary() const
{
    if (!m_model || !selectionModel() || !selectionModel()->hasSelection())
        return QString();
    // In a table with more rows than the limit, a completely selected column gives no summary at
    // all. The test comes first, so nothing is counted in vain.
    if (m_model->rowCount() > SummaryCellLimit &&
        !selectionModel()->selectedColumns(currentIndex().row()).isEmpty())
        return QString();

    // Counted from the selection ranges, never from a list of indexes.
    const QItemSelection selection = selectionModel()->selection();
    // Counts the rows or columns of a range that the filter has left visible. Without a filter
    // this is plain arithmetic; the walk over the sections is needed only when some may be hidden.
    const auto visibleInRange = [this](int first, int last, bool rows) {
        const bool filtered = rows ? m_rowsFiltered : m_columnsFiltered;
        if (!filtered)
            return qint64(last - first + 1);
        qint64 count = 0;
        for (int i = first; i <= last; ++i)
            if (!(rows ? isRowHidden(i) : isColumnHidden(i)))
                ++count;
        return count;
    };
    qint64 selected = 0;
    // Visible rows times visible columns for each range: 10 rows with 2 hidden, across 3 columns,
    // add 24 cells. The 64-bit product matters, since the model's row and column limits allow more
    // cells than an int can hold.
    for (const QItemSelectionRange &range : selection)
        selected += visibleInRange(range.top(), range.bottom(), true) *
                    visibleInRange(range.left(), range.right(), false);
    QStringList items;
    if (selected > SummaryCellLimit) {
        // Too many cells to read each time the selection changes, so only the number is given. A
        // single selected cell falls through both branches and adds no items.
        items << tr("Selected: %1").arg(intText(selected, true));
    } else if (selected >= 2) {
        qint64 empty = 0;
        qint64 numeric = 0;
        double sum = 0;
        // Start values at the opposite ends, so the first number replaces both. lowest() is needed
        // because min() of a double is the smallest positive value, which would hide negative
        // maxima.
        double minimum = std::numeric_limits<double>::max();
        double maximum = std::numeric_limits<double>::lowest();
        CellNumberReader reader;
        for (const QItemSelectionRange &range : selection) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (m_rowsFiltered && isRowHidden(row))
                    continue;
                for (int column = range.left(); column <= range.right(); ++column) {
                    if (m_columnsFiltered && isColumnHidden(column))
                        continue;
                    const QString text = m_model->cellText(row, column);
                    if (text.isEmpty()) {
                        ++empty;
                        continue;
                    }
                    bool ok = false;
                    const double value = reader.read(text, &ok);
                    // Text that is neither empty nor a number counts only towards the selected
                    // total.
                    if (!ok)
                        continue;
                    ++numeric;
                    sum += value;
                    minimum = std::min(minimum, value);
                    maximum = std::max(maximum, value);
                }
            }
        }
        const auto number = [](double value) { return doubleText(value, true, 3, true); };
        items << tr("Selected: %1").arg(intText(selected, true))
              << tr("Empty: %1").arg(intText(empty, true))
              << tr("Numeric: %1").arg(intText(numeric, true));
        if (numeric > 0) {
            items << tr("Sum: %1").arg(number(sum));
            // A sum of zero, as from -5 and 5, leaves the average out; it would be zero as well.
            if (sum != 0)
                items << tr("Average: %1").arg(number(sum / numeric));
            items << tr("Min: %1").arg(number(minimum)) << tr("Max: %1").arg(number(maximum));
        }
    }
    return elideText(items.join(QLatin1Char(' ')), 100);
}

// Mode 0 keeps columns whose name contains the text, mode 1 rows with a matching cell, and other
// modes columns with a matching cell, all ignoring case. A row filter leaves a column filter in
// place and the other way round, so the two can combine, while m_filterMatches counts only the
// latest one. Needs a model.
void DataTableView::applyFilter(const QString &text, int mode)
{
    if (text.isEmpty()) {
        clearFilter();
        return;
    }
    BusyCursor busy;
    m_filterMatches = 0;
    {
        UpdateBlocker blocker(this);
        if (mode == 1) {
            // Every row is shown or hidden anew below, so the flag starts afresh and ends up true
            // only if at least one row is hidden.
            m_rowsFiltered = false;
            const int rows = m_model->rowCount();
            for (int row = 0; row < rows; ++row) {
                const bool shown = m_model->rowContains(row, text, false);
                setRowHidden(row, !shown);
                if (!shown)
                    m_rowsFiltered = true;
                else
                    ++m_filterMatches;
            }
        } else {
            m_columnsFiltered = false;
            const QStringList names = m_model->columnNames();
            const int columns = m_model->columnCount();
            for (int column = 0; column < columns; ++column) {
                const bool shown = mode == 0
                                       ? names.value(column).contains(text, Qt::CaseInsensitive)
                                       : m_model->columnContains(column, text, false);
                setColumnHidden(column, !shown);
                if (!shown)
                    m_columnsFiltered = true;
                else
                    ++m_filterMatches;
            }
        }
    }
    emit m_model->layoutChanged();
    emit selectedDataCellsChanged();
}

void DataTableView::clearFilter()
{
    // -1 stands for no filter, as opposed to 0 for a filter without matches.
    m_filterMatches = -1;
    {
        UpdateBlocker blocker(this);
        // The flags spare a pass over all sections when nothing is hidden, which matters with
        // millions of rows.
        if (m_columnsFiltered) {
            for (int column = 0; column < m_model->columnCount(); ++column)
                setColumnHidden(column, false);
            m_columnsFiltered = false;
        }
        if (m_rowsFiltered) {
            for (int row = 0; row < m_model->rowCount(); ++row)
                setRowHidden(row, false);
            m_rowsFiltered = false;
        }
    }
    emit m_model->layoutChanged();
    emit selectedDataCellsChanged();
}

// A change here is a cell that differs from the input dataset, not a comparison mark set by
// markChanged. Differences in filtered-out rows or columns are stepped over, and if no visible one
// follows, the current cell stays.
void DataTableView::selectNextChange()
{
    if (!m_model || m_model->hasNoColumns())
        return;
    QModelIndex found = m_model->nextInputDifference(currentIndex());
    while (found.isValid() && isIndexHidden(found))
        found = m_model->nextInputDifference(found);
    if (!found.isValid())
        return;
    setCurrentIndex(found);
    scrollTo(found, EnsureVisible);
    setFocus();
}

void DataTableView::selectPreviousChange()
{
    if (!m_model || m_model->hasNoColumns())
        return;
    QModelIndex found = m_model->previousInputDifference(currentIndex());
    while (found.isValid() && isIndexHidden(found))
        found = m_model->previousInputDifference(found);
    if (!found.isValid())
        return;
    setCurrentIndex(found);
    scrollTo(found, EnsureVisible);
    setFocus();
}

// Common part of the two highlight jumps. Hidden rows are passed over, and without a visible
// target neither selection nor scroll position changes.
static void selectHighlighted(DataTableView *view, DataTableModel *model, bool next)
{
    if (!model || model->hasNoColumns() || !model->hasHighlightedRows())
        return;
    const auto step = [&](const QModelIndex &from) {
        return next ? model->nextHighlightedRow(from) : model->previousHighlightedRow(from);
    };
    QModelIndex found = step(view->currentIndex());
    while (found.isValid() && view->isRowHidden(found.row()))
        found = step(found);
    if (!found.isValid())
        return;
    const int row = found.row();
    // Moves only the current cell; the next call replaces the selection with the whole row.
    view->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::NoUpdate);
    view->selectionModel()->select(
        QItemSelection(model->index(row, 0), model->index(row, model->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
    // scrollTo ignores a cell in a hidden column, hence the first visible one. It may also scroll
    // sideways to reach that cell, which setting the old value again undoes, leaving just the
    // vertical move.
    const int horizontal = view->horizontalScrollBar()->value();
    view->scrollTo(model->index(row, view->firstVisibleColumn()), QAbstractItemView::EnsureVisible);
    view->horizontalScrollBar()->setValue(horizontal);
    view->setFocus();
}

void DataTableView::selectNextHighlightedRow()
{
    selectHighlighted(this, m_model, true);
}

void DataTableView::selectPreviousHighlightedRow()
{
    selectHighlighted(this, m_model, false);
}

// Falls back to 0 without a model or when every column is hidden, so the result does not prove
// that a column is visible.
int DataTableView::firstVisibleColumn() const
{
    const int columns = m_model ? m_model->columnCount() : 0;
    for (int column = 0; column < columns; ++column)
        if (!isColumnHidden(column))
            return column;
    return 0;
}

// Also called for widths set by code, since the header's signal does not tell them from a drag;
// resizeColumns discards its own entries for that reason.
void DataTableView::onHeaderSectionResized(int logicalIndex, int, int newSize)
{
    m_userColumnWidths.insert(logicalIndex, newSize);
}

// Refits the columns once, when the left button is released after a resize, instead of at every
// step of a drag. Releases on the window frame arrive as the non-client type. A resize made
// without the mouse stays pending until the next left release anywhere in the application. The
// event is passed on to the base class.
bool DataTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::NonClientAreaMouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_resizePending) {
            m_resizePending = false;
            resizeColumns();
        }
    }
    return QTableView::eventFilter(watched, event);
}

// Asks for enough height to show up to 100 rows. With a header of 25 and 5 rows of 20 the sum is
// 127, raised to the minimum of 132; 10 such rows give 227.
QSize DataTableView::sizeHint() const
{
    const QSize base = QAbstractScrollArea::sizeHint();
    int height = horizontalHeader()->height();
    const int rows = m_model ? std::min(100, m_model->rowCount()) : 0;
    for (int row = 0; row < rows; ++row)
        height += rowHeight(row);
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    height += 2;
    // The screen height is applied before the minimum, so the minimum wins if the two conflict.
    if (const QScreen *screen = this->screen())
        height = std::min(height, screen->availableGeometry().height());
    return QSize(base.width(), std::max(height, 132));
}

// The order decides which message wins. The item's status comes first, because an item waiting or
// running may have a dataset without columns that says nothing about its result. An empty string
// means the table speaks for itself.
QString DataTableView::placeholderText() const
{
    if (!m_model)
        return QString();
    switch (m_model->nodeStatus()) {
    case 0:
        return isAutoRunOn() ? tr("Awaiting update") : tr("Run to update");
    case 1:
        return tr("Processing...");
    default:
        break;
    }
    if (m_model->isTooLarge())
        return m_model->tooLargeText();
    if (m_model->hasNoColumns())
        return m_noDataText;
    if (m_model->rowCount() == 0)
        return tr("No rows");
    return QString();
}

void DataTableView::paintEvent(QPaintEvent *event)
{
    // The table is painted first so that the message lies on top of it.
    QTableView::paintEvent(event);
    const QString text = placeholderText();
    if (text.isEmpty())
        return;
    QPainter painter(viewport());
    paintPlaceholderText(&painter, viewport()->rect(), text, false);
}

void DataTableView::resizeEvent(QResizeEvent *event)
{
    m_resizePending = true;
    QTableView::resizeEvent(event);
}

// The viewport may have another width than at the last fit, and the share of spare space depends
// on it.
void DataTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    resizeColumns();
}

void DataTableView::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    emit selectedDataCellsChanged();
}

// Suppresses the tip of a cell whose whole text already fits its column, so tips appear for cut
// texts. Verify results and tables showing changes are exempt: their tips go to the base class
// even for short cells.
bool DataTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_model && !m_model->isVerifyItem() &&
        !m_model->showChanges()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && sizeHintForIndex(index).width() <= visualRect(index).width()) {
            QToolTip::hideText();
            // Returning true keeps the base class from showing the cell's tip, while ignoring the
            // event lets Qt offer it to the parent widget, so the view's own tooltip can still
            // appear.
            event->ignore();
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

// Reports the old and new text of the current cell while changes are shown. The message is sent
// even when empty, which clears the previous cell's message.
void DataTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_model || !m_model->showChanges())
        return;
    QString message;
    if (current.isValid()) {
        QString shown = m_model->cellText(current.row(), current.column());
        const Dataset *input = m_model->inputDataset();
        // The result may have more rows or columns than the input; cells beyond it have no old
        // text and give an empty message.
        if (input && current.row() < input->rowCount() && current.column() < input->columnCount()) {
            QString old = input->cell(RowIndex(current.row()), ColumnIndex(current.column()));
            // Both texts are converted, or the comparison below would report a difference that is
            // only in the display.
            if (m_model->showWhitespace()) {
                showInvisibleChars(shown);
                showInvisibleChars(old);
            }
            // The full texts are compared, so a difference past the shortened part still counts.
            // Passing both texts to one arg call matters: with two calls in a row, a cell
            // containing %2 would have the new text inserted into it.
            if (old != shown)
                message =
                    QStringLiteral("'%1'->'%2'").arg(elideText(old, 75), elideText(shown, 75));
        }
    }
    emit changeMessage(message);
}
