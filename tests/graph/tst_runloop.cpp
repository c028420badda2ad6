// Runs of small scenes of test items: order, statuses, log lines, stop and selected runs.

#include "data/fileformat.h"
#include "data/valuereading.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "output/outputnode.h"
#include "support/scenefixture.h"
#include "support/stubitem.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Builds small graphs of stub items in a scene, runs them through GraphScene::run() and checks
// what the run left behind. init() gives each test a fresh scene, resets the counters the stubs
// share and starts collecting log lines. A test then places items, links them, may set a failure,
// a stop or a selection, and calls run(). The checks read item statuses, the shared processing
// order and the collected log directly after run() returns, so the run has to be complete by then.
// Functions ending in _data supply the rows for the test of the same name.
class TstRunLoop : public QObject
{
    Q_OBJECT

private:
    // m_scene is taken from this fixture, so the two are set together in init() and given up
    // together in cleanup().
    std::unique_ptr<SceneFixture> m_fixture;
    GraphScene *m_scene = nullptr;
    // Holds one entry per showLogMessage signal, so the indexes used in the tests count signals,
    // not line breaks: the status entry carries its own trailing newline.
    QStringList m_log;

    // The position matters beyond layout: tests rely on x and y to decide which of several ready
    // items runs first.
    StubItem *add(const QString &label, bool source, double x, double y)
    {
        auto *n = new StubItem(label, source);
        n->setPos(x, y);
        m_scene->addItem(n);
        n->connectToScene(m_scene);
        return n;
    }

    // The direction counts: from is the upstream end and to the item that waits for it.
    void link(Node *from, Node *to)
    {
        auto *c = new Connection(from, to);
        m_scene->addItem(c);
        Connection::updatePaths({from, to});
    }

    // The check for an empty log is needed because last() must not be called on an empty list.
    QString statusLine() const { return m_log.isEmpty() ? QString() : m_log.last(); }

private slots:
    void init()
    {
        m_fixture = std::make_unique<SceneFixture>();
        // The order list and the call counter are reached through static functions and do not
        // belong to the fixture, so without this reset the entries of an earlier test would still
        // be there.
        StubItem::processedOrder().clear();
        StubItem::processCalls() = 0;
        m_scene = m_fixture->scene();
        m_log.clear();
        // Connected anew for each test because the scene is new each time; the log is cleared
        // first, so entry 0 belongs to the test's first run.
        connect(m_scene, &GraphScene::showLogMessage, this,
                [this](const QString &line) { m_log.append(line); });
    }

    void cleanup()
    {
        // Cleared before the fixture goes, so that the member never points to a scene that has
        // been given up.
        m_scene = nullptr;
        m_fixture.reset();
    }

    void emptyScene()
    {
        // The spy has to exist before run(), since it records only signals emitted after its
        // creation.
        QSignalSpy progress(m_scene, &GraphScene::showProgress);
        m_scene->run(RunEverything, true);
        QCOMPARE(m_log.size(), 2);
        QVERIFY(m_log.at(0).startsWith("Started: "));
        QVERIFY(m_log.at(1).startsWith("Finished: "));
        // Even with nothing to process, progress goes through both ends, 0 and then 100.
        QCOMPARE(progress.size(), 2);
        QCOMPARE(progress.at(0).at(0).toInt(), 0);
        QCOMPARE(progress.at(1).at(0).toInt(), 100);
        QVERIFY(!m_scene->isBusy());
    }

    void chainRunsInOrderAndLogsSummary()
    {
        StubItem *in = add("in", true, 0, 0);
        StubItem *t = add("t", false, 240, 0);
        StubItem *out = add("out", false, 480, 0);
        link(in, t);
        link(t, out);
        m_scene->run(RunEverything, true);
        QCOMPARE(StubItem::processedOrder(), QStringList({"in", "t", "out"}));
        QCOMPARE(out->status(), int(StatusDone));
        QCOMPARE(out->rowCount(), 2);
        // An empty run logs two entries; a run that processes items logs three more: the item
        // count, the warning count and the status totals, at indexes 2 to 4.
        QCOMPARE(m_log.size(), 5);
        QVERIFY(m_log.at(2).startsWith("3 item(s) processed in "));
        QCOMPARE(m_log.at(3), QString("0 item(s) with warnings"));
        QCOMPARE(statusLine(), QString("Up to date: 3, Needs updating: 0, Error: 0\n"));

        // A second run of changes finds everything up to date.
        m_log.clear();
        m_scene->run(RunChanges, true);
        // The shared order list was not cleared, so a size still at 3 means that the second run
        // added nothing to the first one's three items.
        QCOMPARE(StubItem::processedOrder().size(), 3);
        QCOMPARE(m_log.size(), 2);
    }

    void fanInProcessesOnceAfterAllInputs_data()
    {
        QTest::addColumn<double>("firstY");
        QTest::addColumn<double>("secondY");
        // The rows swap the heights of the two inputs, so the expected first item changes from a
        // to b while the order of creation stays the same.
        QTest::newRow("first input on top") << 0.0 << 120.0;
        QTest::newRow("second input on top") << 120.0 << 0.0;
    }

    void fanInProcessesOnceAfterAllInputs()
    {
        QFETCH(double, firstY);
        QFETCH(double, secondY);
        StubItem *a = add("a", true, 0, firstY);
        // Ordered by exact x, a at 0 would come before b at 0.5 in both rows. The second row
        // expects b first, so such a small difference must not separate columns and y has to
        // decide.
        StubItem *b = add("b", true, 0.5, secondY); // same column as a
        StubItem *join = add("join", false, 240, 60);
        link(a, join);
        link(b, join);
        m_scene->run(RunEverything, true);
        // Two inputs finish, yet the join works once: it must wait for both instead of running
        // after each.
        QCOMPARE(join->workCount, 1);
        QCOMPARE(StubItem::processedOrder().last(), QString("join"));
        // Items in one column start from the top.
        QCOMPARE(StubItem::processedOrder().first(),
                 firstY < secondY ? QString("a") : QString("b"));
    }

    void repeatedDiamondsStayLinear()
    {
        // 20 diamonds in a row: once per path would be 2^20 calls.
        StubItem *prev = add("s", true, 0, 0);
        // Diamond i puts its branches at column 2i+1 and its join at 2i+2: columns 1 and 2 for i =
        // 0, 3 and 4 for i = 1. Each join is the start of the next diamond.
        for (int i = 0; i < 20; ++i) {
            StubItem *up = add(QString("u%1").arg(i), false, 240.0 * (2 * i + 1), 0);
            StubItem *down = add(QString("d%1").arg(i), false, 240.0 * (2 * i + 1), 120);
            StubItem *join = add(QString("j%1").arg(i), false, 240.0 * (2 * i + 2), 60);
            link(prev, up);
            link(prev, down);
            link(up, join);
            link(down, join);
            prev = join;
        }
        m_scene->run(RunEverything, true);
        // One source plus 20 diamonds of 3 items gives 61.
        QCOMPARE(StubItem::processedOrder().size(), 61);
        // Each diamond has 4 connections, so 20 * 4 + 1 start item gives the limit of 81.
        QVERIFY(StubItem::processCalls() <= 81); // one call per connection and start item
        QCOMPARE(m_scene->nodesWithStatus(StatusDone, false).size(), 61);
        // The source is at depth 0 and each diamond adds two levels, so the last join is at 40.
        QCOMPARE(prev->depth(), 40);
        // The closure holds each upstream item once, however many paths lead to it, and leaves out
        // the item itself: 61 - 1 = 60.
        QCOMPARE(prev->upstreamClosure(false).size(), 60);
    }

    // In the window an output without upstream is part of a graph being built; a run
    // without a window fails it, since it writes nothing.
    void outputWithoutUpstream_data()
    {
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<int>("status");
        QTest::newRow("window") << false << int(StatusDone);
        QTest::newRow("command line") << true << int(StatusError);
    }

    void outputWithoutUpstream()
    {
        QFETCH(bool, commandLine);
        QFETCH(int, status);
        QTemporaryDir dir;
        auto *output = new OutputNode(FormatDelimited, dir.filePath("out.csv"), QString(),
                                      QStringLiteral("out"));
        m_scene->addItem(output);
        output->connectToScene(m_scene);
        // An unconnected source runs beside the output, to show that the output's failure on the
        // command line does not keep other items from finishing.
        StubItem *in = add("in", true, 0, 0);
        m_scene->setRequiresInputs(commandLine);
        m_scene->run(RunEverything, true);
        QCOMPARE(in->status(), int(StatusDone));
        QCOMPARE(output->status(), status);
        // Compared with the flag itself, so the warning must be present on the command line and
        // absent in the window.
        QCOMPARE(output->warnings().contains("1 upstream connection expected"), commandLine);
        QVERIFY(!QFile::exists(dir.filePath("out.csv")));
    }

    // Runs pin the local zone so that date parsing does not look at the zone file per value;
    // a zone the user chose is left alone, and the release lets the next run see changes.
    void localZonePin()
    {
        // Kept apart from the value because qgetenv() returns an empty array both for an unset
        // variable and for an empty one.
        const bool wasSet = qEnvironmentVariableIsSet("TZ");
        const QByteArray saved = qgetenv("TZ");
        qunsetenv("TZ");
        pinLocalTimeZone();
        pinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        // Pins are counted: after two pins the first release must leave TZ in place, and only the
        // second one removes it.
        releaseLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        releaseLocalTimeZone();
        QVERIFY(!qEnvironmentVariableIsSet("TZ"));
        qputenv("TZ", "UTC");
        pinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("UTC"));
        releaseLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("UTC"));
        if (wasSet)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
    }

    void errorStopsDownstreamOnly()
    {
        StubItem *bad = add("bad", true, 0, 0);
        StubItem *t = add("t", false, 240, 0);
        StubItem *good = add("good", true, 0, 120);
        StubItem *t2 = add("t2", false, 240, 120);
        link(bad, t);
        link(good, t2);
        bad->failNext = true;
        QSignalSpy progress(m_scene, &GraphScene::showProgress);
        m_scene->run(RunEverything, true);
        QCOMPARE(bad->status(), int(StatusError));
        QCOMPARE(t->status(), int(StatusToDo));
        // The branch of good and t2 shares no connection with bad, so the failure must not hold it
        // back.
        QCOMPARE(t2->status(), int(StatusDone));
        QCOMPARE(m_log.at(3), QString("1 item(s) with warnings"));
        // t was never processed and still needs updating, while good and t2 are done and bad
        // failed: 2 + 1 + 1 covers the four items.
        QCOMPARE(statusLine(), QString("Up to date: 2, Needs updating: 1, Error: 1\n"));
        // 3 of 4 items ended processing; the end of the run shows 100.
        QCOMPARE(progress.at(progress.size() - 2).at(0).toInt(), 75);
        QCOMPARE(progress.last().at(0).toInt(), 100);

        // A run of changes retries the failed item.
        bad->failNext = false;
        m_scene->run(RunChanges, true);
        QCOMPARE(t->status(), int(StatusDone));
        // t2 was up to date, so the second run must not work on it again; the count stays at the 1
        // from the first run.
        QCOMPARE(t2->workCount, 1);
    }

    void stopEndsRunAfterCurrentItem()
    {
        StubItem *a = add("a", true, 0, 0);
        StubItem *t = add("t", false, 240, 0);
        StubItem *b = add("b", true, 0, 120);
        link(a, t);
        // a is the top item of the first column, so the stop is asked before b, below it, gets its
        // turn. a itself still appears in the processed order.
        a->stopDuringWork = true;
        m_scene->run(RunEverything, true);
        QCOMPARE(StubItem::processedOrder(), QStringList({"a"}));
        QCOMPARE(m_log.count("  Stopped by user"), 1);
        QCOMPARE(t->status(), int(StatusToDo));
        QCOMPARE(b->status(), int(StatusToDo));

        // The stop flag lives outside the scene, so the test clears it itself before a run that is
        // meant to finish.
        stopRequested = false;
        a->stopDuringWork = false;
        m_scene->run(RunChanges, true);
        QCOMPARE(t->status(), int(StatusDone));
        QCOMPARE(b->status(), int(StatusDone));
    }

    void runSelectedRetriesFailedInput_data()
    {
        QTest::addColumn<bool>("inputFailsAgain");
        QTest::newRow("input recovers") << false;
        QTest::newRow("input fails again") << true;
    }

    void runSelectedRetriesFailedInput()
    {
        QFETCH(bool, inputFailsAgain);
        // The transform lies left of its input: the passes still respect the dependency.
        StubItem *in = add("in", true, 480, 0);
        StubItem *t = add("t", false, 0, 0);
        StubItem *after = add("after", false, 720, 0);
        link(in, t);
        link(t, after);
        in->failNext = true;
        m_scene->run(RunEverything, true);
        QCOMPARE(in->status(), int(StatusError));

        // Cleared so that the comparison at the end sees the selected run alone.
        StubItem::processedOrder().clear();
        in->failNext = inputFailsAgain;
        // Only t is selected. Its failed input is retried all the same, because t cannot run
        // without it, whereas after lies downstream and must stay as it is.
        t->setSelected(true);
        m_scene->run(RunSelected, true);
        QCOMPARE(in->status(), inputFailsAgain ? int(StatusError) : int(StatusDone));
        QCOMPARE(t->status(), inputFailsAgain ? int(StatusToDo) : int(StatusDone));
        QCOMPARE(after->status(), int(StatusToDo));
        QCOMPARE(StubItem::processedOrder(),
                 inputFailsAgain ? QStringList({"in"}) : QStringList({"in", "t"}));
    }

    void runSelectedEndsWhenPendingItemsCannotRun()
    {
        // a (fails) -> b -> s, s selected: b stays Needs updating after its turn and s would
        // wait for it in every pass.
        StubItem *a = add("a", true, 0, 0);
        StubItem *b = add("b", false, 240, 0);
        StubItem *s = add("s", false, 480, 0);
        link(a, b);
        link(b, s);
        a->failNext = true;
        m_scene->run(RunEverything, true);
        s->setSelected(true);
        // The failure switch of a is not turned off in between, and the expected outcome is that a
        // fails again and both b and s remain waiting.
        m_scene->run(RunSelected, true); // must return
        QCOMPARE(a->status(), int(StatusError));
        QCOMPARE(b->status(), int(StatusToDo));
        QCOMPARE(s->status(), int(StatusToDo));
        QVERIFY(!m_scene->isBusy());
    }

    void runSelectedReprocessesOnlyTheSelection()
    {
        StubItem *in = add("in", true, 0, 0);
        StubItem *t = add("t", false, 240, 0);
        link(in, t);
        m_scene->run(RunEverything, true);
        t->setSelected(true);
        m_scene->run(RunSelected, true);
        // in is up to date, so it serves t with the result it has and is not run again; t is run
        // although it was up to date too.
        QCOMPARE(in->workCount, 1);
        QCOMPARE(t->workCount, 2);
        // Read after the run: the count covers the selected t and not its input.
        QCOMPARE(m_scene->todoCount(), 1);
    }

    void runSelectedOfAChainRunsEachItemOnceInOrder()
    {
        // Selected from the far end: each later item's upstream closure holds the earlier
        // ones, and the failed input between them is retried once.
        StubItem *in = add("in", true, 0, 0);
        StubItem *a = add("a", false, 240, 0);
        StubItem *b = add("b", false, 480, 0);
        StubItem *c = add("c", false, 720, 0);
        link(in, a);
        link(a, b);
        link(b, c);
        in->failNext = true;
        m_scene->run(RunEverything, true);
        QCOMPARE(in->status(), int(StatusError));

        StubItem::processedOrder().clear();
        in->failNext = false;
        // Selected against the direction of the data, so the expected order can come only from the
        // connections or positions, not from the order of selection.
        c->setSelected(true);
        b->setSelected(true);
        a->setSelected(true);
        m_scene->run(RunSelected, true);
        QCOMPARE(StubItem::processedOrder(), QStringList({"in", "a", "b", "c"}));
        for (StubItem *item : {in, a, b, c})
            QCOMPARE(item->status(), int(StatusDone));
    }

    void editsMarkWhatLiesBelow_data()
    {
        // in -> a -> b -> c and other -> d, all run; "stale" lists the items left Needs
        // updating (a deleted item is not listed).
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("stale");
        // The item below a deletion has lost its input, and the mark passes on down the chain: b,
        // then c. The separate branch of other and d is in no row's list, so it must stay done.
        QTest::newRow("delete a") << "delete a" << QStringList{"b", "c"};
        QTest::newRow("delete the link a>b") << "delete a>b" << QStringList{"b", "c"};
        QTest::newRow("delete a and b") << "delete a b" << QStringList{"c"};
        // The digit at the end of the word is the argument for disconnectSelected(): 1 cuts the
        // inputs, 0 the outputs and 2 both. Cutting its input makes a itself stale; cutting its
        // outputs does not.
        QTest::newRow("disconnect a's input") << "disconnect1 a" << QStringList{"a", "b", "c"};
        QTest::newRow("disconnect a's output") << "disconnect0 a" << QStringList{"b", "c"};
        QTest::newRow("disconnect in both ways") << "disconnect2 in" << QStringList{"a", "b", "c"};
        QTest::newRow("disconnect a and b both ways")
            << "disconnect2 a b" << QStringList{"a", "b", "c"};
    }

    void editsMarkWhatLiesBelow()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, stale);
        QHash<QString, Node *> items;
        items["in"] = add("in", true, 0, 0);
        items["a"] = add("a", false, 240, 0);
        items["b"] = add("b", false, 480, 0);
        items["c"] = add("c", false, 720, 0);
        items["other"] = add("other", true, 0, 240);
        items["d"] = add("d", false, 240, 240);
        link(items["in"], items["a"]);
        link(items["a"], items["b"]);
        link(items["b"], items["c"]);
        link(items["other"], items["d"]);
        m_scene->run(RunEverything, true);

        // The first word is the action and the rest are its targets: "delete a b" selects a and b,
        // "delete a>b" selects the connection between them.
        const QStringList words = edit.split(' ');
        for (const QString &name : words.mid(1)) {
            if (name.contains('>')) {
                const QStringList ends = name.split('>');
                for (Connection *c : m_scene->connections(false)) {
                    if (c->startNode() == items[ends.at(0)] && c->endNode() == items[ends.at(1)])
                        c->setSelected(true);
                }
            } else {
                items[name]->setSelected(true);
            }
        }
        if (words.first() == "delete") {
            m_scene->deleteSelected();
            // Deleted items must leave the map before the loop below calls status() through its
            // pointers. For a target such as "a>b" there is no such key and nothing is removed.
            for (const QString &name : words.mid(1))
                items.remove(name);
        } else {
            m_scene->disconnectSelected(words.first().back().digitValue());
        }
        QStringList got;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            // Items that are not stale must still be done, so an item left in error fails the test
            // as well.
            if (it.value()->status() == StatusToDo)
                got << it.key();
            else
                QCOMPARE(it.value()->status(), int(StatusDone));
        }
        // QHash iterates in no fixed order, so the names are sorted to match the alphabetical
        // lists in the data rows.
        got.sort();
        QCOMPARE(got, stale);
    }

    void forceAllReleasesUpstreamData()
    {
        StubItem *in = add("in", true, 0, 0);
        StubItem *t = add("t", false, 240, 0);
        link(in, t);
        m_scene->run(RunForceAll, true);
        QCOMPARE(t->rowCount(), 2);
        // Once t has its own two rows, the data of in is released, but in keeps its done status:
        // done does not imply that the dataset still has columns.
        QVERIFY(in->dataset()->hasNoColumns());
        QCOMPARE(in->status(), int(StatusDone));
    }

    void runIsIgnoredWhileBusy()
    {
        StubItem *in = add("in", true, 0, 0);
        // Starts at -1 so that a handler that was never called cannot pass for a nested run that
        // logged nothing.
        int nestedLines = -1;
        // The handler runs inside the outer run() and calls run() again; that inner call must
        // return without a log line or further work. It captures locals by reference, so no run
        // may follow once this function has returned.
        connect(m_scene, &GraphScene::nodeProcessed, this, [&](Node *) {
            const int before = m_log.size();
            m_scene->run(RunEverything, true);
            nestedLines = m_log.size() - before;
        });
        m_scene->run(RunEverything, true);
        QCOMPARE(nestedLines, 0);
        QCOMPARE(in->workCount, 1);
    }
};

// The test class is declared in this source file, so its moc file has to be included after it;
// QTest finds the private slots through that meta-object.
QTEST_MAIN(TstRunLoop)
#include "tst_runloop.moc"
