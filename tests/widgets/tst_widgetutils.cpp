// Interface helpers: colour rules, angles, column widths, window geometry, clipboard text.

#include "widgets/widgetutils.h"

#include "app/settings.h"
#include "app/windowhooks.h"
#include "support/scratchsettings.h"
#include "widgets/colorcombobox.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

// Qt Test runs the private slots in declaration order and pairs each slot with the _data slot of
// the same name, running it once per row. Renaming one half of a pair breaks the link, and the
// QFETCH calls then find no data.
class TestWidgetUtils : public QObject
{
    Q_OBJECT

private slots:
    void lightAndContrast_data();
    void lightAndContrast();
    void lighten_data();
    void lighten();
    void wrap_data();
    void wrap();
    void columnWidths_data();
    void columnWidths();
    void restoreGeometry();
    void clipboardText();
    void colorCombo();
    void selectByData_data();
    void selectByData();
    void widgetMeasures();
    void paletteColors();
};

namespace
{

// Stands in for the main window: its palette decides highlightColor().
class PaletteWindowHooks : public WindowHooks
{
public:
    explicit PaletteWindowHooks(QWidget *window) : m_window(window) {}
    bool isAutoRunChecked() const override { return false; }
    QString documentPath() const override { return QString(); }
    void clearAllItemData() override {}
    bool saveAutoRecoveryFile() override { return false; }
    // The only override here that supplies something: the widget returned is the one whose palette
    // highlightColor() reads. The others return inert values, enough to make the class concrete.
    QWidget *dialogParent() override { return m_window; }

private:
    // Not owned. The window has to outlive this object, so the test declares it first.
    QWidget *m_window;
};

} // namespace

void TestWidgetUtils::lightAndContrast_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("greyText");

    QTest::newRow("yellow") << QColor(255, 255, 0) << true << QColor(0, 0, 0) << QColor(64, 64, 64);
    QTest::newRow("blue") << QColor(0, 0, 255) << false << QColor(255, 255, 255)
                          << QColor(208, 208, 208);
    // This row and the next pin the boundary. Grey at 128 still counts as light, and lowering red
    // alone by one step to 127 tips the colour to dark.
    QTest::newRow("128 grey is light")
        << QColor(128, 128, 128) << true << QColor(0, 0, 0) << QColor(64, 64, 64);
    QTest::newRow("127 red is dark")
        << QColor(127, 128, 128) << false << QColor(255, 255, 255) << QColor(208, 208, 208);
    // Alpha plays no part in the decision: fully transparent white is as light as opaque white and
    // still gets black text.
    QTest::newRow("transparent white")
        << QColor(255, 255, 255, 0) << true << QColor(0, 0, 0) << QColor(64, 64, 64);
}

void TestWidgetUtils::lightAndContrast()
{
    QFETCH(QColor, background);
    QFETCH(bool, light);
    QFETCH(QColor, text);
    QFETCH(QColor, greyText);
    QCOMPARE(isLightColor(background), light);
    QCOMPARE(contrastColor(background), text);
    QCOMPARE(contrastColor(background, true), greyText);
    // The text colour must be opaque even when the background is not, which matters for the
    // transparent row.
    QCOMPARE(contrastColor(background).alpha(), 255);
}

void TestWidgetUtils::lighten_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("black") << QColor(0, 0, 0) << QColor(30, 30, 30);
    // The gain shrinks near the top of the range: 0 and 100 rise by 30, but 200 rises only by 17.
    // White therefore stays at 255 without overflowing.
    QTest::newRow("mixed") << QColor(200, 100, 0) << QColor(217, 130, 30);
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(255, 255, 255);
    QTest::newRow("alpha kept") << QColor(0, 0, 0, 90) << QColor(30, 30, 30, 90);
}

void TestWidgetUtils::lighten()
{
    QFETCH(QColor, color);
    QFETCH(QColor, expected);
    QCOMPARE(lightenColor(color), expected);
}

void TestWidgetUtils::wrap_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("expected");

    // One turn is 6.2824 here, so -0.5 + 6.2824 = 5.7824.
    QTest::newRow("negative") << -0.5 << 5.7824;
    QTest::newRow("full turn") << 6.2824 << 0.0;
    QTest::newRow("over a turn") << 7.0 << 0.7176;
    QTest::newRow("zero") << 0.0 << 0.0;
    // Several turns must be removed at once: -3 turns - 1.0 is brought into range by adding four
    // turns, leaving 6.2824 - 1.0 = 5.2824.
    QTest::newRow("many turns down") << -3 * 6.2824 - 1.0 << 5.2824;
    // Adding a turn to so small a number rounds to exactly 6.2824, which lies outside the
    // half-open range, so the result has to become 0.
    QTest::newRow("tiny negative") << -1e-18 << 0.0;
    // NaN fails every ordered comparison, so it would fail the range check if it were passed
    // through. It has to come back as 0.
    QTest::newRow("not a number") << qQNaN() << 0.0;
}

void TestWidgetUtils::wrap()
{
    QFETCH(double, angle);
    QFETCH(double, expected);
    const double result = wrapAngle(angle);
    QVERIFY(result >= 0.0 && result < 6.2824);
    // An absolute tolerance is used because the fuzzy comparison in QCOMPARE is relative and of no
    // use around the expected zeros.
    QVERIFY2(qAbs(result - expected) < 1e-9, qPrintable(QString::number(result, 'g', 17)));
}

void TestWidgetUtils::columnWidths_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("rowsMeasured");
    QTest::addColumn<QString>("widthOf"); // the text that sets the width; "30" or "300"

    QTest::newRow("empty texts") << ""
                                 << "" << 5 << "30";
    QTest::newRow("long text") << "h" << QString(400, 'W') << 5 << "300";
    QTest::newRow("cell measured") << "h"
                                   << "a medium text" << 5 << "a medium text";
    // With zero rows measured the 400 letters in the cell are ignored and the header text alone
    // sets the width.
    QTest::newRow("cell not measured") << "header text" << QString(400, 'W') << 0 << "header text";
}

void TestWidgetUtils::columnWidths()
{
    QFETCH(QString, header);
    QFETCH(QString, cell);
    QFETCH(int, rowsMeasured);
    QFETCH(QString, widthOf);
    // Only the first of the two rows gets an item, and five measured rows are more than the table
    // has. The width code must cope with both a missing item and a count past the end.
    QTableWidget table(2, 1);
    table.setHorizontalHeaderItem(0, new QTableWidgetItem(header));
    table.setItem(0, 0, new QTableWidgetItem(cell));
    fitColumnWidths(&table, rowsMeasured);
    // "30" and "300" stand for the lower and upper limits. Any other text is measured with 16
    // pixels added, then enlarged by a tenth and truncated: an advance of 84 gives (84 + 16) * 1.1
    // = 110.
    int expected = 0;
    if (widthOf == "30")
        expected = 30;
    else if (widthOf == "300")
        expected = 300;
    else
        expected =
            qMax(30, int((QFontMetrics(table.font()).horizontalAdvance(widthOf) + 16) * 1.1));
    // The header never makes a section narrower than its own minimum.
    expected = qMax(expected, table.horizontalHeader()->minimumSectionSize());
    QCOMPARE(table.horizontalHeader()->sectionSize(0), expected);
}

void TestWidgetUtils::restoreGeometry()
{
    ScratchSettings scratch;
    // Nothing stored with the fit flag: only fitted to its contents, no size limit.
    QWidget fitted;
    restoreWidgetGeometry(&fitted, "test_geometry", true);
    QCOMPARE(fitted.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // A null widget must be accepted quietly; reaching the next statement is the whole check.
    restoreWidgetGeometry(nullptr, "test_geometry", true);

    // A window larger than the screen: limited to 95% and centred.
    QWidget big;
    const QRect area = big.screen()->availableGeometry();
    big.setGeometry(area.x() - 50, area.y(), area.width() + 300, area.height() + 200);
    saveWidgetGeometry(&big, "test_geometry");
    QWidget restored;
    restoreWidgetGeometry(&restored, "test_geometry", true);
    // The limit is set as a maximum size, truncated to whole pixels: an available width of 1920
    // gives 1824.
    QCOMPARE(restored.maximumWidth(), int(0.95 * area.width()));
    QCOMPARE(restored.maximumHeight(), int(0.95 * area.height()));
    QVERIFY(area.contains(restored.geometry()));
    // Integer halving of odd and even widths can shift the centre by a pixel.
    QVERIFY(qAbs(restored.geometry().center().x() - area.center().x()) <= 1);

    // A window inside the screen keeps its place.
    QWidget small;
    small.setGeometry(area.x() + 10, area.y() + 20, 200, 100);
    saveWidgetGeometry(&small, "small_geometry");
    QWidget again;
    restoreWidgetGeometry(&again, "small_geometry");
    QCOMPARE(again.geometry(), small.geometry());
}

void TestWidgetUtils::clipboardText()
{
    QCOMPARE(mimeDataText(nullptr), QString());
    QMimeData both;
    both.setText("plain");
    // When both formats are present the CSV data wins over the plain text. The accented letter
    // takes two bytes in UTF-8, so decoding with another charset would show up here.
    both.setData("text/csv", QString("a,b\n\u00e9,2").toUtf8());
    QCOMPARE(mimeDataText(&both), QString("a,b\n\u00e9,2"));
    QMimeData plain;
    plain.setText("only text");
    QCOMPARE(mimeDataText(&plain), QString("only text"));
    QMimeData none;
    QCOMPARE(mimeDataText(&none), QString());
}

void TestWidgetUtils::colorCombo()
{
    ColorComboBox box(nullptr, {{QColor(255, 0, 0), "Red"}, {QColor(0, 0, 255), "Blue"}});
    QCOMPARE(box.count(), 2);
    // The first entry is current as soon as the box is filled.
    QCOMPARE(box.currentColor(), QColor(255, 0, 0));
    box.setCurrentColor(QColor(0, 0, 255));
    QCOMPARE(box.currentText(), QString("Blue"));
    box.setCurrentColor(QColor(1, 2, 3)); // no such colour: unchanged
    QCOMPARE(box.currentText(), QString("Blue"));
    const QImage swatch = box.itemData(0, Qt::DecorationRole).value<QPixmap>().toImage();
    QCOMPARE(swatch.size(), QSize(16, 16));
    // The swatch has a black edge, sampled at the corner, and the entry's own colour inside,
    // sampled near the middle.
    QCOMPARE(QColor(swatch.pixel(0, 0)), QColor(Qt::black));
    QCOMPARE(QColor(swatch.pixel(8, 8)), QColor(255, 0, 0));
    // StrongFocus takes focus by Tab or click but, unlike the usual combo box policy, not by the
    // mouse wheel.
    QCOMPARE(box.focusPolicy(), Qt::StrongFocus);
    ColorComboBox empty(nullptr, {});
    // With no entries there is no colour to report, so callers get an invalid QColor and must test
    // for it.
    QVERIFY(!empty.currentColor().isValid());
}

void TestWidgetUtils::selectByData_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("current");
    QTest::newRow("second item") << QVariant(20) << 1 << 1;
    // Index 3 also holds 30 and is already current, yet the search settles on the first match,
    // index 2.
    QTest::newRow("first of two equal") << QVariant(30) << 2 << 2;
    // A failed search returns -1 but still moves the selection to the first item, so the return
    // value and the current index differ.
    QTest::newRow("no item holds it") << QVariant(99) << -1 << 0;
    QTest::newRow("null value") << QVariant() << -1 << 0;
}

void TestWidgetUtils::selectByData()
{
    QFETCH(QVariant, value);
    QComboBox combo;
    combo.addItem(QStringLiteral("a"), 10);
    combo.addItem(QStringLiteral("b"), 20);
    combo.addItem(QStringLiteral("c"), 30);
    combo.addItem(QStringLiteral("d"), 30);
    // Starting from the last item makes every outcome visible: neither a match nor the fallback to
    // index 0 can pass by leaving the selection alone.
    combo.setCurrentIndex(3);
    QTEST(selectComboData(&combo, value), "result");
    QTEST(combo.currentIndex(), "current");
    QComboBox empty;
    QCOMPARE(selectComboData(&empty, value), -1);
    QCOMPARE(empty.currentIndex(), -1);
    QCOMPARE(selectComboData(nullptr, value), -1);
}

void TestWidgetUtils::widgetMeasures()
{
    QLineEdit field;
    QCOMPARE(sizeHintHeight(&field), field.sizeHint().height());
    QVERIFY(sizeHintHeight(&field) > 0);
    QCOMPARE(sizeHintHeight(nullptr), 0);
    QCOMPARE(availableScreenHeight(nullptr), 0);
    QWidget widget;
    // Stops the test here if there is no screen, since the next line dereferences it.
    QVERIFY(widget.screen());
    QCOMPARE(availableScreenHeight(&widget), widget.screen()->availableGeometry().height());
}

void TestWidgetUtils::paletteColors()
{
    QPalette palette;
    palette.setColor(QPalette::BrightText, QColor(1, 2, 3));
    palette.setColor(QPalette::Mid, QColor(4, 5, 6));
    palette.setColor(QPalette::Text, QColor(7, 8, 9));
    QCOMPARE(brightTextColor(palette), QColor(1, 2, 3));
    QCOMPARE(midColor(palette), QColor(4, 5, 6));
    QCOMPARE(textColor(palette), QColor(7, 8, 9));

    // The selection colour follows the main window's palette, not a fixed red.
    QCOMPARE(highlightColor(),
             QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
    // Without hooks the colour came from the application palette. This window gets a different
    // highlight, so a match below shows that its own palette was read.
    QWidget window;
    QPalette windowPalette = window.palette();
    windowPalette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 120, 200));
    window.setPalette(windowPalette);
    PaletteWindowHooks hooks(&window);
    setWindowHooks(&hooks);
    const QColor highlight = highlightColor();
    // The hooks are removed before the result is compared, because a failing QCOMPARE returns at
    // once and would leave the global pointer aimed at a destroyed local object.
    setWindowHooks(nullptr);
    QCOMPARE(highlight, QColor(10, 120, 200));
    QCOMPARE(invalidInputColor(), QColor(0xfc, 0x33, 0x00));
}

// Supplies main() with an application object, which the widgets above need. The moc include after
// it is required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWidgetUtils)
#include "tst_widgetutils.moc"
