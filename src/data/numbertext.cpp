/*
 * Turns texts into numbers, dates, times and booleans, formats values back into text, and orders
 * texts by the value they hold. Doubles are read by textToDoubleInLocale, which refuses infinities
 * and NaN; CellNumberReader puts a shorter route in front of it for simple texts, and integers go
 * through textToInteger. Dates go through textToDate, which moves two-digit years into the window
 * 1930 to 2029. Sorting reads the texts into PreparedValues and merges indexes, and its comparison
 * must keep giving the same answers as valueLessThan.
 */
#include "data/numbertext.h"
#include "data/valueorder.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace
{

bool isRefusedNumberWord(const QString &trimmed)
{
    return trimmed.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0 ||
           trimmed.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0 ||
           trimmed.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0;
}

void setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

// True when the format holds a two-digit year: a run of exactly two 'y' outside quotes.
bool hasTwoDigitYear(const QString &format)
{
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c != QLatin1Char('y'))
            continue;
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == QLatin1Char('y'))
            ++run;
        if (run == 2)
            return true;
        // The whole run is skipped; otherwise the last two letters of "yyyy" would be counted as a
        // run of two.
        i += run - 1;
    }
    return false;
}

// The format with its two-digit year (a run of exactly two 'y' outside quotes) as "yyyy".
QString withFourDigitYear(const QString &format)
{
    QString result;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('y')) {
            result.append(c);
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == QLatin1Char('y'))
            ++run;
        result.append(QString(run == 2 ? 4 : run, QLatin1Char('y')));
        i += run - 1;
    }
    return result;
}

// 29 February 2000 when the text is that day written with a two-digit year, else a null date.
// Qt reads "00" as 1900, which has no leap day, so such a text fails there; it is read again
// with "20" put before each pair of digits in turn and the year written in four.
QDate leapDayOf2000(const QString &text, const QString &format)
{
    if (text.size() > 64)
        return QDate();
    const QString fourDigits = withFourDigitYear(format);
    for (int i = 0; i + 1 < text.size(); ++i) {
        // For "29.02.00" with "dd.MM.yy" only the pair at index 6 qualifies, and "29.02.2000" is
        // then read as "dd.MM.yyyy".
        if (text.at(i) != QLatin1Char('0') || text.at(i + 1) != QLatin1Char('0'))
            continue;
        const QDate date =
            QDate::fromString(text.left(i) + QLatin1String("20") + text.mid(i), fourDigits);
        // Only this one day is accepted, so a "20" put before zeros elsewhere in the text cannot
        // bring in some other date.
        if (date == QDate(2000, 2, 29))
            return date;
    }
    return QDate();
}

QString removeGroupSeparators(QString text, const QLocale &locale)
{
    const QChar group = locale.groupSeparator();
    if (!group.isNull())
        text.remove(group);
    return text;
}

// Shared by textToInt and textToLongLong; convert is the QLocale call for the type, and it reports
// failure for a text that is no integer or is out of range. A failure gives 0.
template <typename Integer, typename Convert>
Integer textToInteger(const QString &text, bool emptyIsZero, bool removeCurrency, bool *ok,
                      Convert convert)
{
    QString value = text.trimmed();
    if (value.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0) {
        setOk(ok, false);
        return 0;
    }
    if (removeCurrency)
        removeCurrencySymbols(value);
    // This test comes after the currency symbols are gone, so "$" alone counts as empty too. When
    // emptyIsZero is false an empty text fails in convert.
    if (emptyIsZero && value.isEmpty()) {
        setOk(ok, true);
        return 0;
    }
    const QLocale locale;
    // A fraction of zeros is cut off because the integer conversion takes no decimal point. With
    // "." as the point, "12.00" and "12." become "12", while "12.50" stays whole and fails instead
    // of being rounded.
    const int point = value.lastIndexOf(locale.decimalPoint());
    if (point >= 0) {
        bool zerosOnly = true;
        for (int i = point + 1; i < value.size() && zerosOnly; ++i)
            zerosOnly = value.at(i) == QLatin1Char('0');
        if (zerosOnly)
            value.truncate(point);
    }
    bool converted = false;
    const Integer result = convert(locale, value, &converted);
    setOk(ok, converted);
    return converted ? result : 0;
}

} // namespace

double textToDouble(const QString &text, bool emptyIsZero, bool removeCurrency, bool *ok)
{
    return textToDoubleInLocale(QLocale(), text, emptyIsZero, removeCurrency, ok);
}

double textToDoubleInLocale(const QLocale &locale, const QString &text, bool emptyIsZero,
                            bool removeCurrency, bool *ok)
{
    QString value = text.trimmed();
    if (isRefusedNumberWord(value)) {
        setOk(ok, false);
        return 0;
    }
    if (removeCurrency)
        removeCurrencySymbols(value);
    if (emptyIsZero && value.isEmpty()) {
        setOk(ok, true);
        return 0;
    }
    bool converted = false;
    const double result = locale.toDouble(value, &converted);
    // The locale also accepts "+inf" and returns infinity for overflow: never a number here.
    if (!converted || !std::isfinite(result)) {
        setOk(ok, false);
        return 0;
    }
    setOk(ok, true);
    return result;
}

CellNumberReader::CellNumberReader()
{
    // std::from_chars in read() knows only '.', '-' and ASCII digits, so the short route is open
    // only where the default locale writes numbers the same way. The locale is looked at here,
    // when the reader is made.
    const QLocale locale;
    m_plainDecimals = locale.decimalPoint() == QLatin1Char('.') &&
                      locale.negativeSign() == QLatin1Char('-') &&
                      locale.zeroDigit() == QLatin1Char('0');
}

double CellNumberReader::read(const QString &text, bool *ok) const
{
    // Plain: an optional minus, digits, and optionally a point with digits; at most 30
    // characters. Everything else (blanks, signs, groups, exponents) takes the full path.
    const int length = text.size();
    if (m_plainDecimals && length > 0 && length <= 30) {
        char buffer[32];
        int i = 0;
        if (text.at(0) == QLatin1Char('-'))
            buffer[i++] = '-';
        const int firstDigit = i;
        int point = -1;
        bool plain = true;
        for (; i < length; ++i) {
            const ushort c = text.at(i).unicode();
            if (c >= '0' && c <= '9') {
                buffer[i] = char(c);
            } else if (c == '.' && point < 0) {
                point = i;
                buffer[i] = '.';
            } else {
                plain = false;
                break;
            }
        }
        // Refuses "-" (no digits), "-.5" (point first) and "5." (point last); textToDouble then
        // decides on them.
        plain = plain && i > firstDigit && point != firstDigit && point != length - 1;
        if (plain) {
            double value = 0;
            const auto result = std::from_chars(buffer, buffer + length, value);
            if (result.ec == std::errc() && result.ptr == buffer + length && std::isfinite(value)) {
                if (ok)
                    *ok = true;
                return value;
            }
        }
    }
    // Currency symbols are dropped here, and an empty text is a failure, not 0.
    return textToDouble(text, false, true, ok);
}

QList<double> textsToDoubles(const QStringList &texts, bool emptyIsZero, bool removeCurrency)
{
    QList<double> values;
    values.reserve(texts.size());
    for (const QString &text : texts) {
        // A text that is no number is left out without a gap, so the result can be shorter and its
        // indexes need not match those of texts.
        bool ok = false;
        const double value = textToDouble(text, emptyIsZero, removeCurrency, &ok);
        if (ok)
            values.append(value);
    }
    return values;
}

int textToInt(const QString &text, bool emptyIsZero, bool removeCurrency, bool *ok)
{
    return textToInteger<int>(text, emptyIsZero, removeCurrency, ok,
                              [](const QLocale &locale, const QString &value, bool *done) {
                                  return locale.toInt(value, done);
                              });
}

qint64 textToLongLong(const QString &text, bool emptyIsZero, bool removeCurrency, bool *ok)
{
    return textToInteger<qint64>(text, emptyIsZero, removeCurrency, ok,
                                 [](const QLocale &locale, const QString &value, bool *done) {
                                     return qint64(locale.toLongLong(value, done));
                                 });
}

bool textToBool(const QString &text, bool rejectEmpty, bool allowNumbers, bool *ok)
{
    const QString value = text.trimmed().toLower();
    if (rejectEmpty && value.isEmpty()) {
        setOk(ok, false);
        return false;
    }
    if (value == QLatin1String("true")) {
        setOk(ok, true);
        return true;
    }
    if (value == QLatin1String("false")) {
        setOk(ok, true);
        return false;
    }
    if (allowNumbers) {
        bool isNumber = false;
        // With numbers allowed, "0" is false and other numbers, such as "2" or "-1", are true.
        const double number = textToDouble(value, false, false, &isNumber);
        if (isNumber) {
            setOk(ok, true);
            return number != 0;
        }
    }
    setOk(ok, false);
    return false;
}

void removeCurrencySymbols(QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : qAsConst(text)) {
        if (c.category() != QChar::Symbol_Currency)
            kept.append(c);
    }
    if (kept.size() != text.size())
        text = kept;
}

bool isPlainNumber(const QString &text)
{
    // The point is '.' here whatever the locale, and \d means ASCII digits. "-1.5e3" matches;
    // "+5", ".5" and "1,000" do not. "007" matches too, but isNumberCode then makes the answer
    // false.
    static const QRegularExpression pattern(
        QStringLiteral("^-?\\d+(?:\\.\\d+)?(?:[eE][+-]?\\d+)?$"));
    return pattern.match(text.trimmed()).hasMatch() && !isNumberCode(text);
}

// Tells whether a text of digits would lose something as a number: a leading zero, or digits past
// maxSignificantDigits in an integer. It does not check that the text is a number; other
// characters are skipped. A limit of 0 or less turns the digit test off.
bool isNumberCode(QStringView text, int maxSignificantDigits)
{
    const QStringView trimmed = text.trimmed();
    const qsizetype n = trimmed.size();
    // A point is the locale's decimal point, and "." too unless the locale groups with it.
    const QLocale locale;
    const QChar decimalPoint = locale.decimalPoint();
    const bool fullStopIsPoint = locale.groupSeparator() != QLatin1Char('.');
    bool firstDigit = true;
    bool whole = true; // no point and no exponent: an integer
    int counted = 0;   // digits from the first non-zero one on
    int significant = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = trimmed[i];
        // Digits after the exponent letter are not looked at, so the zero in "1e05" is no leading
        // zero.
        if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
            whole = false;
            break;
        }
        if (c == decimalPoint || (fullStopIsPoint && c == QLatin1Char('.'))) {
            // A number starting with a point (".05") has no integer part to lead with zeros.
            firstDigit = false;
            whole = false;
            continue;
        }
        if (!c.isDigit())
            continue;
        // A zero is a leading one only when a digit follows directly: "007" and "-05" return true,
        // "0" and "0.5" do not.
        const bool zero = c == QLatin1Char('0') || (c.unicode() >= 0x80 && c.digitValue() == 0);
        if (firstDigit && zero && i + 1 < n && trimmed[i + 1].isDigit())
            return true;
        firstDigit = false;
        // Zeros count only once a non-zero digit follows them: "1200" ends with counted 4 but
        // significant 2. With a limit of 15, sixteen non-zero digits make a code, but 1 followed
        // by twenty zeros does not.
        if (counted > 0 || !zero) {
            ++counted;
            if (!zero)
                significant = counted;
        }
    }
    // Digits past the limit are lost only from an integer's text: a number with a point or an
    // exponent reads back as the same double, which is what it says.
    return whole && maxSignificantDigits > 0 && significant > maxSignificantDigits;
}

// With "dd.MM.yy", "05.03.29" is first read as 1929 and becomes 2029, while "05.03.30" stays in
// 1930. A format with "yyyy" is left alone, so a written 1915 stays 1915. The search for "29"
// avoids trying leapDayOf2000 on texts that cannot hold that day.
QDate textToDate(const QString &text, const QString &format)
{
    const QString value = text.trimmed();
    QDate date = QDate::fromString(value, format);
    // Qt reads two-digit years as 1900-1999; use the usual spreadsheet window instead.
    if (date.isValid() && date.year() >= 1900 && date.year() < 1930 && hasTwoDigitYear(format))
        date = date.addYears(100);
    else if (!date.isValid() && value.contains(QLatin1String("29")) && hasTwoDigitYear(format))
        date = leapDayOf2000(value, format);
    return date;
}

QDate textToDateAnyFormat(const QString &text, const QStringList &formats, QString *formatUsed)
{
    for (const QString &format : formats) {
        // The first format that fits wins, so the order of the list settles texts such as
        // "03.04.2020" that fit both day-first and month-first. formatUsed is left untouched when
        // none fits.
        const QDate date = textToDate(text, format);
        if (date.isValid()) {
            if (formatUsed)
                *formatUsed = format;
            return date;
        }
    }
    return QDate();
}

QTime textToTime(const QString &text)
{
    const QString value = text.trimmed();
    // Neither format accepts the other's texts: "14:30" fails here and is read below. A text that
    // fits neither gives an invalid time.
    const QTime time = QTime::fromString(value, QStringLiteral("h:m:s"));
    if (time.isValid())
        return time;
    return QTime::fromString(value, QStringLiteral("h:m"));
}

QChar localeDecimalPoint()
{
    return QLocale().decimalPoint();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString intText(qint64 value, bool keepGrouping)
{
    const QLocale locale;
    const QString text = locale.toString(qlonglong(value));
    return keepGrouping ? text : removeGroupSeparators(text, locale);
}

QString doubleText(double value, bool keepGrouping, int decimals, bool trimZeros)
{
    if (std::isinf(value))
        return QStringLiteral("NaN");
    const QLocale locale;
    if (decimals < 0) {
        const double magnitude = std::fabs(value);
        // Negative decimals ask for about 15 significant digits. 1234.5 has a rounded-up log10 of
        // 4 and gets 15 - 4 = 11 decimals; 0.00012 gets 14 + 4 = 18, which is again 15 digits
        // counted from the 1.
        double digits = std::ceil(std::log10(magnitude));
        if (!std::isfinite(digits))
            digits = 0;
        decimals = int(std::max(0.0, 15.0 - std::max(0.0, digits)));
        // Below 1 the digits before the first significant one would eat into the 15, and a
        // tiny value would print as 0: keep 15 significant digits there instead.
        if (magnitude > 0 && magnitude < 1 && std::isfinite(magnitude))
            decimals = std::max(decimals, 14 - int(std::floor(std::log10(magnitude))));
    }
    QString text = locale.toString(value, 'f', decimals);
    if (text.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NaN");

    const QChar point = locale.decimalPoint();
    // Zeros are cut only behind a decimal point, or "100" would shrink to "1". "2.500" becomes
    // "2.5", and "3.000" becomes "3." and then loses its point.
    if (text.lastIndexOf(point) >= 0) {
        if (trimZeros) {
            int end = text.size();
            while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
                --end;
            text.truncate(end);
        }
        if (!text.isEmpty() && text.at(text.size() - 1) == point)
            text.chop(1);
    }
    if (!keepGrouping)
        text = removeGroupSeparators(text, locale);
    const QString minus = locale.negativeSign();
    // A small negative value can round to zeros: -0.001 with two decimals prints as "-0.00".
    // Reading the text back shows that it is 0, and the minus is dropped.
    if (value < 0 && text.size() >= 2 && text.startsWith(minus)) {
        bool ok = false;
        const double readBack = textToDouble(text, false, false, &ok);
        if (!ok || readBack == 0)
            text.remove(0, minus.size());
    }
    return text;
}

QString doubleListText(const QList<double> &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (double value : values)
        texts << doubleText(value, false, -1, true);
    return texts.join(QLatin1Char(','));
}

QString percentText(double fraction, double minimumPercent, int decimals, bool trimZeros)
{
    const double percent = fraction * 100;
    // With a minimum of 0.1 and one decimal, a fraction of 0.0004 is 0.04 percent and shows as
    // "<0.1%". A percentage equal to the minimum is printed itself.
    if (minimumPercent > percent)
        return QLatin1Char('<') + doubleText(minimumPercent, false, decimals, trimZeros) +
               QLatin1Char('%');
    return doubleText(percent, false, decimals, trimZeros) + QLatin1Char('%');
}

QString elapsedText(qint64 milliseconds)
{
    const QLocale locale;
    // Whole milliseconds cannot tell 0 from less than one, so 0 reads as less than 0.001 seconds;
    // 1500 gives 1.5, written with the locale's decimal point.
    if (milliseconds == 0)
        return QStringLiteral("<%1 second(s)").arg(locale.toString(0.001, 'g', 6));
    return QStringLiteral("%1 second(s)").arg(locale.toString(milliseconds / 1000.0, 'g', 6));
}

QString longDateText(const QDate &date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString dateText(const QDate &date, const QString &format)
{
    return QLocale().toString(date, format);
}

QString longDateTimeText(const QDateTime &dateTime)
{
    return QLocale().toString(dateTime, QLocale::LongFormat);
}

QString currentDateTimeText()
{
    return QDateTime::currentDateTime().toString(Qt::TextDate);
}

QStringList dateFormatHelpLines()
{
    // The first of February has a one-digit day and month, so "d" and "dd" show as 1 and 01, and
    // "M" and "MM" as 2 and 02.
    const QDate example(QDate::currentDate().year(), 2, 1);
    QStringList lines;
    lines << QStringLiteral("Where, for %1:").arg(example.toString(Qt::TextDate));
    const char *const formats[] = {"d",  "dd",  "ddd",  "dddd", "M",
                                   "MM", "MMM", "MMMM", "yy",   "yyyy"};
    for (const char *format : formats) {
        const QString f = QString::fromLatin1(format);
        lines << QStringLiteral("%1=%2").arg(f, example.toString(f));
    }
    lines << QStringLiteral("Case is important.");
    return lines;
}

// Compares as numbers, then as dates, then as text, going on whenever a side does not fit or both
// are equal, so "1" and "1.0" still get a fixed order. Mixed lists can make a circle: 9 < 10 as
// numbers, but "10" < "5x" and "5x" < "9" as texts.
bool valueLessThan(const QString &dateFormat, const QString &a, const QString &b)
{
    bool aIsNumber = false;
    const double aNumber = textToDouble(a, false, false, &aIsNumber);
    if (aIsNumber) {
        bool bIsNumber = false;
        const double bNumber = textToDouble(b, false, false, &bIsNumber);
        if (bIsNumber && aNumber != bNumber)
            return aNumber < bNumber;
    }
    if (!dateFormat.isEmpty()) {
        const QDate aDate = textToDate(a, dateFormat);
        if (aDate.isValid()) {
            const QDate bDate = textToDate(b, dateFormat);
            if (bDate.isValid() && aDate != bDate)
                return aDate < bDate;
        }
    }
    return a < b;
}

namespace
{

// valueLessThan on texts read once: the number of each text up front, its date when a
// comparison first needs it. Gives the same answer as valueLessThan for every pair.
class PreparedValues
{
public:
    // The list is held by reference and must outlive this object unchanged. Without a date format
    // the two date vectors stay empty.
    PreparedValues(const QStringList &values, const QString &dateFormat)
        : m_values(values), m_dateFormat(dateFormat), m_numbers(values.size()),
          m_isNumber(values.size()), m_dates(dateFormat.isEmpty() ? 0 : values.size()),
          m_dateState(dateFormat.isEmpty() ? 0 : values.size(), Unread)
    {
        for (int i = 0; i < values.size(); ++i) {
            bool ok = false;
            m_numbers[i] = textToDouble(values.at(i), false, false, &ok);
            m_isNumber[i] = ok;
        }
    }

    bool lessThan(int a, int b)
    {
        // a and b are indexes into the list. The steps and their order mirror valueLessThan, so a
        // change in one has to be made in the other.
        if (m_isNumber[a] && m_isNumber[b] && m_numbers[a] != m_numbers[b])
            return m_numbers[a] < m_numbers[b];
        // The format test comes first because without a format the date vectors are empty and
        // dateValid would index past them.
        if (!m_dateFormat.isEmpty() && dateValid(a) && dateValid(b) && m_dates[a] != m_dates[b])
            return m_dates[a] < m_dates[b];
        return m_values.at(a) < m_values.at(b);
    }

private:
    enum : char { Unread, Valid, Invalid };

    bool dateValid(int i)
    {
        if (m_dateState[i] == Unread) {
            const QDate date = textToDate(m_values.at(i), m_dateFormat);
            m_dateState[i] = date.isValid() ? Valid : Invalid;
            if (date.isValid())
                m_dates[i] = date.toJulianDay();
        }
        return m_dateState[i] == Valid;
    }

    const QStringList &m_values;
    const QString m_dateFormat;
    std::vector<double> m_numbers;
    std::vector<char> m_isNumber;
    // Julian day numbers, which compare in the same order as the dates; an entry counts only where
    // m_dateState is Valid.
    std::vector<qint64> m_dates;
    std::vector<char> m_dateState;
};

} // namespace

QVector<int> sortedValueOrder(const QStringList &values, const QString &dateFormat)
{
    // valueLessThan is not a strict weak ordering on mixed lists, and std::sort may then
    // read outside the range. A plain merge sort only ever compares elements within bounds.
    const int count = values.size();
    // Holds indexes into values, not texts: item k of the result is the place in values of the
    // text that sorts k-th.
    QVector<int> from(count);
    for (int i = 0; i < count; ++i)
        from[i] = i;
    if (count < 2)
        return from;
    PreparedValues prepared(values, dateFormat);
    QVector<int> to(count);
    for (int width = 1; width < count; width *= 2) {
        for (int left = 0; left < count; left += 2 * width) {
            // Clipping to count handles a short last run: with 5 values and width 2, left 4 gives
            // middle 5 and right 5, and the lone item is just copied.
            const int middle = std::min(left + width, count);
            const int right = std::min(left + 2 * width, count);
            int i = left;
            int j = middle;
            int k = left;
            while (i < middle && j < right) {
                // The right item goes first only when it is strictly less, so equal texts keep
                // their original order.
                if (prepared.lessThan(from[j], from[i]))
                    to[k++] = from[j++];
                else
                    to[k++] = from[i++];
            }
            while (i < middle)
                to[k++] = from[i++];
            while (j < right)
                to[k++] = from[j++];
        }
        from.swap(to);
    }
    return from;
}

void sortValues(QStringList &values, const QString &dateFormat)
{
    if (values.size() < 2)
        return;
    const QVector<int> order = sortedValueOrder(values, dateFormat);
    // A second list is filled, since writing into values would overwrite texts that later indexes
    // still need.
    QStringList sorted;
    sorted.reserve(values.size());
    for (int i : order)
        sorted << values.at(i);
    values = sorted;
}
