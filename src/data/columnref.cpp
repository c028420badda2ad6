/*
 * Converts column references to and from text and variants, singly or as lists, and orders them. A
 * reference is an item id and a serial: two numbers joined by an asterisk in text, a two-element
 * list in a variant. Text that does not parse gives a null reference, which the list readers
 * append like the others.
 */
#include "data/columnref.h"

#include "data/indexes.h"
#include "data/textutils.h"

#include <QStringList>
#include <QVariantList>

QString ColumnRef::toString() const
{
    if (isNull())
        return QString();
    return QString::number(m_itemId) + QLatin1Char('*') + QString::number(m_serial);
}

ColumnRef ColumnRef::fromString(const QString &text)
{
    if (text.isEmpty())
        return ColumnRef();
    // Parts after the second are ignored, so "12*3*9" reads as item 12, serial 3.
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char('*'));
    if (parts.size() < 2)
        return ColumnRef();
    bool okId = false;
    bool okSerial = false;
    const int itemId = parts.at(0).toInt(&okId);
    const uint serial = parts.at(1).toUInt(&okSerial);
    if (!okId || !okSerial)
        return ColumnRef();
    return ColumnRef(itemId, serial);
}

QString ColumnRef::listToString(const QList<ColumnRef> &refs)
{
    QStringList texts;
    texts.reserve(refs.size());
    for (const ColumnRef &ref : refs)
        texts.append(ref.toString());
    return joinUnitSeparated(texts);
}

QList<ColumnRef> ColumnRef::listFromString(const QString &text)
{
    QList<ColumnRef> refs;
    const QStringList parts = splitUnitSeparated(text);
    refs.reserve(parts.size());
    for (const QString &part : parts)
        refs.append(fromString(part));
    return refs;
}

QVariant ColumnRef::toVariant() const
{
    if (isNull())
        return QVariant();
    return QVariantList{QVariant(m_itemId), QVariant(m_serial)};
}

ColumnRef ColumnRef::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ColumnRef();
    // A value that cannot convert to a list gives an empty one, which the size check turns into a
    // null reference.
    const QVariantList list = value.toList();
    if (list.size() != 2)
        return ColumnRef();
    return ColumnRef(list.at(0).toInt(), list.at(1).toUInt());
}

QVariant ColumnRef::listToVariant(const QList<ColumnRef> &refs)
{
    QVariantList list;
    list.reserve(refs.size());
    // A null reference adds an invalid variant, so the entry count is kept and listFromVariant()
    // reads it back as null.
    for (const ColumnRef &ref : refs)
        list.append(ref.toVariant());
    return list;
}

QList<ColumnRef> ColumnRef::listFromVariant(const QVariant &value)
{
    QList<ColumnRef> refs;
    const QVariantList list = value.toList();
    refs.reserve(list.size());
    for (const QVariant &item : list)
        refs.append(fromVariant(item));
    return refs;
}

// Taking matches out of rest drops wanted references that are not present and repeats of earlier
// ones: present A, B, C, D with wanted C, X, A, C gives C, A, B, D. Unwanted references keep their
// order at the end.
QList<ColumnRef> reorderColumnRefs(const QList<ColumnRef> &present, const QList<ColumnRef> &wanted)
{
    QList<ColumnRef> result;
    QList<ColumnRef> rest = present;
    for (const ColumnRef &ref : wanted) {
        if (rest.removeAll(ref) > 0)
            result.append(ref);
    }
    result.append(rest);
    return result;
}

QList<ColumnIndex> columnIndexesFromNumbers(const QList<ColumnNumber> &numbers)
{
    QList<ColumnIndex> indexes;
    indexes.reserve(numbers.size());
    // Number 1 becomes index 0. Number 0 becomes -1 and stays in the list, so the result lines up
    // with numbers entry by entry.
    for (const ColumnNumber number : numbers)
        indexes.append(ColumnIndex(number.value() - 1));
    return indexes;
}
