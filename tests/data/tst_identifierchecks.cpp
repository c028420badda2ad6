/*
 * Checks the result codes of the EAN, UPC, GTIN, ISBN, IBAN and ASIN checks. One table holds the
 * cases for all of them, with the name of the check in its first column, and a single test slot
 * picks the function by that name and compares the returned number. Zero means accepted, and the
 * other numbers tell the reasons for refusal apart. Callers that show a message per code depend on
 * these values, so a renumbering has to be made here too.
 */
#include "data/identifierchecks.h"

#include <QtTest>

namespace
{

// The text with its ASCII digits replaced by Arabic-Indic digits.
QString arabicIndic(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        // Only the ten ASCII digits move, for example 7 becomes U+0667. Letters and spaces pass
        // unchanged, so the helper also works on a whole IBAN.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x0660 + (c.unicode() - '0'));
    }
    return result;
}

} // namespace

class TestIdentifierChecks : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
};

void TestIdentifierChecks::checks_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("expected");

    const QString gb = "GB82 WEST 1234 5698 7654 32";
    // The members are filled by position, so their order has to match the rows below. The flag
    // means upper case only and reaches just the IBAN and ASIN checks.
    struct Case {
        const char *name;
        const char *check;
        QString text;
        bool flag;
        int expected;
    };
    // In these rows 1 is a wrong length, 2 a wrong check digit, 3 a character that is not allowed,
    // 4 an unknown prefix or country and 5 lower case where only capitals may stand; for ASIN, 2
    // covers both kinds of bad character. Worked check digit: 400638133393 weighted 1, 3, 1, 3 and
    // so on sums to 89, so the last digit must be 1 and 2 is refused. Where several faults meet,
    // the row fixes which one wins: 9770306406157 also has a wrong check digit but reports its
    // prefix.
    const Case cases[] = {
        {"ean13 valid", "ean13", "4006381333931", false, 0},
        {"ean13 check digit", "ean13", "4006381333932", false, 2},
        {"ean13 twelve digits", "ean13", "400638133393", false, 1},
        {"ean13 spaced", "ean13", "4006 3813 3393 1", false, 0},
        {"ean13 hyphen", "ean13", "400638-1333931", false, 3},
        {"ean13 arabic-indic", "ean13", arabicIndic("4006381333931"), false, 0},
        {"upca valid", "upca", "036000291452", false, 0},
        {"upca check digit", "upca", "036000291453", false, 2},
        {"gtin8", "gtin", "96385074", false, 0},
        {"gtin12", "gtin", "036000291452", false, 0},
        {"gtin13", "gtin", "4006381333931", false, 0},
        {"gtin14", "gtin", "00036000291452", false, 0},
        {"gtin seven digits", "gtin", "9638507", false, 1},
        {"gtin check digit", "gtin", "96385075", false, 2},
        {"isbn10 hyphens", "isbn", "0-306-40615-2", false, 0},
        {"isbn10 check digit", "isbn", "0306406153", false, 2},
        {"isbn13 valid", "isbn", "9780306406157", false, 0},
        {"isbn13 prefix", "isbn", "9770306406157", false, 4},
        {"isbn10 with X", "isbn", "080442957X", false, 0},
        {"isbn X after five digits", "isbn", "08044X", false, 3},
        {"isbn arabic-indic", "isbn", arabicIndic("9780306406157"), false, 0},
        {"isbn eleven digits", "isbn", "03064061521", false, 1},
        // 9780306400001 is a valid ISBN-13; an X in place of its tenth digit is not.
        {"isbn13 with X inside", "isbn", "978030640X001", false, 3},
        {"iban spaced", "iban", gb, false, 0},
        {"iban lower case", "iban", gb.toLower(), false, 0},
        {"iban lower case, upper only", "iban", gb.toLower(), true, 5},
        {"iban upper only", "iban", gb, true, 0},
        {"iban check digits", "iban", "GB82 WEST 1234 5698 7654 33", false, 2},
        {"iban unknown country", "iban", "ZZ82 WEST 1234 5698 7654 32", false, 4},
        {"iban one short", "iban", "GB82 WEST 1234 5698 7654 3", false, 1},
        {"iban hyphen", "iban", "GB82-WEST-1234-5698-7654-32", false, 3},
        {"iban single letter", "iban", "G", false, 1},
        {"iban arabic-indic", "iban", arabicIndic(gb), false, 0},
        {"iban non-latin letter", "iban", QString::fromUtf8("GB82 W\u00C9ST 1234 5698 7654 32"),
         false, 3},
        {"iban non-latin letter, upper only", "iban",
         QString::fromUtf8("GB82 W\u00C9ST 1234 5698 7654 32"), true, 3},
        {"asin valid", "asin", "B00EXAMPLE", false, 0},
        {"asin with space", "asin", "B00EX AMPLE", false, 0},
        {"asin lower, upper only", "asin", "b00example", true, 2},
        {"asin lower", "asin", "b00example", false, 0},
        {"asin nine", "asin", "B00EXAMPL", false, 1},
        {"asin hyphen", "asin", "B00-EXAMPLE", false, 2},
        {"asin non-latin letter", "asin", QString::fromUtf8("B00\u00C9XAMPLE"), false, 2},
    };
    // The cast to QString is needed because Qt Test requires each streamed value to have exactly
    // the type declared for its column.
    for (const Case &c : cases)
        QTest::newRow(c.name) << QString(c.check) << c.text << c.flag << c.expected;
}

void TestIdentifierChecks::checks()
{
    QFETCH(QString, check);
    QFETCH(QString, text);
    QFETCH(bool, flag);
    QFETCH(int, expected);

    // No row expects -1, so a misspelt check name in the table fails instead of passing unnoticed.
    int result = -1;
    if (check == "ean13")
        result = checkEan13(text);
    else if (check == "upca")
        result = checkUpcA(text);
    else if (check == "gtin")
        result = checkGtin(text);
    else if (check == "isbn")
        result = checkIsbn(text);
    else if (check == "iban")
        result = checkIban(text, flag);
    else if (check == "asin")
        result = checkAsin(text, flag);
    QCOMPARE(result, expected);
}

QTEST_GUILESS_MAIN(TestIdentifierChecks)
#include "tst_identifierchecks.moc"
