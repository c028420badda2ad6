// Scene copies for undo and their comparison, deleting with bridging, selecting by index,
// and the move step's bracketing.

#include "data/documentkeys.h"
#include "data/enumerationsio.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "graph/undohooks.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "output/outputoptionsgroup.h"
#include "support/recordingundohooks.h"
#include "support/scenefixture.h"
#include "support/stubitem.h"
#include "support/testtransform.h"
#include "transform/parameter.h"

#include <QDomDocument>
#include <QtTest>

#include <memory>

// Builds small graphs in a GraphScene, then clones, pastes, duplicates, deletes, selects or moves,
// and checks which items, connections and option sources result. Helpers create inputs, transforms
// and outputs through a fixture that is rebuilt for each test row. A transform's options hold
// their own reference to the upstream item besides the drawn connection, so the tests check both
// after a copy or a deletion. Copies are compared with the live scene through
// GraphScene::sameItems, or by the text their options would save before and after the first run.
// Undo behaviour is observed through recording hooks that must exist before the action they watch.
class TstGraphSnapshot : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() and dropped by cleanup(), which QtTest calls around each data row, so no
    // item pointer may be carried from one row to the next.
    std::unique_ptr<SceneFixture> m_fixture;

    GraphScene *scene() const { return m_fixture->scene(); }
    // Inputs stand at x 0 and differ by y. Tests that build names such as "in>A" from aliases rely
    // on a stub's alias being equal to the label given here.
    StubItem *source(const QString &label, double y = 0)
    {
        // Two columns and one row, so that a transform created on this item has columns its
        // options can name.
        auto *item = m_fixture->add(new StubItem(label, true), 0, y);
        item->setData({"a", "b"}, {{"1", "2"}});
        return item;
    }
    StubItem *output(const QString &label, double x, double y = 0)
    {
        return m_fixture->add(new StubItem(label, false), x, y);
    }
    // The upstream item must already be in the scene, because both the options and the connection
    // are made from it. All transforms stand at y 0 and are told apart by x.
    TransformNode *transform(Node *upstream, double x)
    {
        auto *t = new TestTransform();
        // The option references are set here and the connection is added separately by link()
        // below. Leaving out either one would give a graph whose options and connections disagree.
        t->createParameters({upstream}, false);
        auto *item = m_fixture->add(new TransformNode(t), x, 0);
        m_fixture->link(upstream, item);
        return item;
    }
    // The option name must be one the transform has, since the looked-up parameter is used without
    // a null check.
    static SourceItem *sourceOf(TransformNode *item, const char *option)
    {
        return item->transform()->parameter(QLatin1String(option))->sourceNode();
    }

private slots:
    // Runs before each data row, not once per test function, so an edit made in one row can't
    // affect the next.
    void init() { m_fixture = std::make_unique<SceneFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void cloneOfEmptyScene()
    {
        // Snapping belongs to the scene and not to an item, so this shows that a clone carries
        // over scene settings even when there is nothing to copy.
        scene()->setSnapToGrid(false);
        std::unique_ptr<GraphScene> copy(scene()->clone());
        QVERIFY(copy->nodes(false).isEmpty());
        QVERIFY(!copy->snapToGrid());
        // With no items the rectangle still reaches 45 to each side of the origin: x and y both
        // run from -45 to 45.
        QCOMPARE(copy->sceneRect(), QRectF(-45, -45, 90, 90));
    }

    // Options that refer to a copied item refer to its copy, so editing the copy never
    // reaches the scene on screen.
    void cloneRepointsOptionsAndConnections()
    {
        StubItem *in = source(QStringLiteral("in"));
        TransformNode *t = transform(in, 240);
        StubItem *out = output(QStringLiteral("out"), 480);
        m_fixture->link(t, out);
        std::unique_ptr<GraphScene> copy(scene()->clone());
        QCOMPARE(copy->nodes(false).size(), 3);
        QCOMPARE(copy->connections(false).size(), 2);
        // A clone keeps the ids of its items, so the id of an original finds its counterpart. The
        // cast relies on that counterpart being a transform.
        auto *tCopy = static_cast<TransformNode *>(copy->nodeById(t->id()));
        Node *inCopy = copy->nodeById(in->id());
        // Equal ids must still belong to different objects; otherwise the source checks below
        // would pass on a shared item.
        QVERIFY(tCopy != t && inCopy != in);
        QCOMPARE(sourceOf(tCopy, "Column"), inCopy);
        // Cloning must leave the original's options alone, so the live transform still names the
        // live input.
        QCOMPARE(sourceOf(t, "Column"), static_cast<Node *>(in));
        QCOMPARE(copy->nodeById(out->id())->pos(), out->pos());
        QVERIFY(GraphScene::sameItems(scene(), copy.get()));
    }

    // Rows marked true are changes that don't count as an edit, so an undo step holding just these
    // is empty. Rows marked false have to be kept, down to a move of 1e-6, which no rounding of
    // positions may hide.
    void sameItemsSeesEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("select") << "select" << true;
        QTest::newRow("status after a run") << "run" << true;
        QTest::newRow("stacking order") << "stack" << true;
        QTest::newRow("move by 1e-6") << "move" << false;
        QTest::newRow("comment") << "comment" << false;
        QTest::newRow("option") << "option" << false;
        QTest::newRow("connection removed") << "disconnect" << false;
        QTest::newRow("item added") << "add" << false;
        QTest::newRow("item deleted") << "delete" << false;
    }

    // Running changes only statuses; a step around it must still be dropped as empty.
    void sameItemsSeesEdits()
    {
        QFETCH(QString, edit);
        QFETCH(bool, same);
        StubItem *in = source(QStringLiteral("in"));
        TransformNode *t = transform(in, 240);
        // The clone is taken before the edit and serves as the earlier state the live scene is
        // compared with.
        std::unique_ptr<GraphScene> before(scene()->clone());
        // A row name without a branch here, such as "nothing", leaves the scene untouched and so
        // tests the plain clone.
        if (edit == "select")
            t->setSelected(true);
        else if (edit == "run")
            m_fixture->runAll();
        else if (edit == "stack")
            in->setZValue(t->zValue() + 5);
        else if (edit == "move")
            t->setPos(t->pos() + QPointF(1e-6, 0));
        else if (edit == "comment")
            t->setComment(QStringLiteral("changed"));
        else if (edit == "option")
            t->transform()->parameter(QStringLiteral("Count"))->setValue(9);
        else if (edit == "disconnect")
            scene()->connections(false).first()->detachAndDelete();
        else if (edit == "add")
            source(QStringLiteral("more"), 120);
        else if (edit == "delete")
            t->deleteWithConnections();
        // Both argument orders are checked because an item may exist on one side alone: "add"
        // leaves the extra item in the live scene, "delete" leaves it in the clone. A comparison
        // that walked just the first scene would miss one of them.
        QCOMPARE(GraphScene::sameItems(scene(), before.get()), same);
        QCOMPARE(GraphScene::sameItems(before.get(), scene()), same);
    }

    void sameItemsSeesInputEdits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreRepeated");
        QTest::addColumn<bool>("same");
        QTest::newRow("unchanged") << "a,b\n1,2\n" << false << true;
        // "1,3" has as many characters as "1,2", so comparing lengths alone would miss the change.
        QTest::newRow("pasted text of the same length") << "a,b\n1,3\n" << false << false;
        QTest::newRow("ignore repeated delimiters") << "a,b\n1,2\n" << true << false;
    }

    // Both setters are called in each row, including "unchanged", so setting a value the input
    // already has must not count as a difference.
    void sameItemsSeesInputEdits()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreRepeated);
        QFETCH(bool, same);
        auto *input = m_fixture->add(new InputNode(FormatDelimited, QStringLiteral("a,b\n1,2\n")));
        std::unique_ptr<GraphScene> before(scene()->clone());
        input->setClipboardText(text);
        input->setIgnoreRepeatedDelimiters(ignoreRepeated);
        QCOMPARE(GraphScene::sameItems(scene(), before.get()), same);
    }

    // Chain in > A > B (> out): which connections remain after deleting the selection, and
    // where B's options point.
    void deleteBridges_data()
    {
        // A connection is written as the upstream alias, ">" and the downstream alias. The
        // expected lists must be in sorted order, where capitals come before small letters:
        // "B>out" stands before "in>B".
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("middle transform") << QStringList{"A"} << QStringList{"B>out", "in>B"};
        // Removing A would normally join in to B, but in goes as well, so there is nothing left to
        // bridge from.
        QTest::newRow("transform with its upstream item")
            << QStringList{"in", "A"} << QStringList{"B>out"};
        // No "in>out" is expected: with the whole run of transforms deleted, the ends are left
        // unconnected.
        QTest::newRow("two transforms in a row") << QStringList{"A", "B"} << QStringList{};
        // Deleting a connection by itself removes just that link; the items at its ends stay and
        // nothing is bridged.
        QTest::newRow("connection only") << QStringList{"A>B"} << QStringList{"B>out", "in>A"};
        QTest::newRow("nothing") << QStringList{} << QStringList{"A>B", "B>out", "in>A"};
    }

    void deleteBridges()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, expected);
        StubItem *in = source(QStringLiteral("in"));
        TransformNode *a = transform(in, 240);
        TransformNode *b = transform(a, 480);
        StubItem *out = output(QStringLiteral("out"), 720);
        m_fixture->link(b, out);
        // The rows select by alias, so the transforms need known names before the selection loops
        // run.
        a->setAlias(QStringLiteral("A"));
        b->setAlias(QStringLiteral("B"));
        QCOMPARE(sourceOf(b, "Column"), static_cast<Node *>(a));
        // A recognisable value shows later whether re-pointing the option to another source also
        // preserves what it held.
        b->transform()->parameter(QStringLiteral("Column"))->setValue(QStringLiteral("kept"));
        // Each item is set to selected or unselected, so the selection is exactly what the row
        // lists, whatever was selected before.
        const QList<Node *> all = scene()->nodes(false);
        for (Node *n : all)
            n->setSelected(selected.contains(n->alias()));
        const QList<Connection *> allLinks = scene()->connections(false);
        // Connections are selected apart from items, which lets a row delete a link while keeping
        // both its ends.
        for (Connection *c : allLinks)
            c->setSelected(
                selected.contains(c->startNode()->alias() + ">" + c->endNode()->alias()));
        QStringList got;
        scene()->deleteSelected();
        const QList<Connection *> left = scene()->connections(false);
        for (Connection *c : left)
            got << c->startNode()->alias() + ">" + c->endNode()->alias();
        // The order in which the scene returns connections is not part of the expectation, so the
        // names are sorted before comparing.
        got.sort();
        QCOMPARE(got, expected);
        // Only in this row is A gone while both in and B survive. In other rows b or in may have
        // been deleted, and their pointers must not be used.
        if (selected == QStringList{"A"}) {
            // The option of B that named A's column now names the input's, value kept.
            QCOMPARE(sourceOf(b, "Column"), static_cast<Node *>(in));
            QCOMPARE(b->transform()->parameter(QStringLiteral("Column"))->value().toString(),
                     QStringLiteral("kept"));
        }
    }

    // When the upstream item already feeds the downstream item, one connection remains.
    void deleteLeavesNoDuplicateConnection()
    {
        // The input reaches out in two ways, through A and directly. Bridging over A would add a
        // second in>out connection if the existing one were not taken into account.
        StubItem *in = source(QStringLiteral("in"));
        TransformNode *a = transform(in, 240);
        StubItem *out = output(QStringLiteral("out"), 480);
        m_fixture->link(a, out);
        m_fixture->link(in, out);
        a->setSelected(true);
        scene()->deleteSelected();
        QCOMPARE(scene()->connections(false).size(), 1);
        // The remaining connection is counted through the output item too, so the item and the
        // scene have to agree.
        QCOMPARE(out->connections(1).size(), 1);
    }

    // A transform with two incoming connections is removed without bridging.
    void deleteWithTwoInputsDoesNotBridge()
    {
        // All three connections touch the join: top to join, bottom to join, and join to out. An
        // empty list after the deletion therefore means that neither input was connected to out.
        StubItem *top = source(QStringLiteral("top"));
        StubItem *bottom = source(QStringLiteral("bottom"), 120);
        auto *t = new TestTransform(QStringLiteral("Join"), CategoryMerge, 2, 2);
        // Both inputs are handed over in one call, before the transform is wrapped in an item and
        // linked to them.
        t->createParameters({top, bottom}, false);
        auto *join = m_fixture->add(new TransformNode(t), 240, 60);
        m_fixture->link(top, join);
        m_fixture->link(bottom, join);
        StubItem *out = output(QStringLiteral("out"), 480);
        m_fixture->link(join, out);
        join->setSelected(true);
        scene()->deleteSelected();
        QVERIFY(scene()->connections(false).isEmpty());
    }

    // An empty expected label means that nothing may be selected. With three inputs the valid
    // indexes are 0 to 2, so 3 is the first one past the end.
    void selectByIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first from the top") << 0 << "top";
        QTest::newRow("second") << 1 << "middle";
        QTest::newRow("past the last") << 3 << "";
        QTest::newRow("negative") << -1 << "";
    }

    // The inputs are created as bottom, top, middle at y 240, 0 and 120. Index 0 must give "top"
    // and 1 "middle", which holds if the order comes from the position and fails if it comes from
    // creation.
    void selectByIndex()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        source(QStringLiteral("bottom"), 240);
        source(QStringLiteral("top"), 0);
        source(QStringLiteral("middle"), 120);
        scene()->selectInputByIndex(index);
        const QList<Node *> chosen = scene()->nodes(true);
        // An empty selection becomes a null string, which QString treats as equal to the empty
        // expected text.
        QCOMPARE(chosen.isEmpty() ? QString() : chosen.first()->label(), expected);
        QVERIFY(chosen.size() <= 1);
    }

    // Each road makes the copy in its own way: a cloned scene, a paste into a new scene, or a
    // duplicate beside the original in the same scene.
    void copiesHoldDocumentText_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("undo state") << "undo";
        QTest::newRow("paste") << "paste";
        QTest::newRow("duplicate branch") << "duplicate";
    }

    // A copy of an item that has run holds its column options as the item's document text:
    // before its sources have run it shows and saves them as the item does, and its first
    // run reads them as a load's run does.
    void copiesHoldDocumentText()
    {
        QFETCH(QString, road);
        auto *in = m_fixture->add(new StubItem(QStringLiteral("in"), true));
        in->setData({"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", "6"}});
        TransformNode *t = transform(in, 240);
        m_fixture->runAll();
        // Fields are separated by the character \x1f. The literals are broken after it because a
        // hex escape takes in all hex digits that follow: "\x1f3" in one piece would be read as a
        // single character instead of a separator and a 3. In "Rules" the two separators after 7
        // enclose an empty field.
        const QList<QPair<QString, QString>> stored = {{"Column", "2"},
                                                       {"Columns", "1\x1f"
                                                                   "3"},
                                                       {"Sort", "-2\x1f"
                                                                "3"},
                                                       {"Filter", "1\x1f"
                                                                  "0\x1f"
                                                                  "2\x1f"
                                                                  "0\x1f"
                                                                  "x"},
                                                       {"Order", "3\x1f"
                                                                 "1"},
                                                       {"If", "*StartIf*\x1f"
                                                              "2\x1f"
                                                              "0\x1f"
                                                              "x\x1f"
                                                              "*EndIf*\x1f"
                                                              "y\x1f"
                                                              "n"},
                                                       {"Optional", "2"},
                                                       {"Renames", "*NORENAME*\x1f"
                                                                   "B\x1f"
                                                                   "*NORENAME*"},
                                                       {"Split_Rows", "2\x1f"
                                                                      "1\x1f"
                                                                      "1\x1f"
                                                                      "2\x1f"
                                                                      "1\x1f"},
                                                       {"Column_Options", "0\x1f"
                                                                          "1\x1f"
                                                                          "3"},
                                                       {"Rules", "0\x1f"
                                                                 "3\x1f"
                                                                 "0\x1f"
                                                                 "1\x1f"
                                                                 "4\x1f"
                                                                 "7\x1f\x1f"
                                                                 "1\x1f"
                                                                 "1"},
                                                       {"Rows", "3"}};
        // Holds what the original writes once its options are resolved. The copies are measured
        // against this and not against the texts above, so a difference in form between the two
        // doesn't matter.
        QHash<QString, QString> written;
        for (const auto &option : stored) {
            Parameter *p = t->transform()->parameter(option.first);
            QVERIFY2(p, qPrintable(option.first));
            // The text is first stored as pending, then resolved at once. The original must end up
            // with resolved options, or the test would just copy pending text from one item to
            // another.
            p->setPendingText(option.second, DocumentKeys::CurrentVersion);
            QVERIFY(p->resolvePendingText().resolved());
            written.insert(option.first, p->toString());
            // Guards the later comparison, which would pass without meaning if both sides were
            // empty.
            QVERIFY(!written.value(option.first).isEmpty());
        }

        // Owns the second scene for the undo and paste roads and must outlive the checks below.
        // For a duplicate it stays null, as the copy lies in the live scene.
        std::unique_ptr<GraphScene> other;
        GraphScene *copyScene = scene();
        if (road == "undo") {
            other.reset(scene()->clone());
            copyScene = other.get();
        } else if (road == "paste") {
            other = std::make_unique<GraphScene>();
            other->paste(scene(), QPointF());
            copyScene = other.get();
        } else {
            // Duplicating starts from the selected item, so the transform is copied while its
            // input stays outside the branch and feeds both.
            t->setSelected(true);
            scene()->onDuplicateBranch();
        }
        TransformNode *copy = nullptr;
        // Excluding t matters for the duplicate road, where original and copy share a scene; in
        // the other two no node there is t itself.
        for (Node *node : copyScene->nodes(false)) {
            if (node != t && node->type() == TransformItemType)
                copy = static_cast<TransformNode *>(node);
        }
        QVERIFY(copy);
        // The first pass looks at the copy before any run and the second after one. The order is
        // needed because the run uses up the pending text.
        for (bool ran : {false, true}) {
            if (ran)
                copyScene->run(RunEverything, true);
            for (const auto &option : stored) {
                const Parameter *p = copy->transform()->parameter(option.first);
                // Before the run each option must still hold pending text, after it none may.
                // Comparing with ran covers both: pending true differs from ran false, and pending
                // false from ran true.
                QVERIFY2(p->hasPendingText() != ran, qPrintable(option.first));
                // The texts are split into fields first, so the comparison is between field lists
                // and not raw strings.
                QCOMPARE(Parameter::documentTextFields(p->toString()),
                         Parameter::documentTextFields(written.value(option.first)));
            }
        }
        // Shows that the run reached the copy and succeeded. The cast gives both arguments of
        // QCOMPARE the same type, which it requires.
        QCOMPARE(copy->status(), int(StatusDone));
    }

    void outputCopyHoldsColumnOptions_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("undo state") << "undo";
        QTest::newRow("paste") << "paste";
        QTest::newRow("duplicate branch") << "duplicate";
    }

    // An output's options that name columns (the files column, manual Excel formats and JSON
    // types) are saved by a copy as by the item it was copied from, before the copy's upstream
    // has run; its first run reads them as a load's run does.
    void outputCopyHoldsColumnOptions()
    {
        QFETCH(QString, road);
        auto *in = m_fixture->add(new StubItem(QStringLiteral("in"), true));
        in->setData({"a", "b", "c"}, {{"1", "2", "3"}});
        // Marks the input as done directly instead of running the graph, so the output's options
        // can refer to its columns.
        in->setStatus(StatusDone, false);
        auto *out =
            m_fixture->add(new OutputNode(FormatExcelXlsx, "/o/x.xlsx", QString(), "x"), 240, 0);
        m_fixture->link(in, out);
        // The options are changed in a local copy and handed back in one call to setOptions(), so
        // nothing reaches the item before that.
        OutputOptions options = out->options();
        // The copied scene is run further down; with writing disabled the test doesn't depend on
        // the output path.
        options.writeMode = WriteDisabled;
        // ref() counts from 0 while the saved text counts from 1, so ref(1), column b, is expected
        // as "2" below.
        options.filesColumn = in->ref(1);
        options.excel.formatsMode = ExcelFormatsManual;
        // Just the first column gets an Excel format and, below, just the third a JSON type, so
        // the saved lists also show how columns without an entry are written.
        options.excel.formatByColumn.insert(in->ref(0), ExcelText);
        options.json.typesMode = JsonTypesManual;
        options.json.typeByColumn.insert(in->ref(2), JsonNumber);
        out->setOptions(options);

        std::unique_ptr<GraphScene> other;
        GraphScene *copyScene = scene();
        if (road == "undo") {
            other.reset(scene()->clone());
            copyScene = other.get();
        } else if (road == "paste") {
            other = std::make_unique<GraphScene>();
            other->paste(scene(), QPointF());
            copyScene = other.get();
        } else {
            out->setSelected(true);
            scene()->onDuplicateBranch();
        }
        const OutputNode *copy = nullptr;
        for (Node *node : copyScene->nodes(false)) {
            if (node != out && node->type() == OutputItemType)
                copy = static_cast<const OutputNode *>(node);
        }
        QVERIFY(copy);
        // What a save writes for the output's column options (the stand-in input is no item
        // a document can hold, so the output's own part of the writing is asked).
        const auto saved = [](const OutputNode *item) {
            // The groups all write into one element, from which the two attributes are read back.
            // The files column is taken from columnOptionTexts() instead.
            QDomDocument document;
            QDomElement e = document.createElement(QStringLiteral("output"));
            for (const OutputOptionsGroup *group : outputOptionsGroups())
                group->write(e, *item);
            return QStringList{item->columnOptionTexts().filesColumn,
                               e.attribute(QStringLiteral("excel_manual_col_formats")),
                               e.attribute(QStringLiteral("json_manual_col_types"))};
        };
        const QStringList original = saved(out);
        QCOMPARE(original.value(0), QStringLiteral("2"));
        // One number is written per input column, in column order. The format set for the first
        // column gives 5, 0, 0, and the JSON type set for the third gives 0, 0, 2, with 0 for
        // columns that have no entry.
        QCOMPARE(Parameter::documentTextFields(original.value(1)), (QStringList{"5", "0", "0"}));
        QCOMPARE(Parameter::documentTextFields(original.value(2)), (QStringList{"0", "0", "2"}));
        for (bool ran : {false, true}) {
            if (ran)
                copyScene->run(RunEverything, true);
            // The options are pending before the run and resolved after it, yet what would be
            // saved must equal the original's text at both times.
            QCOMPARE(copy->hasPendingOptions(), !ran);
            QCOMPARE(saved(copy), original);
        }
    }

    // The transform helper adds the single link between the two items, so one selected connection
    // is the whole expected set.
    void selectAllTakesConnections()
    {
        StubItem *in = source(QStringLiteral("in"));
        transform(in, 240);
        scene()->selectAll();
        QCOMPARE(scene()->nodes(true).size(), 2);
        QCOMPARE(scene()->connections(true).size(), 1);
    }

    // Where pasted items land when no point is given, and that their top-left corner
    // keeps the pasted group's layout.
    void pastePlacement_data()
    {
        // QPointF() stands for no given point and has the same value as (0, 0). In the expected
        // point, -1 marks a coordinate worked out in the test, because it depends on the size of
        // the items.
        QTest::addColumn<QRectF>("existing");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        // With nothing to stand beside, the usual gap of 90 to the right is measured from 0.
        QTest::newRow("empty scene") << QRectF() << QPointF() << QPointF(90, 0);
        QTest::newRow("given point")
            << QRectF(0, 0, 100, 100) << QPointF(500, 40) << QPointF(500, 40);
        // A graph taller than wide gets the paste at its right, and a wide one, as in the next
        // row, gets it below. That keeps the whole graph from growing further along its longer
        // side.
        QTest::newRow("right of a tall graph")
            << QRectF(0, 0, 100, 400) << QPointF() << QPointF(-1, 0);
        QTest::newRow("below a wide graph")
            << QRectF(0, 0, 2000, 100) << QPointF() << QPointF(0, -1);
    }

    void pastePlacement()
    {
        QFETCH(QRectF, existing);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        // Two items at opposite corners span the rectangle. The second reaches beyond its position
        // by its own size, so the real edges are read from itemsRect() and not from the row.
        if (!existing.isNull()) {
            source(QStringLiteral("a"), existing.top())->setPos(existing.topLeft());
            source(QStringLiteral("b"))->setPos(existing.bottomRight());
        }
        // Must be measured before pasting, since the pasted items would enlarge the rectangle.
        const QRectF before = scene()->itemsRect();
        // -1 stands for the edge of the existing graph plus the gap.
        if (expected.x() == -1)
            expected.setX(before.right() + 90);
        // The gap below is 45, half of the 90 used to the right.
        if (expected.y() == -1)
            expected.setY(before.bottom() + 45);
        GraphScene copied;
        auto *first = new StubItem(QStringLiteral("p"), true);
        auto *second = new StubItem(QStringLiteral("q"), false);
        // The group's top-left corner is (300, 200) and the second item lies 240 right and 60 down
        // from it. Pasted at (500, 40) with the layout kept, the items stand at (500, 40) and
        // (740, 100).
        first->setPos(300, 200);
        second->setPos(540, 260);
        copied.addItem(first);
        copied.addItem(second);
        copied.addItem(new Connection(first, second));
        // Pasted items are left selected, so with an empty selection beforehand nodes(true)
        // returns just those.
        scene()->clearSelection();
        scene()->paste(&copied, point);
        const QList<Node *> pasted = scene()->nodes(true);
        QCOMPARE(pasted.size(), 2);
        QCOMPARE(scene()->connections(true).size(), 1);
        // Starts beyond any position used here, so the first item always replaces both
        // coordinates.
        QPointF topLeft(1e9, 1e9);
        for (Node *n : pasted) {
            // Unlike a clone, a paste must give new ids, because the copied items may land in the
            // scene that holds their originals.
            QVERIFY(n->id() != first->id() && n->id() != second->id());
            topLeft =
                QPointF(std::min(topLeft.x(), n->pos().x()), std::min(topLeft.y(), n->pos().y()));
        }
        QCOMPARE(topLeft, expected);
        // The order of the pasted items isn't fixed, hence the absolute distance.
        QCOMPARE(std::abs(pasted[0]->pos().x() - pasted[1]->pos().x()), 240.0);
    }

    // Pasted file inputs take an alias no item has; options of a pasted transform refer to
    // the pasted input.
    void pasteGivesUniqueAliasesAndRepointsOptions()
    {
        // The two file inputs have different paths but the same alias, so the clash is one of
        // names alone.
        m_fixture->add(new InputNode(FormatDelimited, QStringLiteral("/nowhere/data.csv"),
                                     QString(), QStringLiteral("data")));
        GraphScene copied;
        auto *in = new InputNode(FormatDelimited, QStringLiteral("/elsewhere/data.csv"), QString(),
                                 QStringLiteral("data"));
        copied.addItem(in);
        auto *t = new TestTransform();
        t->createParameters({in}, false);
        auto *item = new TransformNode(t);
        copied.addItem(item);
        copied.addItem(new Connection(in, item));
        scene()->paste(&copied, QPointF(0, 300));
        QStringList aliases;
        TransformNode *pastedTransform = nullptr;
        Node *pastedInput = nullptr;
        const QList<Node *> all = scene()->nodes(false);
        // Aliases are gathered from all inputs, old and new, while the selection picks out the
        // pasted ones.
        for (Node *n : all) {
            if (n->type() == InputItemType)
                aliases << n->alias();
            if (n->isSelected() && n->type() == TransformItemType)
                pastedTransform = static_cast<TransformNode *>(n);
            if (n->isSelected() && n->type() == InputItemType)
                pastedInput = n;
        }
        aliases.sort();
        // The existing input keeps "data" and the pasted one gets the number 1 appended.
        QCOMPARE(aliases, (QStringList{"data", "data1"}));
        QVERIFY(pastedTransform && pastedInput);
        QCOMPARE(sourceOf(pastedTransform, "Column"), pastedInput);

        // Where no item has the name (another window), the copy keeps it.
        GraphScene other;
        // The same source scene is pasted a second time. Getting "data" here also shows that the
        // first paste renamed its copy and not the item in the source.
        other.paste(&copied, QPointF());
        QCOMPARE(other.nodesOfType(InputItemType, false).value(0)->alias(), QStringLiteral("data"));
    }

    // in > A > out, with a second input "side" also feeding out: duplicating from A copies
    // A and out; the copy of A is fed by in, the copy of out by the copy of A and by side.
    void duplicateBranchWithOutsideInput()
    {
        // Must exist before the duplication so that the step is recorded.
        RecordingUndoHooks hooks;
        StubItem *in = source(QStringLiteral("in"));
        TransformNode *a = transform(in, 240);
        StubItem *side = source(QStringLiteral("side"), 120);
        StubItem *out = output(QStringLiteral("out"), 480);
        m_fixture->link(a, out);
        m_fixture->link(side, out);
        a->setSelected(true);
        scene()->onDuplicateBranch();
        // Copying the items, joining them to the outside inputs and placing them all count as one
        // undo step.
        QCOMPARE(hooks.steps, QStringList{QStringLiteral("duplicate branch")});
        // The selection moves from A to the copies, so neither original is expected in this list.
        const QList<Node *> copies = scene()->nodes(true);
        QCOMPARE(copies.size(), 2);
        TransformNode *aCopy = nullptr;
        Node *outCopy = nullptr;
        for (Node *n : copies) {
            // Ids are new in a duplicate, so the copies are matched to their originals by label.
            if (n->label() == a->label())
                aCopy = dynamic_cast<TransformNode *>(n);
            else if (n->label() == out->label())
                outCopy = n;
        }
        QVERIFY(aCopy && outCopy);
        QVERIFY(aCopy->id() != a->id() && outCopy->id() != out->id());
        QCOMPARE(aCopy->upstreamNodes(true), QList<Node *>{in});
        QCOMPARE(outCopy->upstreamNodes(false).size(), 2);
        QVERIFY(outCopy->upstreamNodes(false).contains(side));
        QVERIFY(outCopy->upstreamNodes(false).contains(aCopy));
        // The input isn't part of the branch, so the copied options go on naming the original
        // input and not a copy of it.
        QCOMPARE(sourceOf(aCopy, "Column"), static_cast<Node *>(in));
        // The root lies at the top, nearer the top of the graph: the copies go above it.
        QVERIFY(aCopy->center().y() < in->sceneBoundingRect().top());
        // Three connections existed before: in to A, A to out, and side to out. Each has a
        // counterpart at the copies, which makes six.
        QCOMPARE(scene()->connections(false).size(), 6);
    }

    // An empty root means that the selection has no single starting item. A root has to lead to
    // all other selected items: in leads to t, but not to "other", so adding "other" leaves no
    // root.
    void branchRoot_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("root");
        QTest::newRow("nothing") << QStringList{} << "";
        QTest::newRow("one item") << QStringList{"t"} << "t";
        QTest::newRow("input and transform below") << QStringList{"t", "in"} << "in";
        QTest::newRow("two unconnected items") << QStringList{"in", "other"} << "";
        QTest::newRow("a branch and an unconnected item") << QStringList{"in", "t", "other"} << "";
    }

    void branchRoot()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, root);
        StubItem *in = source(QStringLiteral("in"));
        TransformNode *t = transform(in, 240);
        t->setAlias(QStringLiteral("t"));
        source(QStringLiteral("other"), 240);
        const QList<Node *> all = scene()->nodes(false);
        for (Node *n : all)
            n->setSelected(selected.contains(n->alias()));
        Node *found = scene()->branchRoot();
        // A null result is turned into an empty string to match the rows without a root.
        QCOMPARE(found ? found->alias() : QString(), root);
    }

    void columnOptionsAtRisk_data()
    {
        // in -> a -> b -> c and other -> d; count is in transforms, each with the same
        // column options.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("includeSelected");
        QTest::addColumn<int>("count");
        QTest::newRow("input") << QStringList{"in"} << false << 3;
        QTest::newRow("transform, without it") << QStringList{"a"} << false << 2;
        QTest::newRow("transform, with it") << QStringList{"a"} << true << 3;
        // With a and c selected and left out, b alone counts, although c is also downstream of a.
        // With the selected ones included, the next row gives a, b and c, each counted once
        // despite the overlap.
        QTest::newRow("two of a chain, without them") << QStringList{"a", "c"} << false << 1;
        QTest::newRow("two of a chain, with them") << QStringList{"c", "a"} << true << 3;
        // A selected connection puts at risk what lies behind it: b and c, but not a, which keeps
        // its own input.
        QTest::newRow("connection a to b") << QStringList{"a>b"} << false << 2;
        QTest::newRow("nothing") << QStringList{} << true << 0;
    }

    void columnOptionsAtRisk()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, includeSelected);
        QFETCH(int, count);
        StubItem *in = source(QStringLiteral("in"));
        TransformNode *a = transform(in, 240);
        TransformNode *b = transform(a, 480);
        TransformNode *c = transform(b, 720);
        StubItem *other = source(QStringLiteral("other"), 240);
        TransformNode *d = transform(other, 240);
        a->setAlias(QStringLiteral("a"));
        b->setAlias(QStringLiteral("b"));
        c->setAlias(QStringLiteral("c"));
        d->setAlias(QStringLiteral("d"));
        for (Node *n : scene()->nodes(false))
            n->setSelected(selected.contains(n->alias()));
        // Connections are set by name as items are, so a row such as "a>b" selects the link
        // without either end.
        for (Connection *link : scene()->connections(false)) {
            const QString name = link->startNode()->alias() + '>' + link->endNode()->alias();
            link->setSelected(selected.contains(name));
        }
        // The transforms all come from the same helper and have equally many column options, so a
        // row can count transforms and multiply. The check for more than 0 keeps a count of zero
        // from making all rows pass.
        const int each = a->columnOptionCount();
        QVERIFY(each > 0);
        QCOMPARE(scene()->columnOptionsAtRisk(includeSelected), count * each);
    }

    // A drag that starts inside an outer step leaves that step to its guard: the hooks
    // close exactly one step.
    void moveInsideOuterStepFinishesOnce()
    {
        RecordingUndoHooks hooks;
        {
            // The guard closes its step when this block ends, so the checks after the block see it
            // finished.
            UndoStep outer(QStringLiteral("paste"));
            beginMoveUndo(QStringLiteral("move item(s)"));
            endMoveUndo();
            // Ending the move must leave the outer step open, as the guard still has to close it.
            QVERIFY(isUndoStepOpen());
        }
        // The inner move leaves no name of its own; just the outer step is recorded.
        QCOMPARE(hooks.steps, QStringList{QStringLiteral("paste")});
        QCOMPARE(hooks.finished, 1);
        QVERIFY(!isUndoStepOpen());
        // With no step open, the same two calls open and close a step themselves, raising the
        // count from 1 to 2.
        beginMoveUndo(QStringLiteral("move item(s)"));
        endMoveUndo();
        QCOMPARE(hooks.finished, 2);
    }
};

// Supplies main() with an application object, which graphics items need. The include after it is
// required because a Q_OBJECT class defined in a .cpp file needs its moc output in the same file.
QTEST_MAIN(TstGraphSnapshot)
#include "tst_graphsnapshot.moc"
