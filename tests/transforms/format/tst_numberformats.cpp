// Number writing and guessing of Num Format and Num Base, and the option values set by code
// that a run must refuse or bound.

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "transform/parameter.h"
#include "transforms/format/transformnumbase.h"
#include "transforms/format/transformnumberformat.h"

#include <QtTest>

// Checks number text and guesses by calling the two transform classes directly, without looking
// them up by name. Formatting and base guessing are static calls; guessing the separator needs an
// object, because it leaves warnings and information lines on it. The last two tests set options
// with setValue() and run the transform, to show what the run itself does with values outside the
// limits.
class TstNumberFormats : public QObject
{
    Q_OBJECT

private slots:
    void formatNumber_data();
    void formatNumber();
    void guessDecimalSeparator_data();
    void guessDecimalSeparator();
    void guessBase_data();
    void guessBase();
    void baseOutsideLimitsFails_data();
    void baseOutsideLimitsFails();
    void precisionSetByCodeIsCapped();
};

void TstNumberFormats::formatNumber_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<QString>("expected");

    // With "s" the precision has no effect: 3 adds no decimals here, and 0 in the next row does
    // not cut 0.1 down to 0.
    QTest::newRow("shortest ignores precision")
        << "en_US" << 1.23e6 << "s" << 3 << false << "1230000";
    QTest::newRow("shortest keeps digits") << "en_US" << 0.1 << "s" << 0 << false << "0.1";
    QTest::newRow("exponent") << "en_US" << 1230000.0 << "e" << 3 << false << "1.230e+06";
    QTest::newRow("upper exponent") << "en_US" << 1230000.0 << "E" << 3 << false << "1.230E+06";
    QTest::newRow("fixed") << "en_US" << 2.5 << "f" << 3 << false << "2.500";
    // Rounded to two decimals, -0.0001 would read "-0.00", so the sign is dropped. The next row
    // guards the other side: -0.01 still shows a digit other than zero and keeps its sign.
    QTest::newRow("negative zero loses its sign")
        << "en_US" << -0.0001 << "f" << 2 << false << "0.00";
    QTest::newRow("negative keeps its sign") << "en_US" << -0.01 << "f" << 2 << false << "-0.01";
    QTest::newRow("grouped") << "en_US" << 1234567.891 << "f" << 2 << true << "1,234,567.89";
    QTest::newRow("ungrouped") << "en_US" << 1234567.891 << "f" << 2 << false << "1234567.89";
    QTest::newRow("German grouped") << "de_DE" << 1234567.891 << "f" << 2 << true << "1.234.567,89";
    QTest::newRow("German ungrouped") << "de_DE" << -1234.5 << "f" << 1 << false << "-1234,5";
    // For "g" the precision counts significant digits, not decimals, so 3 gives 1.23; the exponent
    // 6 is not below the precision, so the exponent form is used.
    QTest::newRow("most concise") << "en_US" << 1230000.0 << "g" << 3 << false << "1.23e+06";
}

void TstNumberFormats::formatNumber()
{
    QFETCH(QString, locale);
    QFETCH(double, number);
    QFETCH(QString, letter);
    QFETCH(int, precision);
    QFETCH(bool, grouping);
    QFETCH(QString, expected);
    QCOMPARE(
        TransformNumberFormat::formatNumber(QLocale(locale), number, letter, precision, grouping),
        expected);
}

void TstNumberFormats::guessDecimalSeparator_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<int>("infoLines");

    // In a cell with both signs the last one counts as the decimal separator, so "1.234,56" votes
    // for the comma, as "7,5" does.
    QTest::newRow("commas") << QStringList{"1.234,56", "7,5", "3.000,00"} << "," << 0 << 2;
    // The dot wins by two votes to one, and the outvoted "2,5" leads to one warning.
    QTest::newRow("dots, one doubtful") << QStringList{"1.5", "2,5", "1,234.5"} << "." << 1 << 2;
    QTest::newRow("tie keeps the default") << QStringList{"1.5", "2,5"} << "#" << 0 << 2;
    QTest::newRow("no votes") << QStringList{"12", "", "x"} << "#" << 0 << 1;
    // A sign that occurs twice cannot be a decimal separator, and the cell casts no vote for the
    // other sign either.
    QTest::newRow("two dots vote nothing") << QStringList{"1.234.567"} << "#" << 0 << 1;
}

void TstNumberFormats::guessDecimalSeparator()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, expected);
    QFETCH(int, warnings);
    QFETCH(int, infoLines);
    QList<QStringList> rows;
    for (const QString &cell : cells)
        rows << QStringList{cell};
    TransformNumberFormat transform;
    // The default passed in is "#", which no cell contains, so getting it back proves that no
    // guess was made.
    const QChar guess =
        transform.guessDecimalSeparator(makeDataset(rows, {"x"}), ColumnIndex(0), QLatin1Char('#'));
    QCOMPARE(QString(guess), expected);
    QCOMPARE(transform.warnings().size(), warnings);
    QCOMPARE(transform.info().size(), infoLines);
}

void TstNumberFormats::guessBase_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("base");

    // The guess is the smallest of 2, 8, 10 and 16 whose digits cover the cells: "17" and "20"
    // need 8, while the 9 in "19" needs 10.
    QTest::newRow("binary") << QStringList{"101", "110"} << 2;
    QTest::newRow("octal") << QStringList{"17", "20"} << 8;
    QTest::newRow("decimal") << QStringList{"19", "101"} << 10;
    QTest::newRow("hexadecimal letters") << QStringList{"1f", "10"} << 16;
    // The digits after the prefix would fit a smaller base, so the prefix alone decides; an
    // upper-case X and surrounding spaces are accepted.
    QTest::newRow("hexadecimal prefix") << QStringList{"0x10", " 0X20 "} << 16;
    QTest::newRow("empty") << QStringList{"", ""} << 10;
    QTest::newRow("words") << QStringList{"xyz"} << 10;
    // Only the first 25 rows are read.
    QStringList late;
    // Rows 1 to 25 hold "1" and rows 26 to 28 hold "9". Reading even one row further would give 10
    // instead of 2.
    for (int r = 0; r < 25; ++r)
        late << "1";
    late << "9"
         << "9"
         << "9";
    QTest::newRow("first 25 rows") << late << 2;
}

void TstNumberFormats::guessBase()
{
    QFETCH(QStringList, cells);
    QFETCH(int, base);
    QList<QStringList> rows;
    for (const QString &cell : cells)
        rows << QStringList{cell};
    QCOMPARE(TransformNumBase::guessBase(makeDataset(rows, {"n"}), ColumnIndex(0)), base);
}

void TstNumberFormats::baseOutsideLimitsFails_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("message");

    QTest::newRow("to 40") << 10 << 40 << "Option 'Base to': 40 is not a base from 2 to 32";
    QTest::newRow("to 1") << 10 << 1 << "Option 'Base to': 1 is not a base from 2 to 32";
    QTest::newRow("from 0") << 0 << 16 << "Option 'Base from': 0 is not a base from 2 to 32";
}

void TstNumberFormats::baseOutsideLimitsFails()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, message);
    StubItem input(makeDataset({{"255"}}, {"n"}));
    TransformNumBase transform;
    // The options must exist before parameter() can find them, so this comes before the values are
    // set.
    transform.createParameters({&input}, false);
    // setValue() lets a number outside the option's limits through, so the run has to check the
    // base again.
    transform.parameter("From")->setValue(from);
    transform.parameter("To")->setValue(to);
    // Starts as false, so execute() must set it for the test to pass.
    bool failed = false;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(failed);
    QCOMPARE(transform.warnings(), QStringList{message});
    // A refused run still returns a dataset, with its cell unchanged.
    QCOMPARE(rowTexts(result), QStringList{"255"});
}

void TstNumberFormats::precisionSetByCodeIsCapped()
{
    StubItem input(makeDataset({{"1"}}, {"n"}));
    TransformNumberFormat transform;
    transform.createParameters({&input}, false);
    transform.parameter("Precision")->setValue(999999999);
    // Fixes the locale, so the decimal point does not depend on the machine running the test.
    transform.parameter("Output_Locale")->setValue(QVariant::fromValue(QLocale::c()));
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    // The run lowers 999999999 to MaximumPrecision, so the text has exactly that many zeros after
    // the point.
    QCOMPARE(result.cell(RowIndex(0), ColumnIndex(0)),
             QStringLiteral("1.") + QString(TransformNumberFormat::MaximumPrecision, '0'));
}

QTEST_GUILESS_MAIN(TstNumberFormats)
#include "tst_numberformats.moc"
