// The writers of the HTML, Markdown, plain text, JSON, XML, YAML and vCard formats, through the
// table of writers: the bytes written for small datasets, escaping of awkward cells, line
// endings and byte order marks. Every JSON written must parse, and every XML whose column
// names are valid tags.

#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/datatree.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/nestednames.h"
#include "data/xmlnamechars.h"
#include "input/inputoptions.h"
#include "input/inputreader.h"
#include "input/textblocks.h"
#include "output/datatreewriters.h"
#include "output/delimitedwriter.h"
#include "output/outputoptions.h"
#include "output/outputwriter.h"
#include "output/yamlvcardwriters.h"

#include "support/datasettree.h"
#include "support/testdatasets.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtTest>

namespace
{

// Rows are "^"-separated cells; an empty header gives a dataset without header.
Dataset makeTextDataset(const QStringList &header, const QStringList &rows)
{
    Dataset d;
    // split() keeps empty parts, so a row text states its empty cells: "1^" gives "1" and an empty
    // cell, and "^^^" gives four empty cells.
    const QList<QStringList> cells = [&] {
        QList<QStringList> list;
        for (const QString &row : rows)
            list.append(row.split(QLatin1Char('^')));
        return list;
    }();
    // With a header its size sets the column count; without one the first row does. value(0) gives
    // an empty list when there are no rows, so no header and no rows make a dataset of zero
    // columns instead of an access out of range.
    d.setColumnCount(header.isEmpty() ? cells.value(0).size() : header.size());
    if (!header.isEmpty())
        d.setHeader(header);
    for (const QStringList &r : cells)
        d.appendRow(r);
    return d;
}

// What one write left behind. The message is the warning of a write that went through, and the
// error is the reason of one that was refused. issueCount counts every value that did not fit its
// type, while issues holds the texts, which can be fewer: jsonTypeIssues() expects 8 counted and 5
// texts.
struct Written {
    bool ok = false;
    QByteArray bytes;
    QString message;
    QString error;
    int issueCount = 0;
    QStringList issues;
};

// Writes the dataset into a byte array through the writer that the table gives for the format. The
// options are taken by value because pointers to the local result and to item are put into them:
// the caller's options stay free of those pointers and can be used for the next write. A caller
// that leaves item out gets a temporary that lives until the call ends.
Written writeFormat(int format, const Dataset &data, TextWriteOptions options,
                    const OutputOptions &item = OutputOptions())
{
    Written result;
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    options.itemOptions = &item;
    options.issueCount = &result.issueCount;
    options.issues = &result.issues;
    const OutputWriter *writer = outputWriterFor(format);
    // A format without a writer leaves ok false and the error text empty, so the caller's check of
    // ok fails without a reason being shown.
    if (!writer)
        return result;
    result.ok = writer->write(stream, data, options, {}, &result.message, &result.error);
    return result;
}

// Fixes the line ending to LF, so that the expected bytes of a test can be spelled with \n alone.
TextWriteOptions unixOptions()
{
    TextWriteOptions options;
    options.lineEnding = LineEndingUnix;
    return options;
}

// Test data columns are typed. A bare literal streamed into a row is stored as a QString and would
// not match the QByteArray column "expected", so each literal is wrapped here. The text ends at
// its first NUL byte, so a literal with a NUL inside cannot be passed this way.
QByteArray b(const char *text)
{
    return QByteArray(text);
}

// The dataset Quarrow's own reader of format makes of text, as pasted text.
Dataset readBack(int format, const QByteArray &text, QStringList *warnings)
{
    // The context only points at the dataset and the options, so both are locals that outlive the
    // read. Warnings are appended to the caller's list and the list is not cleared here: a caller
    // that uses one list for two reads must have found it empty after the first.
    Dataset dataset;
    InputOptions options;
    InputReadContext context;
    context.dataset = &dataset;
    context.options = &options;
    context.name = QStringLiteral("Clipboard");
    context.expectedChars = text.size();
    context.progress = [](qint64) { return true; };
    context.warning = [warnings](const QString &line) { warnings->append(line); };
    context.info = [](const QStringList &) {};
    // A format without a reader gives an empty dataset and no warning, so an empty warning list
    // alone does not prove that something was read. Callers also compare rows, names or cells.
    const InputReader *reader = inputReaderFor(format, true);
    if (!reader)
        return dataset;
    const QString decoded = QString::fromUtf8(text);
    TextBlocks blocks(decoded);
    // A failed read is turned into a warning, so the callers' one check for an empty warning list
    // covers failure as well.
    if (!reader->read(blocks, context))
        warnings->append(QStringLiteral("the read failed"));
    return dataset;
}

// Every cell of data's rows, in row order, as "row:value" (empty cells left out).
QStringList rowValues(const Dataset &data)
{
    // The row number in front keeps equal texts of different rows apart. Column names and empty
    // cells leave no trace in the result, so two tables compare equal here when each row holds the
    // same values, whatever the columns are called or how many empty ones were added.
    QStringList values;
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < data.columnCount(); ++c) {
            const QString cell = data.cell(RowIndex(r), ColumnIndex(c));
            if (!cell.isEmpty())
                row.append(QString::number(r) + QLatin1Char(':') + cell);
        }
        // Sorting within the row removes the column order: cells "v1" and "v0" of row 0 give
        // "0:v0", "0:v1" either way round. The rows themselves stay in order.
        row.sort();
        values += row;
    }
    return values;
}

} // namespace

// Checks the text writers in three ways. Some tests compare the bytes with literals. Others
// compare two routes to the same bytes: row by row against a whole tree, compact columns against
// plain cells. The rest write a table, read it back with readBack() and partly with python, and
// hold the result against the warning that the write gave. Each test builds its own data; the one
// setting that outlives a call, the batch sizes of the delimited writer, is put back by the test
// that changes it.
class TstTextWriters : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void html();
    void jsonTypeIssues();
    void xmlForbiddenCharacters();
    void xmlNamesMadeValid_data();
    void xmlNamesMadeValid();
    void jsonRepeatedKeys();
    void unknownEncoding_data();
    void unknownEncoding();
    void treeShape();
    void sameBytesAsWholeTree_data();
    void sameBytesAsWholeTree();
    void compactColumnsWriteTheSameBytes_data();
    void compactColumnsWriteTheSameBytes();
    void xmlNamesOutsideTheEncoding();
    void nestedColumnsReadBack_data();
    void nestedColumnsReadBack();
    void headerShapesReadBack();
    void hostileNamesReadBack();
    void deepNames_data();
    void deepNames();
    void vCardRepeatedProperties();
    void vCardReadAndWrittenAgain();
    void yamlReadsBackAsWritten();
    void xmlPathsReadBack_data();
    void xmlPathsReadBack();
};

void TstTextWriters::bytes_data()
{
    // Each row below streams seven values in the order of these columns. Two row names also steer
    // bytes(): one containing "trimmed number" and one containing "row paths" get extra settings
    // there, so renaming them changes what is tested.
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("lineEnding");
    QTest::addColumn<bool>("removeEmpty");
    QTest::addColumn<QByteArray>("expected");

    const int lf = LineEndingUnix;
    // The longest cell sets the column width after escaping: "l1<br>l2" has 8 characters, so the
    // header is padded to 8 and the rule has 10 dashes, two for the spaces around a cell. CR LF
    // counts as one line break and gives one <br>.
    QTest::newRow("markdown pipes and line breaks")
        << int(FormatMarkdown) << QStringList{"a"} << QStringList{"x|y", "l1\nl2", "r1\r\nr2"}
        << QString() << lf << true
        << b("| a        |\n|----------|\n| x\\|y     |\n| l1<br>l2 |\n| r1<br>r2 |\n");
    // A backslash directly before a pipe must be doubled, or it would escape the backslash that
    // protects the pipe. One backslash therefore becomes three before the pipe and two become
    // five, while the one in c\d has no pipe after it and stays single.
    QTest::newRow("markdown backslashes before a pipe")
        << int(FormatMarkdown) << QStringList{"a"} << QStringList{"back\\|slash", "a\\\\|b", "c\\d"}
        << QString() << lf << true
        << b("| a             |\n|---------------|\n| back\\\\\\|slash |\n| a\\\\\\\\\\|b      "
             "|\n| c\\d           |\n");
    // Without a header the columns are named value1 and value2. The comment keeps its own spaces
    // and is followed by an empty line, and the chosen line ending applies to that empty line too.
    QTest::newRow("markdown no header, comment, CRLF")
        << int(FormatMarkdown) << QStringList() << QStringList{"a^b"} << QStringLiteral(" c ")
        << int(LineEndingWindows) << true
        << b("<!-- c -->\r\n\r\n| value1 | value2 |\r\n|--------|--------|\r\n"
             "| a      | b      |\r\n");
    // An emoji is one character wide: its column lines up with the others.
    QTest::newRow("markdown emoji widths")
        << int(FormatMarkdown) << QStringList{QString::fromUcs4(U"n\U0001F600")}
        << QStringList{QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600"), "ab"}
        << QString() << lf << true
        << b("| n\xF0\x9F\x98\x80   |\n|------|\n| \xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98"
             "\x80\xF0\x9F\x98\x80 |\n| ab   |\n");
    // Plain text puts nothing between cells: "ab" and "cd" come out as "abcd". A lone CR ends each
    // line, the last one included.
    QTest::newRow("plain text, old Mac line ends")
        << int(FormatPlainText) << QStringList{"x", "y"} << QStringList{"ab^cd"} << QString()
        << int(LineEndingOldMac) << true << b("xy\rabcd\r");

    // The literal is split after \x01 because the next letter, b, is a hexadecimal digit and would
    // be taken into the escape. The row holds four cells for the types String, Number, raw and
    // raw: " 42 " is trimmed to a bare 42, the empty raw cell becomes null, and [1,2] is copied
    // without quotes.
    QTest::newRow("json escapes, trimmed number, raw")
        << int(FormatJson) << QStringList{"s", "n", "r", "q"}
        << QStringList{QStringLiteral("a\x01"
                                      "b\"/\t") +
                       "^ 42 ^^[1,2]"}
        << QString() << lf << false
        << b("[\n  {\n    \"s\": \"a\\u0001b\\\"\\/\\t\",\n    \"n\": 42,\n    \"r\": null,\n"
             "    \"q\": [1,2]\n  }\n]\n");
    // The second row has only empty cells and is dropped. The comma belongs between two written
    // rows, so it may not be put out before it is known that another row follows.
    QTest::newRow("json empty last row removed: no comma before it")
        << int(FormatJson) << QStringList{"a", "b"} << QStringList{"1^", "^"} << QString() << lf
        << true << b("[\n  {\n    \"a\": \"1\"\n  }\n]\n");
    // The dropped row lies between two written ones, so exactly one comma must remain. In the
    // first row g.b is empty and the group g goes with it; in the third the group is there with
    // its member.
    QTest::newRow("json empty middle row removed")
        << int(FormatJson) << QStringList{"a", "g.b"} << QStringList{"1^", "^", "2^x"} << QString()
        << lf << true
        << b("[\n  {\n    \"a\": \"1\"\n  },\n  {\n    \"a\": \"2\",\n    \"g\": {\n"
             "      \"b\": \"x\"\n    }\n  }\n]\n");
    // JSON numbers the columns of a table without header as "1" and "2", where Markdown and YAML
    // use value1 and value2. bytes() assigns types by header position, so no type is set here, and
    // the values still come out as strings.
    QTest::newRow("json without header, empty kept")
        << int(FormatJson) << QStringList() << QStringList{"x^"} << QString() << lf << false
        << b("[\n  {\n    \"1\": \"x\",\n    \"2\": \"\"\n  }\n]\n");
    // The name a is a value and a group at once, and one JSON key cannot be both. The value moves
    // into the group's object under the empty key, so neither v nor w is lost.
    QTest::newRow("json column and group of one name")
        << int(FormatJson) << QStringList{"a", "a.b"} << QStringList{"v^w"} << QString() << lf
        << true
        << b("[\n  {\n    \"a\": {\n      \"\": \"v\",\n      \"b\": \"w\"\n    }\n  }\n]\n");

    // XML allows neither "--" inside a comment nor "-" at its end, so spaces are put in: "a--b-"
    // becomes "a- -b- ". bytes() sets the root path a.b and the row path r.s for this case, and
    // each part of a path becomes an element of its own. The empty w is kept as an empty element.
    QTest::newRow("xml root and row paths, comment")
        << int(FormatXml) << QStringList{"v", "w"} << QStringList{"1^"} << QStringLiteral("a--b-")
        << lf << false
        << b("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--a- -b- -->\n<a>\n  <b>\n"
             "    <r>\n      <s>\n        <v>1</v>\n        <w></w>\n      </s>\n    </r>\n"
             "  </b>\n</a>\n");
    // Without rows no root element is written either, only the declaration. bytes() therefore
    // expects the XML reader to report a premature end for this case.
    QTest::newRow("xml no rows") << int(FormatXml) << QStringList{"v"} << QStringList() << QString()
                                 << lf << true << b("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // A leading "_" makes a column an attribute of the record: _id gives id="7", and the empty _e
    // is left out because empty values are removed. Column a has text and a child b, so its
    // element holds the text x first and then the child.
    QTest::newRow("xml attributes, markup escaped, group value")
        << int(FormatXml) << QStringList{"_id", "_e", "a", "a.b", "t"}
        << QStringList{"7^^x^<y>^\"&'"} << QString() << lf << true
        << b("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <record id=\"7\">\n"
             "    <a>x<b>&lt;y&gt;</b></a>\n"
             "    <t>&quot;&amp;&apos;</t>\n  </record>\n</root>\n");

    // A group whose attributes are all empty holds no text, not the indentation's white space.
    QTest::newRow("xml empty attribute group")
        << int(FormatXml) << QStringList{"g._a", "g._b", "v"} << QStringList{"^^1"} << QString()
        << lf << false
        << b("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <record>\n    <g/>\n"
             "    <v>1</v>\n  </record>\n</root>\n");
    // An XML parser turns a raw CR into LF, and inside an attribute it turns LF and tab into
    // spaces. So CR is written as a reference in both places, and LF and tab only in the
    // attribute; in element text those two survive as they are.
    QTest::newRow("xml CR, tab and LF in text and attribute")
        << int(FormatXml) << QStringList{"_id", "v"} << QStringList{"a\rb\nc\td^e\rf\ng\th"}
        << QString() << lf << true
        << b("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <record "
             "id=\"a&#13;b&#10;c&#9;d\">\n    <v>e&#13;f\ng\th</v>\n  </record>\n</root>\n");
    // A text that YAML would take for a comment, a list, a map, a boolean, null or another number
    // is put in single quotes, with an inner quote doubled as in 'O''Neil'. A line break needs
    // double quotes and escapes. Padding is trimmed, and the empty cell of the last row is written
    // as '' even though empty values are to be removed.
    QTest::newRow("yaml quoting")
        << int(FormatYaml) << QStringList{"a:b", "v"}
        << QStringList{"a: b^#x", "- x^[x",     "true^no",
                       "null^~",  "007^O'Neil", QStringLiteral("l1\nl2 'q' \\ \"^  padded  "),
                       "-2.5^30", "^x"}
        << QStringLiteral("c1\nc2") << lf << true
        << b("#c1\n#c2\n---\n-\n  \"a:b\": 'a: b'\n  v: '#x'\n-\n  \"a:b\": '- x'\n  v: '[x'\n"
             "-\n  \"a:b\": 'true'\n  v: 'no'\n-\n  \"a:b\": 'null'\n  v: '~'\n"
             "-\n  \"a:b\": '007'\n  v: 'O''Neil'\n"
             "-\n  \"a:b\": \"l1\\nl2 'q' \\\\ \\\"\"\n  v: padded\n"
             "-\n  \"a:b\": -2.5\n  v: 30\n-\n  \"a:b\": ''\n  v: x\n");
    QTest::newRow("yaml no header")
        << int(FormatYaml) << QStringList() << QStringList{"Ann^30"} << QString() << lf << true
        << b("---\n-\n  value1: Ann\n  value2: 30\n");

    // Semicolon and comma stay bare because they separate the parts of structured values, while
    // backslash and colon are escaped. CR LF, CR and LF each become one \n escape, and outer
    // spaces are trimmed. The literal is split after \x1E before END because E is a hexadecimal
    // digit.
    QTest::newRow("vcard escapes, record separator")
        << int(FormatVCard) << QStringList() << QStringList{" a;b,c\\d^10:30\r\nx\ry\nz "}
        << QString() << int(LineEndingRecordSeparator) << true
        << QStringLiteral("BEGIN:VCARD\x1EVERSION:3.0\x1Evalue1:a;b,c\\\\d\x1E"
                          "value2:10\\:30\\nx\\ny\\nz\x1E"
                          "END:VCARD\x1E")
               .toUtf8();
}

void TstTextWriters::bytes()
{
    QFETCH(int, format);
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    QFETCH(QString, comment);
    QFETCH(int, lineEnding);
    QFETCH(bool, removeEmpty);
    QFETCH(QByteArray, expected);

    TextWriteOptions options;
    options.lineEnding = lineEnding;
    options.comment = comment;
    // Every JSON column a String unless the case's name says otherwise.
    for (int c = 0; c < header.size(); ++c)
        options.jsonTypes.insert(c, JsonString);
    // The case is recognised by its name. Its four columns then get one String, one Number and two
    // raw types in place of the String types set above.
    if (QByteArray(QTest::currentDataTag()).contains("trimmed number")) {
        options.jsonTypes = {{0, JsonString}, {1, JsonNumber}, {2, JsonRawData}, {3, JsonRawData}};
    }
    OutputOptions item;
    item.removeEmpty = removeEmpty;
    if (QByteArray(QTest::currentDataTag()).contains("row paths")) {
        item.xml.rootName = QStringLiteral("a.b");
        item.xml.rowName = QStringLiteral("r.s");
    }
    const Written written = writeFormat(format, makeTextDataset(header, rows), options, item);
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(written.bytes, expected);

    // The comparison above only shows that the bytes match the literal. Parsing them as well
    // catches an expected text that is itself malformed.
    if (format == FormatJson) {
        QJsonParseError error;
        QJsonDocument::fromJson(written.bytes, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    } else if (format == FormatXml) {
        QXmlStreamReader reader(written.bytes);
        // atEnd() is also true once the reader has met an error, so this loop ends on malformed
        // input too, and the error is looked at afterwards.
        while (!reader.atEnd())
            reader.readNext();
        // A declaration alone holds no element, which the reader reports; anything else must
        // be well formed.
        if (rows.isEmpty())
            QCOMPARE(reader.error(), QXmlStreamReader::PrematureEndOfDocumentError);
        else
            QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    }
}

void TstTextWriters::html()
{
    // One write covers the parts around the table: the byte order mark comes first, then the
    // comment, both ahead of the doctype. The title goes through escaping like a cell, so a&b
    // becomes a&amp;b.
    TextWriteOptions options = unixOptions();
    options.title = QStringLiteral("a&b");
    options.comment = QStringLiteral("c");
    options.byteOrderMark = true;
    const Dataset data = makeTextDataset({"x"}, {"<b>1</b>"});
    const Written escaped = writeFormat(FormatHtml, data, options);
    QVERIFY(escaped.ok);
    const QByteArray expected =
        "\xEF\xBB\xBF<!--c-->\n<!DOCTYPE html>\n<html>\n  <head>\n    <meta charset=\"UTF-8\"/>\n"
        "    <title>a&amp;b</title>\n"
        "    <style>table,td,th{border:1px solid black;text-align:left;vertical-align:top;"
        "border-spacing:0px;border-color:gray;font-family:Verdana,sans-serif;}"
        "th{background-color:#E0E0E0;}td,th{padding:5px;}</style>\n"
        "  </head>\n  <body>\n    <table>\n      <tbody>\n        <tr>\n          <th>x</th>\n"
        "        </tr>\n        <tr>\n          <td>&lt;b&gt;1&lt;/b&gt;</td>\n        </tr>\n"
        "      </tbody>\n    </table>\n  </body>\n</html>\n";
    QCOMPARE(escaped.bytes, expected);

    // Turning escaping off applies to the cells alone: the cell's <b> now passes through, while
    // the title is still escaped. With the header off no <th> tag may appear; the style text names
    // th without an angle bracket, so the search does not hit it.
    OutputOptions raw;
    raw.html.escape = false;
    options.writeHeader = false;
    const Written unescaped = writeFormat(FormatHtml, data, options, raw);
    QVERIFY(unescaped.bytes.contains("          <td><b>1</b></td>\n"));
    QVERIFY(!unescaped.bytes.contains("<th>"));
    QVERIFY(unescaped.bytes.contains("<title>a&amp;b</title>"));
}

void TstTextWriters::jsonTypeIssues()
{
    // Boolean: TRUE, 0 and yes; Number: seven values that are none.
    const Dataset data =
        makeTextDataset({"flag", "n"}, {"TRUE^x1", "0^x2", "yes^", "1^x4", "1^x5", "1^x6", "1^x7"});
    // Expected issues, row by row and within a row by column: x1, x2, yes, the empty number of the
    // third row, x4, x5, x6 and x7. That makes 8, one Boolean and seven Numbers. The texts stop
    // after five, so x4 is the last one listed.
    TextWriteOptions options = unixOptions();
    options.jsonTypes = {{0, JsonBoolean}, {1, JsonNumber}};
    OutputOptions item;
    // Empty members are kept so that the empty cell of the third row is converted as a Number and
    // counted.
    item.removeEmpty = false;
    const Written written = writeFormat(FormatJson, data, options, item);
    QVERIFY(written.ok);
    QCOMPARE(written.issueCount, 8);
    QCOMPARE(written.issues.size(), 5);
    QCOMPARE(written.issues.at(0), QStringLiteral("'x1' not of type Number in column 2."));
    QCOMPARE(written.issues.at(2), QStringLiteral("'yes' not of type Boolean in column 1."));
    QCOMPARE(written.issues.at(3), QStringLiteral("'' not of type Number in column 2."));
    // A value that does not fit its type is written as null, never as the bad text, so the
    // document still parses. TRUE and 0 are accepted as Boolean and written as true and false.
    QVERIFY(written.bytes.contains("\"flag\": true,\n    \"n\": null"));
    QVERIFY(written.bytes.contains("\"flag\": false,"));
    QJsonParseError error;
    QJsonDocument::fromJson(written.bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void TstTextWriters::xmlForbiddenCharacters()
{
    // The cell holds three control characters that XML forbids (01, 0B and 1E) and a tab, which it
    // allows. So the count in the message is 3 and the tab stays. The literal is split because the
    // letters b and c would otherwise be read into the hexadecimal escapes before them.
    const Dataset data = makeTextDataset({"v"}, {QStringLiteral("a\x01"
                                                                "b\x0B"
                                                                "c\td\x1E")});
    const Written written = writeFormat(FormatXml, data, unixOptions());
    QVERIFY(written.ok);
    QVERIFY(written.bytes.contains("<v>abc\td</v>"));
    QCOMPARE(written.message, QStringLiteral("3 character(s) not allowed in XML were left out or "
                                             "replaced with U+FFFD (the first in row 1, column 1 "
                                             "'v')"));
    QXmlStreamReader reader(written.bytes);
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));

    // The counterpart: a table without forbidden characters must give no warning at all.
    const Written clean = writeFormat(FormatXml, makeTextDataset({"v"}, {"x"}), unixOptions());
    QVERIFY(clean.message.isEmpty());
}

void TstTextWriters::xmlNamesMadeValid_data()
{
    // Every header has four columns, matching the one row 1^2^3^4 that the test writes, so the
    // digit in the expected record shows which column an element came from.
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QByteArray>("expectedRecord");
    // A name may not start with a digit, so 1num gets a "_" in front. A space becomes "-", and
    // other characters that a name cannot hold become "_".
    QTest::newRow("digit first, markup, space")
        << QStringList{"1num", "x<y", "a b", "ok"}
        << b("<record>\n    <_1num>1</_1num>\n    <x_y>2</x_y>\n    <a-b>3</a-b>\n"
             "    <ok>4</ok>\n  </record>");
    // The empty part between the two dots of g..h makes no element, so h sits directly in g. A
    // colon would mark a namespace prefix and is replaced as well.
    QTest::newRow("empty part, colon, ampersand, bang")
        << QStringList{"g..h", "p:q", "r&s", "!!1"}
        << b("<record>\n    <g>\n      <h>1</h>\n    </g>\n"
             "    <p_q>2</p_q>\n    <r_s>3</r_s>\n    <_1>4</_1>\n  </record>");
    // An attribute's name is the part without its "_"; one that would be empty keeps the "_".
    QTest::newRow("attribute keys")
        << QStringList{"_1a", "_x y", "_!", "v"}
        << b("<record _=\"3\" _1a=\"1\" x-y=\"2\">\n    <v>4</v>\n  </record>");
}

// Column names that cannot be tags are made into tags, so the file is always well formed
// and reads back with the same rows.
void TstTextWriters::xmlNamesMadeValid()
{
    // Writes the table with the row-wise writer and then with the tree writer, and looks for the
    // same record text in both, so a change of the naming rules in only one of them fails here.
    QFETCH(QStringList, header);
    QFETCH(QByteArray, expectedRecord);
    const Written written =
        writeFormat(FormatXml, makeTextDataset(header, {"1^2^3^4"}), unixOptions());
    QVERIFY(written.ok);
    QVERIFY2(written.bytes.contains(expectedRecord), written.bytes.constData());
    QXmlStreamReader reader(written.bytes);
    int elements = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // Root, record and at least one column element. The attribute case reaches exactly three,
    // because only its column v is an element.
    QVERIFY(elements >= 3);

    // The tree writer gives the same tags.
    QByteArray tree;
    QBuffer buffer(&tree);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    std::unique_ptr<DataTreeNode> root(datasetToTree(makeTextDataset(header, {"1^2^3^4"}), true));
    // The record's name is set by hand, since the tree is written directly here without the
    // options that name the row element.
    root->children().first()->setName(QStringLiteral("record"));
    writeXmlNode(stream, root->children().first(), 2, QStringLiteral("\n"), {}, {});
    // The text stream holds its output back. The byte array is read while the stream is still
    // alive, so without this flush it could be empty or cut short.
    stream.flush();
    QVERIFY2(tree.contains(expectedRecord), tree.constData());
}

void TstTextWriters::jsonRepeatedKeys()
{
    // Repeated names at the top and inside a group, and a name that already ends in -2.
    const Dataset data = makeTextDataset({"a", "g.x", "a", "g.x", "a-2", "a"}, {"1^2^3^4^5^6"});
    // A repeated name gets the next free number, and a number that a real column uses is not free.
    // The second a cannot become a-2, because the fifth column is called that, and becomes a-3;
    // the third a becomes a-4. Inside g there is no such clash, so the second x becomes x-2.
    TextWriteOptions options = unixOptions();
    const Written written = writeFormat(FormatJson, data, options);
    QVERIFY(written.ok);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(written.bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QJsonObject gives its keys sorted, so this list shows which keys exist, not the order in
    // which they were written. The values after it tie each key to its column: a-2 must hold 5,
    // the value of the column really named so.
    const QJsonObject row = document.array().at(0).toObject();
    QCOMPARE(row.keys(), (QStringList{"a", "a-2", "a-3", "a-4", "g"}));
    QCOMPARE(row.value("a").toString(), QStringLiteral("1"));
    QCOMPARE(row.value("a-3").toString(), QStringLiteral("3"));
    QCOMPARE(row.value("a-2").toString(), QStringLiteral("5"));
    QCOMPARE(row.value("a-4").toString(), QStringLiteral("6"));
    const QJsonObject g = row.value("g").toObject();
    QCOMPARE(g.value("x").toString(), QStringLiteral("2"));
    QCOMPARE(g.value("x-2").toString(), QStringLiteral("4"));
    QCOMPARE(written.message, QStringLiteral("Column names read back as other names: 'a' as 'a-3', "
                                             "'g.x' as 'g.x-2', 'a' as 'a-4'"));
    QVERIFY(
        writeFormat(FormatJson, makeTextDataset({"a", "b"}, {"1^2"}), options).message.isEmpty());
}

void TstTextWriters::unknownEncoding_data()
{
    // One case per format, because each writer has to refuse an unknown encoding. The case carries
    // the format's own name.
    QTest::addColumn<int>("format");
    for (const int format : {int(FormatJson), int(FormatXml), int(FormatVCard), int(FormatYaml),
                             int(FormatHtml), int(FormatMarkdown), int(FormatPlainText)})
        QTest::newRow(qPrintable(fileFormatName(format))) << format;
}

void TstTextWriters::unknownEncoding()
{
    QFETCH(int, format);
    TextWriteOptions options = unixOptions();
    options.encoding = QStringLiteral("no-such-codec");
    const Written written = writeFormat(format, makeTextDataset({"a"}, {"x"}), options);
    // The refusal must come before the first byte. A writer that put out its opening text and then
    // failed would leave a broken file, which the last check rules out.
    QVERIFY(!written.ok);
    QCOMPARE(written.error, QStringLiteral("Unknown encoding 'no-such-codec'"));
    QVERIFY(written.bytes.isEmpty());
}

void TstTextWriters::treeShape()
{
    // Group nodes take the position of the last column through them; empty groups vanish.
    const Dataset data =
        makeTextDataset({"id", "address.city", "address.zip", "tags", "e.x"}, {"1^Paris^75^t^"});
    // Five columns give three members: id, the group address, and tags. The group e has one child,
    // which is empty, so it vanishes. Orders are column indexes from 0: city is 1 and zip is 2, so
    // the group address has order 2 and sorts before tags with 3.
    std::unique_ptr<DataTreeNode> root(datasetToTree(data, true));
    QCOMPARE(root->children().size(), 1);
    const QList<DataTreeNode *> members = root->children().first()->children();
    QCOMPARE(members.size(), 3);
    QCOMPARE(members.at(1)->name(), QStringLiteral("address"));
    QCOMPARE(members.at(1)->order(), 2);
    QCOMPARE(members.at(1)->children().at(0)->order(), 1);
    QCOMPARE(members.at(2)->name(), QStringLiteral("tags"));

    // Codec names are matched without regard to case, and a dataset without header gets the keys
    // value1 and value2.
    QVERIFY(isUtfCodec(QStringLiteral("utf-16le")));
    QVERIFY(!isUtfCodec(QStringLiteral("ISO-8859-1")));
    QCOMPARE(headerKeys(makeTextDataset({}, {"a^b"})), (QStringList{"value1", "value2"}));
}

void TstTextWriters::sameBytesAsWholeTree_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("removeEmpty");
    // An entirely empty row stands both in the middle and at the end, since commas and elements
    // between rows go wrong most easily there. The other rows are a full one, one with a single
    // value, and one whose last cell is a space, which is not the same as empty.
    const QStringList rows{"1^2^3^4", "^^^", "^x^^", "5^^^ ", "^^^"};
    for (const bool removeEmpty : {true, false}) {
        const QByteArray suffix = removeEmpty ? " removing empty" : " keeping empty";
        QTest::newRow("group after its column" + suffix)
            << QStringList{"a", "a.b", "c", "a.d"} << rows << removeEmpty;
        QTest::newRow("group split by a column" + suffix)
            << QStringList{"a.x", "b", "a.y", "b"} << rows << removeEmpty;
        QTest::newRow("attributes in groups" + suffix)
            << QStringList{"_t", "g._u", "g.v", "_t"} << rows << removeEmpty;
        QTest::newRow("empty name parts" + suffix)
            << QStringList{"x..y", "x", ".", "x..z"} << rows << removeEmpty;
        QTest::newRow("attribute-only group" + suffix)
            << QStringList{"g._a", "g._b", "h", "_value"} << rows << removeEmpty;
    }
}

// The writers build one row's tree at a time; the bytes must be those of the whole tree.
void TstTextWriters::sameBytesAsWholeTree()
{
    // Builds the expected bytes from one tree of the entire table and compares them with what the
    // row-wise writers put out. The column names repeat, split and nest, so the two routes have to
    // agree on member order, unique keys and what is pruned.
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    QFETCH(bool, removeEmpty);
    const Dataset data = makeTextDataset(header, rows);
    const QString t = QStringLiteral("\n");
    QMap<int, JsonType> types{{0, JsonNumber}, {1, JsonString}, {2, JsonBoolean}, {3, JsonString}};
    TextWriteOptions options = unixOptions();
    options.jsonTypes = types;
    OutputOptions item;
    item.removeEmpty = removeEmpty;
    item.xml.rootName = QStringLiteral("a.b");
    item.xml.rowName = QStringLiteral("r.s");
    item.xml.aboveRoot = QStringLiteral("<!--above-->");
    item.xml.belowRoot = QStringLiteral("<!--below-->");

    QByteArray json;
    {
        // The block has a purpose: leaving it destroys the stream, which flushes its rest into
        // json, before the comparison reads json.
        QBuffer buffer(&json);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        stream.setCodec("UTF-8");
        // Keys are unique over the columns (the layout makes them so), before empty members
        // are pruned, so that a column has one key in every row.
        std::unique_ptr<DataTreeNode> root(datasetToTree(data, false, true));
        // Pruning comes after the keys were made unique. The other way round, a repeated column
        // could get a different key in a row where the first column of that name is empty.
        if (removeEmpty)
            pruneEmptyNodes(root.get());
        int issues = 0;
        QStringList messages;
        stream << "[" << t;
        for (const DataTreeNode *row : root->children())
            writeJsonNode(stream, row, 2, t, types, &issues, &messages);
        stream << "]" << t;
    }
    const Written fast = writeFormat(FormatJson, data, options, item);
    QCOMPARE(fast.bytes, json);
    QJsonParseError error;
    QJsonDocument::fromJson(fast.bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);

    QByteArray xml;
    {
        QBuffer buffer(&xml);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        stream.setCodec("UTF-8");
        // The whole-tree route has no notion of paths, so the two-part root a.b and row r.s are
        // built by hand: the tree's root becomes b below a new node a, and each row r gets an
        // inner node s that takes over its children and its value.
        DataTreeNode *root = datasetToTree(data, removeEmpty);
        root->setName(QStringLiteral("b"));
        auto *top = new DataTreeNode(nullptr, QStringLiteral("a"), QString(), -1);
        root->setParent(top);
        int i = 0;
        for (DataTreeNode *row : root->children()) {
            row->setName(QStringLiteral("r"));
            // The rows all carry the same name now, so the order keeps them in the sequence of the
            // table.
            row->setOrder(i++);
            // The row's own value (a name of dots alone) belongs to its innermost element.
            const QList<DataTreeNode *> former = row->takeChildren();
            auto *inner = new DataTreeNode(row, QStringLiteral("s"), row->value(), -1);
            row->setValue(QString());
            inner->adoptChildren(former);
        }
        // The new top node has the old root below it, so owning the top frees the entire tree at
        // the end of the block.
        std::unique_ptr<DataTreeNode> owner(top);
        stream << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << t;
        writeXmlNode(stream, top, 2, t, item.xml.aboveRoot, item.xml.belowRoot);
    }
    const Written fastXml = writeFormat(FormatXml, data, options, item);
    QCOMPARE(fastXml.bytes, xml);
}

void TstTextWriters::compactColumnsWriteTheSameBytes_data()
{
    // The flag means something different per format: escaping for HTML, removal of empty values
    // for JSON and XML, and batches for delimited text. A shape other than "segments" adds a
    // selection of rows, and one containing the word "made" also asks for the cells of one column.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("encoding");
    const QString utf8 = QStringLiteral("UTF-8");
    const QString utf16 = QStringLiteral("UTF-16LE");
    const QString segments = QStringLiteral("segments");
    const QString selection = QStringLiteral("selection");
    const QString oneMade = QStringLiteral("selection, one column made");
    QTest::newRow("html escaped") << int(FormatHtml) << selection << true << utf8;
    QTest::newRow("html unescaped") << int(FormatHtml) << segments << false << utf8;
    QTest::newRow("html one made") << int(FormatHtml) << oneMade << true << utf8;
    QTest::newRow("markdown") << int(FormatMarkdown) << segments << false << utf8;
    QTest::newRow("markdown selection") << int(FormatMarkdown) << selection << false << utf16;
    QTest::newRow("plain text") << int(FormatPlainText) << selection << false << utf8;
    QTest::newRow("yaml") << int(FormatYaml) << segments << false << utf8;
    QTest::newRow("yaml selection") << int(FormatYaml) << selection << false << utf16;
    QTest::newRow("vcard") << int(FormatVCard) << selection << false << utf8;
    QTest::newRow("json") << int(FormatJson) << segments << false << utf8;
    QTest::newRow("json removing empty") << int(FormatJson) << selection << true << utf8;
    QTest::newRow("json one made") << int(FormatJson) << oneMade << false << utf16;
    QTest::newRow("xml") << int(FormatXml) << segments << false << utf8;
    QTest::newRow("xml removing empty") << int(FormatXml) << selection << true << utf8;
    QTest::newRow("xml one made") << int(FormatXml) << oneMade << true << utf8;
    // With the flag, delimited text is encoded in batches on several threads.
    QTest::newRow("csv") << int(FormatDelimited) << segments << false << utf8;
    QTest::newRow("csv selection, threads") << int(FormatDelimited) << selection << true << utf8;
    QTest::newRow("csv one made") << int(FormatDelimited) << oneMade << false << utf8;
}

// A dataset held in compact columns (segments of Latin-1 and of UTF-16 texts, few texts
// repeated or each different, a run of empty cells without a segment, a selection with rows
// of no source row) is written with the
// same bytes and messages as the same rows held as cells, and its columns' cells stay unmade.
void TstTextWriters::compactColumnsWriteTheSameBytes()
{
    QFETCH(int, format);
    QFETCH(QString, shape);
    QFETCH(bool, flag);
    QFETCH(QString, encoding);
    // Characters a format cannot hold among them: NUL, U+FFFF and lone surrogates.
    const QStringList few{"plain",     "a<b & \"c\"",   "x|y\r\nz",
                          " spaced ",  "true",          "007",
                          QString(),   "key: value #1", "tab\there",
                          "ctrl\x01x", "back\\slash/",  QStringLiteral("nul") + QChar(0) + "x",
                          "end\uFFFF"};
    // Texts that Latin-1 cannot hold. The two lone surrogates stand in the wrong order with a euro
    // sign between them, so they cannot be joined into a valid pair.
    const QStringList wide{
        "\u20ac 5", "\u00e9t\u00e9", "\U0001F600 <smile>",
        QString(),  "a|b",           QString(QChar(0xDC00)) + "\u20ac" + QChar(0xD800)};
    const QStringList kinds{"k1", "k&2", QString()};
    QList<QStringList> rows;
    for (int r = 0; r < 80; ++r) {
        // The columns differ in how their texts repeat: the first is different in every row, the
        // second and third cycle through short lists. Column "wide" draws from few in the first 40
        // rows and from wide in the last 40, so its two segments hold different texts. The "n/a"
        // of every fifth row and the "maybe" of every third do not fit the JSON types set below
        // and raise issues.
        rows.append({QString::number(r), few.at(r % few.size()), kinds.at(r % kinds.size()),
                     QStringLiteral("n%1 <%2> \"%3\" |").arg(r).arg(r * 7).arg(r % 3),
                     r < 40 ? few.at((r * 3) % few.size()) : wide.at(r % wide.size()),
                     r % 5 == 0 ? QStringLiteral("n/a") : QString::number(r * 1.5),
                     QStringList{"yes", "0", "maybe"}.at(r % 3)});
    }
    const QStringList header{"id",   "group.few",  "group._kind", "note",
                             "wide", "values.num", "flag"};
    // Between the two segments of 40 rows, a run of 3 empty cells held by no segment.
    const QStringList emptyRow = QVector<QString>(header.size()).toList();
    // Inserting three times at 40 makes rows 40 to 42 empty and moves the later ones down, 83 rows
    // in all.
    for (int e = 0; e < 3; ++e)
        rows.insert(40, emptyRow);
    Dataset objects = makeDataset(rows, header);
    CompactColumns columns;
    // The compact columns are built from the 80 filled rows in segments of 40. A piece without a
    // segment, three rows long, is then put between the two, which gives the same 83 rows as the
    // plain dataset. Empty rows passed to compactDataset() would become part of a segment, and the
    // run without one would go untested.
    for (const std::shared_ptr<CompactColumn> &column :
         compactDataset(makeDataset(rows.mid(0, 40) + rows.mid(43), header), 40).compactColumns()) {
        std::vector<CompactColumn::Piece> pieces;
        QVERIFY(column->pieces(&pieces));
        // The insertion below relies on exactly two pieces. With another split the empty run would
        // land at the wrong row, and the two datasets would differ for a reason that has nothing
        // to do with the writers.
        QCOMPARE(int(pieces.size()), 2);
        pieces.insert(pieces.begin() + 1, CompactColumn::Piece{nullptr, 0, 3});
        columns.append(std::make_shared<CompactColumn>(std::move(pieces)));
    }
    Dataset compact;
    compact.setCompactColumns(columns, rows.size());
    compact.setHeader(header);
    if (shape != QLatin1String("segments")) {
        // Picks 100 rows out of order: i = 0, 1, 2, 3 give rows 0, 37, 74 and 28 (111 - 83), and i
        // = 4 gives -1, a row without source that must read as empty. 83 is prime, so the sequence
        // starts again only at i = 83, and a few rows are picked twice. The plain rows are
        // collected in the same loop, which keeps both datasets alike.
        std::vector<int> picked;
        QList<QStringList> pickedRows;
        for (int i = 0; i < 100; ++i) {
            const int r = i % 9 == 4 ? -1 : (i * 37) % rows.size();
            picked.push_back(r);
            pickedRows.append(r < 0 ? emptyRow : rows.at(r));
        }
        objects = makeDataset(pickedRows, header);
        CompactColumn::Selector selector(picked);
        CompactColumns selected;
        for (const std::shared_ptr<CompactColumn> &column : qAsConst(columns))
            selected.append(selector.select(*column));
        // Starts from a fresh dataset, so that nothing of the unselected columns and their 83 rows
        // carries over into the selection of 100.
        compact = Dataset();
        compact.setCompactColumns(selected, 100);
        compact.setHeader(header);
    }
    QVector<bool> made(header.size(), false);
    if (shape.contains(QLatin1String("made"))) {
        // Asking for the cells of column 1 makes that column give up its compact form. The writer
        // then meets a mix of both kinds, and the last loop expects exactly this column to have no
        // layout.
        compact.columnCells(ColumnIndex(1));
        made[1] = true;
    }

    TextWriteOptions options = unixOptions();
    options.encoding = encoding;
    options.jsonTypes = {{0, JsonNumber}, {2, JsonRawData}, {5, JsonNumber}, {6, JsonBoolean}};
    OutputOptions item;
    item.html.escape = flag;
    item.removeEmpty = flag;
    // Small batches make 100 rows span many of them, so the order in which encoded batches are
    // joined is put to the test. The setting holds for both writes.
    if (format == FormatDelimited && flag)
        setDelimitedWriterBatches(10, 7);
    const Written expected = writeFormat(format, objects, options, item);
    const Written written = writeFormat(format, compact, options, item);
    // The setting lives outside this test, so it is put back before the first check: a failing
    // QVERIFY returns at once and would leave it on for the tests that follow.
    setDelimitedWriterBatches(0, 0);
    QVERIFY(expected.ok);
    QVERIFY(written.ok);
    // The data holds characters that no format here can write, so a missing warning means that the
    // awkward texts never reached the writer and the equal bytes below would prove little.
    QVERIFY(written.message.contains(QLatin1String("character(s) not allowed")));
    QCOMPARE(written.bytes, expected.bytes);
    QCOMPARE(written.message, expected.message);
    QCOMPARE(written.issueCount, expected.issueCount);
    QCOMPARE(written.issues, expected.issues);

    // Writing must not turn columns into cells, which would cost the memory that the compact form
    // saves. layout() succeeds only for a column still held compactly, so it must fail for the
    // made one and for no other.
    const CompactColumns after = compact.compactColumns();
    QCOMPARE(after.size(), header.size());
    for (int c = 0; c < after.size(); ++c) {
        CompactColumn::Layout layout;
        QCOMPARE(after.at(c)->layout(&layout), !made.at(c));
    }
}

// An element name holds no character reference: what the encoding cannot hold becomes "_",
// and the warning says so.
void TstTextWriters::xmlNamesOutsideTheEncoding()
{
    // The two characters that Latin-1 lacks are treated differently. In the cell the euro sign
    // becomes the reference &#8364; and loses nothing, so it is not counted. In the name no
    // reference is possible, so the character becomes "_" and is the one counted in the warning.
    TextWriteOptions options = unixOptions();
    options.encoding = QStringLiteral("ISO-8859-1");
    const Written written =
        writeFormat(FormatXml, makeTextDataset({"\u65e5x", "v"}, {"\u20ac^1"}), options);
    QVERIFY2(written.ok, qPrintable(written.error));
    QVERIFY2(written.bytes.contains("<_x>&#8364;</_x>"), written.bytes.constData());
    QCOMPARE(written.message,
             QStringLiteral("Column names read back as other names: '\u65e5x' as 'x'\n"
                            "1 character(s) that ISO-8859-1 cannot hold were replaced with '_' "
                            "(the first in the name of column 1 '\u65e5x')"));
}

void TstTextWriters::nestedColumnsReadBack_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("rows");
    // Column names as Quarrow's XML and JSON readers make them: a value with attributes
    // ("cost", "cost._currency"), with attributes and a repeated child ("stock.1").
    const QList<QPair<QByteArray, QStringList>> headers{
        {"value and attribute", {"cost", "cost._currency"}},
        {"value, attribute and child", {"stock", "stock._warehouse", "stock.1"}},
        {"two levels", {"a", "a.b", "a.b.c", "d"}},
        {"group before its value (renamed)", {"a.b", "a"}},
    };
    for (const auto &header : headers) {
        QStringList full;
        QStringList gaps;
        // The first row has a value in each column, the second only in the even ones. For cost and
        // cost._currency that is "v0^v1" and "w0^", so a value is also tried without its
        // attribute.
        for (int c = 0; c < header.second.size(); ++c) {
            full.append(QStringLiteral("v%1").arg(c));
            gaps.append(c % 2 ? QString() : QStringLiteral("w%1").arg(c));
        }
        QTest::newRow(header.first.constData())
            << header.second << QStringList{full.join(QLatin1Char('^')), gaps.join('^')};
    }
}

// The hierarchical writers keep every value of columns that are a value and a group at
// once; JSON in a form its reader reads back to the same columns.
void TstTextWriters::nestedColumnsReadBack()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    const Dataset data = makeTextDataset(header, rows);
    // Both settings must keep the values. rowValues() ignores empty cells, so a table whose empty
    // members were left out still compares equal, and the gaps in the second row do no harm.
    for (const bool removeEmpty : {false, true}) {
        OutputOptions item;
        item.removeEmpty = removeEmpty;
        for (const int format : {int(FormatJson), int(FormatXml)}) {
            const Written written = writeFormat(format, data, unixOptions(), item);
            QVERIFY2(written.ok, qPrintable(written.error));
            QStringList warnings;
            const Dataset back = readBack(format, written.bytes, &warnings);
            const QByteArray context = written.bytes +
                                       "\nremoving empty: " + QByteArray::number(removeEmpty) +
                                       "\n" + warnings.join('\n').toUtf8();
            QVERIFY2(warnings.isEmpty(), context.constData());
            QVERIFY2(rowValues(back) == rowValues(data),
                     (context + rowValues(back).join(' ').toUtf8()).constData());
            // A value column after its group's columns is a repeated key, written under
            // another key with a warning that names it.
            if (format != FormatJson || written.message.contains(QLatin1String("unique keys")))
                continue;
            // Only JSON is also held to the column names: each written name must be found in the
            // table read back, with the same cells, empty ones included.
            for (int c = 0; c < header.size(); ++c) {
                const ColumnIndex column = back.columnIndexForName(header.at(c));
                QVERIFY2(column.isValid(), qPrintable(header.at(c) + '\n' + written.bytes));
                for (int r = 0; r < data.rowCount(); ++r)
                    QCOMPARE(back.cell(RowIndex(r), column),
                             data.cell(RowIndex(r), ColumnIndex(c)));
            }
        }
    }
}

// Reads JSON lines from standard input ({"format", "doc", "rows"}) and checks that every
// record of each document holds each value of its row once: the values of a JSON record's
// members at any depth, the texts and attribute values of an XML record's elements, the values
// of a YAML record's keys.
namespace
{

// Compares each record as a sorted list of its values, so neither keys nor order matter, but a
// value lost, doubled or changed does. Two equal keys in one object would leave only the last
// value and fail. JSON null and XML text of nothing but spaces are skipped, so the cells of a case
// must be neither empty nor padded. At most five failures are printed, while the exit code covers
// them all.
const char ReadBackPython[] = R"(
import json, sys, yaml, xml.etree.ElementTree as ET
def json_values(v):
    if isinstance(v, dict):
        return [x for m in v.values() for x in json_values(m)]
    return [] if v is None else [v if isinstance(v, str) else json.dumps(v)]
def xml_values(e):
    out = [v for v in e.attrib.values()]
    if e.text and e.text.strip():
        out.append(e.text.strip())
    for c in e:
        out += xml_values(c)
        if c.tail and c.tail.strip():
            out.append(c.tail.strip())
    return out
failed = 0
for line in sys.stdin:
    case = json.loads(line)
    try:
        if case["format"] == "json":
            records = [sorted(json_values(r)) for r in json.loads(case["doc"])]
        elif case["format"] == "yaml":
            records = [sorted(str(v) for v in r.values()) for r in yaml.safe_load(case["doc"])]
        else:
            records = [sorted(xml_values(r)) for r in ET.fromstring(case["doc"].encode("utf-8"))]
    except Exception as e:
        records = str(e)
    if records != [sorted(r) for r in case["rows"]]:
        failed += 1
        if failed <= 5:
            print(case["doc"][:2000], records, case["rows"], file=sys.stderr)
sys.exit(1 if failed else 0)
)";

// One document for ReadBackPython.
QByteArray pythonCase(int format, const QByteArray &bytes, const QList<QStringList> &rows)
{
    // A compact JSON document has no raw line break, since those inside the text are escaped. One
    // case is therefore exactly one line, which is what the script's loop over its input relies
    // on. A format other than JSON and YAML is sent as XML, and the bytes must be UTF-8.
    QJsonObject line;
    line.insert(QStringLiteral("format"), format == FormatJson   ? QStringLiteral("json")
                                          : format == FormatYaml ? QStringLiteral("yaml")
                                                                 : QStringLiteral("xml"));
    line.insert(QStringLiteral("doc"), QString::fromUtf8(bytes));
    QJsonArray jsonRows;
    for (const QStringList &cells : rows)
        jsonRows.append(QJsonArray::fromStringList(cells));
    line.insert(QStringLiteral("rows"), jsonRows);
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// Runs ReadBackPython over the cases; empty when python read every record, else what it said.
QString pythonReadsBack(const QByteArray &cases)
{
    // A missing python gives a message and with it a failed test, not a skipped one, so the check
    // cannot silently drop out.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("python3 is not installed (scripts/setup installs it)");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(ReadBackPython)});
    if (!process.waitForStarted(30000))
        return QStringLiteral("python3 did not start");
    process.write(cases);
    // The script reads until its input ends. Without closing the channel it would wait for more
    // lines, and the test would run into the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return QStringLiteral("python3 did not end");
    // An empty result means success, so the space at the end keeps a failure visible even when
    // python wrote nothing to its error output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError().left(4000)) + QStringLiteral(" ");
    return QString();
}

// Checks a table read back against the warning of its write: every written column is found by
// its values (unique to it in each row) under its name or the name the warning gives it; the
// columns are in the order the warning gives, else in the written order with the columns the
// warning says the reader adds at the places it gives, and no others. A JSON reader orders the
// keys itself: there (keyOrder) only the columns are checked. Fails the current test.
void checkReadBack(const QList<QStringList> &rows, const QStringList &names, const Dataset &back,
                   const QString &message, const QByteArray &context, bool keyOrder = false)
{
    // One old name can have several new ones: for a header with three columns a, the warning can
    // say 'a' as 'a-3' and 'a' as 'a-4'. So the names are collected in a list, and any of them is
    // accepted for a column of that name.
    QMap<QString, QStringList> newNames;
    QStringList order;
    QMap<int, QString> added;
    const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    const QRegularExpression renamed(QStringLiteral("'([^']*)' as '([^']*)'"));
    const QRegularExpression addedAt(QStringLiteral("'([^']*)' as column (\\d+)"));
    // The warning has one line per subject, told apart by how it begins. These openings must stay
    // the same as the writers' texts: a line that is not recognised is skipped, and the renamed or
    // added column it explains then fails below.
    for (const QString &line : message.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Column names read back as other names: "))) {
            for (auto it = renamed.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                newNames[match.captured(1)].append(match.captured(2));
            }
        } else if (line.startsWith(QLatin1String("Columns read back in this order: "))) {
            for (auto it = quoted.globalMatch(line); it.hasNext();)
                order.append(it.next().captured(1));
        } else if (line.startsWith(QLatin1String("Columns added on reading back"))) {
            for (auto it = addedAt.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                // The warning counts columns from 1, the map from 0: "as column 3" is stored under
                // 2.
                added.insert(match.captured(2).toInt() - 1, match.captured(1));
            }
        }
    }
    const QStringList backNames = back.columnNames();
    const QByteArray where =
        context + "\nread back: " + backNames.join(QLatin1String(" | ")).toUtf8();
    QVERIFY2(back.rowCount() == rows.size(), where.constData());
    QVector<bool> holdsWritten(back.columnCount(), false);
    int previous = -1;
    for (int c = 0; c < names.size(); ++c) {
        int found = -1;
        // A written column is recognised by its cells in all rows, and the first match is taken.
        // This only works when no two columns hold the same values, which is why the callers put
        // the row and column number into each cell.
        for (int b = 0; b < back.columnCount() && found < 0; ++b) {
            bool same = true;
            for (int r = 0; r < rows.size() && same; ++r)
                same = back.cell(RowIndex(r), ColumnIndex(b)) == rows.at(r).at(c);
            if (same)
                found = b;
        }
        QVERIFY2(found >= 0, (where + "\ncolumn " + names.at(c).toUtf8()).constData());
        holdsWritten[found] = true;
        const QString name = backNames.at(found);
        // The warning shows names in the form that shownColumnName() gives them, so both the
        // written name and the one read back are brought into that form before they are looked up.
        // A name that came back unchanged needs no entry.
        QVERIFY2(
            name == names.at(c) ||
                newNames.value(shownColumnName(names.at(c))).contains(shownColumnName(name)),
            (where + "\n" + names.at(c).toUtf8() + " read back as " + name.toUtf8()).constData());
        // Without an order line the written columns must appear from left to right, each after the
        // one before. Added columns may lie between them; those are checked further down.
        QVERIFY2(keyOrder || !order.isEmpty() || found > previous, where.constData());
        previous = found;
    }
    // An order line lists every column of the table read back, so comparing the lists settles
    // names, order and count at once, and the checks for added columns are not needed.
    if (!order.isEmpty()) {
        QVERIFY2(backNames == order, where.constData());
        return;
    }
    // What is left are columns that hold no written one. Each must be announced for exactly this
    // position and name; the final count then catches a column that was announced but did not
    // appear.
    for (int b = 0; b < back.columnCount(); ++b) {
        if (!holdsWritten.at(b))
            QVERIFY2(added.value(b, QStringLiteral("(none)")) == backNames.at(b),
                     where.constData());
    }
    QVERIFY2(back.columnCount() == names.size() + added.size(), where.constData());
}

} // namespace

// Every sequence of two to four names made of the shapes that nest (a group before or after its
// value, "_" names, empty parts, leading and trailing dots) is written as JSON and as XML and
// read back: the same rows, each column's values under its name or under the name the write's
// warning gives it, in the order it gives, with the columns it says the reader adds and no
// others; python's readers find every value once in its record.
void TstTextWriters::headerShapesReadBack()
{
    // Nine shapes give 81 headers of two columns, 729 of three and 6561 of four, 7371 in all. Each
    // is written as JSON and as XML, so a further shape or a fifth column makes the run much
    // longer.
    const QStringList shapes{"g", "g.h", "g._at", "_", "a._", "a..b", "a.", ".", ".lead"};
    QList<QStringList> headers;
    QList<QStringList> level{QStringList()};
    for (int columns = 1; columns <= 4; ++columns) {
        QList<QStringList> next;
        // Each round adds every shape to every header of the round before. Headers of one column
        // only serve as the start of the next round and are not tested themselves.
        for (const QStringList &header : qAsConst(level)) {
            for (const QString &shape : shapes)
                next.append(header + QStringList{shape});
        }
        level = next;
        if (columns >= 2)
            headers += level;
    }
    QByteArray pythonInput;
    for (const QStringList &header : qAsConst(headers)) {
        QStringList rows;
        QList<QStringList> rowCells;
        for (int r = 0; r < 2; ++r) {
            QStringList cells;
            // The cell names its row and column: v01 is row 0, column 1. checkReadBack() needs
            // values that are unique in this way to find a column again.
            for (int c = 0; c < header.size(); ++c)
                cells.append(QStringLiteral("v%1%2").arg(r).arg(c));
            rows.append(cells.join(QLatin1Char('^')));
            rowCells.append(cells);
        }
        const Dataset data = makeTextDataset(header, rows);
        for (const int format : {int(FormatJson), int(FormatXml)}) {
            const Written written = writeFormat(format, data, unixOptions());
            const QByteArray context = header.join(QLatin1String("  ")).toUtf8() + '\n' +
                                       written.bytes + '\n' + written.message.toUtf8();
            QVERIFY2(written.ok, context.constData());
            QStringList warnings;
            const Dataset back = readBack(format, written.bytes, &warnings);
            QVERIFY2(warnings.isEmpty(), (context + warnings.join('\n').toUtf8()).constData());
            checkReadBack(rowCells, header, back, written.message, context, format == FormatJson);
            // A failed check in a helper returns from the helper only. Without this test the loop
            // would go on through thousands of headers and report the same fault again and again.
            if (QTest::currentTestFailed())
                return;
            pythonInput += pythonCase(format, written.bytes, rowCells);
        }
    }
    // The documents were gathered so that python starts once for all of them instead of once per
    // document.
    const QString python = pythonReadsBack(pythonInput);
    QVERIFY2(python.isEmpty(), qPrintable(python));
}

// Names no writer may write as they stand, written by each format and read back by Quarrow
// (JSON, XML, vCard) and python (JSON, XML, YAML, in one run for all): each reads back as
// itself or as the write's one warning names it, every column named there; or the write
// refuses with a message. Letters that are letters to QChar but no XML name characters, the
// forms XML reserves, names each reader trims, splits or takes for its own lines, and repeats.
void TstTextWriters::hostileNamesReadBack()
{
    const QList<QPair<QByteArray, QString>> names{
        {"Ethiopic", QStringLiteral("\u1235\u121D")},
        {"Sinhala", QStringLiteral("\u0DB1\u0DB8")},
        {"Cherokee", QStringLiteral("\u13A0\u13CD")},
        {"Thaana", QStringLiteral("\u078B\u07A8")},
        {"ij ligature", QStringLiteral("\u0133")},
        {"title-case Dz", QStringLiteral("\u01C5x")},
        {"U+0221", QStringLiteral("\u0221")},
        {"CJK extension A", QStringLiteral("\u3400")},
        {"Khmer with a mark", QStringLiteral("\u1780\u17D2\u179F")},
        {"Myanmar with marks", QStringLiteral("\u1019\u103C\u1014\u103A")},
        {"outside the BMP", QStringLiteral("\U0001F600")},
        {"xmlns attribute", QStringLiteral("_xmlns")},
        {"xmlns attribute in a group", QStringLiteral("g._xmlns")},
        {"xmlns element", QStringLiteral("xmlns")},
        {"xml attribute", QStringLiteral("_xml")},
        {"reserved xml start", QStringLiteral("XmlData")},
        {"colon", QStringLiteral("a:b")},
        {"dot alone", QStringLiteral(".")},
        {"byte order mark alone", QStringLiteral("\uFEFF")},
        {"leading space", QStringLiteral(" lead")},
        {"trailing tab", QStringLiteral("trail\t")},
        {"line break", QStringLiteral("l1\nl2")},
        {"VERSION", QStringLiteral("version")},
        {"END", QStringLiteral("END")},
        {"BEGIN", QStringLiteral("begin")},
        {"quoted-printable mark", QStringLiteral("NOTE;QUOTED-PRINTABLE")},
        {"long", QString(5000, QLatin1Char('n'))},
    };
    QList<QPair<QByteArray, QStringList>> headers;
    // The awkward name stands between two plain ones, so a column that is dropped, split or moved
    // also disturbs the place of id or v.
    for (const auto &name : names)
        headers.append({name.first, QStringList{"id", name.second, "v"}});
    // Headers where making one name valid can collide with another: a new name that a real column
    // already has, names that are equal only after trimming, and a name without visible text
    // beside one that is a bare number.
    headers.append({"repeated", {"a", "b", "a", "a-2"}});
    headers.append({"repeated once trimmed", {"x", " x", "x "}});
    headers.append({"dot beside a real 1", {"1", "."}});
    headers.append({"byte order mark beside a real 2", {"2", "\uFEFF"}});
    // Each name has a space, which an XML name cannot hold, so XML has thirteen names to report.
    // The last check in the loop wants them all written out, not summed up as a number of others.
    headers.append({"thirteen renamed",
                    {"a b", "c d", "e f", "g h", "i j", "k l", "m n", "o p", "q r", "s t", "u v",
                     "w x", "y z"}});
    QByteArray pythonInput;
    for (const auto &named : qAsConst(headers)) {
        const QStringList &header = named.second;
        QList<QStringList> rowCells;
        QStringList rows;
        for (int r = 0; r < 2; ++r) {
            QStringList cells;
            for (int c = 0; c < header.size(); ++c) {
                // A BEGIN or END property holding VCARD would end the card where it is not kept
                // apart from the card's own lines.
                const QString trimmed = header.at(c).trimmed().toUpper();
                // Only a column named BEGIN or END gets this text, and a header here has at most
                // one such column, so its values still tell it apart from its neighbours.
                cells.append(trimmed == QLatin1String("END") || trimmed == QLatin1String("BEGIN")
                                 ? QStringLiteral("VCARD")
                                 : QStringLiteral("v%1%2").arg(r).arg(c));
            }
            rows.append(cells.join(QLatin1Char('^')));
            rowCells.append(cells);
        }
        const Dataset data = makeTextDataset(header, rows);
        for (const int format :
             {int(FormatJson), int(FormatXml), int(FormatYaml), int(FormatVCard)}) {
            const Written written = writeFormat(format, data, unixOptions());
            const QByteArray context = named.first + ", " + fileFormatName(format).toUtf8() + '\n' +
                                       written.bytes.left(3000) + '\n' + written.message.toUtf8() +
                                       written.error.toUtf8();
            // The long name is the second column of its header. At 5000 characters it is over the
            // limit of 4096, so XML must refuse it, quoting its first 60 characters; the other
            // formats go on to write it.
            if (format == FormatXml && header.at(1).size() > MaxXmlNameLength) {
                QVERIFY2(!written.ok, context.constData());
                QCOMPARE(written.error,
                         QStringLiteral("The name of column 2 '%1...' gives an XML name of 5000 "
                                        "characters; XML is read with names of at most 4096")
                             .arg(QString(60, QLatin1Char('n'))));
                continue;
            }
            QVERIFY2(written.ok, context.constData());
            // Python reads back JSON, XML and YAML. vCard is checked by Quarrow's own reader only,
            // and YAML by python only, so the loop leaves YAML after this step.
            if (format != FormatVCard)
                pythonInput += pythonCase(format, written.bytes, rowCells);
            if (format == FormatYaml)
                continue;
            QStringList warnings;
            const Dataset back = readBack(format, written.bytes, &warnings);
            QVERIFY2(warnings.isEmpty(), (context + warnings.join('\n').toUtf8()).constData());
            checkReadBack(rowCells, data.columnNames(), back, written.message, context,
                          format == FormatJson);
            if (QTest::currentTestFailed())
                return;
            // One warning names each renamed column, however many.
            QVERIFY2(!written.message.contains(QLatin1String("other(s)")), context.constData());
        }
    }
    const QString python = pythonReadsBack(pythonInput);
    QVERIFY2(python.isEmpty(), qPrintable(python));
}

void TstTextWriters::deepNames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("error");
    // The name in the message is its first 60 characters.
    const QString tooDeep = QStringLiteral("The name of column 1 '%1...' has too many parts: "
                                           "its %2 would be nested deeper than the %3 levels %4 "
                                           "is read to")
                                .arg(QStringLiteral("p.").repeated(30));
    // JSON: the array of rows and a row's object come before the name's objects; XML: the
    // record element, then one element a part.
    QTest::newRow("JSON at the reader's depth") << int(FormatJson) << 1023 << QString();
    QTest::newRow("JSON deeper") << int(FormatJson) << 1024
                                 << tooDeep.arg("objects").arg(1024).arg("JSON");
    QTest::newRow("JSON of 5000 levels")
        << int(FormatJson) << 5000 << tooDeep.arg("objects").arg(1024).arg("JSON");
    QTest::newRow("XML at the reader's depth") << int(FormatXml) << 511 << QString();
    QTest::newRow("XML deeper") << int(FormatXml) << 512
                                << tooDeep.arg("elements").arg(512).arg("XML");
}

// A name of more parts than the reader nests is refused by the write with a message; one of as
// many as it reads is read back as written.
void TstTextWriters::deepNames()
{
    QFETCH(int, format);
    QFETCH(int, parts);
    QFETCH(QString, error);
    QStringList names;
    for (int p = 0; p < parts; ++p)
        names.append(QStringLiteral("p"));
    const QString name = names.join(QLatin1Char('.'));
    const Dataset data = makeTextDataset({name}, {"deep"});
    const Written written = writeFormat(format, data, unixOptions());
    QCOMPARE(written.error, error);
    QCOMPARE(written.ok, error.isEmpty());
    if (!written.ok) {
        // A refused write leaves no bytes, so there is no half-written file that a reader could
        // stumble over.
        QVERIFY(written.bytes.isEmpty());
        return;
    }
    QStringList warnings;
    const Dataset back = readBack(format, written.bytes, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    // The name must come back in one piece with all its dots. Its column is taken as the last one,
    // so the check does not depend on what may stand before it.
    QCOMPARE(back.columnNames().last(), name);
    QCOMPARE(back.cell(RowIndex(0), ColumnIndex(back.columnCount() - 1)), QStringLiteral("deep"));
}

// A repeated property is ordinary vCard (a contact's two addresses) and is written as it is;
// the warning says how Quarrow's reader reads it back, a card with an empty value included.
void TstTextWriters::vCardRepeatedProperties()
{
    // The second card has an empty first EMAIL. The reader puts a later value into the column of
    // an empty one, so c@x comes back under EMAIL and EMAIL.1 stays empty: this table is not read
    // back as written, which is what the warning tells. The column version would clash with the
    // card's own VERSION line and is written as version-2.
    const Dataset data =
        makeTextDataset({"FN", "EMAIL", "EMAIL", "version"}, {"Ann^a@x^b@x^7", "Bob^^c@x^8"});
    const Written written = writeFormat(FormatVCard, data, unixOptions());
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(written.bytes, QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nEMAIL:a@x\nEMAIL:b@x\n"
                                       "version-2:7\nEND:VCARD\n"
                                       "BEGIN:VCARD\nVERSION:3.0\nFN:Bob\nEMAIL:\nEMAIL:c@x\n"
                                       "version-2:8\nEND:VCARD\n"));
    QCOMPARE(written.message,
             QStringLiteral("Column names read back as other names: 'EMAIL' as 'EMAIL.1', "
                            "'version' as 'version-2'\n"
                            "Properties written more than once in a card: 'EMAIL'; Quarrow's vCard "
                            "reader reads a card's later values of a property into numbered "
                            "columns, and a value after an empty one into the empty one's column"));
    QStringList warnings;
    const Dataset back = readBack(FormatVCard, written.bytes, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(back.columnNames(), (QStringList{"FN", "EMAIL", "EMAIL.1", "version-2"}));
    QCOMPARE(back.row(RowIndex(0)).join('^'), QStringLiteral("Ann^a@x^b@x^7"));
    QCOMPARE(back.row(RowIndex(1)).join('^'), QStringLiteral("Bob^c@x^^8"));
}

// A card read and written again is the card: structured values keep their parts, a property the
// reader numbered (with or without parameters) is written under its own name, and what would
// end the line or read as an escape is escaped; reading the written card gives the same table.
void TstTextWriters::vCardReadAndWrittenAgain()
{
    // The card is not copied byte for byte. The escaped comma in ORG comes back bare, and the
    // colons in NOTE, bare in the source, are written escaped. What has to be equal is the table
    // that the two cards give.
    const QByteArray card =
        QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:Lindqvist;\u00C5sa;;;\n"
                       "ORG:Acme AB;Sales\\, North\n"
                       "ADR;TYPE=WORK:;;Storgatan 1;Stockholm;;111 22;Sweden\n"
                       "EMAIL;TYPE=INTERNET:a@x.se\nEMAIL;TYPE=INTERNET:b@x.se\n"
                       "EMAIL:c@x.se\nEMAIL:d@x.se\nEMAIL:e@x.se\n"
                       "URL:http\\://x.se/a\nNOTE:10:30 C:\\\\temp\n"
                       "END:VCARD\n")
            .toUtf8();
    QStringList warnings;
    const Dataset read = readBack(FormatVCard, card, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    // The reader numbers the repeats of a property from 1, and a property with parameters counts
    // apart from the one without: EMAIL;TYPE=INTERNET has one repeat and EMAIL has two. The writer
    // has to take these numbers off again.
    QCOMPARE(read.columnNames(),
             (QStringList{"N", "ORG", "ADR;TYPE=WORK", "EMAIL;TYPE=INTERNET",
                          "EMAIL;TYPE=INTERNET.1", "EMAIL", "EMAIL.1", "EMAIL.2", "URL", "NOTE"}));
    const Written written = writeFormat(FormatVCard, read, unixOptions());
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(QString::fromUtf8(written.bytes),
             QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:Lindqvist;\u00C5sa;;;\n"
                            "ORG:Acme AB;Sales, North\n"
                            "ADR;TYPE=WORK:;;Storgatan 1;Stockholm;;111 22;Sweden\n"
                            "EMAIL;TYPE=INTERNET:a@x.se\nEMAIL;TYPE=INTERNET:b@x.se\n"
                            "EMAIL:c@x.se\nEMAIL:d@x.se\nEMAIL:e@x.se\n"
                            "URL:http\\://x.se/a\nNOTE:10\\:30 C\\:\\\\temp\n"
                            "END:VCARD\n"));
    // No column reads back under another name; the repeats are told about.
    QVERIFY2(!written.message.contains(QLatin1String("read back as other names")),
             qPrintable(written.message));
    QVERIFY2(written.message.contains(QLatin1String("'EMAIL;TYPE=INTERNET', 'EMAIL'")),
             qPrintable(written.message));
    const Dataset back = readBack(FormatVCard, written.bytes, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(back.columnNames(), read.columnNames());
    QCOMPARE(back.row(RowIndex(0)), read.row(RowIndex(0)));
    QCOMPARE(read.cell(RowIndex(0), ColumnIndex(9)), QStringLiteral("10:30 C:\\temp"));

    // A numbered name without its property's column beside it is a name of its own.
    const Written alone = writeFormat(
        FormatVCard, makeTextDataset({"price.2", "v.1", "v"}, {"5^6^7"}), unixOptions());
    QCOMPARE(alone.bytes, QByteArray("BEGIN:VCARD\nVERSION:3.0\nprice.2:5\nv:6\nv:7\nEND:VCARD\n"));
}

// YAML keys read as texts, so that keys that differ as texts stay apart ("0" and "-0" are
// both the number 0), and a value is plain only where a reader gives back its text: python
// reads every key and value back as written.
void TstTextWriters::yamlReadsBackAsWritten()
{
    // The first four keys look like numbers and are quoted, x is not. The first row holds values
    // that must be quoted, because a reader taking them for numbers might not give the same text
    // back: python prints 0.00001 as 1e-05. The second row holds close neighbours that survive and
    // stay plain, such as 0.0001 and the integer of 15 digits.
    const QStringList header{"0", "-0", "0.0", "1.5", "x"};
    const QList<QStringList> rows{
        {"-0", "12345678901234567", "0.00001", "1.0", "0.1234567890123456"},
        {"123456789012345", "0.0001", "-2.5", "-0.5", "0.12345678901234"}};
    QStringList joined;
    for (const QStringList &row : rows)
        joined.append(row.join('^'));
    const Written written = writeFormat(FormatYaml, makeTextDataset(header, joined), unixOptions());
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(written.message, QString());
    QCOMPARE(written.bytes, QByteArray("---\n-\n  '0': '-0'\n  '-0': '12345678901234567'\n"
                                       "  '0.0': '0.00001'\n  '1.5': '1.0'\n"
                                       "  x: '0.1234567890123456'\n"
                                       "-\n  '0': 123456789012345\n  '-0': 0.0001\n"
                                       "  '0.0': -2.5\n  '1.5': -0.5\n  x: 0.12345678901234\n"));
    const QString python = pythonReadsBack(pythonCase(FormatYaml, written.bytes, rows));
    QVERIFY2(python.isEmpty(), qPrintable(python));
}

void TstTextWriters::xmlPathsReadBack_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("error");
    const QString longPart(5000, QLatin1Char('n'));
    QTest::newRow("root and row of one part") << "root"
                                              << "record" << 3 << QString();
    QTest::newRow("row path of two parts") << "root"
                                           << "r.s" << 3 << QString();
    QTest::newRow("root path of two parts") << "r1.r2"
                                            << "record" << 3 << QString();
    QTest::newRow("root path of two parts, one row") << "r1.r2"
                                                     << "record" << 1 << QString();
    QTest::newRow("root of three parts, row of two") << "a.b.c"
                                                     << "r.s" << 2 << QString();
    // The limit counts for each part of a path, not for its whole length, so the long part is
    // tried as the first and the last one of both the root path and the row path.
    const QString tooLong = QStringLiteral("The %1 path gives an XML name of 5000 characters; XML "
                                           "is read with names of at most 4096");
    QTest::newRow("long first root part") << longPart + ".r"
                                          << "record" << 2 << tooLong.arg("root");
    QTest::newRow("long last root part") << "r." + longPart << "record" << 2 << tooLong.arg("root");
    QTest::newRow("long outer row part") << "root" << longPart + ".s" << 2 << tooLong.arg("row");
    QTest::newRow("long row part") << "root"
                                   << "r." + longPart << 2 << tooLong.arg("row");
}

// Whatever the root and row paths, the write's warning predicts the table the XML reader
// makes of the file, or the write refuses a name the reader would refuse. A root path of more
// parts puts every row into one record: the reader gives one row, in which each row's columns
// are numbered after the first's.
void TstTextWriters::xmlPathsReadBack()
{
    QFETCH(QString, root);
    QFETCH(QString, row);
    QFETCH(int, rows);
    QFETCH(QString, error);
    // One plain column, one in a group and one attribute, the three ways in which a column is
    // placed in a record.
    const QStringList header{"a", "g.b", "_id"};
    QList<QStringList> rowCells;
    QStringList joined;
    for (int r = 0; r < rows; ++r) {
        rowCells.append({QStringLiteral("a%1").arg(r), QStringLiteral("b%1").arg(r),
                         QStringLiteral("i%1").arg(r)});
        joined.append(rowCells.last().join('^'));
    }
    OutputOptions item;
    item.xml.rootName = root;
    item.xml.rowName = row;
    const Written written =
        writeFormat(FormatXml, makeTextDataset(header, joined), unixOptions(), item);
    QCOMPARE(written.error, error);
    // A case with an error text ends here: the write must have refused without putting out a byte.
    if (!error.isEmpty()) {
        QVERIFY(!written.ok);
        QVERIFY(written.bytes.isEmpty());
        return;
    }
    QVERIFY(written.ok);
    QStringList warnings;
    const Dataset back = readBack(FormatXml, written.bytes, &warnings);
    const QByteArray context = written.bytes + '\n' + written.message.toUtf8() +
                               "\nread: " + back.columnNames().join(" | ").toUtf8();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    // The reader takes the elements below the outermost one for records. With the root path r1.r2
    // there is a single r2 that holds all the rows, so three rows come back as one. With one row
    // there is nothing to merge, and the usual check applies.
    const bool asOne = written.message.startsWith(QLatin1String("Rows read back as one: "));
    QCOMPARE(asOne, root.contains('.') && rows > 1);
    if (!asOne) {
        checkReadBack(rowCells, header, back, written.message, context);
        return;
    }
    // Row 1 as the warning's other lines say; the others under the numbered names.
    QVERIFY2(back.rowCount() == 1, context.constData());
    QMap<QString, QString> renamed;
    const QRegularExpression as(QStringLiteral("'([^']*)' as '([^']*)'"));
    // section() leaves out the first line, the one about rows read as one, so that no quoted name
    // in it is taken for a renamed column.
    for (auto it = as.globalMatch(written.message.section('\n', 1)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        renamed.insert(match.captured(1), match.captured(2));
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < header.size(); ++c) {
            QString name = renamed.value(header.at(c), header.at(c));
            // The first row keeps the plain names and row r adds its number: column a comes back
            // as a, a.1 and a.2 for three rows. A column that the warning renames carries the
            // number after its new name.
            if (r > 0)
                name += QLatin1Char('.') + QString::number(r);
            const ColumnIndex column = back.columnIndexForName(name);
            QVERIFY2(column.isValid(), (context + "\nno column " + name.toUtf8()).constData());
            QCOMPARE(back.cell(RowIndex(0), column), rowCells.at(r).at(c));
        }
    }
}

QTEST_MAIN(TstTextWriters)
#include "tst_textwriters.moc"
