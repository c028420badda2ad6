/*
 * Exercises the dialogs that compare datasets, compare headers, explore keys and explore
 * duplicates, opened directly or through the transform panel, plus the scene checks that enable
 * the two compare commands. A test builds small in-memory items or a linked scene, drives the
 * dialog's own widgets, then reads the result back from models, labels and tables. Settings are
 * the state that dialogs share, since one dialog stores choices and sizes that the next one reads,
 * so a test that opens a dialog first creates a ScratchSettings. Items go in as raw pointers and
 * stay owned by the test. Where a click runs a modal loop, the code that answers the window has to
 * be queued before that click.
 */
#include "views/comparedatasetsdialog.h"
#include "views/compareheadersdialog.h"
#include "views/diffsoverview.h"
#include "views/exploreduplicatesdialog.h"
#include "views/explorekeysdialog.h"

#include "app/dialoghooks.h"
#include "data/dataset.h"
#include "editors/boolparameterwidget.h"
#include "editors/intparameterwidget.h"
#include "editors/multiplecolumnsparameterwidget.h"
#include "editors/singlecolumnfilteredparameterwidget.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "panes/itempane.h"
#include "panes/transformitemwidget.h"
#include "transforms/registry.h"
#include "transforms/row/dedupeengine.h"
#include "transforms/row/transformdedupe.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/tablewidgetwithborders.h"
#include "widgets/valuestablewidget.h"

#include "support/autorunhooks.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace
{

// A finished source item holding the rows under the header, at a canvas position.
std::unique_ptr<StubItem> item(const QList<QStringList> &rows, const QStringList &header,
                               QPointF pos = QPointF())
{
    // The status is set to done by hand, so the rows can be compared without running the item
    // first. Tests that leave out `pos` put their items at the origin.
    auto node = std::make_unique<StubItem>(makeDataset(rows, header));
    node->setPos(pos);
    node->setStatus(StatusDone, false);
    return node;
}

// Hands the next modal window to `act` once it opens (or null after about five seconds),
// for a click that runs a modal loop.
void actOnNextModal(const std::function<void(QWidget *)> &act)
{
    // The timer has no parent and frees itself in its handler. The handler holds its own copy of
    // `act`, so a temporary lambda at the call site is fine, but whatever that lambda captures by
    // reference must live until it has run.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The count sits behind a shared pointer because the handler's captures are const and it still
    // has to change from one tick to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        // The count rises only while no modal window is open. With a 20 ms interval the first 249
        // empty ticks return here, and the 250th falls through with a null window, at about 5
        // seconds.
        if (!modal && ++*tries < 250)
            return;
        // Stopped before `act` runs, since `act` may spin an event loop in which another tick
        // would call it again. Deletion is deferred because the timer is still emitting its
        // signal.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// A new transform of the registered class with the name; null when there is none.
Transform *prototype(const QString &name)
{
    // The caller owns the result. The loop goes on after a match so that the remaining prototypes,
    // including a later one with the same name, are deleted.
    Transform *found = nullptr;
    for (Transform *transform : createTransformPrototypes()) {
        if (!found && transform->name() == name)
            found = transform;
        else
            delete transform;
    }
    return found;
}

// Numbers start at 0, so numberedRows(2, "x") gives {"0", "x"} and {"1", "x"}.
QList<QStringList> numberedRows(int n, const QString &tag)
{
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i)
        rows << QStringList{QString::number(i), tag};
    return rows;
}

} // namespace

// Qt Test finds tests through the private slots, so a new test has to be declared there. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per table
// row and reads its values with QFETCH.
class TestComparisonDialogs : public QObject
{
    Q_OBJECT

private slots:
    void sidesByPosition_data();
    void sidesByPosition();
    void navigationButtons();
    void syncScrolling();
    void swapKeepsKeys();
    void settingsRestored();
    void deletedItem();
    void rerunItem();
    void geometryRestored_data();
    void geometryRestored();
    void overviewStrip();
    void headersTable();
    void exploreKeys();
    void duplicatesRun();
    void duplicatesStop();
    void duplicatesWriteBack_data();
    void duplicatesWriteBack();
    void exploreDuplicatesFromPanel();
    void exploreKeysFromPanel_data();
    void exploreKeysFromPanel();
    void exploreKeysRefused_data();
    void exploreKeysRefused();
    void commandEnabling();
};

void TestComparisonDialogs::sidesByPosition_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<bool>("aLeft");
    // The item further left is also the lower one in these two rows, so ordering by y first would
    // give the wrong side.
    QTest::newRow("a further left") << QPointF(0, 50) << QPointF(100, 0) << true;
    QTest::newRow("b further left") << QPointF(100, 0) << QPointF(0, 50) << false;
    // With equal x the smaller y decides, and the higher item goes on the left.
    QTest::newRow("same x, a higher") << QPointF(10, 0) << QPointF(10, 50) << true;
    QTest::newRow("same x, b higher") << QPointF(10, 50) << QPointF(10, 0) << false;
}

void TestComparisonDialogs::sidesByPosition()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(bool, aLeft);
    ScratchSettings scratch;
    auto first = item({{"1", "x"}}, {"a", "b"}, a);
    auto second = item({{"1", "x"}}, {"a", "b"}, b);
    // The items are always passed as first, second, so where `aLeft` is false the dialog has to
    // reverse the order it was given.
    CompareDatasetsDialog dialog(nullptr, {first.get(), second.get()});
    QCOMPARE(dialog.leftItem(), aLeft ? first.get() : second.get());
    QCOMPARE(dialog.rightItem(), aLeft ? second.get() : first.get());
}

void TestComparisonDialogs::navigationButtons()
{
    ScratchSettings scratch;
    // The two sides differ in a single cell, "y" against "Y" in row 1, column 1. It counts as a
    // difference only because the comparison starts out case sensitive.
    auto left = item({{"1", "x"}, {"2", "y"}, {"3", "z"}}, {"a", "b"}, QPointF(0, 0));
    auto right = item({{"1", "x"}, {"2", "Y"}, {"3", "z"}}, {"a", "b"}, QPointF(100, 0));
    CompareDatasetsDialog dialog(nullptr, {left.get(), right.get()});
    // The window has to be shown for the later isVisible() checks on the strip, because a child of
    // a window that was never shown reports false.
    dialog.show();
    QCOMPARE(dialog.rowDifferencesLabel()->text(), QStringLiteral("1"));
    QCOMPARE(dialog.headerDifferencesLabel()->text(), QStringLiteral("0"));
    // The headers are the same: none is coloured, not even above the differing cell.
    for (int column : {0, 1})
        QCOMPARE(dialog.leftView()
                     ->dataTableModel()
                     ->headerData(column, Qt::Horizontal, Qt::BackgroundRole)
                     .value<QBrush>()
                     .style(),
                 Qt::NoBrush);
    const QList<QToolButton *> buttons = dialog.toolButtons();
    // Top, previous row, previous, next, next row, bottom, swap.
    QVERIFY(buttons.at(3)->isEnabled());
    QVERIFY(buttons.at(4)->isEnabled());
    // From the opening position, "next" has to land exactly on the differing cell, row 1, column
    // 1.
    buttons.at(3)->click();
    QCOMPARE(dialog.leftView()->currentIndex().row(), 1);
    QCOMPARE(dialog.leftView()->currentIndex().column(), 1);
    // Below the last difference only the backward buttons stay enabled.
    dialog.leftView()->setCurrentIndex(dialog.leftView()->dataTableModel()->index(2, 0));
    QVERIFY(!buttons.at(3)->isEnabled());
    QVERIFY(!buttons.at(4)->isEnabled());
    QVERIFY(buttons.at(1)->isEnabled());
    QVERIFY(buttons.at(2)->isEnabled());

    // "Only matches" disables all four and hides the strip and the differing row.
    dialog.showComboBox()->setCurrentIndex(1);
    // Buttons 1 to 4 are the ones that step between differences. Top, bottom and swap are outside
    // this range.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(!buttons.at(i)->isEnabled());
    // The pointer is kept across the filter switches below, so these checks rely on the view
    // keeping the same model object and refilling it.
    const DataTableModel *leftModel = dialog.leftView()->dataTableModel();
    // Rows 0 and 2 match and row 1 does not, so two of the three rows remain on each side.
    QCOMPARE(leftModel->rowCount(), 2);
    QCOMPARE(dialog.rightView()->dataTableModel()->rowCount(), 2);
    // The vertical header keeps the number of the source row: the second visible row is the third
    // row of the data, so it reads "3", not "2".
    QCOMPARE(leftModel->headerData(1, Qt::Vertical).toString(), QStringLiteral("3"));
    QCOMPARE(dialog.rightView()->dataTableModel()->cellText(1, 1), QStringLiteral("z"));
    QVERIFY(!leftModel->rowHasChange(0) && !leftModel->rowHasChange(1));
    QVERIFY(!dialog.overview()->isVisible());
    // Back to "All": every row shows again.
    dialog.showComboBox()->setCurrentIndex(0);
    QCOMPARE(leftModel->rowCount(), 3);
    QCOMPARE(leftModel->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    QVERIFY(dialog.overview()->isVisible());
}

// Horizontal scrolling is synchronised in proportion to each bar's range, because the two sides
// can differ in total width. Vertical scrolling copies the value.
void TestComparisonDialogs::syncScrolling()
{
    ScratchSettings scratch;
    QStringList wide;
    QStringList narrow;
    QList<QStringList> wideRows;
    QList<QStringList> narrowRows;
    // Long names with 30 against 12 columns make both views overflow the 800 pixel dialog and give
    // their horizontal bars different maxima.
    for (int c = 0; c < 30; ++c)
        wide << QStringLiteral("a long column name %1").arg(c);
    for (int c = 0; c < 12; ++c)
        narrow << QStringLiteral("a long column name %1").arg(c);
    for (int r = 0; r < 200; ++r) {
        wideRows << wide;
        narrowRows << narrow;
    }
    auto left = item(wideRows, wide, QPointF(0, 0));
    auto right = item(narrowRows, narrow, QPointF(100, 0));
    CompareDatasetsDialog dialog(nullptr, {left.get(), right.get()});
    dialog.resize(800, 400);
    dialog.show();
    // Scroll ranges depend on the laid-out viewport, so the maxima are read only once the window
    // is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QScrollBar *lh = dialog.leftView()->horizontalScrollBar();
    QScrollBar *rh = dialog.rightView()->horizontalScrollBar();
    QVERIFY(lh->maximum() > 0);
    QVERIFY(rh->maximum() > 0);
    // With equal maxima a plain copy of the value would pass the next check too, so the difference
    // is verified first.
    QVERIFY(lh->maximum() != rh->maximum());
    lh->setValue(lh->maximum() / 3);
    // The product is cut to a whole number. With maxima of 800 and 400, for example, the left bar
    // goes to 266 and the right one to int(0.5 * 266) = 133.
    QCOMPARE(rh->value(), int(double(rh->maximum()) / lh->maximum() * lh->value()));

    QScrollBar *lv = dialog.leftView()->verticalScrollBar();
    QScrollBar *rv = dialog.rightView()->verticalScrollBar();
    // Both sides have 200 rows, so the value 37 is expected unchanged on the right.
    lv->setValue(37);
    QCOMPARE(rv->value(), 37);
    // Unsynchronised views scroll apart; checking the box aligns the right view at once.
    dialog.syncVertScrollCheckBox()->setChecked(false);
    lv->setValue(80);
    QCOMPARE(rv->value(), 37);
    dialog.syncVertScrollCheckBox()->setChecked(true);
    QCOMPARE(rv->value(), 80);
    QVERIFY(dialog.toolButtons().at(0)->isEnabled());
}

void TestComparisonDialogs::swapKeepsKeys()
{
    ScratchSettings scratch;
    // Index 1 compares by key. It is stored before the dialog is constructed, since the dialog
    // takes its starting choices from the settings.
    scratch.settings().setCompareDataByIndex(1);
    auto left = item({{"x", "a"}, {"y", "b"}, {"z", "c"}}, {"v", "k"}, QPointF(0, 0));
    auto right = item({{"b", "y"}, {"a", "x"}}, {"k", "v"}, QPointF(100, 0));
    CompareDatasetsDialog dialog(nullptr, {left.get(), right.get()});
    // Without a key on each side no row is compared: no count is shown.
    QCOMPARE(dialog.rowDifferencesLabel()->text(),
             QStringLiteral("<choose a key column on each side>"));
    // Entry 0 stands for no key, so entry n is column n counted from 1. The key "k" is the second
    // column on the left and the first on the right.
    dialog.leftKeyComboBox()->setCurrentIndex(2);
    QCOMPARE(dialog.rowDifferencesLabel()->text(),
             QStringLiteral("<choose a key column on each side>"));
    dialog.rightKeyComboBox()->setCurrentIndex(1);
    const QString rows = dialog.rowDifferencesLabel()->text();
    const QString headers = dialog.headerDifferencesLabel()->text();
    QCOMPARE(dialog.leftView()->dataTableModel()->rowCount(), 3);
    // Keys a and b pair up, but the columns are in opposite order, so {"x", "a"} meets {"a", "x"}
    // and both cells differ by position. Key c has no partner. That makes 2 + 1 = 3 differing
    // rows.
    QCOMPARE(rows, QStringLiteral("3"));
    // Swap is the last button. Each key choice has to travel with its item, so the indexes 2 and 1
    // become 1 and 2, while both difference counts stay as they were.
    dialog.toolButtons().last()->click();
    QCOMPARE(dialog.leftItem(), right.get());
    QCOMPARE(dialog.leftKeyComboBox()->currentIndex(), 1);
    QCOMPARE(dialog.rightKeyComboBox()->currentIndex(), 2);
    QCOMPARE(dialog.rowDifferencesLabel()->text(), rows);
    QCOMPARE(dialog.headerDifferencesLabel()->text(), headers);
}

void TestComparisonDialogs::settingsRestored()
{
    ScratchSettings scratch;
    auto left = item({{"1"}}, {"a"}, QPointF(0, 0));
    auto right = item({{"1"}}, {"a"}, QPointF(100, 0));
    {
        // The inner scope destroys this dialog before the next one is built, so by then its
        // choices have to be in the settings. Each value set here is meant to differ from the
        // starting one.
        CompareDatasetsDialog dialog(nullptr, {left.get(), right.get()});
        dialog.compareByComboBox()->setCurrentIndex(1);
        dialog.showComboBox()->setCurrentIndex(2);
        dialog.sortByKeyCheckBox()->setChecked(true);
        dialog.caseSensitiveCheckBox()->setChecked(false);
        dialog.syncHorizScrollCheckBox()->setChecked(false);
        dialog.onChangeColor(QColor(10, 20, 30));
    }
    CompareDatasetsDialog dialog(nullptr, {left.get(), right.get()});
    QCOMPARE(dialog.compareByComboBox()->currentIndex(), 1);
    QCOMPARE(dialog.showComboBox()->currentIndex(), 2);
    QVERIFY(dialog.sortByKeyCheckBox()->isChecked());
    QVERIFY(!dialog.caseSensitiveCheckBox()->isChecked());
    QVERIFY(dialog.syncVertScrollCheckBox()->isChecked());
    QVERIFY(!dialog.syncHorizScrollCheckBox()->isChecked());
    QCOMPARE(dialog.overview()->color(), QColor(10, 20, 30));

    // Stored values out of range read as defaults.
    scratch.settings().setCompareDataByIndex(7);
    scratch.settings().setCompareDataShowIndex(-3);
    CompareDatasetsDialog reopened(nullptr, {left.get(), right.get()});
    QCOMPARE(reopened.compareByComboBox()->currentIndex(), 0);
    QCOMPARE(reopened.showComboBox()->currentIndex(), 0);
}

void TestComparisonDialogs::deletedItem()
{
    ScratchSettings scratch;
    auto left = item({{"1"}, {"2"}}, {"a"}, QPointF(0, 0));
    auto right = item({{"1"}}, {"a"}, QPointF(100, 0));
    CompareDatasetsDialog dialog(nullptr, {left.get(), right.get()});
    QCOMPARE(dialog.leftView()->dataTableModel()->rowCount(), 2);
    // The item is destroyed while the dialog is still open. The dialog has to notice and report a
    // null right item instead of keeping the old pointer.
    right.reset();
    // Changing the filter forces a new comparison, now with nothing on the right. Row "1", which
    // matched before, then counts as different too, so the label goes from 1 to 2 and both left
    // rows stay visible under "only differences".
    dialog.showComboBox()->setCurrentIndex(2);
    QCOMPARE(dialog.rightItem(), nullptr);
    QCOMPARE(dialog.leftView()->dataTableModel()->rowCount(), 2);
    QCOMPARE(dialog.rowDifferencesLabel()->text(), QStringLiteral("2"));
}

// A show filter switch after an item ran again compares the new data, not the last rows.
void TestComparisonDialogs::rerunItem()
{
    ScratchSettings scratch;
    auto left = item({{"1", "x"}, {"2", "y"}}, {"a", "b"}, QPointF(0, 0));
    auto right = item({{"1", "x"}, {"2", "y"}}, {"a", "b"}, QPointF(100, 0));
    CompareDatasetsDialog dialog(nullptr, {left.get(), right.get()});
    QCOMPARE(dialog.rowDifferencesLabel()->text(), QStringLiteral("0"));
    // New data, a status of to do and a fresh run stand for an item that was executed again behind
    // the open dialog. The dialog gets no explicit refresh call.
    right->setData({"a", "b"}, {{"1", "x"}, {"2", "Y"}});
    right->setStatus(StatusToDo, false);
    right->process(false, false);
    // The filter change alone has to pick up the new rows. Only the second row differs now, "y"
    // against "Y", so one row is left and its header still shows source row number 2.
    dialog.showComboBox()->setCurrentIndex(2);
    QCOMPARE(dialog.rowDifferencesLabel()->text(), QStringLiteral("1"));
    const DataTableModel *model = dialog.rightView()->dataTableModel();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->cellText(0, 1), QStringLiteral("Y"));
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("2"));
}

void TestComparisonDialogs::geometryRestored_data()
{
    QTest::addColumn<int>("kind"); // 0 compare data, 1 headers, 2 keys, 3 duplicates
    QTest::newRow("Compare Data") << 0;
    QTest::newRow("Compare Headers") << 1;
    QTest::newRow("Explore Keys") << 2;
    QTest::newRow("Explore Duplicates") << 3;
}

// Each dialog reopens at the size it was left at.
void TestComparisonDialogs::geometryRestored()
{
    QFETCH(int, kind);
    ScratchSettings scratch;
    auto a = item({{"1", "x"}}, {"a", "b"}, QPointF(0, 0));
    auto b = item({{"1", "y"}}, {"a", "b"}, QPointF(100, 0));
    const Dataset input = makeDataset({{"a", "1"}, {"a", "2"}}, {"name", "n"});
    // Both calls build the dialog from the same arguments, so a size that carries over can only
    // come from what the first one stored.
    const auto open = [&]() -> std::unique_ptr<QDialog> {
        switch (kind) {
        case 0:
            return std::make_unique<CompareDatasetsDialog>(nullptr,
                                                           QList<Node *>{a.get(), b.get()});
        case 1:
            return std::make_unique<CompareHeadersDialog>(nullptr, QList<Node *>{a.get(), b.get()});
        case 2:
            return std::make_unique<ExploreKeysDialog>(nullptr, a.get(), 1, b.get(), 1, true);
        default:
            return std::make_unique<ExploreDuplicatesDialog>(
                nullptr, input, QList<ColumnNumber>{ColumnNumber(1)}, 100, true, false, false);
        }
    };
    QSize left;
    {
        std::unique_ptr<QDialog> dialog = open();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The target is made smaller than the dialog's own opening size. A dialog that ignored the
        // stored size would then reopen at a different one and fail.
        left = dialog->size() - QSize(37, 23);
        dialog->resize(left);
        // The window system may apply a resize late, so the comparison is retried until it holds
        // or times out.
        QTRY_COMPARE(dialog->size(), left);
    }
    std::unique_ptr<QDialog> reopened = open();
    // The reopened dialog is never shown, so the size has to be restored during construction.
    QCOMPARE(reopened->size(), left);
}

void TestComparisonDialogs::overviewStrip()
{
    ScratchSettings scratch;
    // The view receives the address of this local, so `data` is declared first and outlives it.
    Dataset data = makeDataset(numberedRows(100, "x"), {"n", "t"});
    DataTableView view(nullptr, false);
    view.setDataset(&data, nullptr, nullptr);
    DiffsOverview strip(nullptr);
    // With 100 rows in 101 pixels, row n is expected at pixel n, which lets the checks below
    // address rows 50 and 51 by their y coordinate.
    strip.resize(30, 101);
    strip.setView(&view);
    strip.setColor(Qt::red);
    // Without differences the picture is background only.
    QImage image = strip.pixmap().toImage();
    QVERIFY(image.pixelColor(5, 50) != QColor(Qt::red));
    // One change is marked with column -1, which names no cell, and one on column 1. The strip has
    // to paint both.
    view.dataTableModel()->markChanged(50, -1);
    view.dataTableModel()->markChanged(51, 1);
    // The marks are set directly on the model, so the strip is told to rebuild its picture before
    // the pixels are read. Pixel 53 lies past both marks and has to stay background.
    strip.updatePixmap();
    image = strip.pixmap().toImage();
    QCOMPARE(image.pixelColor(5, 50), QColor(Qt::red));
    QCOMPARE(image.pixelColor(5, 51), QColor(Qt::red));
    QVERIFY(image.pixelColor(5, 53) != QColor(Qt::red));

    // No rows, or a one-pixel strip: nothing divides by zero, nothing scrolls.
    Dataset empty;
    DataTableView emptyView(nullptr, false);
    emptyView.setDataset(&empty, nullptr, nullptr);
    DiffsOverview emptyStrip(nullptr);
    emptyStrip.setView(&emptyView);
    // Heights of 1 and 0 test the degenerate strip, and 50 tests a normal strip that has no rows
    // to map.
    for (int height : {1, 0, 50}) {
        emptyStrip.resize(30, height);
        emptyStrip.setColor(Qt::red);
        QVERIFY(emptyStrip.visibleWindow().isNull());
        emptyStrip.scrollToY(10);
        // A QImage of height 0 is null and cannot be painted on, so the target is at least one
        // pixel high.
        QImage shot(30, std::max(height, 1), QImage::Format_ARGB32);
        emptyStrip.render(&shot);
    }
    // The reverse case: the view has 100 rows, but the strip has only one pixel to map them to.
    strip.resize(30, 1);
    strip.updatePixmap();
    strip.scrollToY(0);
    QImage shot(30, 1, QImage::Format_ARGB32);
    strip.render(&shot);
}

void TestComparisonDialogs::headersTable()
{
    ScratchSettings scratch;
    auto a = item({{"1", "2", "3"}}, {"a", "b", "c"});
    auto b = item({{"1", "2", "3"}}, {"b", "a", "c"});
    auto c = item({{"1", "2"}}, {"a", "b"});
    // The table has one leading column plus one per item, 1 + 3 = 4, and one row per header
    // position plus the count row, 3 + 1 = 4. By position the headers read a, b, a, then b, a, b,
    // then c, c and nothing, so no row agrees across all three items.
    CompareHeadersDialog dialog(nullptr, {a.get(), b.get(), c.get()});
    QCOMPARE(dialog.tableWidget()->columnCount(), 4);
    QCOMPARE(dialog.tableWidget()->rowCount(), 4);
    QCOMPARE(dialog.sameLabel()->text(), QStringLiteral("3"));
    QCOMPARE(dialog.tableWidget()->item(3, 0)->text(), QStringLiteral("Column Count"));
    // The narrower item's empty cell is hatched.
    QCOMPARE(dialog.tableWidget()->item(2, 3)->background().style(), Qt::BDiagPattern);
    QCOMPARE(dialog.tableWidget()->item(2, 1)->background().style(), Qt::SolidPattern);
    // This filter hides the first header row, which reads a, b, a, and also the count row, which
    // reads 3, 3, 2.
    dialog.showCombo()->setCurrentIndex(1);
    QCOMPARE(dialog.tableWidget()->isRowHidden(0), true);
    QCOMPARE(dialog.tableWidget()->isRowHidden(3), true);
    // Matching by name lines up equal headers whatever their position. Row 2 is then "c", which
    // the third item lacks, so its cell is empty.
    dialog.byCombo()->setCurrentIndex(1);
    QCOMPARE(dialog.tableWidget()->item(0, 1)->text(), QStringLiteral("a"));
    QCOMPARE(dialog.tableWidget()->item(2, 3)->text(), QString());
}

void TestComparisonDialogs::exploreKeys()
{
    ScratchSettings scratch;
    auto top = item({{"a"}, {"a"}, {"b"}, {"<i>x</i>"}}, {"k"});
    auto bottom = item({{"a"}, {"c"}}, {"k"});
    ExploreKeysDialog dialog(nullptr, top.get(), 1, bottom.get(), 1, true);
    // The distinct keys of both sides share one table: "<i>x</i>", a, b and c. The markup key
    // comes first, which puts "a" in row 1.
    QCOMPARE(dialog.keysTable()->rowCount(), 4);
    // A repeated key carries its count, so "a" shows as "a (2)" for the top input and without a
    // count for the bottom one.
    QCOMPARE(dialog.keysTable()->item(1, 0)->text(), QStringLiteral("a (2)"));
    QCOMPARE(dialog.keysTable()->item(1, 1)->text(), QStringLiteral("a"));
    // Key texts reach tool tips as text, not markup.
    QVERIFY(dialog.keysTable()->item(0, 0)->toolTip().contains(QStringLiteral("&lt;i&gt;")));
    QVERIFY(dialog.keyResultsLabel()->text().startsWith(QStringLiteral("1 key(s) in both, ")));
    QCOMPARE(dialog.topDuplicatesTable()->rowCount(), 1);
    // This filter keeps the keys found on both sides, which is only "a".
    dialog.showMatchesComboBox()->setCurrentIndex(1);
    QCOMPARE(dialog.keysTable()->rowCount(), 1);
    // Zero is plain text, while a count above zero is wrapped in colour markup.
    QCOMPARE(ExploreKeysDialog::countText(0), QStringLiteral("0"));
    QVERIFY(ExploreKeysDialog::countText(3).contains(QStringLiteral("#aa0000")));

    // A key index beyond the columns opens at "<None selected>" with hidden results.
    ExploreKeysDialog beyond(nullptr, top.get(), 9, bottom.get(), 1, true);
    QCOMPARE(beyond.topKeyIndex(), 0);
    QCOMPARE(beyond.keysTable()->rowCount(), 0);
    QVERIFY(beyond.keyResultsLabel()->text().isEmpty());

    // The count column sorts numerically.
    QTableWidget table(2, 1);
    // The table takes ownership of the items. As text "10" sorts before "9", and "10" starts out
    // in the first row, so the order only changes if the values are compared as numbers.
    table.setItem(0, 0, new NumericSortableTableWidgetItem(QStringLiteral("10")));
    table.setItem(1, 0, new NumericSortableTableWidgetItem(QStringLiteral("9")));
    table.sortItems(0, Qt::AscendingOrder);
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("9"));
}

void TestComparisonDialogs::duplicatesRun()
{
    ScratchSettings scratch;
    const Dataset input =
        makeDataset({{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "4"}, {"a", "5"}}, {"name", "n"});
    ExploreDuplicatesDialog dialog(nullptr, input, {ColumnNumber(1)}, 100, true, false, false);
    QCOMPARE(dialog.matchComboBox()->currentIndex(), 0);
    // A closeness of 100 was passed for exact matching, yet the hidden spin box holds 80, ready
    // for a switch to fuzzy.
    QCOMPARE(dialog.fuzzySpinBox()->value(), 80);
    // isHidden() is used because this dialog is never shown, and isVisible() would then be false
    // for every child.
    QVERIFY(dialog.fuzzySpinBox()->isHidden());
    QVERIFY(!dialog.nextButton()->isEnabled());
    dialog.runButton()->click();
    const Dataset &working = dialog.workingDataset();
    QCOMPARE(working.rowCount(), 5);
    // The two input columns come first and the run adds five more, at indexes 2 to 6.
    QCOMPARE(working.columnCount(), 7);
    // Exact: one closeness row (100%) counting the duplicate rows.
    QCOMPARE(dialog.percentageTable()->rowCount(), 1);
    // "a" occurs three times. One of them counts as the original, which leaves 2 duplicate rows.
    QCOMPARE(dialog.percentageTable()->item(0, 1)->text(), QStringLiteral("2"));
    QVERIFY(dialog.infoLabel()->text().contains(QStringLiteral("&lt;0.1 seconds")));
    QVERIFY(dialog.nextButton()->isEnabled());

    // Hiding unchecked columns never hides the added ones.
    dialog.hideUncheckedColumnsCheckBox()->setChecked(true);
    QVERIFY(!dialog.tableView()->isColumnHidden(0));
    QVERIFY(dialog.tableView()->isColumnHidden(1));
    for (int c = 2; c < 7; ++c)
        QVERIFY(!dialog.tableView()->isColumnHidden(c));
    // Rows whose "Duplicates" is 0 hide.
    dialog.hideNonDupeRowsCheckBox()->setChecked(true);
    // The rows are counted so that the loop cannot pass without testing anything: at least one row
    // must have a "Duplicates" value of 0 and be hidden.
    int hidden = 0;
    for (int r = 0; r < working.rowCount(); ++r) {
        const bool zero = working.cell(RowIndex(r), ColumnIndex(6)) == QLatin1String("0");
        QCOMPARE(dialog.tableView()->isRowHidden(r), zero);
        hidden += zero ? 1 : 0;
    }
    QVERIFY(hidden > 0);

    // Unchecking every column disables Run; the read-back is 1-based.
    QCOMPARE(dialog.checkedColumns(), QList<ColumnNumber>{ColumnNumber(1)});
    dialog.columnsWidget()->setCheckedColumns({});
    QVERIFY(!dialog.runButton()->isEnabled());
    // Choosing fuzzy matching has to reveal the closeness spin box.
    dialog.matchComboBox()->setCurrentIndex(1);
    QVERIFY(!dialog.fuzzySpinBox()->isHidden());
}

void TestComparisonDialogs::duplicatesStop()
{
    ScratchSettings scratch;
    QList<QStringList> rows;
    // The names are all different, and there are enough of them for the run to report progress
    // before it finishes.
    for (int i = 0; i < 3000; ++i)
        rows << QStringList{QStringLiteral("name number %1").arg(i)};
    const Dataset input = makeDataset(rows, {"name"});
    ExploreDuplicatesDialog dialog(nullptr, input, {ColumnNumber(1)}, 60, false, false, false);
    int reports = 0;
    // The progress object arrives with runStarted, so the connection to its reports is made there,
    // before the first one is sent.
    connect(&dialog, &ExploreDuplicatesDialog::runStarted, this, [&](DedupeProgress *progress) {
        connect(progress, QOverload<double, int, int>::of(&DedupeProgress::processed), this, [&] {
            // Stop is clicked from inside the run, while the Run click below has not yet returned.
            // Only the first report does it; later ones just raise the count.
            if (++reports == 1)
                dialog.stopButton()->click();
        });
    });
    dialog.runButton()->click();
    QVERIFY(reports >= 1);
    QVERIFY(!dialog.isRunning());
    // A stopped run leaves no rows behind, not even partial ones, and the buttons return to their
    // idle state.
    QCOMPARE(dialog.workingDataset().rowCount(), 0);
    QVERIFY(dialog.infoLabel()->text().contains(QStringLiteral("stopped by user")));
    QVERIFY(!dialog.stopButton()->isEnabled());
    QVERIFY(dialog.runButton()->isEnabled());

    // The next run starts unstopped.
    const Dataset small = makeDataset({{"a"}, {"a"}}, {"name"});
    ExploreDuplicatesDialog second(nullptr, small, {ColumnNumber(1)}, 100, true, false, false);
    second.runButton()->click();
    QCOMPARE(second.workingDataset().rowCount(), 2);
    QVERIFY(!second.infoLabel()->text().contains(QStringLiteral("stopped")));
}

void TestComparisonDialogs::duplicatesWriteBack_data()
{
    QTest::addColumn<int>("passedMatch");
    QTest::addColumn<int>("fuzziness");
    QTest::addColumn<int>("chosenMatch");
    QTest::addColumn<int>("chosenCloseness");
    QTest::addColumn<bool>("chosenCase");
    QTest::addColumn<QList<int>>("chosenColumns");
    // columns, match type, closeness, case sensitive
    QTest::addColumn<QList<bool>>("written");

    // The option holds 70 while the explorer shows 80. Matching stays exact, so the closeness has
    // no effect and must not overwrite the 70.
    QTest::newRow("unchanged exact")
        << 0 << 70 << 0 << 80 << false << QList<int>{1} << QList<bool>{false, false, false, false};
    QTest::newRow("unchanged fuzzy")
        << 1 << 70 << 1 << 70 << false << QList<int>{1} << QList<bool>{false, false, false, false};
    // Fuzzy stays chosen and 70 becomes 85, so the closeness alone is written.
    QTest::newRow("closeness changed")
        << 1 << 70 << 1 << 85 << false << QList<int>{1} << QList<bool>{false, false, true, false};
    // Switching to fuzzy makes the closeness count, so 80 is written over 70 together with the
    // match type.
    QTest::newRow("fuzzy chosen") << 0 << 70 << 1 << 80 << false << QList<int>{1}
                                  << QList<bool>{false, true, true, false};
    // The columns change from {1} to {2, 1} and the match type and case change as well. The 85 is
    // not written, because exact matching makes no use of it.
    QTest::newRow("exact chosen") << 1 << 70 << 0 << 85 << true << QList<int>{2, 1}
                                  << QList<bool>{true, true, false, true};
}

void TestComparisonDialogs::duplicatesWriteBack()
{
    QFETCH(int, passedMatch);
    QFETCH(int, fuzziness);
    QFETCH(int, chosenMatch);
    QFETCH(int, chosenCloseness);
    QFETCH(bool, chosenCase);
    QFETCH(QList<int>, chosenColumns);
    QFETCH(QList<bool>, written);
    DedupeChoices passed;
    passed.columns = {ColumnNumber(1)};
    passed.matchType = passedMatch;
    // Exact matching is passed on as a closeness of 100, which hides the option's own number. That
    // is why dedupeWriteBack also receives `fuzziness` separately.
    passed.closeness = passedMatch == 0 ? 100 : fuzziness;
    // Starting from a copy keeps the fields that the table does not cover equal to the passed
    // ones, so their write-back flags have to stay false below.
    DedupeChoices chosen = passed;
    chosen.matchType = chosenMatch;
    chosen.closeness = chosenCloseness;
    chosen.caseSensitive = chosenCase;
    chosen.columns.clear();
    for (int column : chosenColumns)
        chosen.columns << ColumnNumber(column);
    const DedupeWriteBack result = dedupeWriteBack(passed, fuzziness, chosen);
    // The extra parentheses keep the commas in the braces from being read as further macro
    // arguments.
    QCOMPARE(
        (QList<bool>{result.columns, result.matchType, result.closeness, result.caseSensitive}),
        written);
    QVERIFY(!result.ignoreSpaces);
    QVERIFY(!result.ignorePunctuation);
}

// OK in the explorer writes the checked columns into the option and leaves the closeness
// the user set alone while exact matching stays chosen.
void TestComparisonDialogs::exploreDuplicatesFromPanel()
{
    ScratchSettings scratch;
    AutoRunHooks hooks;
    SceneFixture scene;
    StubItem *source = scene.add(new StubItem(QStringLiteral("source"), true), 0, 0);
    source->setData({"name", "city"}, {{"a", "x"}, {"b", "x"}, {"a", "y"}});
    Transform *transform = new TransformDedupe;
    transform->createParameters({source}, false);
    TransformNode *dedupe = scene.add(new TransformNode(transform), 240, 0);
    scene.link(source, dedupe);
    // The chain is run before the pane shows the node, so the transform has its input rows by the
    // time the explorer is opened.
    scene.runAll();
    ItemPane pane;
    pane.resize(700, 700);
    pane.setSelectedItems({dedupe});
    auto *panel = qobject_cast<TransformItemWidget *>(pane.itemWidget());
    QVERIFY(panel);
    // The panel of this transform offers Explore Duplicates and has no Explore Keys button at all.
    QVERIFY(panel->exploreDuplicatesButton());
    QVERIFY(!panel->exploreDuplicatesButton()->isHidden());
    QVERIFY(!panel->exploreKeysButton());
    auto *fuzziness =
        dynamic_cast<IntParameterWidget *>(panel->findEditor(transform->fuzzinessName()));
    auto *columns = dynamic_cast<MultipleColumnsParameterWidget *>(
        panel->findEditor(transform->dedupeColumnsName()));
    QVERIFY(fuzziness);
    QVERIFY(columns);
    // An unusual value, so a write-back of the explorer's closeness would show up in the last
    // check.
    fuzziness->setValue(65);

    bool seen = false;
    // Queued before the click, because the click does not return until the dialog closes. The
    // timer fires inside the dialog's own event loop, and `seen` proves that it found the dialog.
    QTimer::singleShot(0, [&seen] {
        auto *dialog = qobject_cast<ExploreDuplicatesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        QCOMPARE(dialog->matchComboBox()->currentIndex(), 0);
        // ColumnIndex counts from 0, so this checks "city" in place of the key the transform had.
        dialog->columnsWidget()->setCheckedColumns({ColumnIndex(1)});
        dialog->accept();
    });
    panel->exploreDuplicatesButton()->click();
    QVERIFY(seen);
    QCOMPARE(columns->checkedColumns(), QList<ColumnIndex>{ColumnIndex(1)});
    // The qualified call reads the number from the spin box base class.
    QCOMPARE(fuzziness->QSpinBox::value(), 65);
}

void TestComparisonDialogs::exploreKeysFromPanel_data()
{
    QTest::addColumn<QString>("transformName");
    // The four transforms run through the same test body, so each has to offer both key options
    // and the case option under the names it reports.
    for (const char *name : {"Join", "Intersect", "Subtract", "Lookup"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The explore row of each key transform opens Explore Keys on both inputs with the current
// keys and case, and OK writes back what changed.
void TestComparisonDialogs::exploreKeysFromPanel()
{
    QFETCH(QString, transformName);
    ScratchSettings scratch;
    AutoRunHooks hooks;
    SceneFixture scene;
    StubItem *top = scene.add(new StubItem(QStringLiteral("top"), true), 0, 0);
    // The two inputs hold the same columns in opposite order, so equal key indexes pick different
    // columns.
    top->setData({"id", "name"}, {{"1", "a"}, {"2", "b"}});
    StubItem *bottom = scene.add(new StubItem(QStringLiteral("bottom"), true), 0, 150);
    bottom->setData({"name", "id"}, {{"a", "1"}, {"c", "3"}});
    // The prototype is handed on to the node below. A null result means that the name is not
    // registered, so it is checked before use.
    Transform *transform = prototype(transformName);
    QVERIFY(transform);
    transform->createParameters({top, bottom}, false);
    TransformNode *node = scene.add(new TransformNode(transform), 240, 60);
    scene.link(top, node);
    scene.link(bottom, node);
    scene.runAll();
    ItemPane pane;
    pane.resize(700, 900);
    pane.setSelectedItems({node});
    auto *panel = qobject_cast<TransformItemWidget *>(pane.itemWidget());
    QVERIFY(panel);
    QVERIFY(panel->exploreKeysButton());
    QVERIFY(!panel->exploreKeysButton()->isHidden());
    QVERIFY(!panel->exploreDuplicatesButton());
    auto *key1 = dynamic_cast<SingleColumnFilteredParameterWidget *>(
        panel->findEditor(transform->keyColumn1Name()));
    auto *key2 = dynamic_cast<SingleColumnFilteredParameterWidget *>(
        panel->findEditor(transform->keyColumn2Name()));
    auto *caseBox =
        dynamic_cast<BoolParameterWidget *>(panel->findEditor(transform->caseSensitiveName()));
    QVERIFY(key1);
    QVERIFY(key2);
    QVERIFY(caseBox);
    // Index 1 is the first column on each side: "id" on top and "name" at the bottom.
    key1->setCurrentIndex(1);
    key2->setCurrentIndex(1);
    // The case setting is read instead of assumed, so the test holds whatever default each
    // transform has.
    const bool caseBefore = caseBox->isChecked();

    bool seen = false;
    QString message;
    // Set up before the click that blocks. The lambda may capture locals by reference because the
    // click returns only after the window has been closed.
    actOnNextModal([&](QWidget *modal) {
        // A message box here would mean that the command refused. Its text is kept and the box
        // dismissed, so the test ends with the reason instead of hanging.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            message = box->text();
            box->accept();
            return;
        }
        auto *dialog = qobject_cast<ExploreKeysDialog *>(modal);
        if (!dialog) {
            // The window is null when the wait ran out. An unexpected window is closed so that the
            // blocked click can return.
            if (modal)
                modal->close();
            return;
        }
        seen = true;
        QCOMPARE(dialog->topKeyIndex(), 1);
        QCOMPARE(dialog->bottomKeyIndex(), 1);
        QCOMPARE(dialog->caseSensitive(), caseBefore);
        // "name" on both sides: a in both, b top only, c bottom only.
        QVERIFY(dialog->keyResultsLabel()->text().startsWith(QStringLiteral("0 key(s) in both")));
        // Entry 2 switches the bottom key from "name" to "id". The top ids 1 and 2 had nothing in
        // common with a and c, but against 1 and 3 they share the key 1.
        dialog->bottomColumnComboBox()->setCurrentIndex(2);
        QVERIFY(dialog->keyResultsLabel()->text().startsWith(QStringLiteral("1 key(s) in both")));
        dialog->caseSensitiveCheckBox()->setChecked(!caseBefore);
        dialog->accept();
    });
    panel->exploreKeysButton()->click();
    // Compared before `seen`, so a refusal fails with its message text instead of a bare false.
    QCOMPARE(message, QString());
    QVERIFY(seen);
    // The top key was left alone in the dialog and keeps its index, while the bottom key and the
    // case box take over the dialog's values.
    QCOMPARE(key1->currentIndex(), 1);
    QCOMPARE(key2->currentIndex(), 2);
    QCOMPARE(caseBox->isChecked(), !caseBefore);
}

void TestComparisonDialogs::exploreKeysRefused_data()
{
    QTest::addColumn<int>("inputs");
    QTest::newRow("one input") << 1;
    QTest::newRow("three inputs") << 3;
}

// Without exactly two inputs Explore Keys warns and opens nothing.
void TestComparisonDialogs::exploreKeysRefused()
{
    QFETCH(int, inputs);
    ScratchSettings scratch;
    AutoRunHooks hooks;
    SceneFixture scene;
    QList<Node *> sources;
    for (int i = 0; i < inputs; ++i) {
        auto *source = scene.add(new StubItem(QStringLiteral("s%1").arg(i), true), 0, 150 * i);
        source->setData({"id"}, {{"1"}});
        sources << source;
    }
    Transform *transform = prototype(QStringLiteral("Join"));
    // At most two inputs go into the parameters, while the loop below links all of them. In the
    // three-input case the third is therefore only a link.
    transform->createParameters(sourceItems(sources.mid(0, 2)), false);
    TransformNode *node = scene.add(new TransformNode(transform), 240, 60);
    for (Node *source : sources)
        scene.link(source, node);
    // Confirms the setup: the node really has one or three inputs before the refusal is tested.
    QCOMPARE(node->upstreamNodes(true).size(), inputs);
    ItemPane pane;
    pane.resize(700, 900);
    pane.setSelectedItems({node});
    auto *panel = qobject_cast<TransformItemWidget *>(pane.itemWidget());
    QVERIFY(panel);
    QVERIFY(panel->exploreKeysButton());

    QString warning;
    bool dialogOpened = false;
    // Has to be queued first, since the warning box blocks onExploreKeys() until it is accepted.
    // If an explorer opened instead, it is noted and closed.
    actOnNextModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            warning = box->text();
            box->accept();
        } else if (modal) {
            dialogOpened = true;
            modal->close();
        }
    });
    // The button is disabled while the item cannot run; the command itself still refuses.
    panel->onExploreKeys();
    QCOMPARE(warning, QStringLiteral("2 inputs are required to explore keys."));
    QVERIFY(!dialogOpened);
}

void TestComparisonDialogs::commandEnabling()
{
    ScratchSettings scratch;
    GraphScene scene;
    auto a = item({{"1"}}, {"a"});
    auto b = item({{"1"}}, {"a"});
    auto c = item({{"1"}}, {"a"});
    // addItem() makes the scene the owner although the unique_ptrs still hold the items, so the
    // loop at the end takes them out again before the pointers free them.
    for (StubItem *node : {a.get(), b.get(), c.get()})
        scene.addItem(node);
    a->setSelected(true);
    // One selected item is too few for both commands, and two satisfy both.
    QVERIFY(!scene.canCompareDatasets());
    QVERIFY(!scene.canCompareHeaders());
    b->setSelected(true);
    QVERIFY(scene.canCompareDatasets());
    QVERIFY(scene.canCompareHeaders());
    c->setSelected(true);
    // With three items only the header comparison remains, since comparing data needs exactly two.
    QVERIFY(!scene.canCompareDatasets());
    QVERIFY(scene.canCompareHeaders());
    // One selected item that is not finished is enough to disable the header comparison.
    c->setStatus(StatusToDo, false);
    QVERIFY(!scene.canCompareHeaders());
    for (StubItem *node : {a.get(), b.get(), c.get()})
        scene.removeItem(node);
}

// Generates main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestComparisonDialogs)
#include "tst_comparisondialogs.moc"
