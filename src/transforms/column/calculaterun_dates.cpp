/*
 * Works out the date, ISO date-time and clock-time cells of a Calculate run, one row at a time.
 * detectDates first settles whether the values are dates and in which formats; readDate then
 * depends on those formats and keeps what it read in one cache per value. The row rules share a
 * contract: they set the cell and return true, or record the failure through fail and return
 * false. Calendar results go back in value 1's format, while conversions to a date or date-time
 * give ISO text.
 */
#include "transforms/column/calculaterun.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transforms/column/transformcalculate.h"

#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstdlib>

namespace
{

const QString DateExpected = QStringLiteral("Error: date expected");
const QString InvalidOperation = QStringLiteral("Error: invalid operation");
const QString IntegerExpected = QStringLiteral("Error: integer expected");
const QString DateTimeExpected = QStringLiteral("Error: ISO datetime expected");
// The column form takes the text, the column name and the row; the short form, for a constant, has
// no name, so its %2 is the row. valueMessage picks between them, so the two forms of a pair must
// keep these places.
const QString NotDateInColumn = QStringLiteral("'%1' is not a valid date in column '%2' at row %3");
const QString NotDate = QStringLiteral("'%1' is not a valid date at row %2");
const QString NotDateTimeInColumn =
    QStringLiteral("'%1' is not a valid ISO datetime in column '%2' at row %3");
const QString NotDateTime = QStringLiteral("'%1' is not a valid ISO datetime at row %2");

// ISO texts hold years 0 to 9999: a move of more than this many milliseconds (about 12700
// years) cannot give one, and stays far from the 64-bit limits of the date-time arithmetic.
const qint64 LargestMoveMSecs = Q_INT64_C(400000000000000);
const qint64 MSecsPerDay = Q_INT64_C(86400000);
// Distinct texts remembered per value; beyond it dates are read each time.
const int DateCacheSize = 100000;

// Surrounding blanks are dropped before reading. A text without a UTC offset is taken as local
// time, so its distance from the epoch depends on the machine's time zone. Text in another form
// gives an invalid date-time, which callers must test for.
QDateTime isoDateTime(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
}

// The width is a minimum: "7" at width 2 becomes "07", and a text already that long comes back
// unchanged.
QString zeroPadded(const QString &text, int width)
{
    QString padded = text;
    while (padded.size() < width)
        padded.prepend(QLatin1Char('0'));
    return padded;
}

// The width is a minimum here too: 5 at width 2 gives "05", while 123 hours stay "123". The plain
// "%1" keeps group separators out of the clock text.
QString plainPadded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The clock text h:m, h:m:s or h:m:s.z in milliseconds; false when it is not one.
bool clockMSecs(const QString &text, qint64 &msecs)
{
    // Hours and minutes are both required, so "90" alone is refused, as is a text with four
    // pieces.
    const QStringList pieces = text.split(QLatin1Char(':'));
    if (pieces.size() != 2 && pieces.size() != 3)
        return false;
    bool ok = false;
    const qint64 h = textToInt(pieces.at(0), false, false, &ok);
    if (!ok)
        return false;
    const qint64 m = textToInt(pieces.at(1), false, false, &ok);
    if (!ok)
        return false;
    qint64 s = 0;
    qint64 z = 0;
    if (pieces.size() == 3) {
        // Seconds may hold one point at most: "1:02:03.4.5" splits into three parts and is
        // refused.
        const QStringList parts = pieces.at(2).split(QLatin1Char('.'));
        if (parts.size() > 2)
            return false;
        s = textToInt(parts.at(0), false, false, &ok);
        if (!ok)
            return false;
        if (parts.size() == 2) {
            // The digits after the point are read as a decimal fraction, not as a count of
            // milliseconds: ".5" means 500 and ".05" means 50.
            const double fraction =
                textToDouble(QStringLiteral("0.") + parts.at(1), false, false, &ok);
            if (!ok)
                return false;
            // Adding a half before the floor rounds to the nearest millisecond. ".9996" rounds to
            // 1000, which the range check below refuses instead of carrying it into the seconds.
            z = qint64(std::floor(fraction * 1000 + 0.5));
        }
    }
    // Hours have no upper limit, because these texts can be durations: "25:00" is accepted as
    // 90000000 milliseconds. Minutes and seconds must stay below 60.
    if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59 || z < 0 || z > 999)
        return false;
    // The caller's variable is written only once all checks have passed. "1:02:03.5" gives 3600000
    // + 120000 + 3000 + 500 = 3723500.
    msecs = h * 3600000 + m * 60000 + s * 1000 + z;
    return true;
}

} // namespace

// A column is judged by its cells through the dataset's guess, a constant by whether one of the
// formats reads it. The found format goes through a local, so the caller's format stays as it was
// when the value is no date.
bool CalculateRun::detectValue(const CalculateValue &value, const QStringList &formats,
                               QString &format) const
{
    if (value.isColumn) {
        QString found;
        if (!m_data.guessDateFormat(value.index, formats, &found, 50))
            return false;
        format = found;
        return true;
    }
    QString found;
    if (!textToDateAnyFormat(value.constant, formats, &found).isValid())
        return false;
    format = found;
    return true;
}

// Value 2 is examined only for a binary operation whose value 1 is a date. When value 1 is not
// one, m_date2 stays false even if value 2 would read as a date.
void CalculateRun::detectDates(const QStringList &dateFormats)
{
    m_date1 = detectValue(m_value1, dateFormats, m_format1);
    if (!m_binary || !m_date1)
        return;
    QStringList formats = dateFormats;
    // Value 1's format goes to the front of the preferences, so that an ambiguous second value
    // such as 03/04/2020 leans towards the same order of day and month.
    formats.prepend(m_format1);
    m_date2 = detectValue(m_value2, formats, m_format2);
}

QDate CalculateRun::readDate(const QString &text, bool second)
{
    // Each value has its own cache because the same text can mean different days in the two
    // formats. The entries hold only while the formats stay as they are, so detectDates must have
    // run before the first read.
    QHash<QString, QDate> &cache = second ? m_dates2 : m_dates1;
    const auto found = cache.constFind(text);
    if (found != cache.constEnd())
        return found.value();
    const QDate date = textToDate(text, second ? m_format2 : m_format1);
    // Invalid dates are stored as well, so a bad text that repeats is not parsed again. Nothing is
    // evicted: once the cache is full, the texts already in it are still served from it.
    if (cache.size() < DateCacheSize)
        cache.insert(text, date);
    return date;
}

// The result is always false, so a rule can record the failure and leave in one return statement.
bool CalculateRun::dateExpected(const QString &text, const CalculateValue &value, int row,
                                QString &cell)
{
    fail(cell, DateExpected, valueMessage(value, NotDateInColumn, NotDate, text, row));
    return false;
}

// With two dates this compares or subtracts them; with a date in value 1 only, text2 is read as a
// whole number of days to move by.
bool CalculateRun::dateArithmetic(const QString &text1, const QString &text2, int row,
                                  QString &cell)
{
    const QDate d1 = readDate(text1, false);
    if (m_date2) {
        const QDate d2 = readDate(text2, true);
        // Both dates are checked before leaving, so a row with two bad texts reports both. It then
        // records two failed checks, and the error count can exceed the number of failed rows.
        if (!d1.isValid())
            dateExpected(text1, m_value1, row, cell);
        if (!d2.isValid())
            dateExpected(text2, m_value2, row, cell);
        if (!d1.isValid() || !d2.isValid())
            return false;
        switch (m_operation) {
        case CalcSubtract:
            // daysTo counts from value 2 to value 1, which gives value 1 minus value 2: 2024-03-01
            // minus 2024-02-28 is 2, and the reverse is -2.
            cell = intText(d2.daysTo(d1));
            return true;
        case CalcMaximum:
            // The winner is written in value 1's format even when it comes from value 2, so the
            // new column keeps a single format.
            cell = dateText(d1 < d2 ? d2 : d1, m_format1);
            return true;
        case CalcMinimum:
            cell = dateText(d2 < d1 ? d2 : d1, m_format1);
            return true;
        default:
            fail(cell, InvalidOperation,
                 QStringLiteral("Operation not valid on 2 dates at row %1").arg(row + 1));
            return false;
        }
    }
    if (!d1.isValid())
        return dateExpected(text1, m_value1, row, cell);
    if (m_operation == CalcAdd || m_operation == CalcSubtract) {
        bool ok = false;
        const qint64 days = textToLongLong(text2, false, false, &ok);
        if (!ok) {
            fail(cell, IntegerExpected,
                 valueMessage(m_value2,
                              QStringLiteral("'%1' is not an integer in column '%2' at row %3"),
                              QStringLiteral("'%1' is not an integer at row %2"), text2, row));
            return false;
        }
        // A count of days past any date's reach gives no date: an overflow, never an empty cell.
        // (Dates span fewer than 2e12 days, so a larger count is left out of the sum.)
        const bool reachable = days > -2000000000000LL && days < 2000000000000LL;
        // Subtraction is done by negating the count. The range test comes first, which also keeps
        // the smallest 64-bit number, whose negation would overflow, away from the minus sign.
        const QDate moved = reachable ? d1.addDays(m_operation == CalcAdd ? days : -days) : QDate();
        if (!moved.isValid()) {
            fail(cell, QStringLiteral("Error: overflow"),
                 QStringLiteral("Overflow at row %1").arg(row + 1));
            return false;
        }
        cell = dateText(moved, m_format1);
        return true;
    }
    // The row is turned into text so that name and row can be filled in by one arg call; a column
    // name that itself holds "%2" then stays as it is.
    const QString rowText = QString::number(row + 1);
    fail(cell, InvalidOperation,
         m_value1.isColumn
             ? QStringLiteral("Operation not valid on a date in column '%1' at row %2")
                   .arg(m_value1.columnName, rowText)
             : QStringLiteral("Operation not valid on a date at row %1").arg(rowText));
    return false;
}

// Moves an ISO date-time by a whole count of the operation's unit. The first switch settles the
// unit's name and the largest count allowed, the second does the move, and a refused count and an
// unusable result end in the same failure.
bool CalculateRun::dateTimeAddition(const QString &text1, const QString &text2, int row,
                                    QString &cell)
{
    const QDateTime start = isoDateTime(text1);
    if (!start.isValid()) {
        fail(cell, DateTimeExpected,
             valueMessage(m_value1, NotDateTimeInColumn, NotDateTime, text1, row));
        return false;
    }
    bool ok = false;
    const qint64 n = textToLongLong(text2, false, false, &ok);
    if (!ok) {
        fail(cell, IntegerExpected,
             valueMessage(m_value2,
                          QStringLiteral("'%1' is not an integer in column '%2' at row %3"),
                          QStringLiteral("'%1' is not an integer at row %2"), text2, row));
        return false;
    }

    QString unit;
    qint64 unitMSecs = 0; // 0 for calendar units
    qint64 largest = 0;   // the largest count that can still give an ISO year
    switch (m_operation) {
    case CalcDateTimeAddMSecs:
        unit = QStringLiteral("millisecond(s)");
        unitMSecs = 1;
        break;
    case CalcDateTimeAddSecs:
        unit = QStringLiteral("second(s)");
        unitMSecs = 1000;
        break;
    case CalcDateTimeAddHours:
        unit = QStringLiteral("hour(s)");
        unitMSecs = 3600000;
        break;
    case CalcDateTimeAddDays:
        unit = QStringLiteral("day(s)");
        unitMSecs = MSecsPerDay;
        break;
    case CalcDateTimeAddMonths:
        unit = QStringLiteral("month(s)");
        // This is the 20000 years of the year branch expressed in months: 240000.
        largest = 12 * 20000;
        break;
    default:
        unit = QStringLiteral("year(s)");
        largest = 20000;
        break;
    }
    // For units of fixed length the limit follows from the shared span: 400000000000000 / 3600000
    // allows 111111111 hours, and 4629629 days for the day unit.
    if (unitMSecs > 0)
        largest = LargestMoveMSecs / unitMSecs;

    // Counts no ISO year can hold are refused before they reach the date arithmetic, where
    // they would overflow and wrap into a plausible date.
    QDateTime moved;
    // Outside the limits moved stays invalid, which the check after the switch turns into the
    // error. Inside them the int conversions for months and years cannot lose digits.
    if (n >= -largest && n <= largest) {
        switch (m_operation) {
        case CalcDateTimeAddMSecs:
            moved = start.addMSecs(n);
            break;
        case CalcDateTimeAddSecs:
        case CalcDateTimeAddHours:
            // The factor is 1 for seconds and 3600 for hours, so 2 hours add 7200 seconds. This
            // counts elapsed time, whereas addDays moves the calendar date and keeps the clock
            // time across a daylight saving change.
            moved = start.addSecs(n * (unitMSecs / 1000));
            break;
        case CalcDateTimeAddDays:
            moved = start.addDays(n);
            break;
        case CalcDateTimeAddMonths:
            // A day missing from the target month is pulled back to its last day: January 31 plus
            // one month gives February 28 or 29.
            moved = start.addMonths(int(n));
            break;
        default:
            moved = start.addYears(int(n));
            break;
        }
    }
    // A valid date-time can still lie outside the years ISO text can hold, and toString then gives
    // an empty text. Testing the text therefore catches both cases.
    const QString text = moved.isValid() ? moved.toString(Qt::ISODateWithMs) : QString();
    if (text.isEmpty()) {
        fail(cell, QStringLiteral("Error: Cannot convert datetime"),
             QStringLiteral("Cannot add '%1' %2 to datetime '%3' at row %4")
                 .arg(text2, unit, text1, QString::number(row + 1)));
        return false;
    }
    cell = text;
    return true;
}

bool CalculateRun::unaryDateRule(const QString &text, int row, QString &cell)
{
    // Numeric functions are refused before the text is read, so the message names the operation as
    // the problem even when this particular cell is no date.
    switch (m_operation) {
    case CalcAbs:
    case CalcCeiling:
    case CalcFloor:
    case CalcRound:
    case CalcSign:
    case CalcLog10:
    case CalcLn:
    case CalcLog2:
        fail(cell, InvalidOperation,
             valueMessage(m_value1,
                          QStringLiteral("Operation not valid on date '%1' in column '%2' at "
                                         "row %3"),
                          QStringLiteral("Operation not valid on date '%1' at row %2"), text, row));
        return false;
    default:
        break;
    }
    const QDate d = readDate(text, false);
    if (!d.isValid())
        return dateExpected(text, m_value1, row, cell);
    switch (m_operation) {
    case CalcIncrement:
        cell = dateText(d.addDays(1), m_format1);
        break;
    case CalcDecrement:
        cell = dateText(d.addDays(-1), m_format1);
        break;
    case CalcDayOfWeek:
        // Days run from 1 for Monday to 7 for Sunday.
        cell = intText(d.dayOfWeek());
        break;
    case CalcDayOfMonth:
        cell = intText(d.day());
        break;
    case CalcDayOfYear:
        cell = intText(d.dayOfYear());
        break;
    case CalcMonth:
        cell = intText(d.month());
        break;
    case CalcYear:
        cell = intText(d.year());
        break;
    case CalcDaysInMonth:
        cell = intText(d.daysInMonth());
        break;
    case CalcDaysInYear:
        cell = intText(d.daysInYear());
        break;
    case CalcQuarter:
        // Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1
        // = 2 and December 11 / 3 + 1 = 4.
        cell = intText((d.month() - 1) / 3 + 1);
        break;
    case CalcDateToJulianDay:
        cell = intText(d.toJulianDay());
        break;
    default: { // WeekOfYear
        int year = 0;
        // The ISO week can belong to a neighbouring year, so the year comes from weekNumber and
        // not from the date: 2021-01-01 gives "2020,53".
        const int week = d.weekNumber(&year);
        cell =
            QStringLiteral("%1,%2").arg(zeroPadded(intText(year), 4), zeroPadded(intText(week), 2));
        break;
    }
    }
    return true;
}

// The operations that change one form of time value into another. The default branch takes any
// operation without a case of its own as a clock text, so the caller must route only conversions
// here.
bool CalculateRun::conversion(const QString &text, int row, QString &cell)
{
    bool ok = false;
    switch (m_operation) {
    case CalcMSecsToDateTime: {
        const qint64 n = textToLongLong(text, false, false, &ok);
        if (!ok) {
            fail(cell, IntegerExpected,
                 valueMessage(m_value1,
                              QStringLiteral("'%1' is not a valid integer value for msecs in "
                                             "column '%2' at row %3"),
                              QStringLiteral("'%1' is not a valid integer value for msecs at "
                                             "row %2"),
                              text, row));
            return false;
        }
        // setMSecsSinceEpoch keeps the time spec given here, so the cell shows the moment as local
        // clock time.
        QDateTime moment(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
        if (std::llabs(n) <= LargestMoveMSecs)
            moment.setMSecsSinceEpoch(n);
        else
            moment = QDateTime();
        const QString iso = moment.isValid() ? moment.toString(Qt::ISODateWithMs) : QString();
        // The magnitude limit still admits moments after year 9999, which are valid but have no
        // ISO text; those end here too.
        if (iso.isEmpty()) {
            fail(cell, QStringLiteral("Error: msecs since epoch expected"),
                 valueMessage(m_value1,
                              QStringLiteral("'%1' is not valid msecs since epoch in column "
                                             "'%2' at row %3"),
                              QStringLiteral("'%1' is not valid msecs since epoch at row %2"), text,
                              row));
            return false;
        }
        cell = iso;
        return true;
    }
    case CalcDateTimeToMSecs:
    case CalcDateTimeToUTC: {
        const QDateTime moment = isoDateTime(text);
        if (!moment.isValid()) {
            fail(cell, DateTimeExpected,
                 valueMessage(m_value1, NotDateTimeInColumn, NotDateTime, text, row));
            return false;
        }
        // Both results start from the same moment; the UTC text ends in "Z".
        cell = m_operation == CalcDateTimeToMSecs
                   ? intText(moment.toMSecsSinceEpoch())
                   : moment.toTimeSpec(Qt::UTC).toString(Qt::ISODateWithMs);
        return true;
    }
    case CalcJulianDayToDate: {
        const qint64 n = textToLongLong(text, false, false, &ok);
        if (!ok) {
            fail(cell, IntegerExpected,
                 valueMessage(m_value1,
                              QStringLiteral("'%1' is not a valid integer expected for msecs in "
                                             "column '%2' at row %3"),
                              QStringLiteral("'%1' is not a valid integer expected for msecs at "
                                             "row %2"),
                              text, row));
            return false;
        }
        // Day 2440588 gives 1970-01-01. A number beyond the range of QDate gives an invalid date.
        const QDate d = QDate::fromJulianDay(n);
        if (!d.isValid()) {
            fail(cell, QStringLiteral("Error: Julian days expected"),
                 valueMessage(m_value1,
                              QStringLiteral("'%1' is not a valid Julian day in column '%2' at "
                                             "row %3"),
                              QStringLiteral("'%1' is not a valid Julian day at row %2"), text,
                              row));
            return false;
        }
        const QString iso = d.toString(Qt::ISODate);
        // QDate reaches far beyond the years ISO text can express, so a valid date may still have
        // no text; it gets an error of its own.
        if (iso.isEmpty()) {
            fail(cell, QStringLiteral("Error: Date out of range"),
                 valueMessage(m_value1,
                              QStringLiteral("'%1' is out of range to represent a Julian day as "
                                             "an ISO date in column '%2' at row %3"),
                              QStringLiteral("'%1' is out of range to represent a Julian day as "
                                             "an ISO date at row %2"),
                              text, row));
            return false;
        }
        cell = iso;
        return true;
    }
    case CalcMSecsToTime: {
        const qint64 n = textToLongLong(text, false, false, &ok);
        if (!ok) {
            fail(cell, IntegerExpected,
                 valueMessage(m_value1,
                              QStringLiteral("'%1' integer msecs expected in column '%2' at "
                                             "row %3"),
                              QStringLiteral("'%1' integer msecs expected at row %2"), text, row));
            return false;
        }
        // A negative count has no clock text and is refused; zero passes and gives "00:00:00".
        if (n < 0 || n > Q_INT64_C(1000000000000000)) {
            fail(cell, QStringLiteral("Error: integer out of expected range"),
                 valueMessage(m_value1,
                              QStringLiteral("'%1' msecs out of range in column '%2' at row %3"),
                              QStringLiteral("'%1' msecs out of range at row %2"), text, row));
            return false;
        }
        const qint64 days = n / MSecsPerDay;
        qint64 rest = n - days * MSecsPerDay;
        // Whole days are folded into the hours, so the hours can exceed 23. 90061001 is one day
        // and 3661001 milliseconds, which gives "25:01:01.001".
        const qint64 hours = rest / 3600000 + 24 * days;
        rest %= 3600000;
        const qint64 minutes = rest / 60000;
        rest %= 60000;
        const qint64 seconds = rest / 1000;
        const qint64 millis = rest % 1000;
        cell = plainPadded(hours, 2) + QLatin1Char(':') + plainPadded(minutes, 2) +
               QLatin1Char(':') + plainPadded(seconds, 2);
        // The fraction is left out when it is zero, and otherwise has three digits so that 1
        // millisecond reads ".001" and not ".1".
        if (millis > 0)
            cell += QLatin1Char('.') + plainPadded(millis, 3);
        return true;
    }
    default: { // TimeToMSecs
        qint64 msecs = 0;
        if (!clockMSecs(text, msecs)) {
            fail(cell, QStringLiteral("Error: h:m:s(.z) time expected"),
                 valueMessage(m_value1,
                              QStringLiteral("'%1' is not a valid time in column '%2' at row %3"),
                              QStringLiteral("'%1' is not a valid time at row %2"), text, row));
            return false;
        }
        cell = intText(msecs);
        return true;
    }
    }
}
