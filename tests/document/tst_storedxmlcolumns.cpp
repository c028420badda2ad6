// Stored documents name the columns of their inputs by position: a document that reads XML
// whose records hold group elements (an element holding only others) and acts on a column
// after them must act on the column it named when it was saved. Each case runs a document
// through the command line and compares the file it writes.

#include "support/quarrowprocess.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Three records with one group (address) before note and qty: the columns are _code,
// address, address.city, note, qty.
const char OneGroup[] = "<list>\n"
                        "<item code=\"x1\"><address><city>Oslo</city></address>"
                        "<note>b</note><qty>3</qty></item>\n"
                        "<item code=\"x2\"><address><city>Bergen</city></address>"
                        "<note>a</note><qty>1</qty></item>\n"
                        "<item code=\"x3\"><address><city>Alta</city></address>"
                        "<note>b</note><qty>2</qty></item>\n"
                        "</list>\n";

// The same with a second group (dims) after the first: _code, address, address.city, dims,
// dims.w, note, qty. The first record's dims has an attribute and no text.
const char TwoGroups[] = "<list>\n"
                         "<item code=\"x1\"><address><city>Oslo</city></address>"
                         "<dims unit=\"cm\"><w>5</w></dims><note>b</note><qty>3</qty></item>\n"
                         "<item code=\"x2\"><address><city>Bergen</city></address>"
                         "<dims><w>9</w></dims><note>a</note><qty>1</qty></item>\n"
                         "<item code=\"x3\"><address><city>Alta</city></address>"
                         "<dims><w>7</w></dims><note>b</note><qty>2</qty></item>\n"
                         "</list>\n";

// The command line run on `document` (bytes made for the folder) beside input.xml holding
// `xml`, in the folder, with settings of its own; a result that is no exit code when the files
// could not be written.
QuarrowRunResult runStored(const QDir &dir, const QByteArray &xml, const QString &name,
                           const QByteArray &document, const QStringList &arguments = {})
{
    QuarrowRunResult failed;
    failed.standardError = QStringLiteral("the document or its input could not be written");
    const QString path = dir.filePath(name);
    if (!writeFileBytes(dir.filePath("input.xml"), xml) || !writeFileBytes(path, document))
        return failed;
    QuarrowRunOptions run;
    run.workingDirectory = dir.path();
    run.home = dir.path();
    run.configHome = dir.filePath("config");
    return runQuarrow(QStringList{"-cli", path} + arguments, run);
}

QString storedPathText(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A document whose input reads input.xml and whose chart draws the columns of serials x and
// y of the input into chart.png.
QByteArray storedXmlChart(const QDir &dir, int x, int y)
{
    return QStringLiteral(
               "<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/></meta>\n<inputs>\n"
               "<input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" file_type=\"5\" "
               "alias=\"input\" encoding=\"UTF-8\" pos_v12=\"100&#31;100\"/>\n</inputs>\n"
               "<transforms/>\n<outputs/>\n<charts>\n<chart id=\"2\" chart_type=\"1\" "
               "chart_x_column=\"1*%2\" chart_y_columns=\"1*%3\" write_file=\"1\" "
               "path=\"%4\" chart_image_type=\"0\" chart_image_width=\"512\" "
               "chart_image_height=\"512\" pos_v12=\"200&#31;100\"/>\n</charts>\n<notes/>\n"
               "<connections>\n<connection start_id=\"1\" end_id=\"2\"/>\n</connections>\n"
               "</root>\n")
        // One call places every argument: the paths' own "%2F" are no placeholders.
        .arg(storedPathText(dir.filePath("input.xml")), QString::number(x), QString::number(y),
             storedPathText(dir.filePath("chart.png")))
        .toUtf8();
}

// A document: the input reads input.xml, the transform (its options as "name=value" lines)
// takes its rows and a CSV output writes result.csv.
QByteArray storedXmlDocument(const QDir &dir, const QString &transform, const QStringList &options)
{
    QString parameters;
    for (const QString &option : options) {
        const int equals = option.indexOf(QLatin1Char('='));
        parameters += QStringLiteral("<parameter name=\"%1\" value=\"%2\"/>\n")
                          .arg(option.left(equals), option.mid(equals + 1).toHtmlEscaped());
    }
    return QStringLiteral(
               "<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/></meta>\n<inputs>\n"
               "<input medium=\"0\" id=\"1\" header=\"1\" path=\"%1\" file_type=\"5\" "
               "alias=\"input\" encoding=\"UTF-8\" pos_v12=\"100&#31;100\"/>\n</inputs>\n"
               "<transforms>\n<transform id=\"2\" name=\"%2\" pos_v12=\"200&#31;100\">\n"
               "<parameters>\n%3</parameters>\n</transform>\n</transforms>\n<outputs>\n"
               "<output id=\"3\" path=\"%4\" file_type=\"0\" alias=\"result\" "
               "enable_output=\"1\" delimiter=\"1\" encoding=\"UTF-8\" "
               "pos_v12=\"300&#31;100\"/>\n</outputs>\n<charts/>\n<notes/>\n<connections>\n"
               "<connection start_id=\"1\" end_id=\"2\"/>\n"
               "<connection start_id=\"2\" end_id=\"3\"/>\n</connections>\n</root>\n")
        .arg(storedPathText(dir.filePath("input.xml")), transform, parameters,
             storedPathText(dir.filePath("result.csv")))
        .toUtf8();
}

} // namespace

class TstStoredXmlColumns : public QObject
{
    Q_OBJECT

private slots:
    void optionsByPosition_data();
    void optionsByPosition();
    void chartByPosition_data();
    void chartByPosition();
};

void TstStoredXmlColumns::optionsByPosition_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");
    const QByteArray one(OneGroup);
    const QByteArray two(TwoGroups);
    const QString oneHeader = QStringLiteral("_code,address,address.city,note,qty\n");
    const QString twoHeader =
        QStringLiteral("_code,address,address.city,dims,dims._unit,dims.w,note,qty\n");
    QTest::newRow("sort on the column after a group")
        << one << "Sort" << QStringList{"Columns=3"}
        << oneHeader + "x3,,Alta,b,2\nx2,,Bergen,a,1\nx1,,Oslo,b,3\n";
    QTest::newRow("filter on the second column after a group")
        << one << "Filter" << QStringList{"Columns=1^1^4^1^b"}
        << oneHeader + "x1,,Oslo,b,3\nx3,,Alta,b,2\n";
    QTest::newRow("remove keeping columns after a group")
        << one << "Remove" << QStringList{"Columns=1^3^4"}
        << QStringLiteral("_code,address.city,note\nx1,Oslo,b\nx2,Bergen,a\nx3,Alta,b\n");
    QTest::newRow("sort after two groups")
        << two << "Sort" << QStringList{"Columns=6"}
        << twoHeader + "x1,,Oslo,,cm,5,b,3\nx3,,Alta,,,7,b,2\nx2,,Bergen,,,9,a,1\n";
    QTest::newRow("filter after two groups") << two << "Filter" << QStringList{"Columns=1^1^7^1^a"}
                                             << twoHeader + "x2,,Bergen,,,9,a,1\n";
    QTest::newRow("remove keeping columns after two groups")
        << two << "Remove" << QStringList{"Columns=3^6^8"}
        << QStringLiteral("address.city,dims.w,qty\nOslo,5,3\nBergen,9,1\nAlta,7,2\n");
}

void TstStoredXmlColumns::optionsByPosition()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, transform);
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    const QuarrowRunResult result =
        runStored(dir, xml, "stored.transform", storedXmlDocument(dir, transform, options));
    QVERIFY2(result.exitCode == 0, qPrintable(result.lines().join('\n')));
    QString written = QString::fromUtf8(fileBytes(dir.filePath("result.csv")));
    written.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QCOMPARE(written, expected);
}

void TstStoredXmlColumns::chartByPosition_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("drawn");
    // The chart names the input's columns by their serials, given in the reader's order: the
    // city as X and qty, the last column, as Y.
    QTest::newRow("after a group")
        << QByteArray(OneGroup) << 3 << 5 << "X axis interpreted as Text";
    QTest::newRow("after two groups")
        << QByteArray(TwoGroups) << 6 << 8 << "X axis interpreted as Numeric";
}

void TstStoredXmlColumns::chartByPosition()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, drawn);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    const QuarrowRunResult result =
        runStored(dir, xml, "chart.transform", storedXmlChart(dir, x, y), {"-verbosity", "4"});
    const QString log = result.lines().join('\n');
    QVERIFY2(result.exitCode == 0, qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("1 series / 3 points")), qPrintable(log));
    QVERIFY2(log.contains(drawn), qPrintable(log));
    QVERIFY(QFileInfo::exists(dir.filePath("chart.png")));
}

QTEST_GUILESS_MAIN(TstStoredXmlColumns)
#include "tst_storedxmlcolumns.moc"
