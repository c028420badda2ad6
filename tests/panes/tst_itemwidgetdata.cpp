/*
 * Drives the data area of the item panels with real nodes, a real pane and real modal dialogs, and
 * checks what the views, buttons, files and clipboard then hold. Most tests build a DataFixture,
 * which runs a small graph and selects its transform, then change the item, its dataset or a
 * control and call refresh() or a slot before looking at the panel. Anything that opens a modal
 * box blocks its caller, so a zero timer must be queued beforehand to read the box and close it.
 * Settings live in a scratch store that init() builds anew for each run.
 */
#include "panes/commonitemwidget.h"
#include "panes/itempane.h"
#include "panes/transformitemwidget.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "views/charswidget.h"
#include "views/colfrequenciesdialog.h"
#include "views/datasetexport.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "widgets/colorbutton.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/singlecolumnfilteredwidget.h"

#include "support/autorunhooks.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/testfiles.h"
#include "support/testtransform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace
{

// A source item feeding one transform item, and a pane showing the transform's panel.
struct DataFixture {
    // The order matters: the source has its data before the parameters are created from it, the
    // link exists before the run, and the run is over before the pane selects the item, so the
    // panel starts with a finished result of four rows.
    DataFixture()
    {
        source = scene.add(new StubItem(QStringLiteral("source"), true), 0, 0);
        source->setData({"name", "value"},
                        {{"apple", "1"}, {"banana", "2"}, {"cherry", "3"}, {"apple pie", "4"}});
        // A transform that can compare its result with its input.
        auto *transform =
            new TestTransform(TransformDescriptor(999, QStringLiteral("Test_Transform"),
                                                  QStringLiteral("Copy"), CategoryRow)
                                  .inputs(1, 1)
                                  .traits(TransformTrait::CanCompareChanges)
                                  .description(QStringLiteral("Test.")));
        transform->createParameters({source}, false);
        item = scene.add(new TransformNode(transform), 240, 0);
        scene.link(source, item);
        scene.runAll();
        pane.resize(700, 700);
        pane.setSelectedItems({item});
        // Null when the pane shows another kind of panel; dataToolsFollowItemState() checks for
        // that.
        panel = qobject_cast<TransformItemWidget *>(pane.itemWidget());
    }

    // Members are destroyed in reverse order, so the pane goes before the scene whose nodes it
    // shows. The raw pointers own nothing here.
    SceneFixture scene;
    StubItem *source = nullptr;
    TransformNode *item = nullptr;
    ItemPane pane;
    TransformItemWidget *panel = nullptr;
};

// The text of the next modal message box, which is closed.
void readNextMessageBox(QString *text)
{
    // The timer fires in the event loop that the modal box itself runs, so this must be called
    // before the action that opens the box. With no message box active, the text stays as it was,
    // which is how a caller sees that nothing was asked. The string must live until the timer has
    // fired.
    QTimer::singleShot(0, [text] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *text = box->text();
            box->close();
        }
    });
}

// Returns the model's row numbers that the view does not hide. Filtering hides rows in the view
// and leaves the model alone, so the numbers still match the source rows.
QList<int> shownRows(DataTableView *view)
{
    QList<int> rows;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (!view->isRowHidden(r))
            rows.append(r);
    return rows;
}

} // namespace

// Qt Test runs the private slots as tests. One with a _data twin runs once for each row the twin
// adds, with init() and cleanup() around every such run, so no row sees settings left by another.
class TstItemWidgetData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_settings.reset(); }
    void dataToolsFollowItemState();
    void inputAndOutputPanelsShowTheirData();
    void filterControls();
    void cellMenuFilter();
    void compareRow();
    void clipboardAsksFromMillionCells_data();
    void clipboardAsksFromMillionCells();
    void exportHeaderOnly_data();
    void exportHeaderOnly();
    void exportFailureNamesPath();
    void openFileRefusesRunnableFiles_data();
    void openFileRefusesRunnableFiles();
    void colorButtonText_data();
    void colorButtonText();
    void columnValuesButton();
    void charactersTabCountsWhenShown();

private:
    std::unique_ptr<ScratchSettings> m_settings;
};

void TstItemWidgetData::init()
{
    m_settings = std::make_unique<ScratchSettings>();
    // Set before a test builds its pane, so the panels find these keys already true.
    for (const char *key : {"tip_edit_transform", "tip_help_transform", "tip_data_transform",
                            "click_data_pane", "tip_drilldown"})
        m_settings->settings().setCachedValue(QLatin1String(key), true);
}

void TstItemWidgetData::dataToolsFollowItemState()
{
    AutoRunHooks hooks;
    DataFixture f;
    QVERIFY(f.panel && f.panel->dataView());
    QCOMPARE(f.panel->dataView()->model()->rowCount(), 4);
    const QList<QToolButton *> tools = {f.panel->exportButton(), f.panel->clipboardButton(),
                                        f.panel->editTempButton(), f.panel->whitespaceButton(),
                                        f.panel->filterButton()};
    for (QToolButton *button : tools)
        QVERIFY(button->isEnabled());
    // Status 0 is an item waiting for its update. The panel learns of it in refresh(), which greys
    // the tools and empties the view's model.
    f.item->setStatus(0, false);
    f.panel->refresh();
    for (QToolButton *button : tools)
        QVERIFY(!button->isEnabled());
    QCOMPARE(f.panel->dataView()->model()->rowCount(), 0);
}

void TstItemWidgetData::inputAndOutputPanelsShowTheirData()
{
    AutoRunHooks hooks;
    QTemporaryDir dir;
    SceneFixture scene;
    auto *input = scene.add(
        new InputNode(FormatDelimited, QStringLiteral("name,value\napple,1\npear,2\n")), 0, 0);
    auto *output = scene.add(
        new OutputNode(FormatDelimited, dir.filePath("out.csv"), QString(), QStringLiteral("out")),
        240, 0);
    scene.link(input, output);
    scene.runAll();
    ItemPane pane;
    pane.resize(700, 700);
    // The casts give the list one element type. Both panels show two rows: the input's text has a
    // header and two lines, and the output passes on what it received.
    for (Node *item : {static_cast<Node *>(input), static_cast<Node *>(output)}) {
        pane.setSelectedItems({item});
        ItemWidget *panel = pane.itemWidget();
        QVERIFY(panel && panel->dataView());
        QCOMPARE(panel->dataView()->model()->rowCount(), 2);
        QVERIFY(panel->clipboardButton()->isEnabled());
        QVERIFY(panel->filterButton()->isEnabled());
    }
}

void TstItemWidgetData::filterControls()
{
    AutoRunHooks hooks;
    DataFixture f;
    f.pane.show();
    ItemWidget *panel = f.panel;
    for (QToolButton *button : panel->scrollButtons())
        QVERIFY(!button->isHidden());
    panel->filterButton()->click();
    QVERIFY(!panel->filterEdit()->isHidden());
    QVERIFY(!panel->filterModeCombo()->isHidden());
    for (QToolButton *button : panel->scrollButtons())
        QVERIFY(button->isHidden());

    // Mode 1 keeps the rows with a cell containing the text, whatever its case: "APPLE" finds
    // "apple" in row 0 and "apple pie" in row 3.
    panel->filterModeCombo()->setCurrentIndex(1);
    panel->filterEdit()->setText(QStringLiteral("APPLE"));
    // The edit holds typed text back for a while; flush() applies it now, so the next check need
    // not wait.
    panel->filterEdit()->flush();
    QCOMPARE(shownRows(panel->dataView()), (QList<int>{0, 3}));
    // The count of what the filter keeps is shown beside it.
    QVERIFY(!panel->filterCountLabel()->isHidden());
    QCOMPARE(panel->filterCountLabel()->text(), QStringLiteral("2 of 4 rows"));
    // Another mode filters the other dimension at once.
    panel->filterModeCombo()->setCurrentIndex(0);
    // Mode 0 hides columns, so all four rows return. Neither "name" nor "value" contains the text,
    // and both columns go although column 0 has "apple" among its cells.
    QCOMPARE(shownRows(panel->dataView()).size(), 4);
    QVERIFY(panel->dataView()->isColumnHidden(0) && panel->dataView()->isColumnHidden(1));
    QVERIFY(panel->filterCountLabel()->text().startsWith(QStringLiteral("0 of ")));

    panel->filterButton()->click();
    QVERIFY(!panel->dataView()->isColumnHidden(0));
    QCOMPARE(shownRows(panel->dataView()).size(), 4);
    for (QToolButton *button : panel->scrollButtons())
        QVERIFY(!button->isHidden());
    QVERIFY(panel->filterEdit()->text().isEmpty());
    QVERIFY(panel->filterCountLabel()->isHidden());
}

void TstItemWidgetData::cellMenuFilter()
{
    AutoRunHooks hooks;
    DataFixture f;
    DataTableView *view = f.panel->dataView();
    // The filter slots take their text from the current cell, so it has to be set first. Here it
    // is "banana", which only row 1 holds.
    view->setCurrentIndex(view->model()->index(1, 0));
    view->onFilterRowContains();
    QVERIFY(f.panel->filterButton()->isChecked());
    QCOMPARE(f.panel->filterModeCombo()->currentIndex(), 1);
    QCOMPARE(f.panel->filterEdit()->text(), QStringLiteral("banana"));
    QCOMPARE(shownRows(view), (QList<int>{1}));
    // Cell (1, 1) holds "2". Mode 2 keeps the columns with a matching cell, so "value" stays and
    // "name" is hidden.
    view->setCurrentIndex(view->model()->index(1, 1));
    view->onFilterColContains();
    QCOMPARE(f.panel->filterModeCombo()->currentIndex(), 2);
    QVERIFY(view->isColumnHidden(0));
    QVERIFY(!view->isColumnHidden(1));
}

void TstItemWidgetData::compareRow()
{
    AutoRunHooks hooks;
    DataFixture f;
    // The transform changed one cell of its copy.
    f.item->dataset()->setCell(RowIndex(2), ColumnIndex(1), QStringLiteral("30"));
    // The edit went straight into the result, past the panel, while the source still holds "3".
    // That difference is what the comparison finds at row 2, column 1.
    f.panel->refresh();
    QCheckBox *compare = f.panel->compareCheck();
    QVERIFY(compare);
    QVERIFY(!compare->isChecked());
    compare->setChecked(true);
    QVERIFY(f.panel->dataView()->dataTableModel()->showChanges());
    f.panel->onNextChange();
    QCOMPARE(f.panel->dataView()->currentIndex(), f.panel->dataView()->model()->index(2, 1));
    QCOMPARE(f.panel->changeMessageLabel()->text(), QStringLiteral("'3'->'30'"));
    compare->setChecked(false);
    QVERIFY(f.panel->changeMessageLabel()->text().isEmpty());
}

void TstItemWidgetData::clipboardAsksFromMillionCells_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("asks");
    // The limit itself already asks: 1,000 x 1,000 is 1,000,000 cells, while 999 x 1,000 is
    // 999,000 and is copied at once.
    QTest::newRow("1,000 x 1,000") << 1000 << true;
    QTest::newRow("999 x 1,000") << 999 << false;
}

void TstItemWidgetData::clipboardAsksFromMillionCells()
{
    QFETCH(int, rows);
    QFETCH(bool, asks);
    AutoRunHooks hooks;
    DataFixture f;
    Dataset *data = f.item->dataset();
    data->setColumnCount(1000);
    data->setRowCount(rows);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QString message;
    readNextMessageBox(&message);
    f.panel->onClickedClipboard();
    QCOMPARE(!message.isEmpty(), asks);
    // A cancelled question copies nothing; otherwise the whole dataset is copied.
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(text == QStringLiteral("before"), asks);
    if (!asks)
        QCOMPARE(text.count(QLatin1Char('\n')), rows); // header and rows, no final break
    // When no box opened, the timer of readNextMessageBox() may still be queued. Left there, it
    // could fire in a later run, close that run's box and write to a string that no longer exists.
    QCoreApplication::processEvents();
}

void TstItemWidgetData::exportHeaderOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");
    // The bytes are the UTF-8 byte order mark, the header and CRLF. The literal is split after
    // \xBF because a hex escape takes in every hex digit that follows, and the "a" of the header
    // is one.
    QTest::newRow("csv") << "export.csv"
                         << QByteArray("\xEF\xBB\xBF"
                                       "a,b c\r\n");
    QTest::newRow("tsv") << "x.tsv"
                         << QByteArray("\xEF\xBB\xBF"
                                       "a\tb c\r\n");
}

void TstItemWidgetData::exportHeaderOnly()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    AutoRunHooks hooks;
    DataFixture f;
    // A header without rows: the export must still write the header line.
    f.source->setData({"a", "b c"});
    f.scene.runAll();
    f.panel->refresh();
    const QString path = m_settings->filePath(name);
    QVERIFY(f.panel->exportToPath(path));
    QCOMPARE(fileBytes(path), expected);
    // A successful export remembers its extension as the default; for "export.csv" the part after
    // the dot is "csv".
    QCOMPARE(m_settings->settings().defaultExportExtension(), name.section(QLatin1Char('.'), 1));
}

void TstItemWidgetData::exportFailureNamesPath()
{
    AutoRunHooks hooks;
    DataFixture f;
    const QString path = m_settings->filePath(QStringLiteral("missing/folder/out.csv"));
    QString message;
    readNextMessageBox(&message);
    QVERIFY(!f.panel->exportToPath(path));
    QCOMPARE(message, QStringLiteral("Unable to write to '%1'.").arg(path));

    // A failed write keeps the earlier file as it was.
    const QString good = m_settings->filePath(QStringLiteral("good.csv"));
    QVERIFY(f.panel->exportToPath(good));
    const QByteArray before = fileBytes(good);
    QString error;
    // This export must fail before it touches the target, so the bytes written by the good export
    // are compared afterwards.
    QVERIFY(!exportDataset(*f.item->dataset(), good, FormatExcelXlsx, nullptr, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(good), before);
}

void TstItemWidgetData::openFileRefusesRunnableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    // The first two are refused by their names alone, without an executable bit; the third has a
    // harmless extension and is refused for its permission.
    QTest::newRow("shell script") << "run.sh" << false;
    QTest::newRow("desktop entry") << "app.desktop" << false;
    QTest::newRow("executable csv") << "data.csv" << true;
}

void TstItemWidgetData::openFileRefusesRunnableFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, executable);
    AutoRunHooks hooks;
    DataFixture f;
    const QString path = m_settings->filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("echo hi\n");
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    QString message;
    readNextMessageBox(&message);
    f.panel->openFile(path);
    QVERIFY2(message.contains(QLatin1String("not opened")), qPrintable(message));
}

void TstItemWidgetData::colorButtonText_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("text");
    QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::black);
    QTest::newRow("blue") << QColor(Qt::blue) << QColor(Qt::white);
}

void TstItemWidgetData::colorButtonText()
{
    QFETCH(QColor, color);
    QFETCH(QColor, text);
    ColorButton button(nullptr, color);
    QCOMPARE(button.color(), color);
    // Yellow is light and gets black text, blue is dark and gets white. The style sheet must carry
    // the same colour, for yellow "color: rgb(0, 0, 0)".
    QCOMPARE(ColorButton::contrastingTextColor(color), text);
    QVERIFY(button.styleSheet().contains(QStringLiteral("color: rgb(%1, %2, %3)")
                                             .arg(text.red())
                                             .arg(text.green())
                                             .arg(text.blue())));
}

void TstItemWidgetData::columnValuesButton()
{
    AutoRunHooks hooks;
    DataFixture f;
    QToolButton *button = f.panel->columnValuesButton();
    QVERIFY(button && button->isEnabled());
    // Queues the reading of the next dialog and returns at once; the click that follows blocks
    // until the timer rejects the dialog. The column is first set to -1, so a dialog that never
    // opened cannot pass for column 0.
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
    // Without a selected column the first column; with one whole column selected, that one.
    int column = -1;
    columnOfNextDialog(&column);
    button->click();
    QCOMPARE(column, 0);
    f.panel->dataView()->selectColumn(1);
    columnOfNextDialog(&column);
    button->click();
    QCOMPARE(column, 1);
    // An item waiting for an update has nothing to show.
    f.item->setStatus(0, false);
    f.panel->updateDataButtons();
    QVERIFY(!button->isEnabled());
}

void TstItemWidgetData::charactersTabCountsWhenShown()
{
    AutoRunHooks hooks;
    DataFixture f;
    f.pane.show();
    // The counts below depend on what is on show, so the window has to be up first.
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    CharsWidget *chars = f.panel->charsWidget();
    QVERIFY(chars);
    QCOMPARE(f.panel->tabs()->tabText(1), QStringLiteral("Characters"));
    f.panel->refresh();
    f.panel->refresh();
    // Refreshing behind another tab must not count characters. Selecting the tab fills it once,
    // and from then on a refresh fills it again, giving 2.
    QCOMPARE(chars->fillCount(), 0);
    f.panel->selectTabByText(QStringLiteral("Characters"));
    QCOMPARE(chars->fillCount(), 1);
    QCOMPARE(chars->table()->columnCount(), 2);
    f.panel->refresh();
    QCOMPARE(chars->fillCount(), 2);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it.
QTEST_MAIN(TstItemWidgetData)
#include "tst_itemwidgetdata.moc"
