#include "support/quarrowprocess.h"
#include "support/scenefixture.h"
#include "support/scratchsettings.h"

#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "document/documentwriter.h"
#include "graph/graphscene.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A document run by the program without a window: one CSV input into Unique, Pivot, Count
// and Total, each written to its own CSV output. The Unique options were saved for the
// columns in another order (qty, region, product) and follow them by name.
class TstAggregationDocument : public QObject
{
    Q_OBJECT

private slots:
    void runFromCommandLine();
    void savedAsTheDocumentHoldsThem();
};

namespace
{

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("cannot open ") + path};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void TstAggregationDocument::runFromCommandLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fixtures = QStringLiteral(QUARROW_FIXTURES "/document/aggregation/");
    QuarrowRunOptions options;
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    QStringList arguments{
        QStringLiteral("-cli"), fixtures + QStringLiteral("aggregation.transform"),
        QStringLiteral("-file"), QStringLiteral("sales=") + fixtures + QStringLiteral("sales.csv")};
    for (const char *alias : {"unique", "pivot", "count", "total"}) {
        arguments << QStringLiteral("-file")
                  << QStringLiteral("%1=%2").arg(QLatin1String(alias),
                                                 dir.filePath(QLatin1String(alias) + ".csv"));
    }
    const QuarrowRunResult run = runQuarrow(arguments, options);
    QCOMPARE(run.exitCode, 0);

    QCOMPARE(fileLines(dir.filePath("unique.csv")),
             (QStringList{"region,product,qty,Count", "North,apple,8,3", "South,pear,2,2"}));
    QCOMPARE(fileLines(dir.filePath("pivot.csv")),
             (QStringList{"region,apple,pear,Grand Sum", "North,5,3,8", "South,0,2,2",
                          "Grand Sum,5,5,10"}));
    QCOMPARE(fileLines(dir.filePath("count.csv")),
             (QStringList{"product,Count product", "apple,3", "pear,2"}));
    QCOMPARE(fileLines(dir.filePath("total.csv")),
             (QStringList{"region,product,qty,Total qty", "North,apple,1,1", "South,pear,2,2",
                          "North,pear,3,4", "South,apple,x,2", "North,apple,4,8"}));
}

void TstAggregationDocument::savedAsTheDocumentHoldsThem()
{
    // Read and run in the program, then saved: the Unique operations found their columns by
    // name at other places, and are written as the document holds them, with the names that
    // place them.
    ScratchSettings scratch;
    QVERIFY(scratch.isValid());
    const QString folder = QStringLiteral(QUARROW_FIXTURES "/document/aggregation/");
    const QString path = folder + QStringLiteral("aggregation.transform");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The input by its full path: the run reads it wherever the test runs.
    QByteArray bytes = file.readAll();
    bytes.replace("path=\"sales.csv\"", "path=\"" + folder.toUtf8() + "sales.csv\"");
    QDomDocument document;
    QString error;
    QVERIFY2(parseDocument(bytes, document, error), qPrintable(error));
    SceneFixture fixture;
    DocumentReadResult read;
    domToScene(document, path, fixture.scene(), read);
    fixture.runAll();

    QDomDocument saved;
    QVERIFY(saved.setContent(
        documentText(fixture.scene(), QString(), QString(), false, BatchSettings())));
    const QChar separator(0x1f);
    bool found = false;
    const QDomNodeList options = saved.elementsByTagName(QStringLiteral("parameter"));
    for (int i = 0; i < options.size(); ++i) {
        const QDomElement option = options.at(i).toElement();
        if (option.attribute(QStringLiteral("name")) != QLatin1String("Column_Options"))
            continue;
        found = true;
        QCOMPARE(option.attribute(QStringLiteral("value")),
                 QStringList({"3", "0", "1"}).join(separator));
        QCOMPARE(option.attribute(QStringLiteral("column_names")),
                 QStringList({"qty", "region", "product"}).join(separator));
    }
    QVERIFY(found);
}

QTEST_MAIN(TstAggregationDocument)
#include "tst_aggregationdocument.moc"
