// Chart items in the window's document handling: a chart's file is among the files an opened
// document would write, and the choice to disable outputs on opening turns its writing off.

#include "../support/scratchsettings.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "charts/chartnode.h"
#include "data/enumerationsui.h"
#include "data/fileformat.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/notenode.h"
#include "input/inputnode.h"
#include "mainwindow/additemcontroller.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"
#include "output/outputnode.h"
#include "panes/actionpane.h"
#include "panes/chartitemwidget.h"
#include "panes/itempane.h"
#include "support/recordingundohooks.h"
#include "widgets/actionbutton.h"
#include "widgets/balloontip.h"
#include "widgets/hoverbutton.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Drives a real MainWindow through its To Chart action, its document opening and its one-time
// tips, then checks the scene, the messages and the settings that result. Each test builds its own
// ScratchSettings before its own window, so the window is destroyed first and starts from settings
// the test has prepared. Items come either from place() or from a document written to disk and
// opened. The document message handler is static state shared by the tests, so those that install
// one set it back to null at the end.
class TstChartWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot with the _data suffix first, then calls the slot of the same name once
    // per row, so the two names must stay in step.
    void openingWithOutputsDisabledStopsChartFiles_data();
    void openingWithOutputsDisabledStopsChartFiles();
    void toChartNeedsOneSource_data();
    void toChartNeedsOneSource();
    void toChartButtonAndAltC();
    void chartButtonTipAfterTwoOutputs();
};

namespace
{

// Kept at file level because the message handler lambda captures nothing. Text from an earlier row
// stays here until it is cleared.
QStringList s_messages;

// Adds the item to the scene, positions it and then connects it to the scene. The item comes back
// with its own type, so callers can use it without a cast; the tests never delete it.
template <class T> T *place(MainWindow &window, T *item, double x, double y)
{
    window.scene()->addItem(item);
    item->setPos(x, y);
    item->connectToScene(window.scene());
    return item;
}

} // namespace

// Each row gives the names to select, the aliases of the charts that must be added, and the
// message expected. An empty message means that nothing may be reported.
void TstChartWindow::toChartNeedsOneSource_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("aliases");
    QTest::addColumn<QString>("message");
    const QString refusal = QStringLiteral("To add a chart you need to first select a single "
                                           "transform or input item in the Center pane");
    QTest::newRow("one input") << QStringList{"input"} << QStringList{"chart"} << QString();
    // "again" is not an item but a marker that runs the action in mid-selection. The first run
    // adds "chart"; the run after the loop adds "chart1".
    QTest::newRow("one input, twice")
        << QStringList{"input", "again"} << QStringList{"chart", "chart1"} << QString();
    QTest::newRow("nothing") << QStringList{} << QStringList{} << refusal + ".";
    QTest::newRow("two inputs") << QStringList{"input", "input2"} << QStringList{} << refusal + ".";
    // The ending names the Output item even though an input is selected with it, while the input
    // and note row below expects the plain full stop.
    QTest::newRow("an output") << QStringList{"input", "output"} << QStringList{}
                               << refusal + " (you have selected an Output item).";
    QTest::newRow("a chart") << QStringList{"chart"} << QStringList{}
                             << refusal + " (you have selected a Chart item).";
    QTest::newRow("input and note")
        << QStringList{"input", "note"} << QStringList{} << refusal + ".";
}

// To Chart adds "chart", "chart1"... after one input or transform item, as one undo step;
// any other selection is refused with what to select.
void TstChartWindow::toChartNeedsOneSource()
{
    QFETCH(QStringList, selection);
    QFETCH(QStringList, aliases);
    QFETCH(QString, message);
    ScratchSettings scratch;
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    MainWindow::setDocumentMessageHandler([](const QString &text) { s_messages << text; });
    s_messages.clear();
    auto *input = place(window, new InputNode(FormatDelimited, QStringLiteral("a,b\n1,2\n")), 0, 0);
    auto *input2 = place(window, new InputNode(FormatDelimited, QStringLiteral("c\n3\n")), 0, 200);
    auto *output =
        place(window, new OutputNode(FormatDelimited, scratch.filePath("o.csv"), QString(), "o"),
              300, 300);
    // The alias "old" leaves "chart" free, so the first added chart can be expected to take that
    // name without a number.
    auto *oldChart = place(window, new ChartNode(QStringLiteral("old")), 300, 500);
    auto *note = place(window, new NoteNode(), 600, 600);
    const QHash<QString, Node *> items{{"input", input},
                                       {"input2", input2},
                                       {"output", output},
                                       {"chart", oldChart},
                                       {"note", note}};
    const int before = window.scene()->nodesOfType(ChartItemType, false).size();
    // Created after the items are placed, so that the recorded steps start with the action under
    // test.
    RecordingUndoHooks undo;
    window.scene()->clearSelection();
    for (const QString &name : selection) {
        if (name == "again") {
            window.addItemController()->onOutputDataToChart();
            // A newly added chart becomes selected, so the selection is reset to the input.
            // Otherwise the next run would start from a chart, which is refused.
            window.scene()->clearSelection();
            input->setSelected(true);
        } else {
            items.value(name)->setSelected(true);
        }
    }
    window.addItemController()->onOutputDataToChart();
    QStringList added;
    for (Node *node : window.scene()->nodesOfType(ChartItemType, false)) {
        if (node != oldChart)
            added << node->alias();
    }
    // Sorting makes the comparison independent of the order in which the scene lists its nodes.
    added.sort();
    QCOMPARE(added, aliases);
    // The old chart counts in both totals: the row that runs twice expects 1 + 2 = 3, and a
    // refused row stays at 1.
    QCOMPARE(window.scene()->nodesOfType(ChartItemType, false).size(), before + aliases.size());
    // No message must become an empty list, because a list holding one empty string would not
    // compare equal to it.
    QCOMPARE(s_messages, message.isEmpty() ? QStringList() : QStringList{message});
    QStringList steps;
    // One step is expected per added chart, so a refused selection must record nothing at all.
    for (int i = 0; i < aliases.size(); ++i)
        steps << QStringLiteral("add chart");
    QCOMPARE(undo.steps, steps);
    MainWindow::setDocumentMessageHandler(nullptr);
}

// The action pane's To Chart button (Alt+C) adds a chart, which shows its own panel.
void TstChartWindow::toChartButtonAndAltC()
{
    ScratchSettings scratch;
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    ActionButton *button = window.actionPane()->chartButton();
    QVERIFY(button);
    QCOMPARE(button->buttonText(), QStringLiteral("To Chart"));
    QCOMPARE(button->button()->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
    // The tip may sit on the inner button or on the ActionButton around it; either place is
    // accepted.
    QVERIFY(button->button()->toolTip().contains(QStringLiteral("Output a dataset to a chart.")) ||
            button->toolTipText().contains(QStringLiteral("Output a dataset to a chart.")));
    auto *input = place(window, new InputNode(FormatDelimited, QStringLiteral("a,b\n1,2\n")), 0, 0);
    window.scene()->clearSelection();
    input->setSelected(true);
    // Emitting the signal takes the place of a mouse click. The shortcut is compared above but no
    // key is pressed.
    emit button->clicked();
    const QList<Node *> charts = window.scene()->nodesOfType(ChartItemType, false);
    QCOMPARE(charts.size(), 1);
    QVERIFY(charts.first()->isSelected());
    auto *panel = window.findChild<ChartItemWidget *>();
    QVERIFY(panel);
    // The panel must be bound to the chart just added, not merely exist.
    QCOMPARE(panel->chartItem(), charts.first());
}

// "written" is the expected state of the chart's write flag and of its file, and the opposite of
// the window's modified state.
void TstChartWindow::openingWithOutputsDisabledStopsChartFiles_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("written");
    QTest::newRow("leave auto run on") << int(OpenAutoRunLeaveEnabled) << true;
    QTest::newRow("disable outputs") << int(OpenAutoRunDisableOutputs) << false;
}

void TstChartWindow::openingWithOutputsDisabledStopsChartFiles()
{
    QFETCH(int, policy);
    QFETCH(bool, written);
    ScratchSettings scratch;
    MainWindow::setDocumentMessageHandler([](const QString &) {});
    // The policy has to be stored before the document is opened, since opening is what acts on it.
    scratch.settings().setOpenAutoRun(policy);
    QFile csv(scratch.filePath("in.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("x,y\n1,2\n2,3\n");
    csv.close();
    const QString chartPath = scratch.filePath("chart.png");
    // Input 1 feeds chart 5, with auto run and the chart's file writing both on. Both paths go
    // into one arg() call, which fills the placeholders in a single pass. With chained calls, an
    // encoded slash "%2F" in the first path would be taken for the placeholder %2.
    const QString text =
        QStringLiteral(
            "<!DOCTYPE Quarrow>\n<root><meta><version value=\"86\"/><auto_run_on value=\"1\"/>"
            "</meta><inputs><input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" "
            "file_type=\"0\" alias=\"in\" delimiter=\"1\" pos_v12=\"0&#31;0\"/></inputs>"
            "<transforms/><outputs/><charts><chart id=\"5\" chart_type=\"1\" "
            "chart_x_column=\"1*1\" chart_y_columns=\"1*2\" write_file=\"1\" path=\"%2\" "
            "alias=\"ch\" pos_v12=\"300&#31;0\"/></charts><notes/><connections>"
            "<connection start_id=\"1\" end_id=\"5\"/></connections></root>\n")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(scratch.filePath("in.csv"))),
                 QString::fromLatin1(QUrl::toPercentEncoding(chartPath)));
    const QString document = scratch.filePath("doc.transform");
    QFile out(document);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();

    MainWindow window(QStringList{QStringLiteral("quarrow")});
    QVERIFY(window.documentController()->openDocument(document));
    const QList<Node *> charts = window.scene()->nodesOfType(ChartItemType, false);
    QCOMPARE(charts.size(), 1);
    auto *chart = qobject_cast<ChartNode *>(charts.first());
    QCOMPARE(chart->writeToFile(), written);
    // Turning the outputs off changes the opened document, so it counts as modified; left alone,
    // it opens unmodified.
    QCOMPARE(window.isWindowModified(), !written);
    // Checked straight after opening, with no wait, so the chart must be written by the time
    // openDocument returns.
    QCOMPARE(QFile::exists(chartPath), written);
    MainWindow::setDocumentMessageHandler(nullptr);
}

// With more than one output item on the canvas, the next one-time tip points at To Chart.
void TstChartWindow::chartButtonTipAfterTwoOutputs()
{
    ScratchSettings scratch;
    // The other tips are marked as already shown, so none of them can take the turn of the chart
    // tip.
    for (const char *key : {"tip_select_multiple", "tip_how_do_I", "tip_output_button"})
        scratch.settings().setCachedValue(QLatin1String(key), true);
    MainWindow window(QStringList{QStringLiteral("quarrow")});
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *input = place(window, new InputNode(FormatDelimited, QStringLiteral("a\n1\n")), 0, 0);
    for (int i = 0; i < 2; ++i) {
        auto *output =
            place(window,
                  new OutputNode(FormatDelimited, scratch.filePath(QString("o%1.csv").arg(i)),
                                 QString(), QString("o%1").arg(i)),
                  300, 150 * i);
        window.scene()->addItem(new Connection(input, output));
    }
    window.actionPane()->updateItemCounts(window.scene()->nodes(false));
    QCoreApplication::processEvents();
    // Clears any balloon raised so far, so the one found at the end must come from
    // updateActionsForItems.
    hideBalloonTip();
    const OptionDefaults tips(scratch.settings());
    QVERIFY(!tips.tipShown(QStringLiteral("tip_chart_button")));
    window.updateActionsForItems();
    // The same object is asked before and after, so this relies on tipShown reading the current
    // settings rather than a copy made at construction.
    QVERIFY(tips.tipShown(QStringLiteral("tip_chart_button")));
    QVERIFY(isBalloonTipShown());
    hideBalloonTip();
}

// Supplies main(), which runs the private slots. The moc include below is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstChartWindow)
#include "tst_chartwindow.moc"
