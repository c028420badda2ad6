/*
 * Presents a dataset to Qt's table views, optionally through a row map that reorders rows, drops
 * them or inserts blank filler rows. Marks, fillers and highlights are kept by shown row, and
 * sourceRow turns such a row into a dataset row before a cell is read. data and headerData choose
 * what to show in a fixed order, in which rule results come before change marks. The next and
 * previous methods walk the marks, the highlighted rows or the differences from the input dataset,
 * and return an invalid index when nothing is left.
 */
#include "views/datatablemodel.h"

#include "app/settings.h"
#include "data/columnstatistics.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "transform/transform.h"
#include "views/drilldowndialog.h"

#include <QTextDocument>

#include <algorithm>

namespace
{

// Cell text reaches tool tips, which Qt renders as rich text when the text looks like
// markup: always hand over escaped rich text so that a cell such as "<b>" shows as typed.
QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

// Only the success flag of the conversion matters here; the value is dropped. Empty text is ruled
// out first and so counts as no number.
bool isNumberText(const QString &text)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    textToDouble(text, false, true, &ok);
    return ok;
}

} // namespace

// The dataset must not be null, as the methods use it without a test, while the node and the input
// dataset may be. Without settings, fixed colours stand in. The filler brush shares the colour of
// the changed brush and differs only by its hatching.
DataTableModel::DataTableModel(QObject *parent, const Dataset *dataset, Node *node,
                               const Dataset *inputDataset)
    : QAbstractTableModel(parent), m_dataset(dataset), m_node(node), m_inputDataset(inputDataset)
{
    Settings *store = settings();
    const QColor changed = store ? store->changedDataColor() : QColor(Qt::yellow);
    m_changedBrush = QBrush(changed, Qt::SolidPattern);
    m_fillerBrush = QBrush(changed, Qt::BDiagPattern);
    m_verifyErrorBrush = QBrush(store ? store->verifyFailErrorColor() : QColor(Qt::red));
    m_verifyWarningBrush = QBrush(store ? store->verifyFailWarningColor() : QColor(255, 165, 0));
    m_verifyInfoBrush = QBrush(store ? store->verifyFailInfoColor() : QColor(Qt::cyan));
}

DataTableModel::~DataTableModel() = default;

// A table has no child rows, so a valid parent gives 0. A dataset over the limits or a node that
// has not finished also gives 0, and columnCount applies the same test so that both agree.
int DataTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || isTooLarge() || (m_node && !m_node->isFinished()))
        return 0;
    return shownRowCount();
}

int DataTableModel::shownRowCount() const
{
    return m_rowMapped ? m_rowMap.size() : m_dataset->rowCount();
}

// Returns the dataset row behind a shown row, or -1 for a filler. With the map {0, -1, 1}, row 1
// gives -1, row 2 gives 1 and row 5, past the end, gives -1. An entry beyond the dataset's last
// row also becomes -1. Without a map the row comes back unchecked.
int DataTableModel::sourceRow(int row) const
{
    if (!m_rowMapped)
        return row;
    const int source = m_rowMap.value(row, -1);
    return source < m_dataset->rowCount() ? source : -1;
}

const QString &DataTableModel::shownCell(int row, int column) const
{
    // Static because the method returns a reference, which has to stay valid after the call for
    // filler rows and columns out of range.
    static const QString empty;
    const int source = sourceRow(row);
    if (source < 0 || column < 0 || column >= m_dataset->columnCount())
        return empty;
    return m_dataset->cell(RowIndex(source), ColumnIndex(column));
}

// An empty map still counts as a map and shows no rows, hence the separate flag. No signal is sent
// here, so attached views need a reset, such as reload, to learn of the new row count.
void DataTableModel::setRowMap(const QVector<int> &map)
{
    m_rowMap = map;
    m_rowMapped = true;
}

void DataTableModel::clearRowMap()
{
    m_rowMap.clear();
    m_rowMapped = false;
}

int DataTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || isTooLarge() || (m_node && !m_node->isFinished()))
        return 0;
    return m_dataset->columnCount();
}

// The limits themselves are still allowed. Rows are counted after the map, so a filter that shows
// fewer rows can bring a large dataset back under the limit.
bool DataTableModel::isTooLarge() const
{
    return m_dataset->columnCount() > MaxColumns || shownRowCount() > MaxRows;
}

QString DataTableModel::tooLargeText() const
{
    const int columns = m_dataset->columnCount();
    const int rows = shownRowCount();
    QString text = tr("%1 cols x %2 rows is too big to display")
                       .arg(intText(columns, true), intText(rows, true));
    // When both limits are exceeded, only the advice about columns is given.
    if (columns > MaxColumns)
        text += tr("\n\nUse a 'Remove Cols' transform to reduce to <=%1 columns")
                    .arg(intText(MaxColumns, true));
    else if (rows > MaxRows)
        text +=
            tr("\n\nUse a 'Sample' transform to reduce to <=%1 rows").arg(intText(MaxRows, true));
    return text;
}

bool DataTableModel::hasNoColumns() const
{
    return m_dataset->hasNoColumns();
}

int DataTableModel::nodeStatus() const
{
    return m_node ? m_node->status() : 2;
}

// With a map, fillers and cells out of range read as empty text. Without one the dataset is asked
// directly, so the caller must pass a row and column that exist.
QString DataTableModel::cellText(int row, int column) const
{
    return m_rowMapped ? shownCell(row, column)
                       : m_dataset->cell(RowIndex(row), ColumnIndex(column));
}

QString DataTableModel::columnName(int column) const
{
    return m_dataset->columnName(ColumnIndex(column));
}

QStringList DataTableModel::columnNames() const
{
    return m_dataset->columnNames();
}

bool DataTableModel::rowContains(int row, const QString &text, bool caseSensitive) const
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int source = sourceRow(row);
    // A filler row acts like an empty string, so it matches only an empty search text.
    if (source < 0)
        return QString().contains(text, sensitivity);
    return m_dataset->rowContains(RowIndex(source), text, sensitivity);
}

bool DataTableModel::columnContains(int column, const QString &text, bool caseSensitive) const
{
    return m_dataset->columnContains(ColumnIndex(column), text,
                                     caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QStringList DataTableModel::columnExamples(int rows, int maxLength) const
{
    return m_dataset->columnExamples(rows, maxLength);
}

// The rows go to the dataset as they are, so they count as dataset rows and not as shown rows.
ColumnStatistics DataTableModel::columnStatistics(ColumnIndex column, const QList<RowIndex> &rows,
                                                  int maxFrequencies, bool mostFrequentFirst,
                                                  bool withMostFrequentText, bool includeDates,
                                                  bool includeStatistics,
                                                  const QStringList &dateFormats,
                                                  int exampleCap) const
{
    return m_dataset->columnStatistics(column, rows, maxFrequencies, mostFrequentFirst,
                                       withMostFrequentText, includeDates, includeStatistics,
                                       dateFormats, exampleCap);
}

// Asking for the marks is not enough: without rule results in the dataset, cells and headers fall
// back to their other tips and colours.
bool DataTableModel::verifyShown() const
{
    return m_showVerifyFails && m_dataset->hasRuleResults();
}

// Only the model's own dataset is read through the row map; another one, such as the input, is
// read at the same row number. The text is a copy, because showInvisibleChars changes it in place.
QString DataTableModel::shownText(const Dataset *dataset, int row, int column) const
{
    QString text = dataset == m_dataset ? shownCell(row, column)
                                        : dataset->cell(RowIndex(row), ColumnIndex(column));
    if (m_showWhitespace)
        showInvisibleChars(text);
    return text;
}

// Cells the input does not have are outside, and inputDiffers then reports no difference. With an
// input of 10 rows, a cell in row 10 is therefore left uncoloured, even though it has no
// counterpart.
bool DataTableModel::insideInput(int row, int column) const
{
    return m_inputDataset && row < m_inputDataset->rowCount() &&
           column < m_inputDataset->columnCount();
}

bool DataTableModel::inputDiffers(int row, int column) const
{
    return insideInput(row, column) &&
           shownCell(row, column) != m_inputDataset->cell(RowIndex(row), ColumnIndex(column));
}

QBrush DataTableModel::verifyBrush(int status) const
{
    switch (status) {
    case 2:
        return m_verifyErrorBrush;
    case 1:
        return m_verifyWarningBrush;
    case 0:
        return m_verifyInfoBrush;
    // Any other status yields a brush without a style, which the callers turn into an empty
    // QVariant so that the view keeps its normal background.
    default:
        return QBrush();
    }
}

QVariant DataTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || m_dataset->hasNoColumns())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        // A cell of megabytes would be measured and elided in full at every paint; the
        // table never shows more than a screenful of it.
        QString text = shownCell(row, column);
        // Shortening comes before the whitespace markers are put in, so that step also works on a
        // bounded text.
        if (text.size() > MaxShownLength)
            text = elideText(text, MaxShownLength);
        if (m_showWhitespace)
            showInvisibleChars(text);
        return text;
    }
    case Qt::ToolTipRole: {
        // While rule results are shown, the tip is the failure text and nothing else. A filler row
        // has no dataset row to ask about and gets no tip.
        if (verifyShown())
            return sourceRow(row) < 0 ? QVariant()
                                      : plainToolTip(m_dataset->ruleFailText(
                                            RowIndex(sourceRow(row)), ColumnIndex(column), 256));
        const QString shown = shownText(m_dataset, row, column);
        // The tip compares the texts as displayed and appears only where they differ: an input of
        // 10 that became 12 reads '10' -> '12'.
        if (m_showChanges) {
            if (!insideInput(row, column))
                return QVariant();
            const QString input = shownText(m_inputDataset, row, column);
            if (input == shown)
                return QVariant();
            return plainToolTip(
                QStringLiteral("'%1' -> '%2'").arg(elideText(input, 50), elideText(shown, 50)));
        }
        return plainToolTip(elideText(shown, 100));
    }
    case Qt::TextAlignmentRole: {
        // Judged by the full cell text, not by the shortened or marked text on display.
        const bool number = isNumberText(cellText(row, column));
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        if (verifyShown()) {
            if (sourceRow(row) < 0)
                return QVariant();
            const QBrush brush =
                verifyBrush(m_dataset->ruleStatus(RowIndex(sourceRow(row)), ColumnIndex(column)));
            return brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush);
        }
        // The order decides which colour wins: the hatching of a filler row, then cell marks, then
        // differences from the input, and the row highlight last.
        if (m_fillerRows.contains(row))
            return m_fillerBrush;
        {
            // A row can hold several marks, and -1 stands for the whole row: marks {2} colour
            // column 2 only, while {-1} colours every cell.
            const auto marks = m_changedCells.values(row);
            if (marks.contains(-1) || marks.contains(column))
                return m_changedBrush;
        }
        if (m_showChanges)
            return inputDiffers(row, column) ? QVariant(m_changedBrush) : QVariant();
        // A brush that was never set has no style, so the row then keeps its normal background.
        if (m_highlightedRows.contains(row) && m_highlightBackground.style() != Qt::NoBrush)
            return m_highlightBackground;
        return QVariant();
    case Qt::ForegroundRole:
        if (m_highlightedRows.contains(row) && m_highlightForeground.style() != Qt::NoBrush)
            return m_highlightForeground;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_dataset->hasNoColumns())
        return QVariant();
    const bool horizontal = orientation == Qt::Horizontal;
    const bool insideColumns = section >= 0 && section < m_dataset->columnCount();
    switch (role) {
    case Qt::DisplayRole:
        if (horizontal) {
            if (!insideColumns)
                return QString();
            QString name = columnName(section);
            if (m_showWhitespace)
                showInvisibleChars(name);
            return name;
        }
        // Without labels, rows are numbered from 1. With labels, a row beyond the end of the list
        // gets an empty one.
        if (m_rowLabels.isEmpty())
            return QString::number(section + 1);
        return m_rowLabels.value(section);
    case Qt::ToolTipRole:
        if (verifyShown()) {
            // A header belongs to one column or one row, so -1 takes the place of the index it
            // lacks.
            const QString text =
                horizontal ? m_dataset->ruleFailText(RowIndex(-1), ColumnIndex(section), 256)
                           : m_dataset->ruleFailText(RowIndex(section), ColumnIndex(-1), 256);
            return plainToolTip(text);
        }
        if (!horizontal)
            return QVariant();
        if (!insideColumns)
            return QString();
        return plainToolTip(tr("%1 (column %2)").arg(columnName(section)).arg(section + 1));
    case Qt::BackgroundRole: {
        if (verifyShown()) {
            const int status = horizontal
                                   ? m_dataset->ruleStatus(RowIndex(-1), ColumnIndex(section))
                                   : m_dataset->ruleStatus(RowIndex(section), ColumnIndex(-1));
            const QBrush brush = verifyBrush(status);
            return brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush);
        }
        // A column header needs a mark of its own, or the -1 that covers all of them. A row header
        // is coloured as soon as its row is a filler or has any mark.
        if (horizontal) {
            if (m_changedColumns.contains(-1) || m_changedColumns.contains(section))
                return m_changedBrush;
        } else if (m_fillerRows.contains(section) || m_changedCells.contains(section)) {
            return m_changedBrush;
        }
        if (m_showChanges && m_inputDataset) {
            bool marked;
            // A column that one side lacks counts as changed here, unlike its cells, which
            // inputDiffers leaves unmarked. Otherwise the columns at the same position are
            // compared.
            if (horizontal)
                marked = section >= m_dataset->columnCount() ||
                         section >= m_inputDataset->columnCount() ||
                         !Dataset::columnsEqual(m_dataset, ColumnIndex(section), m_inputDataset,
                                                ColumnIndex(section));
            else
                marked = !Dataset::rowsEqual(m_dataset, RowIndex(section), m_inputDataset,
                                             RowIndex(section));
            if (marked)
                return m_changedBrush;
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

void DataTableModel::setShowWhitespace(bool on)
{
    // A reset makes attached views reread everything and drop their selection and current cell, so
    // a call that changes nothing must not cause one. The two setters below do the same.
    if (m_showWhitespace == on)
        return;
    beginResetModel();
    m_showWhitespace = on;
    endResetModel();
}

void DataTableModel::setShowChanges(bool on)
{
    if (m_showChanges == on)
        return;
    beginResetModel();
    m_showChanges = on;
    endResetModel();
}

void DataTableModel::setShowVerifyFails(bool on)
{
    if (m_showVerifyFails == on)
        return;
    beginResetModel();
    m_showVerifyFails = on;
    endResetModel();
}

// For changes made behind the model's back, such as a new row map: the empty reset makes attached
// views ask for sizes, cells and headers again.
void DataTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

// Changing only the colour keeps each brush's pattern, so fillers stay hatched. The choice is also
// stored in the settings, from which later models take it. No signal is sent, so a view shows the
// colour only once it repaints.
void DataTableModel::setChangedColor(const QColor &color)
{
    m_changedBrush.setColor(color);
    m_fillerBrush.setColor(color);
    if (Settings *store = settings())
        store->setChangedDataColor(color);
}

void DataTableModel::setVerifyFailErrorColor(const QColor &color)
{
    m_verifyErrorBrush.setColor(color);
    if (Settings *store = settings())
        store->setVerifyFailErrorColor(color);
}

void DataTableModel::setVerifyFailWarningColor(const QColor &color)
{
    m_verifyWarningBrush.setColor(color);
    if (Settings *store = settings())
        store->setVerifyFailWarningColor(color);
}

void DataTableModel::setVerifyFailInfoColor(const QColor &color)
{
    m_verifyInfoBrush.setColor(color);
    if (Settings *store = settings())
        store->setVerifyFailInfoColor(color);
}

void DataTableModel::markChanged(int row, int column)
{
    // Cell and row marks leave the headers alone: a header is coloured only when it differs
    // itself (markColumnChanged). Recording the marked cells' columns here coloured every
    // header beside a filler row, and every header above a differing cell, also where the
    // two headers are the same.
    m_changedCells.insert(row, column);
}

void DataTableModel::markColumnChanged(int column)
{
    m_changedColumns.insert(column);
}

// Clears the cell, row and column marks only; filler rows, highlighted rows and the row map stay.
void DataTableModel::clearChanges()
{
    m_changedCells.clear();
    m_changedColumns.clear();
}

// Looks to the right in the current row first, then in the rows below. With marks at columns 1 and
// 5 of row 4, the step from (4, 1) goes to (4, 5), and the next one leaves the row.
QModelIndex DataTableModel::nextChange(const QModelIndex &index) const
{
    if (m_dataset->hasColumns() && index.isValid()) {
        QList<int> columns = m_changedCells.values(index.row());
        std::sort(columns.begin(), columns.end());
        for (int column : qAsConst(columns)) {
            // Sorted upwards, -1 comes first, so a row marked as a whole is a single stop and the
            // search goes on below it.
            if (column == -1)
                break;
            if (column > index.column())
                return createIndex(index.row(), column);
        }
    }
    return nextChangedRow(index);
}

// The search starts below the given row, or at row 0 for an invalid index. It visits rows that
// have marks, so a filler row is a stop only if it was marked as well.
QModelIndex DataTableModel::nextChangedRow(const QModelIndex &index) const
{
    const int start = index.isValid() ? index.row() + 1 : 0;
    for (int row = start; row < shownRowCount(); ++row) {
        if (!m_changedCells.contains(row))
            continue;
        const QList<int> columns = m_changedCells.values(row);
        const int column = *std::min_element(columns.begin(), columns.end());
        // Lands on the leftmost mark; a whole-row mark of -1 becomes column 0.
        return createIndex(row, std::max(column, 0));
    }
    return QModelIndex();
}

// The mirror of nextChange: it looks to the left in the current row, then goes to the rows above.
QModelIndex DataTableModel::previousChange(const QModelIndex &index) const
{
    if (m_dataset->hasColumns() && index.isValid()) {
        QList<int> columns = m_changedCells.values(index.row());
        std::sort(columns.begin(), columns.end(), std::greater<int>());
        for (int column : qAsConst(columns)) {
            // Sorted downwards, -1 comes last, so single marks to the left are still visited
            // before the row is given up.
            if (column == -1)
                break;
            if (column < index.column())
                return createIndex(index.row(), column);
        }
    }
    return previousChangedRow(index);
}

QModelIndex DataTableModel::previousChangedRow(const QModelIndex &index) const
{
    const int start = index.isValid() ? index.row() - 1 : shownRowCount() - 1;
    for (int row = start; row >= 0; --row) {
        if (!m_changedCells.contains(row))
            continue;
        const QList<int> columns = m_changedCells.values(row);
        int column = *std::max_element(columns.begin(), columns.end());
        // The largest value is -1 only when the row has no single mark. The stop is then the last
        // column, whereas {-1, 3} stops at column 3.
        if (column == -1)
            column = m_dataset->columnCount() - 1;
        return createIndex(row, column);
    }
    return QModelIndex();
}

// Replaces the earlier set of shown rows. The solid brushes switch on the style tests in data, and
// views must be repainted by the caller.
void DataTableModel::setHighlightedRows(const QSet<int> &rows, const QColor &foreground,
                                        const QColor &background)
{
    m_highlightedRows = rows;
    m_highlightForeground = QBrush(foreground, Qt::SolidPattern);
    m_highlightBackground = QBrush(background, Qt::SolidPattern);
}

QModelIndex DataTableModel::nextHighlightedRow(const QModelIndex &index) const
{
    if (m_dataset->hasNoColumns() || m_highlightedRows.isEmpty())
        return QModelIndex();
    // An invalid index counts as row -1 here, so the search begins at the first row. Highlighted
    // rows beyond the shown ones are not reached.
    for (int row = (index.isValid() ? index.row() : -1) + 1; row < shownRowCount(); ++row)
        if (m_highlightedRows.contains(row))
            return createIndex(row, 0);
    return QModelIndex();
}

QModelIndex DataTableModel::previousHighlightedRow(const QModelIndex &index) const
{
    if (m_dataset->hasNoColumns() || m_highlightedRows.isEmpty())
        return QModelIndex();
    // An invalid index counts as the row after the last one, so the search begins at the last
    // shown row.
    for (int row = (index.isValid() ? index.row() : shownRowCount()) - 1; row >= 0; --row)
        if (m_highlightedRows.contains(row))
            return createIndex(row, 0);
    return QModelIndex();
}

// Compares cell by cell as it goes, since differences from the input are not recorded as marks.
// With few differences in a large dataset, one call may therefore walk through much of it.
QModelIndex DataTableModel::nextInputDifference(const QModelIndex &index) const
{
    if (m_dataset->hasNoColumns() || m_dataset->hasNoRows() || !m_inputDataset)
        return QModelIndex();
    RowIndex row(0);
    ColumnIndex column(0);
    if (index.isValid()) {
        row = RowIndex(index.row());
        column = ColumnIndex(index.column());
        // Steps off the given cell before testing, otherwise a repeated call would return the same
        // difference again. A failed step means the end of the dataset.
        if (!m_dataset->nextCell(row, column))
            return QModelIndex();
    }
    for (;;) {
        if (inputDiffers(row.value(), column.value()))
            return createIndex(row.value(), column.value());
        if (!m_dataset->nextCell(row, column))
            return QModelIndex();
    }
}

QModelIndex DataTableModel::previousInputDifference(const QModelIndex &index) const
{
    if (m_dataset->hasNoColumns() || m_dataset->hasNoRows() || !m_inputDataset)
        return QModelIndex();
    // An invalid index starts at the last cell, which is itself tested; a valid one is stepped off
    // first, as in nextInputDifference.
    RowIndex row = m_dataset->lastRow();
    ColumnIndex column = m_dataset->lastColumn();
    if (index.isValid()) {
        row = RowIndex(index.row());
        column = ColumnIndex(index.column());
        if (!m_dataset->previousCell(row, column))
            return QModelIndex();
    }
    for (;;) {
        if (inputDiffers(row.value(), column.value()))
            return createIndex(row.value(), column.value());
        if (!m_dataset->previousCell(row, column))
            return QModelIndex();
    }
}

// Casting a null node gives null, so a model without a node simply answers false, as does a node
// of another kind or one without a transform.
bool DataTableModel::supportsDrilldown() const
{
    auto *transformNode = dynamic_cast<TransformNode *>(m_node);
    return transformNode && transformNode->transform() &&
           transformNode->transform()->keepsDrilldown();
}

bool DataTableModel::isVerifyItem() const
{
    auto *transformNode = dynamic_cast<TransformNode *>(m_node);
    return transformNode && transformNode->transform() &&
           transformNode->transform()->keepsVerifyMarks();
}

// The shown row is turned into a dataset row before the lookup, because drilldown rows are kept by
// dataset row. The input is required as it holds the rows to be shown.
bool DataTableModel::canDrilldown(const QModelIndex &index) const
{
    return supportsDrilldown() && index.isValid() && m_inputDataset &&
           !m_dataset->drilldownRows(RowIndex(sourceRow(index.row())), ColumnIndex(index.column()))
                .isEmpty();
}

// Repeats the tests of canDrilldown, so a call for a cell with nothing behind it does nothing. The
// rows found belong to the input dataset, and exec blocks until the dialog is closed, which keeps
// the local list and dialog alive as long as needed.
void DataTableModel::drilldown(const QModelIndex &index, QWidget *parent)
{
    if (!supportsDrilldown() || !index.isValid() || !m_inputDataset)
        return;
    const QList<RowIndex> rows =
        m_dataset->drilldownRows(RowIndex(sourceRow(index.row())), ColumnIndex(index.column()));
    if (rows.isEmpty())
        return;
    DrilldownDialog dialog(parent, m_inputDataset, rows);
    dialog.exec();
}
