#pragma once

// Helpers of the enumeration tables, whose codes are plain ints counted from 0.

#include <QList>

// True when value is a code of a table of count entries. Checked as unsigned so that
// negative integers fall out of range.
inline bool codeInRange(int value, int count)
{
    return static_cast<unsigned>(value) < static_cast<unsigned>(count);
}

// The codes 0 to count - 1 in order.
inline QList<int> codeRange(int count)
{
    QList<int> values;
    values.reserve(count);
    for (int code = 0; code < count; ++code)
        values.append(code);
    return values;
}
