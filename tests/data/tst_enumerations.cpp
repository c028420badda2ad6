/*
 * Checks how integer option codes turn into texts, characters, ordered lists and other codes. The
 * codes are plain ints, so many checks feed in values outside the known range and pin the fallback
 * that comes back. That fallback differs by function: 0, 1, an empty string or a default text.
 * Table-driven slots compare rows prepared by their _data partner, while the others hold their
 * numbers inline. The slots share no members, and the default locale, the one global setting
 * changed, is put back by pageSizes.
 */
#include "data/enumerations.h"
#include "data/enumerationsio.h"
#include "data/enumerationsui.h"

#include <QLocale>
#include <QtTest>

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data
// before its namesake to fill the rows. Both names of a pair must change together.
class TestEnumerations : public QObject
{
    Q_OBJECT

private slots:
    void compareOperatorTexts();
    void compareOperatorFromText_data();
    void compareOperatorFromText();
    void compareOperatorTests();
    void orderedValueLists();
    void conversions_data();
    void conversions();
    void fallbackTexts_data();
    void fallbackTexts();
    void delimiters();
    void lineEndings();
    void verbosity();
    void chartImageTypes_data();
    void chartImageTypes();
    void pageSizes();
    void labelFormatPattern();
};

void TestEnumerations::compareOperatorTexts()
{
    const QChar emptySet(0x2205);
    // With true the result is the symbol alone; with false, spaces and a description follow it.
    QCOMPARE(compareOperatorName(19, true), QString(emptySet));
    QCOMPARE(compareOperatorName(20, true), QStringLiteral("!") + emptySet);
    QCOMPARE(compareOperatorName(19, false), QString(emptySet) + QStringLiteral("   Is empty"));
    QCOMPARE(compareOperatorName(9, false), QStringLiteral("!c   Doesn't contain"));
    QCOMPARE(compareOperatorName(13, true), QStringLiteral("!rx"));
    QCOMPARE(compareOperatorName(14, false), QString::fromUtf8("\u22489  90% fuzzy match"));
    QCOMPARE(compareOperatorName(21, false), QStringLiteral("c   Contains"));
    QCOMPARE(compareOperatorName(-1, true), QStringLiteral("c"));
    // Every symbol must map back to its own code, so no two operators share a symbol.
    for (int op = 0; op < CompareOperatorCount; ++op) {
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside this class.
        QCOMPARE(::compareOperatorFromText(compareOperatorName(op, true)), op);
        QCOMPARE(::compareOperatorFromText(compareOperatorName(op, false)), op);
    }
}

void TestEnumerations::compareOperatorFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("op");
    QTest::newRow("symbol of >=") << ">=" << 6;
    QTest::newRow("full text of !rx") << "!rx Doesn't match regex" << 13;
    QTest::newRow("description alone") << "Contains" << 21;
    QTest::newRow("case differs") << "C" << 21;
    QTest::newRow("padded symbol") << " =" << 21;
    QTest::newRow("empty") << "" << 21;
}

void TestEnumerations::compareOperatorFromText()
{
    QFETCH(QString, text);
    QFETCH(int, op);
    QCOMPARE(::compareOperatorFromText(text), op);
}

void TestEnumerations::compareOperatorTests()
{
    // 21 has a name in compareOperatorName but isn't kept here: 20 stays 20, while 21 becomes 0
    // just as -1 does.
    QCOMPARE(toCompareOperator(21), 0);
    QCOMPARE(toCompareOperator(-1), 0);
    QCOMPARE(toCompareOperator(20), 20);
    QCOMPARE(fuzzyMatchPercent(14), 90);
    QCOMPARE(fuzzyMatchPercent(3), 90);
    QCOMPARE(fuzzyMatchPercent(18), 50);
    QVERIFY(isUnaryCompareOperator(19) && isUnaryCompareOperator(20));
    QVERIFY(!isUnaryCompareOperator(0));
    QList<int> allowsEmpty;
    // The loop starts at -1 and ends at 21, so both values that toCompareOperator turns into 0 are
    // shown not to allow an empty value.
    for (int op = -1; op <= 21; ++op) {
        if (compareOperatorAllowsEmptyValue(op))
            allowsEmpty << op;
    }
    // The outer parentheses keep the preprocessor from reading the commas inside the braces as
    // extra arguments of QCOMPARE.
    QCOMPARE(allowsEmpty, (QList<int>{1, 8, 10, 13, 14, 15, 16, 17, 18, 19, 20}));
    QVERIFY(replaceMatchTypeNeedsText(11));
    QVERIFY(replaceMatchTypeNeedsText(-1));
    QVERIFY(!replaceMatchTypeNeedsText(3));
    QVERIFY(!replaceMatchTypeNeedsText(10));
}

void TestEnumerations::orderedValueLists()
{
    // uniqueOperationIndex goes from code to position and uniqueOperationAt from position to code:
    // code 9 is at position 2, and position 4 holds code 10. A code that isn't listed gives -1.
    QCOMPARE(uniqueOperationIndex(9), 2);
    QCOMPARE(uniqueOperationIndex(17), -1);
    QCOMPARE(uniqueOperationAt(4), 10);
    // Never the key code for a position that names nothing.
    QCOMPARE(uniqueOperationAt(17), 1);
    QCOMPARE(uniqueOperationAt(-1), 1);
    const QList<int> unique = uniqueOperationValues();
    QCOMPARE(unique.size(), 17);
    // Going from position to code and back must return the same position. This also proves the 17
    // codes distinct, since a repeated code could lead back to only one of its positions.
    for (int position = 0; position < unique.size(); ++position)
        QCOMPARE(uniqueOperationIndex(uniqueOperationAt(position)), position);

    const QList<int> classes = charClassValues(false);
    QCOMPARE(classes.size(), 26);
    QCOMPARE(classes.at(4), int(CharPunctuation));
    QCOMPARE(QSet<int>(classes.cbegin(), classes.cend()).size(), 26);
    QCOMPARE(charClassValues(true).last(), 26);
    QCOMPARE(charClassName(26), QString());
    QCOMPARE(charClassName(25), QStringLiteral("Punctuation"));

    // These lists aren't in numeric order, so a position must not be used as a code. Here codes 0
    // to 10 occur once each, but position 3 holds 7 and 0 comes last.
    QCOMPARE(colorSchemeValues(), (QList<int>{1, 2, 3, 7, 5, 4, 6, 8, 10, 9, 0}));
    QCOMPARE(openAutoRunValues(), (QList<int>{0, 1, 4, 2, 3}));
    QCOMPARE(chartXAsValues(), (QList<int>{0, 1, 3, 2}));
    QCOMPARE(chartAxisScaleValues(), (QList<int>{0, 1, 3, 2}));
}

void TestEnumerations::conversions_data()
{
    // The conversions run while the rows are built, so conversions() only compares two finished
    // ints.
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("expected");
    // Not every fallback is 0: toWriteMode, toLongOrWide and toColorScheme answer 1 for the bad
    // values tried here. Their rows with 0 matter for that reason, because a valid 0 must stay 0
    // and not be replaced by the fallback.
    QTest::newRow("toWriteMode -1") << toWriteMode(-1) << 1;
    QTest::newRow("toWriteMode 0") << toWriteMode(0) << 0;
    QTest::newRow("toLongOrWide 5") << toLongOrWide(5) << 1;
    QTest::newRow("toLongOrWide -1") << toLongOrWide(-1) << 1;
    QTest::newRow("toLongOrWide 0") << toLongOrWide(0) << 0;
    QTest::newRow("toFixedWidthMode 2") << toFixedWidthMode(2) << 1;
    QTest::newRow("toDelimiter 10") << toDelimiter(10) << 0;
    QTest::newRow("toDelimiter 9") << toDelimiter(9) << 9;
    QTest::newRow("toLineEnding -3") << toLineEnding(-3) << 0;
    QTest::newRow("toOverwriteSheet 2") << toOverwriteSheet(2) << 0;
    QTest::newRow("toExcelFormat 9") << toExcelFormat(9) << 0;
    QTest::newRow("toJsonType 4") << toJsonType(4) << 4;
    QTest::newRow("toColorScheme 11") << toColorScheme(11) << 1;
    QTest::newRow("toColorScheme 0") << toColorScheme(0) << 0;
    QTest::newRow("toReplaceMatchType 11") << toReplaceMatchType(11) << 0;
    QTest::newRow("toNonNumericAction INT_MIN") << toNonNumericAction(INT_MIN) << 0;
    // Unlike the range-checked conversions above, this one hands -7 through unchanged.
    QTest::newRow("enumFromInt") << enumFromInt(-7) << -7;
}

void TestEnumerations::conversions()
{
    QFETCH(int, converted);
    QFETCH(int, expected);
    QCOMPARE(converted, expected);
}

void TestEnumerations::fallbackTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rank description 7") << rankTypeDescription(7) << "Minimum rank of each group.";
    QTest::newRow("rank description 2") << rankTypeDescription(2) << "Maximum rank of each group";
    QTest::newRow("dedupe 3") << dedupeActionName(3) << "";
    QTest::newRow("non-numeric 3") << nonNumericActionName(3) << "Change to NaN";
    QTest::newRow("non-numeric replacement 3") << nonNumericReplacement(3) << "NaN";
    QTest::newRow("non-numeric replacement 9") << nonNumericReplacement(9) << "";
    // An unknown operation shows its code in the text, whereas many other rows here get a default
    // name or an empty string.
    QTest::newRow("unique -1") << uniqueOperationName(-1) << "Unknown (-1)";
    QTest::newRow("unique 99") << uniqueOperationName(99) << "Unknown (99)";
    QTest::newRow("unique 0") << uniqueOperationName(0) << "Keep unique";
    QTest::newRow("medium folder") << ioMediumName(2, false) << "folder";
    QTest::newRow("medium 9") << ioMediumName(9, true) << "File";
    QTest::newRow("status 4") << nodeStatusName(4) << "";
    QTest::newRow("delimiter tab") << delimiterName(4) << "Tab (\\t)";
    QTest::newRow("delimiter 12") << delimiterName(12) << "Comma (,)";
    QTest::newRow("page size 11") << pdfPageSizeName(11) << "A0";
    QTest::newRow("color scheme 11") << colorSchemeName(11) << "Custom";
    QTest::newRow("open at start in window") << openAtStartName(2, true) << "Show this window";
    QTest::newRow("open at start") << openAtStartName(2, false) << "Show 'Open Recent' window";
    QTest::newRow("recent filter 2") << openRecentFilterName(2) << "Modified in last 7days";
    QTest::newRow("icon size 5") << toolbarIconSizeName(5) << "Medium";
    QTest::newRow("open auto run 9") << openAutoRunName(9) << "Prompt to disable auto run";
    QTest::newRow("role 14") << canvasColorRoleKey(14) << "shadow";
    QTest::newRow("role 15") << canvasColorRoleKey(15) << "";
    QTest::newRow("image type 3") << chartImageTypeName(3) << "";
    QTest::newRow("point size 5") << chartPointSizeOptionName(5) << "Automatic";
}

void TestEnumerations::fallbackTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestEnumerations::delimiters()
{
    QCOMPARE(delimiterValues(false, false, false),
             (QList<int>{DelimiterComma, DelimiterSemicolon, DelimiterPipe, DelimiterCaret,
                         DelimiterTab, DelimiterUnitSeparator}));
    const QList<int> all = delimiterValues(true, true, true);
    QCOMPARE(all.size(), 10);
    QCOMPARE(all.first(), int(DelimiterAutomatic));
    QCOMPARE(all.last(), int(DelimiterCustom));
    // Code 8 returns the second argument, even a null character. Codes 0 and 12 ignore it and give
    // a comma.
    QCOMPARE(delimiterChar(0, QLatin1Char('x')), QLatin1Char(','));
    QCOMPARE(delimiterChar(12, QLatin1Char('x')), QLatin1Char(','));
    QCOMPARE(delimiterChar(8, QLatin1Char('x')), QLatin1Char('x'));
    QCOMPARE(delimiterChar(8, QChar()), QChar());
    QCOMPARE(delimiterChar(9, QChar()), QChar(0x1F));
}

void TestEnumerations::lineEndings()
{
    QCOMPARE(lineEndingText(0), QStringLiteral("\r\n"));
    // The unknown code 7 still yields a usable CRLF, but its name below is empty, so text and name
    // have separate fallbacks.
    QCOMPARE(lineEndingText(7), QStringLiteral("\r\n"));
    QCOMPARE(lineEndingText(2), QStringLiteral("\n"));
    QCOMPARE(lineEndingText(4), QString(QChar(0x1E)));
    QCOMPARE(lineEndingName(0, true), QStringLiteral("Windows (CRLF)"));
    QCOMPARE(lineEndingName(0, false), QStringLiteral("Automatic"));
    QCOMPARE(lineEndingName(2, false), QStringLiteral("Mac\\Unix (LF)"));
    QCOMPARE(lineEndingName(7, false), QString());
}

void TestEnumerations::verbosity()
{
    // A bool selects the overload that lists the levels one per line; an int, as in the last
    // check, selects the one that describes a single level.
    const QStringList lines = verbosityDescription(false).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.first(), QStringLiteral("Summary: Summary only."));
    QCOMPARE(verbosityDescription(true).split(QLatin1Char('\n')).first(),
             QStringLiteral("Silent: No output."));
    // Newlines only separate the lines. One at the end would show up as an extra empty line after
    // a split.
    QVERIFY(!verbosityDescription(true).endsWith(QLatin1Char('\n')));
    QCOMPARE(verbosityDescription(7), QStringLiteral("No output."));
}

void TestEnumerations::chartImageTypes_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("type");
    QTest::newRow("JPEG") << "JPEG" << 1;
    QTest::newRow("Jpeg") << "Jpeg" << 1;
    QTest::newRow("jpg") << "jpg" << 1;
    QTest::newRow("PNG") << "PNG" << 0;
    QTest::newRow("pdf") << "pdf" << 2;
    QTest::newRow("gif") << "gif" << 9;
    QTest::newRow("empty") << "" << 9;
}

void TestEnumerations::chartImageTypes()
{
    QFETCH(QString, extension);
    QFETCH(int, type);
    QCOMPARE(chartImageTypeFromExtension(extension), type);
}

void TestEnumerations::pageSizes()
{
    // Code 11 falls back to A4, the page of code 4, while pdfPageSizeName answers A0 for the same
    // 11. The page and its name don't share a fallback.
    QCOMPARE(toQPageSize(11).id(), QPageSize::A4);
    QCOMPARE(toQPageSize(4).id(), QPageSize::A4);
    QCOMPARE(toQPageSize(9).id(), QPageSize::Letter);
    QCOMPARE(toQPageSize(10).id(), QPageSize::Tabloid);
    // A default-constructed QLocale takes on the current default. It is kept because setDefault
    // works process-wide and later slots would otherwise run under the German locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(defaultPdfPageSize(), int(PdfLetter));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(defaultPdfPageSize(), int(PdfA4));
    QLocale::setDefault(saved);
}

void TestEnumerations::labelFormatPattern()
{
    QCOMPARE(chartLabelFormatPattern(3, 2), QStringLiteral("%.2f"));
    QCOMPARE(chartLabelFormatPattern(2, 10), QStringLiteral("%.10E"));
}

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include must
// stay, since the class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestEnumerations)
#include "tst_enumerations.moc"
