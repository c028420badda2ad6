/*
 * Tests verification rules at two levels. The tables for single cells and whole datasets hand one
 * rule directly to the checking code and compare fails, details and marked rows or columns. Most
 * other tests go through a fixture that creates the item, sets its options and runs it, so they
 * see status, summary, warnings and the rows that are left. Rules reach such a run as one text
 * joined with "^", built by two small helpers. Row and column indexes count from 0 in the data but
 * from 1 in rules and messages.
 */
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "app/optiondefaults.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/records/verifycatalogue.h"
#include "transform/records/verifyrule.h"
#include "transforms/other/transformverify.h"
#include "transforms/other/verifychecks.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace
{

// One rule as document fields: code, value, severity, active.
QString rule(int code, const QString &value = QString(), int severity = VerifyWarning)
{
    // The leading 4 is the number of fields that follow, and an empty value keeps its place:
    // rule(7, "", 2) gives "4^7^^2^1". The value goes in before the severity, so it must not
    // contain "%1", which the severity would then replace.
    return QStringLiteral("4^%1^%2^%3^1").arg(code).arg(value).arg(severity);
}

// The "Rules" document text: active dataset rules, then per column "number^type^rules".
QString rulesText(const QStringList &datasetRules,
                  const QList<QPair<QString, QStringList>> &columns = {})
{
    // Each list is preceded by its length so that it can be read back. With no dataset rules and
    // one rule on column 1 the text is "0^1^0^1^4^7^^2^1": no dataset rules, column 1 of type 0,
    // one rule, then its fields.
    QStringList fields{QString::number(datasetRules.size())};
    fields << datasetRules;
    for (const auto &column : columns) {
        fields << column.first << QString::number(column.second.size()) << column.second;
    }
    return fields.join(QLatin1Char('^'));
}

// Runs a new Verify item on the data with options given as "name=value". If the item can't be
// created or an option is refused, ok becomes false and a default result comes back without a run,
// so callers check ok before they look at the result.
TransformRunResult runVerify(const Dataset &data, const QStringList &options, bool *ok)
{
    TransformFixture fixture;
    fixture.addInput(data);
    *ok = fixture.create(QStringLiteral("Verify"));
    for (const QString &option : options) {
        // Splits at the first "=" only, so a value may itself contain that sign.
        const int at = option.indexOf(QLatin1Char('='));
        *ok = *ok && fixture.setOption(option.left(at), option.mid(at + 1));
    }
    return *ok ? fixture.run() : TransformRunResult();
}

} // namespace

// A slot with a "_data" twin runs once for each row of the twin's table. The column names and
// types there must match the QFETCH lines in the slot, so change both together.
class TstTransformVerify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void options();
    void descriptions();
    void cellRules_data();
    void cellRules();
    void rowNumbers();
    void datasetRules_data();
    void datasetRules();
    void runs_data();
    void runs();
    void marksFollowKeptRows();
    void badPatternFails();
    void manyDistinctValues();
    void dateFormatInferred_data();
    void dateFormatInferred();
    void goneColumns();
};

void TstTransformVerify::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformVerify::options()
{
    TransformVerify prototype;
    // The options are created on a clone, which shows that a copy of the prototype works as an
    // item of its own.
    std::unique_ptr<Transform> item(prototype.clone());
    item->createParameters({}, false);
    QStringList names;
    QStringList labels;
    for (const Parameter *option : item->parameters()) {
        names << option->name();
        labels << option->label();
    }
    // The names are the keys the other tests set options by, and the labels are what warnings
    // quote, as in "Option 'Verify rules'". A change to either also breaks texts further down.
    QCOMPARE(names, (QStringList{"Rules", "Case_Sensitive", "Keep_Remove_rows", "No_Fail",
                                 "No_Info", "No_Warning", "No_Error"}));
    QCOMPARE(labels, (QStringList{"Verify rules", "case sensitive", "Filter", "no fails",
                                  "Information fails", "Warning fails", "Error fails"}));
    // Asks the item again on each call, so the same lambda serves before and after the filter is
    // changed.
    const auto states = [&item] {
        QStringList enabled;
        for (const auto &state : item->parameterStates()) {
            if (state.second)
                enabled << state.first;
        }
        return enabled;
    };
    // Without a row filter 3 of the 7 options are enabled. Choosing to remove rows turns on the
    // other 4, the boxes that say which kinds of row the filter applies to.
    QCOMPARE(states().size(), 3);
    item->parameter(QStringLiteral("Keep_Remove_rows"))
        ->setValue(QStringLiteral("Remove rows with:"));
    QCOMPARE(states().size(), 7);
}

void TstTransformVerify::descriptions()
{
    // Rule codes run from 0 to 53 without a gap; 54 is the first unknown one and gives an empty
    // text. On failure the message shows the code that has no description.
    for (int code = 0; code <= 53; ++code)
        QVERIFY2(!verifyColumnRuleDescription(code).isEmpty(), qPrintable(QString::number(code)));
    QVERIFY(verifyColumnRuleDescription(54).isEmpty());
    QVERIFY(verifyColumnRuleDescription(52).contains(QStringLiteral("a 10-character product")));
    // Two line breaks make a description of three lines.
    QCOMPARE(verifyColumnRuleDescription(20).count(QLatin1Char('\n')), 2);
    QCOMPARE(verifyColumnRuleDescription(7),
             QStringLiteral("Verify that no values in the column are empty.\nA value containing "
                            "whitespace is not considered empty."));
}

void TstTransformVerify::cellRules_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QStringList>("cells");
    // Rows failing per cell, then the rows marked as duplicates.
    QTest::addColumn<QList<int>>("failedRows");
    // Fails found only once the last cell has been seen, such as duplicates, gaps or a required
    // value that did not turn up. Cells that fail on their own are not counted here, so rows for
    // such rules expect 0.
    QTest::addColumn<qint64>("columnFails");
    QTest::addColumn<QString>("detail");

    const QString none;
    const QString folder = QDir::tempPath();
    // Numbers pass and so does the exact text "NaN". With case sensitivity on, "nan" fails, and an
    // empty cell fails in either mode, as the next row shows.
    QTest::newRow("1 NaN allowed")
        << 1 << QVariant("NaN") << true << none << QStringList{"NaN", "nan", "", "2.5"}
        << QList<int>{1, 2} << qint64(0) << none;
    QTest::newRow("1 case off") << 1 << QVariant("NaN") << false << none << QStringList{"nan", ""}
                                << QList<int>{1} << qint64(0) << none;
    // An empty rule value stands for one empty text, not for an empty list. Rule 17 therefore
    // accepts "" and fails "a", while rule 18 in the next row does the reverse.
    QTest::newRow("17 empty value") << 17 << QVariant("") << true << none << QStringList{"a", ""}
                                    << QList<int>{0} << qint64(0) << none;
    QTest::newRow("18 empty value") << 18 << QVariant("") << true << none << QStringList{"a", ""}
                                    << QList<int>{1} << qint64(0) << none;
    // The value that must occur is the empty text, and the column has none. The detail ends right
    // after "=" because the value it lists is empty.
    QTest::newRow("19 empty value") << 19 << QVariant("") << true << none << QStringList{"a", "b"}
                                    << QList<int>() << qint64(1) << "required value(s) not found=";
    // Case sensitivity is off, yet "red" does not count as "RED". Two values are missing but they
    // make a single fail.
    QTest::newRow("19 always case-sensitive")
        << 19 << QVariant("RED,BLUE") << false << none << QStringList{"red", "blue"} << QList<int>()
        << qint64(1) << "required value(s) not found=RED,BLUE";
    // The order of the required values does not matter, and further values such as "c" are
    // allowed.
    QTest::newRow("19 found") << 19 << QVariant("a,b") << true << none << QStringList{"b", "a", "c"}
                              << QList<int>() << qint64(0) << none;
    // Both rows of the pair are marked, but the repeated value counts as one fail. Empty cells
    // take part like any other text.
    QTest::newRow("4 empty texts duplicate")
        << 4 << QVariant() << true << none << QStringList{"", "x", ""} << QList<int>{0, 2}
        << qint64(1) << none;
    // Rows are listed group by group, 1 and 2 for "A" and "a", then 0 and 3 for "b" and "B", so
    // the expected list is not in row order. Two repeated values make two fails.
    QTest::newRow("4 case off") << 4 << QVariant() << false << none
                                << QStringList{"b", "A", "a", "B"} << QList<int>{1, 2, 0, 3}
                                << qint64(2) << none;
    // Cells are compared as integers, not as texts: the first four all read as 1 and form one
    // group. "x" is no integer and is left out.
    QTest::newRow("47 integers") << 47 << QVariant() << true << none
                                 << QStringList{"1", "+1", " 1", "01", "x"}
                                 << QList<int>{0, 1, 2, 3} << qint64(1) << none;
    // Each missing integer between the smallest and the largest cell is one fail: from 1 to 7
    // these are 3, 5 and 6.
    QTest::newRow("5 gaps") << 5 << QVariant() << true << none << QStringList{"1", "2", "4", "7"}
                            << QList<int>() << qint64(3) << "missing value(s)=3,5,6";
    // Six values, 3 to 8, are missing. The count is complete, but the detail lists five and ends
    // with an ellipsis.
    QTest::newRow("5 more than five")
        << 5 << QVariant() << true << none << QStringList{"1", "2", "9"} << QList<int>()
        << qint64(6) << "missing value(s)=3,4,5,6,7\u2026";
    // Counted, not walked: the whole 32-bit range is one subtraction.
    QTest::newRow("5 full range") << 5 << QVariant() << true << none
                                  << QStringList{"-2147483648", "2147483647"} << QList<int>()
                                  << qint64(4294967294LL)
                                  << "missing value(s)=-2147483647,-2147483646,-2147483645,"
                                     "-2147483644,-2147483643\u2026";
    // Integers are read in 64 bits: past 32 bits they are judged as any other, and past 64
    // bits they are no integers (as "x" is not one).
    QTest::newRow("2 integer in 64 bits") << 2 << QVariant("") << true << none
                                          << QStringList{"3000000000",
                                                         "-3000000000",
                                                         "9223372036854775807",
                                                         "9223372036854775808",
                                                         "-9223372036854775808",
                                                         "-9223372036854775809",
                                                         "1.5"}
                                          << QList<int>{3, 5, 6} << qint64(0) << none;
    // Cut down to 32 bits, 3000000000 would become -1294967296 and slip under the maximum of 100.
    // The last cell does not fit 64 bits, is no integer to this rule and so is not marked.
    QTest::newRow("12 maximum past 32 bits")
        << 12 << QVariant(100) << true << none
        << QStringList{"50", "3000000000", "+2147483648", "9223372036854775807",
                       "99999999999999999999"}
        << QList<int>{1, 2, 3} << qint64(0) << none;
    // The mirror case: cut to 32 bits, -3000000000 would become 1294967296 and pass the minimum of
    // 0.
    QTest::newRow("11 minimum past 32 bits")
        << 11 << QVariant(0) << true << none
        << QStringList{"50", "-3000000000", "-2147483649", "-9223372036854775808"}
        << QList<int>{1, 2, 3} << qint64(0) << none;
    // In 32 bits 4294967296 would wrap to 0 and look like a duplicate of "0". Only the two
    // spellings of 3000000000 belong together.
    QTest::newRow("47 integers past 32 bits")
        << 47 << QVariant() << true << none
        << QStringList{"3000000000", "+3000000000", "4294967296", "0", "3000000001"}
        << QList<int>{0, 1} << qint64(1) << none;
    // The count leaves out both ends: 3000000000 - 1 - 1 = 2999999998.
    QTest::newRow("5 gap past 32 bits")
        << 5 << QVariant() << true << none << QStringList{"1", "3000000000"} << QList<int>()
        << qint64(2999999998LL) << "missing value(s)=2,3,4,5,6\u2026";
    // One value is missing just below the largest 64-bit integer, so listing the gap must stop
    // there: one more step would overflow.
    QTest::newRow("5 top of 64 bits")
        << 5 << QVariant() << true << none
        << QStringList{"9223372036854775805", "9223372036854775807"} << QList<int>() << qint64(1)
        << "missing value(s)=9223372036854775806";
    // More values are missing than a signed count holds: the count stays at its largest.
    QTest::newRow("5 full 64-bit range")
        << 5 << QVariant() << true << none
        << QStringList{"-9223372036854775808", "9223372036854775807"} << QList<int>()
        << std::numeric_limits<qint64>::max()
        << "missing value(s)=-9223372036854775807,-9223372036854775806,-9223372036854775805,"
           "-9223372036854775804,-9223372036854775803\u2026";
    // Lengths count characters: an emoji is one.
    QTest::newRow("16 maximum length of emoji")
        << 16 << QVariant(1) << true << none
        << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80"),
                       QString::fromUtf8("a\xF0\x9F\x98\x80")}
        << QList<int>{1} << qint64(0) << none;
    // One emoji takes two UTF-16 units in a QString. Counting units would give the second cell
    // length 2 and let it pass a minimum of 2; counted in characters it is 1 and fails.
    QTest::newRow("15 minimum length of emoji")
        << 15 << QVariant(2) << true << none
        << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
                       QString::fromUtf8("\xF0\x9F\x98\x80")}
        << QList<int>{1} << qint64(0) << none;
    // The two halves of the surrogate pair must be read as one code point, since neither half is a
    // symbol by itself.
    QTest::newRow("44 emoji is a symbol") << 44 << QVariant() << true << none
                                          << QStringList{"a", QString::fromUtf8("\xF0\x9F\x98\x80")}
                                          << QList<int>{1} << qint64(0) << none;
    // Cells that don't match the format are left out, so "x" neither fails nor breaks the range.
    // Between 1 and 4 January two dates are missing.
    QTest::newRow("6 dates") << 6 << QVariant() << true << "yyyy-MM-dd"
                             << QStringList{"2020-01-01", "2020-01-04", "x"} << QList<int>()
                             << qint64(2) << "missing value(s)=2020-01-02,2020-01-03";
    // With neither a value in the rule nor a format for the column, even a well-formed date fails.
    QTest::newRow("3 no format") << 3 << QVariant("") << true << none << QStringList{"2020-01-01"}
                                 << QList<int>{0} << qint64(0) << none;
    // This rule looks at the header, not at the cells. The test passes the header "name", which
    // equals "Name" only with case sensitivity off; the next row turns it on and gets one column
    // fail.
    QTest::newRow("0 name") << 0 << QVariant("Name") << false << none << QStringList{"x"}
                            << QList<int>() << qint64(0) << none;
    QTest::newRow("0 name case") << 0 << QVariant("Name") << true << none << QStringList{"x"}
                                 << QList<int>() << qint64(1) << none;
    // A column with nothing but empty cells is one fail of the column, and no single row is marked
    // for it.
    QTest::newRow("8 all empty") << 8 << QVariant() << true << none << QStringList{"", ""}
                                 << QList<int>() << qint64(1) << none;
    // The limit itself passes, as 1.5 is not below 1.5, and "x" is skipped because it is no
    // number.
    QTest::newRow("9 below") << 9 << QVariant(1.5) << true << none
                             << QStringList{"1", "x", "2", "1.5"} << QList<int>{0} << qint64(0)
                             << none;
    // The case option applies to the pattern too, so "A1" matches. The value goes to the rule
    // directly, not through the "^"-joined text, so it may start with "^".
    QTest::newRow("20 pattern") << 20 << QVariant("^a\\d") << false << none
                                << QStringList{"A1", "b1"} << QList<int>{1} << qint64(0) << none;
    // An empty pattern matches any text, so nothing fails.
    QTest::newRow("20 empty pattern") << 20 << QVariant("") << true << none << QStringList{"x"}
                                      << QList<int>() << qint64(0) << none;
    // A closing full stop and a capital after an apostrophe are accepted; a second word in lower
    // case is not.
    QTest::newRow("26 title") << 26 << QVariant() << true << none
                              << QStringList{"Title Case.", "O'Neil Smith", "Not title"}
                              << QList<int>{2} << qint64(0) << none;
    // The temporary folder has to exist and must contain no entry called "none". A blank path
    // fails, and so do the network forms with either kind of slash.
    QTest::newRow("28 folder") << 28 << QVariant() << true << none
                               << QStringList{folder, folder + "/none", " ", "//server/share",
                                              "\\\\server\\share"}
                               << QList<int>{1, 2, 3, 4} << qint64(0) << none;
    // The path of this source file serves as an existing file, so the source must still be there
    // when the test runs. A folder is not a file and fails.
    QTest::newRow("29 file") << 29 << QVariant() << true << none
                             << QStringList{folder, QStringLiteral(__FILE__), "file://host/x.txt"}
                             << QList<int>{0, 2} << qint64(0) << none;
    // The cell has to be an address from start to end, so one inside a sentence fails. Capitals
    // are accepted even though case sensitivity is on.
    QTest::newRow("30 whole address")
        << 30 << QVariant() << true << none << QStringList{"a@b.c", "call a@b.c today", "A@B.COM"}
        << QList<int>{1} << qint64(0) << none;
    QTest::newRow("31 telephone") << 31 << QVariant() << true << none
                                  << QStringList{"1-123-456-7890", "+91 (123) 456-7890", "12"}
                                  << QList<int>{2} << qint64(0) << none;
    QTest::newRow("42 double spaces")
        << 42 << QVariant() << true << none << QStringList{"a  b", "a b"} << QList<int>{0}
        << qint64(0) << none;
    // Only cells made up of nothing but whitespace fail: the empty cell has no blanks to complain
    // of, and " a" has other content.
    QTest::newRow("43 blank") << 43 << QVariant() << true << none << QStringList{"", "  ", " a"}
                              << QList<int>{1} << qint64(0) << none;
    // U+00E9 lies within Latin-1, which ends at U+00FF, while U+0101 lies just beyond it.
    QTest::newRow("45 Latin-1 passes")
        << 45 << QVariant() << true << none << QStringList{"caf\u00e9", "\u0101"} << QList<int>{1}
        << qint64(0) << none;
    // A complete surrogate pair is printable, but half a pair on its own is not, and neither is a
    // control character. The pair must be joined before it is judged.
    QTest::newRow("46 emoji printable")
        << 46 << QVariant() << true << none
        << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0x0007)),
                       QString(QChar(0xD800))}
        << QList<int>{1, 2} << qint64(0) << none;
    // U+0663 is an Arabic-Indic digit, so the rule goes by what Unicode calls a digit and not just
    // by 0 to 9.
    QTest::newRow("35 digits") << 35 << QVariant() << true << none
                               << QStringList{"abc", "a1", "\u0663"} << QList<int>{1, 2}
                               << qint64(0) << none;
    // The empty cell passes and the single space fails, without any fail for the column as a
    // whole.
    QTest::newRow("53 all empty") << 53 << QVariant() << true << none << QStringList{"", " "}
                                  << QList<int>{1} << qint64(0) << none;
}

void TstTransformVerify::cellRules()
{
    QFETCH(int, code);
    QFETCH(QVariant, value);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, dateFormat);
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, failedRows);
    QFETCH(qint64, columnFails);
    QFETCH(QString, detail);

    // A check holds the rules of one column and sees its cells one by one. The order is prepare(),
    // then checkCell() for each row, then complete(), which gives the results that need the whole
    // column.
    VerifyColumnCheck check({VerifyRule(code, value, VerifyWarning, true)}, dateFormat,
                            caseSensitive);
    QString error;
    QVERIFY(check.prepare(&error));
    QList<int> failed;
    QVector<int> rules;
    for (int r = 0; r < cells.size(); ++r) {
        // The same vector goes into each call, so checkCell() has to empty it for a cell that
        // passes. Otherwise each row after the first failing one would be taken as failed too.
        check.checkCell(r, cells.at(r), &rules);
        if (!rules.isEmpty())
            failed << r;
    }
    const VerifyColumnResult done = check.complete(0, QStringLiteral("name"));
    // Duplicates are appended after the cells that failed on their own, and the lists are compared
    // in order, so the expected rows follow that order as well.
    failed << done.duplicateRows;
    QCOMPARE(failed, failedRows);
    QCOMPARE(done.fails, columnFails);
    QCOMPARE(done.detail, detail);
}

void TstTransformVerify::rowNumbers()
{
    // The first argument holds the rows kept for display, the second how many there are in all: 5
    // of 8 leaves "+3 more". Indexes from 0 are printed as numbers from 1.
    QCOMPARE(rowNumbersText({0, 1, 2, 3, 4}, 8), QStringLiteral("1,2,3,4,5\u2026+3 more"));
    // The rows are printed in the order given and not sorted, which keeps duplicate groups
    // together.
    QCOMPARE(rowNumbersText({4, 0}, 2), QStringLiteral("5,1"));
    QCOMPARE(rowNumbersText({}, 0), QString());
}

void TstTransformVerify::datasetRules_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("header");
    QTest::addColumn<qint64>("fails");
    QTest::addColumn<QString>("detail");
    // Column indexes for rule 0 and row indexes for the other rule in the table.
    QTest::addColumn<QList<int>>("marks");

    // Here each column that shares its name counts, so one repeated name gives 2 fails, unlike
    // repeated cell values, where a group counts once.
    QTest::newRow("0 case off") << 0 << false << true << qint64(2) << "'name'x2"
                                << QList<int>{0, 2};
    QTest::newRow("0 case on") << 0 << true << true << qint64(0) << "" << QList<int>();
    // Without a header there are no names to compare, so nothing can fail.
    QTest::newRow("0 no header") << 0 << false << false << qint64(0) << "" << QList<int>();
    QTest::newRow("5 empty rows") << 5 << true << true << qint64(1) << "input row(s)=2"
                                  << QList<int>{1};
}

void TstTransformVerify::datasetRules()
{
    QFETCH(int, code);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, header);
    QFETCH(qint64, fails);
    QFETCH(QString, detail);
    QFETCH(QList<int>, marks);

    // Row 3 holds spaces, which are content.
    const Dataset data = makeDataset({{"a", "b", "c"}, {"", "", ""}, {" ", " ", " "}},
                                     header ? QStringList{"Name", "x", "name"} : QStringList());
    const VerifyDatasetResult result = checkVerifyDatasetRule(
        data, VerifyRule(code, QVariant(), VerifyWarning, true), caseSensitive);
    QCOMPARE(result.fails, fails);
    QCOMPARE(result.detail, detail);
    // A dataset rule marks either columns or rows, so the code decides which of the two lists to
    // compare.
    QCOMPARE(code == 0 ? result.columns : result.rows, marks);
}

void TstTransformVerify::runs_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("block");

    // Each text is one row with its cells joined by "|". This is the whole input, expected
    // wherever no rows are filtered out.
    const QStringList all{"1|a", "|b", "3|", "4|d"};
    // Column 1 may not be empty (Error); column 2 may not be empty (Warning).
    const QString twoRules =
        QStringLiteral("Rules=") + rulesText({}, {{"1^0", {rule(7, "", 2)}}, {"2^0", {rule(7)}}});
    // A column may be listed with no rule. The run then ends as done, and its text still reports
    // zero fails.
    QTest::newRow("no active rule")
        << QStringList{"Rules=" + rulesText({}, {{"1^0", {}}})} << int(StatusDone)
        << "No verifications fails" << all << QStringList() << "0 verification fail(s)";
    QTest::newRow("one warning")
        << QStringList{"Rules=" + rulesText({}, {{"2^0", {rule(7)}}})} << int(StatusDone)
        << "1 fail (1 warning)" << all
        << QStringList{"Column 2: 'B' [Type=Text, 1 rule(s) active]",
                       "Column rule: No empty values, 1 Warning fail(s) (input row(s)=3)"}
        << "1 verification fail(s) (1 warning)\n1 row(s) with fails\n1 columns(s) with fails"
           "\nColumn rule: No empty values, 1 fail(s)";
    // One fail of severity Error is enough for the error status, yet all rows still come out.
    // Warnings are listed column by column, while the closing text adds up the same rule over both
    // columns, 1 + 1 = 2.
    QTest::newRow("error fails the item")
        << QStringList{twoRules} << int(StatusError) << "2 fails (1 error,1 warning)" << all
        << QStringList{"Column 1: 'A' [Type=Text, 1 rule(s) active]",
                       "Column rule: No empty values, 1 Error fail(s) (input row(s)=2)",
                       "Column 2: 'B' [Type=Text, 1 rule(s) active]",
                       "Column rule: No empty values, 1 Warning fail(s) (input row(s)=3)"}
        << "2 verification fail(s) (1 error, 1 warning)\n2 row(s) with fails\n2 columns(s) "
           "with fails\nColumn rule: No empty values, 2 fail(s)";
    // No kind of row is ticked, so there is none to keep and all four go.
    QTest::newRow("keep with none checked removes all")
        << QStringList{twoRules,       "Keep_Remove_rows=Keep rows with:",
                       "No_Fail=0",    "No_Info=0",
                       "No_Warning=0", "No_Error=0"}
        << int(StatusError) << "2 fails (1 error,1 warning), 4 row(s) removed" << QStringList()
        << QStringList() << "";
    // The four boxes are ticked by default. Each row belongs to one of the kinds, rows without
    // fails included, so removing them all leaves nothing.
    QTest::newRow("remove with all checked removes all")
        << QStringList{twoRules, "Keep_Remove_rows=Remove rows with:"} << int(StatusError)
        << "2 fails (1 error,1 warning), 4 row(s) removed" << QStringList() << QStringList() << "";
    // Only Error is still ticked, so row 2 goes, while row 3 stays with its Warning.
    QTest::newRow("remove error rows")
        << QStringList{twoRules, "Keep_Remove_rows=Remove rows with:", "No_Fail=0", "No_Info=0",
                       "No_Warning=0"}
        << int(StatusError) << "2 fails (1 error,1 warning), 1 row(s) removed"
        << QStringList{"1|a", "3|", "4|d"} << QStringList() << "";
    // Only rows without any fail are kept, which are 1 and 4.
    QTest::newRow("keep rows without fails")
        << QStringList{twoRules, "Keep_Remove_rows=Keep rows with:", "No_Info=0", "No_Warning=0",
                       "No_Error=0"}
        << int(StatusError) << "2 fails (1 error,1 warning), 2 row(s) removed"
        << QStringList{"1|a", "4|d"} << QStringList() << "";
    // Four rows are fewer than the required 10. No cell is at fault, so the text has no lines
    // counting rows or columns with fails.
    QTest::newRow("dataset rule")
        << QStringList{"Rules=" + rulesText({rule(3, "10", 1)})} << int(StatusDone)
        << "1 fail (1 warning)" << all
        << QStringList{"Dataset rule: Minimum number of rows: '10', 1 Warning fail(s) (4 "
                       "row(s))"}
        << "1 verification fail(s) (1 warning)\nDataset rule: Minimum number of rows, 1 fail(s)";
}

void TstTransformVerify::runs()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, summary);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, warnings);
    QFETCH(QString, block);

    bool ok = false;
    const TransformRunResult result = runVerify(
        makeDataset({{"1", "a"}, {"", "b"}, {"3", ""}, {"4", "d"}}, {"A", "B"}), options, &ok);
    QVERIFY(ok);
    QCOMPARE(result.status, status);
    QCOMPARE(result.summary, summary);
    QCOMPARE(rowTexts(result.data), rows);
    // A table row that leaves both warnings and block empty doesn't check warnings at all. With a
    // block given, an empty list means that there must be none.
    if (!warnings.isEmpty() || block.isEmpty() == false)
        QCOMPARE(result.warnings.join(QLatin1Char('\n')), warnings.join(QLatin1Char('\n')));
    if (!block.isEmpty())
        QCOMPARE(result.info.value(0), block);
}

void TstTransformVerify::marksFollowKeptRows()
{
    // Row 2 fails rule 7 on column 1 (removed as an Error row); row 3 fails two rules on
    // column 2, and both marks must land on its new place, row 2.
    bool ok = false;
    // The empty cell in row 3 breaks both rules of column 2, not empty and at least 2 characters
    // long. "aa" and "bb" satisfy both, so no other cell of that column is marked.
    const QString rules = rulesText(
        {}, {{"1^0", {rule(7, "", 2)}}, {"2^0", {rule(7), rule(15, "2", VerifyInformation)}}});
    const TransformRunResult result =
        runVerify(makeDataset({{"1", "aa"}, {"", "bb"}, {"3", ""}}, {"A", "B"}),
                  {"Rules=" + rules, "Keep_Remove_rows=Remove rows with:", "No_Fail=0", "No_Info=0",
                   "No_Warning=0"},
                  &ok);
    QVERIFY(ok);
    QCOMPARE(rowTexts(result.data), (QStringList{"1|aa", "3|"}));
    // Of the two severities on this cell, the higher one, Warning over Information, is its status.
    QCOMPARE(result.data.ruleStatus(RowIndex(1), ColumnIndex(1)), int(VerifyWarning));
    // 3 is the status of a cell that has no fail.
    QCOMPARE(result.data.ruleStatus(RowIndex(0), ColumnIndex(1)), 3);
    // One line break means two lines, one for each rule the cell failed, so neither mark was lost
    // in the move.
    QCOMPARE(result.data.ruleFailText(RowIndex(1), ColumnIndex(1), 1000).count(QLatin1Char('\n')),
             1);

    // Marks an upstream verification left move with their rows too.
    Dataset marked = makeDataset({{"a"}, {"b"}, {"c"}}, {"A"});
    marked.recordCellRuleFail(RowIndex(2), ColumnIndex(0), 7, VerifyError);
    // Takes one flag per row and returns how many rows were dropped. Old row 2 becomes row 1 and
    // brings its mark along, while row 0 stays unmarked.
    QCOMPARE(marked.keepRows({true, false, true}), 1);
    QCOMPARE(marked.ruleStatus(RowIndex(1), ColumnIndex(0)), int(VerifyError));
    QCOMPARE(marked.ruleStatus(RowIndex(0), ColumnIndex(0)), 3);
}

void TstTransformVerify::badPatternFails()
{
    bool ok = false;
    const TransformRunResult result = runVerify(
        makeDataset({{"x"}}, {"A"}), {"Rules=" + rulesText({}, {{"1^0", {rule(20, "(")}}})}, &ok);
    // The option accepts the broken pattern; it is the run that fails. The status is an error
    // although the rule's own severity is just Warning.
    QVERIFY(ok);
    QCOMPARE(result.status, int(StatusError));
    QCOMPARE(result.warnings.size(), 1);
    // Only the start is compared, since the reason after it comes from the regular expression
    // engine and its wording may change.
    QVERIFY2(result.warnings.first().startsWith(
                 QStringLiteral("Column 1: 'A': '(' is not a valid regular expression: ")),
             qPrintable(result.warnings.first()));
}

void TstTransformVerify::manyDistinctValues()
{
    QList<QStringList> rows;
    rows.reserve(1000000);
    // A million different integers make the duplicate check keep track of very many values at
    // once, with just one repeat to be found among them.
    for (int i = 0; i < 1000000; ++i)
        rows << QStringList{QString::number(i)};
    rows << QStringList{QStringLiteral("5")};
    bool ok = false;
    const TransformRunResult result = runVerify(
        makeDataset(rows, {"id"}), {"Rules=" + rulesText({}, {{"1^3", {rule(47)}}})}, &ok);
    QVERIFY(ok);
    QCOMPARE(result.summary, QStringLiteral("1 fail (1 warning)"));
    // The first 5 is at index 5 and the added one at index 1000000, which are rows 6 and 1000001
    // when counted from 1.
    QVERIFY(result.info.contains(QStringLiteral(
        "Column rule: No duplicate values, 1 Warning fail(s) (input row(s)=6,1000001)")));
}

void TstTransformVerify::dateFormatInferred_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("summary");

    // With the format found, the duplicate rule reads 01/02/2024 and 1/2/2024 as one date.
    QTest::newRow("one format")
        << QStringList{"01/02/2024", "1/2/2024", "03/02/2024"}
        << QStringList{"No date format set for 'Valid date in format:'",
                       "Inferred date format for column 1 as 'd/M/yyyy'",
                       "Column 1: 'D' [Type=Date, 1 rule(s) active]",
                       "Column rule: No duplicate values, 1 Warning fail(s) (input row(s)=1,2)"}
        << "1 fail (1 warning)";
    // The one format on offer reads only the first of the three texts, so none is inferred. The
    // run goes on without a format, and as the texts all differ there is no duplicate.
    QTest::newRow("mixed formats") << QStringList{"01/02/2024", "2024-02-01", "x"}
                                   << QStringList{"No date format set for 'Valid date in format:'",
                                                  "Unable to infer date format for column 1"}
                                   << "No verifications fails";
}

void TstTransformVerify::dateFormatInferred()
{
    QFETCH(QStringList, dates);
    QFETCH(QStringList, warnings);
    QFETCH(QString, summary);

    ScratchSettings scratch;
    // With d/M/yyyy as the only format to choose from, inference finds either this one or none. It
    // has to be stored before the run that uses it.
    OptionDefaults(scratch.settings()).setDateFormats(QStringLiteral("d/M/yyyy"));
    QList<QStringList> rows;
    for (const QString &date : dates)
        rows << QStringList{date};
    bool ok = false;
    const TransformRunResult result =
        runVerify(makeDataset(rows, {"D"}), {"Rules=" + rulesText({}, {{"1^4", {rule(48)}}})}, &ok);
    QVERIFY(ok);
    QCOMPARE(result.warnings.join(QLatin1Char('\n')), warnings.join(QLatin1Char('\n')));
    QCOMPARE(result.summary, summary);
}

void TstTransformVerify::goneColumns()
{
    // Uses the fixture directly instead of runVerify(), because the same item must run a second
    // time after its input has changed.
    TransformFixture fixture;
    StubItem *source = fixture.addInput(makeDataset({{"1", ""}}, {"A", "B"}));
    QVERIFY(fixture.create(QStringLiteral("Verify")));
    // The rules text has only column numbers, while the later message names 'B'. The option is
    // therefore set while the input still has both columns.
    QVERIFY(fixture.setOption(QStringLiteral("Rules"),
                              rulesText({}, {{"1^0", {rule(7)}}, {"2^0", {rule(7)}}})));
    QCOMPARE(fixture.run().summary, QStringLiteral("1 fail (1 warning)"));

    // A listed column with a ticked rule gone: its rows would pass unchecked, so the item
    // fails naming it.
    source->setData(makeDataset({{""}}, {"A"}));
    // The item has already run on the old data, so it is put back to the to-do state before the
    // second run.
    fixture.item()->setStatus(StatusToDo, true);
    TransformRunResult result = fixture.run();
    QCOMPARE(result.status, int(StatusError));
    QVERIFY2(result.warnings.contains(
                 QStringLiteral("Option 'Verify rules': 'B' not found in the input")),
             qPrintable(result.warnings.join('\n')));

    // A gone column none of whose rules is ticked is left out, with the warning, and the other
    // columns are checked.
    TransformFixture second;
    StubItem *input = second.addInput(makeDataset({{"", ""}}, {"A", "B"}));
    QVERIFY(second.create(QStringLiteral("Verify")));
    // The same fields as rule() writes, but with 0 at the end, which makes the rule inactive.
    const QString unticked = QStringLiteral("4^7^^%1^0").arg(VerifyWarning);
    QVERIFY(second.setOption(QStringLiteral("Rules"),
                             rulesText({}, {{"1^0", {rule(7)}}, {"2^0", {unticked}}})));
    // Both cells are empty, but only column A has an active rule, so there is one warning and the
    // run ends as done.
    QCOMPARE(second.run().status, int(StatusDone));
    input->setData(makeDataset({{""}}, {"A"}));
    second.item()->setStatus(StatusToDo, true);
    result = second.run();
    QCOMPARE(result.status, int(StatusDone));
    // The one fail comes from the empty cell in column A, which proves that the remaining column
    // was still checked.
    QCOMPARE(result.summary, QStringLiteral("1 fail (1 warning)"));
    QVERIFY2(result.warnings.contains(
                 QStringLiteral("Option 'Verify rules': 'B' not found in the input")),
             qPrintable(result.warnings.join('\n')));
}

QTEST_MAIN(TstTransformVerify)
#include "tst_transformverify.moc"
