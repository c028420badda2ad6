// Options left empty in a run without a window (the command line, a batch run): an option
// whose empty value is a choice of its own lets the item end up to date with its result, while
// one the transform cannot do without fails the item. The window's warning about the option
// stays either way.

#include "support/goldenfolders.h"
#include "support/scratchsettings.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "graph/graphscene.h"
#include "graph/runstate.h"

#include <QtTest>

class TstEmptyOptions : public QObject
{
    Q_OBJECT

private slots:
    void unattendedRun_data();
    void unattendedRun();

private:
    ScratchSettings m_settings;
};

void TstEmptyOptions::unattendedRun_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<bool>("twoInputs");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    // The result as CSV text; a null text when the result depends on chance or the clock.
    QTest::addColumn<QString>("expected");
    const auto done = [](const char *row, const char *transform, const QStringList &options,
                         const QString &expected, bool twoInputs = false) {
        QTest::newRow(row) << QString::fromLatin1(transform) << twoInputs << options
                           << int(StatusDone) << expected;
    };
    const auto error = [](const char *row, const char *transform, const QStringList &options,
                          bool twoInputs = false) {
        QTest::newRow(row) << QString::fromLatin1(transform) << twoInputs << options
                           << int(StatusError) << QString();
    };
    const QString emptyNamedColumn =
        QStringLiteral("K,P,V,C,5\na,x,1,$1.50,%1\nB,y,2,$2,%2\n9,x,3,$3.25,%3\n10,y,4,$4,%4");

    // One key list is enough: the names of the chosen key columns stand in for the other.
    done("Pivot: row keys only", "Pivot", {"Columns=1", "Sum=3"},
         "K,Grand Sum\n10,4\n9,3\nB,2\na,1\nGrand Sum,10");
    done("Pivot: column keys only", "Pivot", {"Rows=2", "Sum=3"},
         "P,x,y,Grand Sum\nGrand Sum,4,6,10");
    done("Pivot: currency values", "Pivot", {"Columns=2", "Sum=4"},
         "P,Grand Sum\nx,4.75\ny,6\nGrand Sum,10.75");
    done("Gather: empty key and value names", "Gather", {"Columns=3^4"},
         "K,P,3,4\na,x,V,1\na,x,C,$1.50\nB,y,V,2\nB,y,C,$2\n9,x,V,3\n9,x,C,$3.25\n10,y,V,4\n"
         "10,y,C,$4");
    done("Bin: empty range delimiter", "Bin", {"Column=3", "Range_Delimiter="},
         "V,Count V\n0<10,4");
    done("New Col: no name, no value", "New_Col", {}, emptyNamedColumn.arg("", "", "", ""));
    done("Stamp: empty format and name", "Stamp", {"Format=", "Position=Every row", "New_Name="},
         emptyNamedColumn.arg("", "", "", ""));
    done("Row Num: no name", "Row_Num", {"New_Name="},
         emptyNamedColumn.arg(1).arg(2).arg(3).arg(4));
    done("Calculate: no name", "Calculate",
         {"Auto_New_Name=0", "New_Name=", "Operation=* Multiply", "Column1=3", "Column2=3"},
         emptyNamedColumn.arg(1).arg(4).arg(9).arg(16));
    done("Javascript: no name", "Javascript", {"New_Name=", "Script=return 1;"},
         emptyNamedColumn.arg(1).arg(1).arg(1).arg(1));
    done("Substitute: no name", "Substitute", {"New_Name=", "Script=$(K)"},
         emptyNamedColumn.arg("a", "B", "9", "10"));
    done("Random: no name", "Random", {"New_Name="}, QString());
    done("UUID: no name", "UUID", {"New_Name="}, QString());
    done("Pseudonym: no prefix", "Pseudonym", {"Column=1", "Prefix="}, QString());
    done("Lookup: empty delimiter", "Lookup",
         {"Top_Lookup_Column=2", "Bottom_Lookup_Column=2", "Bottom_Value_Column=3",
          "Bottom_Values_Used=All", "Delim="},
         "K,P,V,C,Lookup V\na,x,1,$1.50,13\nB,y,2,$2,24\n9,x,3,$3.25,13\n10,y,4,$4,24", true);
    done("Unique: empty concat delimiter", "Unique", {"Column_Options=7^0^7^7", "Delim="},
         "K,P,V,C\na9,x,13,$1.50$3.25\nB10,y,24,$2$4");
    done("Concat Rows: split at empty cells", "Concat_Rows",
         {"Mode=Variable", "Matches==   Equal to", "Value="}, QString());
    done("Slice: from the first empty cell", "Slice",
         {"From_Column=1", "From_Operation==   Equal to", "From_Value=", "To_Mode=End"}, "K,P,V,C");
    done("Cluster: guided search without terms", "Cluster", {"Column=1", "Clustering=Guided"},
         QString());

    // Options the transform cannot do its work without.
    error("Sort: no levels", "Sort", {});
    error("Join: no keys", "Join", {}, true);
    error("Pivot: no key list", "Pivot", {"Sum=3"});
    error("Gather: no column", "Gather", {"Key_Column=k", "Value_Column=v"});
    error("Bin: no column", "Bin", {});
    error("Cluster: manual without terms", "Cluster", {"Column=1"});
    error("Slice: a value the operator needs", "Slice", {"From_Column=1", "To_Mode=End"});
    // Every column there, none a key: never set, not a choice gone with its columns.
    error("Unique: no key column", "Unique", {"Column_Options=1^3^2^7"});
}

void TstEmptyOptions::unattendedRun()
{
    QFETCH(QString, transform);
    QFETCH(bool, twoInputs);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, expected);

    const Dataset input = makeDataset({{"a", "x", "1", "$1.50"},
                                       {"B", "y", "2", "$2"},
                                       {"9", "x", "3", "$3.25"},
                                       {"10", "y", "4", "$4"}},
                                      {"K", "P", "V", "C"});
    TransformFixture fixture;
    fixture.addInput(input);
    if (twoInputs)
        fixture.addInput(input);
    QString error;
    QVERIFY2(fixture.create(transform, &error), qPrintable(error));
    for (const QString &option : qAsConst(options)) {
        const int equals = option.indexOf(QLatin1Char('='));
        QVERIFY2(fixture.setOption(option.left(equals), option.mid(equals + 1), &error),
                 qPrintable(error));
    }
    fixture.scene().scene()->setOptionProblemsFail(true);
    const TransformRunResult result = fixture.run();
    QVERIFY2(result.status == status, qPrintable(result.warnings.join(QStringLiteral(" | "))));
    if (!expected.isNull())
        QCOMPARE(goldenCsvText(result.data), expected);
}

QTEST_MAIN(TstEmptyOptions)
#include "tst_emptyoptions.moc"
