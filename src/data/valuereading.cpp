/*
 * Decides for a pair of texts whether both read as dates, else whether both read as numbers, and
 * hands back the parsed values with a flag for each case. The cached variant takes the same path
 * through two static hash tables that grow until they are cleared. A separate nested counter holds
 * the TZ variable steady while dates are parsed. The tables and the counter are plain process-wide
 * state without a lock, so calls must not overlap across threads.
 */
#include "data/valuereading.h"

#include "data/numbertext.h"

#include <QHash>
#include <QPair>

#include <ctime>

namespace
{

struct CachedNumber {
    double value = 0;
    bool ok = false;
};

// Process-wide: filled by sorts and per-row comparisons, emptied by clearValueReadingCaches.
// Both remember failures too, so a text that does not read is not parsed again.
QHash<QPair<QString, QString>, QDate> &dateCache()
{
    static QHash<QPair<QString, QString>, QDate> cache;
    return cache;
}

QHash<QString, CachedNumber> &numberCache()
{
    static QHash<QString, CachedNumber> cache;
    return cache;
}

QDate cachedDate(const QString &text, const QString &format)
{
    auto &cache = dateCache();
    // The format is part of the key because one text can give different dates: "01/02/2020"
    // depends on whether the day or the month comes first.
    const QPair<QString, QString> key(text, format);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return it.value();
    const QDate date = textToDate(text, format);
    cache.insert(key, date);
    return date;
}

double cachedNumber(const QString &text, bool *ok)
{
    auto &cache = numberCache();
    auto it = cache.constFind(text);
    if (it != cache.constEnd()) {
        *ok = it->ok;
        return it->value;
    }
    CachedNumber number;
    number.value = textToDouble(text, false, true, &number.ok);
    cache.insert(text, number);
    *ok = number.ok;
    return number.value;
}

} // namespace

void readAsDatesOrNumbers(const QString &a, const QString &b, const QString &formatA,
                          const QString &formatB, bool &bothDates, QDate &dateA, QDate &dateB,
                          bool &bothNumbers, double &numberA, double &numberB)
{
    bothDates = false;
    bothNumbers = false;
    if (!formatA.isEmpty() && !formatB.isEmpty()) {
        dateA = textToDate(a, formatA);
        if (dateA.isValid()) {
            dateB = textToDate(b, formatB);
            bothDates = dateB.isValid();
        }
    }
    if (bothDates)
        return;
    // Also reached when only a read as a date, so dateA may hold a valid date while bothDates is
    // false. Callers must go by the flags, not by the values.
    bool ok = false;
    numberA = textToDouble(a, false, true, &ok);
    if (!ok)
        return;
    numberB = textToDouble(b, false, true, &ok);
    bothNumbers = ok;
}

void readAsDatesOrNumbersCached(const QString &a, const QString &b, const QString &formatA,
                                const QString &formatB, bool &bothDates, QDate &dateA, QDate &dateB,
                                bool tryNumbers, bool &bothNumbers, double &numberA,
                                double &numberB)
{
    bothDates = false;
    bothNumbers = false;
    if (!formatA.isEmpty() && !formatB.isEmpty()) {
        dateA = cachedDate(a, formatA);
        if (dateA.isValid()) {
            dateB = cachedDate(b, formatB);
            bothDates = dateB.isValid();
        }
    }
    // Without tryNumbers, numberA and numberB keep whatever the caller put in them.
    if (bothDates || !tryNumbers)
        return;
    bool ok = false;
    numberA = cachedNumber(a, &ok);
    if (!ok)
        return;
    numberB = cachedNumber(b, &ok);
    bothNumbers = ok;
}

void clearValueReadingCaches()
{
    dateCache().clear();
    numberCache().clear();
}

bool valueReadingCachesEmpty()
{
    return dateCache().isEmpty() && numberCache().isEmpty();
}

namespace
{

int s_zonePins = 0;
bool s_zoneSet = false;

} // namespace

void pinLocalTimeZone()
{
    // Only the outermost pin goes on: the first call sees 0, a nested one sees 1 or more and just
    // counts.
    if (s_zonePins++ > 0)
        return;
    // A TZ that is already set is left alone, and the flag tells the release whether there is
    // anything to undo.
    s_zoneSet = !qEnvironmentVariableIsSet("TZ");
    if (s_zoneSet) {
        // The form the C library and Qt both take for "the system's zone file".
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}

void releaseLocalTimeZone()
{
    // The test for 0 comes first so that a release without a pin cannot drive the count negative.
    // With two pins, the first release leaves 1 and returns.
    if (s_zonePins == 0 || --s_zonePins > 0)
        return;
    if (s_zoneSet) {
        qunsetenv("TZ");
        tzset();
    }
    s_zoneSet = false;
}
