/*
 * Checks with Qt Test how a table model and its view present a dataset, and how three dialogs are
 * built on top of them. A test usually fills a small Dataset, passes its address to a
 * DataTableModel or to setDataset() on a view, changes some state, and compares what the model,
 * view or clipboard then reports. Functions ending in _data supply named rows, and the function of
 * the same name without the suffix runs once per row and reads them with QFETCH. Item status comes
 * from a StubItem, where 0 and 1 hide the data and 2 and 3 show it. The system clipboard is the
 * main state shared between tests.
 */
#include "views/datapreviewdialog.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "views/drilldowndialog.h"
#include "views/drilldownduplicatesdialog.h"

#include "data/dataset.h"
#include "data/textutils.h"

#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace
{

// Row and column are model positions, so a hidden row still counts and keeps its number.
QModelIndex cell(DataTableView &view, int row, int column)
{
    return view.model()->index(row, column);
}

// Selects a rectangle with both corners included, replacing any earlier selection.
void selectBlock(DataTableView &view, int top, int left, int bottom, int right)
{
    // NoUpdate moves the current cell without selecting it, so the selection comes from the next
    // call alone.
    view.selectionModel()->setCurrentIndex(cell(view, top, left), QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(QItemSelection(cell(view, top, left), cell(view, bottom, right)),
                                  QItemSelectionModel::ClearAndSelect);
}

// Presses the given button of the next modal message box.
void answerNextMessageBox(QMessageBox::StandardButton button, bool *asked)
{
    // A modal box blocks its caller, so this must be queued before the call that opens the box.
    // The zero timer then fires inside the box's own event loop. The flag is held by pointer and
    // has to outlive the callback.
    QTimer::singleShot(0, [button, asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // With no message box open the flag stays false, so the caller's check on it fails instead
        // of this callback crashing.
        if (!box)
            return;
        *asked = true;
        // button() returns null for a button the box does not offer, so callers must name one that
        // it has.
        box->button(button)->click();
    });
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared here. A
// _data slot has to match its test's name exactly to be paired with it.
class TestDataTableView : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so text copied by an earlier
    // case cannot make a later one pass.
    void init() { QApplication::clipboard()->clear(); }

    void sizeLimits_data();
    void sizeLimits();
    void unfinishedItemShowsNothing();
    void toolTips_data();
    void toolTips();
    void alignment_data();
    void alignment();
    void backgrounds();
    void markNavigation();
    void rowMap();
    void inputDifferenceNavigation();
    void headers();
    void placeholderTexts();
    void resizeColumnsSamplesRows_data();
    void resizeColumnsSamplesRows();
    void resizeColumnsCapsAndSpreadsSpare();
    void userWidthKept();
    void selectionSummary_data();
    void selectionSummary();
    void copyKeys_data();
    void copyKeys();
    void largeCopyAsksFirst();
    void filter_data();
    void filter();
    void changeMessage();
    void scrollKeptAcrossRerun();
    void refreshRunsNoPendingEvents();
    void drilldownDialogLabelsSourceRows();
    void duplicatesSortByCount();
    void previewClosesOnItsKey();

private:
    // As a member it is constructed before the first test runs and lasts until the last has
    // finished.
    ScratchSettings m_settings;
};

void TestDataTableView::sizeLimits_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("tooLarge");
    // The limit is inclusive: 100000 columns are still shown and 100001 are refused.
    QTest::newRow("at the limit") << 100000 << false;
    QTest::newRow("one past") << 100001 << true;
}

void TestDataTableView::sizeLimits()
{
    QFETCH(int, columns);
    QFETCH(bool, tooLarge);
    Dataset data;
    data.setColumnCount(columns);
    // This one row gives the rowCount() of 1 at the limit and the "1 rows" in the message past it.
    data.appendRow(QStringList(), true);
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    QCOMPARE(model.isTooLarge(), tooLarge);
    // A dataset past the limit is presented as 0 x 0 rather than cut down to the first 100000
    // columns.
    QCOMPARE(model.columnCount(), tooLarge ? 0 : columns);
    QCOMPARE(model.rowCount(), tooLarge ? 0 : 1);
    if (tooLarge)
        QCOMPARE(model.tooLargeText(),
                 QStringLiteral("100,001 cols x 1 rows is too big to display\n\nUse a "
                                "'Remove Cols' transform to reduce to <=100,000 columns"));
}

void TestDataTableView::unfinishedItemShowsNothing()
{
    StubItem item(makeDataset({{"1", "2"}}));
    DataTableModel model(nullptr, item.dataset(), &item, nullptr);
    const QList<QPair<int, int>> statusAndRows = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    for (const auto &pair : statusAndRows) {
        // No reload follows the status change, so the counts below have to track the item's
        // current status.
        item.setStatus(pair.first, false);
        QCOMPARE(model.rowCount(), pair.second);
        // The expected row count doubles as a switch: 1 gives the dataset's 2 columns, 0 gives
        // none.
        QCOMPARE(model.columnCount(), pair.second * 2);
        QCOMPARE(model.nodeStatus(), pair.first);
    }
    // With no item there is no status to wait for, so the model reports 2 and shows the dataset at
    // once.
    DataTableModel withoutItem(nullptr, item.dataset(), nullptr, nullptr);
    QCOMPARE(withoutItem.nodeStatus(), 2);
    QCOMPARE(withoutItem.rowCount(), 1);
}

void TestDataTableView::toolTips_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showChanges");
    QTest::addColumn<QString>("expected");
    const QString longText(120, QLatin1Char('x'));
    QTest::newRow("plain") << ""
                           << "abc" << false << "abc";
    // The ellipsis counts towards the limit: 120 characters become 99 plus U+2026, 100 in all.
    QTest::newRow("long cut to 100")
        << "" << longText << false << QString(99, QLatin1Char('x')) + QChar(0x2026);
    // The expected text equals the input because it is compared after rendering, where escaped
    // tags show as typed.
    QTest::newRow("markup escaped") << ""
                                    << "<b>bold</b>" << false << "<b>bold</b>";
    QTest::newRow("changed") << "abc"
                             << "ABC" << true << "'abc' -> 'ABC'";
    // With changes shown, a cell equal to its input gives an empty tip, not its own text.
    QTest::newRow("unchanged has none") << "abc"
                                        << "abc" << true << "";
    // Each side is cut on its own, here to 49 characters plus the ellipsis, while the short side
    // stays whole.
    QTest::newRow("change sides cut to 50")
        << longText << "y" << true
        << "'" + QString(49, QLatin1Char('x')) + QChar(0x2026) + "' -> 'y'";
}

void TestDataTableView::toolTips()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(bool, showChanges);
    QFETCH(QString, expected);
    const Dataset inputData = makeDataset({{input}});
    const Dataset data = makeDataset({{text}});
    // The input is passed in every case, even with changes off. The "plain" row, whose input
    // differs from its text, therefore checks that the input is ignored until showChanges is set.
    DataTableModel model(nullptr, &data, nullptr, &inputData);
    model.setShowChanges(showChanges);
    const QString tip = model.data(model.index(0, 0), Qt::ToolTipRole).toString();
    // Tool tips are rich text with the cell text escaped: what shows is the plain text.
    QTextDocument document;
    document.setHtml(tip);
    QCOMPARE(document.toPlainText(), expected);
    // Looks at the raw tip for an unescaped tag. It also means the tip's own markup may not use a
    // bold tag.
    QVERIFY(!tip.contains(QLatin1String("<b>")));
}

void TestDataTableView::alignment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("right");
    QTest::newRow("integer") << "12" << true;
    QTest::newRow("negative real") << "-3.5" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("nan") << "nan" << false;
    QTest::newRow("inf") << "inf" << false;
    QTest::newRow("text") << "abc" << false;
}

void TestDataTableView::alignment()
{
    QFETCH(QString, text);
    QFETCH(bool, right);
    const Dataset data = makeDataset({{text}});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    const int alignment = model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt();
    // The whole flag value is compared, so losing the vertical centring would fail too.
    QCOMPARE(alignment, int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
}

// Walks one model through a series of states. Marks set in earlier steps stay in place, so later
// checks also show which mark wins; moving a step changes what the checks after it mean.
void TestDataTableView::backgrounds()
{
    const Dataset input = makeDataset({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    // Only cell (0, 1) differs from the input, and only by case, so case counts as a change. The
    // dataset is not const because a rule failure is recorded in it further down.
    Dataset data = makeDataset({{"a", "B"}, {"c", "d"}, {"e", "f"}});
    DataTableModel model(nullptr, &data, nullptr, &input);
    const auto background = [&model](int row, int column) {
        return model.data(model.index(row, column), Qt::BackgroundRole).value<QBrush>();
    };
    // The difference already exists but has no background until changes are switched on.
    QCOMPARE(background(0, 1).style(), Qt::NoBrush);
    model.setShowChanges(true);
    QCOMPARE(background(0, 1).style(), Qt::SolidPattern);
    QCOMPARE(background(0, 0).style(), Qt::NoBrush);
    model.setFillerRows({1});
    QCOMPARE(background(1, 0).style(), Qt::BDiagPattern);
    // Column -1 marks the whole row, which is why cell (2, 1) and the row's vertical header are
    // both filled.
    model.markChanged(2, -1);
    QCOMPARE(background(2, 1).style(), Qt::SolidPattern);
    QCOMPARE(model.headerData(2, Qt::Vertical, Qt::BackgroundRole).value<QBrush>().style(),
             Qt::SolidPattern);

    // Highlights only show while changes are not.
    model.setHighlightedRows({0}, Qt::white, Qt::blue);
    QCOMPARE(background(0, 0).style(), Qt::NoBrush);
    model.setShowChanges(false);
    QCOMPARE(background(0, 0).color(), QColor(Qt::blue));
    QCOMPARE(model.data(model.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::white));

    // Verification results hide every other mark; result 3 has no background.
    data.recordCellRuleFail(RowIndex(1), ColumnIndex(0), 0, 2);
    model.setShowVerifyFails(true);
    // Row 1 is still a filler row, so the error colour has to win over its diagonal pattern. The
    // two checks after this see row 2's change mark and row 0's highlight suppressed.
    QCOMPARE(background(1, 0).color(), model.verifyFailErrorColor());
    QCOMPARE(background(2, 1).style(), Qt::NoBrush);
    QCOMPARE(background(0, 0).style(), Qt::NoBrush);
}

// All cells are empty and there is no input, so navigation can stop only at the marks set here:
// (0, 2), (1, 3), the whole of row 1, and (3, 1), given as row and column.
void TestDataTableView::markNavigation()
{
    Dataset data;
    data.setColumnCount(4);
    for (int r = 0; r < 4; ++r)
        data.appendRow({"", "", "", ""});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    model.markChanged(0, 2);
    model.markChanged(1, 3);
    model.markChanged(1, -1);
    model.markChanged(3, 1);
    // Gives column first and row second, the reverse of index(row, column). QPoint(2, 0) therefore
    // means row 0, column 2, and (-1, -1) stands for no result.
    const auto at = [](const QModelIndex &index) {
        return index.isValid() ? QPoint(index.column(), index.row()) : QPoint(-1, -1);
    };
    // An invalid start index searches from the top of the table.
    QCOMPARE(at(model.nextChange(QModelIndex())), QPoint(2, 0));
    // A whole-row mark passes over the row's other marks.
    QCOMPARE(at(model.nextChange(model.index(1, 0))), QPoint(1, 3));
    // The marked row 1 is entered at column 0 when going forward and at column 3, its last, when
    // going backward.
    QCOMPARE(at(model.nextChangedRow(model.index(0, 2))), QPoint(0, 1));
    QCOMPARE(at(model.previousChangedRow(model.index(3, 1))), QPoint(3, 1));
    // Navigation does not wrap: there is nothing before the first mark, nor after the last.
    QCOMPARE(at(model.previousChange(model.index(0, 2))), QPoint(-1, -1));
    QCOMPARE(at(model.nextChange(model.index(3, 1))), QPoint(-1, -1));

    model.setHighlightedRows({2}, Qt::black, Qt::yellow);
    QCOMPARE(at(model.nextHighlightedRow(QModelIndex())), QPoint(0, 2));
    // The starting row itself is not a candidate, so going back from the only highlighted row
    // finds nothing.
    QCOMPARE(at(model.previousHighlightedRow(model.index(2, 0))), QPoint(-1, -1));
}

// A row map shows the dataset's rows in its order, empty rows where it says -1, and marks
// count shown rows.
void TestDataTableView::rowMap()
{
    const Dataset data = makeDataset({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    // Shown row 0 is dataset row 2, row 1 is blank, row 2 is dataset row 0, and row 3 asks for row
    // 9 of a three-row dataset.
    model.setRowMap({2, -1, 0, 9});
    model.setFillerRows({1});
    model.markChanged(3, -1);
    model.reload();
    QVERIFY(model.hasRowMap());
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("c"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString());
    // Shown row 2 maps to dataset row 0, whose second cell is "1".
    QCOMPARE(model.cellText(2, 1), QStringLiteral("1"));
    QCOMPARE(model.cellText(3, 0), QString()); // beyond the dataset: an empty row
    QCOMPARE(model.sourceRow(0), 2);
    // An entry past the end of the dataset reports -1, just like an explicit blank row.
    QCOMPARE(model.sourceRow(3), -1);
    // Passing false makes the search ignore case, so "C" finds "c".
    QVERIFY(model.rowContains(0, QStringLiteral("C"), false));
    QVERIFY(!model.rowContains(1, QStringLiteral("c"), false));
    QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QBrush>().style(),
             Qt::BDiagPattern);
    QCOMPARE(model.nextChangedRow(QModelIndex()).row(), 3);
    // An empty map is still a map and shows no rows. Only clearRowMap() brings back the dataset's
    // own three rows.
    model.setRowMap({});
    QCOMPARE(model.rowCount(), 0);
    model.clearRowMap();
    QVERIFY(!model.hasRowMap());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.cellText(0, 0), QStringLiteral("a"));
}

// Compares cells with the input directly, with no marks set and changes not switched on. Cell (0,
// 1), "x" against "b", is the only difference to be found.
void TestDataTableView::inputDifferenceNavigation()
{
    const Dataset input = makeDataset({{"a", "b"}, {"c", "d"}});
    const Dataset data = makeDataset({{"a", "x"}, {"c", "d"}, {"new", "row"}});
    DataTableModel model(nullptr, &data, nullptr, &input);
    const QModelIndex first = model.nextInputDifference(QModelIndex());
    QCOMPARE(QPoint(first.column(), first.row()), QPoint(1, 0));
    // Rows outside the input count as equal.
    QVERIFY(!model.nextInputDifference(first).isValid());
    // For a backward search an invalid index means starting from the end. It has to pass over row
    // 2, which the input lacks, and reach row 0.
    const QModelIndex last = model.previousInputDifference(QModelIndex());
    QCOMPARE(QPoint(last.column(), last.row()), QPoint(1, 0));
}

void TestDataTableView::headers()
{
    const Dataset data = makeDataset({{"1", "2"}, {"3", "4"}}, {"name", ""});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("name"));
    // A blank name falls back to the column's number counted from 1, so section 1 reads "2". Row
    // headers count the same way.
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("2"));
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    // Row labels replace the counted numbers, so section 1 now reads "10" instead of "2".
    model.setRowLabels({"5", "10"});
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("10"));
    Dataset empty;
    DataTableModel none(nullptr, &empty, nullptr, nullptr);
    // Section 0 does not exist in an empty dataset, so the header is an invalid QVariant and not a
    // made-up "1".
    QVERIFY(!none.headerData(0, Qt::Horizontal).isValid());
}

void TestDataTableView::placeholderTexts()
{
    StubItem item(makeDataset({{"1"}}));
    DataTableView view(nullptr, true);
    view.setDataset(item.dataset(), &item, nullptr);
    // The status is changed after setDataset() and no refresh follows, so the text has to be
    // worked out from the item's present state.
    item.setStatus(0, false);
    QCOMPARE(view.placeholderText(), QStringLiteral("Run to update"));
    item.setStatus(1, false);
    QCOMPARE(view.placeholderText(), QStringLiteral("Processing..."));
    item.setStatus(2, false);
    QCOMPARE(view.placeholderText(), QString());

    // Columns without rows and no columns at all are separate cases with separate texts.
    Dataset noRows;
    noRows.setColumnCount(2);
    view.setDataset(&noRows, nullptr, nullptr);
    QCOMPARE(view.placeholderText(), QStringLiteral("No rows"));
    Dataset noColumns;
    view.setDataset(&noColumns, nullptr, nullptr);
    QCOMPARE(view.placeholderText(), QStringLiteral("No data"));
    // The custom text takes the place of "No data".
    view.setNoDataText(QStringLiteral("Select a duplicate value"));
    QCOMPARE(view.placeholderText(), QStringLiteral("Select a duplicate value"));
}

void TestDataTableView::resizeColumnsSamplesRows_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("longRow");
    QTest::addColumn<bool>("measured");
    // 3 columns of 1000 rows: rows 0-9, then 1000 * k / 101 for k = 1..100.
    QTest::newRow("first rows") << 3 << 9 << true;
    // Integer division decides the sampled rows. k = 1 gives 1000 / 101 = 9, already among the
    // first ten, so the first new row is k = 2: 2000 / 101 = 19. Row 18 is therefore never
    // measured.
    QTest::newRow("first sample") << 3 << 19 << true;
    QTest::newRow("between samples") << 3 << 18 << false;
    // k = 100 gives 100000 / 101 = 990, so a long text in row 999 goes unnoticed.
    QTest::newRow("last sample") << 3 << 990 << true;
    QTest::newRow("after last sample") << 3 << 999 << false;
    // 1000 columns: 5 spread samples, 1000 * k / 6.
    QTest::newRow("1000 columns sampled") << 1000 << 166 << true;
    // k = 1 gives 1000 / 6 = 166, which makes row 167 a miss by one.
    QTest::newRow("1000 columns unsampled") << 1000 << 167 << false;
    // Past 1000 columns nothing is measured, so even a long text in row 0 has no effect.
    QTest::newRow("1001 columns keep defaults") << 1001 << 0 << false;
}

void TestDataTableView::resizeColumnsSamplesRows()
{
    QFETCH(int, columns);
    QFETCH(int, longRow);
    QFETCH(bool, measured);
    Dataset data;
    data.setColumnCount(columns);
    data.setRowCount(1000);
    // This is the only filled cell. Column 1 stays blank and gives the width to compare with.
    data.setCell(RowIndex(longRow), ColumnIndex(0), QString(12, QLatin1Char('m')));
    DataTableView view(nullptr, true);
    view.setDataset(&data, nullptr, nullptr);
    const int defaultWidth = view.horizontalHeader()->defaultSectionSize();
    view.resizeColumns();
    const int narrow = view.columnWidth(1);
    const int width = view.columnWidth(0);
    // Here the width must equal the default exactly, so the comparison between columns is skipped.
    if (columns > 1000) {
        QCOMPARE(width, defaultWidth);
        return;
    }
    // Works both ways: an unsampled long row must leave column 0 no wider than the blank column.
    QCOMPARE(width > narrow, measured);
}

void TestDataTableView::resizeColumnsCapsAndSpreadsSpare()
{
    Dataset data = makeDataset({{QString(80, QLatin1Char('m')), "x"}});
    DataTableView view(nullptr, true);
    view.setDataset(&data, nullptr, nullptr);
    const QFontMetrics metrics(view.font());
    // Repeats the expected sizing rule: text width plus 16, times 1.1, cut to a whole pixel. A
    // text 800 wide needs 816 * 1.1 = 897.6, so 897.
    const int needed =
        int((metrics.horizontalAdvance(data.cell(RowIndex(0), ColumnIndex(0))) + 16) * 1.1);
    // Unless the text needs more than 300, the cap tested below would not come into play.
    QVERIFY(needed > 300);
    view.resize(200, 200);
    view.show();
    view.resizeColumns();
    QCOMPARE(view.columnWidth(0), 300);
    // The extra 400 pixels leave room for the second column, the row header and the frame, so the
    // capped column can grow to its full need.
    view.resize(needed + 400, 200);
    view.resizeColumns();
    QCOMPARE(view.columnWidth(0), needed);
}

void TestDataTableView::userWidthKept()
{
    Dataset first = makeDataset({{"a", "b"}});
    Dataset second = makeDataset({{"longer text here", "b"}});
    DataTableView view(nullptr, true);
    view.setDataset(&first, nullptr, nullptr);
    view.resizeColumns();
    // Stands in for a user dragging the column edge, since resizeSection() emits the same
    // sectionResized signal.
    view.horizontalHeader()->resizeSection(0, 80);
    view.refresh();
    QCOMPARE(view.columnWidth(0), 80);
    // The new dataset's longer text would call for another width, yet the 80 set by hand has to
    // survive.
    view.setDataset(&second, nullptr, nullptr);
    view.refresh();
    QCOMPARE(view.columnWidth(0), 80);
}

void TestDataTableView::selectionSummary_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("expected");
    // A single selected cell gives no summary at all.
    QTest::newRow("one cell") << QStringList{"1"} << "";
    // The empty cell counts as selected but not as numeric, so the average is 3 / 2 = 1.5 and not
    // 3 / 3.
    QTest::newRow("example") << QStringList{"1", "2", ""}
                             << "Selected: 3 Empty: 1 Numeric: 2 Sum: 3 Average: 1.5 Min: 1 Max: 2";
    // A sum of 0 drops the Average entry, while Min and Max stay.
    QTest::newRow("zero sum has no average")
        << QStringList{"-1", "1"} << "Selected: 2 Empty: 0 Numeric: 2 Sum: 0 Min: -1 Max: 1";
    // With no numeric cell, Sum, Average, Min and Max are all left out.
    QTest::newRow("text only") << QStringList{"a", "b"} << "Selected: 2 Empty: 0 Numeric: 0";
}

void TestDataTableView::selectionSummary()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, expected);
    Dataset data;
    data.setColumnCount(1);
    for (const QString &text : cells)
        data.appendRow({text});
    DataTableView view(nullptr, true);
    view.setDataset(&data, nullptr, nullptr);
    selectBlock(view, 0, 0, cells.size() - 1, 0);
    QCOMPARE(view.selectionSummary(), expected);
}

void TestDataTableView::copyKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    // Rows 1-3, columns b-c selected; row 2 is hidden.
    QTest::newRow("C") << int(Qt::Key_C) << Qt::KeyboardModifiers() << "b,c\n2,3\n8,9\n";
    // Ctrl+C must give the same result as plain C: header and data. W below copies the data alone
    // and H the header alone.
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << "b,c\n2,3\n8,9\n";
    QTest::newRow("W") << int(Qt::Key_W) << Qt::KeyboardModifiers() << "2,3\n8,9\n";
    QTest::newRow("H") << int(Qt::Key_H) << Qt::KeyboardModifiers() << "b,c\n";
}

void TestDataTableView::copyKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    const Dataset data = makeDataset(
        {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"x", "y", "z"}}, {"a", "b", "c"});
    DataTableView view(nullptr, true);
    view.setDataset(&data, nullptr, nullptr);
    // Hides the row holding 4, 5 and 6. The selection runs across it, so 5 and 6 would show up in
    // the copy if hidden rows were not skipped.
    view.setRowHidden(1, true);
    selectBlock(view, 0, 1, 2, 2);
    QTest::keyClick(&view, Qt::Key(key), modifiers);
    QString text = QApplication::clipboard()->text();
    // Line endings and a missing last newline are evened out, so the comparison depends on the
    // cells and separators alone.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    QCOMPARE(text, expected);
    QVERIFY(QApplication::clipboard()->mimeData()->hasHtml());
}

void TestDataTableView::largeCopyAsksFirst()
{
    Dataset data;
    data.setColumnCount(1000);
    data.setRowCount(1000);
    DataTableView view(nullptr, true);
    view.setDataset(&data, nullptr, nullptr);
    view.selectAll();
    // NoUpdate sets a current cell while keeping all 1,000,000 cells selected.
    view.selectionModel()->setCurrentIndex(cell(view, 0, 0), QItemSelectionModel::NoUpdate);
    // A known text on the clipboard shows that Cancel leaves it untouched.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    bool asked = false;
    answerNextMessageBox(QMessageBox::Cancel, &asked);
    view.copySelected(true, true);
    QVERIFY(asked);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    // A header-only copy never asks.
    view.copySelected(true, false);
    // The dataset has no column names, so the copied header falls back to column numbers. No
    // answer is queued for this second copy, so a message box here would block the test.
    QVERIFY(QApplication::clipboard()->text().startsWith(QLatin1String("1,2,3,")));
}

void TestDataTableView::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown"); // shown rows (mode 1) or columns, as digits
    // Mode 1 hides rows. "ab" is found in "xABx" and "ab", but not in "a*b".
    QTest::newRow("rows ignore case") << "ab" << 1 << "01";
    // As a wildcard the star would match every row; taken literally it occurs only in row 2.
    QTest::newRow("star is literal") << "*" << 1 << "2";
    QTest::newRow("bracket is literal") << "[" << 1 << "3";
    QTest::newRow("backslash is literal") << "\\" << 1 << "3";
    // Mode 0 matches column names, so "SEC" keeps "second". Mode 2 below matches cell values and
    // keeps the column that holds a match.
    QTest::newRow("column names") << "SEC" << 0 << "1";
    QTest::newRow("column values") << "AB" << 2 << "0";
}

void TestDataTableView::filter()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, shown);
    const Dataset data =
        makeDataset({{"xABx", "1"}, {"ab", "2"}, {"a*b", "3"}, {"[\\]", "4"}}, {"first", "second"});
    DataTableView view(nullptr, true);
    view.setDataset(&data, nullptr, nullptr);
    QSignalSpy changed(&view, &DataTableView::selectedDataCellsChanged);
    view.applyFilter(text, mode);
    QString visible;
    const int count = mode == 1 ? 4 : 2;
    for (int i = 0; i < count; ++i)
        if (!(mode == 1 ? view.isRowHidden(i) : view.isColumnHidden(i)))
            visible += QString::number(i);
    QCOMPARE(visible, shown);
    // One signal per filter call, however many rows or columns were hidden by it.
    QCOMPARE(changed.count(), 1);
    view.applyFilter(QString(), mode);
    // An empty filter text shows everything again. i % 2 keeps the column number within the two
    // columns while i runs over four rows.
    for (int i = 0; i < count; ++i)
        QVERIFY(!view.isRowHidden(i) && !view.isColumnHidden(i % 2));
}

void TestDataTableView::changeMessage()
{
    const Dataset input = makeDataset({{"old", "same"}});
    const Dataset data = makeDataset({{"new", "same"}});
    DataTableView view(nullptr, true);
    view.setDataset(&data, nullptr, &input);
    view.setShowChanges(true);
    // The spy is attached after the setup, so it counts only the two cell moves below.
    QSignalSpy messages(&view, &DataTableView::changeMessage);
    view.setCurrentIndex(cell(view, 0, 0));
    view.setCurrentIndex(cell(view, 0, 1));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("'old'->'new'"));
    // An unchanged cell still sends a message, an empty one, so a listener can clear the text of
    // the cell before it.
    QCOMPARE(messages.at(1).at(0).toString(), QString());
}

void TestDataTableView::scrollKeptAcrossRerun()
{
    Dataset data;
    data.setColumnCount(40);
    // 10000 rows and 40 columns in a 400 x 300 view give the scroll bars enough range. setValue()
    // clamps to the maximum, so a smaller table could not hold 5000 and 20.
    data.setRowCount(10000);
    StubItem item(data);
    DataTableView view(nullptr, true);
    view.resize(400, 300);
    view.setDataset(item.dataset(), &item, nullptr);
    item.setStatus(2, false);
    view.show();
    view.refresh();
    view.verticalScrollBar()->setValue(5000);
    view.horizontalScrollBar()->setValue(20);
    item.setStatus(0, false);
    view.refresh();
    // With a range of 0 the bar cannot hold the old position, so the view has to remember it while
    // the table is empty.
    QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    item.setStatus(2, false);
    view.refresh();
    QCOMPARE(view.verticalScrollBar()->value(), 5000);
    QCOMPARE(view.horizontalScrollBar()->value(), 20);
}

void TestDataTableView::refreshRunsNoPendingEvents()
{
    StubItem item(makeDataset({{"1"}}));
    item.setStatus(2, false);
    // QPointer turns null when the view is deleted, which lets the test see the moment it happens.
    QPointer<DataTableView> view = new DataTableView(nullptr, true);
    view->setDataset(item.dataset(), &item, nullptr);
    // A handler waiting in the queue deletes the view, as closing a panel does; the refresh
    // must not run it while the caller is still using the view.
    QTimer::singleShot(0, view.data(), [&view] { delete view.data(); });
    view->refresh();
    QVERIFY(!view.isNull());
    // This runs the event loop, so the queued handler now deletes the view. It also has to fire
    // before the function returns, because the lambda refers to the local pointer.
    QTRY_VERIFY(view.isNull());
}

void TestDataTableView::drilldownDialogLabelsSourceRows()
{
    Dataset source;
    source.setColumnCount(1);
    for (int r = 0; r < 20; ++r)
        source.appendRow({QString::number(r)});
    source.setHeader({"n"});
    // The source has rows 0 to 19, so RowIndex(20) is just past the end and is left out.
    DrilldownDialog dialog(nullptr, &source,
                           {RowIndex(4), RowIndex(9), RowIndex(17), RowIndex(20)});
    QCOMPARE(rowTexts(dialog.dataset()), (QStringList{"4", "9", "17"}));
    DataTableModel *model = dialog.tableView()->dataTableModel();
    // Labels give the source position counted from 1: the third row shown is source row 17,
    // labelled "18".
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("18"));
    QCOMPARE(model->columnName(0), QStringLiteral("n"));
}

void TestDataTableView::duplicatesSortByCount()
{
    Dataset source;
    source.setColumnCount(1);
    for (int r = 0; r < 20; ++r)
        source.appendRow({QString::number(r)});
    source.setHeader({"n"});
    // QMap keeps its keys in the order nine, ten, two, so finding "ten" first shows that the tree
    // does its own sorting.
    QMap<QString, QList<RowIndex>> duplicates;
    for (int r = 0; r < 10; ++r)
        duplicates[QStringLiteral("ten")].append(RowIndex(r));
    // Nine rows against ten shows that counts are compared as numbers; as text, "9" would sort
    // ahead of "10".
    for (int r = 10; r < 19; ++r)
        duplicates[QStringLiteral("nine")].append(RowIndex(r));
    duplicates[QStringLiteral("two")] = {RowIndex(3), RowIndex(30)};
    DrilldownDuplicatesDialog dialog(nullptr, &source, duplicates);
    QTreeWidget *tree = dialog.treeWidget();
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("ten"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("nine"));
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("two"));
    QCOMPARE(dialog.tableView()->placeholderText(), QStringLiteral("Select a duplicate value"));
    // Rows outside the source are passed over.
    tree->topLevelItem(2)->setSelected(true);
    // Row 30 does not exist in the 20-row source, so only row 3 is listed, labelled "4" as its
    // source position.
    QCOMPARE(rowTexts(dialog.dataset()), QStringList{"3"});
    QCOMPARE(dialog.tableView()->dataTableModel()->headerData(0, Qt::Vertical).toString(),
             QStringLiteral("4"));
    // Clearing the tree selection has to empty the table as well, not leave the last group
    // showing.
    tree->clearSelection();
    QCOMPARE(dialog.dataset().rowCount(), 0);
}

void TestDataTableView::previewClosesOnItsKey()
{
    const Dataset data = makeDataset({{"1"}});
    // Each key gets a fresh dialog, since the key press closes the one it is sent to.
    for (const Qt::Key key : {Qt::Key_NumberSign, Qt::Key_Equal}) {
        DataPreviewDialog dialog(nullptr, QPoint(10, 10), QStringLiteral("sales (1 x 1)"), &data);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("sales (1 x 1) - Data Preview"));
        dialog.show();
        // The key is sent only once the window is active, so the dialog is ready to take it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, key);
        QVERIFY(!dialog.isVisible());
    }
}

QTEST_MAIN(TestDataTableView)
#include "tst_datatableview.moc"
