#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The identity of a column: the id of the canvas item that created it and a running serial
// within that item. It survives renaming and reordering. The null reference (-1, 0) marks a
// column that has not been stamped yet.
class ColumnRef
{
public:
    // The null reference (-1, 0).
    ColumnRef() = default;
    // The reference (itemId, serial).
    ColumnRef(int itemId, uint serial) : m_itemId(itemId), m_serial(serial) {}

    // True when the item id is -1 and the serial 0.
    bool isNull() const { return m_itemId == -1 && m_serial == 0; }
    // The id of the item that created the column.
    int itemId() const { return m_itemId; }
    // The running number of the column within its item, from 1.
    uint serial() const { return m_serial; }
    // Gives the reference another item id (copies of items renumber their references).
    void setItemId(int itemId) { m_itemId = itemId; }

    bool operator==(const ColumnRef &other) const
    {
        return m_itemId == other.m_itemId && m_serial == other.m_serial;
    }
    bool operator!=(const ColumnRef &other) const { return !(*this == other); }

    // Document text: "" for the null reference, else "<itemId>*<serial>" (e.g. "12*3").
    QString toString() const;
    // Reads the document text; anything that does not parse gives the null reference.
    static ColumnRef fromString(const QString &text);
    // The texts of the references joined by U+001F (a null reference gives an empty item).
    static QString listToString(const QList<ColumnRef> &refs);
    // Splits on U+001F (or "^" in older texts); "" gives one null reference.
    static QList<ColumnRef> listFromString(const QString &text);

    // Option-value form: invalid QVariant for null, else a list (int itemId, uint serial).
    QVariant toVariant() const;
    // Reads the option-value form; any other shape gives the null reference.
    static ColumnRef fromVariant(const QVariant &value);
    // A QVariant list of the variant forms, in order.
    static QVariant listToVariant(const QList<ColumnRef> &refs);
    // Reads every item of a QVariant list with fromVariant.
    static QList<ColumnRef> listFromVariant(const QVariant &value);

private:
    int m_itemId = -1;
    uint m_serial = 0;
};

Q_DECLARE_TYPEINFO(ColumnRef, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(ColumnRef)

// Hashes by the serial alone (seed XOR serial); the item id does not enter the hash.
inline uint qHash(const ColumnRef &ref, uint seed = 0) noexcept
{
    return seed ^ ref.serial();
}

// The wanted references that are present, in the wanted order, followed by the present
// references that the wanted order does not name, in their present order.
QList<ColumnRef> reorderColumnRefs(const QList<ColumnRef> &present, const QList<ColumnRef> &wanted);
