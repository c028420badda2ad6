// The schema check and the meta information of an input item, the schema in documents, and
// command-line runs of the new input formats.

#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/testfiles.h"
#include "support/testmetatypes.h"

#include "app/settings.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "input/inputnode.h"
#include "input/metainfo.h"

#include <QDate>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Drives InputNode with pasted text plus a schema or a meta information setting, and compares its
// status, its warnings and the resulting dataset, which headedRowsText flattens to one string with
// the header first. A test with a _data partner fetches the partner's columns by name, so the
// names in both must agree. The expansion functions are also called directly, a schema is sent
// through a written and reread document, and whole runs go through runQuarrow. The settings
// installed in initTestCase stay in place for all tests, while the graph globals are reset before
// each one.
QString headedRowsText(const Node &node)
{
    // Columns A and B with one row give "A|B/1|2". A dataset without columns or rows gives an
    // empty string.
    QStringList rows{node.dataset()->columnNames().join('|')};
    const Dataset *data = node.dataset();
    for (int r = 0; r < data->rowCount(); ++r)
        rows << data->row(RowIndex(r)).join(QLatin1Char('|'));
    return rows.join(QLatin1Char('/'));
}

// The integers are the choices exercised in schemaCheck_data. For missing and order, 0 repairs the
// columns and 1 is an error; for extra, 0 appends the column, 1 ignores it and 2 is an error. The
// fills go with the names by position, and a name beyond the end of the fills gets empty values.
Schema schemaOf(const QString &names, int missing, int order, int extra,
                const QStringList &fills = {})
{
    Schema schema;
    schema.inUse = true;
    // Splitting an empty string would give a list with one empty name, which is not the same as a
    // schema without names.
    schema.columnNames = names.isEmpty() ? QStringList() : names.split(',');
    schema.missingValues = fills;
    schema.missingColumns = missing;
    schema.outOfOrder = order;
    schema.extraColumns = extra;
    return schema;
}

} // namespace

class TstInputSchema : public QObject
{
    Q_OBJECT

private:
    // Declared before m_settings and so destroyed after it: the settings file lies in this
    // directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;

    // Gives an item over comma-delimited text with the header on. Tests change what they need
    // before calling process(), which does the read.
    std::unique_ptr<InputNode> pasted(const QString &text)
    {
        auto node = std::make_unique<InputNode>(FormatDelimited, text);
        node->setHeader(true);
        node->setDelimiter(DelimiterComma);
        return node;
    }

private slots:
    // The directory has to exist before the settings can name a file in it. Only a plain pointer
    // is handed over, so m_settings remains the owner.
    void initTestCase()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(m_dir->filePath("quarrow.ini"));
        setStandaloneSettings(m_settings.get());
    }
    // Withdraws the pointer while the settings still exist, so no global is left pointing at a
    // destroyed object.
    void cleanupTestCase() { setStandaloneSettings(nullptr); }
    // Qt Test calls this before each data row as well, so run state left by one row does not reach
    // the next.
    void init() { resetGraphGlobals(); }

    // An empty rows string stands for a dataset without columns and rows. Where the schema fails,
    // the expected rows are the input as it was read, not a half repaired layout.
    void schemaCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Schema>("schema");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("exact match") << "A,B\n1,2" << schemaOf("A,B", 0, 0, 0) << int(StatusDone)
                                     << "A|B/1|2" << QStringList();
        // B goes in at position 2 with its fill value and pushes C from 2 to 3. C is reported as
        // moved although it still follows A, because positions are compared and not the relative
        // order.
        QTest::newRow("missing added, out of order moved")
            << "A,C\n1,3" << schemaOf("A,B,C", 0, 0, 0, {"", "b"}) << int(StatusDone)
            << "A|B|C/1|b|3"
            << QStringList{"Schema change: Added missing column 'B' with values 'b' to position 2",
                           "Schema change: Moved column 'C' from position 2 to position 3"};
        // Adding B is allowed and reported, but C then stands at 2 where the schema has 3. The
        // dataset keeps A and C only, so the addition is not carried out once the check has
        // failed.
        QTest::newRow("out of order is an error")
            << "A,C\n1,3" << schemaOf("A,B,C", 0, 1, 0) << int(StatusError) << "A|C/1|3"
            << QStringList{"Schema change: Added missing column 'B' with values '' to position 2",
                           "Schema error: Column 'C' at position 2 when 3 expected",
                           "Schema validation failed"};
        // C takes its place in the schema first, then B, which the schema does not know, follows
        // after the last schema column.
        QTest::newRow("extra added to the end")
            << "A,B,C\n1,2,3" << schemaOf("A,C", 0, 0, 0) << int(StatusDone) << "A|C|B/1|3|2"
            << QStringList{"Schema change: Moved column 'C' from position 3 to position 2",
                           "Schema change: Added extra column 'B' from position 2 to position 3"};
        // Names are matched with their case, so 'a' is an extra column and 'A' is still missing.
        // The check goes on after the first error and lists all three before the closing line.
        QTest::newRow("every error reported")
            << "a,X\n1,2" << schemaOf("A", 1, 0, 2) << int(StatusError) << "a|X/1|2"
            << QStringList{"Schema error: Missing column 'A'",
                           "Schema error: Extra column 'a' at position 1",
                           "Schema error: Extra column 'X' at position 2",
                           "Schema validation failed"};
        // One input column serves one occurrence of a name. The second A is added empty, and the
        // result then holds two columns of that name, which brings the duplicate warning.
        QTest::newRow("twice in schema, once in input")
            << "A\n1" << schemaOf("A,A", 0, 0, 0) << int(StatusDone) << "A|A/1|"
            << QStringList{"Schema change: Added missing column 'A' with values '' to position 2",
                           "Duplicate column header names:", "'A' occurs 2 times"};
        // Without names in the schema both input columns are extra, and ignoring them leaves
        // nothing; the row goes with them.
        QTest::newRow("no names, extra ignored: empty dataset")
            << "A,B\n1,2" << schemaOf("", 0, 0, 1) << int(StatusDone) << ""
            << QStringList{"Schema change: Ignored extra column 'A' at position 1",
                           "Schema change: Ignored extra column 'B' at position 2"};
    }

    void schemaCheck()
    {
        QFETCH(QString, text);
        QFETCH(Schema, schema);
        QFETCH(int, status);
        QFETCH(QString, rows);
        QFETCH(QStringList, warnings);
        auto node = pasted(text);
        node->setSchema(schema);
        node->process(false, false);
        QCOMPARE(node->status(), status);
        // The whole list is compared, so an additional message or another order fails too.
        QVERIFY2(node->warnings() == warnings, qPrintable(node->warnings().join(" | ")));
        // An empty text could also come from one column with an empty name, so the empty dataset
        // is checked directly.
        if (rows.isEmpty())
            QVERIFY(node->dataset()->hasNoColumns() && node->dataset()->hasNoRows());
        else
            QCOMPARE(headedRowsText(*node), rows);
        // The item keeps the names as read, whatever the schema moved, added or dropped: for "A,C"
        // they stay A and C even when the dataset has A, B and C.
        QCOMPARE(node->inputColumnNames(), text.section('\n', 0, 0).split(','));
    }

    // C's move is told from both sides: "to position 3" in the listing before the schema, "from
    // position 2" in the one after it.
    void schemaListings()
    {
        auto node = pasted("A,C\n1,3");
        node->setSchema(schemaOf("A,B,C", 0, 0, 0));
        node->process(false, false);
        // Lines ahead of the heading are cut off, but the comparison runs to the end of the list,
        // so no information may follow the listings.
        QCOMPARE(node->info().mid(node->info().indexOf("Input does not match schema")),
                 (QStringList{"Input does not match schema",
                              "Before schema:", "Column position=1 name='A' [No change]",
                              "Column position=2 name='C' [Out of order, moved to position 3]",
                              "After schema:", "Column position=1 name='A' [No change]",
                              "Column position=2 name='B' [Added missing]",
                              "Column position=3 name='C' [Out of order, moved from position 2]"}));

        // Without a header the columns go by their numbers, so a schema with the names 1 and 2
        // matches. The warning is given all the same.
        auto plain = pasted("1,2");
        plain->setHeader(false);
        plain->setSchema(schemaOf("1,2", 0, 0, 0));
        plain->process(false, false);
        QCOMPARE(plain->warnings(), QStringList{"Using a schema, but 'has header' not checked"});
        QVERIFY(plain->info().contains("Input matches schema"));
    }

    // The texts are expanded against the dataset of 3 rows and 2 columns built in
    // metaInfoExpansion; withPath chooses between an existing file and no path.
    void metaInfoExpansion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<QString>("expanded");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("no variable") << "plain (text)" << true << "plain (text)";
        QTest::newRow("rows before the meta row, lower case kept")
            << "$(DataRows) rows, $(datarows), $(DataColumns)" << false << "3 rows, $(datarows), 2";
        QTest::newRow("pasted text: File variables kept, FolderPath empty")
            << "$(CurrentDate) $(FileName) [$(FolderPath)]" << false << today + " $(FileName) []";
        // The file's own name contains $(UserName), so a second pass over the result would replace
        // it.
        QTest::newRow("inserted text is not expanded again")
            << "$(FileName)" << true << "report $(UserName).csv";
        QTest::newRow("unclosed form") << "$(DataRows" << true << "$(DataRows";
    }

    void metaInfoExpansion()
    {
        QFETCH(QString, text);
        QFETCH(bool, withPath);
        QFETCH(QString, expanded);
        const QString path = m_dir->filePath("report $(UserName).csv");
        // The file has to exist, since a path to a missing one can give "(file not found)" in
        // place of a value.
        QVERIFY(writeFileBytes(path, "x"));
        Dataset data;
        data.setColumnCount(2);
        data.setHeader({"a", "b"});
        for (int i = 0; i < 3; ++i)
            data.appendRow({"1", "2"});
        QCOMPARE(expandMetaInfo(text, withPath ? path : QString(), QString(), data), expanded);
    }

    void metaInfoFileVariables()
    {
        const QString path = m_dir->filePath("dated.csv");
        QVERIFY(writeFileBytes(path, "12345"));
        Dataset data;
        // Five bytes were written. The number is formatted for the locale, so the expected text
        // comes from QLocale and not from a literal.
        QCOMPARE(metaInfoValue("$(FileSizeBytes)", path, QString(), data), QLocale().toString(5));
        QCOMPARE(metaInfoValue("$(FileUpdatedDate)", path, QString(), data),
                 QDate::currentDate().toString(Qt::ISODate));
        // Where the file system keeps no creation time the value is empty, never 1970.
        const QString created = metaInfoValue("$(FileCreatedDateTime)", path, QString(), data);
        const QString year = QString::number(QDate::currentDate().year());
        QVERIFY2(created.isEmpty() || created.startsWith(year), qPrintable(created));
        QCOMPARE(metaInfoValue("$(FilePath)", m_dir->filePath("gone.csv"), QString(), data),
                 QStringLiteral("(file not found)"));
        // A variable added to this list or taken from it has to be carried into the count.
        QCOMPARE(metaInfoVariables(false).size(), 8);
        QVERIFY(metaInfoVariables(false).contains("$(FolderPath)"));
    }

    // At the start or end the text takes a row of its own, with the other cells empty; on every
    // row it takes a new last column. The count n is 1 in the header cases, so the meta row does
    // not count itself.
    void metaInfoPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("rows");
        QTest::newRow("at start") << int(MetaAtStart) << true << "A|B|C/n=1||/1|2|3";
        QTest::newRow("at end") << int(MetaAtEnd) << true << "A|B|C/1|2|3/n=1||";
        QTest::newRow("every row") << int(MetaEveryRow) << true << "A|B|C|Meta/1|2|3|n=1";
        // Both lines are data here, so n is 2, and the new column is called 4 instead of Meta.
        QTest::newRow("every row without header")
            << int(MetaEveryRow) << false << "1|2|3|4/A|B|C|n=2/1|2|3|n=2";
    }

    void metaInfoPositions()
    {
        QFETCH(int, position);
        QFETCH(bool, header);
        QFETCH(QString, rows);
        auto node = pasted("A,B,C\n1,2,3");
        node->setHeader(header);
        node->setMetaInfo(position, "n=$(DataRows)", "Meta");
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(headedRowsText(*node), rows);

        // An empty array has no columns, and the meta information must not create one at any
        // position.
        auto empty = std::make_unique<InputNode>(FormatJson, QStringLiteral("[]"));
        empty->setMetaInfo(position, "x", "Meta");
        empty->process(false, false);
        QVERIFY(empty->dataset()->hasNoColumns());
    }

    // The six keys survive a document; three empty fill values are two U+001F characters.
    void schemaInDocuments()
    {
        SceneFixture fixture;
        auto *input = fixture.add(new InputNode(FormatDelimited, QStringLiteral("A\n1")));
        // "B C" checks that a blank inside a name does not split it when the list is read back.
        Schema schema = schemaOf("A,B C,D", 1, 1, 2, {"", "", ""});
        input->setSchema(schema);
        const QString text =
            documentText(fixture.scene(), "/docs/a.transform", QString(), false, BatchSettings());
        // With fewer separators the reader would get fewer than three fill values, and the
        // comparison of the schemas below would fail.
        QVERIFY(text.contains(QStringLiteral("schema_missing_value=\"") + QChar(0x1f) +
                              QChar(0x1f) + '"'));
        QDomDocument document;
        QString error;
        QVERIFY2(parseDocument(text.toUtf8(), document, error), qPrintable(error));
        GraphScene copy;
        DocumentReadResult result;
        domToScene(document, "/docs/a.transform", &copy, result);
        // The lookup goes by the original's id, so the id has to survive the document too.
        auto *read = static_cast<InputNode *>(copy.nodeById(input->id()));
        QVERIFY(read);
        QVERIFY(read->schema() == schema);
        std::unique_ptr<Node> clone(read->clone());
        QVERIFY(static_cast<InputNode *>(clone.get())->schema() == schema);
        const QList<PropertyRow> rows = read->propertyRows(false);
        const auto uses = std::find_if(rows.cbegin(), rows.cend(), [](const PropertyRow &row) {
            return row.name == QLatin1String("Uses schema");
        });
        QVERIFY(uses != rows.cend());
        QCOMPARE(uses->value, QStringLiteral("Yes"));
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("schemaAttributes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        const QByteArray lines = "{\"name\": \"Cy\", \"age\": 29}\n\n{\"age\": 36, \"name\": "
                                 "\"Ada\"}\n{\"name\": \"Bob\", \"age\": 41}\n";
        // The columns arrive as age, name although the first record has name first. Sort works on
        // column 2, the name, which gives Ada, Bob, Cy.
        QTest::newRow("json lines sorted") << "in.json" << lines << int(FormatJson) << QString()
                                           << 0 << "age,name\n36,Ada\n41,Bob\n29,Cy\n";
        // The schema wants name before age, with &#31; between the names, but the input delivers
        // age first. The value 1 for reordering makes that an error.
        QTest::newRow("schema refuses out-of-order columns")
            << "in.json" << lines << int(FormatJson)
            << "schema_in_use=\"1\" schema_col_name=\"name&#31;age\" schema_reorder_cols=\"1\"" << 1
            << QString();
        // No schema attributes are given, so the test does not look for the schema message in this
        // row.
        QTest::newRow("malformed xml") << "in.xml" << QByteArray("<r><x><a>1</a></y></r>")
                                       << int(FormatXml) << QString() << 1 << QString();
    }

    // Builds a document that runs input 1 through Sort 2 into output 3. A new directory for each
    // row keeps files of earlier runs out.
    void commandLine()
    {
        QFETCH(QString, inputName);
        QFETCH(QByteArray, input);
        QFETCH(int, fileType);
        QFETCH(QString, schemaAttributes);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString inputPath = dir.filePath(inputName);
        const QString outputPath = dir.filePath("out.csv");
        QVERIFY(writeFileBytes(inputPath, input));
        // Each arg() call fills the lowest marker left, so the calls must follow the order %1 to
        // %5. The paths are escaped for XML; the schema attributes go in as they are, because they
        // are markup already.
        const QString document =
            QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                           "<auto_run_on value=\"1\"/></meta>\n<inputs>\n"
                           "<input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" "
                           "file_type=\"%2\" alias=\"in\" %3 pos_v12=\"0&#31;0\"/>\n"
                           "</inputs>\n<transforms>\n"
                           "<transform id=\"2\" name=\"Sort\" pos_v12=\"150&#31;0\">"
                           "<parameters><parameter name=\"Columns\" type=\"2\" value=\"%4\"/>"
                           "</parameters></transform>\n</transforms>\n<outputs>\n"
                           "<output id=\"3\" path=\"%5\" file_type=\"0\" alias=\"out\" "
                           "enable_output=\"1\" delimiter=\"1\" pos_v12=\"300&#31;0\"/>\n"
                           "</outputs>\n<charts/>\n<notes/>\n<connections>\n"
                           "<connection start_id=\"1\" end_id=\"2\"/>\n"
                           "<connection start_id=\"2\" end_id=\"3\"/>\n</connections>\n</root>\n")
                .arg(inputPath.toHtmlEscaped())
                .arg(fileType)
                .arg(schemaAttributes)
                .arg(2)
                .arg(outputPath.toHtmlEscaped());
        const QString documentPath = dir.filePath("doc.transform");
        QVERIFY(writeFileBytes(documentPath, document.toUtf8()));
        QuarrowRunOptions options;
        options.workingDirectory = dir.path();
        options.home = dir.path();
        options.configHome = dir.filePath("config");
        const QuarrowRunResult result =
            runQuarrow({"-cli", documentPath, "-verbosity", "3"}, options);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.lines().join('\n')));
        if (exitCode != 0) {
            // A failed input must not leave an output file behind, not even an empty one.
            QVERIFY(!QFile::exists(outputPath));
            if (!schemaAttributes.isEmpty())
                QVERIFY2(result.lines().join('\n').contains("Schema validation failed"),
                         qPrintable(result.lines().join('\n')));
            return;
        }
        QFile out(outputPath);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // Carriage returns are removed so that the expected text holds for either kind of line
        // end.
        QCOMPARE(QString::fromUtf8(out.readAll()).remove('\r'), expected);
    }
};

QTEST_MAIN(TstInputSchema)
#include "tst_inputschema.moc"
