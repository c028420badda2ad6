// Adding inputs, outputs, charts, notes and transforms to a scene: positions, aliases,
// insertion into a connection, refusals, free places, the grid and the undo steps.

#include "charts/chartnode.h"
#include "data/enumerationsui.h"
#include "data/fileformat.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"
#include "document/itemmakers.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/itemmakers.h"
#include "graph/notenode.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "support/recordingundohooks.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testtransform.h"
#include "widgets/inputfromfolderdialog.h"

#include <QApplication>
#include <QDomDocument>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Drives a GraphScene through its adding, placing and snapping calls and checks the items, links,
// signals, warnings and undo steps that come out. Before each test init() makes scratch settings
// and then a scene fixture with the grid off, and cleanup() drops them in reverse. The private
// helpers build starting scenes, add items through the selection as a user would, and describe the
// first overlap or crossed item so that a failure prints it. Calls that open a modal window block,
// so a timer has to be started beforehand to answer it. Expected positions are counted in grid
// columns of 239.4 and rows of 119.7, with y growing downwards.
class TstGraphAdd : public QObject
{
    Q_OBJECT

private:
    // Declared before the fixture, so that even without cleanup() the members are destroyed in the
    // needed order: scene first, settings after it.
    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<SceneFixture> m_fixture;

    // Usable only between init() and cleanup(), since the fixture pointer is null outside a test.
    GraphScene *scene() const { return m_fixture->scene(); }
    // Puts an unconnected item exactly where the test wants it, without any search for a free
    // place. The tests use it both as the item to add after and as an obstacle.
    StubItem *source(const QString &label, const QPointF &centre)
    {
        auto *item = m_fixture->add(new StubItem(label, true));
        item->setCenter(centre);
        return item;
    }
    // The connection from `from` to `to` runs from the right side of one to the left side of
    // the other: the first other item it crosses, described; empty when it crosses none.
    QString crossedItem(Node *from, Node *to) const
    {
        // The line goes from edge to edge, not centre to centre, so the two end items' own boxes
        // do not get in its way.
        const QLineF line(QPointF(from->sceneBoundingRect().right(), from->center().y()),
                          QPointF(to->sceneBoundingRect().left(), to->center().y()));
        for (Node *other : scene()->nodes(false)) {
            if (other == from || other == to)
                continue;
            const QRectF box = other->sceneBoundingRect();
            // A line is tested against the four sides because QLineF only intersects lines. A
            // horizontal line is parallel to the top and bottom and is caught by the left or right
            // side instead.
            const QLineF edges[4] = {{box.topLeft(), box.topRight()},
                                     {box.topRight(), box.bottomRight()},
                                     {box.bottomRight(), box.bottomLeft()},
                                     {box.bottomLeft(), box.topLeft()}};
            for (const QLineF &edge : edges) {
                // Only a bounded intersection counts, where the point lies on both segments. An
                // unbounded one would report items that merely stand in the line's extension,
                // beyond either end.
                if (line.intersects(edge, nullptr) == QLineF::BoundedIntersection) {
                    return QStringLiteral("(%1, %2) crosses (%3, %4) %5x%6")
                        .arg(to->center().x())
                        .arg(to->center().y())
                        .arg(other->center().x())
                        .arg(other->center().y())
                        .arg(box.width())
                        .arg(box.height());
                }
            }
        }
        return QString();
    }
    // Builds the transform directly instead of through addTransform(), so the test picks the
    // centre and the current selection plays no part. The parameters are created for the upstream
    // item before the node wraps the transform, and the link is made last.
    TransformNode *step(Node *upstream, const QPointF &centre)
    {
        auto *t = new TestTransform();
        t->createParameters({upstream}, false);
        auto *item = m_fixture->add(new TransformNode(t));
        item->setCenter(centre);
        m_fixture->link(upstream, item);
        return item;
    }
    // The first two items whose boxes overlap, described; empty when no item covers another.
    QString coveredItem() const
    {
        const QList<Node *> all = scene()->nodes(false);
        for (int i = 0; i < all.size(); ++i) {
            // Starting at i + 1 looks at each pair once and keeps an item from being compared with
            // itself.
            for (int j = i + 1; j < all.size(); ++j) {
                Node *a = all.at(i);
                Node *b = all.at(j);
                // QRectF::intersects() is false for boxes that only share an edge, so items placed
                // flush against each other do not count as covering.
                if (a->sceneBoundingRect().intersects(b->sceneBoundingRect())) {
                    return QStringLiteral("%1 at (%2, %3) covers %4 at (%5, %6)")
                        .arg(a->label())
                        .arg(a->center().x())
                        .arg(a->center().y())
                        .arg(b->label())
                        .arg(b->center().x())
                        .arg(b->center().y());
                }
            }
        }
        return QString();
    }
    // An input at the origin and three transforms added one after the other, each after the
    // last, as from the transform pane: the row, null where an add failed.
    QList<Node *> addRow(const Transform &prototype)
    {
        auto *input = m_fixture->add(new InputNode(FormatDelimited, "/d/small.csv", {}, "small"));
        input->setCenter(QPointF(0, 0));
        QList<Node *> row{input};
        // Stops at the first failed add, because the next round would dereference the null. A full
        // row has four entries: the input at index 0 and the transforms at 1 to 3; a failed one
        // ends in null, which callers check with contains(nullptr).
        for (int i = 0; i < 3 && row.last(); ++i) {
            // A newly added item holds the selection, so it is cleared first to leave exactly one
            // selected item as the input of the next transform.
            scene()->clearSelection();
            row.last()->setSelected(true);
            row << scene()->addTransform(&prototype);
        }
        return row;
    }
    // Adds after `from` alone selected a chart ('c'), an output ('o') or a transform ('t'),
    // as the buttons do; false when nothing was added.
    bool addAfter(Node *from, QChar kind, const Transform &prototype)
    {
        // The count serves twice: it tells afterwards whether one item was added, and it makes the
        // output's path differ from one call to the next, such as /o/6.csv in a scene of six
        // items.
        const int before = scene()->nodes(false).size();
        scene()->clearSelection();
        from->setSelected(true);
        if (kind == QLatin1Char('c'))
            scene()->addChart();
        else if (kind == QLatin1Char('o'))
            scene()->addOutput(QStringLiteral("/o/%1.csv").arg(before), FormatDelimited);
        else
            scene()->addTransform(&prototype);
        // Exactly one item more is required, so a refused add gives false, and so would an add
        // that brought a second item along.
        return scene()->nodes(false).size() == before + 1;
    }
    QStringList aliases(int type) const
    {
        // Sorted from top to bottom, then left to right, so the result does not depend on the
        // order in which the scene lists its items. For inputs stacked in a column this is the
        // order in which they were given.
        QList<Node *> items = scene()->nodesOfType(type, false);
        sortByYThenX(items);
        QStringList result;
        for (Node *node : qAsConst(items))
            result << node->alias();
        return result;
    }
    static Connection *linkBetween(Node *from, Node *to)
    {
        const QList<Connection *> links = from->connections(0);
        for (Connection *link : links) {
            // The end of the link is compared, so direction matters: a link running from `to` to
            // `from` ends at `from` and is not returned.
            if (link->endNode() == to)
                return link;
        }
        return nullptr;
    }

    // Hands every modal window that opens to `act`, which must close it, until
    // stopAnswering(). Polls from the event loop, so it waits however long a window takes.
    QTimer *m_answerer = nullptr;
    void answerModals(const std::function<void(QWidget *)> &act)
    {
        // Drops an earlier timer first, so that two answerers never compete for the same window.
        stopAnswering();
        m_answerer = new QTimer(this);
        // An interval of 0 fires whenever the event loop has nothing else to do. A modal window
        // runs its own nested event loop, so the timer still fires while the test itself is
        // blocked in the call that opened the window.
        m_answerer->setInterval(0);
        // The lambda keeps its own copy of `act`, but whatever `act` captured by reference must
        // live until stopAnswering().
        connect(m_answerer, &QTimer::timeout, this, [act] {
            // Rounds without a modal window pass without effect, so the timer may be started long
            // before the window opens.
            if (QWidget *modal = QApplication::activeModalWidget())
                act(modal);
        });
        m_answerer->start();
    }
    void stopAnswering()
    {
        // Deleting the timer also ends its connection. With no timer running this deletes a null
        // pointer, so the function can be called at any time, as cleanup() does after every test.
        delete m_answerer;
        m_answerer = nullptr;
    }
    // Answers the folder dialogs in turn: an empty wildcard cancels, else the wildcard,
    // type and sub-folder box are set and OK pressed. The folder texts shown are recorded.
    void answerFolderDialogs(const QList<FolderSpec> &answers, const QList<int> &types)
    {
        // The list and the counter are shared pointers because the lambda is copied into a
        // std::function and then into the timer's connection: all copies must count on together,
        // and the list must outlive this call for the test to read it.
        auto shown = std::make_shared<QStringList>();
        auto next = std::make_shared<int>(0);
        answerModals([=](QWidget *modal) {
            auto *dialog = qobject_cast<InputFromFolderDialog *>(modal);
            // Another kind of window is closed without using up an answer, so the answers stay in
            // step with the folder dialogs.
            if (!dialog) {
                modal->close();
                return;
            }
            *shown << dialog->m_folderLineEdit->text() + QLatin1Char('|') +
                          dialog->m_filesMatchingLineEdit->text();
            const int i = (*next)++;
            // value() gives a default FolderSpec past the end of the list. Its wildcard is empty,
            // so a dialog more than expected is cancelled instead of leaving the test hanging.
            const FolderSpec answer = answers.value(i);
            if (answer.fileMatch.isEmpty()) {
                dialog->reject();
                return;
            }
            // An empty folder in the answer keeps the one the dialog proposed, which lets a test
            // check that the offered folder is taken over.
            if (!answer.folder.isEmpty())
                dialog->m_folderLineEdit->setText(answer.folder);
            dialog->m_filesMatchingLineEdit->setText(answer.fileMatch);
            dialog->m_recurseFolderCheckBox->setChecked(answer.recurse);
            // The entry is looked up by its format value, not by its place in the list. A missing
            // type means FormatDelimited, so tests that do not care about the type pass an empty
            // list.
            dialog->m_fileTypeCombo->setCurrentIndex(
                dialog->m_fileTypeCombo->findData(types.value(i, FormatDelimited)));
            dialog->accept();
        });
        m_shownFolders = shown;
    }
    // One entry per folder dialog of the latest answerFolderDialogs() call, as "folder|wildcard",
    // noted before the answer changes the fields. It therefore holds what the dialog proposed, and
    // its length tells how many dialogs were opened.
    std::shared_ptr<QStringList> m_shownFolders;

private slots:
    void init()
    {
        // Made before the fixture, so the scratch settings are already in place when the scene is
        // built.
        m_settings = std::make_unique<ScratchSettings>();
        m_fixture = std::make_unique<SceneFixture>();
        // Tests start with the grid off so that centres stay exactly as set; those about snapping
        // turn it on themselves.
        scene()->restoreSnapToGrid(false);
    }
    void cleanup()
    {
        // A failing QCOMPARE returns from the test at once, so withoutItemMakersNothingIsAdded()
        // may end with no makers installed. Putting them back here keeps that from spoiling the
        // tests after it.
        installItemMakers();
        // Covers the same early return for tests that started an answerer and failed before
        // stopping it.
        stopAnswering();
        m_fixture.reset();
        m_settings.reset();
    }

    void inputAliases_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expected");
        // The first file gets the plain name and each further one a number counted from 1,
        // although the folders differ.
        QTest::newRow("same name in three folders")
            << QStringList{"/a/data.csv", "/b/data.csv", "/c/data.csv"}
            << QStringList{"data", "data1", "data2"};
        QTest::newRow("up to the first dot")
            << QStringList{"/a/report.2024.csv"} << QStringList{"report"};
        // The name has 40 characters: 26 letters, 10 digits and 4 capitals. The first 30 are the
        // 26 letters and 0123.
        QTest::newRow("cut to 30 characters")
            << QStringList{"/a/abcdefghijklmnopqrstuvwxyz0123456789ABCD.csv"}
            << QStringList{"abcdefghijklmnopqrstuvwxyz0123"};
    }
    void inputAliases()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, expected);
        // The return value counts the inputs really added, here one for each path.
        QCOMPARE(scene()->addInputFiles(paths, QPointF()), paths.size());
        QCOMPARE(aliases(InputItemType), expected);
    }

    void inputsWithAliasMatchWholeAliasesInTheirCase_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("found");
        // The scene holds the aliases data and data1, so a search by prefix would find two here
        // instead of one.
        QTest::newRow("exact") << "data" << 1;
        QTest::newRow("other letter case") << "Data" << 0;
        QTest::newRow("part of an alias") << "dat" << 0;
        QTest::newRow("longer") << "data1x" << 0;
        // An empty alias must match nothing rather than act as a wildcard for every input.
        QTest::newRow("empty") << "" << 0;
    }
    void inputsWithAliasMatchWholeAliasesInTheirCase()
    {
        QFETCH(QString, alias);
        QFETCH(int, found);
        scene()->addInputFiles({"/a/data.csv", "/b/data.csv"}, QPointF());
        source("data", QPointF(600, 0)); // an item of another class with the same label
        // Makes sure the stub labelled data is counted neither as an input nor as an output before
        // the search by alias is tried.
        QCOMPARE(scene()->inputNodes(false).size(), 2);
        QCOMPARE(scene()->outputNodes(false).size(), 0);
        const QList<InputNode *> inputs = scene()->inputNodesWithAlias(alias);
        QCOMPARE(inputs.size(), found);
        if (found)
            QCOMPARE(inputs.first()->alias(), alias);
    }

    // The program's start installs the makers of the items the scene adds; without them the
    // scene adds no input, output or chart, and says nothing wrong.
    void withoutItemMakersNothingIsAdded()
    {
        setItemMakers(nullptr);
        Node *from = source("in", QPointF(0, 0));
        // Outputs and charts need one selected item. With it selected, the absence of the makers
        // is the only thing left that can stop them.
        from->setSelected(true);
        QCOMPARE(scene()->addInputFiles({"/a/data.csv"}, QPointF()), 0);
        scene()->addClipboardInput(QStringLiteral("a,b\n1,2\n"), QPointF());
        scene()->addOutput(QStringLiteral("/a/out.csv"), FormatDelimited);
        scene()->addChart();
        installItemMakers();
        QCOMPARE(scene()->nodes(false).size(), 1);
        // The same call with the same selection now succeeds, which shows that it was the makers
        // that were lacking before and not the selection.
        scene()->addChart();
        QCOMPARE(scene()->nodesOfType(ChartItemType, false).size(), 1);
    }

    void chartAliasesReuseFreedNames()
    {
        Node *from = source("in", QPointF(0, 0));
        for (int i = 0; i < 3; ++i) {
            // Each new chart takes the selection, so the source has to be selected again or the
            // next chart would not be added after it.
            scene()->clearSelection();
            from->setSelected(true);
            scene()->addChart();
        }
        QStringList names = aliases(ChartItemType);
        // Sorted by name because only the set of aliases matters here, not where the charts were
        // placed.
        names.sort();
        QCOMPARE(names, (QStringList{"chart", "chart1", "chart2"}));
        for (Node *chart : scene()->nodesOfType(ChartItemType, false)) {
            // Frees the middle name. With chart and chart2 left, the next chart must take the gap
            // and become chart1, not chart3.
            if (chart->alias() == QLatin1String("chart1"))
                chart->deleteWithConnections();
        }
        scene()->clearSelection();
        from->setSelected(true);
        scene()->addChart();
        // Asking for selected charts only finds the new one, since it alone holds the selection
        // after the add.
        QCOMPARE(scene()->nodesOfType(ChartItemType, true).value(0)->alias(),
                 QStringLiteral("chart1"));
    }

    void inputsGoBelowAndStackInAColumn()
    {
        QSignalSpy added(scene(), &GraphScene::nodesAdded);
        scene()->addInputFiles({"/x/first.csv"}, QPointF());
        QCOMPARE(scene()->nodes(false).first()->center(), QPointF(0, 0));
        scene()->addInputFiles({"/x/second.csv"}, QPointF());
        // QPointF() is (0, 0), where the first input already stands, so the second goes 239.4
        // lower, which is two grid rows.
        QCOMPARE(scene()->nodes(true).first()->center(), QPointF(0, 239.4));

        scene()->addInputFiles({"/x/a.csv", "/x/b.tsv", "/x/c.json"}, QPointF(500, 100));
        QList<Node *> dropped = scene()->nodes(true);
        QCOMPARE(dropped.size(), 3);
        // The files keep their order downwards from the given point: 100, then 100 + 239.4 =
        // 339.4, then 578.8. Sorting by y makes the check independent of the order in which the
        // scene lists them.
        sortByY(dropped);
        QCOMPARE(dropped.at(0)->center(), QPointF(500, 100));
        QCOMPARE(dropped.at(1)->center(), QPointF(500, 339.4));
        QCOMPARE(dropped.at(2)->center(), QPointF(500, 578.8));
        // The signal comes once for each call and not for each file: three calls added five
        // inputs.
        QCOMPARE(added.size(), 3);
    }

    void passedOverAndBlockedFilesAreReported_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("message");
        // A blocked file does not stop the ones after it. Both csv files are added, and the
        // message names only the blocked path.
        QTest::newRow("blocked among two others")
            << QStringList{"/x/a.csv", "/x/tool.exe", "/x/b.csv"} << 2
            << QStringLiteral("The files extensions of the following are blocked in "
                              "'Preferences>Input Extensions':\n/x/tool.exe");
        // Passed over silently: nothing is added and no warning is sent.
        QTest::newRow("output-only format") << QStringList{"/x/page.html"} << 0 << QString();
        // The sheet chooser itself says that the workbook is missing.
        QTest::newRow("missing workbook")
            << QStringList{"/x/book.xlsx", "/x/a.csv"} << 1 << QString();
    }
    void passedOverAndBlockedFilesAreReported()
    {
        QFETCH(QStringList, paths);
        QFETCH(int, added);
        QFETCH(QString, message);
        // Trouble can show in two ways, as this signal or as a message box. Both are recorded so
        // that each row can tell which one was used.
        QSignalSpy warnings(scene(), &GraphScene::showWarningMessage);
        QStringList boxes;
        // Without an answerer the box about the missing workbook would block addInputFiles() for
        // good.
        answerModals([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                boxes << box->text();
            modal->close();
        });
        QCOMPARE(scene()->addInputFiles(paths, QPointF()), added);
        stopAnswering();
        // One box for each xlsx path and none otherwise: 1 in the missing workbook row and 0 in
        // the other two.
        QCOMPARE(boxes.size(), paths.filter(".xlsx").size());
        QCOMPARE(scene()->nodes(false).size(), added);
        if (message.isEmpty()) {
            QCOMPARE(warnings.size(), 0);
        } else {
            QCOMPARE(warnings.size(), 1);
            QCOMPARE(warnings.first().first().toString(), message);
        }
    }

    void droppedFoldersGoThroughTheFolderDialog()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath("first");
        const QString second = dir.filePath("second");
        const QString third = dir.filePath("third");
        for (const QString &folder : {first, second, third})
            QVERIFY(QDir().mkpath(folder));
        // Mostly tab-separated files: the dialog proposes their wildcard.
        for (const char *name : {"a.tsv", "b.tsv", "c.csv"}) {
            // The files stay empty because the wildcard is proposed from their names. Two tsv
            // against one csv give *.tsv, while the empty second folder is offered with *.csv.
            QFile file(QDir(first).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        RecordingUndoHooks hooks;
        // The first is taken with the user's choices, the second cancelled: the third is
        // never offered.
        answerFolderDialogs({FolderSpec(QString(), "day*.txt", QString(), true), FolderSpec()},
                            {int(FormatFixedWidth)});
        QSignalSpy added(scene(), &GraphScene::nodesAdded);
        // Returns the number of inputs added: the first folder gives one, and cancelling the
        // second ends the run.
        QCOMPARE(scene()->addFolderInputs({first, second, third}, QPointF(300, 200)), 1);
        stopAnswering();
        // Two entries for three folders prove that no dialog was opened for the third.
        QCOMPARE(*m_shownFolders, (QStringList{first + "|*.tsv", second + "|*.csv"}));
        auto *input = dynamic_cast<InputNode *>(scene()->nodes(false).value(0));
        QVERIFY(input);
        QCOMPARE(scene()->nodes(false).size(), 1);
        QVERIFY(input->isFolder());
        // The folder comes from the drop because the answer left it empty, the wildcard and the
        // sub-folder flag come from the dialog, and the sheet pattern is "*" although nobody typed
        // one.
        QCOMPARE(input->folderSpec(), FolderSpec(first, "day*.txt", "*", true));
        QCOMPARE(input->fileType(), int(FormatFixedWidth));
        QCOMPARE(input->alias(), QStringLiteral("first"));
        QCOMPARE(input->center(), QPointF(300, 200));
        QVERIFY(input->isSelected());
        QCOMPARE(added.size(), 1);
        // The caller opens the step around the whole drop.
        QVERIFY(hooks.steps.isEmpty());

        // Cancelling the only folder adds nothing and reports nothing.
        QSignalSpy warnings(scene(), &GraphScene::showWarningMessage);
        answerFolderDialogs({FolderSpec()}, {});
        QCOMPARE(scene()->addFolderInputs({third}, QPointF()), 0);
        QCOMPARE(scene()->nodes(false).size(), 1);
        // Still the one signal from the first drop: a cancelled drop must not announce an empty
        // list of items.
        QCOMPARE(added.size(), 1);
        QCOMPARE(warnings.size(), 0);
    }

    void addFolderInputIsOneStepAfterOk()
    {
        QTemporaryDir dir;
        RecordingUndoHooks hooks;
        answerFolderDialogs({FolderSpec()}, {});
        scene()->addFolderInput(dir.path());
        QVERIFY(scene()->nodes(false).isEmpty());
        // The undo step may only be opened once OK is pressed, otherwise cancelling would leave an
        // empty step behind.
        QVERIFY(hooks.steps.isEmpty());

        // The folder typed in the dialog counts, not the one the dialog started with.
        const QString other = dir.filePath("sales");
        QVERIFY(QDir().mkpath(other));
        answerFolderDialogs({FolderSpec(other, "*.csv", QString(), false)}, {});
        scene()->addFolderInput(dir.path());
        // Unlike addFolderInputs(), which leaves this to its caller, this call opens and finishes
        // its own step.
        QCOMPARE(hooks.steps, QStringList{"add folder"});
        QCOMPARE(hooks.finished, 1);
        auto *input = dynamic_cast<InputNode *>(scene()->nodes(false).value(0));
        QVERIFY(input);
        QCOMPARE(input->folderSpec().folder, other);
        QCOMPARE(input->folderSpec().sheetMatch, QStringLiteral("*"));
        // The alias follows the folder accepted in the dialog, here sales, and not the temporary
        // folder it was opened with.
        QCOMPARE(input->alias(), QStringLiteral("sales"));
    }

    void folderInputReadsFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("wildcard");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("reads");
        QTest::newRow("in the folder") << "sales"
                                       << "*.csv" << false << "sales/a.csv" << true;
        // Letter case is ignored for the file name only; a row further down shows that the
        // folder's own name must match exactly.
        QTest::newRow("name case ignored as the listing does")
            << "sales"
            << "*.csv" << false << "sales/A.CSV" << true;
        QTest::newRow("other wildcard") << "sales"
                                        << "*.tsv" << false << "sales/a.csv" << false;
        QTest::newRow("sub-folder, searched") << "sales"
                                              << "*" << true << "sales/in/a.csv" << true;
        QTest::newRow("sub-folder, not searched") << "sales"
                                                  << "*" << false << "sales/in/a.csv" << false;
        // The path /sales2/a.csv begins with the text /sales, so comparing plain prefixes without
        // a separator would wrongly accept it.
        QTest::newRow("sibling with the folder's name as prefix")
            << "sales"
            << "*" << true << "sales2/a.csv" << false;
        QTest::newRow("folder name in other case") << "sales"
                                                   << "*" << true << "Sales/a.csv" << false;
        QTest::newRow("parent folder") << "sales/in"
                                       << "*" << true << "sales/a.csv" << false;
        QTest::newRow("trailing separator") << "sales/"
                                            << "*.csv" << false << "sales/a.csv" << true;
        // The input names the link while the path names the real folder, so the two match only
        // when the link is resolved.
        QTest::newRow("through a link to the folder") << "link"
                                                      << "*.csv" << false << "sales/a.csv" << true;
    }
    void folderInputReadsFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, wildcard);
        QFETCH(bool, recurse);
        QFETCH(QString, file);
        QFETCH(bool, reads);
        QTemporaryDir dir;
        // Only the folders and the link are made, none of the files asked about. The answer must
        // come from the path and the input's folder settings, not from a listing.
        QVERIFY(QDir(dir.path()).mkpath("sales/in"));
        QVERIFY(QDir(dir.path()).mkpath("sales2"));
        QVERIFY(QFile::link(dir.filePath("sales"), dir.filePath("link")));
        auto *input = new InputNode(FormatDelimited,
                                    FolderSpec(dir.filePath(folder), wildcard, QString(), recurse),
                                    QStringLiteral("folder"));
        m_fixture->add(input);
        const QString path = dir.filePath(file);
        QCOMPARE(scene()->isFolderInputFile(path), reads);
        // Comparing the result with `input` and then with `reads` covers both cases: the exact
        // input must come back when it reads the file, and anything else, null included, when it
        // does not.
        QCOMPARE(scene()->folderInputReading(path) == input, reads);
        // A folder input never counts as reading one file.
        QVERIFY(!scene()->isInputFile(path));
    }

    void clipboardInputSniffsItsFormat()
    {
        // The caller names no format. The text is a JSON array, and the input must find that out
        // from the content alone.
        scene()->addClipboardInput(QStringLiteral("[{\"a\": 1}]"), QPointF());
        auto *input = dynamic_cast<InputNode *>(scene()->nodes(false).value(0));
        QVERIFY(input);
        QVERIFY(input->isClipboard());
        QCOMPARE(input->fileType(), int(FormatJson));
        QVERIFY(input->isSelected());
    }

    void outputFollowsTheOneSelectedItem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("sheet");
        // Only the two Excel formats get a sheet name; for a delimited file it stays empty.
        QTest::newRow("delimited") << "/o/out.csv" << int(FormatDelimited) << QString();
        QTest::newRow("xlsx") << "/o/out.xlsx" << int(FormatExcelXlsx) << "Quarrow";
        QTest::newRow("xls") << "/o/out.xls" << int(FormatExcelXls) << "Quarrow";
    }
    void outputFollowsTheOneSelectedItem()
    {
        QFETCH(QString, path);
        QFETCH(int, format);
        QFETCH(QString, sheet);
        RecordingUndoHooks hooks;
        Node *from = source("in", QPointF(0, 0));
        from->setSelected(true);
        scene()->addOutput(path, format);
        // value(0) gives null when nothing is selected, so a failed add ends at the QVERIFY below
        // instead of in a crash. It also shows that the new output took the selection.
        auto *output = dynamic_cast<OutputNode *>(scene()->nodes(true).value(0));
        QVERIFY(output);
        QCOMPARE(output->sheet(), sheet);
        QCOMPARE(output->alias(), QStringLiteral("out"));
        // One column to the right of the selected item, in the same row.
        QCOMPARE(output->center(), QPointF(239.4, 0));
        QVERIFY(linkBetween(from, output));
        QCOMPARE(hooks.steps, QStringList{"add output"});
    }

    void outputNeedsExactlyOneSelectedItem()
    {
        RecordingUndoHooks hooks;
        // Two selected items are ambiguous for an output or a chart, so both calls must do
        // nothing, and must do so before an undo step is opened.
        source("a", QPointF(0, 0))->setSelected(true);
        source("b", QPointF(0, 240))->setSelected(true);
        scene()->addOutput("/o/out.csv", FormatDelimited);
        scene()->addChart();
        QCOMPARE(scene()->nodes(false).size(), 2);
        QVERIFY(hooks.steps.isEmpty());
    }

    void noteArrowPointsAtThePoint_data()
    {
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("none") << int(ArrowNone) << QPointF(1000, 1000);
        // The note stands on the side away from its arrow: pointing up it sits one row below the
        // point, 1000 + 119.7, and pointing right it sits one column to the left, 1000 - 239.4 =
        // 760.6.
        QTest::newRow("up") << int(ArrowUp) << QPointF(1000, 1119.7);
        QTest::newRow("right") << int(ArrowRight) << QPointF(760.6, 1000);
        QTest::newRow("down") << int(ArrowDown) << QPointF(1000, 880.3);
        QTest::newRow("left") << int(ArrowLeft) << QPointF(1239.4, 1000);
    }
    void noteArrowPointsAtThePoint()
    {
        QFETCH(int, arrow);
        QFETCH(QPointF, centre);
        RecordingUndoHooks hooks;
        QSignalSpy run(scene(), &GraphScene::nodesAdded);
        NoteNode *note = scene()->addNote(QPointF(1000, 1000), arrow);
        QCOMPARE(note->center(), centre);
        QCOMPARE(note->arrow(), arrow);
        QVERIFY(note->isSelected());
        QCOMPARE(hooks.steps, QStringList{"add note"});
        QCOMPARE(run.size(), 1);
    }

    void noteOnAnItemMovesBesideIt_data()
    {
        QTest::addColumn<bool>("inputItem");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QPointF>("centre");
        // The side depends on the item's kind: beside an input the note goes one column left,
        // above a transform it goes one row up.
        QTest::newRow("input: left of it, pointing right")
            << true << int(ArrowRight) << QPointF(-239.4, 0);
        QTest::newRow("transform: above it, pointing down")
            << false << int(ArrowDown) << QPointF(239.4, -119.7);
    }
    void noteOnAnItemMovesBesideIt()
    {
        QFETCH(bool, inputItem);
        QFETCH(int, arrow);
        QFETCH(QPointF, centre);
        Node *in = source("in", QPointF(0, 0));
        Node *covered = inputItem ? in : step(in, QPointF(239.4, 0));
        // No arrow is asked for, yet one is expected: a note dropped on an item is moved off it
        // and given an arrow pointing back at it.
        NoteNode *note = scene()->addNote(covered->center(), ArrowNone);
        QCOMPARE(note->arrow(), arrow);
        QCOMPARE(note->center(), centre);
    }

    void refusalTexts_data()
    {
        QTest::addColumn<int>("minInputs");
        QTest::addColumn<int>("maxInputs");
        QTest::addColumn<bool>("withTransform");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("expected");
        // The wording follows the scene as well as the limits: Transform items are only suggested
        // once the scene has one, which this row and the next compare.
        QTest::newRow("two needed, one input, no transforms")
            << 2 << 2 << false << "input"
            << "Selected: 1 Input.\nTo add a 'Concat Rows' transform you need to first select "
               "just 2 Input items in the Center pane.";
        QTest::newRow("two needed, one input, with a transform")
            << 2 << 2 << true << "input"
            << "Selected: 1 Input.\nTo add a 'Concat Rows' transform you need to first select "
               "just 2 Input or Transform items in the Center pane.";
        // The note is selected but the text still says that no items are, because notes are left
        // out of the count.
        QTest::newRow("note blocks, nothing counted")
            << 1 << 1 << false << "note"
            << "No items selected.\nTo add a 'Concat Rows' transform you need to first select "
               "just 1 Input item in the Center pane.";
        // One input is what this transform needs, yet the note selected with it blocks the add.
        // Connection is offered as well here, as the transform takes a single input and the scene
        // has a transform.
        QTest::newRow("note with an input")
            << 1 << 1 << true << "input+note"
            << "Selected: 1 Input.\nTo add a 'Concat Rows' transform you need to first select "
               "just 1 Input, Transform or Connection item in the Center pane.";
        // 2147483647 is the largest 32-bit int. As the upper limit it turns the wording into "at
        // least 2" instead of a range.
        QTest::newRow("at least two")
            << 2 << 2147483647 << false << "none"
            << "No items selected.\nTo add a 'Concat Rows' transform you need to first select "
               "at least 2 Input items in the Center pane.";
        // The output is counted in the first sentence although it is not among the items the
        // second one asks for.
        QTest::newRow("range, output selected")
            << 1 << 3 << true << "output"
            << "Selected: 1 Output.\nTo add a 'Concat Rows' transform you need to first select "
               "1 to 3 Input or Transform items in the Center pane.";
    }
    void refusalTexts()
    {
        QFETCH(int, minInputs);
        QFETCH(int, maxInputs);
        QFETCH(bool, withTransform);
        QFETCH(QString, selection);
        QFETCH(QString, expected);
        RecordingUndoHooks hooks;
        Node *in = source("in", QPointF(0, 0));
        if (withTransform)
            step(in, QPointF(239.4, 0));
        if (selection.contains(QLatin1String("input")))
            in->setSelected(true);
        // addNote() selects the note it adds, and the input is selected again after it so that the
        // combined case really has both.
        if (selection.contains(QLatin1String("note")))
            scene()->addNote(QPointF(0, 500), ArrowNone)->setSelected(true);
        if (selection == QLatin1String("input+note"))
            in->setSelected(true);
        if (selection == QLatin1String("output")) {
            auto *out = m_fixture->add(new OutputNode(FormatDelimited, "/o/x.csv", QString(), "x"));
            out->setSelected(true);
        }
        const int before = scene()->nodes(false).size();
        // Setting up the note records a step of its own, which must not be taken for one of the
        // refused transform. The warnings are watched from here on for the same reason.
        hooks.steps.clear();
        QSignalSpy warnings(scene(), &GraphScene::showWarningMessage);
        TestTransform prototype(QStringLiteral("Concat Rows"), CategoryRow, minInputs, maxInputs);
        // A refusal gives null, one warning, no new item and no undo step.
        QVERIFY(!scene()->addTransform(&prototype));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first().first().toString(), expected);
        QCOMPARE(scene()->nodes(false).size(), before);
        QVERIFY(hooks.steps.isEmpty());
    }

    void transformAfterTheSelection()
    {
        RecordingUndoHooks hooks;
        QSignalSpy named(scene(), &GraphScene::transformNodeAddedByUser);
        Node *a = source("a", QPointF(0, 0));
        Node *b = source("b", QPointF(0, 239.4));
        a->setSelected(true);
        b->setSelected(true);
        TestTransform prototype(QStringLiteral("Stack"), CategoryMerge, 2, 2);
        TransformNode *item = scene()->addTransform(&prototype);
        QVERIFY(item);
        // One column right of the inputs and halfway between their rows: (0 + 239.4) / 2 = 119.7.
        QCOMPARE(item->center(), QPointF(239.4, 119.7));
        // The order of the inputs counts as well, so a must come before b.
        QCOMPARE(item->upstreamNodes(true), (QList<Node *>{a, b}));
        QCOMPARE(scene()->nodes(true), QList<Node *>{item});
        QCOMPARE(hooks.steps, QStringList{"add 'Stack'"});
        QCOMPARE(named.size(), 1);
    }

    void insertIntoAConnection_data()
    {
        QTest::addColumn<bool>("spotTaken");
        QTest::newRow("free spot") << false;
        QTest::newRow("taken spot shifts the items below") << true;
    }
    void insertIntoAConnection()
    {
        QFETCH(bool, spotTaken);
        Node *in = source("in", QPointF(0, 0));
        // With the end item at 478.8 the column between is empty. At 239.4 the end item itself
        // stands where the new one has to go.
        const double endX = spotTaken ? 239.4 : 478.8;
        TransformNode *end = step(in, QPointF(endX, 0));
        auto *out = m_fixture->add(new OutputNode(FormatDelimited, "/o/x.csv", QString(), "x"));
        out->setCenter(QPointF(endX + 239.4, 0));
        m_fixture->link(end, out);
        // Placed one row below the output, at y = 119.7 and pointing up at it, to show that notes
        // beside shifted items travel with them.
        NoteNode *note = scene()->addNote(QPointF(endX + 239.4, 0), ArrowUp);
        scene()->clearSelection();
        // The connection alone is selected, which makes addTransform() insert into it rather than
        // add after an item.
        linkBetween(in, end)->setSelected(true);

        TestTransform prototype;
        TransformNode *item = scene()->addTransform(&prototype);
        QVERIFY(item);
        QCOMPARE(item->upstreamNodes(false), QList<Node *>{in});
        QCOMPARE(end->upstreamNodes(false), QList<Node *>{item});
        // The old link must be gone. If it stayed next to the two new ones, the end item would be
        // fed by the input directly as well.
        QVERIFY(!linkBetween(in, end));
        QCOMPARE(item->center(), QPointF(239.4, 0));
        // In the taken case everything from the end item on moves one column: end from 239.4 to
        // 478.8, output and note from 478.8 to 718.2.
        const double shift = spotTaken ? 239.4 : 0;
        QCOMPARE(end->center(), QPointF(endX + shift, 0));
        QCOMPARE(out->center(), QPointF(endX + 239.4 + shift, 0));
        QCOMPARE(note->center(), QPointF(endX + 239.4 + shift, 119.7));
        // The end item now reads from the inserted transform, so it has to stand as to do.
        QCOMPARE(end->status(), int(StatusToDo));
    }

    void freePlaceSearch_data()
    {
        QTest::addColumn<int>("blockers");
        QTest::addColumn<QPointF>("expected");
        // The item is already in the scene when it is placed, so keeping its point shows that it
        // does not count as its own obstacle.
        QTest::newRow("empty scene keeps the point") << 0 << QPointF(0, 0);
        QTest::newRow("taken point: one row below") << 1 << QPointF(0, 119.7);
        // With the point and the rows below and above it taken, the search goes one column right
        // and starts again at the original row.
        QTest::newRow("column full: next column") << 3 << QPointF(239.4, 0);
    }
    void freePlaceSearch()
    {
        QFETCH(int, blockers);
        QFETCH(QPointF, expected);
        // Blockers at 0, 119.7 and -119.7 fill the searched column from top to bottom.
        const QList<double> heights{0, 119.7, -119.7};
        for (int i = 0; i < blockers; ++i)
            source(QStringLiteral("b%1").arg(i), QPointF(0, heights.at(i)));
        auto *item = m_fixture->add(new StubItem("new", true));
        item->setCenter(QPointF(0, 0));
        scene()->placeInFreeSpace(item, {});
        QCOMPARE(item->center(), expected);
    }

    void freePlaceKeepsConnectionsOffItems_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<QPointF>("expected");
        // The free point right of the blocker would put the line from the source through it.
        QTest::newRow("without a source the free point") << false << QPointF(478.8, 0);
        // Two rows down, the line passes the blocker's column at half that height, y = 119.7, and
        // clears it. One row down it would pass at 59.85, which is not far enough off.
        QTest::newRow("with a source the next free point whose line is clear")
            << true << QPointF(478.8, 239.4);
    }
    void freePlaceKeepsConnectionsOffItems()
    {
        QFETCH(bool, withSource);
        QFETCH(QPointF, expected);
        Node *from = source("from", QPointF(0, 0));
        source("blocker", QPointF(239.4, 0));
        auto *item = m_fixture->add(new StubItem("new", true));
        item->setCenter(QPointF(478.8, 0));
        // The last argument names the items the new one will be connected from. Without it the
        // search has no lines to keep clear and looks only for a free place.
        scene()->placeInFreeSpace(item, {}, withSource ? QList<Node *>{from} : QList<Node *>());
        QCOMPARE(item->center(), expected);
    }

    // Transforms added one after the other to the same item, as from the transform pane,
    // with or without an output after each, and a side branch off the middle of a chain.
    // Each new item goes beside its siblings, never further right than one column past its
    // branch, on a free place whose connection crosses no other item.
    void newTransformsStayBesideTheirSiblings_data()
    {
        QTest::addColumn<int>("branches");
        QTest::addColumn<bool>("outputs");
        QTest::addColumn<bool>("chain");
        for (int n = 1; n <= 5; ++n) {
            QTest::addRow("%d branches", n) << n << false << false;
            QTest::addRow("%d branches with outputs", n) << n << true << false;
        }
        QTest::newRow("side branch of a chain") << 1 << false << true;
        QTest::newRow("side branch of a chain with an output") << 1 << true << true;
    }
    void newTransformsStayBesideTheirSiblings()
    {
        QFETCH(int, branches);
        QFETCH(bool, outputs);
        QFETCH(bool, chain);
        auto *input = m_fixture->add(new InputNode(FormatDelimited, "/d/small.csv", {}, "small"));
        // The input is deliberately off the grid, so columns have to be counted from the parent
        // and not from the origin.
        input->setCenter(QPointF(-90, 0));
        TestTransform prototype;
        // Hides the member of the same name: this one returns the new transform and, when asked,
        // hangs an output on it so that the next column fills up too.
        const auto addAfter = [&](Node *from) {
            scene()->clearSelection();
            from->setSelected(true);
            TransformNode *item = scene()->addTransform(&prototype);
            if (item && outputs) {
                scene()->clearSelection();
                item->setSelected(true);
                scene()->addOutput(QStringLiteral("/o/%1.csv").arg(item->id()), FormatDelimited);
            }
            return item;
        };
        Node *parent = input;
        if (chain) {
            parent = addAfter(input);
            // Gives the parent a child before the loop, so that the branch added later has to find
            // room beside an existing chain.
            QVERIFY(addAfter(parent));
        }
        for (int i = 0; i < branches; ++i) {
            // The furthest centre in the parent's branch, measured before the add so that the new
            // item cannot raise its own limit. It starts from the parent, which covers a parent
            // with nothing after it.
            double branchRight = parent->center().x();
            for (Node *node : parent->downstreamClosure(false))
                branchRight = std::max(branchRight, node->center().x());
            TransformNode *item = addAfter(parent);
            QVERIFY(item);
            const QPointF at = item->center();
            // For the first branch the limit is -90 + 239.4 = 149.4; the 0.01 only absorbs
            // rounding.
            QVERIFY2(at.x() <= branchRight + 239.4 + 0.01, qPrintable(QString::number(at.x())));
            QVERIFY(!scene()->overlapsOtherNode(item, {}));
            const QString crossed = crossedItem(parent, item);
            QVERIFY2(crossed.isEmpty(), qPrintable(crossed));
            // A sibling of transforms straight after the input stays in their column.
            if (!chain)
                QCOMPARE(at.x(), parent->center().x() + 239.4);
        }
    }

    // An output or chart added to an item whose next column is taken goes beside what is
    // there, within one column past it, where its connection crosses no other item.
    void newOutputsStayBesideTheirSiblings_data()
    {
        QTest::addColumn<bool>("chart");
        QTest::addColumn<int>("taken");
        // Fills the next column step by step: first the source's own row, then the row below, then
        // the row above.
        for (int taken = 1; taken <= 3; ++taken) {
            QTest::addRow("output, %d taken", taken) << false << taken;
            QTest::addRow("chart, %d taken", taken) << true << taken;
        }
    }
    void newOutputsStayBesideTheirSiblings()
    {
        QFETCH(bool, chart);
        QFETCH(int, taken);
        Node *from = source("from", QPointF(0, 0));
        // The next column holds items at the row of `from` and around it; one further right.
        const QList<double> rows{0, 119.7, -119.7};
        for (int i = 0; i < taken; ++i)
            step(from, QPointF(239.4, rows.at(i)));
        source("beyond", QPointF(478.8, 0));
        scene()->clearSelection();
        from->setSelected(true);
        if (chart)
            scene()->addChart();
        else
            scene()->addOutput(QStringLiteral("/o/out.csv"), FormatDelimited);
        const QList<Node *> added = from->downstreamNodes(false);
        // The transforms of the setup are downstream of `from` too. The newest is taken as the
        // last one, and the type check that follows catches a wrong pick.
        Node *item = added.isEmpty() ? nullptr : added.last();
        QVERIFY(item && item->type() == (chart ? ChartItemType : OutputItemType));
        const QPointF at = item->center();
        // 478.8 is the column of the item named beyond, so the new one may stand in the next
        // column or in that one, but no further right.
        QVERIFY2(at.x() <= 478.8 + 0.01, qPrintable(QString::number(at.x())));
        QVERIFY(!scene()->overlapsOtherNode(item, {}));
        const QString crossed = crossedItem(from, item);
        QVERIFY2(crossed.isEmpty(), qPrintable(crossed));
    }

    // A connection crossing an item lies below it, also after either end was selected: a click
    // on the item's centre finds the item.
    void connectionsLieBelowItems()
    {
        Node *from = source("from", QPointF(0, 0));
        Node *blocker = source("blocker", QPointF(239.4, 0));
        TransformNode *to = step(from, QPointF(478.8, 0));
        // The null stands for nothing selected. Both ends are then tried in turn, since selecting
        // an item could change how its connections are stacked.
        for (Node *selected : QList<Node *>{nullptr, from, to}) {
            scene()->clearSelection();
            if (selected)
                selected->setSelected(true);
            // itemAt() returns the topmost item at the point. The link runs from (0, 0) to (478.8,
            // 0) straight through the blocker's centre, so it would be returned here if it lay on
            // top.
            QCOMPARE(scene()->itemAt(blocker->center(), QTransform()),
                     static_cast<QGraphicsItem *>(blocker));
        }
    }

    void snapping_data()
    {
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("near a grid point") << QPointF(240, 120) << QPointF(239.4, 119.7);
        // Only 0.1 off the grid point, which counts as being on it, so the item is not nudged.
        QTest::newRow("within tolerance stays") << QPointF(239.5, 119.8) << QPointF(239.5, 119.8);
        // Exactly half a cell below zero, -0.5 in both directions, goes up to 0 and not to -1. The
        // next row has +0.5, which goes up to 1.
        QTest::newRow("halves round up, negative") << QPointF(-119.7, -59.85) << QPointF(0, 0);
        QTest::newRow("halves round up, positive")
            << QPointF(119.7, 59.85) << QPointF(239.4, 119.7);
    }
    void snapping()
    {
        QFETCH(QPointF, centre);
        QFETCH(QPointF, expected);
        auto *item = source("x", centre);
        scene()->snapNode(item);
        // Far tighter than the 0.1 of the row that must stay put, so a needless nudge there would
        // be noticed.
        QVERIFY(std::abs(item->center().x() - expected.x()) < 1e-9);
        QVERIFY(std::abs(item->center().y() - expected.y()) < 1e-9);
    }

    // Items that round to one grid point: the one the snap brought there goes on to the
    // nearest free grid point (on equal distance below before above, right before left); an
    // item already on the point stays.
    void snappingNeverLeavesAnItemOnAnother_data()
    {
        QTest::addColumn<QList<QPointF>>("centres");
        // Indexes into the centres, in the order in which the items are handed to snapNodes().
        // Items left out still take up their places.
        QTest::addColumn<QList<int>>("given");
        QTest::addColumn<QList<QPointF>>("expected");
        const double c = 239.4;
        const double r = 119.7;
        QTest::newRow("snapped alone onto an item")
            << QList<QPointF>{{0, 0}, {3, 3}} << QList<int>{1} << QList<QPointF>{{0, 0}, {0, r}};
        QTest::newRow("below taken, above")
            << QList<QPointF>{{0, 0}, {0, r}, {3, 3}} << QList<int>{2}
            << QList<QPointF>{{0, 0}, {0, r}, {0, -r}};
        // Two rows down and one column right are both 239.4 away; below is tried first.
        QTest::newRow("rows next to it taken, two rows below")
            << QList<QPointF>{{0, 0}, {0, r}, {0, -r}, {3, 3}} << QList<int>{3}
            << QList<QPointF>{{0, 0}, {0, r}, {0, -r}, {0, 2 * r}};
        QTest::newRow("the column taken, a column right")
            << QList<QPointF>{{0, 0}, {0, r}, {0, -r}, {0, 2 * r}, {0, -2 * r}, {3, 3}}
            << QList<int>{5}
            << QList<QPointF>{{0, 0}, {0, r}, {0, -r}, {0, 2 * r}, {0, -2 * r}, {c, 0}};
        // Both round to (0, 0). The second ends there and the first one row below, so neither is
        // lost under the other.
        QTest::newRow("both snapped onto one point, the first moves on")
            << QList<QPointF>{{5, -4}, {-3, 2}} << QList<int>{0, 1}
            << QList<QPointF>{{0, r}, {0, 0}};
        QTest::newRow("the one on the point stays, whatever the order")
            << QList<QPointF>{{0, 0}, {3, 3}} << QList<int>{0, 1} << QList<QPointF>{{0, 0}, {0, r}};
        // Side by side 180 apart: no overlap before, one grid point after rounding.
        QTest::newRow("side by side less than a column apart")
            << QList<QPointF>{{125, 0}, {310, 0}} << QList<int>{0, 1}
            << QList<QPointF>{{c, r}, {c, 0}};
        // 65 / 119.7 = 0.54 and 160 / 119.7 = 1.34 both round to row 1, so the first goes on to
        // row 2.
        QTest::newRow("one above the other less than a row apart")
            << QList<QPointF>{{0, 65}, {0, 160}} << QList<int>{0, 1}
            << QList<QPointF>{{0, 2 * r}, {0, r}};
    }
    void snappingNeverLeavesAnItemOnAnother()
    {
        QFETCH(QList<QPointF>, centres);
        QFETCH(QList<int>, given);
        QFETCH(QList<QPointF>, expected);
        QList<Node *> items;
        for (const QPointF &centre : centres)
            items << source(QString::number(items.size()), centre);
        QList<Node *> toSnap;
        for (int i : given)
            toSnap << items.at(i);
        const QList<Node *> moved = scene()->snapNodes(toSnap);
        for (int i = 0; i < items.size(); ++i) {
            const QPointF at = items.at(i)->center();
            QVERIFY2(
                QLineF(at, expected.at(i)).length() < 1e-9,
                qPrintable(QStringLiteral("item %1 at (%2, %3)").arg(i).arg(at.x()).arg(at.y())));
            // The returned list must hold exactly the items whose centre changed. One that was
            // handed in but stayed, or that only stood in the way, must not be in it.
            QCOMPARE(moved.contains(items.at(i)), centres.at(i) != expected.at(i));
        }
        QCOMPARE(coveredItem(), QString());
    }

    // A note snapped over an item stays where it snapped, and the item stays too: notes
    // neither move nor move items out of their way.
    void snappingMovesNoteAndNoItemForANote()
    {
        Node *item = source("x", QPointF(0, 0));
        NoteNode *note = scene()->addNote(QPointF(0, 0), ArrowLeft);
        // Moved onto the item by hand, because addNote() would have placed it beside. The point
        // (40, 10) rounds to (0, 0), where the item already stands.
        note->setCenter(QPointF(40, 10));
        scene()->snapNodes({note, item});
        QCOMPARE(item->center(), QPointF(0, 0));
        QCOMPARE(note->center(), QPointF(0, 0));
    }

    void snapToGridOnSnapsEverythingOffMovesNothing()
    {
        Node *item = source("x", QPointF(100, 50));
        scene()->setSnapToGrid(false);
        QCOMPARE(item->center(), QPointF(100, 50));
        scene()->setSnapToGrid(true);
        // Turning the grid on snaps what is already there: 100 / 239.4 and 50 / 119.7 are both
        // 0.42 and round to 0.
        QCOMPARE(item->center(), QPointF(0, 0));
    }

    void notesAreSavedAndReadBack()
    {
        NoteNode *note = scene()->addNote(QPointF(500, 300), ArrowLeft);
        note->setComment(QStringLiteral("Check totals"));
        note->setColor(NoteNode::noteColors().at(1).second);
        // Goes the full way from scene to text, to bytes, to a parsed document and into a second
        // scene, so the writer and the reader are checked against each other.
        const QString text = documentText(scene(), QString(), QString(), false, BatchSettings());
        QDomDocument document;
        QString error;
        QVERIFY2(parseDocument(text.toUtf8(), document, error), qPrintable(error));
        GraphScene copy;
        DocumentReadResult result;
        domToScene(document, QString(), &copy, result);
        auto *read = dynamic_cast<NoteNode *>(copy.nodes(false).value(0));
        QVERIFY(read);
        QCOMPARE(read->comment(), QStringLiteral("Check totals"));
        QCOMPARE(read->arrow(), int(ArrowLeft));
        // Written out as numbers instead of taken from noteColors() again, so that a changed
        // palette entry is noticed as well.
        QCOMPARE(read->color(), QColor(0xFF, 0xFF, 0xB3));
        QCOMPARE(read->pos(), note->pos());
        QCOMPARE(read->status(), int(StatusDone));
    }

    // A chart, an output and a transform added one after the other from the middle item of a
    // row, in each order, with the grid off and on: each goes to a free place, no item is
    // moved, and no two items overlap.
    void addedFromTheMiddleOfARow_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("grid");
        for (const bool grid : {false, true}) {
            // The six orders of one chart, one output and one transform, and then three of the
            // same kind, which compete for the same places.
            for (const char *order : {"cot", "cto", "oct", "otc", "tco", "toc", "ccc", "ttt"})
                QTest::addRow("%s%s", order, grid ? ", grid on" : "") << QString(order) << grid;
        }
    }
    void addedFromTheMiddleOfARow()
    {
        QFETCH(QString, order);
        QFETCH(bool, grid);
        // Set before the row is built, so that the row itself is placed under the same grid
        // setting as the later adds.
        scene()->restoreSnapToGrid(grid);
        TestTransform prototype;
        const QList<Node *> row = addRow(prototype);
        QVERIFY(!row.contains(nullptr));
        scene()->clearSelection();
        row.last()->setSelected(true);
        // An output and a chart after the last transform crowd the right end, so items added from
        // the middle cannot simply run on in that direction.
        scene()->addOutput(QStringLiteral("/o/last.csv"), FormatDelimited);
        scene()->clearSelection();
        row.last()->setSelected(true);
        scene()->addChart();
        QHash<Node *, QPointF> before;
        for (Node *node : scene()->nodes(false))
            before.insert(node, node->center());
        // Index 0 is the input, so this is the second of the three transforms.
        Node *middle = row.at(2);
        for (const QChar kind : order) {
            QVERIFY(addAfter(middle, kind, prototype));
        }
        const QList<Node *> all = scene()->nodes(false);
        // The row of four, its output and its chart make six, and three more come from the order,
        // so nine in all.
        QCOMPARE(all.size(), before.size() + order.size());
        // Compared with the centres noted before the adds, so an item that was pushed aside to
        // make room is caught even if nothing overlaps.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(it.key()->center(), it.value());
        for (Node *node : all) {
            const QList<Node *> hits = scene()->collidingNodes(node);
            if (!hits.isEmpty()) {
                QFAIL(qPrintable(QStringLiteral("%1 at (%2, %3) covers %4 at (%5, %6)")
                                     .arg(node->label())
                                     .arg(node->center().x())
                                     .arg(node->center().y())
                                     .arg(hits.first()->label())
                                     .arg(hits.first()->center().x())
                                     .arg(hits.first()->center().y())));
            }
        }
    }

    // The same row with its items closer than a grid column, as a user may leave them with
    // the grid off: the Total and the Calculate round to one grid point when the grid comes
    // on, or when the Calculate is dragged onto the Total with the grid on. Neither road
    // leaves one on the other (a dragged Calculate moves on, the Total stays), and the adds
    // from the middle that follow (a transform snaps every item) move and cover nothing.
    void addedFromTheMiddleOfARowCloserThanAColumn_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("order");
        for (const char *road : {"grid turned on", "dragged onto it"}) {
            for (const char *order : {"cot", "tco", "ttt"})
                QTest::addRow("%s, %s", road, order) << QString(road) << QString(order);
        }
    }
    void addedFromTheMiddleOfARowCloserThanAColumn()
    {
        QFETCH(QString, road);
        QFETCH(QString, order);
        const bool dragged = road == QLatin1String("dragged onto it");
        // On the dragging road the grid is on from the start and the row stands on it at 0, 239.4,
        // 478.8 and 718.2. On the other road it comes on only after the items were moved together.
        scene()->restoreSnapToGrid(dragged);
        TestTransform prototype;
        const QList<Node *> row = addRow(prototype);
        QVERIFY(!row.contains(nullptr));
        Node *total = row.at(2);
        Node *calculate = row.at(3);
        scene()->clearSelection();
        if (dragged) {
            // Released a little right of the Total's grid point.
            calculate->setCenter(total->center() + QPointF(60, 5));
            calculate->setSelected(true);
            // Reports the move as at the end of a drag. The dragged item is at (538.8, 5), and
            // 538.8 / 239.4 = 2.25 rounds to column 2, which the Total holds.
            scene()->onPosChanged({calculate});
        } else {
            // 185 apart: side by side without touching.
            for (int i = 1; i < row.size(); ++i)
                row.at(i)->setCenter(QPointF(185 * i, 0));
            // The centres are now 0, 185, 370 and 555. The last two divide to 1.55 and 2.32 and
            // both round to column 2.
            scene()->setSnapToGrid(true);
            scene()->onNodesMoved(scene()->nodes(false));
        }
        // Taken after the snap, so the last check covers only the adds and not the move onto the
        // grid.
        const QPointF totalAt = total->center();
        // Fixed only for the drag, where the Total was on its grid point already. When the grid is
        // turned on, both items are off it and the Total may be the one that goes on.
        if (dragged)
            QCOMPARE(totalAt, QPointF(478.8, 0));
        QCOMPARE(coveredItem(), QString());
        for (const QChar kind : order) {
            QVERIFY(addAfter(total, kind, prototype));
            // Checked after every single add, so a failure shows which one caused the overlap
            // instead of only that the end result has one.
            QCOMPARE(coveredItem(), QString());
        }
        QCOMPARE(total->center(), totalAt);
    }

    void newItemsSnapWhenTheGridIsOn()
    {
        scene()->restoreSnapToGrid(true);
        scene()->addInputFiles({"/x/a.csv"}, QPointF(250, 130));
        // 250 / 239.4 = 1.04 and 130 / 119.7 = 1.09 both round to 1, so even an explicit drop
        // point is snapped.
        QCOMPARE(scene()->nodes(true).first()->center(), QPointF(239.4, 119.7));
    }
};

// Makes the QApplication that the dialogs and message boxes of these tests need. The class has
// Q_OBJECT in a .cpp file, so the generated .moc has to be included after it.
QTEST_MAIN(TstGraphAdd)
#include "tst_graphadd.moc"
