// Golden cases of the text transforms run by the program itself, without a window: a
// document reads the case's input.csv, runs the transform with the case's options and
// writes a CSV file, which must hold the expected result.

#include "support/goldendocument.h"

#include <QtTest>

class TstTextCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void goldenCase_data();
    void goldenCase();
};

void TstTextCommandLine::goldenCase_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("exitCode");

    for (const char *name :
         {"Case/title_keep_upper", "Replace_Multi/regex_column_variable", "Whitespace/all_switches",
          "List/dedupe_auto_name", "Split_Name/every_part", "Substitute/tenth_column_and_no_rescan",
          "Decode/from_escaped_html"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << 0;
    }
    QTest::newRow("Extract/invalid_pattern") << "Extract/invalid_pattern" << 1;
}

void TstTextCommandLine::goldenCase()
{
    QFETCH(QString, folder);
    QFETCH(int, exitCode);
    checkGoldenCaseRun(folder, exitCode);
}

QTEST_GUILESS_MAIN(TstTextCommandLine)
#include "tst_textcommandline.moc"
