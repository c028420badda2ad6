// Number, truth value, date and time texts as cells are read. The input is a date format,
// a newline, and two cell texts separated by a newline.

#include "data/numbertext.h"
#include "data/valuereading.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>

// Splits the input at newlines and runs the pieces through the number, date, comparison and
// sorting functions. Two checks trap: an accepted number that is not finite, and one whose written
// form is refused when read again. The other results are dropped, so those calls can fail only by
// a fault of their own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QStringList parts = input.split(QLatin1Char('\n'));
    // A missing part becomes an empty string: the input "d/M/yy" without a newline gives that
    // format and leaves a and b empty.
    const QString format = parts.value(0);
    const QString a = parts.value(1);
    const QString b = parts.value(2);

    bool ok = false;
    const double number = textToDouble(a, false, true, &ok);
    if (ok && !std::isfinite(number))
        __builtin_trap();
    if (ok) {
        // What is written reads back as a number.
        bool again = false;
        // Only acceptance is checked; the value read back may differ from number.
        textToDouble(doubleText(number), false, false, &again);
        if (!again)
            __builtin_trap();
    }
    textToDoubleInLocale(QLocale(QLocale::German), a, true, true, &ok);
    textToInt(a, true, true, &ok);
    textToLongLong(a, false, true, &ok);
    textToBool(a, true, true, &ok);
    isPlainNumber(a);
    textsToDoubles(parts, true, true);

    const QDate date = textToDate(a, format);
    if (date.isValid())
        dateText(date, format);
    QString used;
    textToDateAnyFormat(a, {format, QStringLiteral("yyyy-MM-dd"), QStringLiteral("d/M/yy")}, &used);
    textToTime(a);

    bool bothDates = false;
    bool bothNumbers = false;
    QDate dateA;
    QDate dateB;
    double numberA = 0;
    double numberB = 0;
    readAsDatesOrNumbers(a, b, format, format, bothDates, dateA, dateB, bothNumbers, numberA,
                         numberB);
    readAsDatesOrNumbersCached(a, b, format, format, bothDates, dateA, dateB, true, bothNumbers,
                               numberA, numberB);
    clearValueReadingCaches();
    valueLessThan(format, a, b);
    // parts is const, so the sort gets a copy, which includes the format and texts past the third.
    QStringList values = parts;
    sortValues(values, format);
    return 0;
}
