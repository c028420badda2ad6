// Items: identity, relations, canvas order, status, progress and memory limit, texts; the
// scene's queries and the routing of connections.

#include "app/settings.h"
#include "data/enumerationsui.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/notenode.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "graph/undohooks.h"
#include "support/scenefixture.h"
#include "support/stubitem.h"
#include "support/testtransform.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <algorithm>

// Exercises graph items and their scene with QtTest, using stub items, real transform items and
// notes. Around a test function or data row, init builds a fresh fixture and scene, and cleanup
// drops them and resets the global state, so tests can count on ids starting at 0. Graph tests
// place items with add, join them with link, and then query the items or let the scene run them;
// others use a lone item on the stack. A function ending in _data fills the table that its
// namesake fetches by column name. Handlers, hooks and settings that live on a test's stack must
// be uninstalled before the test returns.
class TstNode : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SceneFixture> m_fixture;
    // Borrowed from m_fixture and set again by init, so it must not be used once cleanup has reset
    // the fixture.
    GraphScene *m_scene = nullptr;

    // The scene takes ownership in addItem, so callers keep a plain pointer and must not delete
    // the item while it is in use elsewhere. Tests that leave out the position stack their items
    // at the origin, which is fine where only the links matter.
    StubItem *add(const QString &label, bool source, double x = 0, double y = 0)
    {
        auto *n = new StubItem(label, source);
        n->setPos(x, y);
        m_scene->addItem(n);
        return n;
    }

    // Routes the paths at both ends straight away, so that a test can read offsets and leads
    // without an event loop. The scene owns the connection afterwards.
    Connection *link(Node *from, Node *to)
    {
        auto *c = new Connection(from, to);
        m_scene->addItem(c);
        Connection::updatePaths({from, to});
        return c;
    }

    // Keeps the order of the list, so comparing the result checks order as well as content, and a
    // failure prints names instead of pointers.
    static QStringList labels(const QList<Node *> &nodes)
    {
        QStringList result;
        for (Node *n : nodes)
            result << n->label();
        return result;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<SceneFixture>();
        m_scene = m_fixture->scene();
    }

    // QtTest calls this even after a failed check has left the test early, so the memory reader
    // and the graph globals do not leak into the next test. The scene goes first, while the
    // globals are still in place.
    void cleanup()
    {
        m_fixture.reset();
        setMemoryUsageReader({});
        resetGraphGlobals();
    }

    void idsAndAliases()
    {
        StubItem a("  spaced  ", true);
        StubItem b("b", true);
        QCOMPARE(a.id(), 0);
        QCOMPARE(b.id(), 1);
        // An explicit id is taken as it is and does not move the counter: after ids 0 and 1 and
        // the given 7, the next free number is still 2.
        StubItem given("g", true, 7);
        QCOMPARE(given.id(), 7);
        QCOMPARE(Node::nextNodeId, 2);
        QCOMPARE(a.alias(), QString("spaced"));
        a.setAlias(" x ");
        QCOMPARE(a.alias(), QString("x"));
        a.setComment(" c ");
        QCOMPARE(a.comment(), QString(" c "));
        // Setting -1 asks for a fresh id, so the item gives up 7 and draws 2 from the counter.
        given.setId(-1);
        QCOMPARE(given.id(), 2);
    }

    void connectionLists()
    {
        StubItem *a = add("a", true);
        StubItem *b = add("b", false, 240);
        Connection *c = link(a, b);
        // The value 5 gives an empty list instead of falling back to the full one, although a has
        // a connection.
        QVERIFY(a->connections(5).isEmpty());
        QCOMPARE(a->connections(ConnectionAll).size(), 1);
        QCOMPARE(b->connections(ConnectionIncoming).size(), 1);
        QVERIFY(b->connections(ConnectionOutgoing).isEmpty());
        // The link is already registered, and adding it again makes a second entry because the
        // list does not filter duplicates. One removeConnection then clears both entries, while
        // the connection itself still knows its two ends.
        a->addConnection(c);
        QCOMPARE(a->connections(ConnectionAll).size(), 2);
        a->removeConnection(c);
        QVERIFY(a->connections(ConnectionAll).isEmpty());
        QCOMPARE(c->node(0), a);
        QCOMPARE(c->node(1), b);
        QCOMPARE(c->node(2), nullptr);
    }

    void relations()
    {
        // u1, u2 both feed x and y; x feeds z.
        StubItem *u1 = add("u1", true, 0, 0);
        StubItem *u2 = add("u2", true, 0, 120);
        StubItem *x = add("x", false, 240, 0);
        StubItem *y = add("y", false, 240, 120);
        StubItem *z = add("z", false, 480, 0);
        link(u1, x);
        link(u1, y);
        link(u2, x);
        link(u2, y);
        link(x, z);
        // Siblings share an upstream item. x and y have two such items in common, yet y is listed
        // once; passing true adds x itself, which gives 2.
        QCOMPARE(labels(x->siblings(false)), QStringList({"y"}));
        QCOMPARE(x->siblings(true).size(), 2);
        // Siblings follow each other in canvas order: y lies 120 below x in the same column, so it
        // comes next, and x has nothing before it.
        QCOMPARE(x->nextSibling(), y);
        QCOMPARE(y->previousSibling(), x);
        QCOMPARE(x->previousSibling(), nullptr);
        // The flag decides whether the starting item belongs to the result: z is missing here,
        // while u1 is part of its own downstream closure below.
        QCOMPARE(z->upstreamClosure(false), QSet<Node *>({x, u1, u2}));
        QCOMPARE(z->upstreamSet(), z->upstreamClosure(false));
        QCOMPARE(u1->downstreamClosure(true), QSet<Node *>({u1, x, y, z}));
        QCOMPARE(z->upstreamOfType(InputItemType, false), QSet<Node *>({u1, u2}));
        QVERIFY(u1->isUpstreamOf(z));
        QVERIFY(!z->isUpstreamOf(u1));
        // Sharing the sources u1 and u2 does not make y upstream of z; a directed path is needed.
        QVERIFY(!y->isUpstreamOf(z));
        QVERIFY(x->hasDirectUpstream(u1));
        QVERIFY(!z->hasDirectUpstream(u1));
        QCOMPARE(z->depth(), 2);
        QCOMPARE(u1->depth(), 0);
        // With nothing upstream the condition holds trivially, so a source may start at once. z
        // has to wait, as nothing has run yet.
        QVERIFY(u1->allUpstreamDone());
        QVERIFY(!z->allUpstreamDone());
    }

    void downstreamTransformsAreTheTransformItems()
    {
        // The stand-in steps call themselves transform items without being TransformNodes,
        // so the transform query runs over real ones: u feeds s and t, s feeds r.
        StubItem *u = add("u", true);
        // Builds a real transform item behind the given upstream item. The transform gets its
        // parameters from the upstream list before the item wraps it, and the link is made last
        // because both ends must exist by then.
        const auto step = [this](Node *upstream, double x, double y) {
            auto *transform = new TestTransform();
            transform->createParameters({upstream}, false);
            auto *item = new TransformNode(transform);
            item->setPos(x, y);
            m_scene->addItem(item);
            link(upstream, item);
            return item;
        };
        TransformNode *s = step(u, 240, 0);
        TransformNode *t = step(u, 240, 120);
        TransformNode *r = step(s, 480, 0);
        // Passing false stops at the direct followers, so r, which is reached through s, appears
        // only with true.
        QCOMPARE(u->downstreamTransforms(false), QSet<TransformNode *>({s, t}));
        QCOMPARE(u->downstreamTransforms(true), QSet<TransformNode *>({s, t, r}));
        QCOMPARE(s->downstreamTransforms(false), QSet<TransformNode *>({r}));
    }

    void depthTakesLongestChain()
    {
        StubItem *a = add("a", true);
        StubItem *b = add("b", false);
        StubItem *c = add("c", true);
        StubItem *t = add("t", false);
        link(a, b);
        link(b, t);
        link(c, t);
        // t is reached over a and b in two steps and from c in one. The longer way counts, even
        // though the short link was made last.
        QCOMPARE(t->depth(), 2);
    }

    void canvasOrder_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("xFirst");
        QTest::addColumn<QList<int>>("expected");
        const QList<QPointF> sample{{0, 0}, {0.5, 100}, {10, 50}};
        // The first two points are 0.5 apart in x and count as one column, where y decides; the
        // third starts a new column. By rows, the y values 0, 50 and 100 give the order 0, 2, 1.
        QTest::newRow("x then y") << sample << true << QList<int>{0, 1, 2};
        QTest::newRow("y then x") << sample << false << QList<int>{0, 2, 1};
        QTest::newRow("one column, upper first")
            << QList<QPointF>{{100.5, 0}, {100.0, 50}} << true << QList<int>{0, 1};
        // Neighbours less than 1 apart form one group even when the ends are further apart.
        QTest::newRow("chained neighbours")
            << QList<QPointF>{{0, 30}, {0.6, 20}, {1.2, 10}} << true << QList<int>{2, 1, 0};
    }

    void canvasOrder()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, xFirst);
        QFETCH(QList<int>, expected);
        QList<Node *> nodes;
        for (int i = 0; i < points.size(); ++i)
            nodes << add(QString::number(i), true, points[i].x(), points[i].y());
        QStringList want;
        for (int i : expected)
            want << QString::number(i);
        // The result must not depend on the order of the input list.
        std::sort(nodes.begin(), nodes.end());
        // next_permutation returns false after the last ordering, so starting from the ascending
        // pointer order visits all of them: 6 for three points.
        do {
            // Sort a copy, because next_permutation continues from the arrangement it left in
            // nodes.
            QList<Node *> sorted = nodes;
            xFirst ? sortByXThenY(sorted) : sortByYThenX(sorted);
            QCOMPARE(labels(sorted), want);
        } while (std::next_permutation(nodes.begin(), nodes.end()));
    }

    void statusPropagation()
    {
        StubItem *a = add("a", true);
        StubItem *b = add("b", false);
        StubItem *c = add("c", false);
        link(a, b);
        link(b, c);
        m_scene->run(RunEverything, true);
        QCOMPARE(c->status(), int(StatusDone));
        // Already 0 on b's upstream side does not matter: everything downstream gets it.
        b->setStatus(StatusToDo, true);
        QCOMPARE(a->status(), int(StatusDone));
        QCOMPARE(c->status(), int(StatusToDo));

        // Bring c back to done first; otherwise its earlier to-do status would hide whether the
        // deletion below resets it.
        m_scene->run(RunEverything, true);
        // Deleting an item takes its links on both sides with it and resets what lay downstream,
        // while a keeps its result. b must not be used after this call.
        b->deleteWithConnections();
        QCOMPARE(a->status(), int(StatusDone));
        QCOMPARE(c->status(), int(StatusToDo));
        QVERIFY(a->connections(ConnectionAll).isEmpty());
        QVERIFY(c->connections(ConnectionAll).isEmpty());
        QCOMPARE(m_scene->connections(false).size(), 0);
    }

    void previewStatus()
    {
        StubItem n("p", true);
        n.setPreview(true);
        // A preview item reports itself as done for status and icon, but isFinished stays false,
        // so code that needs real results has to ask isFinished and not the status.
        QCOMPARE(n.status(), int(StatusDone));
        QVERIFY(!n.isFinished());
        QCOMPARE(n.statusIcon(), int(StatusIconUpToDate));
        QCOMPARE(n.boxSizeText(), QString("100 cols x 100k rows"));
        QVERIFY(n.toolTipHtml(false).isEmpty());
    }

    void statusIcons()
    {
        StubItem *a = add("a", true);
        QCOMPARE(a->statusIcon(), int(StatusIconNeedsUpdate));
        // Makes the stub deliver no rows, so a successful run ends with the empty icon. The steps
        // after it show the precedence: a warning outranks empty, and an error outranks the
        // warning.
        a->rows = 0;
        m_scene->run(RunEverything, true);
        QCOMPARE(a->statusIcon(), int(StatusIconEmpty));
        a->addWarning("w");
        QCOMPARE(a->statusIcon(), int(StatusIconWarnings));
        a->setStatus(StatusError, false);
        QCOMPARE(a->statusIcon(), int(StatusIconError));
    }

    void progressThrottle()
    {
        StubItem n("n", true);
        QSignalSpy spy(&n, &Node::processed);
        // The first call reports and the repeat right after it is swallowed. The checks count on
        // the calls following one another within the throttle interval, so nothing slow may be put
        // between them.
        n.onProcessed(0.5);
        n.onProcessed(0.5);
        QCOMPARE(spy.size(), 1);
        n.onProcessed(1.0); // the end always reports
        QCOMPARE(spy.size(), 2);
        n.onProcessed(0.0); // within 250 ms of the last call
        QCOMPARE(spy.size(), 2);
    }

    void reportProgress_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("expected"); // -1: no report
        // The count 500 is a multiple of the step 100. Half of the work maps into the range from
        // 0.2 to 0.8 as 0.2 + 0.5 * 0.6 = 0.5.
        QTest::newRow("on a step") << qint64(500) << qint64(1000) << 0.5;
        QTest::newRow("between steps") << qint64(550) << qint64(1000) << -1.0;
        // Zero is a multiple of the step too, but without a total there is no fraction to compute,
        // so nothing may be emitted.
        QTest::newRow("no total") << qint64(0) << qint64(0) << -1.0;
    }

    void reportProgress()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(double, expected);
        StubItem n("n", true);
        QSignalSpy spy(&n, &Node::processed);
        n.reportProgress(done, total, 100, 0.2, 0.8);
        QCOMPARE(spy.size(), expected < 0 ? 0 : 1);
        // The rows without a report leave the spy empty, and at(0) would then be out of range. The
        // fraction is the second argument of the signal.
        if (expected >= 0)
            QCOMPARE(spy.at(0).at(1).toDouble(), expected);
    }

    void memoryLimit_data()
    {
        QTest::addColumn<int>("answer"); // -1: no handler, 0: stop, 1: raise to 5 GB
        QTest::addColumn<bool>("stopped");
        QTest::newRow("no handler stops at once") << -1 << true;
        QTest::newRow("user stops") << 0 << true;
        QTest::newRow("user raises the limit") << 1 << false;
    }

    // Past the limit the run is asked to stop instead of unwinding through the scene: the
    // item in work finishes, nothing downstream starts, the user is asked once and the
    // handler ends the program only after the run has ended, once.
    void memoryLimit()
    {
        QFETCH(int, answer);
        QFETCH(bool, stopped);
        // Counts the calls and notes whether the scene is still busy when the end is requested.
        // busyAtEnd starts as true, so the later check passes only if endAtMemoryLimit really ran
        // on an idle scene.
        struct Handler : MemoryLimitHandler {
            GraphScene *scene = nullptr;
            int answer = 0;
            int asked = 0;
            int ended = 0;
            bool busyAtEnd = true;
            // Writes the new limit for both answers; the return value decides whether it counts.
            // When the user stops, the stored limit therefore has to remain 4.0.
            bool askToRaiseMemoryLimit(double, double, double *newLimitGB) override
            {
                ++asked;
                *newLimitGB = 5.0;
                return answer == 1;
            }
            void endAtMemoryLimit() override
            {
                ++ended;
                busyAtEnd = scene->isBusy();
            }
        } handler;
        handler.scene = m_scene;
        handler.answer = answer;
        if (answer >= 0)
            setMemoryLimitHandler(&handler);
        Settings store(QDir::temp().filePath(QStringLiteral("tst_node_memory.ini")));
        // The limit is 4 GB. The first reader below reports exactly that, which must not stop the
        // run; the second reports 4.5 and goes past it.
        store.setMaxMemoryUsage(4.0);
        setStandaloneSettings(&store);

        StubItem *a = add("a", true);
        StubItem *b = add("b", false, 10);
        link(a, b);
        setMemoryUsageReader([] { return 4.0; }); // at the limit: no stop
        a->onProcessed(0.1);
        QVERIFY(!memoryLimitReached());
        resetGraphGlobals(); // forget the cached figure
        setMemoryUsageReader([] { return 4.5; });
        m_scene->run(RunEverything, true);
        m_scene->run(RunChanges, true); // a batch goes on: the program is ended once

        // Uninstall the pointers to the local handler and store before the checks, because a
        // failing QCOMPARE returns from the function at once and would leave them dangling.
        setMemoryLimitHandler(nullptr);
        setStandaloneSettings(nullptr);
        QFile::remove(store.fileName());
        QCOMPARE(memoryLimitReached(), stopped);
        QCOMPARE(stopRequested, stopped);
        // a finishes its work in every row, as the stop takes effect between items. The second run
        // does not repeat it, so the count stays at 1.
        QCOMPARE(a->workCount, 1);
        QCOMPARE(b->workCount, stopped ? 0 : 1);
        QCOMPARE(handler.asked, answer >= 0 ? 1 : 0);
        QCOMPARE(handler.ended, answer == 0 ? 1 : 0);
        if (answer == 0)
            QVERIFY(!handler.busyAtEnd);
        // Raising the limit is written back to the settings, which also explains why the user is
        // asked once: 4.5 lies below the new 5.0.
        QCOMPARE(store.maxMemoryUsage(), answer == 1 ? 5.0 : 4.0);
    }

    void releaseUpstreamData()
    {
        StubItem *in = add("in", true);
        StubItem *t1 = add("t1", false);
        StubItem *t2 = add("t2", false);
        link(in, t1);
        link(in, t2);
        // The items are processed directly and not by a scene run, so the test decides when
        // upstream data is released. The data of in must survive until its last consumer has been
        // processed: t1 alone may not drop it, t2 may.
        in->process(false, false);
        t1->process(false, false);
        t1->releaseUpstreamData();
        QVERIFY(in->dataset()->hasColumns()); // t2 still needs it
        t2->process(false, false);
        t2->releaseUpstreamData();
        QVERIFY(in->dataset()->hasNoColumns());
    }

    void abbreviatedNumbers_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below base") << qint64(999) << 1000 << "999";
        QTest::newRow("one decimal") << qint64(12345) << 1000 << "12.3k";
        QTest::newRow("trailing zero dropped") << qint64(2000) << 1000 << "2k";
        // With a decimal the text would be 123.5k, which is too long, so the fraction goes; 12345
        // still has room for 12.3k.
        QTest::newRow("long text loses decimals") << qint64(123456) << 1000 << "123k";
        QTest::newRow("binary mega") << qint64(1048576) << 1024 << "1m";
        // This count is above 2147483647, the largest 32-bit signed value, so it needs the 64-bit
        // column type.
        QTest::newRow("giga") << qint64(2500000000) << 1000 << "2.5g";
    }

    void abbreviatedNumbers()
    {
        QFETCH(qint64, n);
        QFETCH(int, base);
        QFETCH(QString, expected);
        QCOMPARE(abbreviatedNumber(n, base), expected);
    }

    void sizeTexts()
    {
        StubItem n("n", true);
        // resize takes rows before columns, while the text names columns first. A count of 1
        // switches to the singular, and the box text shortens 1500 to 1.5k where sizeText keeps
        // the exact figure.
        n.dataset()->resize(1, 3);
        QCOMPARE(n.boxSizeText(), QString("3 cols x 1 row"));
        n.dataset()->resize(1500, 1);
        QCOMPARE(n.boxSizeText(), QString("1 col x 1.5k rows"));
        QCOMPARE(n.sizeText(), QString("1 col x 1,500 rows"));
    }

    void columnListText()
    {
        StubItem n("n", false, 5);
        n.dataset()->resize(1, 3);
        n.dataset()->setHeader({"alpha", "beta", "gamma"});
        // Stamp the columns before taking references from the dataset, so that the references can
        // be matched to this item.
        n.stampColumnRefs();
        // The references are out of order, and ColumnRef(99, 1) matches no column here. The text
        // counts the two that match and lists them in dataset order, alpha before gamma; a limit
        // of 1 shortens the names but not the count.
        const QList<ColumnRef> refs{n.dataset()->columnRef(ColumnIndex(2)), ColumnRef(99, 1),
                                    n.dataset()->columnRef(ColumnIndex(0))};
        QCOMPARE(n.columnListText(refs, 5), QString("2 columns (alpha,gamma)"));
        QCOMPARE(n.columnListText(refs, 1), QString("2 columns (alpha,...)"));
    }

    void messageTexts()
    {
        StubItem n("n", true);
        n.addWarnings({"a", "", "b"});
        // Passing true leaves out the empty warning and puts the prefix before the remaining
        // lines; passing false keeps it as a blank line.
        QCOMPARE(n.warningsText(true, "  "), QString("  a\n  b"));
        QCOMPARE(n.warningsText(false, ""), QString("a\n\nb"));
        QCOMPARE(n.statusMessage(), QString("No data"));
        n.setStatus(StatusError, false);
        QCOMPARE(n.statusMessage(), QString("Failed"));
        QCOMPARE(n.summaryLine(false), QString("  Input: 'n', Id=0, [Failed], Error"));
    }

    void htmlTable()
    {
        StubItem n("a<b>", true);
        const QString tip = n.toolTipHtml(false);
        // The label contains markup characters and has to arrive escaped, or the tooltip would
        // treat the name as a tag.
        QVERIFY(tip.startsWith("<table><tr><td>Name: </td><td>a&lt;b&gt;</td></tr>"));
        QVERIFY(tip.endsWith("</table>"));
        // The small last argument cuts the table off: one ordinary row remains, followed by a row
        // with an ellipsis in both cells to show that more was left out.
        const QString cut = n.dataHtmlTable(true, false, -1, -1, 40);
        QVERIFY(cut.contains(QString("<tr><td>%1</td><td>%1</td></tr>").arg(QChar(0x2026))));
        QCOMPARE(cut.count("<tr>"), 2);
    }

    void missingFileRows()
    {
        StubItem n("n", true);
        // The location row is filled even though the file does not exist; the other three rows
        // carry the message instead of values.
        const QList<PropertyRow> rows = n.fileRows("/no/such/file.csv", true, true);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).name, QString("File location"));
        for (int i = 1; i < 4; ++i)
            QCOMPARE(rows.at(i).value, QString("File not found"));
    }

    void sceneQueries()
    {
        QVERIFY(m_scene->nodes(false).isEmpty());
        QVERIFY(m_scene->itemsRect().isEmpty());
        m_scene->updateSceneRect();
        // An empty scene still gets a usable rectangle, 45 to each side of the origin.
        QCOMPARE(m_scene->sceneRect(), QRectF(-45, -45, 90, 90));
        StubItem *a = add("a", true, 0, 0);
        // Ids follow the order of creation: a is 0, n0 to n20 get 1 to 21, and b gets 22. The id
        // search below relies on this.
        for (int i = 0; i < 21; ++i)
            add(QString("n%1").arg(i), false, 0, 120.0 * (i + 1));
        StubItem *b = add("b", false, 240, 0);
        Connection *c = link(a, b);
        c->setSelected(true);
        QVERIFY(m_scene->nodes(true).isEmpty());
        a->setSelected(true);
        QCOMPARE(m_scene->nodes(true), QList<Node *>({a}));
        QCOMPARE(m_scene->connections(true), QList<Connection *>({c}));
        QCOMPARE(m_scene->nodeById(b->id()), b);
        QCOMPARE(m_scene->nodeById(999), nullptr);
        // Of the 23 items only b has an input, which leaves 22 roots; unconnected items count as
        // roots too.
        QCOMPARE(m_scene->rootNodes().size(), 22);
        // The width is b's position 240 plus the box width 180, and the height is the last item's
        // 120 * 21 plus the box height 90.
        QCOMPARE(m_scene->itemsRect(), QRectF(0, 0, 420, 120 * 21 + 90));
        // An id search for "1" finds 1, 10 to 19 and 21, in canvas order.
        const QList<Node *> found =
            m_scene->findItems({"1"}, false, false, false, false, true, false, false, true, true,
                               true, true, true, Qt::CaseSensitive);
        QCOMPARE(found.size(), 12);
        // The 11 hits are n1 and n10 to n19, the labels that contain n1.
        QCOMPARE(m_scene
                     ->findItems({"n1", "option"}, true, true, false, true, false, false, false,
                                 true, true, true, true, true, Qt::CaseInsensitive)
                     .size(),
                 11);
    }

    void connectTargetsAndCancel()
    {
        StubItem *a = add("a", true);
        StubItem *b = add("b", false, 240);
        StubItem *c = add("c", false, 480);
        link(a, b);
        link(b, c);
        // The argument is the start of the new connection, and the result holds the items it may
        // lead to.
        QVERIFY(!m_scene->connectTargets(c).contains(a)); // input: no inputs allowed
        QVERIFY(!m_scene->connectTargets(c).contains(b)); // would close a cycle
        QVERIFY(!m_scene->connectTargets(a).contains(b)); // already connected
        // An indirect path through b does not rule c out; only an existing direct link does.
        QVERIFY(m_scene->connectTargets(a).contains(c));
        QVERIFY(a->canStartConnection());

        m_scene->startConnecting(a);
        QVERIFY(m_scene->isConnecting());
        QVERIFY(c->connectToMarker());
        // Deleting the items has to end the pending connection as well, since connectFrom would
        // otherwise point to a deleted item. a, b and c are gone after this.
        m_scene->deleteAllItems();
        QVERIFY(!m_scene->isConnecting());
        QCOMPARE(m_scene->connectFrom(), nullptr);
        QVERIFY(m_scene->items().isEmpty());
    }

    void connectionRouting()
    {
        StubItem *a = add("a", true, 0, 0);
        StubItem *t1 = add("t1", false, 300, -100);
        StubItem *t2 = add("t2", false, 300, 100);
        Connection *c1 = link(a, t1);
        Connection *c2 = link(a, t2);
        // Two connections leave a 16 apart around the middle, the one to the upper target first.
        // c1 was linked earlier, so its -8 shows that adding c2 rerouted it too.
        QCOMPARE(c1->startOffset(), -8.0);
        QCOMPARE(c2->startOffset(), 8.0);
        QCOMPARE(c1->startLead(), 125.0);
        QCOMPARE(c2->startLead(), 75.0);
        QCOMPARE(c1->endOffset(), 0.0);
        QCOMPARE(c1->endLead(), 75.0);
        QVERIFY(!c1->path().isEmpty());

        // Ten connections on one side keep within three quarters of the height (90).
        StubItem *hub = add("hub", false, 600, 0);
        QList<Connection *> in;
        for (int i = 0; i < 10; ++i)
            in << link(add(QString("s%1").arg(i), true, 300, 400.0 + 120 * i), hub);
        QList<double> offsets;
        for (Connection *c : qAsConst(in))
            offsets << c->endOffset();
        // Spacing of 16 would need 9 * 16 = 144, more than the box is high. Three quarters of 90
        // is 67.5, so the offsets run from -33.75 to 33.75, 7.5 apart.
        std::sort(offsets.begin(), offsets.end());
        QCOMPARE(offsets.first(), -33.75);
        QCOMPARE(offsets.last(), 33.75);
    }

    void dragOpensOneMoveStep()
    {
        struct Hooks : UndoHooks {
            QStringList prepared;
            int finished = 0;
            void prepareUndo(const QString &hint) override { prepared << hint; }
            void finishUndo() override { ++finished; }
        } hooks;
        setUndoHooks(&hooks);
        QList<StubItem *> items{add("a", true), add("b", true, 0, 120), add("c", true, 0, 240)};
        StubItem *loose = add("loose", true, 240, 0);
        loose->setPos(300, 0); // not selected: no step
        QVERIFY(hooks.prepared.isEmpty());
        for (StubItem *n : items)
            n->setSelected(true);
        // The program placing selected items (adding, pasting, snapping) is no drag.
        for (StubItem *n : items)
            n->setPos(n->pos() + QPointF(5, 0));
        QVERIFY(hooks.prepared.isEmpty());
        QVERIFY(!isMoveUndoPending());
        // While the mouse holds an item, moving the selection is the user's drag.
        items.first()->grabMouse();
        QCOMPARE(items.first()->scene()->mouseGrabberItem(), items.first());
        for (StubItem *n : items)
            n->setPos(n->pos() + QPointF(10, 0));
        items.first()->ungrabMouse();
        // Three items moved, but the first move opened the step and the others joined it. It stays
        // pending until endMoveUndo closes it.
        QCOMPARE(hooks.prepared, QStringList({"move item(s)"}));
        QVERIFY(isMoveUndoPending());
        endMoveUndo();
        QCOMPARE(hooks.finished, 1);
        {
            // Nested steps merge into the outermost one: inner adds no entry, and since it is
            // destroyed first, finishing waits for outer. Both counters therefore rise by one,
            // from 1 to 2.
            UndoStep outer("edit");
            UndoStep inner("nested");
        }
        QCOMPARE(hooks.prepared.size(), 2);
        QCOMPARE(hooks.finished, 2);
        setUndoHooks(nullptr);
    }

    // A note that travels with an item and is then deleted is forgotten by the item: moving
    // the item afterwards touches only the notes that still exist (the sanitizer build reports
    // a write into a freed note otherwise).
    void deletedNoteNoLongerTravels()
    {
        StubItem *item = add("item", true, 0, 0);
        auto *kept = new NoteNode(-1, QStringLiteral("kept"), ArrowUp, Qt::white);
        auto *gone = new NoteNode(-1, QStringLiteral("gone"), ArrowUp, Qt::white);
        m_scene->addItem(kept);
        m_scene->addItem(gone);
        kept->setCenter(item->center() + QPointF(-40, 90));
        gone->setCenter(item->center() + QPointF(40, 90));
        // Attaches the notes lying near the item at this moment; the list is what setPos uses to
        // carry them along.
        item->refreshAttachedNotes();
        QCOMPARE(item->attachedNotes().size(), 2);

        delete gone;
        QCOMPARE(item->attachedNotes(), QList<NoteNode *>({kept}));
        const QPointF keptOffset = kept->pos() - item->pos();
        item->setPos(item->pos() + QPointF(30, 60));
        QCOMPARE(kept->pos() - item->pos(), keptOffset);

        // The same through a move of the whole scene's items (snapping) after the delete.
        item->refreshAttachedNotes();
        delete kept;
        QVERIFY(item->attachedNotes().isEmpty());
        item->setPos(item->pos() + QPointF(10, 10));
        // The item began at the origin and moved by (30, 60) and then (10, 10).
        QCOMPARE(item->pos(), QPointF(40, 70));
    }

    void arrowHead()
    {
        QPointF base;
        const QPolygonF head =
            Connection::arrowHead(QLineF(0, 0, 100, 0), 1.0470666666666666, 8, &base);
        QCOMPARE(head.size(), 4);
        QCOMPARE(head.first(), QPointF(100, 0));
        // The base point is the middle of the head's back edge. For a side of 8 and an angle near
        // 60 degrees it lies about 6.93 behind the tip, at x = 93.07; the tolerance covers the
        // angle not being exactly 60 degrees.
        QVERIFY(qAbs(base.x() - (100 - 8 * std::sqrt(3.0) / 2)) < 0.01);
        QVERIFY(qAbs(base.y()) < 0.01);
    }
};

QTEST_MAIN(TstNode)
#include "tst_node.moc"
