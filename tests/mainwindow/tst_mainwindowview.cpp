// The View commands of the window (pane sizes, log pane, light and dark themes), the item
// summary dialog with its sorting and export, and the small dialogs of the window.

#include "mainwindow/additemcontroller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/nodesummarydialog.h"
#include "mainwindow/panesizes.h"
#include "mainwindow/statusbar.h"
#include "mainwindow/viewstatecontroller.h"
#include "panes/actionpane.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "canvas/finditemsdialog.h"
#include "canvas/graphpane.h"
#include "data/enumerationsui.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/overlayitems.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "panes/itempane.h"
#include "support/scenefixture.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "transforms/registry.h"
#include "widgets/aboutdialog.h"
#include "widgets/balloontip.h"
#include "widgets/disableoutputsdlg.h"
#include "widgets/filteredit.h"
#include "widgets/howdoibutton.h"
#include "widgets/texteditdlg.h"
#include "widgets/widgetutils.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest>

namespace
{

// Qt Test program that runs the real main window, its dialogs and its controllers on an offscreen
// platform. main() makes a temporary application folder and one Application that outlives the
// whole run; init() then resets the settings before each test function and each data row. The
// tests build their own MainWindow, dialog or SceneFixture, drive it through its actions and
// handlers, and read the result back from widgets, settings or scene. The style sheet, application
// font and default locale belong to the process, so tests that change them put them back at their
// end. The variables below carry answers and records between the To File test and the callbacks it
// installs.
QString s_viewAppFolder;
QStringList s_viewMessages;
// What the faked save dialog returns: empty accepts the proposal, "-" cancels, and other text is
// the full path of the chosen file.
QString s_chosenOutput;
bool s_viewAnswer = false;
QStringList s_viewQuestions;

// QIcon has no equality operator, so icons are compared as images drawn at one fixed size. Both
// sides of a comparison must go through here to get the same 16 by 16 request.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

// Builds a loose cell that no table owns, so the caller must delete it. The 3 goes with
// IdListRole, just as sortableItemOrder() pairs 1 with IntRole and 0 with text under Qt::UserRole.
SortableWidgetItem *idListCell(const QList<int> &ids)
{
    auto *cell = new SortableWidgetItem(3);
    QVariantList values;
    // Each id becomes its own QVariant, so the role holds a QVariantList and not a QList<int>
    // wrapped in a single variant.
    for (int id : ids)
        values << id;
    cell->setData(SortableWidgetItem::IdListRole, values);
    return cell;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and feeds a slot from its
// partner ending in _data, once for each row. Because the class is declared in a source file, the
// moc output has to be included at the end of it.
class TestMainWindowView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void paneSizes_data();
    void paneSizes();
    void logPaneRaisedTo200();
    void splitterDragUnchecksPaneAction();
    void themeToggleStores_data();
    void themeToggleStores();
    void sortableItemOrder_data();
    void sortableItemOrder();
    void summaryCellsByKind();
    void summaryExport();
    void summaryExportUnwritable();
    void summaryBadStoredLayoutSkipped();
    void disableOutputsDialog();
    void textEditDialogTips_data();
    void textEditDialogTips();
    void aboutNamesLinux();
    void outputProposals_data();
    void outputProposals();
    void outputProposalOutsideFolderInputs_data();
    void outputProposalOutsideFolderInputs();
    void inputsReadingOutputFile_data();
    void inputsReadingOutputFile();
    void outputFileChecks_data();
    void outputFileChecks();
    void toFileAddsConnectedOutput_data();
    void toFileAddsConnectedOutput();
    void themeReachesLogStatusAndFind();
    void leftPaneWidthFollowsFont();
    void interfaceFontReachesEveryPane_data();
    void interfaceFontReachesEveryPane();
    void timingProfileFollowsRuns();
    void itemPaneAndCommandsFollowItems();
    void itemTipsOneAtATime();
    void statusTipsFromOtherWindows();
    void activationRaisesFloatingItemPane();
};

void TestMainWindowView::init()
{
    // Runs before each data row too, so nothing a test stores in the settings can reach the next
    // row.
    settings()->clear();
    // True means the tip counts as already shown, which keeps its balloon from popping up in the
    // middle of a test. itemTipsOneAtATime() sets the keys it needs back to false.
    for (const char *key : {"tip_input_button", "tip_transform_button", "tip_connection_movie",
                            "tip_how_do_I", "top_center_pane_colors"})
        settings()->setCachedValue(QLatin1String(key), true);
    settings()->setCachedValue(QStringLiteral("show_getting_started"), false);
}

void TestMainWindowView::paneSizes_data()
{
    // Pane 0 is the action pane on the left, 1 the item pane on the right and 2 the log pane.
    // Sizes are in splitter order, and in the rows that change them their sum stays the same.
    QTest::addColumn<int>("pane");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("expected");
    // The centre takes what the hidden pane gives up: 200 + 800 = 1000, while the right pane keeps
    // its 300.
    QTest::newRow("left off") << 0 << false << QList<int>{200, 800, 300} << 200
                              << QList<int>{0, 1000, 300};
    // The reverse of the row above: the pane asks for its width of 200 and the centre pays for it,
    // 1000 - 200 = 800.
    QTest::newRow("left on") << 0 << true << QList<int>{0, 1000, 300} << 200
                             << QList<int>{200, 800, 300};
    // A pane that already has some width keeps it: 150 stays 150, although the width passed in is
    // 200.
    QTest::newRow("left already on")
        << 0 << true << QList<int>{150, 850, 300} << 200 << QList<int>{150, 850, 300};
    // The same trade on the other side: 800 + 300 = 1100 for the centre, and the left pane is not
    // touched.
    QTest::newRow("right off") << 1 << false << QList<int>{200, 800, 300} << 300
                               << QList<int>{200, 1100, 0};
    QTest::newRow("right on") << 1 << true << QList<int>{200, 1100, 0} << 300
                              << QList<int>{200, 800, 300};
    // With only two sizes the item pane is not in the splitter, so there is no third entry to
    // change and the list must come back as it was.
    QTest::newRow("right, pane elsewhere")
        << 1 << true << QList<int>{200, 1100} << 300 << QList<int>{200, 1100};
    // The log pane has a least height of 200 when shown. At 50 it lacks 150, which comes off the
    // centre: 650 - 150 = 500. A height of 250 is already enough and stays.
    QTest::newRow("log 50") << 2 << true << QList<int>{650, 50} << 0 << QList<int>{500, 200};
    QTest::newRow("log 250") << 2 << true << QList<int>{450, 250} << 0 << QList<int>{450, 250};
}

void TestMainWindowView::paneSizes()
{
    QFETCH(int, pane);
    QFETCH(bool, show);
    QFETCH(QList<int>, sizes);
    QFETCH(int, width);
    QFETCH(QList<int>, expected);
    // logPane() takes neither show nor width, so those two columns have no effect in the log rows.
    const QList<int> result = pane == 0   ? PaneSizes::actionPane(sizes, show, width)
                              : pane == 1 ? PaneSizes::itemPane(sizes, show, width)
                                          : PaneSizes::logPane(sizes);
    QCOMPARE(result, expected);
}

void TestMainWindowView::logPaneRaisedTo200()
{
    MainWindow window(QStringList{"quarrow"});
    // The window is never shown, so it gets an explicit height that leaves the log pane room for
    // its 200.
    window.resize(1200, 900);
    auto *centre = window.findChild<QSplitter *>(QStringLiteral("centerSplitter"));
    QVERIFY(centre);
    window.logPaneAction()->setChecked(true);
    // Read after the log pane is switched on, so that the two sizes set next add up to the height
    // the splitter really has and it need not rescale them.
    const int total = centre->sizes().at(0) + centre->sizes().at(1);
    centre->setSizes({total - 50, 50});
    // Switching off and on again makes the window work out the sizes afresh, starting from the 50
    // that was just set.
    window.logPaneAction()->setChecked(false);
    window.logPaneAction()->setChecked(true);
    QCOMPARE(centre->sizes().at(1), 200);
}

void TestMainWindowView::splitterDragUnchecksPaneAction()
{
    MainWindow window(QStringList{"quarrow"});
    auto *splitter = window.findChild<QSplitter *>(QStringLiteral("mainSplitter"));
    QVERIFY(splitter);
    window.actionPaneAction()->setChecked(true);
    const QList<int> sizes = splitter->sizes();
    // Imitates dragging the left handle to the edge: the action pane drops to 0 and the centre
    // gets its width, with the item pane unchanged.
    splitter->setSizes({0, sizes.at(0) + sizes.at(1), sizes.at(2)});
    // QSplitter::setSizes() does not emit splitterMoved, so the handler that a real drag would
    // reach is called directly.
    window.viewStateController()->onHSplitterMoved(0, 1);
    QVERIFY(!window.actionPaneAction()->isChecked());
    // Checking it again gives the pane its width back from the centre.
    window.actionPaneAction()->setChecked(true);
    QVERIFY(splitter->sizes().at(0) > 0);
    // The item pane's width is the same as at the start, which shows that the centre alone paid
    // for the returning pane.
    QCOMPARE(splitter->sizes().at(2), sizes.at(2));
}

void TestMainWindowView::themeToggleStores_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("afterToggle");
    QTest::addColumn<bool>("darkSheet");
    // Automatic resolves to light without a dark desktop: toggling makes it dark.
    QTest::newRow("automatic") << int(UiThemeAutomatic) << int(UiThemeDark) << true;
    QTest::newRow("light") << int(UiThemeLight) << int(UiThemeDark) << true;
    QTest::newRow("dark") << int(UiThemeDark) << int(UiThemeLight) << false;
}

void TestMainWindowView::themeToggleStores()
{
    QFETCH(int, stored);
    QFETCH(int, afterToggle);
    QFETCH(bool, darkSheet);
    settings()->setUiTheme(stored);
    MainWindow window(QStringList{"quarrow"});
    // appliedTheme() reports the theme in effect and not the stored choice: with Automatic stored
    // it gives 1 here, the same as for light.
    QCOMPARE(window.appliedTheme(), stored == UiThemeDark ? 2 : 1);
    // The light theme uses no application style sheet at all, so an empty sheet is the sign that
    // light is applied.
    QCOMPARE(qApp->styleSheet().isEmpty(), stored != UiThemeDark);
    window.onToggleUITheme();
    // The toggle stores a definite theme. Starting from Automatic, the setting becomes dark and
    // does not stay automatic.
    QCOMPARE(settings()->uiTheme(), afterToggle);
    QCOMPARE(window.appliedTheme(), afterToggle);
    QCOMPARE(!qApp->styleSheet().isEmpty(), darkSheet);
    // The sheet sits on qApp and outlives this window. init() clears settings only, so the light
    // look has to be applied here or later tests would start with a dark sheet.
    settings()->setUiTheme(UiThemeLight);
    window.applyTheme();
    QVERIFY(qApp->styleSheet().isEmpty());
}

void TestMainWindowView::sortableItemOrder_data()
{
    QTest::addColumn<QList<int>>("a");
    QTest::addColumn<QList<int>>("b");
    QTest::addColumn<bool>("less");
    // Where one list is the beginning of the other, the longer one sorts first, the opposite of
    // the usual dictionary order. A comparison that stops at the shorter list's end must therefore
    // not treat the shorter one as smaller.
    QTest::newRow("3,7 before 3") << QList<int>{3, 7} << QList<int>{3} << true;
    QTest::newRow("3 not before 3,7") << QList<int>{3} << QList<int>{3, 7} << false;
    QTest::newRow("3 before 4") << QList<int>{3} << QList<int>{4} << true;
    // The first id that differs decides before length does: 3 is below 4, so the 7 is not looked
    // at.
    QTest::newRow("3,7 before 4") << QList<int>{3, 7} << QList<int>{4} << true;
    // Equal cells must not be less than each other. Sorting relies on a strict order and may
    // misbehave if both directions return true.
    QTest::newRow("equal") << QList<int>{3, 7} << QList<int>{3, 7} << false;
    // Ids compare as numbers. As text, "10" would come before "9" and the row would expect true.
    QTest::newRow("10 after 9") << QList<int>{10} << QList<int>{9} << false;
}

void TestMainWindowView::sortableItemOrder()
{
    QFETCH(QList<int>, a);
    QFETCH(QList<int>, b);
    QFETCH(bool, less);
    // These cells are never put into a QTableWidget, which would otherwise take ownership, so the
    // test deletes them itself.
    std::unique_ptr<SortableWidgetItem> x(idListCell(a));
    std::unique_ptr<SortableWidgetItem> y(idListCell(b));
    QCOMPARE(*x < *y, less);
    // Ints compare as numbers, texts case-sensitively.
    SortableWidgetItem nine(1), ten(1);
    nine.setData(SortableWidgetItem::IntRole, 9);
    ten.setData(SortableWidgetItem::IntRole, 10);
    QVERIFY(nine < ten);
    SortableWidgetItem upper(0), lower(0);
    // 'Z' has code 90 and 'a' has code 97, so the capital comes first. A comparison ignoring case
    // would give the opposite result.
    upper.setData(Qt::UserRole, QStringLiteral("Z"));
    lower.setData(Qt::UserRole, QStringLiteral("a"));
    QVERIFY(upper < lower);
}

void TestMainWindowView::summaryCellsByKind()
{
    SceneFixture fixture;
    auto *source = fixture.add(new StubItem(QStringLiteral("in"), true));
    auto *step = fixture.add(new StubItem(QStringLiteral("step"), false));
    // One link makes the two rows differ: the input has only a downstream neighbour, the transform
    // only an upstream one.
    fixture.link(source, step);
    NodeSummaryDialog dialog(nullptr, fixture.scene());
    QTableWidget *table = dialog.tableWidget();
    QCOMPARE(table->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // The order of the rows depends on the sorting, so each row is recognised by the id in its
        // first column and not by its position.
        const bool isInput = table->item(row, 0)->text().toInt() == source->id();
        // Where a column does not apply, the table holds no item at all, so the check is for a
        // null pointer and not for an empty text.
        QCOMPARE(table->item(row, 3) != nullptr, !isInput); // Upstream
        QCOMPARE(table->item(row, 4) != nullptr, !isInput); // Upstream Ids
        QVERIFY(table->item(row, 5));                       // Downstream
        // The transform has nothing downstream. Its Downstream cell still exists, as checked
        // above, but the cell listing ids is left out.
        QCOMPARE(table->item(row, 6) != nullptr, isInput);  // Downstream Ids: only with one
        QVERIFY(!table->item(row, 8));                      // Rows: not up to date
    }
    QCOMPARE(dialog.countsLabel()->text(), QStringLiteral("Inputs: 1, Transforms: 1"));
}

void TestMainWindowView::summaryExport()
{
    // With this locale 12345 is written as 12,345. The group separator is the point of the test,
    // because it forces the exporter to quote the field.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SceneFixture fixture;
    QList<QStringList> rows;
    for (int i = 0; i < 12345; ++i)
        rows << QStringList{QString::number(i)};
    auto *source = fixture.add(new StubItem(makeDataset(rows, {"n"})));
    // The Rows column is filled only for an item that is up to date. Without this status the cell
    // would be missing, as in summaryCellsByKind().
    source->setStatus(StatusDone, false);
    source->setComment(QStringLiteral("big"));
    settings()->setCachedValue(QStringLiteral("item_summary_sort_col"), 0);
    NodeSummaryDialog dialog(nullptr, fixture.scene());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("summary.csv"));
    QString error;
    QVERIFY2(dialog.exportTo(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the three bytes of the UTF-8 byte order mark, which are cut off below
    // so that the header can be compared from its first letter.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    // Lines end in CR LF. Splitting at LF gives the header, the row and an empty rest, and leaves
    // a CR at the end of the first two, which the checks below look for.
    QCOMPARE(lines.size(), 3); // header, one row, nothing after the last line end
    QVERIFY(lines.at(0).startsWith("Id,Type,Name,Upstream,Upstream Ids,Downstream,"));
    QVERIFY(lines.at(0).endsWith(",Comment\r"));
    // The quotes keep the comma of 12,345 from splitting the number into two fields.
    QVERIFY(lines.at(1).contains(",\"12,345\","));
    QVERIFY(lines.at(1).endsWith(",big\r"));
    // The default locale is shared by the whole process, so it is set back to C before other tests
    // format numbers.
    QLocale::setDefault(QLocale::c());
}

void TestMainWindowView::summaryExportUnwritable()
{
    SceneFixture fixture;
    NodeSummaryDialog dialog(nullptr, fixture.scene());
    QTemporaryDir dir;
    // The folder "missing" is never created, so opening the file for writing has to fail.
    // exportTo() reports that by returning false and filling in the error text.
    const QString path = dir.filePath(QStringLiteral("missing/summary.csv"));
    QString error;
    QVERIFY(!dialog.exportTo(path, &error));
    QCOMPARE(error, QStringLiteral("Unable to write to '%1'.").arg(QDir::toNativeSeparators(path)));
    QVERIFY(!QFile::exists(path));
    // An existing file is replaced whole or not at all.
    const QString good = dir.filePath(QStringLiteral("good.csv"));
    QVERIFY(dialog.exportTo(good, &error));
    // The scene is empty, yet the file must hold more than the 3 bytes of the byte order mark,
    // since the header is written even without rows.
    QVERIFY(QFileInfo(good).size() > 3);
}

void TestMainWindowView::summaryBadStoredLayoutSkipped()
{
    // Only 15 and 2 are checked afterwards, and they land in the first two places. 99 lies outside
    // the columns, the second 15 is a repeat and -3 is negative, so all three are passed over
    // without leaving a gap.
    settings()->setCachedValue(QStringLiteral("item_summary_col_order"),
                               QVariantList{15, 99, 15, -3, 2, "x"});
    // Widths are matched to columns one by one. The unusable -5 for column 0 is ignored, and the
    // 80 for column 1 is still applied.
    settings()->setCachedValue(QStringLiteral("item_summary_col_widths"), QVariantList{-5, 80});
    SceneFixture fixture;
    fixture.add(new StubItem(QStringLiteral("in"), true));
    {
        // The dialog lives in a block of its own because its destructor stores the layout, which
        // has to happen before the settings are read below.
        NodeSummaryDialog dialog(nullptr, fixture.scene());
        QHeaderView *header = dialog.tableWidget()->horizontalHeader();
        // logicalIndex() takes a position on screen and returns the column shown there, so this
        // checks the restored order.
        QCOMPARE(header->logicalIndex(0), 15);
        QCOMPARE(header->logicalIndex(1), 2);
        QVERIFY(dialog.tableWidget()->columnWidth(0) > 0);
        // columnWidth() takes the logical column, so 1 means the same column wherever the order
        // has moved it.
        QCOMPARE(dialog.tableWidget()->columnWidth(1), 80);
        // Moving the Id column still finds the row's item.
        QCOMPARE(dialog.tableWidget()->item(0, 0)->text().toInt(),
                 fixture.scene()->nodes(false).first()->id());
    }
    // The layout is stored again when the dialog goes.
    const QVariantList order =
        settings()->cachedValue(QStringLiteral("item_summary_col_order")).toList();
    // The full order is written back, with an entry for each column, and not just the two usable
    // entries that were read.
    QCOMPARE(order.size(), NodeSummaryDialog::ColumnCount);
    QCOMPARE(order.first().toInt(), 15);
}

void TestMainWindowView::disableOutputsDialog()
{
    // The file texts are shown as they are passed in, one to a line, including the "(Overwrite)"
    // note that the caller has added.
    DisableOutputsDlg dialog(
        nullptr, QStringLiteral("/data/doc.transform"),
        {QStringLiteral("/out/a.csv (Overwrite)"), QStringLiteral("chart.png")});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Disable outputs"));
    QVERIFY(dialog.messageText().startsWith(
        QStringLiteral("Output/Chart items in '/data/doc.transform' write to these file(s):\n\n"
                       "/out/a.csv (Overwrite)\nchart.png\n\nDo you wish to disable all")));
    QCOMPARE(dialog.disableButton()->text(), QStringLiteral("Disable output(s)"));
    QCOMPARE(dialog.writeButton()->text(), QStringLiteral("Write to output(s)"));
    // exec() blocks until the dialog closes, so the click is queued first and arrives inside the
    // dialog's own event loop.
    QTimer::singleShot(0, dialog.disableButton(), &QPushButton::click);
    // Callers tell the two answers apart by the result code: Accepted means disable the outputs,
    // Rejected means go on and write them.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QTimer::singleShot(0, dialog.writeButton(), &QPushButton::click);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestMainWindowView::textEditDialogTips_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("tip");
    // An editor the user can change invites editing in its tip, while a read-only one shows just
    // the title.
    QTest::newRow("notes") << false << "Edit the notes.";
    QTest::newRow("read-only") << true << "Notes";
}

void TestMainWindowView::textEditDialogTips()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, tip);
    TextEditDlg dialog(nullptr, QStringLiteral("Notes"), QStringLiteral("a\tb"), readOnly);
    QCOMPARE(dialog.editor()->toolTip(), tip);
    QCOMPARE(dialog.editor()->isReadOnly(), readOnly);
    // The Tab key moves on to the next control and does not type a tab. Tabs already in the text
    // must survive all the same, which the last check covers with "a\tb".
    QVERIFY(dialog.editor()->tabChangesFocus());
    QCOMPARE(dialog.text(), QStringLiteral("a\tb"));
}

void TestMainWindowView::aboutNamesLinux()
{
    AboutDialog dialog(nullptr);
    QCOMPARE(dialog.productText(), QStringLiteral("Quarrow for Linux (64 bit)"));
    // qVersion() gives the version of the Qt library loaded at run time, so the expected text
    // follows the installed Qt.
    QVERIFY(dialog.licensingText().contains(QStringLiteral("Qt %1").arg(qVersion())));
    QVERIFY(dialog.licensingText().contains(QStringLiteral("libzip")));
    // Only the fixed middle of the sentence is compared, not the text around it.
    QVERIFY(dialog.processedText().contains(QStringLiteral(" rows since ")));
}

void TestMainWindowView::outputProposals_data()
{
    // A name can be taken in two ways: by an output item in the scene whose file does not exist
    // yet ("written"), or by a file in the folder ("onDisk").
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << QStringList{} << "output.csv";
    QTest::newRow("output taken") << QStringList{"output.csv"} << QStringList{} << "output1.csv";
    // The plain name is tried first and numbering starts at 1, so with output.csv and output1.csv
    // gone the next free one is output2.csv.
    QTest::newRow("output and output1 taken")
        << QStringList{"output.csv", "output1.csv"} << QStringList{} << "output2.csv";
    // The whole file name counts: output.tsv does not take output.csv.
    QTest::newRow("other extension free")
        << QStringList{"output.tsv"} << QStringList{} << "output.csv";
    QTest::newRow("file on disk") << QStringList{} << QStringList{"output.csv"} << "output1.csv";
}

void TestMainWindowView::outputProposals()
{
    QFETCH(QStringList, written);
    QFETCH(QStringList, onDisk);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString &name : onDisk) {
        QFile file(dir.filePath(name));
        // Opening for writing is enough to create an empty file, and the QFile closes it at the
        // end of each pass.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    SceneFixture fixture;
    for (const QString &name : written)
        fixture.add(new OutputNode(FormatDelimited, dir.filePath(name), QString(), name));
    QCOMPARE(
        AddItemController::proposeOutputPath(fixture.scene(), dir.path(), QStringLiteral("csv")),
        dir.filePath(expected));
}

void TestMainWindowView::outputProposalOutsideFolderInputs_data()
{
    // The paths are relative to the temporary folder. A "+" at the end of the wildcard is this
    // test's own mark for a folder input that also reads subfolders.
    QTest::addColumn<QString>("inputFolder");
    QTest::addColumn<QString>("folderSpec");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("expected");
    // A number would not help here, because *.csv matches output1.csv as well. The proposal moves
    // up to the parent folder, which the input does not read.
    QTest::newRow("folder read") << "in"
                                 << "*.csv"
                                 << "in"
                                 << "output.csv";
    // The input reads only .tsv files, so output.csv can stay in the remembered folder although it
    // is the input's own.
    QTest::newRow("other wildcard") << "in"
                                    << "*.tsv"
                                    << "in"
                                    << "in/output.csv";
    // One step up from in/sub leads to "in", which the input reads too, so the proposal has to
    // climb two levels.
    QTest::newRow("below a recursing input") << "in"
                                             << "*.csv+"
                                             << "in/sub"
                                             << "output.csv";
    // Without recursion in/sub is not read at all, and the remembered folder is kept.
    QTest::newRow("below, not recursing") << "in"
                                          << "*.csv"
                                          << "in/sub"
                                          << "in/sub/output.csv";
}

// To File's first proposal is never a file that a folder input would read.
void TestMainWindowView::outputProposalOutsideFolderInputs()
{
    QFETCH(QString, inputFolder);
    QFETCH(QString, folderSpec);
    QFETCH(QString, remembered);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("in/sub")));
    SceneFixture fixture;
    const bool recurse = folderSpec.endsWith(QLatin1Char('+'));
    // QString::remove() changes the string it is called on, so the mark is taken off a copy and
    // the fetched value stays whole.
    fixture.add(
        new InputNode(FormatDelimited,
                      FolderSpec(dir.filePath(inputFolder),
                                 QString(folderSpec).remove(QLatin1Char('+')), QString(), recurse),
                      QStringLiteral("folder")));
    // The folder is passed with a slash at its end, unlike in outputProposals(). Both forms must
    // work, and the expected path has no doubled slash.
    QCOMPARE(AddItemController::proposeOutputPath(fixture.scene(),
                                                  dir.filePath(remembered) + QLatin1Char('/'),
                                                  QStringLiteral("csv")),
             dir.filePath(expected));
}

void TestMainWindowView::inputsReadingOutputFile_data()
{
    // Each row fills either "input" or "folderSpec", never both. The two clash columns belong to
    // two separate lookups, so an input's own file counts as a file clash and not as a folder
    // clash.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("folderSpec");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("fileClash");
    QTest::addColumn<bool>("folderClash");
    QTest::newRow("same file") << "a.csv"
                               << ""
                               << "a.csv" << true << false;
    QTest::newRow("other file") << "a.csv"
                                << ""
                                << "b.csv" << false << false;
    QTest::newRow("folder match") << ""
                                  << "*.csv"
                                  << "b.csv" << false << true;
    QTest::newRow("folder, other wildcard") << ""
                                            << "*.tsv"
                                            << "b.csv" << false << false;
    // The name matches *.csv, but the file lies one level down and the input does not look into
    // subfolders. The next row changes only the recursion and gets a clash.
    QTest::newRow("below, not recursing") << ""
                                          << "*.csv"
                                          << "sub/b.csv" << false << false;
    QTest::newRow("below, recursing") << ""
                                      << "*.csv+"
                                      << "sub/b.csv" << false << true;
}

void TestMainWindowView::inputsReadingOutputFile()
{
    QFETCH(QString, input);
    QFETCH(QString, folderSpec);
    QFETCH(QString, output);
    QFETCH(bool, fileClash);
    QFETCH(bool, folderClash);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    SceneFixture fixture;
    if (!input.isEmpty()) {
        fixture.add(new InputNode(FormatDelimited, dir.filePath(input), QString(), input));
    } else {
        const bool recurse = folderSpec.endsWith(QLatin1Char('+'));
        QString match = folderSpec;
        match.remove(QLatin1Char('+'));
        fixture.add(new InputNode(FormatDelimited,
                                  FolderSpec(dir.path(), match, QString(), recurse),
                                  QStringLiteral("folder")));
    }
    // Neither the input nor the output file is created on disk, so the lookups must decide from
    // paths and wildcards alone.
    const QString path = dir.filePath(output);
    QCOMPARE(AddItemController::inputReadingFile(fixture.scene(), path) != nullptr, fileClash);
    QCOMPARE(AddItemController::folderInputReadingFile(fixture.scene(), path) != nullptr,
             folderClash);
}

void TestMainWindowView::outputFileChecks_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("folderMatch");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("expected");
    QTest::newRow("free file") << "a.csv"
                               << ""
                               << ""
                               << "out.csv" << int(AddItemController::OutputFileAccepted);
    // The list is separated by commas and compared without regard to case: "bat" blocks out.BAT.
    QTest::newRow("blocked extension") << ""
                                       << ""
                                       << "exe,bat"
                                       << "out.BAT" << int(AddItemController::OutputFileBlocked);
    // The blocked extension is refused before anything else is looked at.
    QTest::newRow("blocked and read") << "a.csv"
                                      << ""
                                      << "csv"
                                      << "a.csv" << int(AddItemController::OutputFileBlocked);
    QTest::newRow("input's own file") << "a.csv"
                                      << ""
                                      << ""
                                      << "a.csv" << int(AddItemController::OutputFileReadByInput);
    // "sub/../a.csv" names the same file as "a.csv". Comparing the raw texts would miss that and
    // let the output overwrite its own input.
    QTest::newRow("input's file by another path")
        << "a.csv"
        << ""
        << ""
        << "sub/../a.csv" << int(AddItemController::OutputFileReadByInput);
    // Reading through a folder has a result of its own, which lets the caller treat it
    // differently: toFileAddsConnectedOutput() shows that the user is then asked, while an input's
    // own file is refused.
    QTest::newRow("folder input reads it")
        << ""
        << "*.csv"
        << ""
        << "out.csv" << int(AddItemController::OutputFileReadByFolderInput);
    QTest::newRow("folder input reads others")
        << ""
        << "*.txt"
        << ""
        << "out.csv" << int(AddItemController::OutputFileAccepted);
}

void TestMainWindowView::outputFileChecks()
{
    QFETCH(QString, input);
    QFETCH(QString, folderMatch);
    QFETCH(QString, blocked);
    QFETCH(QString, output);
    QFETCH(int, expected);
    QTemporaryDir dir;
    // The row with "sub/../a.csv" needs this folder to exist for its path to lead anywhere.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    SceneFixture fixture;
    if (!input.isEmpty())
        fixture.add(new InputNode(FormatDelimited, dir.filePath(input), QString(), input));
    if (!folderMatch.isEmpty())
        fixture.add(new InputNode(FormatDelimited,
                                  FolderSpec(dir.path(), folderMatch, QString(), false), "f"));
    QString message;
    const int check = AddItemController::checkOutputFile(fixture.scene(), dir.filePath(output),
                                                         blocked, &message);
    QCOMPARE(check, expected);
    // A message comes with each refusal and never with an accepted file, so a caller may show
    // whatever text it gets.
    QCOMPARE(message.isEmpty(), expected == AddItemController::OutputFileAccepted);
    if (expected == AddItemController::OutputFileReadByInput)
        QVERIFY2(message.contains(QStringLiteral("Input 'a.csv'")), qPrintable(message));
}

void TestMainWindowView::toFileAddsConnectedOutput_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("folderInput");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("added");
    // An empty "chosen" accepts the proposal. "answer" is the reply to the question about folder
    // inputs and has no effect in rows where nothing is asked.
    QTest::newRow("proposed file") << "" << false << false << true;
    QTest::newRow("the input's file") << "in.csv" << false << false << false;
    // The proposal lies outside the folder the folder input reads ("-" cancels the dialog);
    // a file chosen inside it asks first.
    QTest::newRow("folder input, proposal") << "-" << true << false << false;
    QTest::newRow("folder input, Cancel") << "output.csv" << true << false << false;
    QTest::newRow("folder input, Ok") << "output.csv" << true << true << true;
}

// To File with the save dialog answered: the proposal in the last output folder, then the
// output connected to the selected input as one undo step, or nothing with a message.
void TestMainWindowView::toFileAddsConnectedOutput()
{
    QFETCH(QString, chosen);
    QFETCH(bool, folderInput);
    QFETCH(bool, answer);
    QFETCH(bool, added);
    QTemporaryDir dir;
    const QString inputPath = dir.filePath(QStringLiteral("in.csv"));
    QFile file(inputPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a\n1\n");
    // Closing writes the buffered text out, so the input item finds the complete file.
    file.close();
    MainWindow window(QStringList{"quarrow"});
    // A file's path is passed here, yet the proposal is expected as output.csv in the same folder,
    // so only the folder part is used.
    application()->setLastOutputDataDir(inputPath);
    // With automatic running off, adding items to the scene does not start runs during the test.
    window.m_runAutoAction->setChecked(false);
    auto *input = new InputNode(FormatDelimited, inputPath, QString(), QStringLiteral("in"));
    window.scene()->addItem(input);
    input->connectToScene(window.scene());
    if (folderInput) {
        auto *folder =
            new InputNode(FormatDelimited, FolderSpec(dir.path(), "*.csv", QString(), false), "f");
        folder->setPos(0, 200);
        window.scene()->addItem(folder);
        folder->connectToScene(window.scene());
    }
    // To File connects the new output to the selected item, so exactly the plain input is selected
    // and the folder input is not.
    input->setSelected(true);
    // Drops the steps left by the preparation, so that the undo list below counts only what To
    // File adds.
    window.clearUndoHistory();

    s_viewMessages.clear();
    s_viewQuestions.clear();
    s_viewAnswer = answer;
    // The two markers are kept as they are; a real name becomes a full path in the temporary
    // folder.
    s_chosenOutput =
        chosen.isEmpty() || chosen == QLatin1String("-") ? chosen : dir.filePath(chosen);
    // The callbacks capture nothing and work through the variables at the top of the file, which
    // is why those are reset before each call.
    MainWindow::setDocumentMessageHandler([](const QString &text) { s_viewMessages << text; });
    AddItemController::setOutputQuestionAnswer([](const QString &text) {
        s_viewQuestions << text;
        return s_viewAnswer;
    });
    AddItemController::setOutputFileChooser([](const QString &proposal) {
        // The proposal goes into the same list as the window's messages. It is entry 0, and a
        // refusal afterwards becomes entry 1.
        s_viewMessages << QStringLiteral("proposed ") + proposal;
        if (s_chosenOutput == QLatin1String("-"))
            return QString();
        return s_chosenOutput.isEmpty() ? proposal : s_chosenOutput;
    });
    window.addItemController()->onOutputDataToFile();
    // The callbacks are static and would stay in place for later tests, so they are all taken off
    // before the first check that could end this one.
    AddItemController::setOutputFileChooser(nullptr);
    AddItemController::setOutputQuestionAnswer(nullptr);
    MainWindow::setDocumentMessageHandler(nullptr);

    // value(0) gives an empty string if the chooser was never called, so the checks below fail in
    // the normal way and at() is not asked for a missing entry.
    const QString proposal = s_viewMessages.value(0).mid(QStringLiteral("proposed ").size());
    if (folderInput)
        QVERIFY2(!proposal.startsWith(dir.path() + QLatin1Char('/')), qPrintable(proposal));
    else
        QCOMPARE(proposal, dir.filePath(QStringLiteral("output.csv")));
    // The question comes only when a file inside the read folder is really chosen. Cancelling the
    // save dialog ends the command before it.
    QCOMPARE(s_viewQuestions.size(), folderInput && chosen != QLatin1String("-") ? 1 : 0);
    const QList<Node *> outputs = window.scene()->nodesOfType(OutputItemType, false);
    QCOMPARE(outputs.size(), added ? 1 : 0);
    // The output item and its connection count as a single step, so one undo removes both.
    QCOMPARE(window.undoList().size(), added ? 1 : 0);
    if (added) {
        QCOMPARE(outputs.first()->upstreamNodes(false), QList<Node *>{input});
        QCOMPARE(static_cast<OutputNode *>(outputs.first())->path(),
                 dir.filePath(QStringLiteral("output.csv")));
        QCOMPARE(s_viewMessages.size(), 1);
    } else if (!folderInput) {
        // A refused file leaves two entries, the proposal and then the message that names in.csv.
        QCOMPARE(s_viewMessages.size(), 2);
        QVERIFY(s_viewMessages.at(1).contains(QStringLiteral("in.csv")));
    }
}

// A larger font (Preferences sets the application's) widens the left pane at once, so that
// its buttons' texts are not cut until the next start.
void TestMainWindowView::leftPaneWidthFollowsFont()
{
    MainWindow window(QStringList{"quarrow"});
    ActionPane *pane = window.actionPane();
    const int before = pane->minimumWidth();
    QFont larger = pane->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    pane->setFont(larger);
    // The pane may adjust its width only once events are processed, so the check is repeated for a
    // while before it fails.
    QTRY_VERIFY2(pane->minimumWidth() > before,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(pane->minimumWidth())));
}

// The log pane, the status bar and an open find dialog take the icons of the new theme. Their
// icons are cleared first: the light and dark heart of the status bar look the same.
void TestMainWindowView::themeReachesLogStatusAndFind()
{
    settings()->setUiTheme(UiThemeLight);
    MainWindow window(QStringList{"quarrow"});
    // The action is checked before onFind() is called, and the dialog can then be found as a child
    // of the window.
    window.m_viewFindAction->setChecked(true);
    window.onFind();
    auto *find = window.findChild<FindItemsDialog *>();
    QVERIFY(find);
    QToolButton *logButton = window.logPane()->clearButton();
    QLabel *heart = window.statusBarWidget()->heartBeatLabel();
    QToolButton *findButton = find->findLineEdit()->clearButton();
    // Kept from before the toggle, so that the new icon can be shown to differ from the light one
    // as well as to equal the dark one.
    const QImage lightLogIcon = iconImage(logButton->icon());
    logButton->setIcon(QIcon());
    heart->setPixmap(QPixmap());
    findButton->setIcon(QIcon());

    window.onToggleUITheme();
    QCOMPARE(window.appliedTheme(), int(UiThemeDark));
    QVERIFY(iconImage(logButton->icon()) != lightLogIcon);
    // themedIcon() is called after the toggle and so gives the dark version to compare with.
    QCOMPARE(iconImage(logButton->icon()), iconImage(themedIcon(QStringLiteral("cancel@2x.png"))));
    QCOMPARE(heart->pixmap(Qt::ReturnByValue).toImage(),
             themedPixmap(QStringLiteral("heart_24px_0.png")).toImage());
    QCOMPARE(iconImage(findButton->icon()),
             iconImage(QIcon(themedPixmap(QStringLiteral("search_cancel.png")))));
    settings()->setUiTheme(UiThemeLight);
    window.applyTheme();
}

void TestMainWindowView::interfaceFontReachesEveryPane_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(UiThemeLight);
    QTest::newRow("dark") << int(UiThemeDark);
}

// A new interface font (Preferences) reaches every widget of every pane at once, those with
// style sheets of their own (the left pane's headers) and, in the Dark theme, every widget
// under the application's sheet.
void TestMainWindowView::interfaceFontReachesEveryPane()
{
    QFETCH(int, theme);
    settings()->setUiTheme(theme);
    MainWindow window(QStringList{"quarrow"});
    window.applyTheme();
    window.show();
    // The list of widgets below is chosen by isVisible(), so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *item = new StubItem(QStringLiteral("source"), true);
    window.scene()->addItem(item);
    item->connectToScene(window.scene());
    item->setSelected(true);
    // Selecting the item fills the item pane. Without that the pane's own widgets would not be
    // among those checked.
    QVERIFY(window.itemPane()->itemWidget());
    QCoreApplication::processEvents();

    const QFont before = QApplication::font();
    // A font change may rebuild parts of a pane and delete widgets. QPointer turns null when that
    // happens, and the loop below skips such entries.
    QList<QPointer<QWidget>> followers;
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Widgets with a size of their own (the data table's font) keep it.
        if (widget->isVisible() && widget->font().pointSize() == before.pointSize())
            followers << widget;
    }
    // Guards against a test that passes because it found next to nothing to check.
    QVERIFY(followers.size() > 50);
    QFont larger = before;
    larger.setPointSize(before.pointSize() + 6);
    applyApplicationFont(larger);
    QCoreApplication::processEvents();
    for (const QPointer<QWidget> &widget : qAsConst(followers)) {
        if (!widget)
            continue;
        QVERIFY2(
            widget->font().pointSize() == larger.pointSize(),
            qPrintable(QStringLiteral("%1 %2").arg(
                QString::fromLatin1(widget->metaObject()->className()), widget->objectName())));
    }

    // The font belongs to the application and not to this window, so later tests need the old one
    // back.
    applyApplicationFont(before);
    settings()->setUiTheme(UiThemeLight);
    window.applyTheme();
}

// With the profile shown, a run replaces the bars by the shares of that run.
void TestMainWindowView::timingProfileFollowsRuns()
{
    MainWindow window(QStringList{"quarrow"});
    window.m_runAutoAction->setChecked(false);
    auto *source = new StubItem(QStringLiteral("source"), true);
    // The short pause gives the source a time that can be measured, so its share of the run is not
    // lost in rounding.
    source->duringWork = [](StubItem *) { QThread::msleep(3); };
    auto *step = new StubItem(QStringLiteral("step"), false);
    step->setPos(240, 0);
    // The casts give both pointers the same type, without which the braced list could not be
    // deduced.
    for (Node *item : {static_cast<Node *>(source), static_cast<Node *>(step)}) {
        window.scene()->addItem(item);
        item->connectToScene(window.scene());
    }
    window.scene()->addItem(new Connection(source, step));
    window.m_viewTimingProfileAction->setChecked(true);
    // Switching the profile on draws nothing by itself; there is no run to show yet.
    QVERIFY(!source->timingBar());

    window.scene()->run(RunEverything, true);
    QVERIFY(source->timingBar());
    QVERIFY(step->timingBar());

    // An item that the next run leaves unfinished drops out of the profile.
    step->failNext = true;
    // The step is set back so that RunChanges has something to do, and failNext then makes that
    // work fail.
    step->setStatus(0, false);
    window.scene()->run(RunChanges, true);
    QVERIFY(step->status() != 2);
    QVERIFY(!step->timingBar());
    // The source did not fail, so its bar stays while the step's disappears.
    QVERIFY(source->timingBar());
}

// The item pane shows only while the canvas holds an item; Batch Process and Item Summary are
// enabled only then.
void TestMainWindowView::itemPaneAndCommandsFollowItems()
{
    MainWindow window(QStringList{"quarrow"});
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *splitter = window.findChild<QSplitter *>(QStringLiteral("mainSplitter"));
    QVERIFY(splitter);
    // isHidden() tells whether the pane itself was hidden, whatever the state of the windows
    // around it.
    QVERIFY(window.itemPane()->isHidden());
    QVERIFY(!window.m_fileBatchProcessAction->isEnabled());
    QVERIFY(!window.m_viewNodeSummaryAction->isEnabled());

    auto *item = new StubItem(QStringLiteral("a"), true);
    window.scene()->addItem(item);
    item->connectToScene(window.scene());
    window.onNodesChanged();
    QVERIFY(!window.itemPane()->isHidden());
    // The splitter may hand out the width a little later, hence the retry. value(2) gives 0 and
    // does not assert if the pane is missing from the splitter.
    QTRY_VERIFY(splitter->sizes().value(2) > 0);
    QVERIFY(window.m_fileBatchProcessAction->isEnabled());
    QVERIFY(window.m_viewNodeSummaryAction->isEnabled());

    window.scene()->deleteAllItems();
    window.onNodesChanged();
    QVERIFY(window.itemPane()->isHidden());
    QVERIFY(!window.m_fileBatchProcessAction->isEnabled());
    QVERIFY(!window.m_viewNodeSummaryAction->isEnabled());
}

// Each call offers at most one tip: the first that applies and was not shown before.
void TestMainWindowView::itemTipsOneAtATime()
{
    // Undoes the value set by init() before the window is built.
    settings()->setCachedValue(QStringLiteral("tip_how_do_I"), false);
    MainWindow window(QStringList{"quarrow"});
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Reads the same settings object, so it sees the changes made later through setCachedValue().
    const OptionDefaults tips(*settings());
    // Two inputs on the left and three other items to the right, all unconnected and far enough
    // apart not to overlap.
    const struct {
        bool source;
        QPointF at;
    } added[] = {{true, {0, 0}},
                 {true, {0, 150}},
                 {false, {300, 0}},
                 {false, {300, 150}},
                 {false, {600, 0}}};
    for (const auto &entry : added) {
        auto *item = new StubItem(QStringLiteral("item"), entry.source);
        item->setPos(entry.at);
        window.scene()->addItem(item);
        item->connectToScene(window.scene());
    }
    // Adding the items may already have offered a tip: start the count afresh.
    QCoreApplication::processEvents();
    hideBalloonTip();
    // Only these three tips are open again. The others keep the value from init() and cannot take
    // the turn of the one expected.
    for (const char *key : {"tip_select_multiple", "tip_how_do_I", "tip_output_button"})
        settings()->setCachedValue(QLatin1String(key), false);
    window.updateActionsForItems();
    // A single call marks just the first tip as shown. The other two must stay open, or they would
    // be lost without the user having seen them.
    QVERIFY(tips.tipShown(QStringLiteral("tip_select_multiple")));
    QVERIFY(!tips.tipShown(QStringLiteral("tip_how_do_I")));
    QVERIFY(!tips.tipShown(QStringLiteral("tip_output_button")));
    hideBalloonTip();
    // The next call shows the next tip that applies: How Do I? when the toolbar has the
    // button, else the output button's.
    window.updateActionsForItems();
    const bool howDoI = window.findChild<HowDoIButton *>() != nullptr;
    // Exactly one of the two may be marked, and which one depends on whether the window has the
    // button.
    QCOMPARE(tips.tipShown(QStringLiteral("tip_how_do_I")), howDoI);
    QCOMPARE(tips.tipShown(QStringLiteral("tip_output_button")), !howDoI);
    hideBalloonTip();
}

// Status tips of widgets outside the window reach its status bar; a second main window keeps
// its own.
void TestMainWindowView::statusTipsFromOtherWindows()
{
    MainWindow window(QStringList{"quarrow"});
    // Has no parent, so the button's tip cannot reach the window by travelling up from child to
    // parent.
    QWidget floating;
    auto *button = new QPushButton(QStringLiteral("b"), &floating);
    QStatusTipEvent tip(QStringLiteral("Tip of a floating button."));
    // sendEvent() delivers at once, so the status bar can be read on the next line.
    QApplication::sendEvent(button, &tip);
    QCOMPARE(window.statusBarWidget()->currentMessage(),
             QStringLiteral("Tip of a floating button."));

    MainWindow other(QStringList{"quarrow"});
    QStatusTipEvent otherTip(QStringLiteral("Tip inside the other window."));
    QApplication::sendEvent(other.graphPane(), &otherTip);
    QCOMPARE(other.statusBarWidget()->currentMessage(),
             QStringLiteral("Tip inside the other window."));
    // The first window still shows the earlier tip, so it did not pick up the one that belongs to
    // the other window.
    QCOMPARE(window.statusBarWidget()->currentMessage(),
             QStringLiteral("Tip of a floating button."));
}

namespace
{

// Counts the raises of a widget (QWidget::raise sends a z-order change).
class RaiseCounter : public QObject
{
public:
    int raises = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        // The event is only counted and then passed on, so the watched widget behaves as usual.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// With the item pane floating in two-screen mode, activating the main window raises it too.
void TestMainWindowView::activationRaisesFloatingItemPane()
{
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ItemPane *pane = window.itemPane();
    // Offscreen has a single screen: float the pane by hand as two-screen mode does.
    pane->setParent(nullptr, Qt::Window);
    // QWidget::setParent() hides the widget, so it has to be shown again.
    pane->show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    RaiseCounter counter;
    // Installed only after the window has become active, so that raises caused by that are not
    // counted.
    pane->installEventFilter(&counter);
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&window, &activation);
    QCOMPARE(counter.raises, 0); // two-screen mode is off
    {
        // Blocking the signals changes only the check mark. Otherwise the real switch to two
        // screens would run on a system with a single screen.
        const QSignalBlocker blocker(window.m_viewTwoScreensAction);
        window.m_viewTwoScreensAction->setChecked(true);
    }
    QApplication::sendEvent(&window, &activation);
    QCOMPARE(counter.raises, 1);
    // The counter lives on the stack and is taken off while pane and counter both still exist.
    pane->removeEventFilter(&counter);
    // Docked again, the window owns it.
    window.m_viewTwoScreensAction->setChecked(false);
    // This time the signals are not blocked, so the window docks the pane itself. That also gives
    // the parentless pane an owner again that deletes it.
    QCOMPARE(pane->parentWidget(), window.findChild<QSplitter *>(QStringLiteral("mainSplitter")));
}

int main(int argc, char **argv)
{
    // Declared before the Application, so it is destroyed after it and the folder exists for as
    // long as the application runs.
    QTemporaryDir appFolder;
    s_viewAppFolder = appFolder.path();
    // The empty settings file is put in place before the Application is created with this folder.
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Qt picks its platform plugin when the application object is created, so this has to be set
    // earlier. It lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_viewAppFolder);
    app.setTransformCatalog(makeTransformRegistry());
    TestMainWindowView test;
    // qExec() returns 0 when everything passed, so the result can serve as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowview.moc"
