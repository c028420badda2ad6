/*
 * Checks a list of replace terms applied in turn to the cells of chosen columns. The helper
 * runTerms writes the terms to column B only, runs the transform, and gathers column, summary,
 * warnings and failure flag in a Run. Column A is there to feed variables written as $(A). The
 * tables cover what each kind of term matches, terms that must change nothing, and patterns that
 * fail; the last two slots cover counting and costly searches.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/testmetatypes.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/records/replaceterm.h"
#include "transforms/format/transformreplacemulti.h"

#include <QLocale>
#include <QtTest>

using Terms = QList<ReplaceTerm>;

namespace
{

// Runs the terms over column B of rows (A, B); returns column B.
struct Run {
    // Column B after the run; when the run fails this is the input text.
    QStringList column;
    QString summary;
    QStringList warnings;
    bool failed = false;
};

Run runTerms(const Terms &terms, const QList<QStringList> &rows, bool matchCase = true)
{
    StubItem input(makeDataset(rows, {"A", "B"}));
    TransformReplaceMulti transform;
    transform.createParameters({&input}, false);
    // Column A is not chosen, so its text can reach the result just through a variable.
    transform.parameter("Columns")->setValue(QVariantList{input.ref(1).toVariant()});
    transform.parameter("Replace")->setValue(replaceTermsToVariant(terms));
    transform.parameter("Case_Sensitive")->setValue(matchCase);
    Run run;
    const Dataset result = transform.execute({&input}, run.failed);
    run.column = columnOf(result, 1);
    run.summary = transform.summary();
    run.warnings = transform.warnings();
    return run;
}

// The type numbers used below: 0 text, 1 exact text, 2 regular expression, 3 empty cell, 4
// letters, 5 digits, 6 punctuation, 8 whitespace, 9 currency signs, 10 non-ASCII characters. The
// find text is left empty for types 3 and up.
ReplaceTerm term(int type, const QString &find, const QString &replace)
{
    return ReplaceTerm{type, find, replace};
}

} // namespace

class TstTransformReplaceMulti : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void terms_data();
    void terms();
    void changesNothing_data();
    void changesNothing();
    void invalidPatternFails_data();
    void invalidPatternFails();
    void summaryCountsEveryChosenCell();
    void backtrackingEndsWithoutHang();
};

void TstTransformReplaceMulti::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformReplaceMulti::terms_data()
{
    QTest::addColumn<Terms>("terms");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("a"); // the row's column A, for variables
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");

    // The first term has already made "aby" of the cell, yet the exact term still matches, because
    // it compares the value the cell had at the start.
    QTest::newRow("exact text compares the old value")
        << Terms{term(0, "x", "y"), term(1, "abx", "OK")} << true << ""
        << "abx"
        << "OK";
    // Unlike exact text, the test for an empty cell looks at the current value: "aa" becomes empty
    // by the first term, and the second fills it.
    QTest::newRow("empty after removal")
        << Terms{term(0, "a", ""), term(3, "", "none")} << true << ""
        << "aa"
        << "none";
    QTest::newRow("text ignoring case") << Terms{term(0, "AB", "x")} << false << ""
                                        << "abAb"
                                        << "xx";
    // Each letter is replaced by itself, not the run "ab" as one.
    QTest::newRow("letters") << Terms{term(4, "", "x")} << true << ""
                             << "ab1"
                             << "xx1";
    QTest::newRow("digits removed") << Terms{term(5, "", "")} << true << ""
                                    << "a1b2"
                                    << "ab";
    // Despite its name the type spares é, which lies within Latin-1; the euro sign in the next row
    // lies above it and is replaced.
    QTest::newRow("non-ASCII keeps Latin-1") << Terms{term(10, "", "?")} << true << ""
                                             << "café"
                                             << "café";
    QTest::newRow("non-ASCII euro") << Terms{term(10, "", "?")} << true << ""
                                    << "5€"
                                    << "5?";
    QTest::newRow("currency") << Terms{term(9, "", "")} << true << ""
                              << "$5€"
                              << "5";
    // The terms work in order: removing the comma and full stop leaves two separators, a space and
    // a no-break space, and both count as whitespace.
    QTest::newRow("punctuation then whitespace")
        << Terms{term(6, "", ""), term(8, "", "_")} << true << ""
        << "a, b.\u00a0c"
        << "a_b_c";
    // Two letters give "ab" twice. The letters just inserted are not matched again, or the text
    // would keep growing.
    QTest::newRow("inserted text not examined") << Terms{term(4, "", "ab")} << true << ""
                                                << "xy"
                                                << "abab";
    QTest::newRow("regex groups") << Terms{term(2, "(\\w+)-(\\w+)", "\\2-\\1")} << true << ""
                                  << "ab-cd"
                                  << "cd-ab";
    // "bB" is one match of B+ when case is ignored, so one dash replaces both letters.
    QTest::newRow("regex ignoring case") << Terms{term(2, "B+", "-")} << false << ""
                                         << "abBc"
                                         << "a-c";
    // The pattern has a single group, so \10 is read as group 1 followed by the digit 0.
    QTest::newRow("regex two-digit group only when it exists")
        << Terms{term(2, "(a)", "\\10")} << true << ""
        << "a"
        << "a0";
    QTest::newRow("variable reads the input row") << Terms{term(0, "$(A)", "<$(A)>")} << true << "k"
                                                  << "kk"
                                                  << "<k><k>";
    // Column A is empty, which leaves no text to find. The term is skipped instead of matching
    // between all characters.
    QTest::newRow("variable emptied find text skipped") << Terms{term(0, "$(A)", "-")} << true << ""
                                                        << "xy"
                                                        << "xy";
    QTest::newRow("variable emptied regex skipped") << Terms{term(2, "$(A)", "-")} << true << ""
                                                    << "xy"
                                                    << "xy";
    // The dot from the cell matches a dot only, so "abc" stays.
    QTest::newRow("variable in regex is literal") << Terms{term(2, "$(A)", "!")} << true << "a.c"
                                                  << "abc a.c"
                                                  << "abc !";
    // Put in unescaped, the bracket would make the pattern invalid; as a literal it matches "x[".
    QTest::newRow("variable bracket in regex") << Terms{term(2, "x$(A)", "!")} << true << "["
                                               << "x[y"
                                               << "!y";
    // Column A holds the characters \1, which are inserted as they are. The \1 written in the term
    // itself still stands for group 1, so "b" becomes "\1b".
    QTest::newRow("backslash from a cell is no group reference")
        << Terms{term(2, "(b)", "$(A)\\1")} << true << "\\1"
        << "abc"
        << "a\\1bc";
    // The inserted text looks like a variable but is not expanded; otherwise the result would be
    // "b".
    QTest::newRow("cell text in replacement not rescanned")
        << Terms{term(0, "b", "$(A)")} << true << "$(B)"
        << "b"
        << "$(B)";
    QTest::newRow("exact text of a variable") << Terms{term(1, "$(A)", "same")} << true << "v"
                                              << "v"
                                              << "same";
}

void TstTransformReplaceMulti::terms()
{
    QFETCH(Terms, terms);
    QFETCH(bool, matchCase);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    const Run run = runTerms(terms, {{a, b}}, matchCase);
    QVERIFY(!run.failed);
    // Skipped terms must not warn either, since the rows with an emptied variable pass through
    // here too.
    QVERIFY(run.warnings.isEmpty());
    QCOMPARE(run.column, QStringList{expected});
}

void TstTransformReplaceMulti::changesNothing_data()
{
    QTest::addColumn<Terms>("terms");
    QTest::addColumn<bool>("matchCase");

    QTest::newRow("default term") << defaultReplaceTerms() << true;
    // With case off, "a" also matches "A" and would make it small. A term whose find and replace
    // texts are equal has to leave both cells alone.
    QTest::newRow("same text, case off") << Terms{term(0, "a", "a")} << false;
    QTest::newRow("empty regex") << Terms{term(2, "", "x")} << true;
    QTest::newRow("empty list") << Terms{} << true;
}

void TstTransformReplaceMulti::changesNothing()
{
    QFETCH(Terms, terms);
    QFETCH(bool, matchCase);
    const Run run = runTerms(terms, {{"", "A"}, {"", "a"}}, matchCase);
    QCOMPARE(run.column, (QStringList{"A", "a"}));
    QCOMPARE(run.summary, QStringLiteral("No changes"));
}

void TstTransformReplaceMulti::invalidPatternFails_data()
{
    QTest::addColumn<Terms>("terms");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("message");

    // The first term is valid and would change both cells, but one bad pattern fails the whole
    // run.
    QTest::newRow("stored pattern")
        << Terms{term(0, "x", "y"), term(2, "(", "z")} << ""
        << "'(' is not a valid regular expression: missing closing parenthesis at position 1";
    // This pattern is complete only once the row's value is known, so the message shows "q("
    // rather than the stored text.
    QTest::newRow("pattern built from a variable")
        << Terms{term(2, "$(A)(", "z")} << "q"
        << "'q(' is not a valid regular expression: missing closing parenthesis at position 2";
}

void TstTransformReplaceMulti::invalidPatternFails()
{
    QFETCH(Terms, terms);
    QFETCH(QString, a);
    QFETCH(QString, message);
    const Run run = runTerms(terms, {{a, "x("}, {a, "xx"}});
    QVERIFY(run.failed);
    // Both rows meet the same bad pattern, but one warning is expected.
    QCOMPARE(run.warnings, QStringList{message});
    QCOMPARE(run.column, (QStringList{"x(", "xx"})); // the input, untouched
}

void TstTransformReplaceMulti::summaryCountsEveryChosenCell()
{
    StubItem input(makeDataset({{"a", "b"}, {"c", "d"}, {"e", "x"}}, {"A", "B"}));
    TransformReplaceMulti transform;
    transform.createParameters({&input}, false);
    transform.parameter("Columns")->setValue(
        QVariantList{input.ref(0).toVariant(), input.ref(1).toVariant()});
    transform.parameter("Replace")->setValue(replaceTermsToVariant({term(0, "x", "y")}));
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QCOMPARE(rowTexts(result), (QStringList{"a|b", "c|d", "e|y"}));
    // Three rows in two chosen columns make six cells, and just the "x" changes.
    QCOMPARE(transform.summary(), QStringLiteral("1 changed, 5 unchanged"));
}

void TstTransformReplaceMulti::backtrackingEndsWithoutHang()
{
    // Nested quantifiers on a long non-matching text: the matcher's limits end the search.
    const QString cell = QString(5000, QLatin1Char('a')) + QLatin1Char('!');
    // The many ways to divide 5000 letters between the two quantifiers all fail at "!".
    const Run run = runTerms({term(2, "^(a+)+$", "x")}, {{"", cell}});
    // A search that runs into the limits counts as no match: the run succeeds and the cell keeps
    // its text.
    QVERIFY(!run.failed);
    QCOMPARE(run.column, QStringList{cell});
}

QTEST_GUILESS_MAIN(TstTransformReplaceMulti)
#include "tst_transformreplacemulti.moc"
