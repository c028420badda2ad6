// Reading documents into a scene: value readers, defaults of missing keys, version
// migrations, reports on transforms that are gone, repaired ids and connections, aliases,
// moved documents, and write-then-read round trips.

#include "app/settings.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/itemaliases.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "support/scratchsettings.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QDomDocument>
#include <QtTest>

#include <memory>

namespace
{

// Raw form of the character that the XML literals in these tests write as &#x1F; or,
// percent-encoded, as %1F. It separates the parts of list values, so the round trip also places it
// inside plain text to show that data is not mistaken for a separator there.
const QChar UnitSeparator(0x1F);

// A document of the given version around the sections; version < 0 writes no version.
QByteArray documentBytes(const QString &sections, int version = 86, const QString &meta = {})
{
    QString text = QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta>");
    // A negative version leaves the element out altogether, which is not the same as version 0.
    // metaValues relies on this to pass its own version element through meta, or none at all,
    // without a second one beside it.
    if (version >= 0)
        text += QStringLiteral("<version value=\"%1\"/>").arg(version);
    // Joined with + rather than passed to arg: sections and meta carry percent codes such as %20
    // or %2F, and a later arg call would take their digits for place markers. Both strings go in
    // verbatim, so the caller has to escape them for XML and percent-encode the values.
    text += meta + QStringLiteral("</meta>\n") + sections + QStringLiteral("\n</root>\n");
    return text.toUtf8();
}

// Parses the attributes as part of a real XML tag, so entities such as &#x1F; are already resolved
// when a value reader sees them, while percent codes are still in place for the reader to decode.
QDomElement element(const QString &attributes)
{
    // Keeps the parsed document alive after the local one goes out of scope. The next call
    // replaces it, so a test should finish with one element before it asks for another.
    static QDomDocument holder;
    QDomDocument d;
    QString error;
    const QString text = QStringLiteral("<e %1/>").arg(attributes);
    d.setContent(text, &error);
    holder = d;
    return holder.documentElement();
}

QList<Node *> ofType(GraphScene *scene, int type)
{
    QList<Node *> items = scene->nodesOfType(type, false);
    // Sorting by id gives the tests a fixed order, so they can use at(0) and at(1) whatever order
    // the scene returns. std::sort is not stable, so two nodes with equal ids could come out
    // either way round; repeatedIdsRenumbered can index the list because its ids differ after the
    // repair.
    std::sort(items.begin(), items.end(), [](Node *a, Node *b) { return a->id() < b->id(); });
    return items;
}

} // namespace

// Test fixture in which a typical test builds document bytes, passes them through read() into
// m_scene, and then checks both the scene and the returned DocumentReadResult. A slot whose name
// ends in _data fills the rows for the slot of the same name without that ending, and Qt Test runs
// that slot once per row, with init and cleanup around it.
class TstDocumentReader : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run, so files that one test creates below it are still there for the
    // tests that follow. Tests that depend on a file being absent need folder names of their own,
    // as with old/, new/ and hand/ below.
    std::unique_ptr<ScratchSettings> m_scratch;
    // Owned by the fixture through a raw pointer: init creates it and cleanup deletes it. A test
    // may swap in a fresh scene halfway, as missingTransformsReported does, provided it deletes
    // the old one first.
    GraphScene *m_scene = nullptr;

    // Parses the bytes and builds the items in m_scene, adding to whatever the scene already
    // holds. An empty currentPath stands for a document that was not opened from a file.
    DocumentReadResult read(const QByteArray &bytes, const QString &currentPath = QString())
    {
        QDomDocument document;
        QString error;
        DocumentReadResult result;
        // A document that does not parse leaves the scene untouched and returns a default result.
        // The test does not stop here, so the warning is the clue when a later check fails on an
        // empty scene.
        if (!parseDocument(bytes, document, error)) {
            qWarning() << error;
            return result;
        }
        domToScene(document, currentPath, m_scene, result);
        return result;
    }

    // The cast is unchecked, so the item must come from ofType with TransformItemType. The result
    // can be null when the node has no transform, which is why callers verify the pointer before
    // they use it.
    Parameter *option(Node *item, const QString &name)
    {
        auto *t = static_cast<TransformNode *>(item)->transform();
        return t ? t->parameter(name) : nullptr;
    }

    QString makeFile(const QString &relative)
    {
        const QString path = m_scratch->filePath(relative);
        // QFile::open does not create missing folders, so the parent path has to exist before the
        // file is opened.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("a,b\n1,2\n");
        // The QFile is closed, and its content flushed, when it goes out of scope here, so the
        // file is complete on disk by the time the caller reads a document that refers to it.
        return path;
    }

private slots:
    void initTestCase() { m_scratch = std::make_unique<ScratchSettings>(); }

    void cleanupTestCase() { m_scratch.reset(); }

    void init()
    {
        // Graph state is partly static, such as Node::nextNodeId, which one test sets by hand. The
        // reset comes before the scene is built so that the new scene does not start from what the
        // previous test or data row left behind.
        resetGraphGlobals();
        m_scene = new GraphScene();
    }

    // Qt Test calls this after a failed test too. A failing QCOMPARE returns from the test
    // function at once, so deleting the scene here, rather than at the end of each test, keeps it
    // from leaking.
    void cleanup()
    {
        delete m_scene;
        m_scene = nullptr;
    }

    // --- value readers ------------------------------------------------------------------

    void valueReaders()
    {
        // One element carries well-formed, malformed and empty values side by side, and the checks
        // also ask for a name that is absent. The readers treat these cases differently: malformed
        // numbers and missing attributes give the fallback, but an incomplete colour does not.
        const QDomElement e = element(QStringLiteral(
            "t=\"Gr%C3%BC%C3%9Fe%20%5E%2050%25\" n=\"-12\" bad=\"x1\" r=\"1.23457e%2B06\" "
            "nan=\"nan\" c=\"%2C\" nul=\"%00\" col=\"255%1F204%1F0\" col2=\"255%1F204\" "
            "caret=\"a^b%5Ec\" emptyList=\"\" ints=\"3&#x1F;x&#x1F;-4\""));
        QCOMPARE(readTextAttribute(e, "t"), QString::fromUtf8("Grüße ^ 50%"));
        // The fallback text is percent-decoded just like a stored value, so a default with a
        // literal percent sign must be passed in encoded form.
        QCOMPARE(readTextAttribute(e, "missing", "a%20b"), QStringLiteral("a b"));
        QCOMPARE(readIntAttribute(e, "n", 7), -12);
        QCOMPARE(readIntAttribute(e, "bad", 7), 7);
        QCOMPARE(readIntAttribute(e, "missing", 7), 7);
        // A bool is read as a number that is not zero: -12 counts as true although the fallback is
        // false.
        QVERIFY(readBoolAttribute(e, "n", false));
        // The plus sign of the exponent is stored as %2B, so the text has to be decoded before it
        // is converted: 1.23457e%2B06 becomes 1.23457e+06, which is 1234570.
        QCOMPARE(readDoubleAttribute(e, "r", 0), 1234570.0);
        // The text "nan" would convert to a double, yet it is refused and the fallback 2.5 is
        // returned, so later arithmetic never meets a value that compares unequal to itself.
        QCOMPARE(readDoubleAttribute(e, "nan", 2.5), 2.5);
        QCOMPARE(readCharAttribute(e, "c", '*'), QChar(','));
        // An encoded null character is a stored value in its own right and must stay distinct from
        // a missing attribute, which gives the '*' of the next check.
        QCOMPARE(readCharAttribute(e, "nul", '*'), QChar(0));
        QCOMPARE(readCharAttribute(e, "missing", '*'), QChar('*'));
        QCOMPARE(readColorAttribute(e, "col", Qt::white), QColor(255, 204, 0));
        // A colour that is present but has two parts instead of three reads as an invalid QColor,
        // not as the fallback. The fallback white is for the missing attribute, as the next line
        // shows.
        QVERIFY(!readColorAttribute(e, "col2", Qt::white).isValid());
        QCOMPARE(readColorAttribute(e, "missing", Qt::white), QColor(Qt::white));
        // The caret splits only when the value holds no U+001F; an encoded one is data.
        QCOMPARE(readTextListAttribute(e, "caret"), QStringList({"a", "b^c"}));
        QVERIFY(readTextListAttribute(e, "emptyList").isEmpty());
        // A part that is not a number is left out instead of becoming 0, so the list can be
        // shorter than the stored one: 3, x, -4 reads as 3, -4.
        QCOMPARE(readIntListAttribute(e, "ints"), QList<int>({3, -4}));
        QVERIFY(hasAttributeText(e, "t"));
        // An attribute that is present but empty counts as having no text, the same as one that is
        // absent.
        QVERIFY(!hasAttributeText(e, "emptyList"));
    }

    void points_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QPointF>("expected");
        // Must equal the fallback that points() passes to readPointAttribute, since the rejected
        // rows expect to get exactly that point back.
        const QPointF fallback(-1, -1);
        QTest::newRow("unit separated") << "120&#x1F;-35.5" << QPointF(120, -35.5);
        QTest::newRow("caret form") << "120^-35.5" << QPointF(120, -35.5);
        QTest::newRow("one part") << "120" << fallback;
        // Exactly two parts make a point. Extra parts are not ignored: 1^2^3 gives the fallback
        // and not (1, 2).
        QTest::newRow("three parts") << "1^2^3" << fallback;
        QTest::newRow("not a number") << "1^y" << fallback;
        QTest::newRow("infinite") << "inf^2" << fallback;
        // 1e300 is a finite double, so a check for infinity alone would let it through. The reader
        // also limits how large a coordinate may be, and one bad coordinate rejects the whole
        // point.
        QTest::newRow("far away") << "1e300^2" << fallback;
    }

    void points()
    {
        QFETCH(QString, value);
        QFETCH(QPointF, expected);
        const QDomElement e = element(QStringLiteral("p=\"%1\"").arg(value));
        QCOMPARE(readPointAttribute(e, "p", QPointF(-1, -1)), expected);
    }

    void childValues()
    {
        QDomDocument d;
        d.setContent(QStringLiteral("<meta><version value=\"x\"/><notes/>"
                                    "<locale value=\"de_DE\"/></meta>"));
        const QDomElement meta = d.documentElement();
        // Unlike readIntAttribute, which returns its fallback for bad text, this reader turns a
        // value that is present but not a number into 0. The fallback is used when the child
        // element is missing or, as with notes, has no value attribute.
        QCOMPARE(readChildIntValue(meta, "version", 86), 0);
        QCOMPARE(readChildIntValue(meta, "notes", 5), 5);
        QCOMPARE(readChildIntValue(meta, "missing", 5), 5);
        QCOMPARE(readChildValue(meta, "locale"), QStringLiteral("de_DE"));
        // A null parent is accepted and gives a null child, so lookups can be chained without a
        // check at every level.
        QVERIFY(childElementByTag(QDomElement(), "x").isNull());
    }

    // --- paths ----------------------------------------------------------------------------

    void normalizedPaths_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // The drive letter is dropped and backslashes become slashes, which leaves an absolute
        // path from the root: C:\data\may.csv turns into /data/may.csv.
        QTest::newRow("drive letter") << "C:\\data\\may.csv"
                                      << "/data/may.csv";
        QTest::newRow("forward drive") << "D:/x/y.csv"
                                       << "/x/y.csv";
        // Both leading slashes must survive, because they are what tells a network path from a
        // plain absolute one. relocatedPath below is given a path of that form and returns it
        // unchanged.
        QTest::newRow("network") << "\\\\server\\share\\a.csv"
                                 << "//server/share/a.csv";
        QTest::newRow("relative") << "data\\a.csv"
                                  << "data/a.csv";
        QTest::newRow("unix kept, trimmed") << "  /home/u/a.csv "
                                            << "/home/u/a.csv";
        QTest::newRow("variables kept") << "out_{date}.csv"
                                        << "out_{date}.csv";
        QTest::newRow("empty") << ""
                               << "";
    }

    void normalizedPaths()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(normalizeWindowsPath(stored), expected);
    }

    void relocation()
    {
        // The part of the path below the old document's folder is carried over to the new folder:
        // /work/data/may.csv lies under /work, so data/may.csv is attached to /archive.
        QCOMPARE(relocatedPath("/work/data/may.csv", "/work/sales.transform",
                               "/archive/sales.transform"),
                 QStringLiteral("/archive/data/may.csv"));
        // A path outside the old document's folder has no relative part to carry over and comes
        // back unchanged.
        QCOMPARE(relocatedPath("//server/a.csv", "/work/s.transform", "/b/s.transform"),
                 QStringLiteral("//server/a.csv"));
        // Without an old document path there is no folder to measure from, so the stored path is
        // returned as it is, even though a new document path is known.
        QCOMPARE(relocatedPath("/work/a.csv", "", "/b/s.transform"), QStringLiteral("/work/a.csv"));
        QCOMPARE(relocatedPath("", "/w/s.transform", "/b/s.transform"), QString());
    }

    // --- migrations -----------------------------------------------------------------------

    void migrationsOnRead_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("transform");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("newValue");
        // The rows for Random, Sequence and Split stand on both sides of a version limit: the last
        // version that is rewritten and the first that is left alone. Here the limit lies between
        // 77 and 78, and the number goes down by one, from 100 to 99; text that is not a number
        // stays as it was.
        QTest::newRow("random 77") << 77 << "Random"
                                   << "Maximum_Int"
                                   << "100"
                                   << "Maximum_Int"
                                   << "99";
        QTest::newRow("random 78 kept") << 78 << "Random"
                                        << "Maximum_Int"
                                        << "100"
                                        << "Maximum_Int"
                                        << "100";
        QTest::newRow("random text kept") << 77 << "Random"
                                          << "Maximum_Int"
                                          << "abc"
                                          << "Maximum_Int"
                                          << "abc";
        // One old option is split into two by the type of its value, so the name changes along
        // with the value. Text that reads as a date goes to the name ending in _Date and is padded
        // to ISO form: 2020-3-7 becomes 2020-03-07.
        QTest::newRow("sequence date") << 78 << "Sequence"
                                       << "User_Define_Minimum_Missing"
                                       << "2020-3-7"
                                       << "User_Define_Minimum_Missing_Date"
                                       << "2020-03-07";
        QTest::newRow("sequence int") << 78 << "Sequence"
                                      << "User_Define_Maximum_Missing"
                                      << "12"
                                      << "User_Define_Maximum_Missing_Int"
                                      << "12";
        // Text that is neither a date nor a number ends up under the _Int name with the value 0,
        // so the migrated option still holds a usable number.
        QTest::newRow("sequence junk") << 78 << "Sequence"
                                       << "User_Define_Minimum_Missing"
                                       << "x"
                                       << "User_Define_Minimum_Missing_Int"
                                       << "0";
        QTest::newRow("sequence 79 kept") << 79 << "Sequence"
                                          << "User_Define_Minimum_Missing"
                                          << "x"
                                          << "User_Define_Minimum_Missing"
                                          << "x";
        // Values are compared in their stored, percent-encoded form, because this migration runs
        // before decoding. A new rule has to match and write encoded text such as %20 for a blank.
        QTest::newRow("split 85") << 85 << "Split"
                                  << "Into"
                                  << "One%20hot%20encoding"
                                  << "Into"
                                  << "Multi%20hot%20encoding";
        QTest::newRow("split 86 kept") << 86 << "Split"
                                       << "Into"
                                       << "One%20hot%20encoding"
                                       << "Into"
                                       << "One%20hot%20encoding";
        // The rules are tied to the transform name as well as the option name: Sort at version 10
        // is far below the limit for Maximum_Int, yet nothing changes.
        QTest::newRow("other transform") << 10 << "Sort"
                                         << "Maximum_Int"
                                         << "100"
                                         << "Maximum_Int"
                                         << "100";
    }

    void migrationsOnRead()
    {
        QFETCH(int, version);
        QFETCH(QString, transform);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // Takes name and value by reference and rewrites them in place, so the QTEST lines below
        // compare the fetched variables after the call with the expected columns.
        migrateOptionOnRead(version, transform, name, value);
        QTEST(name, "newName");
        QTEST(value, "newValue");
    }

    void migrationsOnApply_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // These rules belong to a second step, applied with the transform's display name. As in
        // the read step, the values are still encoded: Text%20 ends in an encoded blank and
        // becomes Text%20delimiter. The limit here lies between 58 and 59, and for Calculate
        // between 67 and 68.
        QTest::newRow("split col text") << 58 << "Split Col"
                                        << "Delimiter_Type"
                                        << "Text%20"
                                        << "Text%20delimiter";
        QTest::newRow("split col regex") << 58 << "Split Col"
                                         << "Delimiter_Type"
                                         << "Regex%20"
                                         << "Regex%20delimiter";
        QTest::newRow("split col 59") << 59 << "Split Col"
                                      << "Delimiter_Type"
                                      << "Text%20"
                                      << "Text%20";
        QTest::newRow("calculate") << 67 << "Calculate"
                                   << "Operation"
                                   << "JulianDay"
                                   << "DateToJulianDay";
        QTest::newRow("calculate 68") << 68 << "Calculate"
                                      << "Operation"
                                      << "JulianDay"
                                      << "JulianDay";
    }

    void migrationsOnApply()
    {
        QFETCH(int, version);
        QFETCH(QString, display);
        QFETCH(QString, name);
        QFETCH(QString, value);
        migrateOptionOnApply(version, display, name, value);
        QTEST(value, "expected");
    }

    // --- meta -----------------------------------------------------------------------------

    void metaValues_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("autoRun");
        // A document without a version is treated as version 86 and not as a very old one, so no
        // migration for older versions applies to it. A version that is present but unreadable
        // gives 0 instead, as the third row shows.
        QTest::newRow("no version") << "" << 86 << false << true;
        QTest::newRow("newer") << "<version value=\"87\"/>" << 87 << true << true;
        QTest::newRow("not a number") << "<version value=\"abc\"/>" << 0 << false << true;
        QTest::newRow("auto run off") << "<auto_run_on value=\"0\"/>" << 86 << false << false;
    }

    void metaValues()
    {
        QFETCH(QString, meta);
        // The version argument is -1 so that the row's own meta text alone decides which version
        // element is present. The other meta values are the same for all rows and must be read
        // whatever the version says.
        const DocumentReadResult r =
            read(documentBytes(QString(), -1,
                               meta + "<notes value=\"Check%20totals\"/><snap_to_grid value=\"1\"/>"
                                      "<locale value=\"en_GB\"/>"));
        QTEST(r.version, "version");
        QTEST(r.newerVersion, "newer");
        QTEST(r.autoRunOn, "autoRun");
        QCOMPARE(r.notes, QStringLiteral("Check totals"));
        QVERIFY(r.snapToGrid);
        QCOMPARE(r.locale, QStringLiteral("en_GB"));
    }

    // --- transforms -----------------------------------------------------------------------

    void missingTransformsReported()
    {
        const DocumentReadResult r = read(documentBytes(
            "<inputs><input id=\"1\" text=\"a\"/></inputs>"
            "<transforms><transform id=\"2\" name=\"Trim\"/><transform id=\"3\" name=\"Trim\"/>"
            "<transform id=\"4\" name=\"Bogus\"/></transforms>"
            "<connections><connection start_id=\"1\" end_id=\"2\"/>"
            "<connection start_id=\"2\" end_id=\"4\"/></connections>"));
        // The comparison is exact, so it also shows that the two connections lost along with their
        // transforms get no line of their own. Transforms of the same name are gathered into one
        // line with a count, and a name with a known successor is listed apart from an unknown
        // one.
        QCOMPARE(r.messages,
                 QStringLiteral("The following deprecated transforms were not added:\n"
                                "'Trim' (2 occurrences) - use the newer 'Whitespace' transform."
                                "\n\nThe following unknown transforms were not added:\n"
                                "'Bogus' (1 occurrence)"));
        QCOMPARE(m_scene->nodes(false).size(), 1);
        QVERIFY(m_scene->connections(false).isEmpty());
        QCOMPARE(r.ids, QList<int>({1}));

        // A transform without a name counts as the unknown name ''; messages are appended.
        delete m_scene;
        // The second document needs an empty scene, since reading adds to what is there. cleanup
        // deletes this replacement.
        m_scene = new GraphScene();
        QDomDocument document;
        QString error;
        QVERIFY(parseDocument(documentBytes("<transforms><transform id=\"9\"/></transforms>"),
                              document, error));
        DocumentReadResult r2;
        // Text already in the result must be kept: the reader puts its report after it, separated
        // by a blank line.
        r2.messages = QStringLiteral("Earlier");
        domToScene(document, QString(), m_scene, r2);
        QCOMPARE(r2.messages, QStringLiteral("Earlier\n\nThe following unknown transforms "
                                             "were not added:\n'' (1 occurrence)"));
    }

    void transformOptionsPending()
    {
        // Option values go on as stored (fields are split before they are decoded): those
        // that name no columns are read at once, column options wait for their source; an
        // option the transform does not have is dropped.
        read(documentBytes(
            QStringLiteral("<inputs><input id=\"1\" text=\"a,b\" pos_v12=\"0&#x1F;0\"/></inputs>"
                           "<transforms><transform id=\"2\" name=\"Sort\" comment=\"by%20b\" "
                           "pos_v12=\"200&#x1F;10\"><parameters>"
                           "<parameter name=\"Case_Sensitive\" type=\"5\" value=\"0\"/>"
                           "<parameter name=\"Columns\" type=\"3\" value=\"2&#x1F;a%5E1\"/>"
                           "<parameter name=\"No_Such_Option\" type=\"5\" value=\"1\"/>"
                           "</parameters></transform></transforms>"
                           "<connections><connection start_id=\"1\" end_id=\"2\"/></connections>"),
            77));
        const QList<Node *> transforms = ofType(m_scene, TransformItemType);
        QCOMPARE(transforms.size(), 1);
        Node *sort = transforms.first();
        QCOMPARE(sort->id(), 2);
        QCOMPARE(sort->comment(), QStringLiteral("by b"));
        QCOMPARE(sort->pos(), QPointF(200, 10));
        QCOMPARE(sort->upstreamNodes(false).size(), 1);
        Parameter *caseSensitive = option(sort, "Case_Sensitive");
        // The option has no pending text, which shows that its value was read during the load.
        // That works because a bool does not depend on the columns of the source.
        QVERIFY(caseSensitive && !caseSensitive->hasPendingText());
        QCOMPARE(caseSensitive->boolValue(), false);
        QCOMPARE(caseSensitive->toString(), QStringLiteral("0"));
        Parameter *sortColumns = option(sort, "Columns");
        QVERIFY(sortColumns && sortColumns->hasPendingText());
        // The document is written as version 77 rather than the default 86, so this check shows
        // that the pending text keeps the version of its own document. The value is interpreted
        // only later, when that version could no longer be looked up in the file.
        QCOMPARE(sortColumns->columnText().pendingVersion(), 77);
        // The encoded caret must still be %5E here. Decoded too early, a%5E1 would become a^1, and
        // its caret could be taken for a separator when the fields are split.
        QCOMPARE(sortColumns->columnText().pendingText(),
                 QStringLiteral("2") + UnitSeparator + "a%5E1");
    }

    // --- inputs and outputs ---------------------------------------------------------------

    void inputDefaults()
    {
        read(documentBytes("<inputs><input id=\"5\" text=\"a%2Cb%0A1%2C2\" "
                           "pos=\"10^20\"/></inputs>"));
        const QList<Node *> inputs = ofType(m_scene, InputItemType);
        QCOMPARE(inputs.size(), 1);
        auto *in = static_cast<InputNode *>(inputs.first());
        // The element names no medium. With a text attribute and no path it is read as clipboard
        // input.
        QCOMPARE(in->medium(), int(MediumClipboard));
        QCOMPARE(in->clipboardText(), QStringLiteral("a,b\n1,2"));
        // The expected format comes from the same sniffing function applied to the decoded text,
        // so this test checks that the reader sniffs when file_type is missing and not which
        // format wins.
        QCOMPARE(in->fileType(), sniffFileFormat("a,b\n1,2"));
        QCOMPARE(in->delimiter(), int(DelimiterComma));
        QCOMPARE(in->customDelimiter(), QChar('*'));
        QCOMPARE(in->encoding(), QStringLiteral("Automatic"));
        QCOMPARE(in->header(), 0);
        QVERIFY(!in->trimWhitespace());
        QVERIFY(in->ignoreEmptyRows());
        QCOMPARE(in->fixedWidthsMode(), int(FixedWidthAutomatic));
        QCOMPARE(in->longOrWide(), int(LongMoreRows));
        QCOMPARE(in->metaInfoColumnName(), QStringLiteral("Meta Info"));
        // This element uses the key pos with a caret, while other tests use pos_v12 with U+001F.
        // Both forms have to go on giving a position.
        QCOMPARE(in->pos(), QPointF(10, 20));
        // An alias is derived from the file name of a path, so pasted text without a path gets
        // none.
        QVERIFY(in->alias().isEmpty());
    }

    void inputRangesAndMigration_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("hiddenCols");
        QTest::addColumn<bool>("hiddenRows");
        // The document holds ignore_excel_hidden as 1 and ignore_excel_hidden_rows as 0. Up to
        // version 71 the single old key sets both columns and rows, overriding the 0. From 72 on
        // the two newer keys decide: the one for rows says 0 and the one for columns is absent, so
        // both are false.
        QTest::newRow("71 takes the old key") << 71 << true << true;
        QTest::newRow("72 takes the new keys") << 72 << false << false;
    }

    void inputRangesAndMigration()
    {
        QFETCH(int, version);
        read(documentBytes(
            "<inputs><input id=\"1\" path=\"C:\\in\\a.csv\" medium=\"7\" delimiter=\"12\" "
            "quote=\"-1\" auto_fixed_widths=\"3\" json_arrays_as_rows=\"2\" show_meta=\"9\" "
            "file_type=\"11\" ignored_rows=\"-4\" fixed_widths=\"10&#x1F;0&#x1F;20\" "
            "header=\"0\" header_pending=\"1\" ignore_excel_hidden=\"1\" "
            "ignore_excel_hidden_rows=\"0\"/></inputs>",
            version));
        auto *in = static_cast<InputNode *>(ofType(m_scene, InputItemType).first());
        QCOMPARE(in->path(), QStringLiteral("/in/a.csv"));
        // The file stores numbers outside the range of each enumeration. They are replaced by that
        // setting's default before they reach the node, so code that switches on these values does
        // not meet an unknown one.
        QCOMPARE(in->medium(), int(MediumFile));
        QCOMPARE(in->delimiter(), int(DelimiterAutomatic));
        QCOMPARE(in->quoting(), int(InputQuotingAutomatic));
        QCOMPARE(in->fixedWidthsMode(), int(FixedWidthAutomatic));
        QCOMPARE(in->longOrWide(), int(LongMoreRows));
        QCOMPARE(in->metaInfoPosition(), int(MetaNotAdded));
        QCOMPARE(in->fileType(), int(FormatDelimited));
        QCOMPARE(in->ignoredRows(), 0);
        // A width of 0 is dropped and its neighbours are kept, so 10, 0, 20 reads as two widths
        // and not as an empty or rejected list.
        QCOMPARE(in->fixedWidths(), QList<int>({10, 20}));
        // header_pending wins over header: the stored 0 is replaced by 2 when the pending flag is
        // 1.
        QCOMPARE(in->header(), 2);
        QCOMPARE(in->alias(), QStringLiteral("a"));
        QTEST(in->ignoreExcelHiddenColumns(), "hiddenCols");
        QTEST(in->ignoreExcelHiddenRows(), "hiddenRows");
    }

    void outputDefaults_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("comment");
        // Version 60 documents left this comment implicit, so it is filled in on load when the
        // attribute is missing. The blanks at both ends are part of the expected text.
        QTest::newRow("60 gets the old comment")
            << 60 << " File created by Quarrow {version} at {date} {time} ";
        QTest::newRow("61 gets none") << 61 << "";
    }

    void outputDefaults()
    {
        QFETCH(int, version);
        read(documentBytes("<outputs><output id=\"3\" path=\"/out/result.tsv\" "
                           "overwrite_sheet=\"5\" enable_output=\"7\" line_endings=\"9\"/>"
                           "</outputs>",
                           version));
        auto *out = static_cast<OutputNode *>(ofType(m_scene, OutputItemType).first());
        QTEST(out->fileComment(), "comment");
        // An unknown sheet scope reads as the safe default, not as "whole file".
        QCOMPARE(out->options().excel.overwriteSheet, 1);
        QCOMPARE(out->writeMode(), int(WriteOverwrite));
        QCOMPARE(out->lineEndings(), int(LineEndingAutomatic));
        // With no quoting stored, the default depends on the path, so it is worked out from the
        // same path the document gives.
        QCOMPARE(out->options().delimited.quote, defaultOutputQuotingForPath("/out/result.tsv"));
        QCOMPARE(out->encoding(), QStringLiteral("UTF-8"));
        QCOMPARE(out->options().xml.rootName, QStringLiteral("root"));
        QCOMPARE(out->options().xml.rowName, QStringLiteral("record"));
        QVERIFY(out->byteOrderMark() && out->writeHeader() && out->confirmMultiFile());
        QCOMPARE(out->alias(), QStringLiteral("result"));
        // Column-bound options stay as read: a missing files column is a null text.
        QVERIFY(out->pendingColumnTexts().filesColumn.isNull());
    }

    // --- ids, connections and aliases -----------------------------------------------------

    void repeatedIdsRenumbered()
    {
        // Set on purpose below the ids in the document. If the repair simply took the next id from
        // this counter, the second input would become 4 and the check for 9 below would fail.
        Node::nextNodeId = 4;
        const DocumentReadResult r = read(
            documentBytes("<inputs><input id=\"3\" text=\"a\" comment=\"first\"/>"
                          "<input id=\"3\" text=\"b\" comment=\"second\"/></inputs>"
                          "<transforms><transform id=\"8\" name=\"Sort\"/></transforms>"
                          "<connections><connection start_id=\"3\" end_id=\"8\"/></connections>"));
        const QList<Node *> inputs = ofType(m_scene, InputItemType);
        QCOMPARE(inputs.size(), 2);
        QCOMPARE(inputs.at(0)->id(), 3);
        QCOMPARE(inputs.at(0)->comment(), QStringLiteral("first"));
        // The fresh id is one above the largest in the whole document, including items read later:
        // the transform has id 8, so the second input gets 9.
        QCOMPARE(inputs.at(1)->id(), 9);
        // The document's connection reaches the later item, as before the repair.
        QCOMPARE(inputs.at(1)->downstreamNodes(false).size(), 1);
        QVERIFY(inputs.at(0)->downstreamNodes(false).isEmpty());
        QCOMPARE(r.ids, QList<int>({3, 8, 9}));
        QVERIFY(r.messages.contains("The id 3 was used by more than one item; the later input "
                                    "item was given the id 9."));
    }

    void largestIdRepeated()
    {
        // No id above the largest int exists: the fresh id is found below it.
        const DocumentReadResult r = read(documentBytes(
            "<inputs><input id=\"2147483647\" text=\"a\"/><input id=\"2147483647\" text=\"b\"/>"
            "<input id=\"0\" text=\"c\"/></inputs>"));
        // One above 2147483647 would overflow an int, so the search turns to lower numbers. The
        // third input already holds 0, which is a valid id, and that leaves 1 for the repeated
        // one.
        QCOMPARE(r.ids, QList<int>({0, 1, 2147483647}));
    }

    // What a document loses on load is reported, and flagged when it changes what a run
    // produces; a repeated connection and a renumbered id lose nothing.
    void lossesReported_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<int>("connections");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("lost");

        const QString items = QStringLiteral(
            "<inputs><input id=\"1\" text=\"a\"/></inputs>"
            "<transforms><transform id=\"2\" name=\"Sort\"/><transform id=\"3\" name=\"Sort\"/>"
            "</transforms>");
        // Adds the row's extra connection after two good ones, 1 to 2 and 2 to 3. A count of 2 in
        // the rows below therefore means that the extra one alone was refused and the good ones
        // survived.
        auto with = [&](const QString &connections) {
            return items + QStringLiteral("<connections><connection start_id=\"1\" end_id=\"2\"/>"
                                          "<connection start_id=\"2\" end_id=\"3\"/>%1"
                                          "</connections>")
                               .arg(connections);
        };
        QTest::newRow("clean") << with(QString()) << 2 << QString() << false;
        QTest::newRow("missing id")
            << with(QStringLiteral("<connection start_id=\"3\" end_id=\"77\"/>")) << 2
            << QStringLiteral("1 connection(s) without two different items of the document "
                              "at its ends")
            << true;
        QTest::newRow("to itself")
            << with(QStringLiteral("<connection start_id=\"3\" end_id=\"3\"/>")) << 2
            << QStringLiteral("1 connection(s) without two different items") << true;
        QTest::newRow("loop") << with(QStringLiteral("<connection start_id=\"3\" end_id=\"2\"/>"))
                              << 2 << QStringLiteral("1 connection(s) that would form a loop")
                              << true;
        // 1 already feeds 2, so going from 2 back to 1 closes a loop as well as leading into an
        // input. Both reasons share one message, and the expected text reaches just far enough to
        // cover them.
        QTest::newRow("into an input")
            << with(QStringLiteral("<connection start_id=\"2\" end_id=\"1\"/>")) << 2
            << QStringLiteral("1 connection(s) that would form a loop or exceed") << true;
        // Reported but not flagged as a loss: the same connection is already in the graph, so a
        // run produces the same results without the repeat.
        QTest::newRow("repeat") << with(QStringLiteral("<connection start_id=\"1\" end_id=\"2\"/>"))
                                << 2
                                << QStringLiteral("1 connection(s) repeating another connection")
                                << false;
        // Starts from the items without connections, because replacing id="3" in the full text
        // would also change end_id="3". The replacement works on a copy, since items is shared by
        // the other rows.
        QTest::newRow("item without id")
            << QString(items).replace(QStringLiteral("id=\"3\""), QStringLiteral("id=\"x\"")) << 0
            << QStringLiteral("1 item(s) without a usable id were not added.") << true;
        // Reported once, by the transform's own message.
        QTest::newRow("unknown transform")
            << QString(with(QString()))
                   .replace(QStringLiteral("id=\"3\" name=\"Sort\""),
                            QStringLiteral("id=\"3\" name=\"Bogus\""))
            << 1 << QStringLiteral("The following unknown transforms were not added:\n'Bogus'")
            << true;
    }

    void lossesReported()
    {
        QFETCH(QString, sections);
        QFETCH(int, connections);
        QFETCH(QString, message);
        QFETCH(bool, lost);

        const DocumentReadResult r = read(documentBytes(sections));
        QCOMPARE(m_scene->connections(false).size(), connections);
        QCOMPARE(r.resultsLost, lost);
        // Every string starts with the empty string, so startsWith would pass for the clean row
        // whatever was reported. An empty expectation therefore needs the exact comparison.
        if (message.isEmpty())
            QCOMPARE(r.messages, QString());
        else
            QVERIFY2(r.messages.startsWith(message), qPrintable(r.messages));
    }

    // The loop check follows a chain whichever way its connections are listed, and still
    // finds the connection that closes it.
    void chainInEitherOrder_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("in order") << false;
        QTest::newRow("reversed") << true;
    }

    void chainInEitherOrder()
    {
        QFETCH(bool, reversed);
        const int count = 300;
        QString transforms;
        QStringList connections;
        for (int id = 1; id <= count; ++id) {
            transforms += QStringLiteral("<transform id=\"%1\" name=\"Sort\"/>").arg(id);
            if (id > 1) {
                connections << QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>")
                                   .arg(id - 1)
                                   .arg(id);
            }
        }
        if (reversed)
            std::reverse(connections.begin(), connections.end());
        // Added after the optional reversal, so in both rows the closing connection comes last and
        // is the one refused. Were it reversed along with the others, a different link of the ring
        // would be dropped.
        connections << QStringLiteral("<connection start_id=\"%1\" end_id=\"1\"/>").arg(count);
        const DocumentReadResult r =
            read(documentBytes(QStringLiteral("<transforms>%1</transforms><connections>%2"
                                              "</connections>")
                                   .arg(transforms, connections.join(QString()))));
        // 300 transforms in a chain have 299 connections, and all of them must be accepted in
        // either order; the connection from 300 back to 1 is the 300th and is refused.
        QCOMPARE(m_scene->connections(false).size(), count - 1);
        QVERIFY(r.messages.startsWith(QStringLiteral("1 connection(s) that would form a loop")));
    }

    // The tree parser recurses per level: nesting is checked in a stream pass first, so a
    // document nested thousands deep is refused instead of overflowing the stack.
    void nestingDepth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("64 levels") << 64 << true;
        QTest::newRow("65 levels") << 65 << false;
        QTest::newRow("30000 levels") << 30000 << false;
    }

    void nestingDepth()
    {
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        // root and notes are two levels; the rest are note elements inside each other
        QByteArray bytes = "<!DOCTYPE Quarrow>\n<root><notes>";
        // Starts at 2 because root and notes are already open. Depth 64 adds 62 elements and is
        // just accepted, and depth 65 adds 63 and is refused. The closing loop must run over the
        // same range to keep the XML well formed.
        for (int i = 2; i < depth; ++i)
            bytes += "<a>";
        for (int i = 2; i < depth; ++i)
            bytes += "</a>";
        bytes += "</notes></root>\n";
        QDomDocument document;
        QString error;
        QCOMPARE(parseDocument(bytes, document, error), accepted);
        if (!accepted)
            QVERIFY2(error.contains(QStringLiteral("more than 64 levels deep")), qPrintable(error));
    }

    void aliasesMadeUnique()
    {
        read(documentBytes("<inputs><input id=\"1\" path=\"/x/data.csv\"/>"
                           "<input id=\"2\" path=\"/y/data.csv\"/>"
                           "<input id=\"3\" path=\"/z/data.csv\" alias=\"mine\"/></inputs>"
                           "<outputs><output id=\"4\" path=\"/o/data.csv\"/></outputs>"));
        const QList<Node *> inputs = ofType(m_scene, InputItemType);
        QCOMPARE(inputs.at(0)->alias(), QStringLiteral("data"));
        // Inputs and outputs share one set of aliases. The first item named data.csv keeps data,
        // the next gets data1, and the output gets data2. The third input has an alias of its own
        // and uses up no number.
        QCOMPARE(inputs.at(1)->alias(), QStringLiteral("data1"));
        QCOMPARE(inputs.at(2)->alias(), QStringLiteral("mine"));
        QCOMPARE(ofType(m_scene, OutputItemType).first()->alias(), QStringLiteral("data2"));
        // The file name without its extension is cut to its first 30 characters. No other item
        // uses the result, so no number is added.
        QCOMPARE(uniqueAlias(m_scene, QStringLiteral("/q/a_very_long_file_name_of_forty_chars"
                                                     "_xx.csv")),
                 QStringLiteral("a_very_long_file_name_of_forty"));
    }

    void movedDocumentFindsItsData()
    {
        // Saved as /old/sales.transform beside data/may.csv, now opened from new/.
        const QString moved = makeFile("new/data/may.csv");
        // The file exists at its old place, and a file of the same name is made next to the new
        // document. The stored path must still win, because a path is moved only when the old one
        // no longer leads anywhere.
        const QString stays = makeFile("old/keep.csv");
        makeFile("new/keep.csv");
        const QString oldDoc = m_scratch->filePath("old/sales.transform");
        const QString newDoc = m_scratch->filePath("new/sales.transform");
        // Only the folder is created, not r.csv. An output file need not exist before a run, so
        // finding its folder at the new place is enough to move the path.
        QDir().mkpath(m_scratch->filePath("new/out"));
        const DocumentReadResult r =
            read(documentBytes(QStringLiteral("<inputs><input id=\"1\" path=\"%1\"/>"
                                              "<input id=\"2\" path=\"%2\"/></inputs>"
                                              "<outputs><output id=\"3\" path=\"%3\"/></outputs>")
                                   .arg(m_scratch->filePath("old/data/may.csv"), stays,
                                        m_scratch->filePath("old/out/r.csv")),
                               86, QStringLiteral("<doc_path value=\"%1\"/>").arg(oldDoc)),
                 newDoc);
        // Tells the caller that the scene no longer matches the stored document. In this test the
        // input may.csv and the output were moved, while keep.csv was not.
        QVERIFY(r.pathsChanged);
        const QList<Node *> inputs = ofType(m_scene, InputItemType);
        QCOMPARE(static_cast<IONode *>(inputs.at(0))->path(), moved);
        QCOMPARE(static_cast<IONode *>(inputs.at(1))->path(), stays);
        QCOMPARE(static_cast<IONode *>(ofType(m_scene, OutputItemType).first())->path(),
                 m_scratch->filePath("new/out/r.csv"));
    }

    void relativePaths_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("resolved"); // expected lies in the scratch folder
        // A hand-written document means its own folder; "sub/../" is cleaned on the way.
        QTest::newRow("no doc_path") << "data/may.csv"
                                     << ""
                                     << "hand/doc.transform"
                                     << "hand/data/may.csv" << true;
        QTest::newRow("no doc_path, dotted") << "./sub/../data/may.csv"
                                             << ""
                                             << "hand/doc.transform"
                                             << "hand/data/may.csv" << true;
        QTest::newRow("no doc_path, absolute kept") << "/srv/may.csv"
                                                    << ""
                                                    << "hand/doc.transform"
                                                    << "/srv/may.csv" << false;
        // Read without a file (the clipboard of an unsaved document): nothing to resolve against.
        QTest::newRow("no document path") << "data/may.csv"
                                          << ""
                                          << ""
                                          << "data/may.csv" << false;
        // Saved by the program: what it stored stays as it was.
        QTest::newRow("with doc_path") << "data/may.csv"
                                       << "<doc_path value=\"%2Fsaved%2Fdoc.transform\"/>"
                                       << "hand/doc.transform"
                                       << "data/may.csv" << false;
    }

    // Item paths of a document that stores no path of its own resolve against the folder the
    // document is opened from, for inputs and outputs alike.
    void relativePaths()
    {
        QFETCH(QString, stored);
        QFETCH(QString, meta);
        QFETCH(QString, opened);
        QFETCH(QString, expected);
        QFETCH(bool, resolved);
        // An empty value has to stay empty: passing it to filePath would give a path in the
        // scratch folder and hide the case of a document without a file.
        const QString documentPath = opened.isEmpty() ? QString() : m_scratch->filePath(opened);
        const QString want = resolved ? m_scratch->filePath(expected) : expected;
        // The one arg call fills both places marked %1, so the input and the output store the same
        // path. Do not chain a second arg here: the inserted %2F would be taken for a place
        // marker.
        const DocumentReadResult r =
            read(documentBytes(QStringLiteral("<inputs><input id=\"1\" path=\"%1\"/></inputs>"
                                              "<outputs><output id=\"2\" path=\"%1\"/></outputs>")
                                   .arg(QString(stored).replace(QLatin1Char('/'), "%2F")),
                               86, meta),
                 documentPath);
        // Resolving a relative path against the document's folder does not count as a change of
        // paths, unlike the move in movedDocumentFindsItsData.
        QVERIFY(!r.pathsChanged);
        QCOMPARE(static_cast<IONode *>(ofType(m_scene, InputItemType).first())->path(), want);
        QCOMPARE(static_cast<IONode *>(ofType(m_scene, OutputItemType).first())->path(), want);
    }

    // --- round trips ----------------------------------------------------------------------

    void roundTrip()
    {
        // Every item kind there is, with awkward texts: raw U+001F in a list, percent signs,
        // carets and non-ASCII letters.
        InputOptions inOptions;
        inOptions.clipboardText = QString::fromUtf8("név,ß\n50%,a^b\n") + UnitSeparator + "x";
        inOptions.fixedWidths = {10, 5, 20};
        inOptions.header = 2;
        inOptions.metaInfoText = QStringLiteral("$(FilePath)");
        auto *in = new InputNode(MediumClipboard, 4, FormatDelimited, QString::fromUtf8("Grüße"),
                                 QString(), QString(), DelimiterCustom, QChar(';'), "UTF-8",
                                 inOptions, "pasted");
        m_scene->addItem(in);
        in->setPos(12.5, -30);
        auto *fileIn =
            new InputNode(MediumFile, 7, FormatDelimited, QString(), "/data/in.csv", QString(),
                          DelimiterComma, QChar('*'), "Automatic", InputOptions(), "in");
        m_scene->addItem(fileIn);
        QDomDocument first;
        QString error;
        BatchSettings batch;
        // Transforms come from the registry, as the reader makes them.
        QVERIFY(parseDocument(documentBytes("<transforms><transform id=\"12\" name=\"Sort\" "
                                            "comment=\"sort%20it\"><parameters>"
                                            "<parameter name=\"Case_Sensitive\" type=\"5\" "
                                            "value=\"1\"/></parameters></transform>"
                                            "</transforms>"),
                              first, error));
        DocumentReadResult ignored;
        domToScene(first, QString(), m_scene, ignored);
        Node *transform = ofType(m_scene, TransformItemType).first();
        // Made after the transform has been read, since a connection needs both of its end nodes.
        m_scene->addItem(new Connection(in, transform));
        OutputOptions outOptions;
        outOptions.fileComment = QString::fromUtf8("made by ü & <me>");
        outOptions.writeMode = WriteAppend;
        // 0 differs from the value 1 that a missing or unknown setting reads as. If the writer
        // left it out, the copy would show 1 and the check at the end would fail.
        outOptions.excel.overwriteSheet = 0;
        auto *out =
            new OutputNode(20, FormatDelimited, "out", "/tmp/r {date}.csv", QString(), DelimiterTab,
                           QChar('\t'), "UTF-16", "result", outOptions,
                           OutputColumnTexts{"2", "1" + QString(UnitSeparator) + "4", QString()});
        m_scene->addItem(out);
        m_scene->addItem(new Connection(transform, out));

        const QString text =
            documentText(m_scene, "/docs/a.transform", "notes ^ 100%", false, batch);
        QDomDocument document;
        QVERIFY2(parseDocument(text.toUtf8(), document, error), qPrintable(error));
        // A separate scene, so that the items read back cannot clash with the ids of the
        // originals, which are still in m_scene.
        GraphScene copy;
        DocumentReadResult r;
        domToScene(document, "/docs/a.transform", &copy, r);
        QCOMPARE(r.notes, QStringLiteral("notes ^ 100%"));
        QVERIFY(!r.autoRunOn);
        QCOMPARE(r.ids, QList<int>({4, 7, 12, 20}));
        QVERIFY(r.messages.isEmpty());

        // Writing the copy again and comparing the two texts covers whatever the writer stores,
        // including options that have no check of their own below. The arguments must be the same
        // as for the first text.
        const QString again =
            documentText(&copy, "/docs/a.transform", "notes ^ 100%", false, batch);
        // The last_saved_by value can differ between two writes of the same scene, so it is
        // removed from both texts before they are compared.
        auto withoutStamp = [](QString t) {
            return t.remove(QRegularExpression("<last_saved_by value=\"[^\"]*\"/>"));
        };
        QCOMPARE(withoutStamp(again), withoutStamp(text));

        auto *readIn = static_cast<InputNode *>(copy.nodeById(4));
        // The two texts would also agree if a value were damaged in the first write and then kept
        // in that state. The checks from here on compare the copy with the original options to
        // rule that out.
        QCOMPARE(readIn->clipboardText(), inOptions.clipboardText);
        QCOMPARE(readIn->comment(), QString::fromUtf8("Grüße"));
        QCOMPARE(readIn->header(), 2);
        QCOMPARE(readIn->fixedWidths(), inOptions.fixedWidths);
        QCOMPARE(readIn->customDelimiter(), QChar(';'));
        QCOMPARE(readIn->pos(), QPointF(12.5, -30));
        auto *readOut = static_cast<OutputNode *>(copy.nodeById(20));
        QCOMPARE(readOut->fileComment(), outOptions.fileComment);
        QCOMPARE(readOut->writeMode(), int(WriteAppend));
        QCOMPARE(readOut->options().excel.overwriteSheet, 0);
        QCOMPARE(readOut->path(), QStringLiteral("/tmp/r {date}.csv"));
        // The output's source is found by id, which shows that the connection was rebuilt between
        // the right items and not merely that one exists.
        QCOMPARE(readOut->upstreamNodes(false).first()->id(), 12);
    }
};

// Supplies the main function that runs the private slots. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstDocumentReader)
#include "tst_documentreader.moc"
