// Golden cases of the row and analysis transforms run by the program itself, without a
// window: a document reads the case's input.csv, runs the transform with the case's options
// and writes a CSV file, which must hold the expected result; a failing item ends the run
// with exit code 1, its message in the log and no file written.

#include "support/goldendocument.h"

#include "data/dataset.h"

#include <QtTest>

class TstRowAnalysisCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void goldenCase_data();
    void goldenCase();
};

void TstRowAnalysisCommandLine::goldenCase_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("exitCode");
    for (const char *name : {"Concat_Rows/variable_until_start", "Split_Rows/every_two_from_third",
                             "Sequence/descending_copy_from_above", "Sample/evenly_four",
                             "Stats/sum_both", "Summary/profile", "Bin/integers"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << 0;
    }
    QTest::newRow("Bin/thresholds_reversed") << "Bin/thresholds_reversed" << 1;
}

void TstRowAnalysisCommandLine::goldenCase()
{
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    checkGoldenCaseRun(folder, exitCode);
}

QTEST_GUILESS_MAIN(TstRowAnalysisCommandLine)
#include "tst_rowanalysiscommandline.moc"
