/*
 * Qt Test cases that drive an ItemPane and the option panels it shows as a user would: by
 * selecting items, clicking, typing and moving the focus. Two fixtures build a small scene, one
 * already run and one as if just reopened, and own the pane under test. A test selects an item,
 * changes an option through its editor, then reads the outcome from the item's status, the
 * recorded undo steps, the save signal or the layout. Scratch settings are renewed before each
 * test, and many tests set a processing delay too long to run out, so that whatever triggers the
 * processing is the thing being tested.
 */
#include "panes/itempane.h"
#include "panes/transformitemwidget.h"

#include "data/enumerations.h"
#include "editors/boolparameterwidget.h"
#include "editors/editorkinds.h"
#include "editors/intparameterwidget.h"
#include "editors/renamecolumnsparameterwidget.h"
#include "editors/selectionparameterwidget.h"
#include "editors/uniqueparameterwidget.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "widgets/applicationfocus.h"
#include "widgets/delayededitplaintextedit.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/tablewidget.h"
#include "widgets/widgetutils.h"

#include "support/autorunhooks.h"
#include "support/recordingundohooks.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testtransform.h"
#include "support/transformfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

// A source item feeding two transform items on a fresh canvas, and a pane.
struct PaneFixture {
    // The source gets its data before the transforms are made, as their parameters are created
    // from it. The closing run leaves the items at status 2, the state from which tests watch an
    // option change drop them to 0.
    PaneFixture()
    {
        source = scene.add(new StubItem(QStringLiteral("source"), true), 0, 0);
        source->setData({"a", "b"}, {{"1", "2"}, {"3", "4"}});
        first = addTransform(0);
        second = addTransform(80);
        scene.runAll();
        pane.resize(600, 700);
    }
    // The parameters are created on the bare transform first, then it is wrapped in a node and
    // linked to the source. Only the height on the canvas differs between calls.
    TransformNode *addTransform(double y)
    {
        auto *transform = new TestTransform();
        transform->createParameters({source}, false);
        TransformNode *item = scene.add(new TransformNode(transform), 240, y);
        scene.link(source, item);
        return item;
    }
    // Goes through the pane's own selection, so a change still waiting on the item shown before is
    // dealt with as in real use. The result is null when the pane's widget is not a transform
    // panel.
    TransformItemWidget *show(Node *item)
    {
        pane.setSelectedItems({item});
        return qobject_cast<TransformItemWidget *>(pane.itemWidget());
    }
    // Looks the panel up at each call, so it follows the selection instead of holding on to a
    // panel that may be gone. Null means no transform panel, an unknown key or an editor of
    // another class; most callers use the result unchecked, so key and class must fit.
    template <class Editor> Editor *editor(const QString &key)
    {
        auto *panel = qobject_cast<TransformItemWidget *>(pane.itemWidget());
        return panel ? qobject_cast<Editor *>(panel->findEditor(key)) : nullptr;
    }

    SceneFixture scene;
    StubItem *source = nullptr;
    TransformNode *first = nullptr;
    TransformNode *second = nullptr;
    // Declared last and so destroyed first: the pane goes while the scene and the items it may be
    // showing still exist.
    ItemPane pane;
};

namespace
{

// The relative luminance of a colour, as contrast ratios between colours are defined.
double luminance(QRgb rgb)
{
    // Scales an 8-bit channel to 0..1 and makes it linear. Very dark values take the straight
    // branch: 10 gives 0.0392 and is divided by 12.92, while 11 gives 0.0431 and takes the power
    // curve. 255 comes out as 1.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The lighter colour goes on top whichever argument it is, so the order does not matter and the
// result is at least 1. Black against white gives 1.05 / 0.05 = 21, equal colours give 1. The
// added 0.05 also keeps the divisor above zero.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Qt Test calls the private slots as tests, in the order they are declared. A slot ending in _data
// fills the table for its namesake, which then runs once per row, with init() before each run.
class TstItemPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storedOptionsShownBeforeTheFirstRun_data();
    void storedOptionsShownBeforeTheFirstRun();
    void storedRenamesShownBeforeAndAfterTheFirstRun();
    void keysAfterATableIsMadeAnewLandInTheirCell();
    void keysTypedAcrossATableMadeAnewLandWhole_data();
    void keysTypedAcrossATableMadeAnewLandWhole();
    void tabTitlesStayWholeAtLargeFonts_data();
    void tabTitlesStayWholeAtLargeFonts();
    void widthOnlyGrowsWhileOnePanelIsEdited();
    void editorAndLabelPerType_data();
    void editorAndLabelPerType();
    void optionStatesDisableButKeepToolTip();
    void paneShowsPanelOnlyForOneItem();
    void processingDelay_data();
    void processingDelay();
    void changeIsProcessedAfterDelay();
    void notProcessedWhileComboListOpen();
    void autoRunOffOnlyMarksTheItem();
    void focusOutProcessesAtOnce();
    void focusLeavingAnEditorProcessesAtOnce();
    void selectingAnotherItemProcessesTheFirst();
    void waitingCommentIsKeptWhenPanelGoes();
    void tabKeptAcrossItems();
    void escapeLeavesFullScreen();
    void panelRemovedDuringOptionChange();
    void changeDescriptionOfRows();
    void darkThemeDrawsUncheckedIndicators_data();
    void darkThemeDrawsUncheckedIndicators();

private:
    // Lives from one init() to the next, so a delay or a cached value set by one test does not
    // reach the following one.
    std::unique_ptr<ScratchSettings> m_settings;
};

void TstItemPane::init()
{
    // The old settings are destroyed before the new ones are made. With the assignment alone the
    // new object would be constructed while the old one still existed, and the old one's
    // destructor would run last.
    m_settings.reset();
    m_settings = std::make_unique<ScratchSettings>();
    // No balloon tips in the way of the tests.
    for (const char *key : {"tip_edit_transform", "tip_help_transform"})
        m_settings->settings().setCachedValue(QLatin1String(key), true);
    // In seconds, so 50 ms. Tests that must catch a change while it waits set a much longer delay
    // themselves.
    m_settings->settings().setProcessingDelay(0.05);
}

// The position is an index into the panel's editors, and the row names begin with it. An empty
// label stands for a form row without a label widget or with an empty one, since the test compares
// both as the same string.
void TstItemPane::editorAndLabelPerType_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<QString>("label");
    // Kinds whose editors are not built show their summary in a read-only label.
    const QString summary = QStringLiteral("QLabel");
    QTest::newRow("0 one column") << 0 << "SingleColumnFilteredParameterWidget"
                                  << "Column:";
    QTest::newRow("1 columns") << 1 << "MultipleColumnsParameterWidget"
                               << "";
    // The label is a single space because the words stand on the box itself; the test checks those
    // separately.
    QTest::newRow("5 bool") << 5 << "BoolParameterWidget"
                            << " ";
    QTest::newRow("6 selection") << 6 << "SelectionParameterWidget"
                                 << "Mode:";
    QTest::newRow("7 text") << 7 << "TextParameterWidget"
                            << "New name:";
    QTest::newRow("8 int") << 8 << "IntParameterWidget"
                           << "Count:";
    QTest::newRow("9 char") << 9 << "CharParameterWidget"
                            << "Delimiter:";
    QTest::newRow("12 script") << 12 << "ScriptParameterWidget"
                               << "";
    QTest::newRow("17 real") << 17 << "RealParameterWidget"
                             << "Scale:";
    QTest::newRow("18 long text") << 18 << "LongTextParameterWidget"
                                  << "Notes:";
    QTest::newRow("20 label") << 20 << "LabelParameterWidget"
                              << "Heading:";
    QTest::newRow("21 date") << 21 << "DateParameterWidget"
                             << "Date:";
    QTest::newRow("22 pivot") << 22 << "SortColumnsParameterWidget"
                              << "Rows:";
    QTest::newRow("23 locale") << 23 << "LocaleParameterWidget"
                               << "Locale:";
}

void TstItemPane::editorAndLabelPerType()
{
    QFETCH(int, position);
    QFETCH(QString, editorClass);
    QFETCH(QString, label);
    AutoRunHooks hooks;
    PaneFixture f;
    TransformItemWidget *panel = f.show(f.first);
    QVERIFY(panel);
    // One editor per parameter type, which makes the positions in the data table meaningful and
    // keeps at() within range.
    QCOMPARE(panel->editors().size(), int(ParameterType::Count));
    QWidget *editor = panel->editors().at(position);
    // Compares the name of the object's own class. A qobject_cast would also accept a subclass.
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    QFormLayout *form = panel->optionsForm();
    // A row of -1 after the lookup means the editor is not laid out in the form at all, though the
    // panel lists it.
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(editor, &row, &role);
    QVERIFY(row >= 0);
    // Null when the row has no label, and the cast passes null through; the comparison then uses
    // an empty string.
    auto *labelWidget = qobject_cast<QLabel *>(form->labelForField(editor));
    QCOMPARE(labelWidget ? labelWidget->text() : QString(), label);
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        QCOMPARE(box->text(), QStringLiteral("case sensitive"));
}

void TstItemPane::optionStatesDisableButKeepToolTip()
{
    AutoRunHooks hooks;
    PaneFixture f;
    // The state is set before the panel is made. The cast holds because the fixture puts a
    // TestTransform into both of its nodes. Count is not named in the states and is expected to
    // stay enabled.
    static_cast<TestTransform *>(f.first->transform())->setStates({{"New_Name", false}});
    f.show(f.first);
    QWidget *name = f.editor<QWidget>(QStringLiteral("New_Name"));
    QVERIFY(name);
    QVERIFY(!name->isEnabled());
    QCOMPARE(name->toolTip(), QStringLiteral("Tip of New_Name"));
    QVERIFY(f.editor<QWidget>(QStringLiteral("Count"))->isEnabled());
}

// Walks through the selections in turn: none at the start, two items, one item, none again. Only
// the single item gets a widget, and emptying the selection must take that widget away.
void TstItemPane::paneShowsPanelOnlyForOneItem()
{
    AutoRunHooks hooks;
    PaneFixture f;
    QVERIFY(!f.pane.itemWidget());
    f.pane.setSelectedItems({f.first, f.second});
    QVERIFY(!f.pane.itemWidget());
    f.pane.setSelectedItems({f.source});
    QVERIFY(f.pane.itemWidget());
    QCOMPARE(f.pane.itemWidget()->item(), static_cast<Node *>(f.source));
    f.pane.setSelectedItems({});
    QVERIFY(!f.pane.itemWidget());
    // The hint is painted over an empty pane only.
    const QImage empty = f.pane.grab().toImage();
    QWidget blank;
    // The same size as the pane, since images of different sizes are unequal whatever they show
    // and the comparison would then prove nothing about the hint.
    blank.resize(f.pane.size());
    QVERIFY(empty != blank.grab().toImage());
}

// Stored values are seconds, the results milliseconds. Text holding a number is accepted ("1.5"
// gives 1500), and half a millisecond comes out as 0, not rounded up to 1. A negative number or
// other text falls back to 2000.
void TstItemPane::processingDelay_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("2") << QVariant(2) << 2000;
    QTest::newRow("0.0005") << QVariant(0.0005) << 0;
    QTest::newRow("1.5") << QVariant("1.5") << 1500;
    QTest::newRow("negative") << QVariant(-3) << 2000;
    QTest::newRow("not a number") << QVariant("soon") << 2000;
}

void TstItemPane::processingDelay()
{
    QFETCH(QVariant, stored);
    QFETCH(int, milliseconds);
    // Written straight under its key as a variant, so that text and negative numbers reach
    // processingDelayMs() as they are.
    m_settings->settings().setCachedValue(QStringLiteral("processing_delay"), stored);
    QCOMPARE(ItemPane::processingDelayMs(), milliseconds);
}

// Follows one change through the pane: the click records an undo step, asks for a save once and
// drops the item to status 0, all before any processing. Only the timer brings it back to 2.
void TstItemPane::changeIsProcessedAfterDelay()
{
    AutoRunHooks hooks;
    RecordingUndoHooks undo;
    // The delay never runs out during the test: the timer is fired by hand once the change
    // has been seen waiting, so a busy machine cannot process it early.
    m_settings->settings().setProcessingDelay(60);
    PaneFixture f;
    f.show(f.first);
    QSignalSpy saves(&f.pane, &ItemPane::changeNeedsSave);
    // The starting point matters: without a finished run, the status of 0 after the click would
    // prove nothing.
    QCOMPARE(f.first->status(), 2);
    f.editor<BoolParameterWidget>(QStringLiteral("Case_Sensitive"))->click();
    QCOMPARE(undo.steps, QStringList{"'case sensitive' change"});
    QCOMPARE(saves.count(), 1);
    QCOMPARE(f.first->status(), 0);
    QTimer *timer = f.pane.processingTimer();
    QVERIFY(timer->isActive());
    // The 60 seconds set above, in milliseconds. This has to be checked before the timer is fired
    // by hand, because start(0) replaces the interval.
    QCOMPARE(timer->interval(), 60000);
    QVERIFY(timer->isSingleShot());
    timer->start(0);
    QTRY_COMPARE_WITH_TIMEOUT(f.first->status(), 2, 10000);
    QVERIFY(!f.pane.processingTimer()->isActive());
    // The click has turned the option off, and the run has left the new value in place.
    QCOMPARE(f.first->transform()->parameter("Case_Sensitive")->boolValue(), false);
}

namespace
{

// A source item that has not run yet, as in a reopened document, feeding a transform of the
// registry whose options hold the document texts `stored` ("name=text").
struct UnrunFixture {
    // Unlike the other fixture this one does not run the scene. The options are given their texts
    // as pending ones, which wait until a run can read them against the source's columns, so a
    // test can look at the panel on both sides of that run.
    UnrunFixture(const QString &name, const QStringList &stored)
    {
        source = scene.add(new StubItem(QStringLiteral("source"), true), 0, 0);
        source->setData({"name", "town", "age"}, {{"a", "York", "3"}, {"b", "Hull", "4"}});
        std::unique_ptr<Transform> transform = createRegisteredTransform(name);
        transform->createParameters({source}, false);
        // release() gives up the pointer to the node. Passing get() instead would let the
        // unique_ptr delete the transform when the constructor ends, while the node still pointed
        // to it.
        item = scene.add(new TransformNode(transform.release()), 240, 0);
        scene.link(source, item);
        for (const QString &entry : stored) {
            // Splits at the first equals sign, so "Rows=2" sets Rows to "2" and a value may itself
            // contain the sign. A name the transform does not have is passed over silently.
            const int equals = entry.indexOf(QLatin1Char('='));
            Parameter *option = item->transform()->parameter(entry.left(equals));
            if (option)
                option->setPendingText(entry.mid(equals + 1), 86);
        }
        pane.resize(600, 700);
    }
    // Can be called again after another selection or a run; callers use the newly returned panel
    // and drop the old pointer.
    TransformItemWidget *show()
    {
        pane.setSelectedItems({item});
        return qobject_cast<TransformItemWidget *>(pane.itemWidget());
    }

    SceneFixture scene;
    StubItem *source = nullptr;
    TransformNode *item = nullptr;
    ItemPane pane;
};

} // namespace

// The keys under "shown" must have a visible row; those under "hidden" must still have an editor,
// only with its row hidden. An empty list checks nothing on that side.
void TstItemPane::storedOptionsShownBeforeTheFirstRun_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QStringList fails{"No_Fail", "No_Info", "No_Warning", "No_Error"};
    QTest::newRow("Verify removing rows shows its fail boxes")
        << "Verify" << QStringList{"Keep_Remove_rows=Remove rows with:"} << fails << QStringList();
    QTest::newRow("Verify keeping all rows hides them")
        << "Verify" << QStringList{"Keep_Remove_rows=Keep all rows"} << QStringList() << fails;
    // Two separate conditions are covered by the Pivot rows: Total_Type follows Totals, and
    // Delimiter follows the number of row keys, hidden for "2" and shown for "2|3".
    QTest::newRow("Pivot with totals shows Total by")
        << "Pivot" << QStringList{"Rows=2", "Columns=1", "Totals=1"} << QStringList{"Total_Type"}
        << QStringList{"Delimiter"};
    QTest::newRow("Pivot without totals hides Total by")
        << "Pivot" << QStringList{"Rows=2", "Columns=1", "Totals=0"} << QStringList()
        << QStringList{"Total_Type"};
    QTest::newRow("Pivot with two row keys shows the delimiter")
        << "Pivot" << QStringList{"Rows=2|3", "Columns=1", "Totals=1"}
        << QStringList{"Total_Type", "Delimiter"} << QStringList();
}

// Before the first run the rows that the stored options call for are shown, as they are once
// the options have been read against the source's columns.
void TstItemPane::storedOptionsShownBeforeTheFirstRun()
{
    QFETCH(QString, transform);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    // "|" stands for the field separator of document texts.
    stored.replaceInStrings(QStringLiteral("|"), QString(QChar(0x1F)));
    UnrunFixture f(transform, stored);
    // The first pass looks at the panel before any run. Selecting the source then puts that panel
    // away, the scene runs, and the second pass checks the same keys on the panel shown
    // afterwards.
    for (int run = 0; run < 2; ++run) {
        TransformItemWidget *panel = f.show();
        QVERIFY(panel);
        for (const QString &key : qAsConst(shown)) {
            QVERIFY2(panel->findEditor(key), qPrintable(key));
            // isHidden() and not isVisible(): the pane itself is not shown in this test, so
            // isVisible() would be false for every row, hidden or not.
            QVERIFY2(!panel->findEditor(key)->isHidden(), qPrintable(key));
        }
        for (const QString &key : qAsConst(hidden)) {
            QVERIFY2(panel->findEditor(key), qPrintable(key));
            QVERIFY2(panel->findEditor(key)->isHidden(), qPrintable(key));
        }
        // The same after the run has read the options against the columns.
        f.pane.setSelectedItems({f.source});
        f.scene.runAll();
    }
}

// The stored renames show read-only before the first run; after it the table holds every
// column and is as high as in a freshly selected panel.
void TstItemPane::storedRenamesShownBeforeAndAfterTheFirstRun()
{
    const QString marker = QStringLiteral("*NORENAME*");
    const QString unit(QChar(0x1F));
    // Three fields for the source's three columns: name and age carry the marker and town becomes
    // "city". Before the run only the actual rename has a row, at index 0; afterwards all three
    // columns do, and "city" moves to index 1.
    UnrunFixture f(QStringLiteral("Rename_Cols"),
                   {QStringLiteral("RenameColumns=") + marker + unit + "city" + unit + marker});
    // Finds the table anew at each call, since a refresh or a new selection may replace the panel
    // or its editor. It gives null as soon as one step is missing.
    const auto table = [&f]() -> RenameColumnsTableWidget * {
        auto *panel = qobject_cast<TransformItemWidget *>(f.pane.itemWidget());
        auto *editor = panel ? qobject_cast<RenameColumnsParameterWidget *>(
                                   panel->findEditor(QStringLiteral("RenameColumns")))
                             : nullptr;
        return editor ? editor->table() : nullptr;
    };
    f.show();
    f.pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    QVERIFY(table());
    QCOMPARE(table()->rowCount(), 1);
    QCOMPARE(table()->newName(0), QStringLiteral("city"));
    // Read-only until a run has supplied the columns that the renames belong to.
    QVERIFY(!table()->isEnabled());

    f.scene.runAll();
    // As the main window passes on every item's new data.
    f.pane.nodeParameterChanged(f.item);
    f.pane.refreshItem(f.item);
    QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), 3, 10000);
    QCOMPARE(table()->newName(1), QStringLiteral("city"));
    QVERIFY(table()->isEnabled());
    // Waited for because the layout settles only as events are handled. The height then reached is
    // the one a newly selected panel must match below.
    QTRY_COMPARE_WITH_TIMEOUT(table()->height(), table()->sizeHint().height(), 10000);
    const int reloaded = table()->height();

    // Selecting the source in between makes the pane leave the item, so the next show() is a fresh
    // selection and not a repeat of the current one.
    f.pane.setSelectedItems({f.source});
    f.show();
    QTRY_COMPARE_WITH_TIMEOUT(table()->height(), table()->sizeHint().height(), 10000);
    QCOMPARE(table()->height(), reloaded);
}

// However narrow the pane is made, at a large interface font every tab shows its whole title.
// A run that makes an option table anew (its source's columns changed) while the focus is in
// one of its cells leaves the focus in that cell, whatever the rebuild did with it meanwhile:
// the keys typed next change that cell and then the next, and no control the focus was passed
// on to as the old cells went (the table's "Set" box below it, another row).
void TstItemPane::keysAfterATableIsMadeAnewLandInTheirCell()
{
    // With automatic runs off, the changes made by the keys only mark the item, so no run starts
    // in the middle of the typing.
    AutoRunHooks hooks(false);
    UnrunFixture f(QStringLiteral("Unique"), {});
    f.scene.runAll();
    TransformItemWidget *panel = f.show();
    QVERIFY(panel);
    f.pane.show();
    // Keyboard focus belongs to the active window. Without waiting for it, focusWidget() could be
    // null and the keys would have nowhere to go.
    QApplication::setActiveWindow(&f.pane);
    QVERIFY(QTest::qWaitForWindowActive(&f.pane));
    auto *editor =
        qobject_cast<UniqueParameterWidget *>(panel->findEditor(QStringLiteral("Column_Options")));
    QVERIFY(editor);
    UniqueTableWidget *table = editor->table();
    QCOMPARE(table->rowCount(), 3);
    // Into the table and on to the second row's option, by the keyboard.
    editor->filterEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table->optionCombo(0)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table->optionCombo(1)));
    const int keepFirst = uniqueOperationIndex(UniqueKeepFirst);
    // The second row starts at this choice. The checks at the end count one step down from it.
    QCOMPARE(table->optionCombo(1)->currentIndex(), keepFirst);

    // The source ran again with another column name: the panel, told the item's data changed,
    // makes the table anew.
    QComboBox *before = table->optionCombo(1);
    // Only the name of the second column changes, from town to city. The table keeps its three
    // rows, so the cell at row 1 can be found again by position.
    f.source->setData({"name", "city", "age"}, {{"a", "York", "3"}, {"b", "Hull", "4"}});
    panel->nodeParameterChanged(f.item);
    QCOMPARE(table->rowCount(), 3);
    QVERIFY(table->optionCombo(1) != before);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table->optionCombo(1)));
    QCOMPARE(table->currentIndex(), table->model()->index(1, 1));

    const int first = table->optionCombo(0)->currentIndex();
    QCOMPARE(table->optionCombo(2)->currentIndex(), keepFirst);
    // Down, Tab, Down: the first key moves row 1 one choice on, Tab goes to row 2 and the last key
    // moves that one. Row 0 and the "Set" box keep their values, which shows that no key went
    // astray.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(table->optionCombo(0)->currentIndex(), first);
    QCOMPARE(table->optionCombo(1)->currentIndex(), keepFirst + 1);
    QCOMPARE(table->optionCombo(2)->currentIndex(), keepFirst + 1);
    QCOMPARE(editor->setCombo()->currentIndex(), 0);
}

// Each editor is tested with the rebuild after every possible number of typed keys. With two keys
// apiece, six editors give twelve rows. A rebuild after the last key still comes before the Tab
// that ends the edit.
void TstItemPane::keysTypedAcrossATableMadeAnewLandWhole_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("addRow"); // a row is added first: the table starts without one
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("keysBefore"); // keys typed before the table is made anew

    const QList<int> text{Qt::Key_C, Qt::Key_1};
    const QList<int> downs{Qt::Key_Down, Qt::Key_Down};
    const QList<int> downUp{Qt::Key_Down, Qt::Key_Up};
    // One table cell to type into: the transform and option that hold the table, then the cell's
    // row and column, counted from 0.
    struct Editor {
        const char *name;
        const char *transform;
        const char *option;
        bool addRow;
        int row;
        int column;
        QList<int> keys;
    };
    const QList<Editor> editors{
        {"Rename Cols new name", "Rename_Cols", "RenameColumns", false, 1, 1, text},
        {"Sort order", "Sort", "Columns", true, 0, 1, downUp},
        {"Filter value", "Filter", "Columns", true, 0, 2, text},
        {"If test value", "If", "If", false, 0, 3, text},
        {"If THEN value", "If", "If", false, 1, 1, text},
        {"Unique option", "Unique", "Column_Options", false, 1, 1, downs},
    };
    for (const Editor &e : editors) {
        for (int before = 1; before <= e.keys.size(); ++before) {
            QTest::addRow("%s, anew after key %d", e.name, before)
                << e.transform << e.option << e.addRow << e.row << e.column << e.keys << before;
        }
    }
}

namespace
{

// What a cell shows: its combo box's current text or its line edit's text, else its item's
// text.
QString cellValue(const QTableWidget *table, int row, int column)
{
    if (auto *combo = qobject_cast<QComboBox *>(table->cellWidget(row, column)))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(table->cellWidget(row, column)))
        return edit->text();
    // Reached when the cell holds neither kind of widget. A cell may also have no item at all,
    // which counts as empty text.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// One value per row from top to bottom, so the index in the list is the table row. The test relies
// on this when it replaces a single entry of what it expects.
QStringList columnValues(const QTableWidget *table, int column)
{
    QStringList values;
    for (int row = 0; row < table->rowCount(); ++row)
        values << cellValue(table, row, column);
    return values;
}

} // namespace

// Keys typed into a cell of an option table while the table is made anew (its item ran again
// and its source's columns changed) land in that cell, each after the one before it: the
// cell's whole text (or choice) is shown in its row and column and written to the option.
void TstItemPane::keysTypedAcrossATableMadeAnewLandWhole()
{
    QFETCH(QString, transform);
    QFETCH(QString, option);
    QFETCH(bool, addRow);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<int>, keys);
    QFETCH(int, keysBefore);
    AutoRunHooks hooks(false);
    UnrunFixture f(transform, {});
    f.scene.runAll();
    TransformItemWidget *panel = f.show();
    QVERIFY(panel);
    f.pane.show();
    QApplication::setActiveWindow(&f.pane);
    QVERIFY(QTest::qWaitForWindowActive(&f.pane));
    QWidget *editor = panel->findEditor(option);
    QVERIFY(editor);
    // Searched for by the common base class, because the editor class differs from one data row to
    // the next.
    auto *table = editor->findChild<TableWidget *>();
    QVERIFY(table);
    if (addRow)
        table->onAdd();
    QVERIFY(row < table->rowCount());
    const int rows = table->rowCount();

    // What the keys should leave: the text typed, or the choice they move to.
    QStringList expected = columnValues(table, column);
    if (auto *combo = qobject_cast<QComboBox *>(table->cellWidget(row, column))) {
        // Starts from the current choice and moves one step per key, stopping at the ends as the
        // box does: with three choices, Down at index 2 stays at 2.
        int index = combo->currentIndex();
        for (int key : keys)
            index = qBound(0, index + (key == Qt::Key_Down ? 1 : -1), combo->count() - 1);
        expected[row] = combo->itemText(index);
    } else {
        // Typing replaces what the cell held, so the expected text starts empty. The key codes of
        // letters are their capitals, hence the lower case: C and 1 give "c1".
        expected[row].clear();
        for (int key : keys)
            expected[row] += QChar(key).toLower();
    }

    table->setFocus(Qt::TabFocusReason);
    table->setCurrentCell(row, column);
    // Reruns the source's side with another column name and checks that the table really was
    // rebuilt. A failing check returns only from this lambda, so its callers must ask whether the
    // test has failed before they go on.
    const auto makeAnew = [&] {
        const QWidget *oldWidget = table->cellWidget(row, column);
        const QTableWidgetItem *oldItem = table->item(row, column);
        f.source->setData({"name", "city", "age"}, {{"a", "York", "3"}, {"b", "Hull", "4"}});
        panel->nodeParameterChanged(f.item);
        QCOMPARE(table->rowCount(), rows);
        // Some cells hold a widget and others an item, so a change in either one proves the cell
        // is new.
        QVERIFY(table->cellWidget(row, column) != oldWidget || table->item(row, column) != oldItem);
        QVERIFY(table->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == table);
    };
    for (int i = 0; i < keys.size(); ++i) {
        // Key i is typed after i others, so this is the moment when exactly keysBefore keys have
        // gone in. When that equals the number of keys the loop ends first, and the rebuild is
        // done after it.
        if (i == keysBefore)
            makeAnew();
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys.at(i)));
    }
    if (keysBefore == keys.size())
        makeAnew();
    if (QTest::currentTestFailed())
        return;
    // Tab ends the cell's edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Polled, as the ended edit may need some events to be handled before the cells show it.
    QTRY_COMPARE(columnValues(table, column), expected);

    // Written to the option: an editor made from it anew shows the same cells.
    QWidget holder;
    QWidget *written =
        editorWidget(createOptionEditor(*f.item->transform()->parameter(option), &holder));
    QVERIFY(written);
    auto *writtenTable = written->findChild<TableWidget *>();
    QVERIFY(writtenTable);
    QCOMPARE(columnValues(writtenTable, column), expected);
}

void TstItemPane::tabTitlesStayWholeAtLargeFonts_data()
{
    QTest::addColumn<bool>("whileShown");
    QTest::newRow("font set before the panel") << false;
    QTest::newRow("font changed while the panel shows") << true;
}

void TstItemPane::tabTitlesStayWholeAtLargeFonts()
{
    QFETCH(bool, whileShown);
    PaneFixture f;
    QFont font = f.pane.font();
    font.setPointSize(13);
    // In this variant the panel is built with the large font already set. In the other one the
    // font changes later and the panel has to adapt.
    if (!whileShown)
        f.pane.setFont(font);
    TransformItemWidget *panel = f.show(f.first);
    QVERIFY(panel);
    // Asks for far less width than the tabs need; the pane's minimum width is what should hold
    // against it.
    f.pane.resize(200, 700);
    f.pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    if (whileShown) {
        const int before = f.pane.minimumWidth();
        f.pane.setFont(font);
        // The font change reaches the minimum width through later events. Only then does asking
        // for 200 again test the new minimum and not the old one.
        QTRY_VERIFY(f.pane.minimumWidth() > before);
        f.pane.resize(200, 700);
        QTRY_VERIFY(f.pane.width() >= f.pane.minimumWidth());
    }
    auto *tabs = panel->findChild<QTabWidget *>();
    QVERIFY(tabs);
    QTabBar *bar = tabs->tabBar();
    QVERIFY(bar->count() >= 5);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        // Strictly wider than the text alone, so the title is not cut short. The next check makes
        // sure the tab also lies fully inside the bar and is not pushed out at the side.
        QVERIFY2(tab.width() > bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                 qPrintable(bar->tabText(i)));
        QVERIFY2(bar->rect().contains(tab), qPrintable(bar->tabText(i)));
    }
}

// While one item's panel is edited the pane's width may grow to fit new controls but does not
// shrink back when they go (the controls would move under the mouse); another item's panel
// asks afresh.
void TstItemPane::widthOnlyGrowsWhileOnePanelIsEdited()
{
    PaneFixture f;
    TransformItemWidget *panel = f.show(f.first);
    QVERIFY(panel);
    f.pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    const int usual = f.pane.minimumWidth();
    // Stands in for a control that appears during editing and needs 300 pixels more than the panel
    // did.
    auto *wide = new QWidget(panel);
    wide->setMinimumWidth(usual + 300);
    panel->layout()->addWidget(wide);
    QTRY_VERIFY(f.pane.minimumWidth() >= usual + 300);
    const int grown = f.pane.minimumWidth();
    delete wide;
    // Two rounds, because handling one event may post another. If the pane were going to shrink
    // back, it gets the chance to do so before the check.
    QApplication::processEvents();
    QApplication::processEvents();
    QCOMPARE(f.pane.minimumWidth(), grown);
    f.show(f.second);
    QTRY_VERIFY(f.pane.minimumWidth() < grown);
}

void TstItemPane::notProcessedWhileComboListOpen()
{
    AutoRunHooks hooks;
    PaneFixture f;
    f.show(f.first);
    f.pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    // Set before the change is made, so the waiting time is a full minute and the timer fires only
    // by hand.
    m_settings->settings().setProcessingDelay(60);
    auto *mode = f.editor<SelectionParameterWidget>(QStringLiteral("Mode"));
    mode->showPopup();
    QVERIFY(mode->interactionInProgress());
    f.editor<IntParameterWidget>(QStringLiteral("Count"))->stepUp();
    // The delay runs out (fired by hand) while the list is open: the change waits for
    // another full delay instead of being processed.
    QTimer *timer = f.pane.processingTimer();
    // Counts the timeouts. Without it, a status still at 0 could just mean that the timer had not
    // fired yet.
    QSignalSpy firings(timer, &QTimer::timeout);
    timer->start(0);
    QTRY_COMPARE_WITH_TIMEOUT(firings.count(), 1, 10000);
    QCOMPARE(f.first->status(), 0);
    QVERIFY(timer->isActive());
    // The interval is the full delay again and not the 0 used to fire the timer by hand, so the
    // pane has started the wait anew.
    QCOMPARE(timer->interval(), 60000);
    mode->hidePopup();
    timer->start(0);
    QTRY_COMPARE_WITH_TIMEOUT(f.first->status(), 2, 10000);
}

void TstItemPane::autoRunOffOnlyMarksTheItem()
{
    AutoRunHooks hooks(false);
    PaneFixture f;
    TransformItemWidget *panel = f.show(f.first);
    f.first->setSelected(true);
    // The pane has to be shown, since isVisible() on the run button is false while any of its
    // parents is hidden.
    f.pane.show();
    QSignalSpy saves(&f.pane, &ItemPane::changeNeedsSave);
    f.editor<IntParameterWidget>(QStringLiteral("Count"))->stepUp();
    QCOMPARE(f.first->status(), 0);
    QCOMPARE(saves.count(), 1);
    // The change is marked and saved as usual, but nothing is scheduled: the item stays at 0 until
    // the run button is clicked.
    QVERIFY(!f.pane.processingTimer()->isActive());
    QVERIFY(panel->runButton()->isVisible());
    QCOMPARE(panel->runButton()->toolTip(), QStringLiteral("Transform this data."));
    panel->runButton()->click();
    QCOMPARE(f.first->status(), 2);

    // Changing the hook alone tells the pane nothing. The call that follows makes it read the
    // setting again, hide the button and change its tip.
    hooks.autoRun = true;
    f.pane.updateRunButtonTips();
    QVERIFY(!panel->runButton()->isVisible());
    QCOMPARE(panel->runButton()->toolTip(), QStringLiteral("Transform data."));
}

void TstItemPane::focusOutProcessesAtOnce()
{
    AutoRunHooks hooks;
    PaneFixture f;
    // 100 seconds, far longer than the wait below lasts, so a status of 2 can only come from the
    // lost focus.
    m_settings->settings().setProcessingDelay(100);
    TransformItemWidget *panel = f.show(f.first);
    f.editor<BoolParameterWidget>(QStringLiteral("Case_Sensitive"))->click();
    QVERIFY(f.pane.processingTimer()->isActive());
    // Sent straight to the panel, so this test needs neither a shown window nor real focus.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(panel, &focusOut);
    QTRY_COMPARE(f.first->status(), 2);
    QVERIFY(!f.pane.processingTimer()->isActive());
}

void TstItemPane::focusLeavingAnEditorProcessesAtOnce()
{
    AutoRunHooks hooks;
    PaneFixture f;
    m_settings->settings().setProcessingDelay(100);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *outside = new QLineEdit(&window);
    layout->addWidget(outside);
    // The pane shares a window with another control, so that the focus can really move out of it
    // and not just be lost.
    f.pane.setParent(&window);
    layout->addWidget(&f.pane);
    f.show(f.first);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *count = f.editor<IntParameterWidget>(QStringLiteral("Count"));
    count->setFocus();
    QVERIFY(count->hasFocus());
    count->stepUp();
    QVERIFY(f.pane.processingTimer()->isActive());
    // Moving within the panel keeps the change waiting.
    f.editor<QWidget>(QStringLiteral("Mode"))->setFocus();
    QCOMPARE(f.first->status(), 0);
    // The processing lets events run, which may delete the widgets the focus change is about:
    // it starts once every listener has heard of the change.
    int statusHeard = -1;
    const QMetaObject::Connection heard =
        connect(ApplicationFocus::instance(), &ApplicationFocus::focusChanged, this,
                [&](const QPointer<QWidget> &, const QPointer<QWidget> &now) {
                    if (now == outside)
                        statusHeard = f.first->status();
                });
    outside->setFocus();
    // The lambda refers to local variables, while the connection would last as long as the test
    // object. It has to be cut before this function returns.
    disconnect(heard);
    // 0 means the listener was called while the change was still unprocessed. The run follows
    // afterwards, hence the waiting check below.
    QCOMPARE(statusHeard, 0);
    QTRY_COMPARE(f.first->status(), 2);
    QVERIFY(!f.pane.processingTimer()->isActive());
    layout->removeWidget(&f.pane);
    // The window is destroyed before the fixture and deletes its children. The pane is a member of
    // the fixture, so it must leave the window first or it would be destroyed twice.
    f.pane.setParent(nullptr);
}

void TstItemPane::selectingAnotherItemProcessesTheFirst()
{
    AutoRunHooks hooks;
    PaneFixture f;
    m_settings->settings().setProcessingDelay(100);
    f.show(f.first);
    f.editor<BoolParameterWidget>(QStringLiteral("Case_Sensitive"))->click();
    QCOMPARE(f.first->status(), 0);
    f.show(f.second);
    // Checked without waiting: the first item is processed within the change of selection itself,
    // long before its delay is over.
    QCOMPARE(f.first->status(), 2);
    QCOMPARE(f.pane.itemWidget()->item(), static_cast<Node *>(f.second));
}

void TstItemPane::waitingCommentIsKeptWhenPanelGoes()
{
    AutoRunHooks hooks;
    RecordingUndoHooks undo;
    PaneFixture f;
    TransformItemWidget *panel = f.show(f.first);
    panel->commentEdit()->setPlainText(QStringLiteral("check totals"));
    // The text is still held in the edit field and has not reached the item. Flushing writes it
    // and records one undo step.
    QVERIFY(panel->commentEdit()->isPending());
    f.pane.flushPendingEdits();
    QCOMPARE(f.first->comment(), QStringLiteral("check totals"));
    QCOMPARE(undo.steps, QStringList{"comment changed"});
    QCOMPARE(panel->tabs()->tabText(4), QStringLiteral("Comment*"));

    // A comment of blanks only is stored as typed, but it earns no star on the tab. Here the text
    // is written because the selection goes, with no flush asked for.
    panel->commentEdit()->setPlainText(QStringLiteral("   "));
    f.pane.setSelectedItems({});
    QCOMPARE(f.first->comment(), QStringLiteral("   "));
    panel = f.show(f.first);
    QCOMPARE(panel->tabs()->tabText(4), QStringLiteral("Comment"));
}

void TstItemPane::tabKeptAcrossItems()
{
    AutoRunHooks hooks;
    PaneFixture f;
    TransformItemWidget *panel = f.show(f.first);
    QCOMPARE(panel->currentTabText(), QStringLiteral("Data"));
    panel->selectTabByText(QStringLiteral("Details"));
    QCOMPARE(f.pane.lastTabName(), QStringLiteral("Details"));
    // The pane remembers the tab by its title, so another item's panel opens on the tab of the
    // same name.
    QCOMPARE(f.show(f.second)->currentTabText(), QStringLiteral("Details"));
    // A title the next panel lacks falls back to the first tab.
    f.pane.itemWidget()->tabs()->setTabText(1, QStringLiteral("Renamed"));
    f.pane.itemWidget()->selectTabByText(QStringLiteral("Renamed"));
    QCOMPARE(f.show(f.first)->currentTabText(), QStringLiteral("Data"));
}

void TstItemPane::escapeLeavesFullScreen()
{
    AutoRunHooks hooks;
    PaneFixture f;
    m_settings->settings().setProcessingDelay(100);
    ItemWidget *panel = f.show(f.first);
    f.pane.show();
    // Escape in a docked panel only restarts a running timer.
    f.editor<BoolParameterWidget>(QStringLiteral("Case_Sensitive"))->click();
    // The long delay matters here: the timer is still running after Escape, so the key has neither
    // processed the change nor dropped it, and the panel has stayed in the pane.
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(f.pane.processingTimer()->isActive());
    QCOMPARE(panel->parentWidget(), &f.pane);

    f.pane.enterFullscreen();
    QVERIFY(panel->isFullscreen());
    // In full screen the panel is a window of its own, taken out of the pane. Escape has to undo
    // both this and the button's checked state.
    QVERIFY(panel->isWindow());
    QVERIFY(panel->fullscreenButton()->isChecked());
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(!panel->isFullscreen());
    QCOMPARE(panel->parentWidget(), &f.pane);
    QVERIFY(!panel->fullscreenButton()->isChecked());
    // Having the right parent is not enough: the panel must also be back in the pane's layout, or
    // it would no longer be sized with it.
    QVERIFY(f.pane.layout()->indexOf(panel) >= 0);
}

void TstItemPane::panelRemovedDuringOptionChange()
{
    AutoRunHooks hooks;
    PaneFixture f;
    // Turns null by itself when the panel is deleted, which is what the last check looks for.
    QPointer<ItemWidget> panel = f.show(f.first);
    // A click waiting in the event queue that empties the selection: it runs while the
    // option change lets pending events through.
    QMetaObject::invokeMethod(
        &f.pane, [&f] { f.pane.setSelectedItems({}); }, Qt::QueuedConnection);
    // The queued call runs inside this click, so the panel and this editor are already on their
    // way out when it returns. The change must still be processed, as the status of 2 shows.
    f.editor<BoolParameterWidget>(QStringLiteral("Case_Sensitive"))->click();
    QVERIFY(!f.pane.itemWidget());
    QCOMPARE(f.first->status(), 2);
    // Objects passed to deleteLater() go only when their deferred event is delivered. Sending
    // these events here makes the panel's deletion observable within the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!panel);
}

void TstItemPane::changeDescriptionOfRows()
{
    AutoRunHooks hooks;
    PaneFixture f;
    TransformItemWidget *panel = f.show(f.first);
    // The box's own text is used here, as its label is a single space. For Count the name comes
    // from the label "Count:" without its colon. A widget that is not one of the panel's editors
    // gives an empty text.
    QCOMPARE(panel->changeDescription(panel->findEditor(QStringLiteral("Case_Sensitive"))),
             QStringLiteral("'case sensitive' change"));
    QCOMPARE(panel->changeDescription(panel->findEditor(QStringLiteral("Count"))),
             QStringLiteral("'Count' change"));
    QCOMPARE(panel->changeDescription(&f.pane), QString());
    // Hiding the rows of disabled editors, then showing them all again in their order.
    for (QWidget *editor : panel->editors())
        editor->setEnabled(false);
    // With all editors disabled no row may remain. Passing false brings the rows back although the
    // editors are still disabled.
    panel->layoutOptionRows(true);
    QCOMPARE(panel->optionsForm()->rowCount(), 0);
    panel->layoutOptionRows(false);
    QCOMPARE(panel->optionsForm()->rowCount(), int(ParameterType::Count));
    int row = -1;
    QFormLayout::ItemRole role;
    panel->optionsForm()->getWidgetPosition(panel->findEditor(QStringLiteral("Count")), &row,
                                            &role);
    // Count's position among the parameters, so the rows came back in their first order and not
    // merely in full number.
    QCOMPARE(row, 8);
}

void TstItemPane::darkThemeDrawsUncheckedIndicators_data()
{
    QTest::addColumn<bool>("radio");
    QTest::newRow("check box") << false;
    QTest::newRow("radio button") << true;
}

// With the Dark theme an unchecked box or radio button in a panel shows its indicator: some
// pixel of it stands out from the background around it as a control's edge must (a contrast
// ratio of 3 or more).
void TstItemPane::darkThemeDrawsUncheckedIndicators()
{
    QFETCH(bool, radio);
    AutoRunHooks hooks;
    PaneFixture f;
    TransformItemWidget *panel = f.show(f.first);
    QVERIFY(panel);
    qApp->setStyleSheet(darkStyleSheet());
    QAbstractButton *button = nullptr;
    if (radio) {
        // None of the panel's editors is used for this case; a plain radio button is added at the
        // top of the form, where it gets the same styling as the controls around it.
        button = new QRadioButton(QStringLiteral("option"), panel->optionsForm()->parentWidget());
        panel->optionsForm()->insertRow(0, button);
    } else {
        // Position 5 is the bool option, whose editor is a check box.
        button = qobject_cast<QCheckBox *>(panel->editors().at(5));
    }
    QVERIFY(button);
    button->setChecked(false);
    f.pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
    // The whole pane is grabbed, so that the box is seen on the background it is drawn on.
    const QImage image = f.pane.grab().toImage();
    // The image covers the whole pane, so the button's corner and the indicator's rectangle are
    // both moved into the pane's coordinates.
    const QPoint origin = button->mapTo(&f.pane, QPoint(0, 0));
    QStyleOptionButton option;
    // The style works out the indicator's place from the button's size, state and font, which have
    // to be copied into the option first.
    option.initFrom(button);
    const QRect indicator =
        button->style()
            ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                             &option, button)
            .translated(origin);
    // Restored once the image and the rectangle are taken, and ahead of the remaining checks: a
    // failing check returns at once and would leave the dark theme on for later tests.
    qApp->setStyleSheet(QString());
    QVERIFY(!indicator.isEmpty());
    QVERIFY(image.rect().contains(indicator));
    // The button's top left corner serves as the background colour that the indicator's pixels are
    // measured against.
    const QRgb background = image.pixel(origin);
    double best = 1.0;
    // QRect's bottom and right are the last pixels inside it, so both loops include them. A single
    // pixel with enough contrast is sufficient, as only the best ratio counts.
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            best = std::max(best, contrast(image.pixel(x, y), background));
    }
    QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
}

// Supplies a main() with a QApplication, which widgets need. The .moc file is included because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstItemPane)
#include "tst_itempane.moc"
