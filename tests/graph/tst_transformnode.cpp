// Transform items in a scene: a headless run input -> transform -> sink, input-count
// warnings, clones, option sources when connections go, and column reconnection by name.

#include "app/runstate.h"
#include "app/settings.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QtTest>

#include <memory>

namespace
{

// Which gone-column list "Columns" is on.
enum class GoneList { LeftOut, Fails, Neither };

TransformDescriptor dropLastRowDescriptor(int minInputs, int maxInputs, GoneList list)
{
    TransformDescriptor descriptor(998, QStringLiteral("Drop_Last"), QStringLiteral("Drop Last"),
                                   CategoryRow);
    descriptor.inputs(minInputs, maxInputs).description(QStringLiteral("Drops the last row."));
    if (list == GoneList::LeftOut)
        descriptor.leavesOutGoneColumns({QStringLiteral("Columns")});
    else if (list == GoneList::Fails)
        descriptor.failsOnGoneColumns({QStringLiteral("Columns")});
    return descriptor;
}

// Copies its first input without the last row; one column option, "Columns".
class DropLastRow : public Transform
{
public:
    DropLastRow(int minInputs = 1, int maxInputs = 1, GoneList list = GoneList::LeftOut)
        : Transform(dropLastRowDescriptor(minInputs, maxInputs, list)), m_min(minInputs),
          m_max(maxInputs), m_list(list)
    {
    }

    Transform *clone() const override
    {
        auto *copy = new DropLastRow(m_min, m_max, m_list);
        copy->cloneParametersFrom(*this);
        return copy;
    }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override
    {
        failed = inputs.isEmpty();
        if (failed)
            return Dataset();
        Dataset result = *inputs.first()->dataset();
        result.removeRow(result.lastRow());
        m_summary = QStringLiteral("dropped one");
        return result;
    }
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override
    {
        Transform::createParameters(upstream, useUserDefaults);
        addParameter(new Parameter(ParameterType::MultipleColumns, QStringLiteral("Columns"),
                                   QStringLiteral("Columns"), upstream.value(0)));
    }

private:
    int m_min;
    int m_max;
    GoneList m_list;
};

} // namespace

Q_DECLARE_METATYPE(GoneList)

class TstTransformNode : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchSettings> m_scratch;
    std::unique_ptr<SceneFixture> m_fixture;
    GraphScene *m_scene = nullptr;

    template <typename T> T *add(T *node, double x, double y)
    {
        node->setPos(x, y);
        m_scene->addItem(node);
        node->connectToScene(m_scene);
        return node;
    }

    InputNode *addInput(const QString &text, double y = 0)
    {
        auto *input = new InputNode(FormatDelimited, text);
        input->setHeader(true);
        return add(input, 0, y);
    }

    TransformNode *addTransform(int minInputs = 1, int maxInputs = 1,
                                GoneList list = GoneList::LeftOut)
    {
        auto *transform = new DropLastRow(minInputs, maxInputs, list);
        transform->createParameters({}, false);
        return add(new TransformNode(transform), 240, 0);
    }

    Connection *link(Node *from, Node *to)
    {
        auto *c = new Connection(from, to);
        m_scene->addItem(c);
        if (auto *t = dynamic_cast<TransformNode *>(to)) {
            t->setUpstream(true);
            t->markOptionsNeedUpdating();
        }
        return c;
    }

    Parameter *columns(TransformNode *node) { return node->transform()->parameter("Columns"); }

private slots:
    void initTestCase() { m_scratch = std::make_unique<ScratchSettings>(); }

    void cleanupTestCase() { m_scratch.reset(); }

    void init()
    {
        m_fixture = std::make_unique<SceneFixture>();
        m_scene = m_fixture->scene();
    }

    void cleanup()
    {
        m_scene = nullptr;
        m_fixture.reset();
    }

    void inputTransformSinkRunsHeadless()
    {
        InputNode *input = addInput(QStringLiteral("City,n\nOslo,1\nRome,2\nLima,3\n"));
        TransformNode *transform = addTransform();
        auto *sink = add(new StubItem(QStringLiteral("sink"), false), 480, 0);
        link(input, transform);
        link(transform, sink);
        const quint64 rowsBefore = m_scratch->settings().totalRowsProcessed();

        m_scene->run(RunEverything, true);

        QCOMPARE(input->status(), int(StatusDone));
        QCOMPARE(transform->status(), int(StatusDone));
        QCOMPARE(sink->status(), int(StatusDone));
        QCOMPARE(sink->rowCount(), 2);
        QCOMPARE(sink->dataset()->headerNames(), QStringList({"City", "n"}));
        // The input's columns carry its id, and the transform keeps those references.
        QCOMPARE(transform->dataset()->columnRef(ColumnIndex(1)), ColumnRef(input->id(), 2));
        QCOMPARE(transform->statusText(), QStringLiteral("dropped one"));
        QCOMPARE(m_scratch->settings().totalRowsProcessed(), rowsBefore + 2);
        QVERIFY(transform->info().isEmpty());
    }

    void inputCountWarnings_data()
    {
        QTest::addColumn<int>("minInputs");
        QTest::addColumn<int>("maxInputs");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<int>("status");
        QTest::newRow("two expected, one given")
            << 2 << 2 << 1 << "2 upstream connections expected" << false << int(StatusDone);
        QTest::newRow("one expected, none given")
            << 1 << 1 << 0 << "1 upstream connection expected" << false << int(StatusError);
        QTest::newRow("at least one, none given")
            << 1 << int(Transform::UnlimitedInputs) << 0
            << "At least 1 upstream connections expected" << false << int(StatusError);
        QTest::newRow("enough") << 1 << 1 << 1 << "" << false << int(StatusDone);
        // Without a window the transform is not run on what it has: it fails.
        QTest::newRow("two expected, one given, command line")
            << 2 << 2 << 1 << "2 upstream connections expected" << true << int(StatusError);
        QTest::newRow("enough, command line") << 1 << 1 << 1 << "" << true << int(StatusDone);
    }

    void inputCountWarnings()
    {
        QFETCH(int, minInputs);
        QFETCH(int, maxInputs);
        QFETCH(int, inputs);
        QFETCH(QString, warning);
        QFETCH(bool, commandLine);
        QFETCH(int, status);
        TransformNode *transform = addTransform(minInputs, maxInputs);
        if (inputs > 0)
            link(addInput(QStringLiteral("a\n1\n2\n")), transform);
        m_scene->setRequiresInputs(commandLine);
        m_scene->run(RunEverything, true);
        QCOMPARE(transform->status(), status);
        QCOMPARE(transform->warnings().contains(warning), !warning.isEmpty());
        if (commandLine && status == StatusError)
            QCOMPARE(transform->rowCount(), 0);
    }

    // A column choice that can no longer be honoured is not passed off as an option never
    // set: a gone column of an option the transform leaves them out of is named in a warning
    // and the item runs, all of them gone or some; one of an option whose gone columns fail
    // the item, or of an option on neither list, fails it naming the column; an option never
    // set stays quiet. Document texts are checked when they resolve, and the outcome stands
    // on later runs while the option is unchanged.
    void columnChoicesThatAreGone_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("documentText"); // empty: the value below is set instead
        QTest::addColumn<QList<int>>("serials");   // of the input's columns; 0 = a lost one
        QTest::addColumn<GoneList>("list");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("warning");
        const QString cities = QStringLiteral("City,n\nOslo,1\nRome,2\nLima,3\n");
        const QString lost =
            QStringLiteral("Option 'Columns': a column of item 99 not found in the input");
        const QString nine = QStringLiteral("Option 'Columns': column 9 not found in the input");
        const QString oneAndNine = QStringLiteral("1\x1f"
                                                  "9");
        const QList<QPair<const char *, GoneList>> lists{{"left out", GoneList::LeftOut},
                                                         {"fails", GoneList::Fails},
                                                         {"on neither list", GoneList::Neither}};
        for (const auto &list : lists) {
            const auto row = [&list](const char *name) {
                return &QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(list.first))));
            };
            const int gone = list.second == GoneList::LeftOut ? int(StatusDone) : int(StatusError);
            *row("never set") << cities << QString() << QList<int>() << list.second
                              << int(StatusDone) << QString();
            *row("all there") << cities << QString() << QList<int>{2} << list.second
                              << int(StatusDone) << QString();
            *row("one of two gone")
                << cities << QString() << QList<int>{2, 0} << list.second << gone << lost;
            *row("all gone") << cities << QString() << QList<int>{0} << list.second << gone << lost;
            *row("document text, one of two gone")
                << cities << oneAndNine << QList<int>() << list.second << gone << nine;
            *row("document text, all gone")
                << cities << QStringLiteral("9") << QList<int>() << list.second << gone << nine;
        }
        // An input without a single column still misses the columns the document names.
        QTest::newRow("document text, input without columns, fails")
            << QStringLiteral("\n") << QStringLiteral("2") << QList<int>() << GoneList::Fails
            << int(StatusError)
            << QStringLiteral("Option 'Columns': column 2 not found in the input");
    }

    void columnChoicesThatAreGone()
    {
        QFETCH(QString, input);
        QFETCH(QString, documentText);
        QFETCH(QList<int>, serials);
        QFETCH(GoneList, list);
        QFETCH(int, status);
        QFETCH(QString, warning);
        InputNode *source = addInput(input);
        TransformNode *node = addTransform(1, 1, list);
        link(source, node);
        if (!documentText.isEmpty()) {
            columns(node)->setPendingText(documentText, 86);
        } else {
            QList<ColumnRef> refs;
            for (int serial : serials)
                refs << (serial > 0 ? ColumnRef(source->id(), serial) : ColumnRef(99, 9));
            columns(node)->setValue(ColumnRef::listToVariant(refs));
        }
        for (int pass = 0; pass < 2; ++pass) {
            m_scene->run(RunEverything, true);
            QCOMPARE(node->status(), status);
            const QStringList lines = node->warnings();
            if (warning.isEmpty()) {
                QVERIFY2(!lines.join('\n').contains("not found"), qPrintable(lines.join('\n')));
            } else {
                QVERIFY2(lines.contains(warning), qPrintable(lines.join('\n')));
            }
            QCOMPARE(node->rowCount(), status == StatusDone ? 2 : 0);
        }
    }

    void inexactTextFollowsWrites_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("saveBetween");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warned");
        const QString stored = QStringLiteral("1\x1f"
                                              "3");
        QTest::newRow("no edit") << false << false << stored << true;
        QTest::newRow("save between runs") << false << true << stored << true;
        QTest::newRow("untick, retick") << true << false << QStringLiteral("1") << false;
        QTest::newRow("untick, save, retick") << true << true << QStringLiteral("1") << false;
    }

    // A column list whose document text names a column the input lacks: the text is written
    // back as read and the lost column warned about until a write sets the value, even back
    // to what the text made of it; a save between two writes changes nothing.
    void inexactTextFollowsWrites()
    {
        QFETCH(bool, edit);
        QFETCH(bool, saveBetween);
        QFETCH(QString, text);
        QFETCH(bool, warned);
        InputNode *source = addInput(QStringLiteral("a\n1\n2\n3\n"));
        TransformNode *node = addTransform();
        link(source, node);
        Parameter *option = columns(node);
        option->setPendingText(QStringLiteral("1\x1f"
                                              "3"),
                               86);
        m_scene->run(RunEverything, true);
        const QString lost = QStringLiteral("Option 'Columns': column 3 not found in the input");
        QVERIFY2(node->warnings().contains(lost), qPrintable(node->warnings().join('\n')));
        const QVariant resolved = option->value();
        if (edit)
            option->setValue(QVariantList());
        if (saveBetween)
            QCOMPARE(option->toString(), edit ? QString() : text);
        if (edit)
            option->setValue(resolved);
        QCOMPARE(option->value(), resolved);
        QCOMPARE(option->toString(), text);
        for (int pass = 0; pass < 2; ++pass) {
            node->setStatus(StatusToDo, true);
            m_scene->run(RunEverything, true);
            QCOMPARE(node->status(), int(StatusDone));
            QCOMPARE(node->warnings().contains(lost), warned);
            QCOMPARE(option->toString(), text);
        }
    }

    void notProcessedAfterUpstreamError()
    {
        auto *input = add(new InputNode(FormatDelimited, m_scratch->filePath("missing.csv"),
                                        QString(), QString()),
                          0, 0);
        TransformNode *transform = addTransform();
        link(input, transform);
        m_scene->run(RunEverything, true);
        QCOMPARE(input->status(), int(StatusError));
        QCOMPARE(transform->status(), int(StatusToDo));
    }

    void cloneKeepsIdAndOptionsOnly()
    {
        InputNode *input = addInput(QStringLiteral("a\n1\n2\n"));
        TransformNode *transform = addTransform();
        link(input, transform);
        m_scene->run(RunEverything, true);
        std::unique_ptr<Node> copy(transform->clone());
        auto *clone = static_cast<TransformNode *>(copy.get());
        QCOMPARE(clone->id(), transform->id());
        QCOMPARE(clone->status(), int(StatusToDo));
        QCOMPARE(clone->rowCount(), 0);
        QVERIFY(clone->transform() != transform->transform());
        QCOMPARE(clone->transform()->parameters().size(), 1);
        QVERIFY(clone->statusText().isEmpty());
    }

    void removingAConnectionClearsOnlyItsSources()
    {
        InputNode *top = addInput(QStringLiteral("a\n1\n"), 0);
        InputNode *bottom = addInput(QStringLiteral("b\n2\n"), 120);
        auto *transform = new DropLastRow(2, 2);
        transform->createParameters({}, false);
        transform->addParameter(new Parameter(ParameterType::SingleColumn, QStringLiteral("Second"),
                                              QStringLiteral("Second"), nullptr));
        TransformNode *node = add(new TransformNode(transform), 240, 60);
        Connection *first = link(top, node);
        link(bottom, node);
        QCOMPARE(columns(node)->sourceNode(), top);
        QCOMPARE(transform->parameter("Second")->sourceNode(), bottom);

        first->detachAndDelete();
        QCOMPARE(columns(node)->sourceNode(), nullptr);
        QCOMPARE(transform->parameter("Second")->sourceNode(), bottom);
    }

    void reconnectByRememberedName_data()
    {
        QTest::addColumn<QString>("newText");
        QTest::addColumn<bool>("rebound");
        QTest::newRow("same name in new input") << "x,City,City\n1,2,3\n4,5,6\n" << true;
        QTest::newRow("name missing") << "x,Town\n1,2\n3,4\n" << false;
    }

    void reconnectByRememberedName()
    {
        QFETCH(QString, newText);
        QFETCH(bool, rebound);
        InputNode *oldInput = addInput(QStringLiteral("City,n\nOslo,1\nRome,2\n"));
        TransformNode *node = addTransform();
        Connection *oldLink = link(oldInput, node);
        m_scene->run(RunEverything, true);
        columns(node)->setValue(ColumnRef::listToVariant({ColumnRef(oldInput->id(), 1)}));
        node->setStatus(StatusToDo, false);
        m_scene->run(RunChanges, true); // remembers the name City
        QCOMPARE(columns(node)->columnNames().value(ColumnRef(oldInput->id(), 1)),
                 QStringLiteral("City"));

        oldLink->detachAndDelete();
        InputNode *newInput = addInput(newText, 120);
        link(newInput, node);
        node->setStatus(StatusToDo, false);
        m_scene->run(RunChanges, true);

        const QString line = QStringLiteral("%1 to column 'City' for 'Columns'")
                                 .arg(rebound ? "Reconnected" : "Cannot reconnect");
        QCOMPARE((rebound ? node->info() : node->warnings()).contains(line), true);
        const QList<ColumnRef> refs = columns(node)->columnRefs();
        QCOMPARE(refs, QList<ColumnRef>({rebound ? ColumnRef(newInput->id(), 2)
                                                 : ColumnRef(oldInput->id(), 1)}));
        QVERIFY(!columns(node)->needsUpdating());

        // Without a new connection a lost reference stays quiet.
        node->setStatus(StatusToDo, false);
        m_scene->run(RunChanges, true);
        QVERIFY(!node->info().join('\n').contains("reconnect"));
        QVERIFY(!node->warnings().join('\n').contains("reconnect"));
    }

    void remapSourceIdsRewritesCopiedItemsOnly()
    {
        TransformNode *node = addTransform();
        columns(node)->setValue(ColumnRef::listToVariant({ColumnRef(7, 1), ColumnRef(9, 2)}));
        node->remapSourceIds({{7, 70}});
        QCOMPARE(columns(node)->columnRefs(),
                 QList<ColumnRef>({ColumnRef(70, 1), ColumnRef(9, 2)}));
    }

    // Long per-row loops hear Stop at their progress points: the item ends at once as
    // stopped, without a result for the items below. Javascript and Case have loops of their
    // own; Whitespace goes through the shared in-place rewrite.
    void stopAtAProgressPointEndsTheItem_data()
    {
        QTest::addColumn<QString>("transformName");
        QTest::addColumn<QString>("script");
        QTest::newRow("Javascript") << "Javascript"
                                    << "return 1;";
        QTest::newRow("Case") << "Case" << QString();
        QTest::newRow("Whitespace") << "Whitespace" << QString();
    }

    void stopAtAProgressPointEndsTheItem()
    {
        QFETCH(QString, transformName);
        QFETCH(QString, script);
        QString text = QStringLiteral("a\n");
        for (int r = 0; r < 20000; ++r)
            text += QStringLiteral(" value %1 \n").arg(r);
        InputNode *input = addInput(text);
        QList<Transform *> prototypes = createTransformPrototypes();
        Transform *transform = nullptr;
        for (Transform *prototype : qAsConst(prototypes)) {
            if (prototype->name() == transformName)
                transform = prototype;
        }
        QVERIFY(transform);
        prototypes.removeOne(transform);
        qDeleteAll(prototypes);
        m_scene->run(RunEverything, true);
        transform->createParameters({input}, false);
        if (!script.isEmpty())
            transform->parameter("Script")->setValue(script);
        TransformNode *node = add(new TransformNode(transform), 240, 0);
        link(input, node);
        auto *sink = add(new StubItem(QStringLiteral("sink"), false), 480, 0);
        link(node, sink);

        double last = 0.0;
        connect(transform, &Transform::processed, this, [&last](double fraction) {
            last = fraction;
            if (fraction > 0.2)
                stopRequested = true;
        });
        m_scene->run(RunChanges, true);
        const bool stopped = stopRequested;
        stopRequested = false;
        QVERIFY(stopped);
        QCOMPARE(node->status(), int(StatusError));
        QVERIFY(node->warnings().contains("Stopped before the result was complete"));
        QCOMPARE(node->rowCount(), 0);
        QVERIFY2(last < 0.5, qPrintable(QString::number(last)));
        QCOMPARE(sink->status(), int(StatusToDo));
    }

    // An option read from a document that names far more columns than its input has is read
    // with a look for a stop all along, on the first run and on a run again (where its text,
    // not read exactly, is read once more): a stop asked at any of those looks is heard there,
    // the text stays pending and the item does not end up done.
    void stopHeardWhileReadingAnOptionOfManyColumns_data()
    {
        QTest::addColumn<bool>("runAgain");
        QTest::addColumn<double>("stopAt");
        for (bool again : {false, true}) {
            for (double at : {0.0, 0.5, 0.9})
                QTest::newRow(qPrintable(QStringLiteral("%1, stop at %2 of the looks")
                                             .arg(again ? "run again" : "first run")
                                             .arg(at)))
                    << again << at;
        }
    }

    void stopHeardWhileReadingAnOptionOfManyColumns()
    {
        QFETCH(bool, runAgain);
        QFETCH(double, stopAt);
        // Eight stretches of 4,096 columns (the reads look for a stop once a stretch): looks
        // enough to stop at the first, the middle and the last, and little enough work for a
        // sanitizer build that unwinds every allocation.
        QStringList numbers;
        for (int n = 3; n < 3 + 8 * 4096; ++n)
            numbers << QString::number(n);
        const QString text = numbers.join(QLatin1Char('^'));
        // Two like items on inputs of their own: the first's run counts the looks, the
        // second's is stopped at one of them.
        auto addItem = [&](double y, Parameter **option) -> TransformNode * {
            InputNode *input = addInput(QStringLiteral("a,b\n1,2\n"), y);
            m_scene->run(RunChanges, true);
            QList<Transform *> prototypes = createTransformPrototypes();
            Transform *transform = nullptr;
            for (Transform *prototype : qAsConst(prototypes)) {
                if (prototype->name() == QLatin1String("Copy"))
                    transform = prototype;
            }
            prototypes.removeOne(transform);
            qDeleteAll(prototypes);
            if (!transform)
                return nullptr;
            transform->createParameters({input}, false);
            *option = transform->parameter(QStringLiteral("Columns"));
            (*option)->setPendingText(text, 1);
            TransformNode *node = add(new TransformNode(transform), 240, y);
            link(input, node);
            if (runAgain) {
                m_scene->run(RunChanges, true);
                node->setStatus(StatusToDo, false);
            }
            return node;
        };
        Parameter *counted = nullptr;
        QVERIFY(addItem(0, &counted));
        int looks = 0;
        setStopPollHook([&looks] { ++looks; });
        m_scene->run(RunChanges, true);
        const int all = looks;
        QVERIFY2(all > 10, qPrintable(QString::number(all)));

        Parameter *option = nullptr;
        TransformNode *node = addItem(600, &option);
        QVERIFY(node);
        // The first two looks come before the reads (the item's start, the options' turn).
        const int stopLook = std::max(3, int(all * stopAt));
        looks = 0;
        setStopPollHook([&looks, stopLook] {
            if (++looks == stopLook)
                stopRequested = true;
        });
        m_scene->run(RunChanges, true);
        setStopPollHook({});
        const bool stopped = stopRequested;
        stopRequested = false;
        QVERIFY(stopped);
        QVERIFY(node->status() != StatusDone);
        // Heard where it was asked: the run went no further than a few looks past it.
        QVERIFY2(looks <= stopLook + 2, qPrintable(QStringLiteral("%1 of %2").arg(looks).arg(all)));
    }
};

QTEST_MAIN(TstTransformNode)
#include "tst_transformnode.moc"
