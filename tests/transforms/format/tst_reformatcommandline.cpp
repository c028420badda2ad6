// Golden cases of the date, number and neighbour transforms run by the program itself, without a
// window: a document reads the case's input.csv, runs the transform with the case's options and
// writes a CSV file, which must hold the expected result.

#include "support/goldendocument.h"

#include <QtTest>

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
          "Fill/down_within_key", "Moving/average_set_empty", "Row_Num/every_two_by_ten",
          "Moving/column_gone"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << 0;
    }
    // A gone column that makes a new column is left out; a key column that groups the rows
    // fails the item.
    QTest::newRow("Fill/key_column_gone") << "Fill/key_column_gone" << 1;
}

void TstReformatCommandLine::goldenCase()
{
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    checkGoldenCaseRun(folder, exitCode);
}

QTEST_GUILESS_MAIN(TstReformatCommandLine)
#include "tst_reformatcommandline.moc"
