/*
 * Checks the calculate transform, which appends one computed column to its input table. Most cases
 * are rows of a data table: for each, a slot stores the date formats in the scratch settings,
 * builds a fixture with one input, applies the options as document texts, runs the item and
 * compares status, last column, warnings and summary. Other slots call the transform directly on a
 * stub item, compare two edit distance functions, or run the whole program on a document. The
 * set-up slot has to come first, because it sets the time zone and locale that expected texts
 * depend on and creates the settings that later slots write to.
 */
#include "support/quarrowprocess.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "app/optiondefaults.h"
#include "data/dataset.h"
#include "data/documentkeys.h"
#include "data/enumerationsio.h"
#include "data/textsimilarity.h"
#include "transform/parameter.h"
#include "transforms/column/transformcalculate.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <memory>

namespace
{

// The format used by most cases; under it a cell such as 2021-01-31 counts as a date, while 5
// stays a number.
const QString IsoFormat = QStringLiteral("yyyy-MM-dd");

// Rows given as cells joined by "|".
Dataset tableOf(const QStringList &header, const QStringList &rows)
{
    // Empty parts are kept, so "|abc" gives two cells, the first empty, and "" gives one empty
    // cell. A cell cannot itself contain "|", as there is no escape for it.
    QList<QStringList> cells;
    for (const QString &row : rows)
        cells << row.split(QLatin1Char('|'));
    return makeDataset(cells, header);
}

QStringList repeated(const QString &text, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << text;
    return list;
}

// The text with "#" replaced by 1, 2, ... `times`, one line each.
QStringList numbered(const QString &text, int times)
{
    // Counting starts at 1 because the warnings number rows from 1: "at row #" with 2 times gives
    // "at row 1" and "at row 2". Each "#" in the text is replaced, and the copy is needed because
    // replace changes the string in place.
    QStringList list;
    for (int i = 1; i <= times; ++i)
        list << QString(text).replace(QLatin1Char('#'), QString::number(i));
    return list;
}

} // namespace

// Qt Test runs the private slots in the order declared here, with initTestCase before and
// cleanupTestCase after them. evaluation_data is not a test of its own: Qt Test calls it by its
// name suffix to get the rows for evaluation.
class TstTransformCalculate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void catalogue();
    void optionsAndStates();
    void evaluation_data();
    void evaluation();
    void bitParallelDistanceMatchesPlain();
    void progressAndGuards();
    void columnRemovedUpstream();
    void commandLine();

private:
    // Lives for the whole run and is shared by the slots. Date formats written by one test stay in
    // it, so a test that depends on them has to set them itself.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformCalculate::initTestCase()
{
    // Local-time operations are checked in a fixed zone five hours behind UTC, no summer time.
    qputenv("TZ", "EST5");
    // Makes the C library read TZ again, so it has to follow the change of the variable. In "EST5"
    // the 5 is what is added to local time to get UTC: local midnight is 05:00 UTC.
    tzset();
    m_scratch = std::make_unique<ScratchSettings>();
    // A failure here makes Qt Test skip all the test slots, so none runs without its settings.
    QVERIFY(m_scratch->isValid());
    // The summary groups digits by locale; the "2,500" expected in progressAndGuards is the US
    // English form.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformCalculate::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformCalculate::catalogue()
{
    const QList<int> order = TransformCalculate::operationOrder();
    QCOMPARE(order.size(), 52);
    // A set drops duplicates, so an equal size proves that no operation is listed twice.
    QCOMPARE(QSet<int>(order.begin(), order.end()).size(), 52);
    QStringList names;
    int binary = 0;
    for (int code : order) {
        names << TransformCalculate::operationName(code);
        // The way back from name to code matters because a name that is not found gives CalcAdd
        // instead of an error. For the other operations a lost name would show up here as a wrong
        // code.
        QCOMPARE(TransformCalculate::operationFromName(names.last()), code);
        binary += TransformCalculate::isBinaryOperation(code) ? 1 : 0;
    }
    // The other 28 of the 52 operations take a single value, for which the second value's options
    // are switched off.
    QCOMPARE(binary, 24);
    // Pins the order shown to the user: the six operations with a symbol come first, then names in
    // alphabetical order.
    QCOMPARE(names.mid(0, 10),
             (QStringList{"+ Add", "- Subtract", "* Multiply", "/ Divide", "^ Power", "% Modulus",
                          "Abs", "And", "AndBitwise", "Ceiling"}));
    QCOMPARE(names.last(), QStringLiteral("Year"));
    // A code that stands for no operation gives an empty name, and 52 is also reported as not
    // binary, so asking about it is allowed.
    QVERIFY(TransformCalculate::operationName(52).isEmpty());
    QVERIFY(TransformCalculate::operationName(-1).isEmpty());
    QVERIFY(!TransformCalculate::isBinaryOperation(52));
    // Adding to a date-time needs the amount as a second value; converting one to UTC does not.
    QVERIFY(TransformCalculate::isBinaryOperation(CalcDateTimeAddYears));
    QVERIFY(!TransformCalculate::isBinaryOperation(CalcDateTimeToUTC));
    // Neither text names an operation: the full name is "+ Add", and "abs" differs from "Abs" in
    // case. Both give CalcAdd as the fallback, so this result alone does not tell whether a name
    // was recognised.
    QCOMPARE(TransformCalculate::operationFromName("Add"), int(CalcAdd));
    QCOMPARE(TransformCalculate::operationFromName("abs"), int(CalcAdd));
    // The key is the part used to build column names: the symbol where the name has one, otherwise
    // the whole name. It gives "A%B" for a modulus and "Abs(A)" for a function.
    QCOMPARE(TransformCalculate::operationKey(CalcModulus), QStringLiteral("%"));
    QCOMPARE(TransformCalculate::operationKey(CalcAbs), QStringLiteral("Abs"));

    TransformCalculate calculate;
    // The set is looked up by exact text, so the words have to be stored in lower case and split
    // from their symbols, as "modulus" from "% Modulus". The word is passed on as the message, so
    // a failure names the one not found.
    const QSet<QString> words = calculate.keywords();
    for (const char *word : {"levenshtein", "1970", "modulus", "divide", "datetimeaddmsecs",
                             "weekofyear", "calculate", "power"})
        QVERIFY2(words.contains(QLatin1String(word)), word);
}

void TstTransformCalculate::optionsAndStates()
{
    StubItem node(1);
    node.setData({"Price", "Qty"}, {{"1", "2"}});
    TransformCalculate calculate;
    // The options exist only after this call; the bare transform at the end of this test shows the
    // state without it.
    calculate.createParameters({&node}, false);
    QStringList names;
    for (const Parameter *option : calculate.parameters())
        names << option->name();
    // The order is checked along with the names.
    QCOMPARE(names, (QStringList{"Auto_New_Name", "New_Name", "Operation", "Type1", "Column1",
                                 "Constant1", "Type2", "Column2", "Constant2"}));
    // From here on the defaults are checked: an automatic name, "+ Add" as the operation, and a
    // column for both values.
    QVERIFY(calculate.parameter("Auto_New_Name")->boolValue());
    QCOMPARE(calculate.parameter("New_Name")->stringValue(), QStringLiteral("Calculate"));
    QCOMPARE(calculate.parameter("Operation")->selectionText(), QStringLiteral("+ Add"));
    QCOMPARE(calculate.parameter("Operation")->choices().toStringList().size(), 52);
    // The column option is tied to the item given to createParameters, which is where its columns
    // come from.
    QCOMPARE(calculate.parameter("Column1")->sourceNode(), &node);
    QCOMPARE(calculate.parameter("Operation")->toolTip(),
             QStringLiteral("The operation to perform.\nClick the ? button for details."));

    using States = QList<QPair<QString, bool>>;
    // Lists the six options whose use depends on others, each with whether it is enabled. With the
    // defaults the name is automatic, so New_Name is off; both types are Column, so the two
    // constants are off; and "+ Add" takes two values, so Type2 and Column2 are on.
    QCOMPARE(calculate.parameterStates(), (States{{"New_Name", false},
                                                  {"Column1", true},
                                                  {"Constant1", false},
                                                  {"Type2", true},
                                                  {"Column2", true},
                                                  {"Constant2", false}}));
    QCOMPARE(calculate.parameter("Column1")->toolTip(),
             QStringLiteral("Set the first value as a column."));

    // Three changes turn over five of the six states. Constant2 stays off: Abs takes one value,
    // which switches off the whole second value whatever its type says.
    calculate.parameter("Operation")->setValue("Abs");
    calculate.parameter("Type1")->setValue("Constant");
    calculate.parameter("Auto_New_Name")->setValue(false);
    QCOMPARE(calculate.parameterStates(), (States{{"New_Name", true},
                                                  {"Column1", false},
                                                  {"Constant1", true},
                                                  {"Type2", false},
                                                  {"Column2", false},
                                                  {"Constant2", false}}));
    QCOMPARE(calculate.parameter("Type1")->toolTip(),
             QStringLiteral("Select whether the value is a column or a constant."));
    QCOMPARE(calculate.parameter("Type2")->toolTip(),
             QStringLiteral("Select whether the second value is a column or a constant."));

    // The copy belongs to the caller, hence the unique_ptr. It has to carry the current values and
    // not just the defaults, so it is checked for "Abs".
    std::unique_ptr<Transform> copy(calculate.clone());
    QCOMPARE(copy->parameter("Operation")->selectionText(), QStringLiteral("Abs"));
    QCOMPARE(copy->parameters().size(), 9);

    // A document's operation that names none is kept beside the value and written back.
    Parameter *operation = calculate.parameter("Operation");
    operation->fromString(QStringLiteral("Add"), DocumentKeys::CurrentVersion);
    // The rejected text leaves the last good selection alone, while toString gives the rejected
    // text back, so saving the document loses nothing.
    QCOMPARE(operation->selectionText(), QStringLiteral("Abs"));
    QCOMPARE(operation->rejectedChoiceText(), QStringLiteral("Add"));
    QCOMPARE(operation->toString(), QStringLiteral("Add"));
    // "%2B" is the percent-encoded "+" of a document text. The decoded "+ Add" is a real choice,
    // so accepting it clears the text kept from before.
    operation->fromString(QStringLiteral("%2B Add"), DocumentKeys::CurrentVersion);
    QVERIFY(operation->rejectedChoiceText().isEmpty());
    // Rejects a text once more, to show that setValue clears it too and that toString then follows
    // the new selection.
    operation->fromString(QStringLiteral("Add"), DocumentKeys::CurrentVersion);
    operation->setValue(QStringLiteral("Abs"));
    QVERIFY(operation->rejectedChoiceText().isEmpty());
    QCOMPARE(operation->toString(), QStringLiteral("Abs"));

    // Without all nine options nothing is disabled.
    TransformCalculate bare;
    // With no options created there is nothing to enable or disable, so the list is empty instead
    // of the call failing.
    QVERIFY(bare.parameterStates().isEmpty());
}

// Each row: the upstream table, the options as document texts, the date formats, and what
// the item gives: status, the new column's cells and name, the warnings and the summary.
void TstTransformCalculate::evaluation_data()
{
    // The values streamed into each row must follow this order and these types, and evaluation
    // fetches them by these names.
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("rows");
    // Each entry is "Name=value" with the value written as in a document, so a percent sign
    // appears as "%25".
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("formats");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("name");
    // Where rows gave messages, the list ends with an empty text, so that the joined form ends in
    // a line break. Warnings about options have no such ending.
    QTest::addColumn<QStringList>("warnings");
    // An empty text means that the summary is not compared.
    QTest::addColumn<QString>("summary");

    const QStringList one = {"A"};
    const QStringList two = {"A", "B"};
    const auto op = [](const QString &name) { return QStringLiteral("Operation=") + name; };
    // Columns are numbered from 1 in document texts.
    const QStringList columns = {"Column1=1", "Column2=2"};
    // Compares the first column with a constant; a case using it still has to add its own
    // Constant2.
    const QStringList constant2 = {"Column1=1", "Type2=Constant"};
    // Converted to int because the status column is declared as int and Qt Test checks the type of
    // each value streamed into a row.
    const int done = StatusDone;
    const int error = StatusError;

    // Numbers.
    QTest::newRow("divide") << QStringList{"Price", "Qty"}
                            << QStringList{"10|4", "1|3", "5|0", "10|3"}
                            << (QStringList{op("/ Divide")} + columns) << IsoFormat << done
                            << QStringList{"2.5", "0.333333333333333", "Error: divide by 0",
                                           "3.33333333333333"}
                            << "Price/Qty"
                            << QStringList{"Divide by 0 in column 'Qty' at row 3", ""}
                            << "3 calculations succeeded, 1 failed";
    // In doubles 0.1 * 3 is 0.30000000000000004; results are written with 15 significant digits,
    // which gives 0.3. A leading dollar sign is accepted in a number, so "$3" times 2 is 6.
    QTest::newRow("multiply, named")
        << QStringList{"Price", "Qty"} << QStringList{"2.5|4", "$3|2", "0.1|3"}
        << (QStringList{op("* Multiply")} + columns) << IsoFormat << done
        << QStringList{"10", "6", "0.3"} << "Price*Qty" << QStringList{}
        << "3 calculations succeeded, 0 failed";
    // The spaces around the constant disappear in both the value and the name. The bad cell "x"
    // fails only its own row, and the failure is written into the cell.
    QTest::newRow("add, constant trimmed in the name")
        << QStringList{"Price"} << QStringList{"1.5", "x"}
        << QStringList{op("+ Add"), "Column1=1", "Type2=Constant", "Constant2= 5 "} << IsoFormat
        << done << QStringList{"6.5", "Error: number expected"} << "Price+5"
        << QStringList{"'x' is not a valid value for this operation in column 'Price' at row 2", ""}
        << "1 calculations succeeded, 1 failed";
    // Both values are checked even when the first is bad, so one row gives two warnings. The
    // summary counts calculations and therefore reports one failure.
    QTest::newRow("add, two bad values count twice")
        << two << QStringList{"a|b"} << (QStringList{op("+ Add")} + columns) << IsoFormat << done
        << QStringList{"Error: number expected"} << "A+B"
        << QStringList{"'a' is not a valid value for this operation in column 'A' at row 1",
                       "'b' is not a valid value for this operation in column 'B' at row 1", ""}
        << "0 calculations succeeded, 1 failed";
    // Only the first five messages are spelled out and the rest are counted: 7 - 5 gives "+ 2
    // others". The cells and the summary still cover all seven rows.
    QTest::newRow("add, seven bad rows capped")
        << two << repeated("abc|1", 7) << (QStringList{op("+ Add")} + columns) << IsoFormat << done
        << repeated("Error: number expected", 7) << "A+B"
        << (numbered("'abc' is not a valid value for this operation in column 'A' at row #", 5)
            << "+ 2 others"
            << "")
        << "0 calculations succeeded, 7 failed";
    // The root of a negative number is NaN and counts as a success, while a result too large for a
    // double, about 1.8e308, is a failure. The root of 2 to 15 digits is 1.41421356237310, written
    // without its last zero.
    QTest::newRow("power, NaN stays, overflow fails")
        << two << QStringList{"2|0.5", "-8|0.5", "10|400", "1e200|1e200"}
        << (QStringList{op("^ Power")} + columns) << IsoFormat << done
        << QStringList{"1.4142135623731", "NaN", "Error: overflow", "Error: overflow"} << "A^B"
        << QStringList{"Overflow at row 3", "Overflow at row 4", ""}
        << "2 calculations succeeded, 2 failed";
    // 1e300 * 1e10 would be 1e310, beyond the range of a double. The name keeps the constant as
    // typed, "1e10", while the result 20000000000 is written without an exponent.
    QTest::newRow("multiply overflow, constant form")
        << one << QStringList{"1e300", "2"}
        << QStringList{op("* Multiply"), "Column1=1", "Type2=Constant", "Constant2=1e10"}
        << IsoFormat << done << QStringList{"Error: overflow", "20000000000"} << "A*1e10"
        << QStringList{"Overflow at row 1", ""} << "1 calculations succeeded, 1 failed";
    // The remainder takes the sign of the first value: 7 % -3 is 1 and -7 % 3 is -1. A fraction is
    // refused and not cut to an integer, and a zero divisor is reported. For -2147483648 and -1
    // the quotient does not fit in 32 bits, yet the remainder must come out as 0.
    QTest::newRow("modulus") << two
                             << QStringList{"7|3", "7|-3", "-7|3", "7.5|2", "-2147483648|-1", "4|0"}
                             << (QStringList{op("%25 Modulus")} + columns) << IsoFormat << done
                             << QStringList{"1",  "1",
                                            "-1", "Error: invalid operation",
                                            "0",  "Error: invalid operation"}
                             << "A%B"
                             << QStringList{"'7.5' is not an integer in column 'A' at row 4",
                                            "Modulus by 0 in column 'B' at row 6", ""}
                             << "4 calculations succeeded, 2 failed";
    // 12 is 1100 and 10 is 1010 in binary, so the exclusive or is 0110, which is 6. A fraction and
    // a text that is no number fail with different errors.
    QTest::newRow("bitwise")
        << two << QStringList{"12|10", "1.5|1", "x|1"} << (QStringList{op("XorBitwise")} + columns)
        << IsoFormat << done
        << QStringList{"6", "Error: invalid operation", "Error: number expected"}
        << "XorBitwise(A,B)"
        << QStringList{"'1.5' is not an integer in column 'A' at row 2",
                       "'x' is not a valid value for this operation in column 'A' at row 3", ""}
        << "1 calculations succeeded, 2 failed";
    // Integer operations read 64 bits and write every digit; past 64 bits a value is no
    // integer.
    QTest::newRow("modulus past 32 bits")
        << two
        << QStringList{"3000000000|7", "-9223372036854775808|-1", "9223372036854775807|10",
                       "99999999999999999999|3"}
        << (QStringList{op("%25 Modulus")} + columns) << IsoFormat << done
        << QStringList{"4", "0", "7", "Error: invalid operation"} << "A%B"
        << QStringList{"'99999999999999999999' is not an integer in column 'A' at row 4", ""}
        << "3 calculations succeeded, 1 failed";
    // 4294967297 is 2^32 + 1 and 4294967295 has the low 32 bits set, so only the lowest bit is
    // left. -4294967296 has every bit from 2^32 upwards set, which clears the last bit of 2^53 +
    // 1.
    QTest::newRow("and bitwise past 32 bits")
        << two << QStringList{"4294967297|4294967295", "-4294967296|9007199254740993"}
        << (QStringList{op("AndBitwise")} + columns) << IsoFormat << done
        << QStringList{"1", "9007199254740992"} << "AndBitwise(A,B)" << QStringList{}
        << "2 calculations succeeded, 0 failed";
    // 2^53 + 1 is the first whole number a double cannot hold. Passing the result through a double
    // would lose the final 1 and write 9007199254740992.
    QTest::newRow("or bitwise past 2^53")
        << two << QStringList{"9007199254740992|1", "4294967296|1"}
        << (QStringList{op("OrBitwise")} + columns) << IsoFormat << done
        << QStringList{"9007199254740993", "4294967297"} << "OrBitwise(A,B)" << QStringList{}
        << "2 calculations succeeded, 0 failed";
    // The values are compared as numbers; as texts, "3" would come after "12".
    QTest::newRow("maximum") << two << QStringList{"3|12", "-1|-2"}
                             << (QStringList{op("Maximum")} + columns) << IsoFormat << done
                             << QStringList{"12", "-1"} << "Maximum(A,B)" << QStringList{}
                             << "2 calculations succeeded, 0 failed";
    // Halves go up towards positive infinity: 2.5 becomes 3 but -2.5 becomes -2. The last value
    // guards against adding 0.5 and taking the floor, because 0.49999999999999994 + 0.5 is exactly
    // 1 in doubles and would give 1 instead of 0.
    QTest::newRow("round") << one << QStringList{"2.5",  "-2.5",         "12",
                                                 "-2.6", "3000000000.5", "0.49999999999999994"}
                           << QStringList{op("Round"), "Column1=1"} << IsoFormat << done
                           << QStringList{"3", "-2", "12", "-3", "3000000001", "0"} << "Round(A)"
                           << QStringList{} << "6 calculations succeeded, 0 failed";
    // The results lie outside the 32-bit range, which ends at 2147483647. For a negative value the
    // ceiling is the one nearer zero.
    QTest::newRow("ceiling beyond 32 bits")
        << one << QStringList{"1.2", "3000000000.5", "-3000000000.5"}
        << QStringList{op("Ceiling"), "Column1=1"} << IsoFormat << done
        << QStringList{"2", "3000000001", "-3000000000"} << "Ceiling(A)" << QStringList{}
        << "3 calculations succeeded, 0 failed";
    // The floor goes down, not towards zero: -1.2 becomes -2.
    QTest::newRow("floor beyond 32 bits")
        << one << QStringList{"-1.2", "3000000000.5"} << QStringList{op("Floor"), "Column1=1"}
        << IsoFormat << done << QStringList{"-2", "3000000000"} << "Floor(A)" << QStringList{}
        << "2 calculations succeeded, 0 failed";
    // The sign is taken from the fraction itself; cutting -0.5 to an integer first would give 0.
    QTest::newRow("sign") << one << QStringList{"-0.5", "0", "7"}
                          << QStringList{op("Sign"), "Column1=1"} << IsoFormat << done
                          << QStringList{"-1", "0", "1"} << "Sign(A)" << QStringList{}
                          << "3 calculations succeeded, 0 failed";
    // A signed 64-bit integer ends at 9223372036854775807, so the absolute value of the smallest
    // one does not fit in that type and still has to come out with all its digits.
    QTest::newRow("abs of the smallest 64-bit integer")
        << one << QStringList{"-3", "-9223372036854775808", "-1.5"}
        << QStringList{op("Abs"), "Column1=1"} << IsoFormat << done
        << QStringList{"3", "9223372036854775808", "1.5"} << "Abs(A)" << QStringList{}
        << "3 calculations succeeded, 0 failed";
    // Adding 1 to the largest signed 64-bit integer must neither wrap round to a negative number
    // nor lose digits. Fractions are accepted too.
    QTest::newRow("increment") << one << QStringList{"1.5", "9223372036854775807"}
                               << QStringList{op("Increment"), "Column1=1"} << IsoFormat << done
                               << QStringList{"2.5", "9223372036854775808"} << "Increment(A)"
                               << QStringList{} << "2 calculations succeeded, 0 failed";
    // Zero is a number but has no logarithm, so it gets a different error from "x". Operations on
    // one value say "is not a number", where "+ Add" says "is not a valid value for this
    // operation".
    QTest::newRow("log10") << one << QStringList{"100", "0", "0.001", "x"}
                           << QStringList{op("Log10"), "Column1=1"} << IsoFormat << done
                           << QStringList{"2", "Error: >0 expected", "-3", "Error: number expected"}
                           << "Log10(A)"
                           << QStringList{"'0' <= 0 in column 'A' at row 2",
                                          "'x' is not a number in column 'A' at row 4", ""}
                           << "2 calculations succeeded, 2 failed";
    // With one value the constant goes into the name as typed, space included, unlike in "Price+5"
    // above. Column1 is set as well but ignored, because the type is Constant.
    QTest::newRow("abs of a constant, short message and untrimmed name")
        << one << QStringList{"1"}
        << QStringList{op("Abs"), "Type1=Constant", "Constant1= 5", "Column1=1"} << IsoFormat
        << done << QStringList{"5"} << "Abs( 5)" << QStringList{}
        << "1 calculations succeeded, 0 failed";
    // A constant belongs to no column, so the message leaves out the "in column" part.
    QTest::newRow("not a number, short form")
        << one << QStringList{"1"} << QStringList{op("Ln"), "Type1=Constant", "Constant1=q"}
        << IsoFormat << done << QStringList{"Error: number expected"} << "Ln(q)"
        << QStringList{"'q' is not a number at row 1", ""} << "0 calculations succeeded, 1 failed";

    // Booleans and texts.
    QTest::newRow("or")
        << two << QStringList{"TRUE|0", " false |0", "yes|true"}
        << (QStringList{op("Or")} + columns) << IsoFormat << done
        << QStringList{"true", "false", "Error: boolean expected"} << "Or(A,B)"
        << QStringList{"'yes' is not a valid value for this operation in column 'A' at row 3", ""}
        << "2 calculations succeeded, 1 failed";
    // The first value is searched for in the second, and positions count from 1. An empty text is
    // found at the start; a text that is not found gives an empty cell, which still counts as a
    // success.
    QTest::newRow("index of") << two << QStringList{"b|abcb", "|abcb", "x|abcb"}
                              << (QStringList{op("IndexOf")} + columns) << IsoFormat << done
                              << QStringList{"2", "1", ""} << "IndexOf(A,B)" << QStringList{}
                              << "3 calculations succeeded, 0 failed";
    // The empty text is found last behind the final character: "abcb" has four, so the position is
    // 5.
    QTest::newRow("last index of") << two << QStringList{"b|abcb", "|abcb", "x|abcb"}
                                   << (QStringList{op("LastIndexOf")} + columns) << IsoFormat
                                   << done << QStringList{"4", "5", ""} << "LastIndexOf(A,B)"
                                   << QStringList{} << "3 calculations succeeded, 0 failed";
    // Overlapping matches count: "aa" starts at positions 1, 2 and 3 of "aaaa". Letter case
    // matters, and an empty search text gives an empty cell and not a number.
    QTest::newRow("occurrences") << two << QStringList{"aa|aaaa", "|aaaa", "A|aaaa"}
                                 << (QStringList{op("Occurrences")} + columns) << IsoFormat << done
                                 << QStringList{"3", "", "0"} << "Occurrences(A,B)" << QStringList{}
                                 << "3 calculations succeeded, 0 failed";
    // Punctuation separates words and is not counted, and an apostrophe separates too: "it's a
    // test" is it, s, a, test.
    QTest::newRow("word count and length")
        << one << QStringList{"Hello, world!", "it's a test"}
        << QStringList{op("WordCount"), "Column1=1"} << IsoFormat << done << QStringList{"2", "4"}
        << "WordCount(A)" << QStringList{} << "2 calculations succeeded, 0 failed";
    // Spaces count: two before, "ab" and one after make 5. An empty cell has length 0 and is no
    // failure.
    QTest::newRow("length") << one << QStringList{"  ab ", ""}
                            << QStringList{op("Length"), "Column1=1"} << IsoFormat << done
                            << QStringList{"5", "0"} << "Length(A)" << QStringList{}
                            << "2 calculations succeeded, 0 failed";
    // Text functions count characters: an emoji is one. E and F stand for two emoji.
    const auto emoji = [](const char *text) {
        // Each capital E or F in the text is replaced, so a case cannot use these letters as
        // themselves. Both emoji lie beyond U+FFFF and take two QChars each, which is what makes
        // them useful here.
        return QString::fromLatin1(text)
            .replace(QLatin1Char('E'), QString::fromUcs4(U"\U0001F600"))
            .replace(QLatin1Char('F'), QString::fromUcs4(U"\U0001F603"));
    };
    // Counted in QChars these would be 3 and 4.
    QTest::newRow("length of emoji")
        << one << QStringList{emoji("aE"), emoji("EE")} << QStringList{op("Length"), "Column1=1"}
        << IsoFormat << done << QStringList{"2", "2"} << "Length(A)" << QStringList{}
        << "2 calculations succeeded, 0 failed";
    // The "b" follows one emoji, so it is the second character although it is the third QChar.
    QTest::newRow("index of after emoji")
        << two << QStringList{emoji("b|EbEb"), emoji("E|aE")}
        << (QStringList{op("IndexOf")} + columns) << IsoFormat << done << QStringList{"2", "2"}
        << "IndexOf(A,B)" << QStringList{} << "2 calculations succeeded, 0 failed";
    // The last "b" is the fourth character, and the empty text is found behind the second emoji,
    // at 3.
    QTest::newRow("last index of after emoji")
        << two << QStringList{emoji("b|EbEb"), emoji("|EE")}
        << (QStringList{op("LastIndexOf")} + columns) << IsoFormat << done << QStringList{"4", "3"}
        << "LastIndexOf(A,B)" << QStringList{} << "2 calculations succeeded, 0 failed";
    // Removing an emoji is one edit; counted in QChars the second and third distances would be 2.
    QTest::newRow("edit distance of emoji")
        << two << QStringList{emoji("E|F"), emoji("aE|a"), emoji("E|")}
        << (QStringList{op("LevDistance")} + columns) << IsoFormat << done
        << QStringList{"1", "1", "1"} << "LevDistance(A,B)" << QStringList{}
        << "3 calculations succeeded, 0 failed";
    // Two letters change, k to s and e to i, and a g is added: 3. From an empty text the distance
    // is the length of the other one.
    QTest::newRow("edit distance")
        << two << QStringList{"kitten|sitting", "|abc"}
        << (QStringList{op("LevDistance")} + columns) << IsoFormat << done << QStringList{"3", "3"}
        << "LevDistance(A,B)" << QStringList{} << "2 calculations succeeded, 0 failed";

    // Dates in the column's own format.
    const QString dayFirst = QStringLiteral("dd/MM/yyyy\nyyyy-MM-dd");
    // A number added to a date counts days, and the result is written in the format the column was
    // read with, here the first of the two. The empty cell is reported as a missing date, not as a
    // missing number.
    QTest::newRow("date plus days, own format")
        << QStringList{"Due"} << QStringList{"31/12/2020", "28/02/2024", ""}
        << (QStringList{op("+ Add"), "Constant2=1"} + constant2) << dayFirst << done
        << QStringList{"01/01/2021", "29/02/2024", "Error: date expected"} << "Due+1"
        << QStringList{"'' is not a valid date in column 'Due' at row 3", ""}
        << "2 calculations succeeded, 1 failed";
    // Each column is read in its own format, day first for End and ISO for Start. The difference
    // is in days: 31 from 2020-12-31 to 2021-01-31.
    QTest::newRow("two dates subtract")
        << QStringList{"End", "Start"} << QStringList{"31/01/2021|2020-12-31", "01/01/2021|"}
        << (QStringList{op("- Subtract")} + columns) << dayFirst << done
        << QStringList{"31", "Error: date expected"} << "End-Start"
        << QStringList{"'' is not a valid date in column 'Start' at row 2", ""}
        << "1 calculations succeeded, 1 failed";
    // Only subtraction has a meaning in this pair of cases; a product of dates fails in each row.
    // With six messages one is left over, so the last line uses the singular "other".
    QTest::newRow("two dates multiply")
        << QStringList{"End", "Start"} << repeated("2021-01-31|2020-12-31", 6)
        << (QStringList{op("* Multiply")} + columns) << IsoFormat << done
        << repeated("Error: invalid operation", 6) << "End*Start"
        << (numbered("Operation not valid on 2 dates at row #", 5) << "+ 1 other"
                                                                   << "")
        << "0 calculations succeeded, 6 failed";
    // A date with a number works for "+ Add" but not here, and the message names the column that
    // holds the date.
    QTest::newRow("date and number, maximum")
        << QStringList{"Day", "N"} << QStringList{"2021-01-31|4"}
        << (QStringList{op("Maximum")} + columns) << IsoFormat << done
        << QStringList{"Error: invalid operation"} << "Maximum(Day,N)"
        << QStringList{"Operation not valid on a date in column 'Day' at row 1", ""}
        << "0 calculations succeeded, 1 failed";
    // Since the first value is a number, the constant has to be one too, and a date is not
    // converted. The constant is checked again for each row, so both rows give a warning.
    QTest::newRow("number and date constant")
        << one << QStringList{"5", "7"}
        << QStringList{op("+ Add"), "Column1=1", "Type2=Constant", "Constant2=2021-01-01"}
        << IsoFormat << done << repeated("Error: number expected", 2) << "A+2021-01-01"
        << QStringList{"'2021-01-01' is not a valid value for this operation at row 1",
                       "'2021-01-01' is not a valid value for this operation at row 2", ""}
        << "0 calculations succeeded, 2 failed";
    // The year belongs to the ISO week, not to the date: 2021-01-01 is a Friday and falls in week
    // 53 of 2020, while Monday 2021-01-04 starts week 1. The week has two digits, as in "2021,09".
    QTest::newRow("week of year") << one
                                  << QStringList{"2021-01-01", "2021-03-01", "2020-12-31",
                                                 "2021-01-04"}
                                  << QStringList{op("WeekOfYear"), "Column1=1"} << IsoFormat << done
                                  << QStringList{"2020,53", "2021,09", "2020,53", "2021,01"}
                                  << "WeekOfYear(A)" << QStringList{}
                                  << "4 calculations succeeded, 0 failed";
    // Monday is 1 and Sunday is 7; 2021-01-03 is a Sunday.
    QTest::newRow("day of week") << one << QStringList{"2021-01-03", "2021-01-04"}
                                 << QStringList{op("DayOfWeek"), "Column1=1"} << IsoFormat << done
                                 << QStringList{"7", "1"} << "DayOfWeek(A)" << QStringList{}
                                 << "2 calculations succeeded, 0 failed";
    // 2024 is a leap year, so the answer depends on the year as well as the month.
    QTest::newRow("days in month")
        << one << QStringList{"2024-02-10"} << QStringList{op("DaysInMonth"), "Column1=1"}
        << IsoFormat << done << QStringList{"29"} << "DaysInMonth(A)" << QStringList{}
        << "1 calculations succeeded, 0 failed";
    // May is in the second quarter, April to June, and December in the fourth.
    QTest::newRow("quarter") << one << QStringList{"2021-05-20", "2021-12-01"}
                             << QStringList{op("Quarter"), "Column1=1"} << IsoFormat << done
                             << QStringList{"2", "4"} << "Quarter(A)" << QStringList{}
                             << "2 calculations succeeded, 0 failed";
    // The same pair of values is used the other way round by the "julian day to date" case.
    QTest::newRow("date to julian day")
        << one << QStringList{"2000-01-01"} << QStringList{op("DateToJulianDay"), "Column1=1"}
        << IsoFormat << done << QStringList{"2451545"} << "DateToJulianDay(A)" << QStringList{}
        << "1 calculations succeeded, 0 failed";
    // A plain number is not taken as a month; a value that does not match a date format fails.
    QTest::newRow("date part of a non-date")
        << one << QStringList{"5"} << QStringList{op("Month"), "Column1=1"} << IsoFormat << done
        << QStringList{"Error: date expected"} << "Month(A)"
        << QStringList{"'5' is not a valid date in column 'A' at row 1", ""}
        << "0 calculations succeeded, 1 failed";
    // The cell is recognised as a date, so the error speaks of the operation and not of an
    // expected number.
    QTest::newRow("rounding a date")
        << one << QStringList{"2021-05-20"} << QStringList{op("Round"), "Column1=1"} << IsoFormat
        << done << QStringList{"Error: invalid operation"} << "Round(A)"
        << QStringList{"Operation not valid on date '2021-05-20' in column 'A' at row 1", ""}
        << "0 calculations succeeded, 1 failed";
    // Unlike rounding, this works on a date: one day is added, here across the end of the year.
    QTest::newRow("increment a date")
        << one << QStringList{"2020-12-31"} << QStringList{op("Increment"), "Column1=1"}
        << IsoFormat << done << QStringList{"2021-01-01"} << "Increment(A)" << QStringList{}
        << "1 calculations succeeded, 0 failed";

    // Date-times, epochs, Julian days and clock times.
    QTest::newRow("date-time plus hours")
        << two
        << QStringList{"2020-01-01T10:00:00Z|-11", "2020-01-01T10:00:00|5",
                       "2020-01-01T10:00:00|3000000000000000", "x|1", "2020-01-01T10:00:00|y"}
        << (QStringList{op("DateTimeAddHours")} + columns) << IsoFormat << done
        << QStringList{"2019-12-31T23:00:00.000Z", "2020-01-01T15:00:00.000",
                       "Error: Cannot convert datetime", "Error: ISO datetime expected",
                       "Error: integer expected"}
        << "DateTimeAddHours(A,B)"
        << QStringList{"Cannot add '3000000000000000' hour(s) to datetime "
                       "'2020-01-01T10:00:00' at row 3",
                       "'x' is not a valid ISO datetime in column 'A' at row 4",
                       "'y' is not an integer in column 'B' at row 5", ""}
        << "2 calculations succeeded, 3 failed";
    // January has 31 days, so one month later ends on the last day of February, 29 in 2020, and
    // the offset +02:00 is kept. 4294967297 is 2^32 + 1: cut to 32 bits it would be 1 and seem to
    // succeed, so it has to fail.
    QTest::newRow("date-time plus months and years beyond 32 bits")
        << two << QStringList{"2020-01-31T10:00:00+02:00|1", "2020-01-31T10:00:00|4294967297"}
        << (QStringList{op("DateTimeAddMonths")} + columns) << IsoFormat << done
        << QStringList{"2020-02-29T10:00:00.000+02:00", "Error: Cannot convert datetime"}
        << "DateTimeAddMonths(A,B)"
        << QStringList{"Cannot add '4294967297' month(s) to datetime '2020-01-31T10:00:00' "
                       "at row 2",
                       ""}
        << "1 calculations succeeded, 1 failed";
    // 29 February moves to the 28th in a year without a leap day. -4294967295 cut to 32 bits would
    // also be 1, and must fail instead of adding a single year.
    QTest::newRow("date-time plus years")
        << two << QStringList{"2020-02-29T00:00:00Z|1", "2020-01-01T00:00:00Z|-4294967295"}
        << (QStringList{op("DateTimeAddYears")} + columns) << IsoFormat << done
        << QStringList{"2021-02-28T00:00:00.000Z", "Error: Cannot convert datetime"}
        << "DateTimeAddYears(A,B)"
        << QStringList{"Cannot add '-4294967295' year(s) to datetime '2020-01-01T00:00:00Z' "
                       "at row 2",
                       ""}
        << "1 calculations succeeded, 1 failed";
    // A date-time without an offset is local time, which the test zone puts five hours behind UTC:
    // 12:00 becomes 17:00Z. With +02:00 the same clock time becomes 10:00Z.
    QTest::newRow("date-time to UTC")
        << one << QStringList{"2020-06-01T12:00:00+02:00", "2020-06-01T12:00:00"}
        << QStringList{op("DateTimeToUTC"), "Column1=1"} << IsoFormat << done
        << QStringList{"2020-06-01T10:00:00.000Z", "2020-06-01T17:00:00.000Z"} << "DateTimeToUTC(A)"
        << QStringList{} << "2 calculations succeeded, 0 failed";
    // Local midnight is five hours after the epoch in UTC: 5 * 3600 * 1000 = 18000000.
    QTest::newRow("date-time to msecs")
        << one << QStringList{"1970-01-01T00:00:00Z", "1970-01-01T00:00:00"}
        << QStringList{op("DateTimeToMSecs"), "Column1=1"} << IsoFormat << done
        << QStringList{"0", "18000000"} << "DateTimeToMSecs(A)" << QStringList{}
        << "2 calculations succeeded, 0 failed";
    // The result is local time without an offset, so 0 falls on the evening before. The last value
    // fits in 64 bits but is refused as a date-time, with a message different from the one for a
    // fraction.
    QTest::newRow("msecs to date-time")
        << one << QStringList{"0", "1.5", "9000000000000000000"}
        << QStringList{op("MSecsToDateTime"), "Column1=1"} << IsoFormat << done
        << QStringList{"1969-12-31T19:00:00.000", "Error: integer expected",
                       "Error: msecs since epoch expected"}
        << "MSecsToDateTime(A)"
        << QStringList{"'1.5' is not a valid integer value for msecs in column 'A' at row 2",
                       "'9000000000000000000' is not valid msecs since epoch in column 'A' at "
                       "row 3",
                       ""}
        << "1 calculations succeeded, 2 failed";
    // Julian day 1 lies thousands of years before year 1 and is refused as an ISO date.
    QTest::newRow("julian day to date")
        << one << QStringList{"2451545", "1"} << QStringList{op("JulianDayToDate"), "Column1=1"}
        << IsoFormat << done << QStringList{"2000-01-01", "Error: Date out of range"}
        << "JulianDayToDate(A)"
        << QStringList{"'1' is out of range to represent a Julian day as an ISO date in column "
                       "'A' at row 2",
                       ""}
        << "1 calculations succeeded, 1 failed";
    // The hours may go past 24, as for a duration: 25 * 3600000 = 90000000. Minutes may not reach
    // 60. 1:02:03.5 is 3600000 + 120000 + 3000 + 500 = 3723500. The seconds 00.9996 are refused
    // and not rounded up.
    QTest::newRow("time to msecs")
        << one << QStringList{"25:00", "12:60", "1:02:03.5", "12:00:00.9996", "1:2:3:4"}
        << QStringList{op("TimeToMSecs"), "Column1=1"} << IsoFormat << done
        << QStringList{"90000000", "Error: h:m:s(.z) time expected", "3723500",
                       "Error: h:m:s(.z) time expected", "Error: h:m:s(.z) time expected"}
        << "TimeToMSecs(A)"
        << QStringList{"'12:60' is not a valid time in column 'A' at row 2",
                       "'12:00:00.9996' is not a valid time in column 'A' at row 4",
                       "'1:2:3:4' is not a valid time in column 'A' at row 5", ""}
        << "2 calculations succeeded, 3 failed";
    // The way back does not wrap at a day, so 90000000 is 25:00:00. Milliseconds are written only
    // when they are not zero: 3723004 leaves 4, shown as ".004".
    QTest::newRow("msecs to time")
        << one << QStringList{"90000000", "-1", "3723004", "0", "1.5"}
        << QStringList{op("MSecsToTime"), "Column1=1"} << IsoFormat << done
        << QStringList{"25:00:00", "Error: integer out of expected range", "01:02:03.004",
                       "00:00:00", "Error: integer expected"}
        << "MSecsToTime(A)"
        << QStringList{"'-1' msecs out of range in column 'A' at row 2",
                       "'1.5' integer msecs expected in column 'A' at row 5", ""}
        << "3 calculations succeeded, 2 failed";

    // Names, headers and the item's failures.
    QTest::newRow("no header: numbers as names")
        << QStringList{} << QStringList{"x|-4|z"} << QStringList{op("Abs"), "Column1=2"}
        << IsoFormat << done << QStringList{"4"} << "Abs(2)" << QStringList{}
        << "1 calculations succeeded, 0 failed";
    // An empty name chosen by the user gives a warning but does not stop the calculation.
    QTest::newRow("manual name, empty")
        << one << QStringList{"-1"}
        << QStringList{op("Abs"), "Column1=1", "Auto_New_Name=0", "New_Name="} << IsoFormat << done
        << QStringList{"1"} << "" << QStringList{"1 option not set ('New column name')"}
        << "1 calculations succeeded, 0 failed";
    // A header may look like a placeholder of QString::arg. Filling in the name step by step could
    // replace the "%2" by the other column's name, so the text has to come through unchanged.
    QTest::newRow("name holding a placeholder")
        << QStringList{"%2", "B"} << QStringList{"1|2"} << (QStringList{op("+ Add")} + columns)
        << IsoFormat << done << QStringList{"3"} << "%2+B" << QStringList{}
        << "1 calculations succeeded, 0 failed";
    // The new column is added with its name even when there is nothing to calculate.
    QTest::newRow("no rows") << two << QStringList{} << (QStringList{op("+ Add")} + columns)
                             << IsoFormat << done << QStringList{} << "A+B" << QStringList{}
                             << "0 calculations succeeded, 0 failed";
    // On an error the input passes through unchanged, so the last column is still B with its cell
    // 2. In particular the CalcAdd fallback of operationFromName must not lead to a sum here.
    QTest::newRow("unknown operation")
        << two << QStringList{"1|2"} << (QStringList{op("Add")} + columns) << IsoFormat << error
        << QStringList{"2"} << "B" << QStringList{"Unknown operation 'Add'"} << "";
    // Operation names are matched with letter case, so this is as unknown as a wrong word.
    QTest::newRow("operation in other letter case")
        << two << QStringList{"1|2"} << (QStringList{op("+ add")} + columns) << IsoFormat << error
        << QStringList{"2"} << "B" << QStringList{"Unknown operation '+ add'"} << "";
    // The second value is in use, so a type that is no choice stops the item. The message gives
    // the option's label, "Value 2 type", and not its name in the document.
    QTest::newRow("unknown value type")
        << two << QStringList{"1|2"} << (QStringList{op("+ Add"), "Type2=Konstant"} + columns)
        << IsoFormat << error << QStringList{"2"} << "B"
        << QStringList{"Option 'Value 2 type': 'Konstant' is not one of its choices"} << "";
    // The same bad type does no harm with Abs, which takes no second value.
    QTest::newRow("unknown type of an unused value")
        << one << QStringList{"-1"} << QStringList{op("Abs"), "Column1=1", "Type2=Konstant"}
        << IsoFormat << done << QStringList{"1"} << "Abs(A)" << QStringList{}
        << "1 calculations succeeded, 0 failed";
    // A value whose column is gone fails every row: the new column stays empty and keeps a
    // name, never the column number standing in for one; a gone column a document names by
    // its number alone has no name to give.
    QTest::newRow("value 2 column gone")
        << two << QStringList{"1|2"} << QStringList{op("+ Add"), "Column1=1", "Column2=5"}
        << IsoFormat << done << QStringList{""} << "A+"
        << QStringList{"Option 'Value 2': column 5 not found in the input",
                       "1 option not set ('Value 2')"}
        << "0 calculations succeeded, 1 failed";
    // A name given by the user does not depend on the columns and is kept. The item still ends as
    // done, with the lost column told by warnings and by the count of failed rows.
    QTest::newRow("value 1 column gone, named by the user")
        << two << QStringList{"1|2"}
        << QStringList{op("* Multiply"), "Auto_New_Name=0", "New_Name=fee", "Column1=5",
                       "Column2=2"}
        << IsoFormat << done << QStringList{""} << "fee"
        << QStringList{"Option 'Value 1': column 5 not found in the input",
                       "1 option not set ('Value 1')"}
        << "0 calculations succeeded, 1 failed";
    // Never having chosen a column differs from losing one: no column is reported as not found,
    // and the name is empty. The summary is not compared here; progressAndGuards checks it for
    // this situation.
    QTest::newRow("value 1 never chosen")
        << two << QStringList{"1|2", "3|4"} << QStringList{op("+ Add"), "Column2=2"} << IsoFormat
        << done << QStringList{"", ""} << "" << QStringList{"1 option not set ('Value 1')"} << "";
}

void TstTransformCalculate::evaluation()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, options);
    QFETCH(QString, formats);
    QFETCH(int, status);
    QFETCH(QStringList, cells);
    QFETCH(QString, name);
    QFETCH(QStringList, warnings);
    QFETCH(QString, summary);

    // Written for each row before the item is created, because the settings outlive a row and the
    // day-first formats of one case would otherwise reach the next.
    OptionDefaults(m_scratch->settings()).setDateFormats(formats);

    TransformFixture fixture;
    fixture.addInput(tableOf(header, rows));
    QString error;
    QVERIFY2(fixture.create(QStringLiteral("Calculate"), &error), qPrintable(error));
    // Applied in list order, through the same texts a document would hold; a refused option ends
    // the row with the fixture's own message.
    for (const QString &option : options) {
        // Only the first "=" separates, so a value may contain others, and "New_Name=" sets an
        // empty value.
        const int at = option.indexOf(QLatin1Char('='));
        QVERIFY2(fixture.setOption(option.left(at), option.mid(at + 1), &error), qPrintable(error));
    }
    const TransformRunResult result = fixture.run();
    QCOMPARE(result.status, status);
    // Joined, so that a failure shows every line.
    QCOMPARE(result.warnings.join(QLatin1Char('\n')), warnings.join(QLatin1Char('\n')));
    if (!summary.isEmpty())
        QCOMPARE(result.summary, summary);
    if (cells.isEmpty() && name.isEmpty()) {
        QCOMPARE(result.data.columnCount(), 0);
        return;
    }
    // The calculated column is the last one. After an error no column is added, and this compares
    // the input's own last column instead.
    QCOMPARE(columnOf(result.data, result.data.columnCount() - 1), cells);
    QCOMPARE(result.data.headerNames().last(), name);
    // A header is required even if the input had none, because the new column needs a place for
    // its name.
    QVERIFY(result.data.hasHeader() || status == StatusError);
}

void TstTransformCalculate::bitParallelDistanceMatchesPlain()
{
    // A constant seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    // The generator is captured by reference and moves on, so two calls with equal arguments still
    // give different texts.
    const auto text = [&random](int length, int alphabet) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += QChar(ushort('a' + random.bounded(alphabet)));
        return s;
    };
    // Lengths around the 64-character blocks, small and large alphabets.
    const QList<QPair<int, int>> lengths = {{64, 64},   {65, 200},  {127, 128}, {128, 300},
                                            {200, 190}, {300, 700}, {1000, 999}};
    // With two letters most positions have matches nearby, with 26 few do. The plain function
    // supplies the expected value for each pair of texts.
    for (const auto &pair : lengths) {
        for (int alphabet : {2, 4, 26}) {
            const QString a = text(pair.first, alphabet);
            const QString b = text(pair.second, alphabet);
            QCOMPARE(fastLevenshteinDistance(a, b), levenshteinDistance(a, b));
            // The distance does not depend on the order of the texts, so the swapped call must
            // agree; it also puts the longer text first in some pairs and the shorter first in
            // others.
            QCOMPARE(fastLevenshteinDistance(b, a), levenshteinDistance(a, b));
        }
    }
    const QString same = text(500, 3);
    QCOMPARE(fastLevenshteinDistance(same, same), 0);
    // The texts share no character: 300 are replaced and the remaining 200 removed, which makes
    // 500. The repeated character also lies outside Latin-1.
    QCOMPARE(fastLevenshteinDistance(same, QString(300, QChar(0x4e2d))), 500);
}

void TstTransformCalculate::progressAndGuards()
{
    OptionDefaults(m_scratch->settings()).setDateFormats(IsoFormat);
    StubItem node(1);
    QList<QStringList> rows;
    // 2500 rows cross the reporting interval of 1000 twice and end between two reports.
    for (int r = 0; r < 2500; ++r)
        rows << QStringList{QString::number(r)};
    node.setData({"N"}, rows);
    TransformCalculate calculate;
    calculate.createParameters({&node}, false);
    calculate.parameter("Operation")->setValue("Increment");
    // The reference counts columns from 0, unlike the numbers in document texts.
    calculate.parameter("Column1")->setValue(node.ref(0).toVariant());
    // Has to be connected before execute, which sends the signals while it runs.
    QSignalSpy spy(&calculate, &Transform::processed);
    // Starts as true so that the check below proves that execute itself clears it.
    bool failed = true;
    const Dataset result = calculate.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(spy.count(), 3); // rows 0, 1000 and 2000
    // The signal carries the share of rows reached: 2000 / 2500 = 0.8.
    QCOMPARE(spy.at(2).at(0).toDouble(), 0.8);
    // The last row holds 2499 and the new column follows the only input column, at index 1.
    QCOMPARE(result.cell(RowIndex(2499), ColumnIndex(1)), QStringLiteral("2500"));
    QCOMPARE(calculate.summary(), QStringLiteral("2,500 calculations succeeded, 0 failed"));

    // Not exactly one input: nothing, not even a summary.
    calculate.clearMessages();
    // The messages of the run before were cleared first, so the empty summary belongs to this
    // call.
    QCOMPARE(calculate.execute({}, failed).columnCount(), 0);
    QVERIFY(calculate.summary().isEmpty());

    // No column chosen yet: the new empty column and no summary, as nothing was calculated.
    TransformCalculate unset;
    // The options exist here but Column1 is left unset, which is not treated as a failure: the
    // result has N and the new column.
    unset.createParameters({&node}, false);
    unset.parameter("Operation")->setValue("Increment");
    const Dataset unchosen = unset.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(unchosen.columnCount(), 2);
    QVERIFY(unset.summary().isEmpty());

    // A missing option: an empty result that says so.
    TransformCalculate bare;
    // Without createParameters there are no options at all. Here the summary counts zero, where
    // the call without an input leaves it empty.
    QCOMPARE(bare.execute({&node}, failed).columnCount(), 0);
    QCOMPARE(bare.summary(), QStringLiteral("0 calculations succeeded, 0 failed"));
}

void TstTransformCalculate::columnRemovedUpstream()
{
    // A chosen column that disappears upstream fails every row, naming the option and the
    // column in a warning: the new column stays empty.
    TransformFixture fixture;
    // The pointer is kept so that the table of the same input can be replaced between two runs.
    StubItem *input = fixture.addInput(tableOf({"Price", "Qty"}, {"2|3"}));
    QVERIFY(fixture.create(QStringLiteral("Calculate")));
    QVERIFY(fixture.setOption(QStringLiteral("Operation"), QStringLiteral("* Multiply")));
    QVERIFY(fixture.setOption(QStringLiteral("Column1"), QStringLiteral("1")));
    QVERIFY(fixture.setOption(QStringLiteral("Column2"), QStringLiteral("2")));
    TransformRunResult result = fixture.run();
    QCOMPARE(result.status, int(StatusDone));
    // columnOf counts from 0, so 2 is the new column behind Price and Qty.
    QCOMPARE(columnOf(result.data, 2), QStringList{"6"});

    // Qty goes away while the option still refers to it, as happens when an item further up is
    // changed.
    input->setData(tableOf({"Price"}, {"2"}));
    result = fixture.run();
    QCOMPARE(result.status, int(StatusDone));
    // The first table gave the column's name, so the warning can say 'Qty'. The cases in
    // evaluation_data that only give a number get "column 5" instead.
    QCOMPARE(result.warnings, (QStringList{"Option 'Value 2': 'Qty' not found in the input",
                                           "1 option not set ('Value 2')"}));
    // The new column has moved to index 1, because the input has only Price left.
    QCOMPARE(columnOf(result.data, 1), QStringList{""});
    QCOMPARE(result.summary, QStringLiteral("0 calculations succeeded, 1 failed"));
}

void TstTransformCalculate::commandLine()
{
    // A document input -> Calculate price * qty -> Calculate length of name -> Calculate day
    // of week of date -> output, run by the program without a window.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // QUARROW_FIXTURES is a string literal given by the build, joined to the rest of the path at
    // compile time.
    const QString fixtures = QStringLiteral(QUARROW_FIXTURES "/document/calculate/");
    const QString output = dir.filePath(QStringLiteral("result.csv"));
    QuarrowRunOptions options;
    // Working directory, home and configuration all lie in the temporary directory, so settings of
    // the user running the tests do not affect the result, and the files are removed with it.
    options.workingDirectory = dir.path();
    options.home = dir.path();
    options.configHome = dir.filePath(QStringLiteral("cfg"));
    // Each "-file" argument ties a name to a path, here "sales" to the input table and "result" to
    // the file to be written.
    const QuarrowRunResult run =
        runQuarrow({QStringLiteral("-cli"), fixtures + QStringLiteral("calculate.transform"),
                    QStringLiteral("-file"), QStringLiteral("sales=") + fixtures + "sales.csv",
                    QStringLiteral("-file"), QStringLiteral("result=") + output},
                   options);
    // One calculation in the data fails, yet the program ends with 0: a bad cell is not a failed
    // run.
    QCOMPARE(run.exitCode, 0);

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark would otherwise stick to the first header name and break the comparison.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Skipping empty parts drops the piece behind the final line break. The quantity "x" spoils
    // only the product; the length of "Coffee beans", 12, and the weekday, Monday as 1, are still
    // calculated in that row.
    QCOMPARE(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"name,price,qty,date,price*qty,Length(name),DayOfWeek(date)",
                          "Tea,2.5,4,2024-03-03,10,3,7",
                          "Coffee beans,12,x,2024-03-04,"
                          "Error: number expected,12,1"}));
}

// Supplies main, which creates the application object and runs the slots. The class with Q_OBJECT
// is defined in a source file and not in a header, so the code generated by moc has to be included
// after it.
QTEST_MAIN(TstTransformCalculate)
#include "tst_transformcalculate.moc"
