// Golden cases of the scripting and verification transforms run by the program itself,
// without a window: a document reads the case's input.csv, runs the transform with the
// case's options and writes a CSV file, which must hold the expected result. A
// verification whose Error rules fail still writes its output and exits with 1.

#include "support/goldendocument.h"
#include "support/goldenfolders.h"
#include "support/quarrowprocess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstOtherCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void goldenCase_data();
    void goldenCase();
};

void TstOtherCommandLine::goldenCase_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("Javascript/price_times_qty") << "Javascript/price_times_qty" << 0;
    QTest::newRow("Javascript/type_errors") << "Javascript/type_errors" << 0;
    QTest::newRow("Hash/sha256_empty_cells") << "Hash/sha256_empty_cells" << 0;
    QTest::newRow("Pseudonym/seeded_prefix") << "Pseudonym/seeded_prefix" << 0;
    QTest::newRow("Random/seeded_integers") << "Random/seeded_integers" << 0;
    QTest::newRow("Verify/remove_warning_rows") << "Verify/remove_warning_rows" << 0;
    QTest::newRow("Verify/error_fail_still_written") << "Verify/error_fail_still_written" << 1;
}

void TstOtherCommandLine::goldenCase()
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
        const QString logText = readGoldenText(log);
        const QString summary = readGoldenText(source.filePath("expected_summary.txt"));
        QVERIFY2(logText.contains(summary), qPrintable(logText));
    }
    Dataset written;
    QVERIFY2(readGoldenCsv(output, &written, &error), qPrintable(error));
    QCOMPARE(goldenCsvText(written), readGoldenText(source.filePath("expected.csv")));

    // A seeded run writes the same bytes every time.
    if (folder.startsWith(QLatin1String("Random/"))) {
        QFile first(output);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray bytes = first.readAll();
        first.close();
        QVERIFY(QFile::remove(output));
        const QuarrowRunResult again =
            runQuarrow({"-cli", document, "-file", "input=" + source.filePath("input.csv"), "-file",
                        "result=" + output},
                       run);
        QCOMPARE(again.exitCode, 0);
        QFile second(output);
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), bytes);
    }
}

QTEST_GUILESS_MAIN(TstOtherCommandLine)
#include "tst_othercommandline.moc"
