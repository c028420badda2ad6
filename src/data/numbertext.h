#pragma once

// Reading and writing numbers, truth values, dates and times in cell text.
//
// Every function without a locale argument uses the process-wide default locale (a
// default-constructed QLocale), which the application sets for the open document. Readers
// report failure through the optional ok flag (written whenever it is given) and return 0,
// false, a null date or an invalid time; writers always produce text.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

// Reading text

// The trimmed text as a double in the default locale. "nan", "inf", "-inf" (any case) and
// any other text giving a non-finite value are refused. With removeCurrency, currency signs
// are removed first; with emptyIsZero an empty text reads as 0 with ok true.
double textToDouble(const QString &text, bool emptyIsZero = false, bool removeCurrency = false,
                    bool *ok = nullptr);
// As textToDouble, in the given locale.
double textToDoubleInLocale(const QLocale &locale, const QString &text, bool emptyIsZero = false,
                            bool removeCurrency = false, bool *ok = nullptr);
// textToDouble(text, false, true) for many cells in one go: the same answers, with a quick
// path for plain decimal texts ("12", "-0.25") while the default locale writes them that way.
// The locale is looked at once, when the reader is made.
class CellNumberReader
{
public:
    CellNumberReader();
    double read(const QString &text, bool *ok) const;

private:
    bool m_plainDecimals = false;
};

// The values of the texts that read as textToDouble reads them, in order; others skipped.
QList<double> textsToDoubles(const QStringList &texts, bool emptyIsZero = false,
                             bool removeCurrency = false);
// The trimmed text as a 32-bit integer in the default locale; a decimal part of zeros only
// ("12.000", "12.") is accepted and dropped, any other decimal part fails.
int textToInt(const QString &text, bool emptyIsZero = false, bool removeCurrency = false,
              bool *ok = nullptr);
// As textToInt, 64-bit.
qint64 textToLongLong(const QString &text, bool emptyIsZero = false, bool removeCurrency = false,
                      bool *ok = nullptr);
// "true"/"false" in any case (trimmed); with allowNumbers also any number (0 is false).
// Anything else, the empty text included, fails.
bool textToBool(const QString &text, bool rejectEmpty = true, bool allowNumbers = false,
                bool *ok = nullptr);
// Removes every character of Unicode category Symbol, currency, in place.
void removeCurrencySymbols(QString &text);
// True when the trimmed text follows the JSON number grammar (locale-independent): digits
// without a leading zero (isNumberCode), an optional minus, fraction and exponent.
bool isPlainNumber(const QString &text);
// True when a number read from the text would not give its digits back, as with codes and
// identifiers written in digits: a zero before another digit at the start of the integer
// part ("0012", "-007", "00.5"; never ".05" or "-.5", which have none), or, with
// maxSignificantDigits above 0, an integer (no point, no exponent) of more significant digits
// than that (from the first to the last non-zero digit: 19 in "12345678901234567890"). A
// number with a point or an exponent reads back as the double it writes, however many digits
// it has ("0.30000000000000004"). A point is the default locale's decimal point, or "." where
// the locale does not group with it. Signs, group separators and other characters are passed
// over; the text is not read as a number, so callers ask it of texts they know to be numbers.
bool isNumberCode(QStringView text, int maxSignificantDigits = 0);
// The trimmed text read with a Qt date format; a null date when it does not match.
// Two-digit years ("yy") read as 2000-2029 for 00-29 and 1930-1999 for 30-99.
QDate textToDate(const QString &text, const QString &format);
// The first valid date the trimmed text gives with the formats in order; the format that
// matched goes to formatUsed (untouched when none matches, which gives a null date).
QDate textToDateAnyFormat(const QString &text, const QStringList &formats,
                          QString *formatUsed = nullptr);
// The trimmed text read as "h:m:s", else "h:m"; an invalid time when neither matches.
QTime textToTime(const QString &text);
// Decimal point of the default locale.
QChar localeDecimalPoint();

// Writing text

// "true" or "false".
QString boolText(bool value);
// The integer in the default locale; group separators removed unless keepGrouping.
QString intText(qint64 value, bool keepGrouping = false);
// The number in the default locale in fixed notation. decimals -1 chooses them
// automatically (15 significant digits; a non-zero value never comes out as "0").
// trimZeros drops trailing zeros; a trailing decimal point is always dropped. Infinity and
// NaN give "NaN"; a value that rounds to zero never keeps a minus sign.
QString doubleText(double value, bool keepGrouping = false, int decimals = -1,
                   bool trimZeros = true);
// Each value as doubleText(value, false, -1, true), joined with ",".
QString doubleListText(const QList<double> &values);
// fraction * 100 as doubleText followed by "%"; "<minimum%" when below minimumPercent.
QString percentText(double fraction, double minimumPercent, int decimals, bool trimZeros);
// "%1 second(s)"; 0 ms gives "<0.001 second(s)".
QString elapsedText(qint64 milliseconds);
// The date in the default locale's long format.
QString longDateText(const QDate &date);
// The date written by the default locale with a Qt date format.
QString dateText(const QDate &date, const QString &format);
// The date-time in the default locale's long format.
QString longDateTimeText(const QDateTime &dateTime);
// The current local date-time in Qt::TextDate form.
QString currentDateTimeText();
// Tool-tip lines explaining date format letters, with 1 February of this year as example.
QStringList dateFormatHelpLines();

// Ordering texts as values

// Numbers by value, then (with a format) dates by day, else texts by QString ordering.
// Different texts never compare equal. Not transitive on mixed lists.
bool valueLessThan(const QString &dateFormat, const QString &a, const QString &b);
// Sorts in place by valueLessThan; safe on mixed lists (the order is then unspecified).
void sortValues(QStringList &values, const QString &dateFormat);
