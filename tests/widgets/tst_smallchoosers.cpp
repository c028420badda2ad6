/*
 * Tests the small choosing widgets: the sample size box, the delimiter box, the column box with
 * example values and its type-ahead companion, along with the arithmetic of the bar delegate. Most
 * checks set a widget up from code, read its entries and current index back, and count signals to
 * make sure that filling a list is not reported as a user's choice. The sample size box also keeps
 * its index in the settings. Those are shared by the whole class, so that key is cleared before
 * each run.
 */
#include "widgets/bardelegate.h"
#include "widgets/columncombobox.h"
#include "widgets/completercombobox.h"
#include "widgets/delimwidget.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/samplingcombobox.h"
#include "widgets/singlecolumnfilteredwidget.h"

#include "data/enumerationsio.h"

#include "support/scratchsettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

class TestSmallChoosers : public QObject
{
    Q_OBJECT

private slots:
    // sampleRows() and storedSampleIndex() leave an index in the shared settings. Without the
    // removal a later run would start from it instead of from the default, the second choice.
    void init() { m_settings.settings().remove(QStringLiteral("sample_combo_index")); }
    void setRowCount_data();
    void setRowCount();
    void sampleRows();
    void storedSampleIndex_data();
    void storedSampleIndex();
    void barRight_data();
    void barRight();
    void delimWidget_data();
    void delimWidget();
    void delimWidgetFitsItsChoices_data();
    void delimWidgetFitsItsChoices();
    void columnComboItems();
    void typeAhead();

private:
    ScratchSettings m_settings;
};

// A fixed size is offered only when it is smaller than the total: 1000 rows give just "All 1,000
// rows", while 25000 give two sizes and then all. Zero rows still give one entry.
void TestSmallChoosers::setRowCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("999") << 999 << QStringList{"All 999 rows"};
    QTest::newRow("1000") << 1000 << QStringList{"All 1,000 rows"};
    QTest::newRow("25000") << 25000 << QStringList{"1,000 rows", "10,000 rows", "All 25,000 rows"};
    QTest::newRow("none") << 0 << QStringList{"All 0 rows"};
}

void TestSmallChoosers::setRowCount()
{
    QFETCH(int, rows);
    QFETCH(QStringList, items);
    SamplingComboBox combo;
    // QOverload selects the form of the signal that carries the index.
    QSignalSpy changes(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    combo.setRowCount(rows);
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    QCOMPARE(texts, items);
    // With a single entry there is nothing to choose, so the box is disabled. Filling it must stay
    // silent, as the zero count below requires.
    QCOMPARE(combo.isEnabled(), items.size() > 1);
    QCOMPARE(changes.count(), 0);
    // The stored default is the second choice, clamped to the list.
    QCOMPARE(combo.currentIndex(), qMin(1, items.size() - 1));
    // With 25000 rows the second choice means 10,000 sampled rows. In the other rows of the table
    // only "All" exists, so the sample is the full count, down to an empty list for 0.
    QCOMPARE(combo.sampleRows().size(), items.size() > 1 ? 10000 : rows);
}

// Samples 1000 of 2500 rows. The eight values checked equal k * 2500 / 1001 rounded down, for k
// from 1 to 5 and 998 to 1000: k = 2 gives 4.995, so row 4, and k = 1000 gives 2497.5, so row
// 2497. Dividing by one more than the sample size leaves a gap at both ends.
void TestSmallChoosers::sampleRows()
{
    SamplingComboBox combo;
    combo.setRowCount(2500);
    combo.setCurrentIndex(0);
    const QList<RowIndex> rows = combo.sampleRows();
    QCOMPARE(rows.size(), 1000);
    QList<int> values;
    for (RowIndex row : rows)
        values << row.value();
    QCOMPARE(values.mid(0, 5), QList<int>({2, 4, 7, 9, 12}));
    QCOMPARE(values.mid(997), QList<int>({2492, 2495, 2497}));
    // A set drops duplicates, so a size of 1000 proves that no row was picked twice.
    QCOMPARE(QSet<int>(values.begin(), values.end()).size(), 1000);
    // The choice is stored as soon as the index changes, without waiting for the box to be
    // destroyed.
    QCOMPARE(m_settings.settings().cachedValue(QStringLiteral("sample_combo_index")).toInt(), 0);
    combo.setCurrentIndex(1);
    QCOMPARE(combo.sampleRows().size(), 2500);
    QCOMPARE(combo.sampleRows().last().value(), 2499);
}

// Numbers outside the list are clamped to its nearest end, so 17 becomes 3 and -4 becomes 0. A
// value that is no number gives the default of 1 instead.
void TestSmallChoosers::storedSampleIndex_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("in range") << QVariant(2) << 2;
    QTest::newRow("too large") << QVariant(17) << 3;
    QTest::newRow("negative") << QVariant(-4) << 0;
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 1;
}

void TestSmallChoosers::storedSampleIndex()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    // Stored before the box exists, so it is there whenever the box reads it. The 500000 rows
    // below yield four choices, which makes 2 a valid index and 3 the last one.
    m_settings.settings().setCachedValue(QStringLiteral("sample_combo_index"), stored);
    SamplingComboBox combo;
    combo.setRowCount(500000);
    QCOMPARE(combo.currentIndex(), index);
}

// The cell starts at 10 and is 100 wide. The result is the last pixel covered, 10 + 100 * fraction
// - 1: half gives 59. A result of 9, one left of the start, means an empty bar, which is also the
// answer for NaN. Fractions above 1 stop at the cell's end.
void TestSmallChoosers::barRight_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("right");
    QTest::newRow("0: no bar") << 0.0 << 9;
    QTest::newRow("half") << 0.5 << 59;
    QTest::newRow("1: the whole cell") << 1.0 << 109;
    QTest::newRow("above 1") << 7.0 << 109;
    QTest::newRow("nan") << qQNaN() << 9;
}

void TestSmallChoosers::barRight()
{
    QFETCH(double, fraction);
    QFETCH(int, right);
    QCOMPARE(BarDelegate::barRight(10, 100, fraction), right);
}

// Values that cannot be shown fall back: to comma when automatic is not offered, and for 42 to
// automatic when it is.
void TestSmallChoosers::delimWidget_data()
{
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::newRow("tab") << int(DelimiterTab) << false << QStringLiteral("Tab (\\t)")
                         << int(DelimiterTab);
    QTest::newRow("automatic not offered")
        << int(DelimiterAutomatic) << false << QStringLiteral("Comma (,)") << int(DelimiterComma);
    QTest::newRow("out of range") << 42 << true << QStringLiteral("Automatic")
                                  << int(DelimiterAutomatic);
    QTest::newRow("custom") << int(DelimiterCustom) << false << QStringLiteral("Custom")
                            << int(DelimiterCustom);
}

void TestSmallChoosers::delimWidget()
{
    QFETCH(int, delimiter);
    QFETCH(bool, automatic);
    QFETCH(QString, shown);
    QFETCH(int, value);
    DelimWidget widget(nullptr, delimiter, QLatin1Char('#'), automatic);
    QCOMPARE(widget.comboBox()->currentText(), shown);
    QCOMPARE(widget.delimiter(), value);
    // The widget is never shown, so isVisible() would be false throughout. isHidden() reports the
    // edit's own state. The custom character is kept even while another delimiter is chosen.
    QCOMPARE(widget.customEdit()->isHidden(), value != DelimiterCustom);
    QCOMPARE(widget.customDelimiter(), QChar(QLatin1Char('#')));
    QCOMPARE(widget.comboBox()->count(), automatic ? 10 : 9);
    QSignalSpy changes(&widget, &DelimWidget::delimChanged);
    // Looked up by data, because the position of an entry depends on whether automatic is in the
    // list.
    widget.comboBox()->setCurrentIndex(widget.comboBox()->findData(int(DelimiterCustom)));
    QVERIFY(!widget.customEdit()->isHidden());
    widget.customEdit()->clear();
    QCOMPARE(widget.customDelimiter(), QChar());
    // In the custom row the index does not change, hence no signal. In the others the index change
    // gives the only one: emptying the edit from code adds none.
    QCOMPARE(changes.count(), value == DelimiterCustom ? 0 : 1);
}

void TestSmallChoosers::delimWidgetFitsItsChoices_data()
{
    QTest::addColumn<int>("pointSize");
    for (int size : {8, 10, 13, 16})
        QTest::addRow("%d pt", size) << size;
}

// However narrow its row, the box never gets narrower than its longest choice.
void TestSmallChoosers::delimWidgetFitsItsChoices()
{
    QFETCH(int, pointSize);
    DelimWidget widget(nullptr, DelimiterAutomatic, QChar(), true);
    // The font is set on the outer widget and reaches the combo box by inheritance, so the metrics
    // are taken from the box afterwards.
    QFont font = widget.font();
    font.setPointSize(pointSize);
    widget.setFont(font);
    QComboBox *box = widget.comboBox();
    const QFontMetrics metrics(box->font());
    for (int i = 0; i < box->count(); ++i) {
        QVERIFY2(box->minimumSizeHint().width() > metrics.horizontalAdvance(box->itemText(i)),
                 qPrintable(box->itemText(i)));
    }
    QVERIFY(widget.minimumSizeHint().width() >= box->minimumSizeHint().width());
}

void TestSmallChoosers::columnComboItems()
{
    ColumnComboBox combo;
    QSignalSpy changes(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    // Index 5 is beyond the two items and becomes 0. The examples travel as item data, from where
    // the delegate can draw them. An empty list gives -1, and neither call may emit a change.
    combo.setItems({"a", "b"}, {"(1, 2)", ""}, 5);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(combo.itemData(0).toString(), QStringLiteral("(1, 2)"));
    QVERIFY(combo.isHighlighted());
    combo.setEnabled(false);
    QVERIFY(!combo.isHighlighted());
    combo.setItems({}, {}, 0);
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(changes.count(), 0);
    // An item without examples still takes two lines.
    ColumnComboDelegate delegate(nullptr);
    QStandardItemModel model;
    QStyleOptionViewItem option;
    option.font = combo.font();
    combo.setItems({"a"}, {""}, 0);
    const QSize size = delegate.sizeHint(option, combo.model()->index(0, 0));
    // The expected height is 2.2 times the font height, cut to a whole number: a font 16 high
    // gives 35.
    QCOMPARE(size.height(), int(QFontMetrics(option.font).height() * 2.2));
}

// Follows one search from start to end. The filter button swaps the column box for the type-ahead
// box, and losing the focus swaps them back and takes over the typed name if it matches. The
// type-ahead box leaves out the "none" entry, so its positions are one lower than those of the
// column box.
void TestSmallChoosers::typeAhead()
{
    SingleColumnFilteredWidget chooser(nullptr);
    chooser.setColumns({"<None selected>", "First name", "Last name", "NAME2"},
                       {"(Ann)", "(Smith)", "(x)"}, 0);
    QVERIFY(chooser.hasNoneItem());
    QCOMPARE(chooser.typeAheadBox()->count(), 3);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QSignalSpy changes(&chooser, &SingleColumnFilteredWidget::currentIndexChanged);

    // Typing part of a name offers the columns holding it, in any case.
    chooser.filterButton()->click();
    QVERIFY(!chooser.typeAheadBox()->isHidden());
    QVERIFY(chooser.columnBox()->isHidden());
    QCOMPARE(chooser.typeAheadBox()->currentText(), QString());
    QCompleter *completer = chooser.typeAheadBox()->completer();
    // Setting the prefix directly runs the matching without opening a popup. setCurrentRow()
    // returns false past the last match, which ends the loop.
    completer->setCompletionPrefix(QStringLiteral("name"));
    QStringList offered;
    for (int i = 0; completer->setCurrentRow(i); ++i)
        offered << completer->currentCompletion();
    QCOMPARE(offered, QStringList({"First name", "Last name", "NAME2"}));

    // An exact name chosen by typing becomes the column box's choice, reported once.
    chooser.typeAheadBox()->lineEdit()->setText(QStringLiteral("Last name"));
    // Sent by hand, so that the end of typing does not depend on how the desktop moves the focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(chooser.typeAheadBox(), &focusOut);
    QCOMPARE(chooser.currentIndex(), 2);
    QCOMPARE(changes.count(), 1);
    QVERIFY(chooser.typeAheadBox()->isHidden());
    QVERIFY(!chooser.filterButton()->isChecked());

    // A text matching no name keeps the previous column.
    chooser.filterButton()->click();
    QCOMPARE(chooser.typeAheadBox()->currentText(), QStringLiteral("Last name"));
    // Differs from the column name only in case, which is not an exact match. The prefix "zzz"
    // leaves the completer without a match too, so nothing can replace column 2 and no second
    // change is reported.
    chooser.typeAheadBox()->lineEdit()->setText(QStringLiteral("last NAME"));
    completer->setCompletionPrefix(QStringLiteral("zzz"));
    QApplication::sendEvent(chooser.typeAheadBox(), &focusOut);
    QCOMPARE(chooser.currentIndex(), 2);
    QCOMPARE(changes.count(), 1);
}

QTEST_MAIN(TestSmallChoosers)
#include "tst_smallchoosers.moc"
