/*
 * Checks what the value dialogs and the values table display and what they put on the clipboard.
 * The dialog tests build a small Dataset, wrap it in a DataTableModel by address and hand that
 * model to the dialog; declared in this order, they are destroyed dialog first and dataset last.
 * The copy tests fill a ValuesTableWidget directly, select a range and read the application's
 * clipboard back. Functions ending in _data supply the rows that the test of the same name
 * fetches.
 */
#include "views/datatablemodel.h"
#include "views/rowvaluesdialog.h"
#include "views/valuedialog.h"
#include "widgets/valuestablewidget.h"

#include "data/dataset.h"

#include "support/scratchsettings.h"
#include "support/testdatasets.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

class TestValueDialogs : public QObject
{
    Q_OBJECT

private slots:
    void valueShowsSymbolsAndCopiesRawText();
    void valueArrows_data();
    void valueArrows();
    void megabyteValue();
    void rowValues();
    void valuesTableCopy_data();
    void valuesTableCopy();
    void valuesTableSkipsHiddenColumns();

private:
    // Built with the test object, so it exists before the first slot runs and one instance serves
    // them all.
    ScratchSettings m_settings;
};

void TestValueDialogs::valueShowsSymbolsAndCopiesRawText()
{
    const Dataset data = makeDataset({{"a b\tc"}}, {"col"});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ValueDialog dialog(nullptr, &model, model.index(0, 0));
    QCOMPARE(dialog.textEdit()->toPlainText(), QStringLiteral("a b\tc"));
    // Symbols change the display only: the title still counts 5 characters and the copy holds the
    // real space and tab.
    dialog.showWhitespaceButton()->setChecked(true);
    QCOMPARE(dialog.textEdit()->toPlainText(), QString::fromUtf8("a\u00B7b\u2192c"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Value Row 1, Column 'col', 5 character(s)"));
    dialog.onCopy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a b\tc"));
}

void TestValueDialogs::valueArrows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("enabled"); // xleft left right xright top up down bottom
    // From the first cell of a 2x2 table only right, xright, down and bottom lead anywhere, hence
    // 0011 for each direction group.
    QTest::newRow("first of 2x2") << 2 << 2 << "00110011";
    QTest::newRow("one cell") << 1 << 1 << "00000000";
}

void TestValueDialogs::valueArrows()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, enabled);
    Dataset data;
    data.setColumnCount(columns);
    data.setRowCount(rows);
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ValueDialog dialog(nullptr, &model, model.index(0, 0));
    // One digit per button in the order of arrowButtons(), which has to match the order noted at
    // the "enabled" column.
    QString states;
    for (QToolButton *button : dialog.arrowButtons())
        states += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(states, enabled);
    if (rows > 1) {
        dialog.onScrollBottom();
        QCOMPARE(dialog.index().row(), rows - 1);
    }
}

void TestValueDialogs::megabyteValue()
{
    const QString big(4 * 1024 * 1024, QLatin1Char('x'));
    const Dataset data = makeDataset({{big}});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    // The table shows a cut text; the dialog and copies get the whole value.
    QCOMPARE(model.data(model.index(0, 0)).toString().size(), DataTableModel::MaxShownLength);
    ValueDialog dialog(nullptr, &model, model.index(0, 0));
    QCOMPARE(dialog.value().size(), big.size());
    // QTextDocument counts its closing paragraph separator as a character, so an empty document
    // gives 1.
    QCOMPARE(dialog.textEdit()->document()->characterCount() - 1, big.size());
}

void TestValueDialogs::rowValues()
{
    // The dialog turns a row on its side: three columns become three table rows, with the name in
    // column 0 and the value in column 1. " 12.5" is expected right-aligned despite its leading
    // space.
    const Dataset data = makeDataset({{"", " 12.5", "7"}, {"x", "y", "z"}}, {"a", "b", "c"});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    RowValuesDialog dialog(nullptr, &model, 0);
    ValuesTableWidget *table = dialog.tableWidget();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("a"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("(empty)"));
    QCOMPARE(table->item(1, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(dialog.rowSpinBox()->maximum(), 2);
    // Moves from row 0 to row 1 and refills the same table, so the third value changes from "7" to
    // "z".
    dialog.onLastClicked();
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("z"));
}

void TestValueDialogs::valuesTableCopy_data()
{
    QTest::addColumn<bool>("withHeader");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // In the text, fields with a comma or quote are quoted, inner quotes are doubled, and no line
    // break follows the last row. The HTML escapes markup instead, so <i> differs between the two.
    QTest::newRow("with header")
        << true << "Value,Count\r\n\"a,b\",2\r\n<i>,\"say \"\"hi\"\"\""
        << "<table><tr><th>Value</th><th>Count</th></tr><tr><td>a,b</td><td>2</td></tr>"
           "<tr><td>&lt;i&gt;</td><td>say &quot;hi&quot;</td></tr></table>";
    QTest::newRow("without header")
        << false << "\"a,b\",2\r\n<i>,\"say \"\"hi\"\"\""
        << "<table><tr><td>a,b</td><td>2</td></tr>"
           "<tr><td>&lt;i&gt;</td><td>say &quot;hi&quot;</td></tr></table>";
}

void TestValueDialogs::valuesTableCopy()
{
    QFETCH(bool, withHeader);
    QFETCH(QString, text);
    QFETCH(QString, html);
    ValuesTableWidget table(nullptr);
    // Sizes come first: QTableWidget labels only existing columns and drops items placed outside
    // its cells.
    table.setColumnCount(2);
    table.setHorizontalHeaderLabels({"Value", "Count"});
    table.setRowCount(2);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("a,b")));
    table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("2")));
    // The full value in Qt::UserRole wins over the shown text.
    auto *shown = new QTableWidgetItem(QStringLiteral("<i>…"));
    shown->setData(Qt::UserRole, QStringLiteral("<i>"));
    table.setItem(1, 0, shown);
    table.setItem(1, 1, new QTableWidgetItem(QStringLiteral("say \"hi\"")));
    table.show();
    // Top, left, bottom, right, all inclusive: these are the four cells.
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    table.copySelected(withHeader);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), text);
    QCOMPARE(data->html(), html);
}

void TestValueDialogs::valuesTableSkipsHiddenColumns()
{
    ValuesTableWidget table(nullptr);
    table.setColumnCount(3);
    table.setHorizontalHeaderLabels({"a", "b", "c"});
    table.setRowCount(1);
    for (int c = 0; c < 3; ++c)
        table.setItem(0, c, new QTableWidgetItem(QString::number(c)));
    table.setColumnHidden(1, true);
    table.show();
    // The range spans the hidden column too, yet both its header "b" and its value "1" must be
    // absent from the copy.
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 2), true);
    table.copySelected(true);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a,c\r\n0,2"));
}

// A Q_OBJECT class defined in a .cpp needs its moc file included after the class.
QTEST_MAIN(TestValueDialogs)
#include "tst_valuedialogs.moc"
