// Golden cases of the scripting and verification transforms run by the program itself,
// without a window: a document reads the case's input.csv, runs the transform with the
// case's options and writes a CSV file, which must hold the expected result. A
// verification whose Error rules fail still writes its output and exits with 1.

#include "support/goldendocument.h"

#include <QFile>
#include <QtTest>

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
    GoldenCaseRun run;
    QVERIFY(run.start(folder, exitCode));
    if (exitCode != 0) {
        const QString logText = readGoldenText(run.log);
        const QString summary = readGoldenText(run.source.filePath("expected_summary.txt"));
        QVERIFY2(logText.contains(summary), qPrintable(logText));
    }
    QVERIFY(run.wroteExpected());

    // A seeded run writes the same bytes every time.
    if (folder.startsWith(QLatin1String("Random/"))) {
        QFile first(run.output);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray bytes = first.readAll();
        first.close();
        QVERIFY(QFile::remove(run.output));
        QCOMPARE(run.again().exitCode, 0);
        QFile second(run.output);
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), bytes);
    }
}

QTEST_GUILESS_MAIN(TstOtherCommandLine)
#include "tst_othercommandline.moc"
