/*
 * Checks the dialog that lists how often each value of a column occurs, together with a table of
 * metrics about the column. Most tests build a one-column dataset, put a DataTableModel over it
 * and open the dialog on column 0 without showing it, then read its two tables. The data and the
 * model are declared first because the dialog works on them through pointers. Double clicks open
 * modal dialogs that block the caller, so closeNextModal() has to be armed before the click and
 * reads and closes the dialog from inside its event loop. The scratch settings last for the whole
 * run, so values kept by one dialog can reach later tests.
 */
#include "views/colfrequenciesdialog.h"

#include "data/dataset.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "views/drilldowndialog.h"
#include "views/drilldownduplicatesdialog.h"
#include "widgets/bardelegate.h"
#include "widgets/samplingcombobox.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/valuestablewidget.h"

#include "support/scratchsettings.h"
#include "support/testdatasets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace
{

// Runs `check` on the next modal widget of type T once it is shown, then closes it.
// `seen` tells whether one came.
template <typename T> void closeNextModal(bool *seen, std::function<void(T *)> check = {})
{
    // Must be called before the action that opens the dialog: the timer fires in the dialog's own
    // event loop, while the caller is still blocked. `seen` is written from there, so it must
    // still exist at that time.
    QTimer::singleShot(0, [seen, check] {
        // Null when no modal widget is up or it is of another type. A dialog of another type is
        // left open, so T has to fit what the action opens.
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget)
            return;
        *seen = true;
        if (check)
            check(widget);
        // Closed after the check, which needs the dialog's contents, and this lets the blocked
        // caller go on.
        widget->close();
    });
}

// Row labels (1-based source rows) of a drill-down dialog.
QStringList drilledRows(DrilldownDialog *dialog)
{
    // The labels give the place in the source dataset and not in the dialog: two hits in rows 2
    // and 4 read as "2" and "4", not "1" and "2".
    QStringList rows;
    const DataTableModel *model = dialog->tableView()->dataTableModel();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->headerData(r, Qt::Vertical).toString();
    return rows;
}

// A tool tip as the user reads it.
QString plainText(const QString &toolTip)
{
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText().replace(QChar(0xa0), QLatin1Char(' '));
}

// One column "v" with the given values.
Dataset columnData(const QStringList &values)
{
    // One row of one cell per value, so the value at index i is in row i + 1 as labelled. An empty
    // list gives the column without rows.
    QList<QStringList> rows;
    for (const QString &value : values)
        rows << QStringList{value};
    return makeDataset(rows, {QStringLiteral("v")});
}

// Column 0 holds the values, column 1 the counts. A summary row at the end is included.
QStringList frequencyTexts(ColFrequenciesDialog &dialog, int column)
{
    QStringList texts;
    for (int r = 0; r < dialog.frequencyTable()->rowCount(); ++r)
        texts << dialog.frequencyTable()->item(r, column)->text();
    return texts;
}

// Looked up by label, because the row numbers shift when the date or statistics rows are switched
// on.
int metricRow(ColFrequenciesDialog &dialog, const QString &label)
{
    for (int r = 0; r < dialog.metricTable()->rowCount(); ++r)
        if (dialog.metricTable()->item(r, 0)->text() == label)
            return r;
    return -1;
}

// A missing metric gives an empty string, so a comparison with a real value fails instead of using
// row -1.
QString metricValue(ColFrequenciesDialog &dialog, const QString &label)
{
    const int row = metricRow(dialog, label);
    return row < 0 ? QString() : dialog.metricTable()->item(row, 1)->text();
}

} // namespace

class TestColFrequencies : public QObject
{
    Q_OBJECT

private slots:
    void frequencyList_data();
    void frequencyList();
    void percentagesAndBars();
    void metricRowCount_data();
    void metricRowCount();
    void metricValues();
    void emptyDatasets_data();
    void emptyDatasets();
    void navigationButtons();
    void drilldownFromValues();
    void drilldownFromMetric();
    void toolTipsEscapeCells();
    void settingsKeptAcrossReopening();
    void storedSettingsOutOfRange();
    void entryPoints();

private:
    // One store for the whole class. Qt Test runs the tests in the order declared above, so
    // frequencyList(), which expects the default of 20 values with percentages, comes before the
    // tests that change these settings.
    ScratchSettings m_settings;
};

void TestColFrequencies::frequencyList_data()
{
    QTest::addColumn<int>("distinct");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("last");
    // 30 values, each twice except v00 (3 times): 20 listed and a summary of 10 values.
    QTest::newRow("30 values") << 30 << 21 << QStringLiteral("(10 other values)");
    // With exactly one left over all 21 are listed and there is no summary.
    QTest::newRow("21 values") << 21 << 21 << QStringLiteral("v20");
}

// The default limit is 20 values. Replacing a single left-over value by a summary row would save
// no row, so the summary starts at two.
void TestColFrequencies::frequencyList()
{
    QFETCH(int, distinct);
    QFETCH(int, rows);
    QFETCH(QString, last);
    QStringList values;
    // Padded to two digits so that text order equals number order: v02 comes before v10, which
    // matters because ties are sorted by text.
    for (int i = 0; i < distinct; ++i)
        values << QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'))
               << QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
    // The third v00 makes it the only most frequent value, so it must come first.
    values << QStringLiteral("v00");
    const Dataset data = columnData(values);
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    QCOMPARE(dialog.numFrequenciesSpinBox()->value(), 20);
    QCOMPARE(dialog.frequencyTable()->rowCount(), rows);
    const QStringList texts = frequencyTexts(dialog, 0);
    QCOMPARE(texts.first(), QStringLiteral("v00"));
    QCOMPARE(texts.last(), last);
    // The role tells the summary apart from a real value whose text happens to look the same.
    QCOMPARE(dialog.frequencyTable()
                 ->item(rows - 1, 0)
                 ->data(ColFrequenciesDialog::SummaryRowRole)
                 .toBool(),
             distinct == 30);
    // There are 30 x 2 + 1 = 61 rows, and 20 of 61 is 32.79%.
    if (distinct == 30) {
        // The summary covers 10 values of 2 rows each; a double click on it opens nothing.
        QCOMPARE(frequencyTexts(dialog, 1).last(), QStringLiteral("20 / 32.79%"));
        bool seen = false;
        closeNextModal<DrilldownDialog>(&seen);
        dialog.onFrequencyTableCellDoubleClicked(rows - 1, 0);
        // No dialog came to run the timer, so it is run here, before `seen` goes out of scope.
        QApplication::processEvents();
        QVERIFY(!seen);
    }
    // Least frequent first: the rarest come first, ties by text.
    dialog.topBottomComboBox()->setCurrentIndex(1);
    QCOMPARE(frequencyTexts(dialog, 0).first(), QStringLiteral("v01"));
}

// Uses 20,001 rows to reach both ends of the rounding: 20,000 of them is 99.995% and reads as
// 100.00%, while 1 is just under 0.005% and would round to 0.00%, so it reads as <0.01%.
void TestColFrequencies::percentagesAndBars()
{
    QStringList values;
    for (int i = 0; i < 20000; ++i)
        values << QStringLiteral("a");
    values << QStringLiteral("b");
    const Dataset data = columnData(values);
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    // The last choice takes in all the rows; the counts checked below need every one of them.
    dialog.sampleComboBox()->setCurrentIndex(dialog.sampleComboBox()->count() - 1);
    dialog.frequenciesPercentageCheckBox()->setChecked(true);
    QCOMPARE(frequencyTexts(dialog, 1),
             QStringList({QStringLiteral("20,000 / 100.00%"), QStringLiteral("1 / <0.01%")}));
    QCOMPARE(dialog.frequencyTable()->item(0, 1)->textAlignment(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    // The bar's length comes from the unrounded fraction in this role, which is compared with a
    // tolerance because it is a double.
    QVERIFY(qAbs(dialog.frequencyTable()->item(1, 1)->data(Qt::UserRole + 1).toDouble() -
                 1.0 / 20001) < 1e-12);
    // Without percentages only the count text is left, and the table is refilled at once.
    dialog.frequenciesPercentageCheckBox()->setChecked(false);
    QCOMPARE(frequencyTexts(dialog, 1),
             QStringList({QStringLiteral("20,000"), QStringLiteral("1")}));
}

void TestColFrequencies::metricRowCount_data()
{
    QTest::addColumn<bool>("dates");
    QTest::addColumn<bool>("statistics");
    QTest::addColumn<int>("rows");
    // 21 rows are always there; dates add 7 and statistics add 10, so both together give 21 + 7 +
    // 10 = 38.
    QTest::newRow("neither") << false << false << 21;
    QTest::newRow("dates") << true << false << 28;
    QTest::newRow("statistics") << false << true << 31;
    QTest::newRow("both") << true << true << 38;
}

void TestColFrequencies::metricRowCount()
{
    QFETCH(bool, dates);
    QFETCH(bool, statistics);
    QFETCH(int, rows);
    const Dataset data = columnData({"1", "2", "x"});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    // Both boxes are set explicitly and each change rebuilds the metric table, so the count is
    // read after the second.
    dialog.includeDatesCheckBox()->setChecked(dates);
    dialog.includeStatsCheckBox()->setChecked(statistics);
    QCOMPARE(dialog.metricTable()->rowCount(), rows);
    // The date rows are inserted behind the Boolean values and not added at the end, so rows below
    // them move.
    if (dates)
        QCOMPARE(metricRow(dialog, QStringLiteral("Date values")),
                 metricRow(dialog, QStringLiteral("Boolean values")) + 1);
    QCOMPARE(metricRow(dialog, QStringLiteral("Text values")) >= 0, true);
}

void TestColFrequencies::metricValues()
{
    // 100 values, 3 empty, numbers with one text among them.
    QStringList values;
    // Numbers fill rows 1 to 96, the text x is row 97 and the empty cells are rows 98 to 100.
    for (int i = 1; i <= 96; ++i)
        values << QString::number(i);
    values << QStringLiteral("x") << QString() << QString() << QString();
    const Dataset data = columnData(values);
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    const int empty = metricRow(dialog, QStringLiteral("Empty values"));
    QCOMPARE(dialog.metricTable()->item(empty, 1)->text(), QStringLiteral("3"));
    // 75 is the bold weight in Qt 5. Bold and colour mark a count that deserves a look, here the 3
    // empty cells.
    QCOMPARE(dialog.metricTable()->item(empty, 1)->font().weight(), 75);
    QCOMPARE(dialog.metricTable()->item(empty, 1)->foreground().color(), QColor(0xfc, 0x33, 0x00));
    // The opposite case: 97 non-empty values are nothing unusual and stay in normal weight.
    const int nonEmpty = metricRow(dialog, QStringLiteral("Non-empty values"));
    QVERIFY(dialog.metricTable()->item(nonEmpty, 1)->font().weight() != 75);
    // A single text among 96 numbers is marked as well.
    const int text = metricRow(dialog, QStringLiteral("Text values"));
    QCOMPARE(dialog.metricTable()->item(text, 1)->text(), QStringLiteral("1"));
    QCOMPARE(dialog.metricTable()->item(text, 1)->font().weight(), 75);
    QCOMPARE(metricValue(dialog, QStringLiteral("Max numeric")), QStringLiteral("96"));
    QVERIFY(plainText(dialog.metricTable()->item(text, 1)->toolTip())
                .startsWith(QStringLiteral("Example(s):\nrow 97: 'x'\nDouble click")));
    // Seven modes read as five and a count of the rest.
    const Dataset modes = columnData({"1", "2", "3", "4", "5", "6", "7"});
    DataTableModel modesModel(nullptr, &modes, nullptr, nullptr);
    ColFrequenciesDialog modesDialog(nullptr, &modesModel, ColumnIndex(0));
    // A new dialog starts with the statistics off, even if an earlier one had them on.
    modesDialog.includeStatsCheckBox()->setChecked(true);
    QCOMPARE(metricValue(modesDialog, QStringLiteral("Mode numeric")),
             QStringLiteral("1,2,3,4,5 + 2 more"));
}

void TestColFrequencies::emptyDatasets_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("no rows") << 1 << QStringList();
    QTest::newRow("no columns") << 0 << QStringList();
    // Three empty cells differ from no rows: they are one distinct value that occurs three times.
    QTest::newRow("all empty") << 1 << QStringList({"", "", ""});
}

void TestColFrequencies::emptyDatasets()
{
    QFETCH(int, columns);
    QFETCH(QStringList, values);
    Dataset data = columns ? columnData(values) : Dataset();
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    // With no columns, index 0 does not exist; the dialog still has to open and show its metrics
    // as N/A.
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    dialog.includeDatesCheckBox()->setChecked(true);
    dialog.includeStatsCheckBox()->setChecked(true);
    // All empty cells share one row of the list.
    QCOMPARE(dialog.frequencyTable()->rowCount(), values.isEmpty() ? 0 : 1);
    QCOMPARE(metricValue(dialog, QStringLiteral("Min numeric")), QStringLiteral("N/A"));
    QCOMPARE(metricValue(dialog, QStringLiteral("Average numeric")), QStringLiteral("N/A"));
    QCOMPARE(metricValue(dialog, QStringLiteral("Max length")), QStringLiteral("N/A"));
    // Empty cells count here with length 0. "Max length" leaves them out and so has nothing to
    // measure even with three empty cells.
    QCOMPARE(metricValue(dialog, QStringLiteral("Min length inc empty")),
             values.isEmpty() ? QStringLiteral("N/A") : QStringLiteral("0"));
    // With one column or none there is nowhere to go.
    for (QToolButton *button : dialog.navigationButtons())
        QVERIFY(!button->isEnabled());
}

void TestColFrequencies::navigationButtons()
{
    // Three columns, so that the middle one has neighbours on both sides.
    const Dataset data = makeDataset({{"a", "b", "c"}}, {"x", "y", "z"});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    // The buttons in list order: 0 and 1 go back, 2 and 3 go forward. At either end the pair that
    // leads outwards is disabled.
    auto enabled = [&dialog] {
        QList<bool> states;
        for (QToolButton *button : dialog.navigationButtons())
            states << button->isEnabled();
        return states;
    };
    QCOMPARE(enabled(), QList<bool>({false, false, true, true}));
    dialog.navigationButtons().at(2)->click();
    QCOMPARE(dialog.columnChooser()->currentIndex(), 1);
    // The tables follow the column chooser at once: the second column holds only b.
    QCOMPARE(frequencyTexts(dialog, 0), QStringList{"b"});
    QCOMPARE(enabled(), QList<bool>({true, true, true, true}));
    dialog.navigationButtons().at(3)->click();
    QCOMPARE(dialog.columnChooser()->currentIndex(), 2);
    QCOMPARE(enabled(), QList<bool>({true, true, false, false}));
    dialog.navigationButtons().at(1)->click();
    QCOMPARE(dialog.columnChooser()->currentIndex(), 1);
    dialog.navigationButtons().at(0)->click();
    QCOMPARE(dialog.columnChooser()->currentIndex(), 0);
}

void TestColFrequencies::drilldownFromValues()
{
    // A real value "(empty)" and empty cells must not be confused.
    const Dataset data = columnData({"(empty)", "", "a", "", "b", "a", "(empty)"});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    // Finds the list row by its raw value, double clicks it and returns the source rows shown. The
    // texts "no dialog" and "no row" tell the two kinds of failure apart in the comparison.
    auto rowsOf = [&dialog](const QString &value) {
        for (int r = 0; r < dialog.frequencyTable()->rowCount(); ++r) {
            QTableWidgetItem *item = dialog.frequencyTable()->item(r, 0);
            // The summary row is left out, because one without a raw value would read as the empty
            // string and pass for the empty cells.
            if (item->data(ColFrequenciesDialog::RawValueRole).toString() == value &&
                !item->data(ColFrequenciesDialog::SummaryRowRole).toBool()) {
                QStringList labels;
                bool seen = false;
                // Armed before the double click, which returns only after the drill-down dialog
                // was read and closed; by then the labels are filled.
                closeNextModal<DrilldownDialog>(
                    &seen, [&labels](DrilldownDialog *drill) { labels = drilledRows(drill); });
                dialog.onFrequencyTableCellDoubleClicked(r, 1);
                return seen ? labels : QStringList{"no dialog"};
            }
        }
        return QStringList{"no row"};
    };
    // The empty cells are in rows 2 and 4, the cells with the text "(empty)" in rows 1 and 7.
    QCOMPARE(rowsOf(QString()), QStringList({"2", "4"}));
    QCOMPARE(rowsOf(QStringLiteral("(empty)")), QStringList({"1", "7"}));
    // A value seen once is looked up in every row of the dataset, also unsampled ones.
    QCOMPARE(rowsOf(QStringLiteral("b")), QStringList({"5"}));
    // Both show as "(empty)"; the real value keeps its text as raw value.
    QCOMPARE(frequencyTexts(dialog, 0).count(QStringLiteral("(empty)")), 2);
}

void TestColFrequencies::drilldownFromMetric()
{
    const Dataset data = columnData({"abc", "a", "x", "a", "1"});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    const int minLength = metricRow(dialog, QStringLiteral("Min length inc empty"));
    QStringList labels;
    bool seen = false;
    closeNextModal<DrilldownDialog>(
        &seen, [&labels](DrilldownDialog *drill) { labels = drilledRows(drill); });
    // The shortest length is 1, found in a, x, a and 1; abc in row 1 is longer and stays out.
    dialog.onMetricTableCellDoubleClicked(minLength, 1);
    QVERIFY(seen);
    QCOMPARE(labels, QStringList({"2", "3", "4", "5"}));
    // The label column, "Distinct values" and "Range numeric" open nothing.
    for (const auto &[label, column] : {std::pair{QStringLiteral("Min length inc empty"), 0},
                                        std::pair{QStringLiteral("Distinct values"), 1},
                                        std::pair{QStringLiteral("Range numeric"), 1}}) {
        seen = false;
        // QDialog accepts a dialog of whatever class, so nothing at all may open.
        closeNextModal<QDialog>(&seen);
        dialog.onMetricTableCellDoubleClicked(metricRow(dialog, label), column);
        QVERIFY2(!seen, qPrintable(label));
        // Runs the timer that found no dialog, so it can't close the one a later click opens.
        QApplication::processEvents();
    }
    seen = false;
    closeNextModal<DrilldownDuplicatesDialog>(&seen);
    // The value a occurs twice; this metric opens the dialog for duplicates instead of the plain
    // drill-down.
    dialog.onMetricTableCellDoubleClicked(metricRow(dialog, QStringLiteral("Duplicated values")),
                                          1);
    QVERIFY(seen);
}

void TestColFrequencies::toolTipsEscapeCells()
{
    const QString markup = QStringLiteral("<b>bold</b>") + QString(300, QLatin1Char('x'));
    // Twice the same value, so the list has one row, and both cells are texts that can serve as
    // the metric's example.
    const Dataset data = columnData({markup, markup});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    const QString valueTip = dialog.frequencyTable()->item(0, 0)->toolTip();
    QVERIFY(valueTip.contains(QStringLiteral("&lt;b&gt;bold")));
    const int text = metricRow(dialog, QStringLiteral("Text values"));
    const QString metricTip = dialog.metricTable()->item(text, 1)->toolTip();
    QVERIFY(metricTip.contains(QStringLiteral("&lt;b&gt;")));
    // The cell has 300 x in a row; fewer than 200 may be left in the example.
    QVERIFY(!metricTip.contains(QString(200, QLatin1Char('x'))));

    // A cell of megabytes is shown and tipped cut, and drilled to whole.
    const QString huge(2000000, QLatin1Char('y'));
    const Dataset big = columnData({huge, huge});
    DataTableModel bigModel(nullptr, &big, nullptr, nullptr);
    ColFrequenciesDialog bigDialog(nullptr, &bigModel, ColumnIndex(0));
    QTableWidgetItem *item = bigDialog.frequencyTable()->item(0, 0);
    QVERIFY(item->text().size() <= DataTableModel::MaxShownLength);
    QVERIFY(item->toolTip().size() < 5000);
    // The raw value stays whole, because the drill-down compares cells with it and a cut text
    // would match none.
    QCOMPARE(item->data(ColFrequenciesDialog::RawValueRole).toString().size(), huge.size());
    QList<RowIndex> rows;
    // Looks up the rows of list row 0 without opening a dialog; both cells must be found.
    QVERIFY(bigDialog.frequencyRowRows(0, &rows));
    QCOMPARE(rows.size(), 2);
}

void TestColFrequencies::settingsKeptAcrossReopening()
{
    const Dataset data = columnData({"a", "b"});
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    QByteArray geometry;
    {
        // The inner block destroys this dialog before the next one is built, so everything it
        // keeps has been stored by then.
        ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
        dialog.numFrequenciesSpinBox()->setValue(35);
        dialog.showFrequencyBarsCheckBox()->setChecked(false);
        dialog.frequenciesPercentageCheckBox()->setChecked(false);
        dialog.includeDatesCheckBox()->setChecked(true);
        dialog.includeStatsCheckBox()->setChecked(true);
        dialog.resize(900, 500);
        geometry = dialog.saveGeometry();
    }
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    QCOMPARE(dialog.numFrequenciesSpinBox()->value(), 35);
    QVERIFY(!dialog.showFrequencyBarsCheckBox()->isChecked());
    // The stored choice must reach the delegate that draws the bars, not only the check box.
    QVERIFY(!dialog.barDelegate()->showBars());
    QVERIFY(!dialog.frequenciesPercentageCheckBox()->isChecked());
    // Dates and statistics are left out on purpose: they were switched on above and still start
    // off.
    QVERIFY(!dialog.includeDatesCheckBox()->isChecked());
    QVERIFY(!dialog.includeStatsCheckBox()->isChecked());
    QCOMPARE(dialog.size(), QSize(900, 500));
}

void TestColFrequencies::storedSettingsOutOfRange()
{
    // A number beyond the range is brought down to the largest allowed, 1000, while a text that is
    // no number falls back to a default.
    m_settings.settings().setCachedValue(QStringLiteral("num_col_frequences"), 100000);
    m_settings.settings().setCachedValue(QStringLiteral("sample_combo_index"),
                                         QStringLiteral("many"));
    QStringList many;
    for (int i = 0; i < 1500; ++i)
        many << QStringLiteral("a");
    const Dataset data = columnData(many);
    DataTableModel model(nullptr, &data, nullptr, nullptr);
    {
        ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
        QCOMPARE(dialog.numFrequenciesSpinBox()->value(), 1000);
        // Not a number: the second choice, here the last one.
        QCOMPARE(dialog.sampleComboBox()->currentIndex(), 1);
    }
    // Not a number, so the limit goes back to 20 and not to an end of the range.
    m_settings.settings().setCachedValue(QStringLiteral("num_col_frequences"),
                                         QStringLiteral("lots"));
    ColFrequenciesDialog dialog(nullptr, &model, ColumnIndex(0));
    QCOMPARE(dialog.numFrequenciesSpinBox()->value(), 20);
}

void TestColFrequencies::entryPoints()
{
    const Dataset data = makeDataset({{"a", "b", "c"}}, {"x", "y", "z"});
    DataTableView view(nullptr, false);
    // The view gets a pointer, so the dataset is declared before it and outlives it.
    view.setDataset(&data, nullptr, nullptr);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Arms a timer that notes which column the next dialog shows and rejects it. The value stays
    // -1 if none comes.
    auto columnOfNextDialog = [](int *column) {
        *column = -1;
        QTimer::singleShot(0, [column] {
            if (auto *dialog =
                    qobject_cast<ColFrequenciesDialog *>(QApplication::activeModalWidget())) {
                *column = dialog->columnChooser()->currentIndex();
                dialog->reject();
            }
        });
    };
    int column = -1;
    // Double click on the header of the third column.
    columnOfNextDialog(&column);
    QHeaderView *header = view.horizontalHeader();
    // The middle of the section in viewport coordinates, away from the edges, where a double click
    // would resize the column instead.
    const QPoint centre(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                        header->height() / 2);
    // The event is delivered directly and the modal dialog runs inside this call, so the column is
    // known when it returns.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(column, 2);
    // The header menu's "Show Column &Values".
    column = -1;
    QString entry;
    // The menu blocks in its own event loop, so the timer has to be set before the menu is asked
    // for. A menu is a popup and not a modal widget, hence the different lookup.
    QTimer::singleShot(0, [&column, &entry, columnOfNextDialog] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            QAction *action = menu->actions().value(0);
            entry = action->text();
            // The menu is closed first, then the next timer is armed, and only then is the action
            // triggered, since triggering blocks until the dialog is closed.
            menu->close();
            columnOfNextDialog(&column);
            if (action->isEnabled())
                action->trigger();
        }
    });
    // Two pixels into the second section, so the menu belongs to column 1.
    view.onHorizontalHeaderRightClicked(QPoint(header->sectionViewportPosition(1) + 2, 2));
    QCOMPARE(entry, QStringLiteral("Show Column &Values"));
    QCOMPARE(column, 1);
    // Outside the columns nothing opens.
    columnOfNextDialog(&column);
    // Columns count from 0, so 3 is the first index past the end.
    view.showColumnValues(3);
    // Lets the timer run; a dialog opened by then would have changed the column.
    QApplication::processEvents();
    QCOMPARE(column, -1);
}

// Needs a full QApplication, as the tests use widgets, modal dialogs and popups.
QTEST_MAIN(TestColFrequencies)
#include "tst_colfrequencies.moc"
