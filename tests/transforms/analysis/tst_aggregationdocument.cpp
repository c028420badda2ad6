#include "support/quarrowprocess.h"

#include <QDir>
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
};

namespace {

QStringList fileLines(const QString& path)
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
    QStringList arguments{QStringLiteral("-cli"), fixtures + QStringLiteral("aggregation.transform"),
                          QStringLiteral("-file"),
                          QStringLiteral("sales=") + fixtures + QStringLiteral("sales.csv")};
    for (const char* alias : {"unique", "pivot", "count", "total"}) {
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

QTEST_GUILESS_MAIN(TstAggregationDocument)
#include "tst_aggregationdocument.moc"
