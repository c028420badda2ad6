/*
 * Lists the items of a scene in a sortable table and links its rows back to the canvas. The
 * constructor builds the widgets and calls populate, which restores the column layout, fills one
 * row per item and sorts; the destructor stores layout, sort order and geometry for the next
 * dialog. Cells carry typed sort keys beside their text, and SortableWidgetItem compares by those.
 * Hovering and double clicking find the item again through the id in column 0. The clipboard and
 * the export both go through tableToDataset, which copies the table as it is arranged on screen.
 */
#include "mainwindow/nodesummarydialog.h"

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "output/delimitedwriter.h"
#include "widgets/balloontip.h"
#include "widgets/filedialogs.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSaveFile>
#include <QSet>
#include <QSpacerItem>
#include <QStyle>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The destructor writes these entries, and the constructor and populate read them back. Renaming
// one makes the dialog fall back to its default for that setting.
const char *const ColumnOrderKey = "item_summary_col_order";
const char *const ColumnWidthsKey = "item_summary_col_widths";
const char *const SortColumnKey = "item_summary_sort_col";
const char *const SortOrderKey = "item_summary_sort_order";
const char *const NodeSummaryGeometryKey = "item_summary_window_geometry";

// Shared by all dialogs. While it is null, onClickedExport reports a failure in a message box.
void (*s_messageHandler)(const QString &) = nullptr;

// An entry that is not a number becomes -1 instead of being dropped, because the widths are looked
// up by position. 120, "x", 80 gives 120, -1, 80, so column 2 still gets its 80. Callers have to
// treat negative numbers as missing.
QList<int> intList(const QVariant &value)
{
    QList<int> numbers;
    const QVariantList entries = value.toList();
    for (const QVariant &entry : entries) {
        bool ok = false;
        const int number = entry.toInt(&ok);
        numbers << (ok ? number : -1);
    }
    return numbers;
}

// The counterpart of intList for storing: each number becomes a variant of its own, which is what
// toList hands back on reading.
QVariantList variantList(const QList<int> &numbers)
{
    QVariantList list;
    for (int number : numbers)
        list << number;
    return list;
}

QString headerToolTip(int column)
{
    // Indexed by logical column, in the same order as the names in columnName and the column
    // numbers that populate uses. A new column has to be added in all three places.
    static const char *const tips[NodeSummaryDialog::ColumnCount] = {
        "Item Id.",
        "Item type.",
        "Item name.",
        "Number of items upstream.",
        "Ids of items upstream.",
        "Number of items downstream.",
        "Ids of items downstream.",
        "Number of columns in dataset.",
        "Number of rows in dataset.",
        "Item status.",
        "Processing time in seconds.",
        "Processing result.",
        "Warnings.",
        "Info.",
        "DateTime last processed in current session.",
        "Item comment.",
    };
    if (column < 0 || column >= NodeSummaryDialog::ColumnCount)
        return QString();
    return QCoreApplication::translate("NodeSummaryDialog", tips[column]) +
           QCoreApplication::translate("NodeSummaryDialog",
                                       "\nClick header to sort by this column.");
}

QIcon statusIcon(const QStyle *style, int code)
{
    // Processing and needing an update share one icon; codes not listed get an empty icon, and the
    // cell then shows its text alone.
    switch (code) {
    case StatusIconUpToDate:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case StatusIconWarnings:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case StatusIconError:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case StatusIconProcessing:
    case StatusIconNeedsUpdate:
        return style->standardIcon(QStyle::SP_BrowserReload);
    default:
        return QIcon();
    }
}

} // namespace

// The type number tells operator< which key the cell holds: 1 an integer, 2 a floating-point
// number, 3 a list of ids, anything else text. The key must be stored under the matching role.
SortableWidgetItem::SortableWidgetItem(int type) : QTableWidgetItem(type) {}

bool SortableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    // Only the type of this cell is looked at, so all cells of a column must be of the same type.
    // Comparing numbers puts 9 before 10, which their texts would reverse.
    switch (type()) {
    case 1:
        return data(IntRole).toInt() < other.data(IntRole).toInt();
    case 2:
        return data(DoubleRole).toDouble() < other.data(DoubleRole).toDouble();
    case 3: {
        const QVariantList a = data(IdListRole).toList();
        const QVariantList b = other.data(IdListRole).toList();
        const int common = std::min(a.size(), b.size());
        // The first differing id decides: 1,5 comes before 1,7. If one list is the start of the
        // other, the lengths decide, so 1,5 comes before 1. Equal lists are not less in either
        // direction, as sorting requires.
        for (int i = 0; i < common; ++i) {
            const int x = a.at(i).toInt();
            const int y = b.at(i).toInt();
            if (x != y)
                return x < y;
        }
        // A list sorts before its own prefix.
        return a.size() > b.size();
    }
    default:
        return data(Qt::UserRole).toString() < other.data(Qt::UserRole).toString();
    }
}

NodeSummaryDialog::NodeSummaryDialog(QWidget *parent, GraphScene *scene)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      scene(scene)
{
    setObjectName(QStringLiteral("NodeSummaryDialog"));
    setWindowTitle(tr("Item Summary"));
    // The size for a first use. The constructor ends with restoreGeometry, which leaves it alone
    // when no usable geometry is stored.
    resize(2000, 600);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(4);
    horizontalLayout->setContentsMargins(4, 4, 4, 4);
    m_exportButton = new QToolButton(this);
    m_exportButton->setObjectName(QStringLiteral("m_exportButton"));
    // The dots are seen only if no icon can be loaded, since a tool button shows just its icon by
    // default once it has one.
    m_exportButton->setText(QStringLiteral("..."));
    m_clipboardButton = new QToolButton(this);
    m_clipboardButton->setObjectName(QStringLiteral("m_clipboardButton"));
    m_clipboardButton->setText(QStringLiteral("..."));
    horizontalLayout->addWidget(m_exportButton);
    horizontalLayout->addWidget(m_clipboardButton);
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    m_tableWidget = new QTableWidget(this);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setDropIndicatorShown(false);
    m_tableWidget->setDragDropOverwriteMode(false);
    m_tableWidget->setAlternatingRowColors(true);
    // Rows are not selected in the table itself. Hovering and double clicking act on the canvas
    // items instead.
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tableWidget->setSortingEnabled(true);
    m_tableWidget->horizontalHeader()->setStretchLastSection(true);
    m_tableWidget->verticalHeader()->setVisible(true);
    verticalLayout->addWidget(m_tableWidget);
    // populate replaces this text with the counts per item type.
    m_label = new QLabel(QStringLiteral("TextLabel"), this);
    m_label->setObjectName(QStringLiteral("m_label"));
    m_label->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(m_label);
    setTabOrder(m_exportButton, m_clipboardButton);
    setTabOrder(m_clipboardButton, m_tableWidget);

    m_exportButton->setIcon(
        themedIcon(QStringLiteral("document-corner-arrow-right-circle@2x.png")));
    m_exportButton->setToolTip(tr("Export the summary data to a file."));
    connect(m_exportButton, &QToolButton::clicked, this, &NodeSummaryDialog::onClickedExport);
    m_clipboardButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
    m_clipboardButton->setToolTip(tr("Copy the summary data to the clipboard."));
    connect(m_clipboardButton, &QToolButton::clicked, this, &NodeSummaryDialog::onClickedClipboard);
    // Without mouse tracking the table would emit itemEntered only while a mouse button is held,
    // and hovering would highlight nothing.
    m_tableWidget->setAttribute(Qt::WA_MouseTracking);
    m_tableWidget->setMouseTracking(true);
    m_tableWidget->horizontalHeader()->setSectionsMovable(true);

    // Needs the table, its header and m_label, so it runs after they have been made.
    populate();

    connect(m_tableWidget, &QTableWidget::itemEntered, this, &NodeSummaryDialog::onItemEntered);
    connect(m_tableWidget, &QTableWidget::itemDoubleClicked, this,
            &NodeSummaryDialog::onItemDoubleClicked);
    if (Settings *store = settings())
        restoreGeometry(store->cachedValue(QLatin1String(NodeSummaryGeometryKey)).toByteArray());
}

NodeSummaryDialog::~NodeSummaryDialog()
{
    // The highlight belongs to the canvas item, not to the table, and would stay on after the
    // dialog is gone.
    if (hoveredItem)
        setRowHighlighted(hoveredItem, false);
    Settings *store = settings();
    if (!store)
        return;
    QHeaderView *header = m_tableWidget->horizontalHeader();
    // The position in the list is the place on screen and the value is the logical column. With
    // Name dragged to the front it starts 2, 0, 1, 3.
    QList<int> order;
    for (int visual = 0; visual < header->count(); ++visual)
        order << header->logicalIndex(visual);
    store->setCachedValue(QLatin1String(ColumnOrderKey), variantList(order));
    store->setCachedValue(QLatin1String(SortColumnKey), header->sortIndicatorSection());
    store->setCachedValue(QLatin1String(SortOrderKey), int(header->sortIndicatorOrder()));
    // Stored by logical column, not by place on screen, so a width stays with its column when the
    // order changes.
    QList<int> widths;
    for (int column = 0; column < ColumnCount; ++column)
        widths << m_tableWidget->columnWidth(column);
    store->setCachedValue(QLatin1String(ColumnWidthsKey), variantList(widths));
    store->setCachedValue(QLatin1String(NodeSummaryGeometryKey), saveGeometry());
}

QString NodeSummaryDialog::columnName(int column)
{
    // The position is the logical column number, which does not change when the user drags
    // columns. The saved order and widths rely on it, so moving a name here would shift stored
    // layouts.
    static const char *const names[ColumnCount] = {
        "Id",           "Type",       "Name",           "Upstream",
        "Upstream Ids", "Downstream", "Downstream Ids", "Columns",
        "Rows",         "Status",     "Processing",     "Result",
        "Warnings",     "Info",       "Last Processed", "Comment"};
    if (column < 0 || column >= ColumnCount)
        return QString();
    return tr(names[column]);
}

void NodeSummaryDialog::populate()
{
    BusyCursor busy;
    UpdateBlocker blocker(m_tableWidget);
    // With sorting on, setting a cell in the sort column could move its row at once, and the
    // remaining cells of that item would land in another row.
    m_tableWidget->setSortingEnabled(false);
    const QList<Node *> items = scene ? scene->nodes(false) : QList<Node *>();
    m_tableWidget->setColumnCount(ColumnCount);
    m_tableWidget->setRowCount(items.size());

    Settings *store = settings();
    QHeaderView *header = m_tableWidget->horizontalHeader();
    if (store) {
        // Entries out of range or repeated are skipped: a damaged setting never misplaces a
        // column.
        const QList<int> order = intList(store->cachedValue(QLatin1String(ColumnOrderKey)));
        // Saved numbers 2, 2, -1, 0 leave 2, 0 as valid. The loop below then moves Name to place 0
        // and keeps Id at place 1, with Type and the others following.
        QSet<int> seen;
        QList<int> valid;
        for (int logical : order) {
            if (logical < 0 || logical >= ColumnCount || seen.contains(logical))
                continue;
            seen.insert(logical);
            valid << logical;
        }
        // Placed from the left, so that a list shorter than the columns puts its entries
        // first and leaves the others in their order after them.
        for (int visual = 0; visual < valid.size(); ++visual)
            header->moveSection(header->visualIndex(valid.at(visual)), visual);
    }
    const QList<int> widths =
        store ? intList(store->cachedValue(QLatin1String(ColumnWidthsKey))) : QList<int>();
    // Wide enough for one of the longest headings plus a tenth as margin.
    const int defaultWidth =
        int(m_tableWidget->fontMetrics().horizontalAdvance(QStringLiteral("Downstream Ids")) * 1.1);
    for (int column = 0; column < ColumnCount; ++column) {
        // A list that is too short and an unreadable entry both give -1 here, and with it the
        // default width.
        const int width = widths.value(column, -1);
        m_tableWidget->setColumnWidth(column, width >= 0 ? width : defaultWidth);
        auto *headerItem = new QTableWidgetItem(columnName(column));
        headerItem->setToolTip(headerToolTip(column));
        m_tableWidget->setHorizontalHeaderItem(column, headerItem);
    }

    // Ids are written without grouping because nodeOfRow reads the id back from the text, and
    // toInt rejects group separators. Counts are only read by people and use the locale's form;
    // sorting goes by IntRole in both cases.
    auto setInt = [this](int row, int column, qint64 value, bool grouping) {
        auto *cell = new SortableWidgetItem(1);
        cell->setData(SortableWidgetItem::IntRole, value);
        cell->setText(grouping ? QLocale().toString(value) : QString::number(value));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tableWidget->setItem(row, column, cell);
    };
    // Returns the cell so that the status column can add its icon. Texts over 15 characters, which
    // may not fit the column, also go into a tooltip, limited through elideText.
    auto setText = [this](int row, int column, const QString &text) {
        auto *cell = new SortableWidgetItem(0);
        cell->setData(Qt::UserRole, text);
        cell->setText(text);
        cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (text.size() > 15)
            cell->setToolTip(elideText(text, 512));
        m_tableWidget->setItem(row, column, cell);
        return cell;
    };
    // Takes the list by value because it sorts it. Ids 7 and 3 become "3,7", and items with the
    // same neighbors compare as equal whatever the order of their connections.
    auto setIds = [this](int row, int column, QList<int> ids) {
        std::sort(ids.begin(), ids.end());
        QVariantList values;
        QStringList texts;
        for (int id : ids) {
            values << id;
            texts << QString::number(id);
        }
        auto *cell = new SortableWidgetItem(3);
        cell->setData(SortableWidgetItem::IdListRole, values);
        cell->setText(texts.join(QLatin1Char(',')));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tableWidget->setItem(row, column, cell);
    };

    int counts[6] = {0, 0, 0, 0, 0, 0};
    for (int row = 0; row < items.size(); ++row) {
        Node *item = items.at(row);
        const int kind = item->type();
        // Items of other types get just the id, type, result, time and comment. Their other cells
        // are never created, so code reading the table must expect null cells.
        const bool dataItem = kind == InputItemType || kind == TransformItemType ||
                              kind == OutputItemType || kind == ChartItemType;
        setInt(row, 0, item->id(), false);
        setText(row, 1, item->typeName());
        setText(row, 11, item->statusMessage());
        // The ISO form puts the year first, so sorting these cells as text also sorts them by
        // time. An invalid time gives an empty text.
        setText(row, 14, item->lastProcessed().toString(Qt::ISODateWithMs));
        setText(row, 15, item->comment());
        if (dataItem) {
            setText(row, 2, item->label());
            QTableWidgetItem *status = setText(row, 9, nodeStatusName(item->status()));
            status->setIcon(statusIcon(style(), item->statusIcon()));
            auto *seconds = new SortableWidgetItem(2);
            // Milliseconds become seconds with three decimals, so 1234 is shown as 1.234 in a
            // locale with a decimal point. The number itself is kept for sorting.
            const double value = double(item->processingMs()) / 1000.0;
            seconds->setData(SortableWidgetItem::DoubleRole, value);
            seconds->setText(QLocale().toString(value, 'f', 3));
            seconds->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tableWidget->setItem(row, 10, seconds);
            setText(row, 12, item->warningsText(true, QString()));
            setText(row, 13, item->infoText(true, QString()));
        }
        // For an incoming connection the neighbor is at the start, for an outgoing one at the end.
        // A count of 0 is shown as 0, while the id cell is then left out.
        if (kind == TransformItemType || kind == OutputItemType || kind == ChartItemType) {
            const QList<Connection *> incoming = item->connections(1);
            setInt(row, 3, incoming.size(), true);
            QList<int> ids;
            for (const Connection *link : incoming)
                ids << link->startId();
            if (!ids.isEmpty())
                setIds(row, 4, ids);
        }
        if (kind == InputItemType || kind == TransformItemType) {
            const QList<Connection *> outgoing = item->connections(0);
            setInt(row, 5, outgoing.size(), true);
            QList<int> ids;
            for (const Connection *link : outgoing)
                ids << link->endId();
            if (!ids.isEmpty())
                setIds(row, 6, ids);
        }
        // An item in error that still hands its dataset on (a Verify item whose rules
        // failed) has a dataset to count, as its box on the canvas shows.
        const bool hasData = item->status() == StatusDone ||
                             (item->status() == StatusError && item->passesOutputOnError());
        // Without a dataset both cells stay missing, so that "no dataset" can be told from a
        // dataset with 0 rows.
        if (dataItem && hasData) {
            setInt(row, 7, item->columnCount(), true);
            setInt(row, 8, item->rowCount(), true);
        }
        // The type's distance from InputItemType is the index into counts; the range test keeps
        // other types from writing outside the array.
        if (kind >= InputItemType && kind <= ChartItemType)
            ++counts[kind - InputItemType];
    }

    // With nothing stored, or with a column out of range, the table is sorted by Type. An order of
    // 0 means ascending and any other value descending.
    const int sortColumn = store ? store->cachedValue(QLatin1String(SortColumnKey), 1).toInt() : 1;
    const int sortOrder = store ? store->cachedValue(QLatin1String(SortOrderKey), 1).toInt() : 1;
    // Sorting waits until all rows are complete. It also sets the header's sort indicator, so that
    // turning sorting on afterwards keeps this order. Rows with no cell in the sort column go to
    // the end in both directions.
    m_tableWidget->sortItems(sortColumn >= 0 && sortColumn < ColumnCount ? sortColumn : 1,
                             sortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_tableWidget->setSortingEnabled(true);
    m_tableWidget->setCurrentItem(nullptr);

    QStringList parts;
    const std::pair<int, const char *> labels[] = {{InputItemType, "Inputs: %1"},
                                                   {TransformItemType, "Transforms: %1"},
                                                   {OutputItemType, "Outputs: %1"},
                                                   {ChartItemType, "Charts: %1"},
                                                   {NoteItemType, "Notes: %1"}};
    for (const auto &label : labels) {
        const int count = counts[label.first - InputItemType];
        if (count > 0)
            parts << tr(label.second).arg(count);
    }
    m_label->setText(parts.join(QStringLiteral(", ")));
    m_tableWidget->setToolTip(
        tr("Click a header to sort.\nDrag columns to a different order.\nHover over a row to "
           "highlight that item in the Center pane.\nDouble click a row to select that item in "
           "the Center pane."));
}

// Works from any cell of the row and goes by id instead of a stored pointer, so sorting the table
// does not break the link. Callers must handle null, which they get for a missing cell, scene or
// number.
Node *NodeSummaryDialog::nodeOfRow(QTableWidgetItem *item) const
{
    if (!item || !scene || item->row() < 0)
        return nullptr;
    const QTableWidgetItem *idCell = m_tableWidget->item(item->row(), 0);
    if (!idCell)
        return nullptr;
    bool ok = false;
    const int id = idCell->text().toInt(&ok);
    return ok ? scene->nodeById(id) : nullptr;
}

void NodeSummaryDialog::setRowHighlighted(QTableWidgetItem *item, bool on)
{
    Node *node = nodeOfRow(item);
    if (!node)
        return;
    node->setHighlighted(on);
    node->update();
}

void NodeSummaryDialog::onItemEntered(QTableWidgetItem *item)
{
    // The old highlight is removed before the new one is set. When the mouse moves to another cell
    // of the same row, both steps concern the same item, and the reverse order would leave it
    // dark.
    if (hoveredItem)
        setRowHighlighted(hoveredItem, false);
    hoveredItem = item;
    if (hoveredItem)
        setRowHighlighted(hoveredItem, true);
}

void NodeSummaryDialog::onItemDoubleClicked(QTableWidgetItem *item)
{
    Node *node = nodeOfRow(item);
    if (!node)
        return;
    // The scene needs no test of its own here, because nodeOfRow returns null without one.
    scene->clearSelection();
    node->setSelected(true);
    // Only the first view is scrolled, and just as far as needed to show the item with a margin of
    // 50 pixels. Without a view the item is still selected.
    const QList<QGraphicsView *> views = scene->views();
    if (!views.isEmpty())
        views.first()->ensureVisible(node, 50, 50);
    close();
}

// Rows come in their sorted order and columns in the order on screen, since each logical column is
// written to its visual position. If Name was dragged to the front, it becomes column 0 of the
// dataset.
Dataset NodeSummaryDialog::tableToDataset() const
{
    BusyCursor busy;
    Dataset dataset;
    const int rows = m_tableWidget->rowCount();
    const int columns = m_tableWidget->columnCount();
    dataset.resize(rows, columns);
    QHeaderView *header = m_tableWidget->horizontalHeader();
    for (int column = 0; column < columns; ++column) {
        const int visual = header->visualIndex(column);
        const QTableWidgetItem *headerItem = m_tableWidget->horizontalHeaderItem(column);
        dataset.setColumnName(ColumnIndex(visual), headerItem ? headerItem->text() : QString());
        for (int row = 0; row < rows; ++row) {
            // Takes the shown text, not the sort key, so numbers keep the separators of the
            // locale. Cells that populate never made are skipped.
            if (const QTableWidgetItem *cell = m_tableWidget->item(row, column))
                dataset.setCell(RowIndex(row), ColumnIndex(visual), cell->text());
        }
    }
    return dataset;
}

void NodeSummaryDialog::onClickedClipboard()
{
    Settings *store = settings();
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(
        tableToDataset().toMimeData(store ? store->copyDataAs() : 0));
}

bool NodeSummaryDialog::exportTo(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit. A failure on
    // the way leaves an existing file at that path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = tr("Unable to write to '%1'.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QTextStream stream(&file);
    QString writeError;
    const bool written = writeDelimited(stream, tableToDataset(), true, QStringLiteral("UTF-8"),
                                        DelimiterComma, QChar(), OutputQuotingAsNeeded,
                                        LineEndingAutomatic, true, nullptr, nullptr, &writeError);
    // The stream buffers its text. It must be flushed before its status is tested and before
    // commit, or the end of the data could be missing from the file.
    stream.flush();
    // The order of the tests matters: commit is reached only when both the writer and the stream
    // have succeeded.
    if (!written || stream.status() != QTextStream::Ok || !file.commit()) {
        file.cancelWriting();
        if (error)
            *error = tr("Unable to write to '%1'.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

void NodeSummaryDialog::setMessageHandler(void (*handler)(const QString &))
{
    s_messageHandler = handler;
}

// Proposes summary.csv in the last document folder, or in the home folder without an application
// object. A successful export closes quietly with no message.
void NodeSummaryDialog::onClickedExport()
{
    Application *app = application();
    const QString start =
        QDir(app ? app->lastDocDir() : QDir::homePath()).filePath(QStringLiteral("summary.csv"));
    QString path = QFileDialog::getSaveFileName(this, tr("Save"), start, tr("Summary data (*.csv)"),
                                                nullptr, fileDialogOptions());
    path = QDir::toNativeSeparators(path);
    // An empty path means that the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    QString error;
    if (exportTo(path, &error))
        return;
    if (s_messageHandler)
        s_messageHandler(error);
    else
        criticalMessageBox(this, error);
}

void NodeSummaryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The delay lets the window appear first. With the dialog as context object, the call is
    // dropped if the dialog is destroyed within that second.
    QTimer::singleShot(1000, this, &NodeSummaryDialog::onShowTip);
}

void NodeSummaryDialog::onShowTip()
{
    // The double click tip gets its turn only when the hover tip reports that it was not shown, so
    // the two never come up from the same call.
    if (!showTipOnce(m_tableWidget, nullptr, QStringLiteral("tip_summary_hover"), tr("Hover"),
                     tr("Hover over a row to highlight the item in the Center pane."), QString(),
                     20000, true, true, false)) {
        showTipOnce(m_tableWidget, nullptr, QStringLiteral("tip_summary_double_click"),
                    tr("Double click"),
                    tr("Double click a row to select the item in the Center pane and close this "
                       "window."),
                    QString(), 20000, true, true, false);
    }
}
