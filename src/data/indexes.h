#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>

#include <cstdlib>

// A 0-based position of a row or a column inside a Dataset. The tag keeps row and column
// positions apart: neither converts to the other nor, implicitly, to or from a plain int.
// The default value, -1, is the invalid index.
template <typename Tag> class TypedIndex
{
public:
    // The invalid index (-1).
    constexpr TypedIndex() = default;
    // An index of the given value; not checked against any dataset.
    constexpr explicit TypedIndex(int value) : m_value(value) {}

    // The plain 0-based value (-1 when invalid).
    constexpr int value() const { return m_value; }
    // True when the value is 0 or more.
    constexpr bool isValid() const { return m_value >= 0; }

    constexpr bool operator==(TypedIndex other) const { return m_value == other.m_value; }
    constexpr bool operator!=(TypedIndex other) const { return m_value != other.m_value; }
    constexpr bool operator<(TypedIndex other) const { return m_value < other.m_value; }
    constexpr bool operator<=(TypedIndex other) const { return m_value <= other.m_value; }
    constexpr bool operator>(TypedIndex other) const { return m_value > other.m_value; }
    constexpr bool operator>=(TypedIndex other) const { return m_value >= other.m_value; }

private:
    int m_value = -1;
};

template <typename Tag> inline uint qHash(TypedIndex<Tag> index, uint seed = 0) noexcept
{
    return ::qHash(index.value(), seed);
}

struct RowIndexTag;
struct ColumnIndexTag;

// 0-based row position; -1 is invalid.
using RowIndex = TypedIndex<RowIndexTag>;
// 0-based column position; -1 is invalid.
using ColumnIndex = TypedIndex<ColumnIndexTag>;

Q_DECLARE_TYPEINFO(RowIndex, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(ColumnIndex, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(RowIndex)
Q_DECLARE_METATYPE(ColumnIndex)

// The 1-based number of a column as transform options store it; 0 means no column.
// Users that give the sign a meaning (sort keys carry the direction in it) name the column
// by the absolute value, which index() follows too.
class ColumnNumber
{
public:
    // No column (0).
    constexpr ColumnNumber() = default;
    // The given 1-based number, unchecked.
    constexpr explicit ColumnNumber(int number) : m_number(number) {}
    // The number of a column index: index + 1, so the invalid index gives 0.
    constexpr explicit ColumnNumber(ColumnIndex index)
        : m_number(index.isValid() ? index.value() + 1 : 0)
    {
    }

    // The plain number, sign included.
    constexpr int value() const { return m_number; }
    // True unless the number is 0.
    constexpr bool isValid() const { return m_number != 0; }
    // The column index: |number| - 1; 0 gives the invalid index.
    constexpr ColumnIndex index() const
    {
        return m_number == 0 ? ColumnIndex() : ColumnIndex(std::abs(m_number) - 1);
    }

    constexpr bool operator==(ColumnNumber other) const { return m_number == other.m_number; }
    constexpr bool operator!=(ColumnNumber other) const { return m_number != other.m_number; }
    constexpr bool operator<(ColumnNumber other) const { return m_number < other.m_number; }

private:
    int m_number = 0;
};

inline uint qHash(ColumnNumber number, uint seed = 0) noexcept
{
    return ::qHash(number.value(), seed);
}

Q_DECLARE_TYPEINFO(ColumnNumber, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(ColumnNumber)

// The column indexes of a list of column numbers, each number - 1, in the same order.
QList<ColumnIndex> columnIndexesFromNumbers(const QList<ColumnNumber> &numbers);
