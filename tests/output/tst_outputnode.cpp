// The output item: its defaults and texts, the options bound to upstream columns, and
// headless runs of a source -> output scene that check the bytes and messages of a write.

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testfiles.h"
#include "transform/parameter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace
{

// The smallest table with a header and a row. Written as CSV with LF line ends it gives
// "a,b\n1,2\n", the text that many of the run tests expect.
Dataset abData()
{
    Dataset d;
    d.setColumnCount(2);
    d.setHeader({"a", "b"});
    d.appendRow({"1", "2"});
    return d;
}

} // namespace

// Each test function, and each row of a data-driven one, gets a new scratch folder and scene from
// init(). Tests either check a lone OutputNode or build a small graph with addInput() and
// addOutput(), call run() or process the input directly, and then read status, messages and file
// bytes.
class TstOutputNode : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchSettings> m_scratch;
    std::unique_ptr<SceneFixture> m_fixture;
    // Points into m_fixture and owns nothing; it is valid between init() and cleanup().
    GraphScene *m_scene = nullptr;

    QString path(const QString &name) const { return m_scratch->filePath(name); }

    // The default path and alias are enough for tests that look only at the data. The returned
    // pointer is for use within the test; the item belongs to the scene's graph.
    StubItem *addInput(const Dataset &data, const QString &inputPath = "in.csv",
                       const QString &alias = "in")
    {
        auto *input = new StubItem(inputPath, alias, data);
        m_scene->addItem(input);
        input->connectToScene(m_scene);
        return input;
    }

    // An output at x 300, fed by `from` when it is given; LF line endings, no byte order
    // mark unless the test sets them.
    OutputNode *addOutput(Node *from, const QString &outputPath, int fileType = FormatDelimited)
    {
        auto *out = new OutputNode(fileType, outputPath, QString(), QString());
        // A new item has automatic line endings and, for the text formats, a byte order mark. Both
        // are switched off here so that the expected bytes stay plain.
        out->setLineEndings(LineEndingUnix);
        out->setByteOrderMark(false);
        out->setPos(300, 0);
        m_scene->addItem(out);
        out->connectToScene(m_scene);
        // Without `from` the output stays unconnected, which noUpstreamIsUpToDate() relies on. A
        // connection takes effect by being built from both ends and added to the scene.
        if (from) {
            auto *c = new Connection(from, out);
            m_scene->addItem(c);
        }
        return out;
    }

    // Tests read the results on the line after this call, so the run has to be finished when it
    // returns.
    void run() { m_scene->run(RunEverything, true); }

private slots:
    void init()
    {
        // The scratch settings are made before the scene and removed after it in cleanup(), so
        // they are in place for as long as a scene exists.
        m_scratch = std::make_unique<ScratchSettings>();
        QVERIFY(m_scratch->isValid());
        m_fixture = std::make_unique<SceneFixture>();
        m_scene = m_fixture->scene();
    }

    void cleanup()
    {
        // Cleared before the fixture goes, so that the pointer never refers to a deleted scene.
        m_scene = nullptr;
        m_fixture.reset();
        m_scratch.reset();
    }

    // --- a new item -----------------------------------------------------------------------

    void newItemDefaults_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("outputPath");
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<int>("quote");
        QTest::addColumn<bool>("bom");
        QTest::newRow("csv") << int(FormatDelimited) << "out.csv" << int(DelimiterComma)
                             << int(OutputQuotingAsNeeded) << true;
        // Same file type as the row above, but the .tsv extension alone turns the delimiter to tab
        // and the quoting to never.
        QTest::newRow("tsv") << int(FormatDelimited) << "out.tsv" << int(DelimiterTab)
                             << int(OutputQuotingNever) << true;
        QTest::newRow("txt") << int(FormatPlainText) << "out.txt" << int(DelimiterTab)
                             << int(OutputQuotingNever) << true;
        QTest::newRow("json has no mark") << int(FormatJson) << "out.json" << int(DelimiterComma)
                                          << int(OutputQuotingAsNeeded) << false;
    }

    void newItemDefaults()
    {
        QFETCH(int, fileType);
        QFETCH(QString, outputPath);
        QFETCH(int, delimiter);
        QFETCH(int, quote);
        QFETCH(bool, bom);
        // The item is built without a scene and without applySettingsDefaults(), so these values
        // come from its constructor alone.
        OutputNode out(fileType, outputPath, QString(), QString());
        QCOMPARE(out.delimiter(), delimiter);
        QCOMPARE(out.options().delimited.quote, quote);
        QCOMPARE(out.byteOrderMark(), bom);
        QCOMPARE(out.writeMode(), int(WriteOverwrite));
        QCOMPARE(out.encoding(), QStringLiteral("UTF-8"));
        QCOMPARE(out.options().xml.rootName, QStringLiteral("root"));
        QVERIFY(!out.hasPendingOptions());
    }

    void settingsDefaultChangesOnlyItsOption()
    {
        optionDefaults().setOutputDefault(MediumFile, FormatDelimited, "csv", "bom", false);
        // A default for "tsv" that must not reach the .csv item below: its quoting stays as
        // needed, and only the byte order mark, set for "csv", changes.
        optionDefaults().setOutputDefault(MediumFile, FormatDelimited, "tsv", "quoting", 1);
        OutputNode out(FormatDelimited, "/x/out.csv", QString(), QString());
        out.applySettingsDefaults();
        QCOMPARE(out.byteOrderMark(), false);
        QCOMPARE(out.options().delimited.quote, int(OutputQuotingAsNeeded));
        QCOMPARE(out.delimiter(), int(DelimiterComma));
        QCOMPARE(out.lineEndings(), int(LineEndingAutomatic));
        QVERIFY(out.writeHeader());
    }

    void texts()
    {
        OutputNode excel(FormatExcelXlsx, "/x/book.xlsx", "Data", QString());
        // The label leaves out the folder and puts the sheet in brackets after the file name.
        QCOMPARE(excel.label(), QStringLiteral("book.xlsx[Data]"));
        OutputOptions options = excel.options();
        options.excel.overwriteSheet = 1;
        excel.setOptions(options);
        // The two lists are filled in step, so the index of a name is also the index of its value.
        QStringList names, values;
        for (const PropertyRow &r : excel.propertyRows(false)) {
            names << r.name;
            values << r.value;
        }
        // The sheet option shows within the write mode's text, as "Overwrite/Sheet". The line
        // ending and encoding rows are absent for an Excel file.
        QCOMPARE(values.at(names.indexOf("Write mode")), QStringLiteral("Overwrite/Sheet"));
        QVERIFY(!names.contains("Line endings"));
        QVERIFY(!names.contains("Encoding"));
        // The item panel's full list names the alias once, with or without the properties.
        excel.setAlias(QStringLiteral("out1"));
        for (bool withProperties : {false, true}) {
            QStringList full;
            for (const PropertyRow &r : excel.typeRows(false, withProperties))
                full << r.name;
            QCOMPARE(full.count(QStringLiteral("Alias")), 1);
        }

        OutputNode unnamed(FormatDelimited, QString(), QString(), QString());
        QCOMPARE(unnamed.label(), QStringLiteral("<no file name>"));
        // Multiple files takes precedence over the missing file name in the label.
        unnamed.setSingleOrMulti(MultipleFiles);
        QCOMPARE(unnamed.label(), QStringLiteral("Multiple files"));
        QCOMPARE(unnamed.statusText(), QStringLiteral("Not written"));
        unnamed.setWriteMode(WriteDisabled);
        QCOMPARE(unnamed.statusText(), QStringLiteral("Disabled"));
    }

    // --- options bound to upstream columns --------------------------------------------------

    void manualFormatsFollowColumnRefs()
    {
        // Columns without any rows are enough here, as formats are bound to columns and not to
        // cells.
        Dataset d;
        d.setColumnCount(3);
        StubItem *in = addInput(d);
        OutputNode *out = addOutput(in, path("o.xlsx"), FormatExcelXlsx);
        // The run makes the input's columns known to the output. The setter below takes formats by
        // position and needs those columns to turn each position into a reference.
        run();
        OutputOptions options = out->options();
        options.excel.formatsMode = ExcelFormatsManual;
        out->setOptions(options);
        out->setExcelColumnFormats({ExcelAutomatic, ExcelText, ExcelAutomatic});
        // Automatic is the absence of an entry: of the three formats given, only the text format
        // of the second column is stored.
        QCOMPARE(out->options().excel.formatByColumn.size(), 1);
        // The key is the input's id with a serial that counts from 1, so the second column is
        // serial 2, whereas ColumnIndex below counts from 0.
        QCOMPARE(out->options().excel.formatByColumn.value(ColumnRef(in->id(), 2)), ExcelText);
        QCOMPARE(out->excelColumnFormats(),
                 QList<ExcelFormat>({ExcelAutomatic, ExcelText, ExcelAutomatic}));
        options = out->options();
        options.excel.formatsMode = ExcelFormatsGeneral;
        out->setOptions(options);
        // In the general mode the first column answers General, although it was left automatic in
        // the manual list.
        QCOMPARE(out->excelFormatForColumn(ColumnIndex(0)), ExcelGeneral);
    }

    // A shorter list (an editor that saw fewer columns) changes only the columns it reaches.
    void shorterListKeepsOtherColumns()
    {
        Dataset d;
        d.setColumnCount(3);
        StubItem *in = addInput(d);
        OutputNode *out = addOutput(in, path("o.xlsx"), FormatExcelXlsx);
        run();
        OutputOptions options = out->options();
        options.excel.formatsMode = ExcelFormatsManual;
        options.json.typesMode = JsonTypesManual;
        out->setOptions(options);
        // All three columns get a format first. The one-item list that follows resets column 1 to
        // automatic and leaves text and number on columns 2 and 3; the empty JSON list changes
        // nothing.
        out->setExcelColumnFormats({ExcelDate, ExcelText, ExcelNumber});
        out->setJsonColumnTypes({JsonString, JsonNumber, JsonBoolean});
        out->setExcelColumnFormats({ExcelAutomatic});
        out->setJsonColumnTypes({});
        QCOMPARE(out->excelColumnFormats(),
                 QList<ExcelFormat>({ExcelAutomatic, ExcelText, ExcelNumber}));
        QCOMPARE(out->jsonColumnTypes(), QList<JsonType>({JsonString, JsonNumber, JsonBoolean}));
    }

    // Undo and batch runs work on clones: every option, in every format's group and bound
    // to upstream columns, travels with the copy.
    void cloneKeepsEveryOption()
    {
        Dataset d;
        d.setColumnCount(3);
        StubItem *in = addInput(d);
        OutputNode *out = addOutput(in, path("o.xlsx"), FormatExcelXlsx);
        run();
        OutputOptions options = out->options();
        // Values are moved away from the defaults where possible, such as append for overwrite and
        // "rows" for "root", because a field the clone forgot would fall back to its default and
        // could otherwise go unnoticed.
        options.singleOrMulti = MultipleFiles;
        options.filesColumn = ColumnRef(in->id(), 3);
        options.confirmMultiFile = false;
        options.writeMode = WriteAppend;
        options.removeEmpty = false;
        options.writeHeader = false;
        options.writeHeaderOnlyIfEmpty = false;
        options.fileComment = QStringLiteral("made {date}");
        options.delimited.quote = OutputQuotingAlways;
        options.excel.formatsMode = ExcelFormatsManual;
        options.excel.overwriteSheet = 0;
        options.excel.useStyleTemplate = true;
        options.excel.styleTemplatePath = path("style.xlsx");
        options.json.typesMode = JsonTypesManual;
        options.xml.aboveRoot = QStringLiteral("<!-- a -->");
        options.xml.rootName = QStringLiteral("rows");
        options.xml.belowRoot = QStringLiteral("<!-- b -->");
        options.xml.rowName = QStringLiteral("row");
        options.html.escape = false;
        out->setOptions(options);
        // These follow setOptions() because the options copied above hold no column entries.
        // Automatic leaves no entry, so the three formats store two, for columns 1 and 3.
        out->setExcelColumnFormats({ExcelText, ExcelAutomatic, ExcelDate});
        out->setJsonColumnTypes({JsonAutomatic, JsonNumber});
        QCOMPARE(out->options().excel.formatByColumn.size(), 2);

        // The clone is not added to the scene, so the test owns it and deletes it through the
        // unique_ptr.
        std::unique_ptr<Node> copy(out->clone());
        auto *cloned = static_cast<OutputNode *>(copy.get());
        // Past id, alias, comment, connections and status: the copy has no connections yet.
        QCOMPARE(cloned->stateValues().mid(5), out->stateValues().mid(5));
        // The maps are compared by reference as well: the keys still name the input's id, though
        // the copy has no connection to it.
        QCOMPARE(cloned->options().excel.formatByColumn, out->options().excel.formatByColumn);
        QCOMPARE(cloned->options().json.typeByColumn, out->options().json.typeByColumn);
    }

    void resolvePendingOptions_data()
    {
        QTest::addColumn<QString>("formats");
        QTest::addColumn<QString>("filesColumn");
        QTest::addColumn<int>("filesColumnNumber");
        // Serial of the column expected to be text. In each row code 5 stands second in the list,
        // so it is 2.
        QTest::addColumn<int>("serialOfText");
        // One code per column, in column order: 0 stores nothing, 5 is text and 2 is date. The
        // literal is split because a hex escape takes every hex digit that follows, so "\x1F5"
        // would be a single escape.
        QTest::newRow("unit separator") << "0\x1F"
                                           "5\x1F"
                                           "2"
                                        << "3" << 3 << 2;
        // The fourth field names a column that the three-column input lacks and is dropped, while
        // the first three are still read. "0" as files column means none.
        QTest::newRow("caret, out-of-range code dropped") << "0^5^2^99"
                                                          << "0" << 0 << 2;
        // A field that is no number counts as nothing set and does not spoil its neighbours:
        // columns 2 and 3 still get their formats.
        QTest::newRow("files column not a number") << "x^5^2"
                                                   << "abc" << 0 << 2;
    }

    void resolvePendingOptions()
    {
        QFETCH(QString, formats);
        QFETCH(QString, filesColumn);
        QFETCH(int, filesColumnNumber);
        QFETCH(int, serialOfText);
        Dataset d;
        d.setColumnCount(3);
        StubItem *in = addInput(d);
        OutputOptions options;
        options.excel.formatsMode = ExcelFormatsManual;
        // This constructor takes the column options as texts by column number. They can become
        // references only when the upstream columns are known, so the item starts with pending
        // options.
        auto *out = new OutputNode(50, FormatExcelXlsx, QString(), path("o.xlsx"), "S",
                                   DelimiterComma, QLatin1Char('*'), "UTF-8", QString(), options,
                                   OutputColumnTexts{filesColumn, formats, QString()});
        m_scene->addItem(out);
        m_scene->addItem(new Connection(in, out));
        QVERIFY(out->hasPendingOptions());
        in->process(false, false); // the input's end resolves its downstream items
        QVERIFY(!out->hasPendingOptions());
        // "3" gives column 3, while "0" and "abc" both give 0, no files column.
        QCOMPARE(out->filesColumnNumber().value(), filesColumnNumber);
        const QHash<ColumnRef, ExcelFormat> expected{
            {ColumnRef(in->id(), uint(serialOfText)), ExcelText},
            {ColumnRef(in->id(), 3), ExcelDate}};
        QCOMPARE(out->options().excel.formatByColumn, expected);
        // Once resolved, the pending text is emptied.
        QVERIFY(out->pendingColumnTexts().excelFormats.isEmpty());
    }

    void pendingOptionsWaitForUpstreamColumns()
    {
        StubItem *in = addInput(Dataset()); // produces no columns
        OutputOptions options;
        // Only the JSON text is filled, so it alone keeps the item pending.
        auto *out = new OutputNode(60, FormatJson, QString(), path("o.json"), QString(),
                                   DelimiterComma, QLatin1Char('*'), "UTF-8", QString(), options,
                                   OutputColumnTexts{QString(), QString(), "1^3"});
        m_scene->addItem(out);
        out->resolvePendingOptions(); // no upstream item yet
        QVERIFY(out->hasPendingOptions());
        m_scene->addItem(new Connection(in, out));
        // An upstream item is connected now, but it has no columns, so the text has nothing to
        // bind to and must be kept rather than dropped.
        in->process(false, false);
        QVERIFY(out->hasPendingOptions());
        QCOMPARE(out->pendingColumnTexts().jsonTypes, QStringLiteral("1^3"));

        // Batch runs and undo work on clones: the texts travel with them.
        std::unique_ptr<Node> copy(out->clone());
        auto *cloned = static_cast<OutputNode *>(copy.get());
        QVERIFY(cloned->hasPendingOptions());
        QCOMPARE(cloned->pendingColumnTexts().jsonTypes, QStringLiteral("1^3"));
        // The clone keeps the id too, so references by id hold for the original and the copy
        // alike.
        QCOMPARE(cloned->id(), out->id());

        Dataset two;
        two.setColumnCount(2);
        in->setData(two);
        // The input has been processed once already, so it is put back to "to do" before it is
        // processed with the new data.
        in->setStatus(StatusToDo, false);
        in->process(false, false);
        QVERIFY(!out->hasPendingOptions());
        // "1^3" is read by position: 1 makes column 1 boolean and 3 makes column 2 a string.
        QCOMPARE(out->options().json.typeByColumn.value(ColumnRef(in->id(), 1)), JsonBoolean);
        QCOMPARE(out->options().json.typeByColumn.value(ColumnRef(in->id(), 2)), JsonString);
    }

    // A text that names columns beyond the upstream's when it is resolved is saved as read and
    // read again at each run, until the user sets the option: then the option's value writes
    // its text.
    void textBeyondUpstreamKeptUntilSet()
    {
        Dataset two;
        two.setColumnCount(2);
        StubItem *in = addInput(two);
        OutputOptions options;
        options.json.typesMode = JsonTypesManual;
        auto *out = new OutputNode(61, FormatJson, QString(), path("o.json"), QString(),
                                   DelimiterComma, QLatin1Char('*'), "UTF-8", QString(), options,
                                   OutputColumnTexts{"3", QString(), "0^3^0^2"});
        // The texts ask for more than the two columns there are: the files column is the third,
        // and the JSON text has a type for column 4 besides the one for column 2.
        m_scene->addItem(out);
        m_scene->addItem(new Connection(in, out));
        in->process(false, false);
        // Not pending any more, although part of the text found no column: only column 2 gets a
        // type and the files column stays null. The texts returned by columnOptionTexts() still
        // hold everything.
        QVERIFY(!out->hasPendingOptions());
        QVERIFY(out->filesColumn().isNull());
        QCOMPARE(out->options().json.typeByColumn.size(), 1);
        QCOMPARE(out->columnOptionTexts().filesColumn, QStringLiteral("3"));
        // The text is split into its fields before the comparison, so the check does not depend on
        // which separator is used.
        QCOMPARE(Parameter::documentTextFields(out->columnOptionTexts().jsonTypes),
                 (QStringList{"0", "3", "0", "2"}));

        // Set by the user, an option's value decides its text from then on; the other keeps
        // its text.
        out->setJsonColumnTypes({JsonNumber, JsonAutomatic});
        // The new text has one field for each of the two present columns, number as 2 and
        // automatic as 0. The old entry for column 4 is gone with the text that held it.
        QCOMPARE(Parameter::documentTextFields(out->columnOptionTexts().jsonTypes),
                 (QStringList{"2", "0"}));
        QCOMPARE(out->columnOptionTexts().filesColumn, QStringLiteral("3"));

        // The upstream has the columns again: the next resolve reads the kept text anew.
        Dataset four;
        four.setColumnCount(4);
        in->setData(four);
        in->setStatus(StatusToDo, false);
        in->process(false, false);
        // The kept "3" now finds its column. The JSON types do not return to the old text: column
        // 4 stays automatic, and only the number type set on column 1 is left.
        QCOMPARE(out->filesColumn(), ColumnRef(in->id(), 3));
        const QHash<ColumnRef, JsonType> types{{ColumnRef(in->id(), 1), JsonNumber}};
        QCOMPARE(out->options().json.typeByColumn, types);
        QCOMPARE(out->columnOptionTexts().filesColumn, QStringLiteral("3"));
        // The text written from the value grows with the upstream, to four fields for four
        // columns.
        QCOMPARE(Parameter::documentTextFields(out->columnOptionTexts().jsonTypes),
                 (QStringList{"2", "0", "0", "0"}));
    }

    void reconnectByRememberedName()
    {
        Dataset d;
        d.setColumnCount(2);
        d.setHeader({"a", "b"});
        // The references name item 7 and not the stub, like columns made further upstream and
        // passed on by the input.
        d.setColumnRefs({ColumnRef(7, 1), ColumnRef(7, 2)});
        StubItem *in = addInput(d);
        OutputNode *out = addOutput(in, path("o.json"), FormatJson);
        // Only the input is processed, which is enough for the output to know its columns; nothing
        // has to be written in this test.
        in->process(false, false);
        OutputOptions options = out->options();
        options.json.typesMode = JsonTypesManual;
        out->setOptions(options);
        out->setJsonColumnTypes({JsonAutomatic, JsonNumber});
        out->reconnectColumns(); // remembers "b"

        // "b" is made anew upstream with another reference.
        d.setColumnRefs({ColumnRef(7, 1), ColumnRef(7, 9)});
        // The input's dataset is changed in place, without a new run, so the output learns of it
        // only through the two calls below.
        in->dataset()->setColumnRefs(d.columnRefs());
        out->markOptionsNeedUpdating();
        out->reconnectColumns();
        // The entry moves from serial 2 to serial 9 with its type. The old key must not stay
        // behind, so the whole map is compared.
        QCOMPARE(out->options().json.typeByColumn,
                 (QHash<ColumnRef, JsonType>{{ColumnRef(7, 9), JsonNumber}}));
        QCOMPARE(out->info(), QStringList{"Reconnected to column 'b' for 'Json column types'"});

        // No column of that name is left: warned while the item is stale, entry kept.
        in->dataset()->setHeader({"a", "c"});
        in->dataset()->setColumnRefs({ColumnRef(7, 1), ColumnRef(7, 10)});
        out->markOptionsNeedUpdating();
        out->reconnectColumns();
        QCOMPARE(out->warnings(),
                 QStringList{"Cannot reconnect to column 'b' for 'Json column types'"});
        QCOMPARE(out->options().json.typeByColumn.size(), 1);

        // Ids are mapped in one pass: the entry at 7 goes to 70 and is not carried on to 700 by
        // the second pair, which applying the pairs one after the other would do.
        out->remapSourceIds({{7, 70}, {70, 700}});
        QCOMPARE(out->options().json.typeByColumn,
                 (QHash<ColumnRef, JsonType>{{ColumnRef(70, 9), JsonNumber}}));
    }

    void xmlTagNames_data()
    {
        QTest::addColumn<QString>("name");
        // Empty for a name that is accepted; otherwise the end of the expected warning.
        QTest::addColumn<QString>("reason");
        QTest::newRow("underscore") << "_1x" << QString();
        QTest::newRow("exclamation") << "!x y" << QString();
        QTest::newRow("space becomes hyphen") << "first name" << QString();
        // U+0661 is a decimal digit outside ASCII. It is accepted after the first letter, as are
        // dots and hyphens.
        QTest::newRow("other digits and dots") << "n\u0661.2-x" << QString();
        QTest::newRow("empty") << ""
                               << "empty name";
        // The prefix is refused in upper case too and however the name goes on.
        QTest::newRow("xml in any case") << "XmlData"
                                         << "starts with 'xml'";
        QTest::newRow("digit first") << "1st"
                                     << "doesn't start with a letter";
        QTest::newRow("ampersand") << "a&b"
                                   << "invalid character '&'";
    }

    void xmlTagNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        OutputNode out(FormatXml, "o.xml", QString(), QString());
        // The check reports through the item's warnings, so it can be called on an item that is in
        // no scene.
        out.checkXmlTagName(name);
        if (reason.isEmpty())
            QVERIFY(out.warnings().isEmpty());
        else
            QCOMPARE(out.warnings(),
                     QStringList{QStringLiteral("Column name '%1' invalid as an XML tag: %2")
                                     .arg(name, reason)});
    }

    void pathWithInputAliases()
    {
        // The folder has a dot in its name, so the extension has to be looked for in the file name
        // alone.
        StubItem *in = addInput(abData(), "in.csv", "a");
        OutputNode *out = addOutput(in, "/data.v2/out.csv");
        // With the second argument true, "_{a}" goes between the base name and the extension, made
        // from the alias of the connected input.
        QCOMPARE(out->pathWithInputAliases(false, true), QStringLiteral("/data.v2/out_{a}.csv"));
        QCOMPARE(out->pathWithInputAliases(false, false), QStringLiteral("/data.v2/out.csv"));
        out->setPathAndSheet("/data.v2/out", QString());
        // No extension means no place for the alias, and the dot of "data.v2" must not be taken
        // for one: the path stays as it is.
        QCOMPARE(out->pathWithInputAliases(false, true), QStringLiteral("/data.v2/out"));
        out->setPathAndSheet("/d/{date}.csv", QString());
        // A path that already has a variable is left alone.
        QCOMPARE(out->pathWithInputAliases(false, true), QStringLiteral("/d/{date}.csv"));
    }

    // --- runs ---------------------------------------------------------------------------------

    void writesExpectedBytes()
    {
        StubItem *in = addInput(abData());
        OutputNode *out = addOutput(in, path("out.csv"));
        out->setByteOrderMark(true);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        // The three bytes of the UTF-8 mark stand in a literal of their own, since the "a" that
        // follows is a hex digit and would be read into the escape.
        QCOMPARE(fileBytes(path("out.csv")), QByteArray("\xEF\xBB\xBF"
                                                        "a,b\n1,2\n"));
        QCOMPARE(out->info(), QStringList{"Created file '" + path("out.csv") + "'"});
        // The set holds the path of the file as written.
        QCOMPARE(out->writtenFiles(), QSet<QString>{path("out.csv")});
        QVERIFY(out->warnings().isEmpty());

        out->setLineEndings(LineEndingAutomatic);
        // The second run writes the file again although its input has not changed, so the message
        // turns from "Created" to "Overwrote".
        run();
        QCOMPARE(fileBytes(path("out.csv")), QByteArray("\xEF\xBB\xBF"
                                                        "a,b\r\n1,2\r\n"));
        // The hint on automatic line endings comes before the message on the file.
        QCOMPARE(out->info(),
                 QStringList({"Line endings=Automatic sets line endings as Windows (CRLF), set "
                              "'Line endings' option to change",
                              "Overwrote file '" + path("out.csv") + "'"}));
    }

    // A write that changed cells for two reasons warns once for each, and the file it leaves
    // reads back as text.
    void writerWarningsOnePerLine()
    {
        Dataset data;
        data.setColumnCount(2);
        data.setHeader({"a", "b"});
        // With quoting off, the comma within this cell cannot be protected and is written as a
        // space: "x,y" becomes "x y".
        data.appendRow({"1", "x,y"});
        // The NUL character is left out on writing, so the cell ends up as "nul".
        data.appendRow({"2", QStringLiteral("n") + QChar(0) + "ul"});
        StubItem *in = addInput(data);
        OutputNode *out = addOutput(in, path("out.csv"));
        OutputOptions options = out->options();
        options.delimited.quote = OutputQuotingNever;
        out->setOptions(options);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        QCOMPARE(fileBytes(path("out.csv")), QByteArray("a,b\n1,x y\n2,nul\n"));
        const QStringList warnings = out->warnings();
        QCOMPARE(warnings.size(), 2);
        QVERIFY(warnings.at(0).startsWith("Delimiter, Line Feed or Carriage Return characters"));
        // The place in the message counts rows of data from 1 without the header, and columns from
        // 1.
        QCOMPARE(warnings.at(1), QStringLiteral("1 character(s) not allowed in Delimited text "
                                                "were left out or replaced with U+FFFD (the first "
                                                "in row 2, column 2 'b')"));
    }

    // An input item of the scene, fed to nothing, that only lends its alias to paths.
    void addAliasInput(const QString &inputPath, const QString &alias)
    {
        // No test writes a file at this path: only the parts of its text are used, for variables
        // such as {in.fname}.
        auto *input = new InputNode(FormatDelimited, inputPath, QString(), alias);
        input->setPos(0, 200);
        m_scene->addItem(input);
        input->connectToScene(m_scene);
    }

    void pathVariablesExpanded()
    {
        addAliasInput("/src/may.csv", "in");
        // The feeding input has an empty alias, so "in" can only mean the item added above, and
        // {in.fname} becomes "may".
        OutputNode *out = addOutput(addInput(abData(), "x.csv", ""), path("{in.fname}_{date}.csv"));
        run();
        QCOMPARE(out->status(), int(StatusDone));
        const QString written = out->writtenFilePath(false);
        // The date depends on the day of the run, so only the start of the name is compared, along
        // with the absence of any unexpanded brace.
        QVERIFY2(written.startsWith(path("may_")) && !written.contains('{'), qPrintable(written));
        QVERIFY(QFile::exists(written));
    }

    void noUpstreamIsUpToDate()
    {
        OutputNode *out = addOutput(nullptr, path("out.csv"));
        run();
        // A lone output is not an error: it ends as Done with a warning and creates no file.
        QCOMPARE(out->status(), int(StatusDone));
        QCOMPARE(out->warnings(), QStringList{"No transforms or inputs connected"});
        QVERIFY(!QFile::exists(path("out.csv")));
    }

    void blockedExtension_data()
    {
        QTest::addColumn<QString>("inputPath");
        QTest::addColumn<QString>("outputName");
        QTest::addColumn<QString>("blockedPath");
        QTest::newRow("as stored") << "in.csv"
                                   << "out.exe"
                                   << "out.exe";
        // The stored path shows no blocked extension; "exe" appears only when {in.ext} is taken
        // from prog.exe. The check therefore has to look at the expanded path.
        QTest::newRow("after expansion") << "/src/prog.exe"
                                         << "out.{in.ext}"
                                         << "out.exe";
    }

    void blockedExtension()
    {
        QFETCH(QString, inputPath);
        QFETCH(QString, outputName);
        QFETCH(QString, blockedPath);
        addAliasInput(inputPath, "in");
        OutputNode *out = addOutput(addInput(abData(), "x.csv", ""), path(outputName));
        run();
        QCOMPARE(out->status(), int(StatusError));
        // Only the last warning is compared, which leaves room for others before it.
        QCOMPARE(out->warnings().last(),
                 "The extension for this file is blocked in 'Preferences>Output Extensions':\n" +
                     path(blockedPath));
        QVERIFY(!QFile::exists(path(blockedPath)));
        QVERIFY(out->writtenFiles().isEmpty());
    }

    void disabledWritesNothing()
    {
        OutputNode *out = addOutput(addInput(abData()), path("out.csv"));
        out->setWriteMode(WriteDisabled);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        QCOMPARE(out->warnings(), QStringList{"Write mode='Disabled'"});
        // Nothing counts as written here, unlike in newModeKeepsExistingFile(), where the file
        // that was left alone is still listed.
        QVERIFY(out->writtenFiles().isEmpty());
        QVERIFY(!QFile::exists(path("out.csv")));
    }

    void newModeKeepsExistingFile()
    {
        QVERIFY(writeFileBytes(path("out.csv"), "old"));
        OutputNode *out = addOutput(addInput(abData()), path("out.csv"));
        out->setWriteMode(WriteNew);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        QCOMPARE(out->warnings(),
                 QStringList{"Write mode='New' and '" + path("out.csv") + "' already exists"});
        QCOMPARE(fileBytes(path("out.csv")), QByteArray("old"));
        // The path is listed although this run left the file untouched: with New, an existing file
        // counts as the item's output.
        QCOMPARE(out->writtenFiles(), QSet<QString>{path("out.csv")});
    }

    void append_data()
    {
        // Kept apart from `before`, since a file that is empty and one that is missing differ in
        // the message the write leaves.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("onlyIfEmpty");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file: mark and header") << false << QByteArray() << true
                                                   << QByteArray("\xEF\xBB\xBF"
                                                                 "a,b\n1,2\n");
        QTest::newRow("empty file: mark and header") << true << QByteArray() << true
                                                     << QByteArray("\xEF\xBB\xBF"
                                                                   "a,b\n1,2\n");
        QTest::newRow("data: neither")
            << true << QByteArray("x,y\n") << true << QByteArray("x,y\n1,2\n");
        // Three bytes, just as long as a byte order mark: the size alone must not decide that the
        // file holds nothing but a mark.
        QTest::newRow("three bytes of data: no header")
            << true << QByteArray("1\r\n") << true << QByteArray("1\r\n1,2\n");
        // A file with only a mark still counts as empty for the header, but has its mark already.
        QTest::newRow("mark only: header, no second mark")
            << true << QByteArray("\xEF\xBB\xBF") << true
            << QByteArray("\xEF\xBB\xBF"
                          "a,b\n1,2\n");
        // With the only-if-empty flag off, the header is written again below existing data; the
        // mark is not.
        QTest::newRow("header every time")
            << true << QByteArray("x,y\n") << false << QByteArray("x,y\na,b\n1,2\n");
    }

    void append()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(bool, onlyIfEmpty);
        QFETCH(QByteArray, after);
        if (exists)
            QVERIFY(writeFileBytes(path("out.csv"), before));
        OutputNode *out = addOutput(addInput(abData()), path("out.csv"));
        out->setWriteMode(WriteAppend);
        out->setWriteHeader(true, onlyIfEmpty);
        out->setByteOrderMark(true);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        QCOMPARE(fileBytes(path("out.csv")), after);
        // An existing file is reported as appended to even when it was empty.
        QCOMPARE(out->info().last(),
                 (exists ? "Appended file '" : "Created file '") + path("out.csv") + "'");
    }

    void leadingByteOrderMarkCharacter_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QByteArray>("before"); // an existing file appended to; null: none
        QTest::addColumn<bool>("warned");
        const int csv = FormatDelimited;
        QTest::newRow("CSV, first column name") << csv << true << false << QByteArray() << true;
        // Without the header the first cell opens the file, and it starts with U+FEFF as well.
        QTest::newRow("CSV, first cell without a header")
            << csv << false << false << QByteArray() << true;
        QTest::newRow("plain text, first line")
            << int(FormatPlainText) << true << false << QByteArray() << true;
        // A mark written before it keeps it; in the middle of a file it is a character.
        QTest::newRow("CSV with a byte order mark") << csv << true << true << QByteArray() << false;
        // QByteArray("") is empty but not null, so the file is created and then appended to. Its
        // first character is again the one in question.
        QTest::newRow("CSV appended to an empty file")
            << csv << true << false << QByteArray("") << true;
        QTest::newRow("CSV appended below rows")
            << csv << false << false << QByteArray("x,y\n") << false;
    }

    // A text file that starts with U+FEFF and no mark of its own (its first column name or cell
    // begins with one) reads back without it, as every reader takes it for the mark: the write
    // says so, and how to keep it.
    void leadingByteOrderMarkCharacter()
    {
        QFETCH(int, fileType);
        QFETCH(bool, header);
        QFETCH(bool, mark);
        QFETCH(QByteArray, before);
        QFETCH(bool, warned);
        const QString file = path(fileType == FormatPlainText ? "out.txt" : "out.csv");
        if (!before.isNull())
            QVERIFY(writeFileBytes(file, before));
        Dataset data;
        data.setColumnCount(2);
        data.setHeader({QStringLiteral("\uFEFFid"), "b"});
        data.appendRow({QStringLiteral("\uFEFF1"), "2"});
        OutputNode *out = addOutput(addInput(data), file, fileType);
        out->setWriteHeader(header, false);
        out->setByteOrderMark(mark);
        if (!before.isNull())
            out->setWriteMode(WriteAppend);
        run();
        QCOMPARE(out->status(), int(StatusDone));
        const QString warning =
            QStringLiteral("'%1' starts with U+FEFF, which readers take for a "
                           "byte order mark and leave out: the first text reads "
                           "back without it (tick 'Byte Order Mark' to keep it)")
                .arg(file);
        // Compared with the flag, so that a warning in the wrong case fails just as a missing one
        // does.
        QCOMPARE(out->warnings().contains(warning), warned);
    }

    void failuresKeepFiles_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("singleOrMulti");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        QTest::newRow("unknown encoding")
            << int(FormatDelimited) << int(SingleFile) << "no-such-codec"
            << "out.dat"
            << "Unknown encoding 'no-such-codec'";
        QTest::newRow("json, unknown encoding")
            << int(FormatJson) << int(SingleFile) << "no-such-codec"
            << "out.dat"
            << "Unknown encoding 'no-such-codec'";
        // The file on disk holds the text "keep", which cannot be opened as a zip package.
        QTest::newRow("excel, a file that is no workbook")
            << int(FormatExcelXlsx) << int(SingleFile) << "UTF-8"
            << "out.xlsx"
            << "Unable to load Excel workbook '%1' information.\n'%1' is not a readable .xlsx "
               "package (Not a zip archive)";
        // Kept as Excel on a path of another extension: the path or the type is to change.
        QTest::newRow("excel, a file of another extension")
            << int(FormatExcelXlsx) << int(SingleFile) << "UTF-8"
            << "out.csv"
            << "'%1' extension is 'csv' but file type is Excel XLSX: the file is not written "
               "into (change the path's extension to '.xlsx' or the file type)";
        QTest::newRow("many files without a files column")
            << int(FormatDelimited) << int(MultipleFiles) << "UTF-8"
            << "out.dat"
            << "No column set for 'Files column'";
    }

    void failuresKeepFiles()
    {
        QFETCH(int, fileType);
        QFETCH(int, singleOrMulti);
        QFETCH(QString, encoding);
        QFETCH(QString, name);
        QFETCH(QString, warning);
        // QString::arg() complains at run time when the text has no place marker, so only the
        // texts with "%1" are filled; a single call fills each "%1" in the text.
        if (warning.contains(QLatin1String("%1")))
            warning = warning.arg(path(name));
        // Written before the run so that a failure that truncates or replaces the target shows up
        // as changed bytes.
        QVERIFY(writeFileBytes(path(name), "keep"));
        OutputNode *out = addOutput(addInput(abData()), path(name), fileType);
        out->setEncoding(encoding);
        out->setSingleOrMulti(singleOrMulti);
        run();
        QCOMPARE(out->status(), int(StatusError));
        // A warning of two lines is two warnings, one after the other.
        QVERIFY2(out->warningsText(true, QString()).contains(warning),
                 qPrintable(out->warningsText(true, "|")));
        QCOMPARE(fileBytes(path(name)), QByteArray("keep"));
        // A failed write must not be listed as an output.
        QVERIFY(out->writtenFiles().isEmpty());
    }

    void stopWhileWritingKeepsFiles_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("writeMode");
        QTest::addColumn<bool>("existed");
        QTest::newRow("csv, overwrite") << int(FormatDelimited) << int(WriteOverwrite) << true;
        QTest::newRow("csv, append") << int(FormatDelimited) << int(WriteAppend) << true;
        QTest::newRow("csv, new file") << int(FormatDelimited) << int(WriteNew) << false;
        QTest::newRow("json, overwrite") << int(FormatJson) << int(WriteOverwrite) << true;
        // The workbook rows start without a file, since the "keep" text used for the others is no
        // workbook and would fail before any row is written.
        QTest::newRow("xlsx, new workbook") << int(FormatExcelXlsx) << int(WriteOverwrite) << false;
        QTest::newRow("xls, new workbook") << int(FormatExcelXls) << int(WriteOverwrite) << false;
    }

    // Stop pressed while a writer is in its row loop ends the write there: the file stays as
    // it was (or is not created) and the item says why.
    void stopWhileWritingKeepsFiles()
    {
        QFETCH(int, fileType);
        QFETCH(int, writeMode);
        QFETCH(bool, existed);
        Dataset data;
        data.setColumnCount(2);
        data.setHeader({"a", "b"});
        // Enough rows for a progress report to come before the end of the write; the check on
        // `reports` below confirms that one did.
        for (int r = 0; r < 5000; ++r)
            data.appendRow({QString::number(r), QStringLiteral("x")});
        if (existed)
            QVERIFY(writeFileBytes(path("out.dat"), "keep"));
        OutputNode *out = addOutput(addInput(data), path("out.dat"), fileType);
        out->setWriteMode(writeMode);
        int reports = 0;
        // The first report below 1.0 sets the global stop flag, as if Stop were pressed in the
        // middle of the rows. A report of 1.0 is not counted, since by then there is nothing left
        // to stop.
        connect(out, &Node::processed, this, [&reports](Node *, double fraction) {
            if (fraction < 1.0 && ++reports == 1)
                stopRequested = true;
        });
        run();
        // The flag is shared by all runs, so it is cleared before the first check: a failing
        // QVERIFY returns at once and would leave the flag set for the tests that follow.
        stopRequested = false;
        QVERIFY(reports >= 1);
        QVERIFY2(out->warnings().contains("Stopped: '" + path("out.dat") + "' left as it was"),
                 qPrintable(out->warningsText(true, "|")));
        // A file that was there is kept and a new one is not left half written.
        QCOMPARE(QFileInfo::exists(path("out.dat")), existed);
        if (existed)
            QCOMPARE(fileBytes(path("out.dat")), QByteArray("keep"));
        QVERIFY(out->writtenFiles().isEmpty());
        QCOMPARE(out->status(), int(StatusError));
        QVERIFY2(out->info().filter(QRegularExpression("^(Created|Overwrote|Appended)")).isEmpty(),
                 qPrintable(out->info().join('|')));
    }

    void unwritableTargetFails()
    {
        // The folder "missing" is never made, and the write does not create it.
        OutputNode *out = addOutput(addInput(abData()), path("missing/out.csv"));
        run();
        QCOMPARE(out->status(), int(StatusError));
        QCOMPARE(out->warnings(), QStringList{"Unable to write '" + path("missing/out.csv") +
                                              "': No such file or directory"});
        // The path is still given after the failure, so the target that was tried can be named.
        QCOMPARE(out->writtenFilePath(false), path("missing/out.csv"));
    }

    void deviceIsNotWritten()
    {
        // The device does not exist on every platform, so the test is skipped where it is absent.
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        // Append opens in place, so even a fault here cannot replace the device.
        OutputNode *out = addOutput(addInput(abData()), "/dev/full");
        out->setWriteMode(WriteAppend);
        run();
        QCOMPARE(out->status(), int(StatusError));
        // The target is turned down for not being a regular file, a different message from the one
        // an ordinary write error gives.
        QCOMPARE(out->warnings(), QStringList{"'/dev/full' is not a regular file"});
        QVERIFY(out->info().filter("Appended").isEmpty());
    }

    // The file of any input of the scene is protected, not only the upstream one's; New
    // leaves an existing file alone and so keeps its "already exists" outcome.
    void inputFileOfTheSceneIsNotWritten_data()
    {
        QTest::addColumn<int>("writeMode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("warning");
        // %1 is the path, which stands for both the file and the input's label, %2 the id of the
        // input that owns the file and %3 the id of the output.
        QTest::newRow("overwrite") << int(WriteOverwrite) << int(StatusError)
                                   << "'%1' is the file of Input '%1' (Id=%2): Output "
                                      "'other.csv' (Id=%3) must not overwrite it";
        QTest::newRow("append") << int(WriteAppend) << int(StatusError)
                                << "'%1' is the file of Input '%1' (Id=%2): Output "
                                   "'other.csv' (Id=%3) must not append to it";
        // Ends as Done: a file that New leaves alone needs no protection.
        QTest::newRow("new") << int(WriteNew) << int(StatusDone)
                             << "Write mode='New' and '%1' already exists";
    }

    void inputFileOfTheSceneIsNotWritten()
    {
        QFETCH(int, writeMode);
        QFETCH(int, status);
        QFETCH(QString, warning);
        QVERIFY(writeFileBytes(path("other.csv"), "x,y\n"));
        Node *source = addInput(abData(), path("in.csv"), "in");
        // This input is not connected to the output; it is protected just for being in the scene.
        Node *other = addInput(abData(), path("other.csv"), "other");
        OutputNode *out = addOutput(source, path("other.csv"));
        out->setWriteMode(writeMode);
        run();
        QCOMPARE(out->status(), status);
        QCOMPARE(out->warnings(),
                 QStringList{warning.arg(path("other.csv")).arg(other->id()).arg(out->id())});
        // The bytes are the same in all three rows, whether the write was refused or had nothing
        // to do.
        QCOMPARE(fileBytes(path("other.csv")), QByteArray("x,y\n"));
    }

    void extensionOfOtherFormatWarns()
    {
        // The file type stays delimited text while the path says .json. That gives only a warning
        // and the CSV is written, whereas failuresKeepFiles() shows an Excel item on a .csv path
        // ending in an error.
        OutputNode *out = addOutput(addInput(abData()), path("out.json"));
        run();
        QCOMPARE(out->status(), int(StatusDone));
        QCOMPARE(out->warnings(),
                 QStringList{"'" + path("out.json") + "' extension is 'json' but file type is " +
                             fileFormatName(FormatDelimited)});
        QCOMPARE(fileBytes(path("out.json")), QByteArray("a,b\n1,2\n"));
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TstOutputNode)
#include "tst_outputnode.moc"
