/*
 * Checks the conversions between cell texts and numbers, booleans, dates and times, the texts
 * written for such values, and the order in which mixed texts sort. Many of these functions take
 * no locale and follow the application's default one, which makes that default a state shared by
 * all tests. It is set to English before each run and switched to German where a test needs the
 * other separators. The faster variants, the cell reader and the list sort, are checked against
 * the plain functions they have to agree with.
 */
#include "data/numbertext.h"

#include <QLocale>
#include <QtTest>

#include <limits>

namespace
{

// Language and territory are both fixed, so the separators do not depend on the machine that runs
// the tests.
QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// German swaps the roles of the separators: the comma is the decimal sign and the point groups
// thousands.
QLocale german()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

} // namespace

// Qt Test calls init and cleanupTestCase by their names and does not count them as tests. The
// other slots often share a name with the function they test, so those calls need a leading :: to
// reach the global function.
class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void textToDouble_data();
    void textToDouble();
    void cellNumberReader_data();
    void cellNumberReader();
    void textToInt_data();
    void textToInt();
    void textToBool_data();
    void textToBool();
    void isPlainNumber_data();
    void isPlainNumber();
    void isNumberCode_data();
    void isNumberCode();
    void doubleText_data();
    void doubleText();
    void otherWriters();
    void textToDate_data();
    void textToDate();
    void textToTime_data();
    void textToTime();
    void valueLessThan_data();
    void valueLessThan();
    void sortValues();
    void dateFormatHelpLines();
};

// Runs before each test function and again before each data row, so a German default set by one
// row cannot leak into the next.
void TestNumberText::init()
{
    QLocale::setDefault(english());
}

void TestNumberText::cleanupTestCase()
{
    QLocale::setDefault(QLocale::system());
}

void TestNumberText::textToDouble_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emptyIsZero");
    QTest::addColumn<bool>("removeCurrency");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    const QLocale en = english();
    QTest::newRow("padded") << en << " 12.5 " << false << false << 12.5 << true;
    // Words for NaN and infinity are refused whatever their case, sign or padding, so a number
    // that was read successfully is finite.
    QTest::newRow("NaN") << en << "NaN" << false << false << 0.0 << false;
    QTest::newRow("Inf") << en << " Inf " << false << false << 0.0 << false;
    QTest::newRow("-INF") << en << "-INF" << false << false << 0.0 << false;
    QTest::newRow("+inf") << en << "+inf" << false << false << 0.0 << false;
    // The value lies beyond the largest double, about 1.8e308, and counts as a failure, not as
    // infinity.
    QTest::newRow("overflow") << en << "1e400" << false << false << 0.0 << false;
    QTest::newRow("empty") << en << "" << false << false << 0.0 << false;
    QTest::newRow("empty is zero") << en << "" << true << false << 0.0 << true;
    QTest::newRow("currency") << en << "$1,234.50" << false << true << 1234.5 << true;
    QTest::newRow("currency kept") << en << "$1,234.50" << false << false << 0.0 << false;
    // Once the currency sign is removed nothing is left, so the text is treated as empty and
    // emptyIsZero decides.
    QTest::newRow("currency alone") << en << QString::fromUtf8("€") << true << true << 0.0 << true;
    QTest::newRow("space after currency")
        << en << QString::fromUtf8("€ 5") << false << true << 5.0 << true;
    // In English the comma only groups thousands, and a group needs three digits. Reading this as
    // 15 would silently change the value.
    QTest::newRow("comma decimal in English") << en << "1,5" << false << false << 0.0 << false;
    QTest::newRow("grouped English") << en << "1,234" << false << false << 1234.0 << true;
    QTest::newRow("German decimal") << german() << "1,5" << false << false << 1.5 << true;
    QTest::newRow("German grouped") << german() << "1.234,5" << false << false << 1234.5 << true;
    QTest::newRow("exponent") << en << "-2.5e3" << false << false << -2500.0 << true;
    QTest::newRow("words") << en << "twelve" << false << false << 0.0 << false;
}

void TestNumberText::textToDouble()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(bool, emptyIsZero);
    QFETCH(bool, removeCurrency);
    QFETCH(double, value);
    QFETCH(bool, ok);
    // Starting from the opposite of the expected flag catches a reader that returns without
    // setting it.
    bool readOk = !ok;
    // For the German rows the default locale is still English at this point, so the call has to
    // use the locale it is given.
    QCOMPARE(textToDoubleInLocale(locale, text, emptyIsZero, removeCurrency, &readOk), value);
    QCOMPARE(readOk, ok);
    // The default-locale form must agree with the explicit one.
    QLocale::setDefault(locale);
    readOk = !ok;
    QCOMPARE(::textToDouble(text, emptyIsZero, removeCurrency, &readOk), value);
    QCOMPARE(readOk, ok);
}

void TestNumberText::cellNumberReader_data()
{
    // There is no column for the expected value: the test takes it from textToDouble at run time.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale en = english();
    // The texts lie around the edge of what a quick digit-by-digit reader can handle: bare signs
    // and points, repeated points, grouping, blanks, exponents, and more digits than a double can
    // hold, where simple accumulation could round differently.
    const QStringList texts{"12",
                            "-0.25",
                            "007",
                            "1.",
                            ".5",
                            "-",
                            "-.5",
                            "1.2.3",
                            "1,000",
                            " 3",
                            "3 ",
                            "$4",
                            "1e3",
                            "",
                            "nan",
                            "x1",
                            "+2",
                            "0.1",
                            "123456789012345678901234567",
                            "9.99999999999999999999999"};
    for (const QString &text : texts)
        QTest::newRow(qPrintable("en " + text)) << en << text;
    // The quick path stands aside where the locale reads these texts otherwise.
    for (const char *text : {"1.5", "1,5", "-2"})
        QTest::newRow(qPrintable(QStringLiteral("de %1").arg(QLatin1String(text))))
            << german() << QString::fromLatin1(text);
}

void TestNumberText::cellNumberReader()
{
    // Every text reads as textToDouble reads it (empty refused, currency removed).
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    // The reader is created after the default locale is set, so it and textToDouble work under the
    // same locale.
    const CellNumberReader reader;
    bool expectedOk = false;
    const double expected = ::textToDouble(text, false, true, &expectedOk);
    bool ok = !expectedOk;
    QCOMPARE(reader.read(text, &ok), expected);
    QCOMPARE(ok, expectedOk);
}

void TestNumberText::textToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("removeCurrency");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("ok");
    // Decimals are accepted as long as they are all zero. A text such as 7.01 is refused and not
    // rounded.
    QTest::newRow("zero decimals") << "7.000" << false << qint64(7) << true;
    QTest::newRow("bare point") << "12." << false << qint64(12) << true;
    QTest::newRow("real decimals") << "7.01" << false << qint64(0) << false;
    QTest::newRow("nan") << "nan" << false << qint64(0) << false;
    QTest::newRow("pound") << QString::fromUtf8("£3") << true << qint64(3) << true;
    QTest::newRow("grouped") << " 1,234 " << false << qint64(1234) << true;
    QTest::newRow("negative") << "-42" << false << qint64(-42) << true;
    QTest::newRow("beyond 32 bits") << "5000000000" << false << qint64(5000000000LL) << true;
}

void TestNumberText::textToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, removeCurrency);
    QFETCH(qint64, value);
    QFETCH(bool, ok);
    bool readOk = !ok;
    QCOMPARE(textToLongLong(text, false, removeCurrency, &readOk), value);
    QCOMPARE(readOk, ok);
    // The round trip through int shows whether the value fits: 5000000000 comes back as 705032704
    // and so does not. The narrow reader then has to fail where the wide one succeeds.
    const bool fitsInt = value == qint64(int(value));
    readOk = !ok;
    const int small = ::textToInt(text, false, removeCurrency, &readOk);
    QCOMPARE(readOk, ok && fitsInt);
    // When the value does not fit, only the failure is checked and the returned number is left
    // open. Refused texts expect 0, which fits, so for them the number is compared too.
    if (fitsInt)
        QCOMPARE(qint64(small), value);
}

void TestNumberText::textToBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowNumbers");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("TRUE padded") << " TRUE " << false << true << true;
    QTest::newRow("false") << "False" << false << false << true;
    QTest::newRow("zero with numbers") << "0" << true << false << true;
    // With numbers allowed, any value other than zero counts as true, not just 1.
    QTest::newRow("2.5 with numbers") << "2.5" << true << true << true;
    QTest::newRow("zero without numbers") << "0" << false << false << false;
    QTest::newRow("yes") << "yes" << true << false << false;
    QTest::newRow("nan with numbers") << "nan" << true << false << false;
    QTest::newRow("empty") << "" << true << false << false;
}

void TestNumberText::textToBool()
{
    QFETCH(QString, text);
    QFETCH(bool, allowNumbers);
    QFETCH(bool, value);
    QFETCH(bool, ok);
    // The outcome must not depend on this argument in these rows, not even for the empty text,
    // which is refused both ways.
    for (bool rejectEmpty : {false, true}) {
        bool readOk = !ok;
        QCOMPARE(::textToBool(text, rejectEmpty, allowNumbers, &readOk), value);
        QCOMPARE(readOk, ok);
    }
}

void TestNumberText::isPlainNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    // Blanks around the number aside, the rows follow the grammar of a JSON number: a minus but no
    // plus, no extra leading zeros, and digits on both sides of a decimal point.
    QTest::newRow("exponent") << "-0.5e10" << true;
    QTest::newRow("padded") << " 12 " << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("leading zero") << "01" << false;
    QTest::newRow("negative leading zero") << "-007.5" << false;
    QTest::newRow("zero exponent") << "0e5" << true;
    // Only the form is judged, so more digits than a double can keep are still a plain number.
    QTest::newRow("20 digits") << "12345678901234567890" << true;
    QTest::newRow("plus") << "+1" << false;
    QTest::newRow("bare point") << "1." << false;
    QTest::newRow("no integer part") << ".5" << false;
    QTest::newRow("comma") << "1,5" << false;
    QTest::newRow("empty") << "" << false;
}

void TestNumberText::isPlainNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QCOMPARE(::isPlainNumber(text), plain);
}

void TestNumberText::isNumberCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxDigits");
    QTest::addColumn<bool>("code");
    // A number code is a text of digits that would lose something if it were stored as a number:
    // 0012 would become 12. A maxDigits of 0 switches the digit limit off, leaving the leading
    // zeros as the only sign.
    QTest::newRow("postcode") << "0012" << 0 << true;
    QTest::newRow("negative, padded") << " -007 " << 0 << true;
    QTest::newRow("zeros") << "00" << 0 << true;
    // A single zero before a decimal sign is normal notation and not a leading zero. The same
    // holds for a zero standing alone.
    QTest::newRow("zero before a point") << "0.5" << 0 << false;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("zero before a decimal comma") << "0,5" << 0 << false;
    QTest::newRow("leading zero, digits unlimited") << "0012" << 15 << true;
    // A double keeps 15 significant decimal digits reliably, so a longer whole number would come
    // back altered and is treated as a code.
    QTest::newRow("20-digit id") << "12345678901234567890" << 15 << true;
    QTest::newRow("20-digit id, digits unlimited") << "12345678901234567890" << 0 << false;
    QTest::newRow("16 digits") << "1234567890123456" << 15 << true;
    QTest::newRow("15 digits") << "123456789012345" << 15 << false;
    // The digit limit is for whole numbers. A decimal point or an exponent marks an ordinary
    // number, for which lost digits are acceptable, even when 17 digits stand before the point.
    QTest::newRow("16 digits in a fraction") << "0.1234567890123456" << 15 << false;
    QTest::newRow("17 digits in a fraction") << "0.30000000000000004" << 15 << false;
    QTest::newRow("17 digits with an exponent") << "3.0000000000000004e-1" << 15 << false;
    QTest::newRow("17 digits before a point") << "12345678901234567.5" << 15 << false;
    // The zero comes after the point here, so it is no leading zero.
    QTest::newRow("point first") << ".05" << 0 << false;
    QTest::newRow("signed point first") << "-.5" << 0 << false;
    QTest::newRow("point first, digits limited") << ".0500" << 15 << false;
    QTest::newRow("zeros before a point") << "00.5" << 0 << true;
    QTest::newRow("signed zeros before a point") << "-00.5" << 15 << true;
    QTest::newRow("15 digits after zeros") << "0.000123456789012345" << 15 << false;
    // Only the 1 and the 2 count as significant digits, because the zeros after them survive in a
    // double.
    QTest::newRow("trailing zeros do not count") << "1200000000000000000000" << 15 << false;
    // Group separators are skipped when counting, which leaves 16 digits, one more than the limit.
    QTest::newRow("16 digits between group separators") << "1,234,567,890,123,456" << 15 << true;
    QTest::newRow("exponent digits do not count") << "1.23456789012345e100" << 15 << false;
}

void TestNumberText::isNumberCode()
{
    QFETCH(QString, text);
    QFETCH(int, maxDigits);
    QFETCH(bool, code);
    QCOMPARE(::isNumberCode(text, maxDigits), code);
}

void TestNumberText::doubleText_data()
{
    // Decimals of -1 let the function choose how many to write. The trim flag removes zeros at the
    // end of the decimals.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("text");
    const QLocale en = english();
    const double inf = std::numeric_limits<double>::infinity();
    // The sum is stored as 0.30000000000000004, and writing 15 significant digits brings back 0.3.
    QTest::newRow("0.1+0.2") << en << 0.1 + 0.2 << false << -1 << true << "0.3";
    QTest::newRow("grouped") << en << 1234567.891 << true << 2 << false << "1,234,567.89";
    QTest::newRow("ungrouped") << en << 1234567.891 << false << 2 << false << "1234567.89";
    // Rounded to two decimals nothing but zero is left, so the minus sign has to go as well. The
    // next row asks the same without trimming.
    QTest::newRow("no minus zero") << en << -0.0001 << false << 2 << true << "0";
    QTest::newRow("minus zero untrimmed") << en << -0.0001 << false << 2 << false << "0.00";
    // Both infinities are written as NaN, the same text as for a value that is not a number.
    QTest::newRow("infinity") << en << inf << false << -1 << true << "NaN";
    QTest::newRow("minus infinity") << en << -inf << false << -1 << true << "NaN";
    QTest::newRow("nan") << en << std::numeric_limits<double>::quiet_NaN() << false << -1 << true
                         << "NaN";
    QTest::newRow("fixed decimals") << en << 5.0 << false << 3 << false << "5.000";
    // Trimming 3.000 takes the zeros and then the point, which would otherwise be left at the end.
    QTest::newRow("trailing point dropped") << en << 3.0 << false << 3 << true << "3";
    QTest::newRow("half") << en << 2.5 << false << 5 << true << "2.5";
    QTest::newRow("zero") << en << 0.0 << false << -1 << true << "0";
    QTest::newRow("big") << en << 1e20 << false << -1 << true << "100000000000000000000";
    // Trimming may only touch zeros behind the decimal point, or 1000 would shrink to 1.
    QTest::newRow("integer keeps zeros") << en << 1000.0 << false << -1 << true << "1000";
    // Automatic decimals keep 15 significant digits, so tiny values never collapse to 0.
    QTest::newRow("tiny") << en << 1e-20 << false << -1 << true << "0.00000000000000000001";
    QTest::newRow("tiny negative")
        << en << -1e-20 << false << -1 << true << "-0.00000000000000000001";
    // The leading zeros do not count towards the 15 digits, so this value needs 21 decimals to
    // keep them all.
    QTest::newRow("small significant")
        << en << 1.23456789012345e-7 << false << -1 << true << "0.000000123456789012345";
    QTest::newRow("German") << german() << 1234.5 << true << 1 << false << "1.234,5";
    QTest::newRow("German ungrouped") << german() << -1234.5 << false << -1 << true << "-1234,5";
}

void TestNumberText::doubleText()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(bool, grouping);
    QFETCH(int, decimals);
    QFETCH(bool, trim);
    QFETCH(QString, text);
    // The writer takes no locale argument, so the row's locale has to become the default before
    // the call.
    QLocale::setDefault(locale);
    QCOMPARE(::doubleText(value, grouping, decimals, trim), text);
}

void TestNumberText::otherWriters()
{
    // The values are joined by commas without blanks, and small ones are written out without an
    // exponent.
    QCOMPARE(doubleListText({1, 2.5, 1e-7}), QStringLiteral("1,2.5,0.0000001"));
    QCOMPARE(percentText(0.256, 0.1, 1, true), QStringLiteral("25.6%"));
    // The ratio 0.0001 is 0.01 percent, below the second argument of 0.1. That limit is therefore
    // given in percent, while the value is a ratio.
    QCOMPARE(percentText(0.0001, 0.1, 1, true), QStringLiteral("<0.1%"));
    // The argument is in milliseconds, and zero is shown as less than the smallest unit, one
    // thousandth of a second.
    QCOMPARE(elapsedText(1500), QStringLiteral("1.5 second(s)"));
    QCOMPARE(elapsedText(0), QStringLiteral("<0.001 second(s)"));
    QCOMPARE(intText(1234567, false), QStringLiteral("1234567"));
    QCOMPARE(intText(-1234567, true), QStringLiteral("-1,234,567"));
    QCOMPARE(boolText(true), QStringLiteral("true"));
    QCOMPARE(dateText(QDate(2024, 3, 9), QStringLiteral("dd MMM yyyy")),
             QStringLiteral("09 Mar 2024"));
    // From here on the German default applies, so checks that expect English separators belong
    // above this line.
    QLocale::setDefault(german());
    QCOMPARE(localeDecimalPoint(), QLatin1Char(','));
    // Without grouping only the sign and the digits are written, whatever the locale.
    QCOMPARE(intText(-1234567, false), QStringLiteral("-1234567"));
}

void TestNumberText::textToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("date");
    QTest::newRow("padded") << " 02.01.2024 "
                            << "dd.MM.yyyy" << QDate(2024, 1, 2);
    QTest::newRow("no match") << "2024-01-02"
                              << "dd.MM.yyyy" << QDate();
    QTest::newRow("two digits 24") << "1/2/24"
                                   << "d/M/yy" << QDate(2024, 2, 1);
    QTest::newRow("two digits 00") << "1/2/00"
                                   << "d/M/yy" << QDate(2000, 2, 1);
    // This row and the next fix where the century changes: two-digit years up to 29 fall in the
    // 2000s, and 30 to 99 in the 1900s.
    QTest::newRow("two digits 29") << "1/2/29"
                                   << "d/M/yy" << QDate(2029, 2, 1);
    QTest::newRow("two digits 30") << "1/2/30"
                                   << "d/M/yy" << QDate(1930, 2, 1);
    QTest::newRow("two digits 99") << "1/2/99"
                                   << "d/M/yy" << QDate(1999, 2, 1);
    // Qt's date parser places two-digit years in the 1900s by default, and 1900 was no leap year.
    // Moving the century after parsing would therefore come too late for this date, which exists
    // only in 2000.
    QTest::newRow("leap day of 2000") << "29/2/00"
                                      << "d/M/yy" << QDate(2000, 2, 29);
    // This and the next rows repeat the leap day with padding, other field orders and no
    // separators, so a solution that expects the year at a fixed place in the text fails.
    QTest::newRow("leap day of 2000, padded") << " 29/02/00 "
                                              << "dd/MM/yy" << QDate(2000, 2, 29);
    QTest::newRow("leap day of 2000, month first") << "02-29-00"
                                                   << "MM-dd-yy" << QDate(2000, 2, 29);
    QTest::newRow("leap day of 2000, no separators") << "290200"
                                                     << "ddMMyy" << QDate(2000, 2, 29);
    QTest::newRow("leap day of 2000, year first") << "00/2/29"
                                                  << "yy/M/d" << QDate(2000, 2, 29);
    QTest::newRow("leap day of 2004") << "29/2/04"
                                      << "d/M/yy" << QDate(2004, 2, 29);
    QTest::newRow("no leap day in 2001") << "29/2/01"
                                         << "d/M/yy" << QDate();
    QTest::newRow("no 30 February in 2000") << "30/2/00"
                                            << "d/M/yy" << QDate();
    // Four digits state the century, so the year must not be moved to 2000 and the date stays
    // invalid.
    QTest::newRow("leap day of 1900 in four digits") << "29/2/1900"
                                                     << "d/M/yyyy" << QDate();
    QTest::newRow("four digits 1924") << "1/2/1924"
                                      << "d/M/yyyy" << QDate(1924, 2, 1);
    // The quoted yy is literal text and not a two-digit year, so 1924 must not become 2024. The
    // day and month are missing from the format and default to 1.
    QTest::newRow("quoted yy") << "yy 1924"
                               << "'yy' yyyy" << QDate(1924, 1, 1);
}

void TestNumberText::textToDate()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QDate, date);
    QCOMPARE(::textToDate(text, format), date);
}

void TestNumberText::textToTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::newRow("hours and minutes") << "9:5" << QTime(9, 5);
    QTest::newRow("with seconds") << " 9:05:30 " << QTime(9, 5, 30);
    // An impossible hour yields an invalid time and does not wrap around to the next day.
    QTest::newRow("hour 25") << "25:00" << QTime();
    QTest::newRow("words") << "noon" << QTime();
}

void TestNumberText::textToTime()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(::textToTime(text), time);
}

void TestNumberText::valueLessThan_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    // Compared as texts, 10 would come before 9, so this row passes only if both are read as
    // numbers.
    QTest::newRow("numbers") << ""
                             << "9"
                             << "10" << true;
    QTest::newRow("numbers reversed") << ""
                                      << "10"
                                      << "9" << false;
    QTest::newRow("number and text") << ""
                                     << "10"
                                     << "a" << true;
    // The values are equal as numbers, so the texts decide: 1 is the beginning of 1.0 and comes
    // first. Different texts thus never compare as equal here.
    QTest::newRow("equal values fall to text") << ""
                                               << "1.0"
                                               << "1" << false;
    QTest::newRow("equal values fall to text reversed") << ""
                                                        << "1"
                                                        << "1.0" << true;
    // As dates, 2 January precedes 1 February. As texts the order is reversed, which is what the
    // rows without a format expect.
    QTest::newRow("dates") << "dd.MM.yyyy"
                           << "02.01.2024"
                           << "01.02.2024" << true;
    QTest::newRow("dates without format") << ""
                                          << "02.01.2024"
                                          << "01.02.2024" << false;
    QTest::newRow("same text") << ""
                               << "x"
                               << "x" << false;
    // Capitals come before small letters because the character codes are compared, 66 for B and 97
    // for a.
    QTest::newRow("case sensitive") << ""
                                    << "B"
                                    << "a" << true;
}

void TestNumberText::valueLessThan()
{
    QFETCH(QString, format);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(::valueLessThan(format, a, b), less);
}

void TestNumberText::sortValues()
{
    QStringList values{"10", "b", "9", "a", "1.5", "-3"};
    ::sortValues(values, QString());
    QCOMPARE(values, (QStringList{"-3", "1.5", "9", "10", "a", "b"}));

    // A list on which the comparison is not transitive: the sort must still finish and keep
    // every element.
    QStringList mixed;
    // Numbers compare by value but a number and a word as texts, which gives a circle: 2 is less
    // than 10, 10 less than 1a, and 1a less than 2. On such input std::sort has undefined
    // behaviour.
    for (int i = 0; i < 200; ++i)
        mixed << QString::number(i % 17) << QStringLiteral("%1a").arg(i % 13);
    QStringList expected = mixed;
    ::sortValues(mixed, QString());
    // No particular order is demanded of the mixed list. Both lists are sorted by plain text
    // merely to show that no element was lost or doubled.
    std::sort(expected.begin(), expected.end());
    QStringList sorted = mixed;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, expected);

    // Reading each text once orders exactly as comparing the texts pair by pair: numbers,
    // equal numbers in other forms, dates, texts that are both, mixed together.
    QStringList dates;
    for (int i = 0; i < 150; ++i) {
        // Since 61 is prime, multiplying by 37 visits all 61 remainders in scrambled order. The
        // 150 rounds go through them more than twice, so duplicates occur as well.
        const int k = (i * 37) % 61;
        // Each round adds a number, a number written with .0, a date, a word and an empty text,
        // 750 entries in total.
        dates << QString::number(k % 12) << QStringLiteral("%1.0").arg(k % 7)
              << QStringLiteral("%1.%2.2024")
                     .arg(1 + k % 28, 2, 10, QLatin1Char('0'))
                     .arg(1 + k % 12, 2, 10, QLatin1Char('0'))
              << QStringLiteral("x%1").arg(k % 5) << QString();
    }
    const QString format = QStringLiteral("dd.MM.yyyy");
    QStringList reference = dates;
    // Builds the expected order with a merge sort that asks valueLessThan for each decision:
    // sorted runs of 1, 2, 4 and more entries are merged until one run covers the list.
    for (int width = 1; width < reference.size(); width *= 2) {
        QStringList merged;
        for (int left = 0; left < reference.size(); left += 2 * width) {
            int i = left;
            // The limits are capped at the list size, because the last run of a pass can be short
            // or have no partner.
            int j = std::min(left + width, int(reference.size()));
            const int middle = j;
            const int right = std::min(left + 2 * width, int(reference.size()));
            // The right entry is taken only when it is strictly less, so equal entries keep their
            // order and the merge is stable.
            while (i < middle && j < right)
                merged << (::valueLessThan(format, reference.at(j), reference.at(i))
                               ? reference.at(j++)
                               : reference.at(i++));
            // After the main loop at most one of the two runs still has entries, and these are
            // already in order.
            while (i < middle)
                merged << reference.at(i++);
            while (j < right)
                merged << reference.at(j++);
        }
        reference = merged;
    }
    ::sortValues(dates, format);
    QCOMPARE(dates, reference);
}

void TestNumberText::dateFormatHelpLines()
{
    const QStringList lines = ::dateFormatHelpLines();
    // The count and the fixed positions below pin the order of the help lines, so adding a date
    // code means adjusting these indexes.
    QCOMPARE(lines.size(), 12);
    QVERIFY(lines.first().startsWith(QStringLiteral("Where, for ")));
    QCOMPARE(lines.at(1), QStringLiteral("d=1"));
    QCOMPARE(lines.at(6), QStringLiteral("MM=02"));
    QCOMPARE(lines.last(), QStringLiteral("Case is important."));
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
