// The chart item's panel: which option rows each chart type and option shows, what every edit
// writes with its undo step, the file type and extension questions, the column choosers and
// the panel's life beside its chart.

#include "panes/chartitemwidget.h"
#include "panes/itempane.h"
#include "views/chartview.h"
#include "views/chartwidget.h"

#include "../charts/chartfixture.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/enumerationsui.h"
#include "transforms/registry.h"
#include "widgets/balloontip.h"
#include "widgets/browseimagefilewidget.h"
#include "widgets/chartaxiswidgets.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/headerlabel.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/singlecolumnfilteredwidget.h"

#include "support/autorunhooks.h"
#include "support/recordingundohooks.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{

// Answers the message boxes that open, in order, and records their texts.
class BoxAnswerer
{
public:
    // Create the answerer before the edit that opens a box. A modal box blocks its caller in a
    // nested event loop, and the timer started here fires inside that loop, which is the only way
    // an answer reaches it. The lambda captures this, and the timer that holds it is a member, so
    // the two end together.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(answers)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A box can still be the active modal widget on a later tick. Without the check on
            // m_answered it would use up a second answer and be recorded twice. The null test
            // comes first, so entries whose box is gone, which read as null, are not matched.
            if (!box || m_answered.contains(box))
                return;
            m_answered << box;
            texts << box->text();
            // When more boxes open than answers were given, the extra ones get No. The test then
            // goes on instead of hanging, and the surplus text makes the comparison with the
            // expected questions fail. An answer has to be a button the box really has, since
            // button() returns null for others.
            const QMessageBox::StandardButton answer =
                m_answers.isEmpty() ? QMessageBox::No : m_answers.takeFirst();
            // No button: Return pressed in the box, as a user in a hurry answers.
            if (answer == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(answer)->click();
        });
        m_timer.start();
    }
    // Texts in the order the boxes opened. Tests compare the whole list, so a question too many,
    // too few or out of order is noticed.
    QStringList texts;

private:
    QList<QMessageBox::StandardButton> m_answers;
    // Guarded pointers, because a box may be deleted while the answerer lives. A plain pointer
    // could equal a new box allocated at the same address, which would then stay unanswered.
    QList<QPointer<QMessageBox>> m_answered;
    QTimer m_timer;
};

// Numeric x, dates, two numeric series.
Dataset chartData()
{
    // Tests address these columns by position: n is 0, day is 1, a is 2 and b is 3. The largest
    // value, 12 in column a, is what customRangeStartsFromShownAxis expects the Y axis to reach,
    // so changing the numbers affects that test.
    return makeDataset({{"1", "2024-01-05", "10", "7"},
                        {"2", "2024-02-05", "12", "5"},
                        {"3", "2024-03-05", "9", "8"}},
                       {"n", "day", "a", "b"});
}

// The editor is placed and usable: not hidden up to its tab page, and enabled.
bool shown(QWidget *editor)
{
    // Walks up from the editor and looks for an explicit hide. isVisible() would not do, since
    // most tests never show the pane and everything in it would count as invisible. Stopping below
    // the stacked widget also keeps the walk from reaching the pane, because a window that was
    // never shown counts as hidden.
    for (QWidget *w = editor; w; w = w->parentWidget()) {
        // Pages of tabs that are not current are hidden by their tab widget.
        if (qobject_cast<QStackedWidget *>(w->parentWidget()))
            break;
        if (w->isHidden())
            return false;
    }
    // A disabled editor counts as not shown, also when the disabling comes from a parent. Rows in
    // the test data that list an editor as hidden may therefore mean one that is on screen but
    // greyed out.
    return editor->isEnabled();
}

// Translates the row names used in the test data into the editors of one panel. An unknown name
// yields null, which the callers check before using the result.
QWidget *editorNamed(ChartItemWidget *p, const QString &name)
{
    // Built anew on each call, because the pointers belong to the panel passed in and each test
    // has its own panel.
    const QHash<QString, QWidget *> editors{
        {"chart type", p->chartTypeCombo()},
        {"x as", p->xAsCombo()},
        {"layout", p->layoutRow()},
        {"facets", p->facetsSpin()},
        {"no x", p->noXAxisLabel()},
        {"x scale", p->xScaleCombo()},
        {"x min", p->xMinWidget()},
        {"x max", p->xMaxWidget()},
        {"x nice", p->xNiceCheck()},
        {"show x axis", p->showXAxisCheck()},
        {"show x grid", p->showXGridCheck()},
        {"show x labels", p->showXLabelsCheck()},
        {"x angle", p->xAngleSpin()},
        {"x format", p->xFormatWidget()},
        {"x date format", p->xDateFormatEdit()},
        {"x title", p->xTitleWidget()},
        {"no y", p->noYAxisLabel()},
        {"y scale", p->yScaleCombo()},
        {"y min", p->yMinWidget()},
        {"same range", p->sameRangeCheck()},
        {"y nice", p->yNiceCheck()},
        {"show y axis", p->showYAxisCheck()},
        {"show y grid", p->showYGridCheck()},
        {"y format", p->yFormatWidget()},
        {"no series", p->noSeriesLabel()},
        {"show points", p->showPointsCheck()},
        {"point size", p->pointSizeRow()},
        {"custom point size", p->pointSizeSpin()},
        {"line thickness", p->lineThicknessSpin()},
        {"opacity", p->opacitySpin()},
        {"no output", p->noOutputLabel()},
        {"write to file", p->writeToFileCheck()},
        {"file", p->fileChooser()},
        {"type", p->imageTypeCombo()},
        {"pixel size", p->pixelSizeRow()},
        {"pdf size", p->pdfSizeCombo()},
        {"orientation", p->pdfOrientationCombo()},
        {"resolution", p->pdfResolutionSpin()},
        {"alias", p->aliasEdit()},
    };
    return editors.value(name);
}

void selectData(QComboBox *combo, int value)
{
    // Goes through the combo's index, so the panel's handlers run as they do for a choice by the
    // user. Selecting the value that is already current changes nothing and sends no signal. A
    // value missing from the combo gives -1 and clears the selection.
    combo->setCurrentIndex(combo->findData(value));
}

} // namespace

// A stub input with chartData() feeding a chart item, and an item pane showing the chart.
struct PanelFixture {
    // Pass false to leave the input unrun. Its columns are then unknown to the panel and the
    // choosers stay empty, which some tests need as their starting point.
    explicit PanelFixture(bool run = true) : chart(chartData())
    {
        if (run)
            chart.run();
        pane.resize(700, 900);
    }
    // The pane builds the panel when the chart becomes its selection, so settings made before this
    // call test the initial fill and settings made after it test updates. The pane owns the
    // result: selecting nothing gives the panel up to a deferred delete. Null comes back if the
    // pane shows some other kind of widget.
    ChartItemWidget *show()
    {
        pane.setSelectedItems({chart.chart});
        return qobject_cast<ChartItemWidget *>(pane.itemWidget());
    }

    // Declared before the pane, so it is destroyed after it. The panel can still reach its chart
    // item while the pane is being taken down.
    ChartFixture chart;
    ItemPane pane;
};

// Qt Test calls the private slots in the order declared here, and a slot ending in _data supplies
// the rows for its namesake. Apart from the answers to boxes and the undo recorder, which are
// local to a test, each test builds its own scene and pane, so none depends on what another left
// in a chart.
class TstChartItemWidget : public QObject
{
    Q_OBJECT

private slots:
    // The file dialog keeps its state in the user's configuration: here in the test's own
    // temporary folder, which goes with the test.
    void initTestCase()
    {
        // Set once before the first test, so that it is in place before any file dialog opens and
        // reads the variable.
        qputenv("XDG_CONFIG_HOME", QDir(QDir::tempPath()).filePath("config").toLocal8Bit());
    }
    void init();
    void rowsFollowTypeAndOptions_data();
    void rowsFollowTypeAndOptions();
    void editorsStartFromSettings();
    void editWritesOneNamedStep_data();
    void editWritesOneNamedStep();
    void yRangeValueKeepsRowsOptionRelayouts();
    void customRangeStartsFromShownAxis();
    void typeChangeResetsLayoutInSameStep();
    void pathAndTypeQuestions_data();
    void pathAndTypeQuestions();
    void extensionQuestionAndReplace_data();
    void extensionQuestionAndReplace();
    void overwriteCheckUsesNewPath();
    void typeChangeAloneWritesAgain();
    void writeToFileWithoutPathOpensBrowse();
    void typedPathCountsOnRun();
    void choosersWaitForFinishedUpstream_data();
    void choosersWaitForFinishedUpstream();
    void choosersRefilledAfterUpstreamFinishes();
    void emptyYListNeverWrites();
    void missingStoredColumnsNotRewritten();
    void keptColumnsListed_data();
    void keptColumnsListed();
    void aliasMarksModifiedWithoutRedraw();
    void processingDeferredWhileComboOpen();
    void chartWidgetSurvivesPanel();
    void deletedItemLeavesPanelInert();
    void itemDeletedDuringPulse();
    void tipsShownOnce();
    void runButtonTipAndFileButtons();
};

void TstChartItemWidget::init()
{
    // The tip is shared by the whole process. One left open by an earlier test would make
    // isBalloonTipShown() true in a test that never caused a tip.
    hideBalloonTip();
}

// An x of -1 leaves the X column unset. The ys value is how many Y columns to take from position 2
// on, so 2 is the most the data offers. The tweak names one further setting, and an empty one
// changes nothing. A row lists only the editors it is about; the others go unchecked.
void TstChartItemWidget::rowsFollowTypeAndOptions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("ys");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("tweak");
    QTest::addColumn<QStringList>("shownRows");
    QTest::addColumn<QStringList>("hiddenRows");

    // With no chart type the tabs show their placeholder labels. The axis check box belongs to the
    // hidden list here although it stays in place, because it is disabled and shown() reports that
    // as not shown.
    QTest::newRow("new item") << int(ChartNone) << -1 << 0 << 0 << ""
                              << QStringList{"chart type", "no x", "no y", "no series", "no output"}
                              << QStringList{"show x axis", "show x grid",   "show x labels",
                                             "show y grid", "layout",        "x scale",
                                             "y scale",     "write to file", "file",
                                             "show points", "point size",    "opacity"};
    // The layout row depends on the number of Y columns and not on the type, so it appears even
    // before a type is chosen.
    QTest::newRow("new item, two Y") << int(ChartNone) << -1 << 2 << 0 << ""
                                     << QStringList{"layout", "no x"} << QStringList{"facets"};
    QTest::newRow("pie") << int(ChartPie) << 0 << 1 << 0 << ""
                         << QStringList{"no x", "no y", "no series", "write to file"}
                         << QStringList{"x as",      "x scale",     "y scale", "show x axis",
                                        "no output", "show x grid", "x title", "y format"};
    QTest::newRow("donut") << int(ChartDonut) << 0 << 1 << 0 << "" << QStringList{"no x", "no y"}
                           << QStringList{"x as", "y min"};
    // A numeric X offers scale, range ends and number format, while the date format stays away.
    // The point size row shows, but its spin box waits until the size option is Custom, which the
    // "custom point size" row below covers.
    QTest::newRow("scatter numeric x")
        << int(ChartScatter) << 0 << 1 << 0 << ""
        << QStringList{"x as",        "x scale",     "x min",     "x max",    "x nice",
                       "show x axis", "show x grid", "x angle",   "x format", "x title",
                       "y scale",     "y nice",      "point size"}
        << QStringList{"no x",        "x date format",  "no series",
                       "show points", "line thickness", "opacity",
                       "layout",      "same range",     "custom point size"};
    // A log scale removes the nice values option of its own axis only. The next row sets the Y
    // scale instead and expects X to keep its check box.
    QTest::newRow("scatter log x") << int(ChartScatter) << 0 << 1 << 0 << "x log"
                                   << QStringList{"x scale"} << QStringList{"x nice"};
    QTest::newRow("scatter log y") << int(ChartScatter) << 0 << 1 << 0 << "y log"
                                   << QStringList{"x nice"} << QStringList{"y nice"};
    QTest::newRow("custom point size") << int(ChartScatter) << 0 << 1 << 0 << "custom points"
                                       << QStringList{"custom point size"} << QStringList{};
    // X is column 1, the dates. The date format takes the place of the number format, and scale
    // and minimum go away with it.
    QTest::newRow("line with dates")
        << int(ChartLine) << 1 << 1 << 0 << ""
        << QStringList{"x date format", "x angle", "show points", "line thickness", "opacity"}
        << QStringList{"x format", "x scale", "x min", "point size", "no series"};
    // Hidden labels take their angle and both formats with them, but the axis title stays, as it
    // does not depend on labels.
    QTest::newRow("line with dates, no labels")
        << int(ChartLine) << 1 << 1 << 0 << "no x labels" << QStringList{"x title"}
        << QStringList{"x date format", "x format", "x angle"};
    // Turning the axis off hides what depends on it and leaves the check box itself, which is the
    // user's way to turn it on again.
    QTest::newRow("x axis hidden")
        << int(ChartLine) << 0 << 1 << 0 << "no x axis" << QStringList{"show x axis"}
        << QStringList{"show x grid", "show x labels", "x title", "x angle", "x format"};
    QTest::newRow("area") << int(ChartArea) << 0 << 1 << 0 << "" << QStringList{"opacity"}
                          << QStringList{"line thickness", "show points", "no series"};
    // Column 0 is numeric, yet bars offer no X interpretation, scale or number format. The type
    // decides this, not the data.
    QTest::newRow("bars") << int(ChartVerticalBar) << 0 << 1 << 0 << ""
                          << QStringList{"no series", "y scale", "show x axis"}
                          << QStringList{"x as", "x scale", "x format", "opacity"};
    // The stored layout is faceted, but a single Y column gives nothing to lay out, so the row
    // stays hidden whatever is stored.
    QTest::newRow("one Y keeps layout hidden") << int(ChartLine) << 0 << 1 << int(ChartFaceted)
                                               << "" << QStringList{} << QStringList{"layout"};
    // The shared range option needs a faceted layout and at least one Y end that is not Custom.
    // The two rows after this one break one condition each: both ends Custom, then a grouped
    // layout.
    QTest::newRow("faceted two Y")
        << int(ChartLine) << 0 << 2 << int(ChartFaceted) << ""
        << QStringList{"layout", "facets", "same range"} << QStringList{};
    QTest::newRow("faceted two Y, both Y ends custom")
        << int(ChartLine) << 0 << 2 << int(ChartFaceted) << "y custom" << QStringList{"layout"}
        << QStringList{"same range"};
    QTest::newRow("grouped two Y") << int(ChartLine) << 0 << 2 << int(ChartGrouped) << ""
                                   << QStringList{"layout"} << QStringList{"same range", "facets"};
    // The image type picks the size editors: pixels for PNG, page size, orientation and resolution
    // for PDF. The PDF row keeps the path c.png, since settings written straight to the item ask
    // no question about the extension.
    QTest::newRow("writing PNG") << int(ChartLine) << 0 << 1 << 0 << "write"
                                 << QStringList{"file", "type", "pixel size", "alias"}
                                 << QStringList{"pdf size", "orientation", "resolution"};
    QTest::newRow("writing PDF") << int(ChartLine) << 0 << 1 << 0 << "write pdf"
                                 << QStringList{"file", "type", "pdf size", "orientation",
                                                "resolution"}
                                 << QStringList{"pixel size"};
}

void TstChartItemWidget::rowsFollowTypeAndOptions()
{
    QFETCH(int, type);
    QFETCH(int, x);
    QFETCH(int, ys);
    QFETCH(int, layout);
    QFETCH(QString, tweak);
    QFETCH(QStringList, shownRows);
    QFETCH(QStringList, hiddenRows);
    PanelFixture f;
    ChartNode *chart = f.chart.chart;
    // All settings go straight into the item before the panel exists, so this test covers how a
    // panel lays itself out when it opens. Relayout after an edit is tested elsewhere.
    editSettings(chart, [&](ChartSettings &s) { s.chartType = type; });
    if (x >= 0)
        editSettings(chart, [&](ChartSettings &s) { s.xColumn = f.chart.ref(x); });
    QList<ColumnRef> refs;
    // Y columns start at position 2, so a count of 2 gives a and b. A count of 0 leaves the list
    // empty, as for a new item.
    for (int i = 0; i < ys; ++i)
        refs << f.chart.ref(2 + i);
    editSettings(chart, [&](ChartSettings &s) {
        s.yColumns = refs;
        s.chartLayout = layout;
    });
    if (tweak == "x log")
        editSettings(chart, [&](ChartSettings &s) { s.xAxis.scale = AxisLog10; });
    else if (tweak == "y log")
        editSettings(chart, [&](ChartSettings &s) { s.yAxis.scale = AxisLog2; });
    else if (tweak == "custom points")
        editSettings(chart, [&](ChartSettings &s) { s.pointSizeOption = ChartPointSizeCustom; });
    else if (tweak == "no x labels")
        editSettings(chart, [&](ChartSettings &s) { s.xAxis.showLabels = false; });
    else if (tweak == "no x axis")
        editSettings(chart, [&](ChartSettings &s) { s.xAxis.showAxis = false; });
    else if (tweak == "y custom") {
        // Both ends are set together because one Custom end alone still leaves the shared range
        // row in place, as yRangeValueKeepsRowsOptionRelayouts shows.
        editSettings(chart, [&](ChartSettings &s) {
            s.yAxis.minRangeOption = ChartRangeCustom;
            s.yAxis.maxRangeOption = ChartRangeCustom;
        });
    } else if (tweak.startsWith("write")) {
        // Writing is switched on in the item itself and not through the check box, which would
        // open the file dialog as long as there is no path.
        chart->setWriteToFile(true);
        chart->setPath(f.chart.filePath("c.png"));
        if (tweak.endsWith("pdf"))
            editSettings(chart, [&](ChartSettings &s) { s.imageType = ChartImagePdf; });
    }
    ChartItemWidget *panel = f.show();
    QVERIFY(panel);
    for (const QString &name : shownRows) {
        QWidget *editor = editorNamed(panel, name);
        QVERIFY2(editor, qPrintable(name));
        QVERIFY2(shown(editor), qPrintable(name + " should show"));
    }
    for (const QString &name : hiddenRows) {
        QWidget *editor = editorNamed(panel, name);
        // A misspelt name has to fail here by itself. Passed on to shown(), the null pointer would
        // skip the loop and crash at isEnabled().
        QVERIFY2(editor, qPrintable(name));
        QVERIFY2(!shown(editor), qPrintable(name + " should not show"));
    }
    if (type == ChartNone) {
        // The check box rows stay, with a disabled "show axis".
        QVERIFY(!panel->showXAxisCheck()->isHidden());
        // shown() cannot tell disabled from hidden, so the two are checked apart: the box keeps
        // its place and only refuses clicks.
        QVERIFY(!panel->showXAxisCheck()->isEnabled());
    }
}

void TstChartItemWidget::editorsStartFromSettings()
{
    PanelFixture f;
    ChartNode *chart = f.chart.chart;
    // X is column 0 and the Y columns are 2 and 3. Two Y columns with a faceted layout bring the
    // layout combo and the facets spin box into use, so their values can be read back below.
    f.chart.plot(ChartLine, 0, {2, 3}, ChartFaceted);
    editSettings(chart, [&](ChartSettings &s) {
        s.facetsAcross = 3;
        s.theme = ChartThemeDarkCode;
        s.customTitle = QStringLiteral("$(Y) by $(X)");
        s.titleOption = ChartTitleCustom;
        s.xAxis.labelAngle = 90;
        s.opacity = 40;
        s.imageSize.setWidth(2048);
        s.pdfResolution = 300;
    });
    ChartItemWidget *panel = f.show();
    QCOMPARE(panel->optionTabs()->count(), 6);
    QStringList tabs;
    for (int i = 0; i < panel->optionTabs()->count(); ++i)
        tabs << panel->optionTabs()->tabText(i);
    // Tab order matters beyond the looks: processingDeferredWhileComboOpen selects a tab by its
    // index.
    QCOMPARE(tabs, QStringList({"Configure", "General", "X Axis", "Y Axis", "Series", "Output"}));
    QCOMPARE(panel->tabs()->tabText(0), QStringLiteral("Chart"));
    // Nine entries are the "<None selected>" at index 0 and eight chart types.
    QCOMPARE(panel->chartTypeCombo()->count(), 9);
    QCOMPARE(panel->chartTypeCombo()->itemText(0), QStringLiteral("<None selected>"));
    QCOMPARE(panel->chartTypeCombo()->currentData().toInt(), int(ChartLine));
    QCOMPARE(panel->layoutCombo()->currentData().toInt(), int(ChartFaceted));
    QCOMPARE(panel->facetsSpin()->value(), 3);
    QCOMPARE(panel->facetsSpin()->maximum(), 5);
    QCOMPARE(panel->themeCombo()->currentData().toInt(), int(ChartThemeDarkCode));
    QCOMPARE(panel->titleWidget()->text(), QStringLiteral("$(Y) by $(X)"));
    QCOMPARE(panel->xAngleSpin()->value(), 90);
    QCOMPARE(panel->opacitySpin()->value(), 40);
    QCOMPARE(panel->widthSpin()->value(), 2048);
    QCOMPARE(panel->widthSpin()->singleStep(), 256);
    QCOMPARE(panel->pdfResolutionSpin()->value(), 300);
    // The X chooser has "<None selected>" at 0, so column 0 sits at index 1. The Y list has no
    // such entry, which is why its checked columns below are 2 and 3, equal to the column
    // positions.
    QCOMPARE(panel->xColumnChooser()->currentIndex(), 1);
    QCOMPARE(panel->yColumnsList()->checkedColumns(),
             QList<ColumnIndex>({ColumnIndex(2), ColumnIndex(3)}));
    QCOMPARE(panel->xAsCombo()->itemText(2), QStringLiteral("Date"));
}

namespace
{

// One edit in the panel with what it must leave behind. The cases share one test body, so an edit
// may only rely on the chart prepared there: a line chart of columns 2 and 3 over column 0, with
// nice X values on.
struct EditCase {
    // Becomes the tag of the test row, so it has to be unique for a failure to point to one case.
    const char *name;
    // Text of the undo step, compared in full. Several options share a text, such as width, height
    // and PDF page size, all of which record 'Size' change.
    const char *undo;
    std::function<void(ChartItemWidget *)> edit;
    // Receives the panel as well, because the two grid cases compare the stored value with their
    // check box.
    std::function<bool(const ChartNode *, ChartItemWidget *)> written;
};

// Built once on first use. The data function passes on only positions in this list, so a new entry
// is tested without further changes.
const QList<EditCase> &editCases()
{
    static const QList<EditCase> cases{
        {"chart type", "'Chart type' change",
         [](ChartItemWidget *p) { selectData(p->chartTypeCombo(), ChartArea); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->chartType() == ChartArea;
         }},
        {"x column", "'X axis data' change",
         [](ChartItemWidget *p) { p->xColumnChooser()->setCurrentIndex(3); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             // Chooser index 3 is the third column, a, because index 0 is "<None selected>". The
             // column number counts from 1, so it is 3 as well, while the same column has position
             // 2 in ref().
             return c->xColumnNumber().value() == 3;
         }},
        {"x as", "'X axis data' change",
         [](ChartItemWidget *p) { selectData(p->xAsCombo(), ChartXText); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().xAs == ChartXText;
         }},
        {"y columns", "'Y axis data' change",
         [](ChartItemWidget *p) { p->yColumnsList()->onSelectAll(); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             // Two of the four columns are checked beforehand. Selecting all adds two more at
             // once, and the test body still expects a single undo step for it.
             return c->settings().yColumns.size() == 4;
         }},
        {"layout", "'Chart layout' change",
         [](ChartItemWidget *p) { selectData(p->layoutCombo(), ChartFaceted); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().chartLayout == ChartFaceted;
         }},
        {"facets", "'Chart layout' change",
         [](ChartItemWidget *p) { p->facetsSpin()->setValue(4); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().facetsAcross == 4;
         }},
        {"theme", "'Theme' change",
         [](ChartItemWidget *p) { selectData(p->themeCombo(), ChartThemeBrown); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().theme == ChartThemeBrown;
         }},
        {"title", "'Title' change",
         [](ChartItemWidget *p) { selectData(p->titleWidget()->optionCombo(), ChartTitleHidden); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().titleOption == ChartTitleHidden;
         }},
        {"legend", "'Legend' change",
         [](ChartItemWidget *p) { selectData(p->legendCombo(), LegendLeft); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().legendPosition == LegendLeft;
         }},
        {"x scale", "'X axis scale' change",
         [](ChartItemWidget *p) { selectData(p->xScaleCombo(), AxisLog2); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().xAxis.scale == AxisLog2;
         }},
        {"x min", "'X axis minimum' change",
         [](ChartItemWidget *p) { p->xMinWidget()->optionCombo()->setCurrentIndex(1); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             // Index 1 of the option combo is the Custom choice of a range end. The Y maximum case
             // below uses the same index.
             return c->settings().xAxis.minRangeOption == ChartRangeCustom;
         }},
        {"x max value", "'X axis maximum' change",
         [](ChartItemWidget *p) { p->xMaxWidget()->valueSpin()->setValue(99.5); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             // 99.5 has an exact binary form, as 3.5 and 25.0 have in later cases, so comparing
             // with == does not trip over rounding.
             return c->settings().xAxis.maxRangeCustomValue == 99.5;
         }},
        {"x nice", "'use 'nice' values' change",
         [](ChartItemWidget *p) { p->xNiceCheck()->toggle(); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             // The test body switches nice values on before the panel opens, so one toggle has to
             // turn them off.
             return !c->settings().xAxis.niceValues;
         }},
        {"show x axis", "'show axis' change",
         [](ChartItemWidget *p) { p->showXAxisCheck()->toggle(); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return !c->settings().xAxis.showAxis;
         }},
        {"show x grid", "'show grid' change",
         [](ChartItemWidget *p) { p->showXGridCheck()->toggle(); },
         [](const ChartNode *c, ChartItemWidget *p) {
             // Compared with the check box instead of a fixed value, so the case holds whether the
             // grid starts on or off.
             return c->settings().xAxis.showGrid == p->showXGridCheck()->isChecked();
         }},
        {"show x labels", "'show labels' change",
         [](ChartItemWidget *p) { p->showXLabelsCheck()->toggle(); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return !c->settings().xAxis.showLabels;
         }},
        {"x angle", "'X axis label angle' change",
         [](ChartItemWidget *p) { p->xAngleSpin()->setValue(45); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().xAxis.labelAngle == 45;
         }},
        {"x format", "'X axis label format' change",
         [](ChartItemWidget *p) { selectData(p->xFormatWidget()->formatCombo(), LabelF); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().xAxis.labelFormat == LabelF;
         }},
        {"x date format", "'X axis label format' change",
         [](ChartItemWidget *p) {
             // Text set from code does not count as typing, so the change handler is called by
             // hand. The flush then delivers the edit at once, and the step is recorded before the
             // lambda returns, without waiting in an event loop.
             p->xDateFormatEdit()->setText("yyyy");
             p->xDateFormatEdit()->onTextChanged();
             p->xDateFormatEdit()->flush();
         },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().xAxis.labelDateFormat == "yyyy";
         }},
        {"x title", "'X axis title' change",
         [](ChartItemWidget *p) {
             selectData(p->xTitleWidget()->optionCombo(), ChartTitleAutomatic);
         },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().xAxis.titleOption == ChartTitleAutomatic;
         }},
        {"y title", "'Y axis title' change",
         [](ChartItemWidget *p) {
             selectData(p->yTitleWidget()->optionCombo(), ChartTitleAutomatic);
         },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().yAxis.titleOption == ChartTitleAutomatic;
         }},
        {"show y grid", "'show grid' change",
         [](ChartItemWidget *p) { p->showYGridCheck()->toggle(); },
         [](const ChartNode *c, ChartItemWidget *p) {
             return c->settings().yAxis.showGrid == p->showYGridCheck()->isChecked();
         }},
        {"y scale", "'Y axis scale' change",
         [](ChartItemWidget *p) { selectData(p->yScaleCombo(), AxisLogE); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().yAxis.scale == AxisLogE;
         }},
        {"y max", "'Y axis maximum' change",
         [](ChartItemWidget *p) { p->yMaxWidget()->optionCombo()->setCurrentIndex(1); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().yAxis.maxRangeOption == ChartRangeCustom;
         }},
        {"same range", "'same range all facets' change",
         [](ChartItemWidget *p) { p->sameRangeCheck()->toggle(); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             // One toggle must end in true, so this case also relies on the option being off in a
             // new chart. The case for data points on lines does the same.
             return c->settings().yAxisSameRangeAllFacets;
         }},
        {"y angle", "'Y axis label angle' change",
         [](ChartItemWidget *p) { p->yAngleSpin()->setValue(90); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().yAxis.labelAngle == 90;
         }},
        {"y precision", "'Y axis label format' change",
         [](ChartItemWidget *p) { selectData(p->yFormatWidget()->formatCombo(), LabelE); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().yAxis.labelFormat == LabelE;
         }},
        {"line thickness", "'Line thickness' change",
         [](ChartItemWidget *p) { p->lineThicknessSpin()->setValue(3.5); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().lineThickness == 3.5;
         }},
        {"show points", "'show data points' change",
         [](ChartItemWidget *p) { p->showPointsCheck()->toggle(); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().showLineDataPoints;
         }},
        {"point size option", "'Data point size' change",
         [](ChartItemWidget *p) { selectData(p->pointSizeCombo(), ChartPointSizeCustom); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().pointSizeOption == ChartPointSizeCustom;
         }},
        {"point size", "'Data point size' change",
         [](ChartItemWidget *p) { p->pointSizeSpin()->setValue(25.0); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             // The custom value is written even though the size option was not switched to Custom
             // first. Both editors record the same step text.
             return c->settings().customPointSize == 25.0;
         }},
        {"opacity", "'Opacity' change", [](ChartItemWidget *p) { p->opacitySpin()->setValue(50); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().opacity == 50;
         }},
        {"width", "'Size' change", [](ChartItemWidget *p) { p->widthSpin()->setValue(1536); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             // Width and height are separate edits of one stored size, so each has its own case to
             // show that the spin box reaches the right half.
             return c->settings().imageSize.width() == 1536;
         }},
        {"height", "'Size' change", [](ChartItemWidget *p) { p->heightSpin()->setValue(768); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().imageSize.height() == 768;
         }},
        {"pdf size", "'Size' change",
         [](ChartItemWidget *p) { selectData(p->pdfSizeCombo(), PdfLetter); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().pdfPageSize == PdfLetter;
         }},
        {"orientation", "'Orientation' change",
         [](ChartItemWidget *p) { selectData(p->pdfOrientationCombo(), PdfLandscape); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().pdfOrientation == PdfLandscape;
         }},
        {"resolution", "'Resolution' change",
         [](ChartItemWidget *p) { p->pdfResolutionSpin()->setValue(300); },
         [](const ChartNode *c, ChartItemWidget *p) {
             (void)p;
             return c->settings().pdfResolution == 300;
         }},
    };
    return cases;
}

} // namespace

void TstChartItemWidget::editWritesOneNamedStep_data()
{
    // Only the position travels through the test data. EditCase holds std::function members and is
    // not registered as a meta type, which a data column would need.
    QTest::addColumn<int>("index");
    for (int i = 0; i < editCases().size(); ++i)
        QTest::newRow(editCases().at(i).name) << i;
}

void TstChartItemWidget::editWritesOneNamedStep()
{
    QFETCH(int, index);
    const EditCase &edit = editCases().at(index);
    // With Auto run on, an edit is expected to ask for the run timer. The count of restartTimer
    // below rests on this.
    AutoRunHooks autoRun(true);
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2, 3});
    // Fixes the starting state for the nice values case, whose toggle must turn the option off.
    f.chart.edit([&](ChartSettings &s) { s.xAxis.niceValues = true; });
    // Plotting changed the settings, so the chart is run again. Starting from a finished chart
    // makes the to-do status at the end the work of the edit alone.
    f.chart.run();
    ChartItemWidget *panel = f.show();
    // Spies and undo recorder come after the panel is built, so they count only what the edit
    // causes and not what filling the editors might send.
    QSignalSpy restart(panel, &ItemWidget::restartTimer);
    QSignalSpy needsSave(panel, &ItemWidget::changeNeedsSave);
    RecordingUndoHooks undo;
    edit.edit(panel);
    // Comparing the whole list also catches a second step, for instance from an editor that the
    // panel adjusts in answer to the first edit and that then writes on its own.
    QCOMPARE(undo.steps, QStringList{QString::fromLatin1(edit.undo)});
    QVERIFY(edit.written(f.chart.chart, panel));
    // Applies to every case, including those for the output size: each of these options changes
    // what a run produces, so the finished chart no longer counts as done.
    QCOMPARE(f.chart.chart->status(), int(StatusToDo));
    QCOMPARE(restart.count(), 1);
    QCOMPARE(needsSave.count(), 1);
}

void TstChartItemWidget::yRangeValueKeepsRowsOptionRelayouts()
{
    // The shared range row serves as a probe. Settings are changed without the panel knowing, and
    // whether the row follows after an edit tells if that edit laid the rows out again.
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2, 3}, ChartGrouped);
    ChartItemWidget *panel = f.show();
    QVERIFY(!shown(panel->sameRangeCheck()));
    // Changed behind the panel's back: only a relayout shows the row.
    f.chart.edit([&](ChartSettings &s) { s.chartLayout = ChartFaceted; });
    // The minimum becomes Custom. The maximum is not yet, so with the faceted layout set just
    // before, the new layout brings the row in.
    panel->yMinWidget()->optionCombo()->setCurrentIndex(1);
    QVERIFY(shown(panel->sameRangeCheck()));
    // Grouped would hide the row at the next relayout. Since it still shows after the value edit,
    // typing a number wrote the value and left the rows alone.
    f.chart.edit([&](ChartSettings &s) { s.chartLayout = ChartGrouped; });
    panel->yMinWidget()->valueSpin()->setValue(5.0);
    QCOMPARE(f.chart.chart->settings().yAxis.minRangeCustomValue, 5.0);
    QVERIFY(shown(panel->sameRangeCheck()));
    // The X ends write option and value each time and never relayout.
    f.chart.edit([&](ChartSettings &s) { s.chartLayout = ChartFaceted; });
    // Both Y ends are Custom from here on, the minimum since the earlier step. The relayout
    // therefore hides the row although the layout is faceted again.
    panel->yMaxWidget()->optionCombo()->setCurrentIndex(1);
    QVERIFY(!shown(panel->sameRangeCheck()));
}

// A range end switched to Custom starts from the end the chart shows (the data's), not from
// the stored value of 10 that cuts taller data.
void TstChartItemWidget::customRangeStartsFromShownAxis()
{
    // The item draws in the window's own plot here, which the panel shows.
    struct PlotsInstalled {
        // The initializer runs before the constructor body, so this keeps the factory that was set
        // before installChartPlots() replaces it. The object is declared ahead of the fixture and
        // destroyed after it, so the old factory returns only when the chart is gone.
        ChartPlotFactory *before = chartPlotFactory();
        PlotsInstalled() { installChartPlots(); }
        ~PlotsInstalled() { setChartPlotFactory(before); }
    } plots;
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2, 3}, ChartGrouped);
    f.chart.run();
    ChartItemWidget *panel = f.show();
    f.pane.show();
    // The pane is really shown here, unlike in most tests, because the limits are read from a live
    // axis of the view.
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    QtCharts::QValueAxis *axis = nullptr;
    // Tried repeatedly while events run, since the view need not be there on the first look. Each
    // try finds the axis anew, and one that is not a value axis becomes null, so the wait ends
    // only with a usable pointer.
    QTRY_VERIFY([&] {
        const auto *view = panel->findChild<ChartView *>();
        axis = view ? qobject_cast<QtCharts::QValueAxis *>(view->yAxis()) : nullptr;
        return axis != nullptr;
    }());
    const double shownMax = axis->max();
    // Column a reaches 12, so an axis that fits the data ends there or higher. The stored custom
    // value is still 10, and taking that over would cut the top of the line.
    QVERIFY(shownMax >= 12.0);
    QCOMPARE(f.chart.chart->settings().yAxis.maxRangeCustomValue, 10.0);
    panel->yMaxWidget()->optionCombo()->setCurrentIndex(1);
    QCOMPARE(f.chart.chart->settings().yAxis.maxRangeOption, int(ChartRangeCustom));
    // Item and spin box must agree on the end taken from the axis. If only one had it, the next
    // edit of the value would start from a wrong number.
    QCOMPARE(f.chart.chart->settings().yAxis.maxRangeCustomValue, shownMax);
    QCOMPARE(panel->yMaxWidget()->valueSpin()->value(), shownMax);
}

void TstChartItemWidget::typeChangeResetsLayoutInSameStep()
{
    PanelFixture f;
    f.chart.plot(ChartVerticalBar, 0, {2, 3}, ChartStacked);
    ChartItemWidget *panel = f.show();
    // Bars offer three layouts and scatter two. Stacked is not among the scatter ones, so the
    // change of type has to replace the stored layout as well.
    QCOMPARE(panel->layoutCombo()->count(), 3);
    QCOMPARE(panel->layoutCombo()->currentData().toInt(), int(ChartStacked));
    QVERIFY(panel->xAsCombo()->isHidden());
    // The layout combo is refilled and moved to another entry during the change of type. A signal
    // from it would look like an edit by the user and could write a second step, so none may be
    // sent.
    QSignalSpy layoutSignal(panel->layoutCombo(),
                            QOverload<int>::of(&QComboBox::currentIndexChanged));
    RecordingUndoHooks undo;
    selectData(panel->chartTypeCombo(), ChartScatter);
    QCOMPARE(undo.steps, QStringList{"'Chart type' change"});
    // Undoing the single step has to bring back both type and layout, which is why the fallback to
    // grouped may not be recorded by itself.
    QCOMPARE(f.chart.chart->settings().chartLayout, int(ChartGrouped));
    QCOMPARE(panel->layoutCombo()->count(), 2);
    QCOMPARE(panel->layoutCombo()->currentData().toInt(), int(ChartGrouped));
    QCOMPARE(layoutSignal.count(), 0);
    QVERIFY(!panel->xAsCombo()->isHidden());
    // The header follows the item's title after the type changes. Only surrounding blanks are left
    // out of the comparison.
    QCOMPARE(panel->header()->text().trimmed(), f.chart.chart->title());
}

void TstChartItemWidget::pathAndTypeQuestions_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("type");
    // A first path takes over the type of its extension without asking. With a path already set,
    // the same name leads to a question, as the next two rows show.
    QTest::newRow(".pdf, no previous path")
        << ""
        << "sales.pdf" << int(QMessageBox::No) << QStringList{} << int(ChartImagePdf);
    QTest::newRow(".pdf after a path, yes")
        << "old.png"
        << "sales.pdf" << int(QMessageBox::Yes) << QStringList{"Change file type to 'PDF'?"}
        << int(ChartImagePdf);
    // Declining keeps PNG but still accepts the path, so a file name and an image type that
    // disagree are an allowed state.
    QTest::newRow(".pdf after a path, no")
        << "old.png"
        << "sales.pdf" << int(QMessageBox::No) << QStringList{"Change file type to 'PDF'?"}
        << int(ChartImagePng);
    // Extensions are compared without regard to case, and .JPEG stands for the same type as .jpg.
    QTest::newRow("upper case .JPEG")
        << "old.png"
        << "SALES.JPEG" << int(QMessageBox::Yes) << QStringList{"Change file type to 'JPEG'?"}
        << int(ChartImageJpeg);
    QTest::newRow("same type") << "old.png"
                               << "sales.PNG" << int(QMessageBox::Yes) << QStringList{}
                               << int(ChartImagePng);
    QTest::newRow("no extension") << "old.png"
                                  << "sales" << int(QMessageBox::Yes) << QStringList{}
                                  << int(ChartImagePng);
    // An extension that names no image type is accepted as it is. The Yes in this row is a spare
    // answer: no box may open to take it.
    QTest::newRow("other extension")
        << "old.png"
        << "sales.txt" << int(QMessageBox::Yes) << QStringList{} << int(ChartImagePng);
}

void TstChartItemWidget::pathAndTypeQuestions()
{
    QFETCH(QString, previous);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(int, type);
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    f.chart.chart->setWriteToFile(true);
    if (!previous.isEmpty())
        f.chart.chart->setPath(f.chart.filePath(previous));
    ChartItemWidget *panel = f.show();
    RecordingUndoHooks undo;
    // Made before the path is entered, because the question opens inside the handler and blocks
    // until it is answered.
    BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
    const QString path = f.chart.filePath(typed);
    panel->fileChooser()->lineEdit()->setText(path);
    // Setting the text from code clears the field's modified flag, which typing would set. It is
    // set again here so that the text counts as entered by the user.
    panel->fileChooser()->lineEdit()->setModified(true);
    panel->fileChooser()->onPathEdited();
    QCOMPARE(boxes.texts, questions);
    QCOMPARE(f.chart.chart->path(), path);
    QCOMPARE(f.chart.chart->settings().imageType, type);
    QCOMPARE(panel->imageTypeCombo()->currentData().toInt(), type);
    // Path and type may both change, yet the user made one edit, so one undo step covers the two.
    QCOMPARE(undo.steps, QStringList{"'File' change"});
    // The output rows follow the resulting type, so the PDF editors show after a Yes and stay away
    // after a No.
    QCOMPARE(shown(panel->pdfSizeCombo()), type == ChartImagePdf);
}

void TstChartItemWidget::extensionQuestionAndReplace_data()
{
    // The reverse of pathAndTypeQuestions: the type is chosen and the file name may follow. The
    // existing flag creates sales.jpg in advance, and the result is the file name expected at the
    // end.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("result");
    // The folder is known only when the test runs, so %1 stays open here and is filled in by the
    // test body.
    const QString replace = QStringLiteral("%1 already exists.\nDo you want to replace it?");
    QTest::newRow("jpg exists, yes, yes")
        << "sales.png" << true << int(ChartImageJpeg)
        << QList<int>{QMessageBox::Yes, QMessageBox::Yes}
        << QStringList{"Change file extension to 'jpg'?", replace} << "sales.jpg";
    // Refusing to replace the file keeps the old name, but the chosen type stays. The refusal
    // concerns the path only.
    QTest::newRow("jpg exists, yes, no")
        << "sales.png" << true << int(ChartImageJpeg)
        << QList<int>{QMessageBox::Yes, QMessageBox::No}
        << QStringList{"Change file extension to 'jpg'?", replace} << "sales.png";
    // Return has to act like No, so pressing it without reading does not give up an existing file.
    QTest::newRow("jpg exists, yes, Return")
        << "sales.png" << true << int(ChartImageJpeg)
        << QList<int>{QMessageBox::Yes, QMessageBox::NoButton}
        << QStringList{"Change file extension to 'jpg'?", replace} << "sales.png";
    QTest::newRow("no jpg yet") << "sales.png" << false << int(ChartImageJpeg)
                                << QList<int>{QMessageBox::Yes}
                                << QStringList{"Change file extension to 'jpg'?"} << "sales.jpg";
    QTest::newRow("extension kept")
        << "sales.png" << false << int(ChartImagePdf) << QList<int>{QMessageBox::No}
        << QStringList{"Change file extension to 'pdf'?"} << "sales.png";
    QTest::newRow("upper case") << "SALES.PNG" << false << int(ChartImagePdf)
                                << QList<int>{QMessageBox::Yes}
                                << QStringList{"Change file extension to 'pdf'?"} << "SALES.pdf";
    // Both spellings belong to JPEG, so there is nothing to ask and the longer one is not
    // shortened.
    QTest::newRow(".jpeg means JPEG") << "sales.jpeg" << false << int(ChartImageJpeg)
                                      << QList<int>{} << QStringList{} << "sales.jpeg";
}

void TstChartItemWidget::extensionQuestionAndReplace()
{
    QFETCH(QString, file);
    QFETCH(bool, existing);
    QFETCH(int, chosen);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QString, result);
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    f.chart.chart->setWriteToFile(true);
    f.chart.chart->setPath(f.chart.filePath(file));
    if (existing) {
        // An empty file is enough, as only its existence leads to the second question.
        QFile jpg(f.chart.filePath("sales.jpg"));
        QVERIFY(jpg.open(QIODevice::WriteOnly));
    }
    // The type has to start as something other than JPEG. Otherwise choosing JPEG would leave the
    // combo where it is and no handler would run.
    if (file.endsWith(".jpeg"))
        f.chart.edit([&](ChartSettings &s) { s.imageType = ChartImagePng; });
    ChartItemWidget *panel = f.show();
    // The data column holds plain integers, which are turned back into buttons here. NoButton
    // passes through and tells the answerer to press Return.
    QList<QMessageBox::StandardButton> buttons;
    for (int answer : answers)
        buttons << QMessageBox::StandardButton(answer);
    RecordingUndoHooks undo;
    BoxAnswerer boxes(buttons);
    selectData(panel->imageTypeCombo(), chosen);
    for (QString &question : questions) {
        if (question.contains("%1"))
            question = question.arg(f.chart.filePath("sales.jpg"));
    }
    QCOMPARE(boxes.texts, questions);
    // The chosen type is stored in each row, whatever was answered about the name.
    QCOMPARE(f.chart.chart->settings().imageType, chosen);
    QCOMPARE(f.chart.chart->path(), f.chart.filePath(result));
    // The field in the panel has to show the same path as the item, or the next edit of it would
    // start from an outdated name.
    QCOMPARE(panel->fileChooser()->path(), f.chart.filePath(result));
    QCOMPARE(undo.steps, QStringList{"'Type' change"});
}

// A file written as PNG is written again as JPEG when only the type changes (the extension
// kept): the item is to be run again, and its run writes the new type.
void TstChartItemWidget::typeChangeAloneWritesAgain()
{
    // The input is left unrun by the fixture. The run further down then draws with the path
    // already set and writes the first file.
    PanelFixture f(false);
    f.chart.plot(ChartLine, 0, {2});
    f.chart.chart->setWriteToFile(true);
    const QString file = f.chart.filePath("sales.png");
    f.chart.chart->setPath(file);
    f.chart.run();
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Checks the signature at the start of the file, since the name says nothing about the
    // content. The hex escape ends at the P, which is no hex digit.
    QVERIFY(written.read(4).startsWith("\x89PNG"));
    // The same QFile is opened again after the second run, and opening one that is still open
    // fails.
    written.close();
    ChartItemWidget *panel = f.show();
    // No keeps sales.png, so the type is the only thing that changes. An item that watched only
    // its path would remain done and leave the old file in place.
    BoxAnswerer boxes({QMessageBox::No});
    selectData(panel->imageTypeCombo(), int(ChartImageJpeg));
    QCOMPARE(boxes.texts, QStringList{"Change file extension to 'jpg'?"});
    QVERIFY(f.chart.chart->status() != StatusDone);
    f.chart.scene()->run(RunChanges, true);
    QCOMPARE(f.chart.chart->status(), int(StatusDone));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // JPEG data starts with these two bytes, so the file that still ends in .png now holds the new
    // format.
    QVERIFY(written.read(2).startsWith("\xFF\xD8"));
}

void TstChartItemWidget::overwriteCheckUsesNewPath()
{
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    f.chart.chart->setWriteToFile(true);
    ChartItemWidget *panel = f.show();
    // Nothing is pending while the item has no path. The check is requested by a path edit, not by
    // opening the panel.
    QVERIFY(!panel->isOverwriteCheckPending());
    panel->fileChooser()->lineEdit()->setText(f.chart.filePath("first.png"));
    panel->fileChooser()->lineEdit()->setModified(true);
    panel->fileChooser()->onPathEdited();
    // The very first path can clash with another item's file as well.
    QVERIFY(panel->isOverwriteCheckPending());
    QSignalSpy warn(panel, &ItemWidget::warnOverwritingOutputMoreThanOnce);
    panel->onProcessChanges();
    // Processing sends the warning request once and clears the pending mark. The second call finds
    // no new path and must stay silent, or the user would be warned on each run.
    QCOMPARE(warn.count(), 1);
    QVERIFY(!panel->isOverwriteCheckPending());
    panel->onProcessChanges();
    QCOMPARE(warn.count(), 1);
}

void TstChartItemWidget::writeToFileWithoutPathOpensBrowse()
{
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    ChartItemWidget *panel = f.show();
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    // Checking the box opens the file dialog at once and does not return until it closes. The
    // timer runs inside the dialog's own event loop and cancels it, so it has to be started
    // beforehand.
    connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    poll.start();
    RecordingUndoHooks undo;
    panel->writeToFileCheck()->setChecked(true);
    poll.stop();
    QVERIFY(opened);
    // Cancelling the dialog does not take back the check mark. Writing stays on without a path,
    // and only the one step for the check box is recorded.
    QCOMPARE(undo.steps, QStringList{"'write to file' change"});
    QVERIFY(f.chart.chart->writeToFile());
    QVERIFY(f.chart.chart->path().isEmpty());
    // Without a path there is no file to edit and no folder to show, and the run button promises
    // only a chart even though writing is on.
    QVERIFY(!panel->editChartFileButton()->isEnabled());
    QVERIFY(!panel->showChartFolderButton()->isEnabled());
    QCOMPARE(panel->runButton()->toolTip(), QStringLiteral("Create chart."));
    QVERIFY(!panel->isOverwriteCheckPending());
}

void TstChartItemWidget::typedPathCountsOnRun()
{
    // Auto run is off so that the file can only come from the button's own handler.
    AutoRunHooks autoRun(false);
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    f.chart.chart->setWriteToFile(true);
    f.chart.chart->setPath(f.chart.filePath("old.png"));
    // Without Auto run the run button processes the selected item.
    f.chart.chart->setSelected(true);
    ChartItemWidget *panel = f.show();
    QSignalSpy needsSave(panel, &ItemWidget::changeNeedsSave);
    RecordingUndoHooks undo;
    BoxAnswerer boxes({QMessageBox::Yes});
    const QString typed = f.chart.filePath("typed.pdf");
    // The text is left in the field and the field's own handler is not called, as when the user
    // types and goes straight to the run button. Processing has to pick the text up first, or it
    // would write to old.png.
    panel->fileChooser()->lineEdit()->setText(typed);
    panel->fileChooser()->lineEdit()->setModified(true);
    panel->onProcessSelected();
    QCOMPARE(f.chart.chart->path(), typed);
    QCOMPARE(f.chart.chart->settings().imageType, int(ChartImagePdf));
    // The question about the type is still asked on this route, before the run, so the file is
    // written in the type that was agreed.
    QCOMPARE(boxes.texts, QStringList{"Change file type to 'PDF'?"});
    QCOMPARE(undo.steps, QStringList{"'File' change"});
    QVERIFY(needsSave.count() >= 1);
    // The existing file proves the order: the path was taken over first and the run used it.
    QVERIFY(QFileInfo::exists(typed));
}

void TstChartItemWidget::choosersWaitForFinishedUpstream_data()
{
    QTest::addColumn<QString>("upstream");
    QTest::newRow("no upstream item") << "none";
    QTest::newRow("upstream not run") << "todo";
    QTest::newRow("two upstream items") << "two";
}

void TstChartItemWidget::choosersWaitForFinishedUpstream()
{
    QFETCH(QString, upstream);
    ScratchSettings scratch;
    // Built by hand instead of with PanelFixture, which comes with one input already feeding the
    // chart, while these rows need none, an unrun one or two.
    SceneFixture scene;
    auto *first = scene.add(new StubItem(chartData()));
    auto *chart = scene.add(new ChartNode(QStringLiteral("chart")), 300, 0);
    editSettings(chart, [&](ChartSettings &s) { s.chartType = ChartLine; });
    if (upstream != "none")
        scene.link(first, chart);
    if (upstream == "two") {
        auto *second = scene.add(new StubItem(chartData()), 0, 200);
        scene.link(second, chart);
        // Both inputs are finished here, so the empty choosers are due to there being two of them
        // and not to a missing run.
        scene.runAll();
    }
    ItemPane pane;
    pane.setSelectedItems({chart});
    auto *panel = qobject_cast<ChartItemWidget *>(pane.itemWidget());
    QVERIFY(panel);
    // Not even "<None selected>" is listed, so the chooser has no entry that could be picked and
    // written.
    QCOMPARE(panel->xColumnChooser()->count(), 0);
    QCOMPARE(panel->yColumnsList()->columnsList()->count(), 0);
    // Type and other options still work.
    selectData(panel->themeCombo(), ChartThemeGreen);
    QCOMPARE(chart->settings().theme, int(ChartThemeGreen));
    selectData(panel->chartTypeCombo(), ChartScatter);
    QCOMPARE(chart->chartType(), int(ChartScatter));
}

void TstChartItemWidget::choosersRefilledAfterUpstreamFinishes()
{
    PanelFixture f(false);
    ChartNode *chart = f.chart.chart;
    editSettings(chart, [&](ChartSettings &s) {
        s.chartType = ChartLine;
        // Only Y is stored. X stays unset, so the refilled chooser has to come up on "<None
        // selected>".
        s.yColumns = f.chart.refs({3});
    });
    ChartItemWidget *panel = f.show();
    QCOMPARE(panel->xColumnChooser()->count(), 0);
    f.chart.run();
    // The pane has to be told that the item changed. The panel stays the same one and fills its
    // choosers in place.
    f.pane.refreshItem(chart);
    // Five entries are "<None selected>" and the four columns. The Y list has just the four.
    QCOMPARE(panel->xColumnChooser()->count(), 5);
    QCOMPARE(panel->xColumnChooser()->itemText(0), QStringLiteral("<None selected>"));
    QCOMPARE(panel->xColumnChooser()->currentIndex(), 0);
    QCOMPARE(panel->yColumnsList()->columnsList()->count(), 4);
    QCOMPARE(panel->yColumnsList()->checkedColumns(), QList<ColumnIndex>{ColumnIndex(3)});
    // Filling the lists also sets check marks. Those must not be taken for edits, so the stored
    // reference has to come through unchanged.
    QCOMPARE(chart->settings().yColumns, f.chart.refs({3}));
}

void TstChartItemWidget::emptyYListNeverWrites()
{
    PanelFixture f(false);
    ChartNode *chart = f.chart.chart;
    editSettings(chart, [&](ChartSettings &s) {
        s.chartType = ChartLine;
        s.xColumn = f.chart.ref(0);
        s.yColumns = f.chart.refs({2, 3});
    });
    ChartItemWidget *panel = f.show();
    RecordingUndoHooks undo;
    // The input has not run, so the list is empty while two Y columns are stored. Writing its
    // check marks now would replace the stored columns with nothing.
    panel->yColumnsList()->onUnselectAll();
    panel->yColumnsList()->onSelectAll();
    // In an empty combo index 0 does not exist, so the selection stays at none and the stored X
    // column is kept.
    panel->xColumnChooser()->setCurrentIndex(0);
    QCOMPARE(chart->settings().yColumns, f.chart.refs({2, 3}));
    QCOMPARE(chart->settings().xColumn, f.chart.ref(0));
    QCOMPARE(undo.steps, QStringList());
}

void TstChartItemWidget::missingStoredColumnsNotRewritten()
{
    PanelFixture f;
    ChartNode *chart = f.chart.chart;
    // The right input but a column it does not have, as can be left in a chart after its input
    // changed.
    const ColumnRef gone(f.chart.input->id(), 99);
    editSettings(chart, [&](ChartSettings &s) {
        s.chartType = ChartLine;
        s.xColumn = gone;
        s.yColumns = {gone, f.chart.ref(2)};
    });
    ChartItemWidget *panel = f.show();
    // Listed after the input's columns, chosen, by no known name.
    QCOMPARE(panel->xColumnChooser()->currentIndex(), 5);
    QCOMPARE(panel->xColumnChooser()->itemText(5), QStringLiteral("? (missing)"));
    QCOMPARE(panel->yColumnsList()->checkedColumns(),
             (QList<ColumnIndex>{ColumnIndex(2), ColumnIndex(4)}));
    // Refreshing fills the choosers a second time. The missing reference has to survive that, and
    // in Y it keeps its place as the first one although the list shows it last.
    f.pane.refreshItem(chart);
    QCOMPARE(chart->settings().xColumn, gone);
    QCOMPARE(chart->settings().yColumns, QList<ColumnRef>({gone, f.chart.ref(2)}));
    // Two stored references: the layout row counts them even though one is missing.
    QVERIFY(shown(panel->layoutRow()));
}

void TstChartItemWidget::keptColumnsListed_data()
{
    // The x and y values are positions in the original four columns, so b is 3 even though it is
    // the third column of the narrower input. In the first row the list is read from top to
    // bottom: n is 0, b is 3, and the kept a is 2.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("x");
    QTest::addColumn<QList<int>>("y");
    // Columns n, day, a, b; the input loses a (from the middle). The kept entries follow the
    // input's columns: X "a (missing)" at 4 (after "<None selected>"), Y "a (missing)" at 3.
    QTest::newRow("another Y column checked") << "check n" << 2 << QList<int>{0, 3, 2};
    QTest::newRow("the kept Y column unchecked") << "uncheck a" << 2 << QList<int>{3};
    // An edit of X does not touch Y, whose stored order stays a, b and is not rearranged to match
    // the list.
    QTest::newRow("another X column chosen") << "choose n" << 0 << QList<int>{2, 3};
}

void TstChartItemWidget::keptColumnsListed()
{
    // The chart draws a against a and b; the input loses a. The choosers list a after the
    // input's columns, chosen, and an edit of either keeps it until the user takes it out.
    QFETCH(QString, edit);
    QFETCH(int, x);
    QFETCH(QList<int>, y);
    AutoRunHooks autoRun(false);
    PanelFixture f;
    ChartNode *chart = f.chart.chart;
    // Chosen without a run after: the names are known all the same.
    f.chart.plot(ChartLine, 2, {2, 3});
    Dataset narrower = makeDataset({{"1", "2024-01-05", "7"}}, {"n", "day", "b"});
    // The remaining columns keep the references they had before. With fresh ones, b would look
    // like a new column and be reported missing together with a.
    narrower.setColumnRefs({f.chart.ref(0), f.chart.ref(1), f.chart.ref(3)});
    const Dataset whole = *f.chart.input->dataset();
    f.chart.input->setData(narrower);
    // New data does not rerun anything by itself here. The input is set back to do, and the run
    // after it brings the narrower columns to the chart.
    f.chart.input->setStatus(StatusToDo, true);
    f.chart.scene()->run(RunEverything, true);
    ChartItemWidget *panel = f.show();
    QCOMPARE(panel->xColumnChooser()->itemText(panel->xColumnChooser()->currentIndex()),
             QStringLiteral("a (missing)"));
    // The list now reads n, day, b and then the kept a, so b is checked at 2 and a at 3.
    QCOMPARE(panel->yColumnsList()->checkedColumns(),
             (QList<ColumnIndex>{ColumnIndex(2), ColumnIndex(3)}));
    QCOMPARE(panel->yColumnsList()->columnsList()->item(3)->text(), QStringLiteral("a (missing)"));
    if (edit == QLatin1String("check n"))
        panel->yColumnsList()->setCheckedColumns({ColumnIndex(0), ColumnIndex(2), ColumnIndex(3)});
    else if (edit == QLatin1String("uncheck a"))
        panel->yColumnsList()->setCheckedColumns({ColumnIndex(2)});
    else
        panel->xColumnChooser()->setCurrentIndex(1);
    QCOMPARE(chart->settings().xColumn, f.chart.ref(x));
    QList<ColumnRef> refs;
    for (int column : y)
        refs << f.chart.ref(column);
    // Order counts in this comparison, as the stored list is ordered.
    QCOMPARE(chart->settings().yColumns, refs);
    // Taken out, the entry stays until the choosers are filled anew: a click puts it back.
    QCOMPARE(panel->yColumnsList()->columnsList()->count(), 4);
    // Five entries are "<None selected>", the three remaining columns and the kept a, which stays
    // listed after another column is chosen.
    QCOMPARE(panel->xColumnChooser()->count(), 5);
}

void TstChartItemWidget::aliasMarksModifiedWithoutRedraw()
{
    AutoRunHooks autoRun(true);
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    f.chart.chart->setWriteToFile(true);
    // The chart has to be done before the edit, so that an alias edit which marked it to do would
    // be noticed at the end.
    f.chart.run();
    ChartItemWidget *panel = f.show();
    QSignalSpy needsSave(panel, &ItemWidget::changeNeedsSave);
    QSignalSpy restart(panel, &ItemWidget::restartTimer);
    RecordingUndoHooks undo;
    panel->aliasEdit()->setText(QStringLiteral("sales"));
    panel->aliasEdit()->onTextChanged();
    panel->aliasEdit()->flush();
    QCOMPARE(f.chart.chart->alias(), QStringLiteral("sales"));
    QCOMPARE(undo.steps, QStringList{"'Alias' change"});
    QCOMPARE(needsSave.count(), 1);
    // Auto run is on, so an option that affects the drawing would ask for the timer here. The
    // alias only has to be saved, and the finished chart remains valid.
    QCOMPARE(restart.count(), 0);
    QCOMPARE(f.chart.chart->status(), int(StatusDone));
}

void TstChartItemWidget::processingDeferredWhileComboOpen()
{
    AutoRunHooks autoRun(true);
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    ChartItemWidget *panel = f.show();
    f.pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    // Index 1 is the General tab. It is made current so that the combo is visible when its list
    // opens.
    panel->optionTabs()->setCurrentIndex(1);
    f.chart.chart->setStatus(StatusToDo, false);
    panel->legendCombo()->showPopup();
    QTRY_VERIFY(panel->legendCombo()->view()->isVisible());
    QSignalSpy restart(panel, &ItemWidget::restartTimer);
    QSignalSpy stop(panel, &ItemWidget::stopTimer);
    panel->onProcessChanges();
    // The timer's handler is called directly. With a list open it starts the timer again and
    // leaves the item to do, since a run at that moment could disturb the user's choice.
    QCOMPARE(restart.count(), 1);
    QCOMPARE(stop.count(), 0);
    QCOMPARE(f.chart.chart->status(), int(StatusToDo));
    panel->legendCombo()->hidePopup();
    QTRY_VERIFY(!panel->legendCombo()->view()->isVisible());
    // Once the list is closed the same call goes through: the timer is stopped and the item is
    // run.
    panel->onProcessChanges();
    QVERIFY(stop.count() >= 1);
    QCOMPARE(f.chart.chart->status(), int(StatusDone));
}

void TstChartItemWidget::chartWidgetSurvivesPanel()
{
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    f.chart.run();
    QPointer<ChartWidget> chartWidget = chartWidgetOf(f.chart.chart);
    QVERIFY(chartWidget);
    ChartItemWidget *panel = f.show();
    // The widget belongs to the chart item. The panel takes it in as a child while it is open and
    // has to hand it back.
    QVERIFY(panel->isAncestorOf(chartWidget));
    f.pane.setSelectedItems({});
    // Deferred deletes normally wait for the event loop. Sending them here makes sure that the old
    // panel is really gone before the checks that follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.pane.itemWidget() == nullptr);
    QVERIFY(chartWidget);
    // Having no parent is the point: a widget still inside the panel would have been deleted along
    // with it.
    QVERIFY(chartWidget->parentWidget() == nullptr);
    ChartItemWidget *again = f.show();
    QVERIFY(again->isAncestorOf(chartWidget));
    // Taken out of one panel and put into another, the widget must also be made visible again.
    QVERIFY(!chartWidget->isHidden());
}

void TstChartItemWidget::deletedItemLeavesPanelInert()
{
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    QPointer<ChartWidget> chartWidget = chartWidgetOf(f.chart.chart);
    QPointer<ChartItemWidget> panel = f.show();
    // Deleting works on the selection, so it is cleared first and only the chart is removed, not
    // its input.
    f.chart.scene()->clearSelection();
    f.chart.chart->setSelected(true);
    f.chart.scene()->deleteSelected();
    // Keeps the fixture from holding a pointer to the deleted item.
    f.chart.chart = nullptr;
    // The chart widget goes with its item while the panel is still open. The panel therefore has
    // to cope with losing both.
    QVERIFY(!chartWidget);
    QVERIFY(panel);
    // Edits and buttons do nothing without the item.
    selectData(panel->themeCombo(), ChartThemeBrown);
    panel->onClickedChartToClipboard();
    panel->onProcessSelected();
    f.pane.setSelectedItems({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The panel goes only when the pane drops it, through the usual deferred delete, and not when
    // its item goes.
    QVERIFY(!panel);
}

void TstChartItemWidget::itemDeletedDuringPulse()
{
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    QPointer<ChartItemWidget> panel = f.show();
    QSignalSpy status(panel.data(), &ItemWidget::nodeStatusChanged);
    ChartNode *chart = f.chart.chart;
    GraphScene *scene = f.chart.scene();
    // Cleared ahead of the deletion, which takes place inside the edit below. The lambda works on
    // its own copies of the pointers.
    f.chart.chart = nullptr;
    // A click queued before the edit deletes the item while the edit lets events through.
    QTimer::singleShot(0, [chart, scene] {
        scene->clearSelection();
        chart->setSelected(true);
        scene->deleteSelected();
    });
    // The item is alive when this call starts and gone when it returns. The rest of the panel's
    // edit code must therefore check for the item again after letting events through.
    selectData(panel->themeCombo(), ChartThemeBrown);
    QVERIFY(panel);
    // A status signal sent now would speak for an item that no longer exists.
    QCOMPARE(status.count(), 0);
}

void TstChartItemWidget::tipsShownOnce()
{
    PanelFixture f;
    OptionDefaults defaults = optionDefaults();
    f.pane.show();
    ChartItemWidget *panel = f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    // The first tip comes up only some time after the window is exposed, so it is waited for. The
    // later ones follow directly from an edit and are checked at once.
    QTRY_VERIFY(defaults.tipShown(QStringLiteral("tip_chart_type")));
    QVERIFY(!defaults.tipShown(QStringLiteral("tip_chart_x_axis_data")));
    selectData(panel->chartTypeCombo(), ChartLine);
    QVERIFY(defaults.tipShown(QStringLiteral("tip_chart_x_axis_data")));
    QVERIFY(isBalloonTipShown());
    // Tips come one step at a time: choosing a type brings the one for X, and only choosing an X
    // column brings the one for Y.
    QVERIFY(!defaults.tipShown(QStringLiteral("tip_chart_y_axis_data")));
    panel->xColumnChooser()->setCurrentIndex(1);
    QVERIFY(defaults.tipShown(QStringLiteral("tip_chart_y_axis_data")));
    hideBalloonTip();
}

void TstChartItemWidget::runButtonTipAndFileButtons()
{
    PanelFixture f;
    f.chart.plot(ChartLine, 0, {2});
    f.chart.chart->setWriteToFile(true);
    f.chart.chart->setPath(f.chart.filePath("c.png"));
    ChartItemWidget *panel = f.show();
    // The run button names the file only when writing is on and there is a path. Either one alone
    // gives the shorter text.
    QCOMPARE(panel->runButton()->toolTip(), QStringLiteral("Create chart and write to file."));
    QVERIFY(panel->editChartFileButton()->isEnabled());
    QVERIFY(panel->showChartFolderButton()->isEnabled());
    QVERIFY(panel->chartClipboardButton()->isEnabled());
    panel->writeToFileCheck()->setChecked(false);
    QCOMPARE(panel->runButton()->toolTip(), QStringLiteral("Create chart."));
    QVERIFY(!panel->editChartFileButton()->isEnabled());
    // Copying needs no file, so the clipboard button does not depend on the output options.
    QVERIFY(panel->chartClipboardButton()->isEnabled());
    // The clipboard gets the chart drawn at the image size.
    f.chart.run();
    // Emptied first, so an image already on the clipboard cannot pass for the result.
    QGuiApplication::clipboard()->clear();
    panel->onClickedChartToClipboard();
    // The size is that of the image settings, untouched in this test, and not that of the widget
    // in the pane.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(1024, 1024));
}

int main(int argc, char **argv)
{
    // Declared before the application and so removed after it, when nothing uses the folder any
    // more.
    QTemporaryDir appFolder;
    QFile ini(appFolder.filePath(QStringLiteral("quarrow.ini")));
    // Gives up before any test runs, since the application would otherwise start without its
    // settings file in place.
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Qt chooses its platform plugin while the application object is constructed, so this has to
    // come first. With it the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, appFolder.path());
    // Set before the tests run, as the scenes and panes they build live within this application.
    app.setTransformCatalog(makeTransformRegistry());
    TstChartItemWidget test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chartitemwidget.moc"
