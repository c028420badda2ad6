#pragma once

#include <QDate>
#include <QString>

// Reading a pair of cell texts as dates or as numbers, shared by the row comparisons of the
// conditional transforms. Dates are tried first (only when both formats are non-empty), then
// numbers (currency symbols removed, the empty text is no number).

// Reads a and b as dates with formatA/formatB; when both are valid dates bothDates is set.
// Otherwise reads them as numbers; bothNumbers is set when both read. dateB is only written
// when dateA is valid, numberB only when numberA read.
void readAsDatesOrNumbers(const QString &a, const QString &b, const QString &formatA,
                          const QString &formatB, bool &bothDates, QDate &dateA, QDate &dateB,
                          bool &bothNumbers, double &numberA, double &numberB);

// The same result as readAsDatesOrNumbers (with numbers tried only when tryNumbers is set),
// through the process-wide caches so that each distinct text (and text with format) is parsed
// once. Texts that failed to read are remembered too. The caches are emptied by
// clearValueReadingCaches() (Dataset::clearValueCaches calls it).
void readAsDatesOrNumbersCached(const QString &a, const QString &b, const QString &formatA,
                                const QString &formatB, bool &bothDates, QDate &dateA, QDate &dateB,
                                bool tryNumbers, bool &bothNumbers, double &numberA,
                                double &numberB);

// Empties the date and number caches used by readAsDatesOrNumbersCached.
void clearValueReadingCaches();

// True when both caches are empty (for tests and diagnostics).
bool valueReadingCachesEmpty();

// Date parsing asks the C library for the local time zone at every conversion, and while the
// TZ variable is unset the library checks the zone file each time. Between these calls the
// zone is pinned: TZ names the zone file (when TZ was unset), so the file is read once; the
// release restores the unset variable, so the next pin sees a changed zone. Calls nest.
void pinLocalTimeZone();
void releaseLocalTimeZone();
