// The left action pane: keyword ranking, visibility by category and advanced flag, the usage
// history and its combo entries, the gray rules of the selection and the first-input guide.

#include "panes/actionpane.h"
#include "panes/actionpanewidgets.h"
#include "panes/transformbutton.h"

#include "app/busycursor.h"
#include "app/optiondefaults.h"
#include "graph/graphscene.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testtransform.h"
#include "widgets/actionbutton.h"
#include "widgets/collapsibleheaderlabel.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/highlightuncheckedcheckbox.h"
#include "widgets/hoverbutton.h"
#include "widgets/moviedialogs.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{

// A prototype with the given identity. The keywords are those of the display name and the
// category plus the extra words.
std::unique_ptr<Transform> makePrototype(int id, const QString &name, int category,
                                         const QStringList &words = {}, bool advanced = false,
                                         bool hidden = false, int minInputs = 1, int maxInputs = 1)
{
    // Starts from no traits so that the two flags combine freely; a prototype with neither is an
    // ordinary, listed one such as "Stack".
    TransformTrait::Traits traits = TransformTrait::None;
    if (advanced)
        traits |= TransformTrait::Advanced;
    if (hidden)
        traits |= TransformTrait::Hidden;
    // The key is the display name with underscores, so "Split Rows" becomes "Split_Rows". The
    // expected strings in the tests hold keys, since that is what name() returns, and a key
    // without spaces lets a list of them be joined with spaces.
    QString key = name;
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    return std::make_unique<TestTransform>(TransformDescriptor(id, key, name, category)
                                               .traits(traits)
                                               .inputs(minInputs, maxInputs)
                                               .description(QStringLiteral("Test."))
                                               .keywords(words));
}

// Gives the keys of the visible buttons in the order of transformButtons(), which is not
// necessarily the order in the layout; exactNameListedFirst walks the layout for that.
// isVisibleTo() asks whether a button would show if the pane did, so the pane itself need not be
// on screen. The const_cast is there because isVisibleTo() takes a non-const widget. No visible
// button gives an empty string.
QString visibleNames(const ActionPaneWidgets &pane)
{
    QStringList names;
    for (TransformButton *button : pane.transformButtons()) {
        if (button->isVisibleTo(const_cast<ActionPaneWidgets *>(&pane)))
            names << button->transform()->name();
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so no row sees the settings, prototypes
// or pane of another. A slot ending in _data fills the table for the slot of the same name, which
// reads it with QFETCH. Most tests start with makePane(), because init() builds only the settings
// and the prototypes.
class TestActionPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keywordRanking_data();
    void keywordRanking();
    void exactNameListedFirst_data();
    void exactNameListedFirst();
    void visibilityByCategory_data();
    void visibilityByCategory();
    void sectionsFollowItemCounts();
    void collapsedHeaderHidesRankedButtons();
    void historyOfThirtyNames();
    void historyComboEntries_data();
    void historyComboEntries();
    void mostUsedTiesKeepNamesThatSortLast();
    void lastUsedIgnoresAdvanced();
    void historyStoredAndMalformedEntriesSkipped();
    void grayRules_data();
    void grayRules();
    void buttonClickEmitsOnceAndSetsTipFlag();
    void enterInKeywordsAddsTheBestMatch_data();
    void enterInKeywordsAddsTheBestMatch();
    void guideShownOnce();
    void movieDialogKeepsArrowCursor();

private:
    // A pane with the fixture prototypes, an input item counted, unshown.
    void makePane(bool showAdvanced = false);

    // Declared so that destruction runs in the same order as cleanup(): pane, prototypes,
    // settings.
    std::unique_ptr<ScratchSettings> m_settings;
    std::vector<std::unique_ptr<Transform>> m_prototypes;
    std::unique_ptr<ActionPaneWidgets> m_pane;
};

// The order of the prototypes matters: the expected strings list the keys in this order. Each one
// covers a case: "Sort" is advanced, "Secret" is hidden, "Stack" needs 2 to 9 inputs, "Sequence"
// takes none and the others take exactly one. A changed or added prototype affects the
// expectations of several tables.
void TestActionPane::init()
{
    m_settings = std::make_unique<ScratchSettings>();
    m_prototypes.clear();
    m_prototypes.push_back(makePrototype(1, "Rename Cols", CategoryColumn, {"names"}));
    m_prototypes.push_back(makePrototype(2, "Sort", CategoryRow, {}, true));
    m_prototypes.push_back(makePrototype(3, "Split Col", CategoryColumn));
    m_prototypes.push_back(makePrototype(4, "Split Rows", CategoryRow));
    m_prototypes.push_back(makePrototype(5, "Stack", CategoryMerge, {}, false, false, 2, 9));
    m_prototypes.push_back(makePrototype(6, "Secret", CategoryOther, {}, false, true));
    m_prototypes.push_back(makePrototype(7, "Sequence", CategoryRow, {}, false, false, 0, 0));
}

// The pane goes first because it was handed raw pointers to the prototypes and works on the
// scratch settings. This also runs after a failed QCOMPARE, which returns early from the test.
void TestActionPane::cleanup()
{
    m_pane.reset();
    m_prototypes.clear();
    m_settings.reset();
}

// The settings are written before the pane is constructed, so that it starts with the wanted
// advanced flag. The tip is marked as shown because these tests are not about the first-input
// guide; guideShownOnce leaves the flag alone and so does not use this method.
void TestActionPane::makePane(bool showAdvanced)
{
    m_settings->settings().setShowAdvancedTransforms(showAdvanced);
    OptionDefaults(m_settings->settings()).setTipShown(QStringLiteral("tip_transform_button"));
    m_pane = std::make_unique<ActionPaneWidgets>();
    m_pane->addInputSection();
    // Only pointers are passed on; m_prototypes stays the owner. A test that swaps a prototype
    // must therefore do so before calling makePane().
    QList<Transform *> prototypes;
    for (const auto &prototype : m_prototypes)
        prototypes << prototype.get();
    m_pane->addTransformSection(prototypes);
    m_pane->addOutputSection();
    m_pane->addEndSpacer();
    // The stub is a local that is gone when makePane() returns, so this relies on the call taking
    // counts from the item and not keeping the pointer. One counted input is what makes the
    // transform section visible.
    StubItem input(QStringLiteral("in"), true);
    m_pane->updateItemCounts({&input});
}

// Only the transforms that match the most typed words stay visible. For "s r", Sort (sort, row),
// Split Rows (split, rows) and Sequence (sequence, row) score 2, while Split Col and Stack match
// only "s" and Rename Cols only "r", so these three drop out.
void TestActionPane::keywordRanking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<bool>("comboEnabled");
    QTest::addColumn<bool>("advancedEnabled");
    // "split" begins a keyword of both Split transforms, "col" of Split Col ("col", "column")
    // and Rename Cols ("cols", "column"), "names" only of Rename Cols: the two that score 2.
    QTest::newRow("Split, col-names") << "Split, col-names"
                                      << "Rename_Cols Split_Col" << false << false;
    // A lone letter does not filter: the category rule holds (Sort is advanced).
    QTest::newRow("lone letter") << "s"
                                 << "Rename_Cols Split_Col Split_Rows Stack Sequence" << true
                                 << true;
    // Two one-letter words rank, the advanced Sort too.
    QTest::newRow("two letters") << "s r"
                                 << "Sort Split_Rows Sequence" << false << false;
    // Words that match nothing leave the list empty instead of falling back to the category, and
    // the combo and check box stay disabled because the filter is still in force.
    QTest::newRow("no match") << "zzz"
                              << "" << false << false;
    // The exclamation mark is dropped and case is ignored, leaving the one word "split", which
    // both Split transforms match.
    QTest::newRow("punctuation and case") << "SPLIT!"
                                          << "Split_Col Split_Rows" << false << false;
    // Blanks alone count as no filter, so the category rule applies again and the advanced Sort is
    // missing.
    QTest::newRow("empty") << "  "
                           << "Rename_Cols Split_Col Split_Rows Stack Sequence" << true << true;
}

void TestActionPane::keywordRanking()
{
    QFETCH(QString, text);
    QFETCH(QString, visible);
    QFETCH(bool, comboEnabled);
    QFETCH(bool, advancedEnabled);
    makePane();
    m_pane->filterEdit()->setText(text);
    // Refreshing directly applies the text now, without waiting for the delay of the filter edit.
    m_pane->refresh();
    QCOMPARE(visibleNames(*m_pane), visible);
    QCOMPARE(m_pane->categoryCombo()->isEnabled(), comboEnabled);
    QCOMPARE(m_pane->advancedCheckBox()->isEnabled(), advancedEnabled);
}

void TestActionPane::exactNameListedFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("order");
    // "stack" begins a keyword of Rename Cols too; Stack, named exactly, comes first.
    QTest::newRow("exact name") << "Stack"
                                << "Stack Rename_Cols";
    // Split Rows matches both words and Split Col only the first, so one button remains.
    QTest::newRow("two-word name") << "split rows"
                                   << "Split_Rows";
    // A name that begins with the typed text comes before a keyword match, also after an
    // exact name was typed; several such names keep the registry order.
    QTest::newRow("name prefix") << "sta"
                                 << "Stack Rename_Cols";
    // The test types "stack" first, which moves Stack to the front; this row checks that the next
    // filter starts again from the registry order.
    QTest::newRow("two name prefixes") << "split"
                                       << "Split_Col Split_Rows";
}

// The buttons shown for typed keywords, in the pane's order: the transform whose name is the
// typed text comes first, then those whose name begins with it.
void TestActionPane::exactNameListedFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, order);
    // The extra word "stacked" makes Rename Cols match "stack" and "sta" as well. As it comes
    // before Stack in the registry, Stack can only be listed first if the name rule moves it
    // there.
    m_prototypes.front() = makePrototype(1, "Rename Cols", CategoryColumn, {"names", "stacked"});
    makePane();
    // An exact name is applied before the text under test, so that every row starts from a pane
    // whose buttons have already been reordered once.
    m_pane->filterEdit()->setText(QStringLiteral("stack"));
    m_pane->refresh();
    m_pane->filterEdit()->setText(text);
    m_pane->refresh();
    // The layout is read because the position on the pane is what counts here. Headers, edits and
    // spacers are passed over: widget() is null for a spacer, and qobject_cast gives null for that
    // and for other widget types.
    QStringList shown;
    for (int i = 0; i < m_pane->layout()->count(); ++i) {
        auto *button = qobject_cast<TransformButton *>(m_pane->layout()->itemAt(i)->widget());
        if (button && button->isVisibleTo(m_pane.get()))
            shown << button->transform()->name();
    }
    QCOMPARE(shown.join(QLatin1Char(' ')), order);
}

// The category and the advanced flag both have to allow a transform: Sort shows under the row
// category only with the flag on. The last row turns the flag on to show that it does not reveal a
// hidden transform.
void TestActionPane::visibilityByCategory_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<QString>("visible");
    QTest::newRow("all, advanced hidden")
        << int(CategoryAll) << false << "Rename_Cols Split_Col Split_Rows Stack Sequence";
    QTest::newRow("all, advanced shown")
        << int(CategoryAll) << true << "Rename_Cols Sort Split_Col Split_Rows Stack Sequence";
    QTest::newRow("row, advanced hidden") << int(CategoryRow) << false << "Split_Rows Sequence";
    QTest::newRow("row, advanced shown") << int(CategoryRow) << true << "Sort Split_Rows Sequence";
    QTest::newRow("merge") << int(CategoryMerge) << false << "Stack";
    QTest::newRow("other: only a hidden one") << int(CategoryOther) << true << "";
}

void TestActionPane::visibilityByCategory()
{
    QFETCH(int, code);
    QFETCH(bool, advanced);
    QFETCH(QString, visible);
    makePane(advanced);
    QComboBox *combo = m_pane->categoryCombo();
    // The entry is looked up by its code, not its position. No refresh() follows, so choosing an
    // entry has to update the buttons by itself.
    combo->setCurrentIndex(combo->findData(code));
    QCOMPARE(visibleNames(*m_pane), visible);
    // The hidden transform never gets a button.
    QVERIFY(!m_pane->transformButton(QStringLiteral("Secret")));
}

void TestActionPane::sectionsFollowItemCounts()
{
    makePane(true);
    StubItem output(QStringLiteral("out"), false);
    // makePane() has left one input counted; an empty list takes that back. Even Sequence, which
    // needs no inputs, is then not listed, although grayRules finds it addable with nothing
    // selected.
    m_pane->updateItemCounts({});
    QVERIFY(!m_pane->transformHeader()->isVisibleTo(m_pane.get()));
    QVERIFY(!m_pane->outputHeader()->isVisibleTo(m_pane.get()));
    QCOMPARE(visibleNames(*m_pane), QString());
    StubItem step(QStringLiteral("step"), false);
    // An item that is not an input is enough to bring both sections back.
    m_pane->updateItemCounts({&step});
    QVERIFY(m_pane->transformHeader()->isVisibleTo(m_pane.get()));
    QVERIFY(m_pane->toFileButton()->isVisibleTo(m_pane.get()));
    QVERIFY(m_pane->toChartButton()->isVisibleTo(m_pane.get()));
    QCOMPARE(m_pane->toChartButton()->buttonText(), QStringLiteral("To Chart"));
    // The spy must exist before the click, as it records only what is emitted after its creation.
    QSignalSpy chartClicked(m_pane.get(), &ActionPaneWidgets::outputChartClicked);
    QTest::mouseClick(m_pane->toChartButton()->button(), Qt::LeftButton);
    QCOMPARE(chartClicked.count(), 1);
}

void TestActionPane::collapsedHeaderHidesRankedButtons()
{
    makePane();
    m_pane->filterEdit()->setText(QStringLiteral("split"));
    m_pane->refresh();
    QCOMPARE(visibleNames(*m_pane), QStringLiteral("Split_Col Split_Rows"));
    // The event is sent straight to the header and handled synchronously. sendEvent() does not
    // take ownership, so the same object on the stack serves for both presses.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(m_pane->transformHeader(), &press);
    // Ranking again while the section is collapsed must not bring the matching buttons back.
    m_pane->refresh();
    QCOMPARE(visibleNames(*m_pane), QString());
    QCoreApplication::sendEvent(m_pane->transformHeader(), &press);
    // Expanding shows the ranked buttons, not the whole category, and does so without a refresh().
    QCOMPARE(visibleNames(*m_pane), QStringLiteral("Split_Col Split_Rows"));
}

// T0 to T30 are 31 names, one more than the recent list holds, so the oldest, T0, falls out.
// Adding T30 again leaves it in the list once, at the front. The use counts are not cut to thirty:
// T0 keeps its 1 and T30 reaches 2.
void TestActionPane::historyOfThirtyNames()
{
    makePane();
    for (int i = 0; i < 31; ++i)
        m_pane->recordTransformAdded(QStringLiteral("T%1").arg(i));
    m_pane->recordTransformAdded(QStringLiteral("T30"));
    QCOMPARE(m_pane->recentTransforms().size(), 30);
    QCOMPARE(m_pane->recentTransforms().first(), QStringLiteral("T30"));
    QVERIFY(!m_pane->recentTransforms().contains(QStringLiteral("T0")));
    QCOMPARE(m_pane->useCounts().value(QStringLiteral("T0")), 1);
    QCOMPARE(m_pane->useCounts().value(QStringLiteral("T30")), 2);
}

// Codes -1 to -5 are the "last used" entries and -6 to -10 the "most used" ones. Both groups grow
// together with the number of recorded names: none at 9, one each at 12, two each at 15 and all
// five each at 31.
void TestActionPane::historyComboEntries_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<QList<int>>("historyCodes");
    QTest::newRow("9") << 9 << QList<int>{};
    QTest::newRow("12") << 12 << QList<int>{-1, -6};
    QTest::newRow("15") << 15 << QList<int>{-1, -2, -6, -7};
    QTest::newRow("31") << 31 << QList<int>{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10};
}

void TestActionPane::historyComboEntries()
{
    QFETCH(int, names);
    QFETCH(QList<int>, historyCodes);
    makePane();
    for (int i = 0; i < names; ++i)
        m_pane->recordTransformAdded(QStringLiteral("T%1").arg(i));
    QComboBox *combo = m_pane->categoryCombo();
    QList<int> codes;
    for (int i = 0; i < combo->count(); ++i)
        codes << combo->itemData(i).toInt();
    // The seven fixed entries, 0 to 6, come before the history entries, so index 7 is the first
    // history entry. With 9 names nothing follows and mid(7) is empty, which matches the empty
    // expectation.
    QCOMPARE(codes.mid(0, 7), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    QCOMPARE(codes.mid(7), historyCodes);
    if (!historyCodes.isEmpty()) {
        QCOMPARE(combo->itemText(7), QStringLiteral("10 last used"));
        // The last entry always belongs to the "most used" group, and historyCount() turns its
        // negative code into the number shown in the text.
        QCOMPARE(combo->itemText(combo->count() - 1),
                 QStringLiteral("%1 most used")
                     .arg(ActionPaneWidgets::historyCount(historyCodes.last())));
    }
    QCOMPARE(combo->itemText(0), QStringLiteral("All transforms"));
}

void TestActionPane::mostUsedTiesKeepNamesThatSortLast()
{
    makePane();
    // Eleven names once each and "a" twice: the ten most used are "a" and the nine names
    // that sort last.
    for (int i = 0; i < 11; ++i)
        m_pane->recordTransformAdded(QStringLiteral("n%1").arg(QChar('a' + i)));
    m_pane->recordTransformAdded(QStringLiteral("a"));
    m_pane->recordTransformAdded(QStringLiteral("a"));
    QComboBox *combo = m_pane->categoryCombo();
    // Code -6 is the entry for the ten most used names; it is in the combo because twelve
    // different names have been recorded.
    combo->setCurrentIndex(combo->findData(-6));
    QCOMPARE(m_pane->mostUsedSet().size(), 10);
    QVERIFY(m_pane->mostUsedSet().contains(QStringLiteral("a")));
    // After "a", nine places are left for eleven names with one use each, so "na" and "nb", which
    // sort first, are the two left out.
    QVERIFY(!m_pane->mostUsedSet().contains(QStringLiteral("na")));
    QVERIFY(!m_pane->mostUsedSet().contains(QStringLiteral("nb")));
    QVERIFY(m_pane->mostUsedSet().contains(QStringLiteral("nk")));
}

void TestActionPane::lastUsedIgnoresAdvanced()
{
    makePane(false);
    // Sort is recorded first and nine more names follow, which makes ten: enough for the "10 last
    // used" entry, with Sort as the oldest name in it. The T names have no buttons, so only Sort
    // can show, and it does although advanced transforms are switched off.
    m_pane->recordTransformAdded(QStringLiteral("Sort"));
    for (int i = 0; i < 9; ++i)
        m_pane->recordTransformAdded(QStringLiteral("T%1").arg(i));
    QComboBox *combo = m_pane->categoryCombo();
    combo->setCurrentIndex(combo->findData(-1));
    QCOMPARE(visibleNames(*m_pane), QStringLiteral("Sort"));
    QVERIFY(!m_pane->advancedCheckBox()->isEnabled());
    // A transform added while the entry is chosen shows at once.
    m_pane->recordTransformAdded(QStringLiteral("Stack"));
    // Stack is the eleventh name and pushes Sort out of the last ten, so the button shown changes
    // from one to the other.
    QCOMPARE(visibleNames(*m_pane), QStringLiteral("Stack"));
}

void TestActionPane::historyStoredAndMalformedEntriesSkipped()
{
    Settings &store = m_settings->settings();
    // The raw lists go in through the QSettings base class and before makePane(), because the pane
    // picks up the history when it is built. Of these entries, "Stack" has no count and
    // "Split_Col:x" no number, so both are skipped; "Split_Rows:2:9" counts as 2, and the later
    // "Sort:4" replaces "Sort:3".
    store.QSettings::setValue(QStringLiteral("all_transforms_added_count"),
                              QStringList{"Sort:3", "Stack", "Split_Col:x", "Split_Rows:2:9",
                                          "Sort:4", "Unknown_In_This_Build:1"});
    store.QSettings::setValue(QStringLiteral("recent_transforms_added"),
                              QStringList{"Sort", "Unknown_In_This_Build"});
    makePane();
    // A name without a matching transform is kept, so a history that mentions it survives being
    // loaded and stored again.
    QMap<QString, int> expected{{"Sort", 4}, {"Split_Rows", 2}, {"Unknown_In_This_Build", 1}};
    QCOMPARE(m_pane->useCounts(), expected);
    m_pane->recordTransformAdded(QStringLiteral("Stack"));
    m_pane->advancedCheckBox()->setChecked(true);
    // The pane is destroyed before the store is read, so the checks see what it leaves behind. The
    // store belongs to m_settings and outlives it.
    m_pane.reset();
    QCOMPARE(store.QSettings::value(QStringLiteral("recent_transforms_added")).toStringList(),
             (QStringList{"Stack", "Sort", "Unknown_In_This_Build"}));
    // The counts are stored sorted by name, the recent names newest first. Stack has 1 because its
    // malformed entry contributed nothing and it was added once here.
    QCOMPARE(store.QSettings::value(QStringLiteral("all_transforms_added_count")).toStringList(),
             (QStringList{"Sort:4", "Split_Rows:2", "Stack:1", "Unknown_In_This_Build:1"}));
    QVERIFY(store.showAdvancedTransforms());
}

// A transform is enabled when the number of selected items fits its input range: one input suits
// the single-input transforms, while an input plus a transform make two and suit only Stack. A
// lone connection enables every transform that takes inputs, but not Sequence. A note or an output
// rules out all of them, yet the note leaves toFile true, since that check is not given the notes.
void TestActionPane::grayRules_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("transforms");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("toFile");
    QTest::newRow("nothing") << 0 << 0 << 0 << 0 << 0 << "Sequence" << false;
    QTest::newRow("one input") << 1 << 0 << 0 << 0 << 0 << "Rename_Cols Sort Split_Col Split_Rows"
                               << true;
    QTest::newRow("two items") << 1 << 1 << 0 << 0 << 0 << "Stack" << false;
    QTest::newRow("connection alone")
        << 0 << 0 << 0 << 0 << 1 << "Rename_Cols Sort Split_Col Split_Rows Stack" << false;
    QTest::newRow("with a note") << 1 << 0 << 0 << 1 << 0 << "" << true;
    QTest::newRow("with an output") << 1 << 0 << 1 << 0 << 0 << "" << false;
}

// The rules are free functions of the counts, so no pane is built. Advanced transforms are judged
// like the others, which is why Sort appears in the expectations; hidden ones are left out by the
// loop.
void TestActionPane::grayRules()
{
    QFETCH(int, inputs);
    QFETCH(int, transforms);
    QFETCH(int, outputs);
    QFETCH(int, notes);
    QFETCH(int, connections);
    QFETCH(QString, enabled);
    QFETCH(bool, toFile);
    QStringList names;
    for (const auto &prototype : m_prototypes) {
        if (!prototype->isHidden() &&
            canAddTransform(prototype.get(), inputs, transforms, outputs, 0, notes, connections))
            names << prototype->name();
    }
    QCOMPARE(names.join(QLatin1Char(' ')), enabled);
    QCOMPARE(isSingleSourceSelection(inputs, transforms, outputs, 0), toFile);
}

void TestActionPane::buttonClickEmitsOnceAndSetsTipFlag()
{
    makePane(true);
    QList<Transform *> added;
    connect(m_pane.get(), &ActionPaneWidgets::addedTransform, this,
            [&added](Transform *transform) { added << transform; });
    // The button is looked up by key. The lookup gives null for a transform without a button, as
    // for "Secret", hence the check before it is used.
    TransformButton *button = m_pane->transformButton(QStringLiteral("Sort"));
    QVERIFY(button);
    QTest::mouseClick(button->button(), Qt::LeftButton);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first()->name(), QStringLiteral("Sort"));
    QVERIFY(
        OptionDefaults(m_settings->settings()).tipShown(QStringLiteral("tip_transform_button")));
    // The tool tip hints at the check box only while it is unchecked.
    QVERIFY(!button->toolTipText().contains(QStringLiteral("(above)")));
    // Unchecking the box has to change the tool tip of the existing button, not only that of
    // buttons made later.
    m_pane->advancedCheckBox()->setChecked(false);
    QVERIFY(button->toolTipText().contains(QStringLiteral("(above)")));
}

void TestActionPane::enterInKeywordsAddsTheBestMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("added");
    QTest::newRow("exact name") << "split rows"
                                << "Split_Rows";
    // Both Split transforms match; the first in the pane's order is added, and only that one.
    QTest::newRow("first of several") << "split"
                                      << "Split_Col";
    // With no button shown, Enter emits nothing, and joining the empty list gives the empty string
    // expected here.
    QTest::newRow("no match") << "zzz"
                              << "";
}

// Enter in the keyword box adds the first transform shown, at once (no typing delay).
void TestActionPane::enterInKeywordsAddsTheBestMatch()
{
    QFETCH(QString, text);
    QFETCH(QString, added);
    makePane(true);
    QStringList names;
    connect(m_pane.get(), &ActionPaneWidgets::addedTransform, this,
            [&names](Transform *transform) { names << transform->name(); });
    m_pane->filterEdit()->setFocus();
    m_pane->filterEdit()->setText(text);
    // There is no refresh() between setting the text and this key, so Enter itself has to apply
    // the pending text before it picks a transform. Otherwise the pick would come from the
    // unfiltered list, where Rename Cols is first.
    QTest::keyClick(m_pane->filterEdit(), Qt::Key_Return);
    QCOMPARE(names.join(QLatin1Char(' ')), added);
}

void TestActionPane::guideShownOnce()
{
    // A separate store in which the tip has not been marked as shown. It is declared before the
    // pane so that it is destroyed after it.
    ScratchSettings scratch;
    Settings &store = scratch.settings();
    ActionPane pane;
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    StubItem input(QStringLiteral("in"), true);
    // The first counted input opens the guide as a child of the pane and records the tip as shown.
    pane.updateItemCounts({&input});
    auto *guide = pane.findChild<TransformMovieDlg *>();
    QVERIFY(guide);
    QCOMPARE(guide->windowTitle(), QStringLiteral("How To Add Transforms"));
    QVERIFY(OptionDefaults(store).tipShown(QStringLiteral("tip_transform_button")));
    // The first dialog is removed so that the search after the second update could only find a
    // newly opened one.
    delete guide;
    pane.updateItemCounts({&input});
    QVERIFY(!pane.findChild<TransformMovieDlg *>());
}

void TestActionPane::movieDialogKeepsArrowCursor()
{
    // Qt keeps override cursors on a stack. The busy cursor puts the wait shape there, the dialog
    // lays an arrow over it for as long as it lives, and leaving the inner block uncovers the wait
    // shape again. An unbalanced push or pop in the dialog would show in the last comparison.
    BusyCursor busy;
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
        ConnectionMovieDlg dialog(nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("How To Reconnect Items"));
    }
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestActionPane)

#include "tst_actionpane.moc"
