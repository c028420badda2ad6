// Golden cases of the date, number and neighbour transforms run by the program itself, without a
// window: a document reads the case's input.csv, runs the transform with the case's options and
// writes a CSV file, which must hold the expected result.

#include "support/goldendocument.h"
#include "support/goldenfolders.h"
#include "support/quarrowprocess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstReformatCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void goldenCase_data();
    void goldenCase();
};

void TstReformatCommandLine::goldenCase_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("exitCode");

    for (const char *name :
         {"Date_Format/seven_non_dates_user_defined", "Num_Format/automatic_comma",
          "Fill/down_within_key", "Moving/average_set_empty", "Row_Num/every_two_by_ten"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << 0;
    }
    QTest::newRow("Moving/column_gone") << "Moving/column_gone" << 1;
}

void TstReformatCommandLine::goldenCase()
{
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    const QDir source(QStringLiteral(QUARROW_FIXTURES "/transforms/") + folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    GoldenOptions options;
    QVERIFY2(readGoldenOptions(source.filePath("options.txt"), &options, &error),
             qPrintable(error));
    const QString document = dir.filePath("case.transform");
    QVERIFY2(writeGoldenDocument(document, folder.section('/', 0, 0), options, &error),
             qPrintable(error));
    const QString log = dir.filePath("run.log");
    const QString output = dir.filePath("result.csv");

    QuarrowRunOptions run;
    run.workingDirectory = dir.path();
    run.home = dir.path();
    run.configHome = dir.filePath("cfg");
    const QuarrowRunResult result =
        runQuarrow({"-cli", document, "-verbosity", "3", "-log", log, "-file",
                    "input=" + source.filePath("input.csv"), "-file", "result=" + output},
                   run);
    QVERIFY2(result.exitCode == exitCode,
             qPrintable(QString::number(result.exitCode) + ": " + result.lines().join('\n')));

    if (exitCode != 0) {
        // The item failed: its message is in the log and no result file was written.
        const QStringList warnings = readGoldenLines(source.filePath("expected_warnings.txt"));
        QVERIFY(!warnings.isEmpty());
        const QString logText = readGoldenText(log);
        QVERIFY2(logText.contains(warnings.first()), qPrintable(logText));
        QVERIFY(!QFile::exists(output));
        return;
    }
    Dataset written;
    QVERIFY2(readGoldenCsv(output, &written, &error), qPrintable(error));
    QCOMPARE(goldenCsvText(written), readGoldenText(source.filePath("expected.csv")));
}

QTEST_GUILESS_MAIN(TstReformatCommandLine)
#include "tst_reformatcommandline.moc"
