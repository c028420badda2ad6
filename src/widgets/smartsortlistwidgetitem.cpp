/*
 * Orders list items by the value their text stands for. sortKey() sorts each text into a class
 * with a value, and lessThan() compares the classes, then the values, then the texts themselves.
 * The operator supplies the date formats from the settings, or an empty list when there are none.
 */
#include "widgets/smartsortlistwidgetitem.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/numbertext.h"

#include <QDate>

namespace
{
// Classes in sort order.
enum ValueClass { NumberClass = 0, DateClass = 1, TextClass = 2 };

struct SortKey {
    ValueClass valueClass = TextClass;
    double number = 0.0;
    qint64 day = 0;
};

// A number is tried before a date, so a text readable as both sorts as a number. One that is
// neither keeps the default TextClass.
SortKey sortKey(const QString &text, const QStringList &dateFormats)
{
    SortKey key;
    bool ok = false;
    const double number = textToDouble(text, false, true, &ok);
    if (ok) {
        key.valueClass = NumberClass;
        key.number = number;
        return key;
    }
    const QDate date = textToDateAnyFormat(text, dateFormats);
    if (date.isValid()) {
        key.valueClass = DateClass;
        key.day = date.toJulianDay();
    }
    return key;
}

QStringList preferredDateFormats()
{
    Settings *store = settings();
    return store ? OptionDefaults(*store).dateFormatList() : QStringList();
}
} // namespace

SmartSortListWidgetitem::SmartSortListWidgetitem(const QString &text, QListWidget *list)
    : QListWidgetItem(text, list)
{
}

bool SmartSortListWidgetitem::operator<(const QListWidgetItem &other) const
{
    // The formats are fetched for each comparison, so a changed setting counts from the next sort
    // on.
    return lessThan(text(), other.text(), preferredDateFormats());
}

bool SmartSortListWidgetitem::lessThan(const QString &left, const QString &right,
                                       const QStringList &dateFormats)
{
    const SortKey a = sortKey(left, dateFormats);
    const SortKey b = sortKey(right, dateFormats);
    if (a.valueClass != b.valueClass)
        return a.valueClass < b.valueClass;
    if (a.valueClass == NumberClass && a.number != b.number)
        return a.number < b.number;
    if (a.valueClass == DateClass && a.day != b.day)
        return a.day < b.day;
    // Reached by two plain texts and by equal values written differently: "1" comes before "1.0".
    return left < right;
}
