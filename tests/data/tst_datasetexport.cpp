/*
 * Checks how table rows are turned into delimited text, HTML and clipboard data, first through the
 * free function that builds a single line and then through a whole Dataset. Qt Test runs a test
 * with a _data partner once for each row of the table which that partner fills, and fetches the
 * values by column name. The expected strings are spelled out in full, so separators, quotes and
 * line ends are all part of what is compared.
 */
#include "data/dataset.h"
#include "data/delimitedtext.h"

#include <QMimeData>
#include <QTextStream>
#include <QtTest>

#include <memory>

namespace
{

// The header decides the column count; without one the first row does, so rows must hold at least
// one entry when header is empty.
Dataset makeExportDataset(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset dataset;
    dataset.setColumnCount(header.isEmpty() ? rows.first().size() : header.size());
    for (const QStringList &row : rows)
        dataset.appendRow(row);
    if (!header.isEmpty())
        dataset.setHeader(header);
    return dataset;
}

} // namespace

class TestDatasetExport : public QObject
{
    Q_OBJECT

private slots:
    void delimitedLine_data();
    void delimitedLine();
    void changedCount();
    void toText_data();
    void toText();
    void commaTextReadsBack();
    void toHtml();
    void toMimeData();
};

void TestDatasetExport::delimitedLine_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("quoting");
    QTest::addColumn<QString>("line");
    const QStringList cells{"a,b", "say \"hi\"", "plain"};
    // Quoting 0 wraps a cell only when its content calls for it and doubles the quotes inside, so
    // say "hi" becomes "say ""hi""" while plain stays bare.
    QTest::newRow("as needed") << cells << "," << 0 << "\"a,b\",\"say \"\"hi\"\"\",plain";
    QTest::newRow("never") << cells << "," << 2 << "a b,say \"hi\",plain";
    QTest::newRow("always") << QStringList{"x", ""} << "," << 1 << "\"x\",\"\"";
    QTest::newRow("always doubles quotes") << QStringList{"\""} << "," << 1 << "\"\"\"\"";
    QTest::newRow("as needed line breaks")
        << QStringList{"a\nb", "c\rd"} << ";" << 0 << "\"a\nb\";\"c\rd\"";
    QTest::newRow("never with space delimiter")
        << QStringList{"a b\r\nc", "d"} << " " << 2 << "a_b__c d";
    QTest::newRow("never with tab") << QStringList{"a\tb", "c\nd"} << "\t" << 2 << "a b\tc d";
    QTest::newRow("unknown quoting acts as needed") << QStringList{"a,b"} << "," << 7 << "\"a,b\"";
    QTest::newRow("no cells") << QStringList{} << "," << 0 << "";
}

void TestDatasetExport::delimitedLine()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, delimiter);
    QFETCH(int, quoting);
    QFETCH(QString, line);
    // The leading :: is needed because inside the class the plain name would find the test slot of
    // the same name.
    QCOMPARE(::delimitedLine(cells, delimiter.at(0), quoting), line);
}

void TestDatasetExport::changedCount()
{
    // The counter starts at 1 to show that the call adds to it and does not reset it. Two of the
    // three cells are altered, and d\ne,f counts once although two of its characters are replaced:
    // 1 + 2 = 3.
    int changed = 1;
    ::delimitedLine({"a,b", "c", "d\ne,f"}, QLatin1Char(','), 2, &changed);
    QCOMPARE(changed, 3);
    // Quoting keeps the cell's content intact, so it does not count as a change.
    changed = 0;
    ::delimitedLine({"a,b"}, QLatin1Char(','), 0, &changed);
    QCOMPARE(changed, 0);
}

void TestDatasetExport::toText_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    const QStringList header{"A", ""};
    const QList<QStringList> rows{{"1", "x,y"}, {"2\t3", "q\""}};
    QTest::newRow("comma") << header << rows << 0 << "A,\r\n1,\"x,y\"\r\n2\t3,\"q\"\"\"";
    QTest::newRow("tab") << header << rows << 1 << "A\t\r\n1\tx,y\r\n2 3\tq\"";
    // The plain form joins cells with nothing between them and shows the unnamed second column by
    // its number, hence A2, while the comma and tab forms leave that name empty.
    QTest::newRow("plain") << header << rows << 2 << "A2\r\n1x,y\r\n2\t3q\"";
    QTest::newRow("other format is comma")
        << header << rows << 7 << "A,\r\n1,\"x,y\"\r\n2\t3,\"q\"\"\"";
    QTest::newRow("no header") << QStringList{} << QList<QStringList>{{"a", "b"}} << 0 << "a,b";
}

void TestDatasetExport::toText()
{
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, format);
    QFETCH(QString, text);
    QCOMPARE(makeExportDataset(header, rows).toText(format), text);
}

void TestDatasetExport::commaTextReadsBack()
{
    Dataset headerOnly;
    headerOnly.setColumnCount(2);
    headerOnly.setHeader({"h1", "h2"});
    // With a header and no rows the text is the header line alone, with no line end after it.
    QCOMPARE(headerOnly.toText(1), QStringLiteral("h1\th2"));
    QCOMPARE(Dataset().toText(0), QString());

    // The comma form is what the paste parser reads: awkward cells must survive the trip.
    const Dataset original =
        makeExportDataset({}, {{"a,b", "\"q\"", "line\r\nbreak"}, {"", "x", ""}});
    // The stream reads through a pointer to this string, so the string has to be a named variable
    // that outlives the stream.
    QString text = original.toText(0);
    QTextStream stream(&text, QIODevice::ReadOnly);
    const Dataset parsed(stream, QLatin1Char(','));
    QCOMPARE(parsed.rowCount(), 2);
    // The line break inside the quoted cell is written as CR LF and comes back as a single LF, so
    // the trip keeps the cell but not the exact kind of break.
    QCOMPARE(parsed.row(RowIndex(0)), (QStringList{"a,b", "\"q\"", "line\nbreak"}));
    QCOMPARE(parsed.row(RowIndex(1)), (QStringList{"", "x", ""}));
}

void TestDatasetExport::toHtml()
{
    const Dataset dataset = makeExportDataset({"A", "B"}, {{"1", "2"}});
    QCOMPARE(dataset.toHtml(),
             QStringLiteral("<html><head><meta charset=\"utf-8\"/></head><body><table><tbody>"
                            "<tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr>"
                            "</tbody></table></body></html>"));
    // Cell text and names are escaped so that they cannot inject markup.
    const Dataset risky = makeExportDataset({"<b>"}, {{"a<script>&"}});
    QCOMPARE(risky.toHtml(),
             QStringLiteral("<html><head><meta charset=\"utf-8\"/></head><body><table><tbody>"
                            "<tr><th>&lt;b&gt;</th></tr><tr><td>a&lt;script&gt;&amp;</td></tr>"
                            "</tbody></table></body></html>"));
}

void TestDatasetExport::toMimeData()
{
    const Dataset dataset = makeExportDataset({"A", "B"}, {{"1", "2"}});
    // The returned object is a raw pointer with no parent taking it over here, so the test holds
    // it in a unique_ptr.
    const std::unique_ptr<QMimeData> data(dataset.toMimeData(1));
    QCOMPARE(data->text(), QStringLiteral("A\tB\r\n1\t2"));
    // The format argument shapes only the plain text: 1 gives tabs there, while the text/csv entry
    // still uses commas.
    QCOMPARE(data->data(QStringLiteral("text/csv")), QByteArray("A,B\r\n1,2"));
    QCOMPARE(data->html(), dataset.toHtml());
}

QTEST_GUILESS_MAIN(TestDatasetExport)
#include "tst_datasetexport.moc"
