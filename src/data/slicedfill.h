#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Sizes a vector to `size` copies of `value` a slice at a time, calling poll() after each
// slice. Arrays of an entry per row (or per slot of a large table) are tens or hundreds of
// megabytes of fresh memory; touching every page in one go takes long enough on a busy or
// virtual machine to freeze the window, so long passes fill them between progress reports.
template <typename T, typename Allocator, typename Poll>
void assignInSlices(std::vector<T, Allocator> &vector, std::size_t size, const T &value,
                    Poll &&poll)
{
    constexpr std::size_t Slice = std::size_t(1) << 16;
    vector.clear();
    vector.reserve(size);
    while (vector.size() < size) {
        vector.insert(vector.end(), std::min(Slice, size - vector.size()), value);
        poll();
    }
}
