/*
 * Checks the widget that counts the characters of each dataset column by class, with one table row
 * per class and one table column per dataset column. Each test wraps a small dataset in a
 * StubItem, marks it done where a result is wanted, builds the widget on it and waits until it is
 * shown, because the table is filled only then. The checks then read the table, the tool tips or
 * the clipboard. The item is declared before the widget so that it outlives it. Both the scratch
 * settings and the clipboard are shared by the tests, and the clipboard is emptied before each
 * one.
 */
#include "views/charswidget.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/samplingcombobox.h"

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
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace
{

// The counts of the shown class rows of one column, as "Class count".
QStringList shownCounts(QTableWidget *table, int column)
{
    // Reads the table as the user sees it, so classes whose rows are hidden do not appear in the
    // result.
    QStringList counts;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->isRowHidden(r))
            continue;
        QTableWidgetItem *item = table->item(r, column);
        // A cell without an item gives the class name and a trailing space, so it can't pass for a
        // count of 0.
        counts << table->verticalHeaderItem(r)->text() + QLatin1Char(' ') +
                      (item ? item->text() : QString());
    }
    return counts;
}

// Finds a class by its header text, hidden rows included. The callers pass the result straight to
// item(), which returns null for row -1, so they must name a class the table has.
int classRow(QTableWidget *table, const QString &name)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->verticalHeaderItem(r)->text() == name)
            return r;
    return -1;
}

} // namespace

class TestCharsWidget : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so text found on the clipboard was copied by
    // the running test.
    void init() { QApplication::clipboard()->clear(); }
    void countsExample();
    void computesOnlyWhenShown();
    void unfinishedAndEmptyItems();
    void filterAndCopyIncludeHiddenColumns();
    void largeCopyAsksFirst_data();
    void largeCopyAsksFirst();
    void toolTipEscapesAndCutsCells();
    void deletedDuringPendingEvents();

private:
    // Created with the test object, so it is in place before the first widget and lasts until
    // after the last.
    ScratchSettings m_settings;
};

// The cells "a b" and "C,d" hold six characters: a, b and d are lowercase, C is uppercase, and a
// space and a comma remain.
void TestCharsWidget::countsExample()
{
    StubItem item(makeDataset({{"a b"}, {"C,d"}}, {"text"}));
    // The status has to be set before the widget is shown: an item that is not done gives an empty
    // table, see unfinishedAndEmptyItems().
    item.setStatus(StatusDone, false);
    CharsWidget widget(nullptr, &item);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTableWidget *table = widget.table();
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("text"));
    // Classes overlap, so the counts add up to 8 for 6 characters: the comma is also punctuation
    // and the space is also whitespace.
    QCOMPARE(shownCounts(table, 0), QStringList({"Uppercase 1", "Lowercase 3", "Punctuation 1",
                                                 "Comma 1", "Whitespace 1", "Space 1"}));
    const QTableWidgetItem *lower = table->item(classRow(table, QStringLiteral("Lowercase")), 0);
    // This role holds the share of the class as a fraction and not as a percentage: 3 of 6 is 0.5.
    QCOMPARE(lower->data(Qt::UserRole + 1).toDouble(), 0.5);
    QCOMPARE(lower->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // The tool tip is HTML. Reading it through a document compares the text the user sees,
    // whatever tags are used, with non-breaking spaces turned into plain ones.
    QTextDocument doc;
    doc.setHtml(lower->toolTip());
    QCOMPARE(doc.toPlainText().replace(QChar(0xa0), QLatin1Char(' ')),
             QStringLiteral("3 Lowercase character(s) out of 6 character(s)\nsampled from all "
                            "row(s) in column 'text' (50% of all).\nExample(s):\nRow 1: a b\n"
                            "Row 2: C,d"));
}

// Filling is put off while the tab is hidden; fillCount() shows how often it really ran.
void TestCharsWidget::computesOnlyWhenShown()
{
    StubItem item(makeDataset({{"x", "y"}}, {"one", "two"}));
    item.setStatus(StatusDone, false);
    QTabWidget tabs;
    auto *other = new QWidget;
    // The tab widget becomes the owner. It is declared after the item and so is destroyed first,
    // taking this widget with it while the item still exists.
    auto *widget = new CharsWidget(nullptr, &item);
    tabs.addTab(other, QStringLiteral("Data"));
    tabs.addTab(widget, QStringLiteral("Characters"));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // Two requests while hidden are remembered as one: nothing is filled now, and showing the tab
    // fills once.
    widget->setNeedsUpdate(true);
    widget->setNeedsUpdate(true);
    QCOMPARE(widget->fillCount(), 0);
    QVERIFY(widget->needsUpdate());
    tabs.setCurrentIndex(1);
    // The fill happens within the tab switch, so no events need to be processed before the check.
    QCOMPARE(widget->fillCount(), 1);
    QVERIFY(!widget->needsUpdate());
    // A refresh while shown fills again at once; switching away and back does not.
    widget->setNeedsUpdate(true);
    QCOMPARE(widget->fillCount(), 2);
    tabs.setCurrentIndex(0);
    tabs.setCurrentIndex(1);
    QCOMPARE(widget->fillCount(), 2);
}

void TestCharsWidget::unfinishedAndEmptyItems()
{
    // Never marked done, so the table has neither rows nor columns.
    StubItem unfinished;
    CharsWidget first(nullptr, &unfinished);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QCOMPARE(first.table()->columnCount(), 0);
    QCOMPARE(first.table()->rowCount(), 0);

    // A finished item without rows still has its columns, but no class is shown for them.
    StubItem noRows(makeDataset({}, {"a", "b"}));

    noRows.setStatus(StatusDone, false);
    CharsWidget second(nullptr, &noRows);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.table()->columnCount(), 2);
    QCOMPARE(shownCounts(second.table(), 0), QStringList());
}

void TestCharsWidget::filterAndCopyIncludeHiddenColumns()
{
    StubItem item(makeDataset({{"ab", "1"}, {"c", "22"}}, {"Name", "Count"}));
    item.setStatus(StatusDone, false);
    CharsWidget widget(nullptr, &item);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // isHidden() asks for the widget's own hidden state, which does not depend on whether its
    // parents are on screen.
    QVERIFY(widget.filterEdit()->isHidden());
    widget.filterButton()->click();
    QVERIFY(!widget.filterEdit()->isHidden());
    for (QToolButton *button : widget.scrollButtons())
        QVERIFY(button->isHidden());
    // Matches the header "Count" although the case differs.
    widget.filterEdit()->setText(QStringLiteral("COUNT"));
    // Called directly, so the check does not rest on when the edit itself reports its text.
    widget.onColumnsFilterTextChanged();
    QVERIFY(widget.table()->isColumnHidden(0));
    QVERIFY(!widget.table()->isColumnHidden(1));
    widget.filterEdit()->setText(QStringLiteral("nothing"));
    widget.onColumnsFilterTextChanged();
    QVERIFY(widget.table()->isColumnHidden(0) && widget.table()->isColumnHidden(1));

    // Both columns are hidden at this point, yet the copy must hold both.
    widget.clipboardButton()->click();
    const QString copied = QApplication::clipboard()->mimeData()->text();
    // Skipping empty parts drops the end of the last line, and trimming drops a carriage return,
    // so either style of line break compares equal.
    QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.trimmed();
    // Name holds a, b and c, Count holds 1, 2 and 2. A class that does not occur in a column
    // leaves its cell empty instead of 0.
    QCOMPARE(lines, QStringList({"Characters,Name,Count", "Lowercase,3,", "Digit,,3"}));

    // Closing the filter also clears it and brings the columns back.
    widget.filterButton()->click();
    QVERIFY(widget.filterEdit()->text().isEmpty());
    QVERIFY(!widget.table()->isColumnHidden(0) && !widget.table()->isColumnHidden(1));
}

void TestCharsWidget::largeCopyAsksFirst_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<bool>("asks");
    // 26 x 38,461 is 999,986, the largest product with 26 rows below the limit; 25 x 40,000 is
    // exactly 1,000,000 and already asks.
    QTest::newRow("below") << qint64(26) << qint64(38461) << false;
    QTest::newRow("at 1,000,000 cells") << qint64(25) << qint64(40000) << true;
    // 26 x 100,000,001 passes the int range; an int product would wrap below 0.
    QTest::newRow("past int") << qint64(26) << qint64(100000001) << true;
}

// Calls the static decision alone, so no table of that size and no message box is needed.
void TestCharsWidget::largeCopyAsksFirst()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, columns);
    QFETCH(bool, asks);
    QCOMPARE(CharsWidget::isLargeCopy(rows, columns), asks);
}

void TestCharsWidget::toolTipEscapesAndCutsCells()
{
    // The i, x and i of the markup are lowercase letters too, so the count expected below is
    // 2,000,003.
    const QString cell = QStringLiteral("<i>x</i>") + QString(2000000, QLatin1Char('y'));
    StubItem item(makeDataset({{cell}}, {"<b>col</b>"}));
    item.setStatus(StatusDone, false);
    CharsWidget widget(nullptr, &item);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTableWidget *table = widget.table();
    const QString tip = table->item(classRow(table, QStringLiteral("Lowercase")), 0)->toolTip();
    QVERIFY(tip.contains(QStringLiteral("&lt;i&gt;x&lt;/i&gt;")));
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;col&lt;/b&gt;")));
    // Only the example in the tip is cut; the count still covers the whole cell.
    QVERIFY(tip.size() < 2000);
    QCOMPARE(table->item(classRow(table, QStringLiteral("Lowercase")), 0)->text(),
             QStringLiteral("2,000,003"));
}

void TestCharsWidget::deletedDuringPendingEvents()
{
    StubItem item(makeDataset({{"a"}}, {"x"}));
    item.setStatus(StatusDone, false);
    auto *widget = new CharsWidget(nullptr, &item);
    // Turns null when the widget is deleted, which makes it the one thing that may be looked at
    // afterwards.
    QPointer<CharsWidget> guard(widget);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // The fill runs pending events first; one of them deletes the tab.
    QTimer::singleShot(0, widget, [widget] { delete widget; });
    // The widget is shown, so this fills at once and the timer fires inside the call. The fill
    // must notice that its widget is gone and return without touching a member.
    widget->setNeedsUpdate(true);
    QVERIFY(guard.isNull());
}

QTEST_MAIN(TestCharsWidget)
#include "tst_charswidget.moc"
