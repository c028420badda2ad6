// The Find Items window: its description and hints, stepping with wrap-around, option
// values matched by label and value, and a scene replaced under it.

#include "canvas/finditemsdialog.h"

#include "graph/graphscene.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "widgets/filteredit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Qt Test runs the private slots as separate cases, with description_data() supplying the rows for
// description(). Each case creates its ScratchSettings before any dialog, because the dialog
// stores and restores its fields through settings. The cases drive the dialog through its own
// widgets and slots, then read the outcome from the results label, from matchingItems() or from
// the selection in the scene. That selection is shared state: the dialog steps from it, and the
// stepping case also changes it directly.
class TstFindItemsDialog : public QObject
{
    Q_OBJECT

private slots:
    // The column names and types must agree with the QFETCH calls in description(), and each row
    // streams its values in the order the columns are added.
    void description_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("matching");
        QTest::addColumn<QList<int>>("places"); // indexes of the checked place boxes
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("choiceVisible");
        QTest::addColumn<QString>("line");
        // Spaces alone give no search term, so the hint shows and the buttons stay disabled even
        // though a place is checked.
        QTest::newRow("only spaces")
            << "   " << 0 << QList<int>{0} << false << false << "Type one or more search terms";
        QTest::newRow("no place") << "a" << 0 << QList<int>{} << false << false
                                  << "Choose what to search in";
        // One term leaves nothing to combine, so the AND/OR choice is hidden. The quoted term has
        // lost its surrounding spaces.
        QTest::newRow("one word") << " a " << 0 << QList<int>{0} << true << false
                                  << "Find items matching \"a\" IN names";
        // Index 1 joins the terms with OR, while index 0 in the next row joins them with AND.
        // Places are joined with OR in both; 0 and 2 are names and comments.
        QTest::newRow("any, two places")
            << "a b" << 1 << QList<int>{0, 2} << true << true
            << "Find items matching \"a\" OR \"b\" IN names OR comments";
        // The double space still gives two terms, with no empty one between them.
        QTest::newRow("all, every place")
            << "a  b" << 0 << QList<int>{0, 1, 2, 3, 4, 5} << true << true
            << "Find items matching \"a\" AND \"b\" IN names OR ids OR comments OR option "
               "values OR column names OR data values (slow)";
    }

    void description()
    {
        QFETCH(QString, text);
        QFETCH(int, matching);
        QFETCH(QList<int>, places);
        QFETCH(bool, enabled);
        QFETCH(bool, choiceVisible);
        QFETCH(QString, line);
        ScratchSettings scratch;
        FindItemsDialog dialog(nullptr, nullptr);
        // isVisible() is false for a child of a window that is not shown, so without this the rows
        // expecting the choice to be visible would fail.
        dialog.show();
        // Every box is set on or off explicitly, so the boxes checked by default cannot affect a
        // row.
        for (int i = 0; i < dialog.placeBoxes().size(); ++i)
            dialog.placeBoxes().at(i)->setChecked(places.contains(i));
        dialog.matchingComboBox()->setCurrentIndex(matching);
        dialog.findLineEdit()->setText(text);
        // No button has been pressed: the label and button states must follow from the widget
        // changes alone.
        QCOMPARE(dialog.resultsLabel()->text(), line);
        QCOMPARE(dialog.selectAllButton()->isEnabled(), enabled);
        QCOMPARE(dialog.selectNextButton()->isEnabled(), enabled);
        QCOMPARE(dialog.matchingComboBox()->isVisible(), choiceVisible);
    }

    void noKind()
    {
        ScratchSettings scratch;
        FindItemsDialog dialog(nullptr, nullptr);
        for (QCheckBox *box : dialog.kindBoxes())
            box->setChecked(false);
        dialog.findLineEdit()->setText("a");
        QCOMPARE(dialog.resultsLabel()->text(), QStringLiteral("Choose type(s) of item to search"));
        QVERIFY(!dialog.selectPrevButton()->isEnabled());
    }

    void stepping()
    {
        ScratchSettings scratch;
        SceneFixture fixture;
        auto *first = fixture.add(new StubItem(QStringLiteral("item one"), true), 0, 0);
        auto *second = fixture.add(new StubItem(QStringLiteral("item two"), true), 0, 200);
        auto *third = fixture.add(new StubItem(QStringLiteral("item three"), true), 0, 400);
        // This one does not match "item", so the count stays at 3 and stepping back from the first
        // lands on the third.
        fixture.add(new StubItem(QStringLiteral("other"), true), 0, 600);
        FindItemsDialog dialog(nullptr, fixture.scene());
        dialog.findLineEdit()->setText(QStringLiteral("item"));
        dialog.onSelectNext();
        QCOMPARE(fixture.scene()->nodes(true), QList<Node *>{first});
        QCOMPARE(dialog.resultsLabel()->text(),
                 QStringLiteral("Selected item 1 of 3 item(s) matching \"item\" IN names"));
        // The selection is moved by hand from first to third. A step that counted from its own
        // last result would now reach second; reaching first shows that it starts from the scene's
        // selection.
        third->setSelected(true);
        first->setSelected(false);
        dialog.onSelectNext(); // wraps to the first
        QCOMPARE(fixture.scene()->nodes(true), QList<Node *>{first});
        dialog.onSelectPrev(); // wraps to the last
        QCOMPARE(fixture.scene()->nodes(true), QList<Node *>{third});
        second->setSelected(true); // two selected: starts again
        dialog.onSelectNext();
        QCOMPARE(fixture.scene()->nodes(true), QList<Node *>{first});
        dialog.onSelectAll();
        QCOMPARE(fixture.scene()->nodes(true).size(), 3);
        QCOMPARE(dialog.resultsLabel()->text(),
                 QStringLiteral("Selected 3 item(s) matching \"item\" IN names"));
        // The three items are still selected here, so the empty result shows that a search without
        // matches clears the earlier selection.
        dialog.findLineEdit()->setText(QStringLiteral("nothing"));
        dialog.onSelectAll();
        QVERIFY(fixture.scene()->nodes(true).isEmpty());
        QCOMPARE(dialog.resultsLabel()->text(),
                 QStringLiteral("No items matching \"nothing\" IN names"));
    }

    // The option rows are matched by their labels and by the values shown in Details.
    void optionValues()
    {
        ScratchSettings scratch;
        SceneFixture fixture;
        fixture.add(new StubItem(QStringLiteral("a"), true), 0, 0);
        fixture.add(new StubItem(QStringLiteral("b"), true), 0, 200);
        FindItemsDialog dialog(nullptr, fixture.scene());
        // With names off and only place 3 (option values) on, the item names "a" and "b" cannot
        // produce the matches below.
        dialog.placeBoxes().at(0)->setChecked(false);
        dialog.placeBoxes().at(3)->setChecked(true);
        dialog.findLineEdit()->setText(QStringLiteral("x")); // the value of every stub row
        QCOMPARE(dialog.matchingItems().size(), 2);
        dialog.findLineEdit()->setText(QStringLiteral("Option a"));
        QCOMPARE(dialog.matchingItems().size(), 1);
    }

    // Undo replaces the window's scene and deletes the old one: the window searches the new
    // one once re-pointed, and a deleted scene is never touched.
    void sceneReplaced()
    {
        ScratchSettings scratch;
        // A plain heap scene is used so that the test can delete it while the dialog still points
        // to it.
        auto *old = new GraphScene;
        old->addItem(new StubItem(QStringLiteral("gone"), true));
        FindItemsDialog dialog(nullptr, old);
        dialog.findLineEdit()->setText(QStringLiteral("gone"));
        QCOMPARE(dialog.matchingItems().size(), 1);
        delete old;
        // The dialog has to drop its pointer when the scene is destroyed, since nobody calls
        // setScene() in between.
        QCOMPARE(dialog.scene(), nullptr);
        QVERIFY(dialog.matchingItems().isEmpty());
        dialog.onSelectAll(); // no crash, nothing to do
        SceneFixture fixture;
        fixture.add(new StubItem(QStringLiteral("gone again"), true));
        // The search text is still "gone", which matches "gone again", so the new scene is
        // searched without retyping.
        dialog.setScene(fixture.scene());
        dialog.onSelectAll();
        QCOMPARE(fixture.scene()->nodes(true).size(), 1);
    }

    void settingsKept()
    {
        ScratchSettings scratch;
        {
            // The inner block destroys the first dialog before the checks, while scratch outlives
            // it so that the second dialog reads the same settings.
            FindItemsDialog dialog(nullptr, nullptr);
            dialog.findLineEdit()->setText(QStringLiteral("kept words"));
            dialog.placeBoxes().at(1)->setChecked(true);
            dialog.kindBoxes().at(4)->setChecked(false);
            dialog.caseSensitiveCheckBox()->setChecked(true);
        }
        // The keys here must be spelled as the dialog stores them, or the lookup finds nothing.
        QCOMPARE(scratch.settings().cachedValue("find_text").toString(),
                 QStringLiteral("kept words"));
        QCOMPARE(scratch.settings().cachedValue("find_case_senstive").toBool(), true);
        FindItemsDialog again(nullptr, nullptr);
        QCOMPARE(again.findLineEdit()->text(), QStringLiteral("kept words"));
        QVERIFY(again.placeBoxes().at(1)->isChecked());
        QVERIFY(!again.kindBoxes().at(4)->isChecked());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it for Q_OBJECT
// to link.
QTEST_MAIN(TstFindItemsDialog)
#include "tst_finditemsdialog.moc"
