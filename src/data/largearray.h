#pragma once

// The one allocator of the engine's large arrays (column arenas, row references, row
// selections, a sort's arrays, the numbers of a column's texts): a block of a huge page (2 MB)
// or more is mapped from the system on its own, aligned to and sized in huge pages, and the
// system is asked to back it with huge pages where it gives them on request. A large read touches
// hundreds of megabytes of fresh memory; in pages of 4 KB each one costs a fault and an address
// translation of its own. Smaller blocks come from the heap as usual.

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

// Blocks of at least this many bytes (one huge page) are mapped on their own. An array of an
// int per row of a million rows (4,000,000 bytes) is one of them.
constexpr std::size_t LargeBlockBytes = std::size_t(2) << 20;
// Blocks the C library serves from its heaps rather than mapping each afresh (see
// keepMidSizedBlocksInHeap); above LargeBlockBytes, so that the mid-sized blocks of
// containers that do not use LargeAllocator are reused too.
constexpr std::size_t MidSizedHeapBytes = std::size_t(4) << 20;

// A block of `bytes` bytes; fails as operator new does (the new handler is called, then
// std::bad_alloc is thrown).
void *largeAllocate(std::size_t bytes);
// Gives back a block from largeAllocate, with the same size.
void largeRelease(void *block, std::size_t bytes) noexcept;
// For a mapped block from largeAllocate (`bytes` long, at least LargeBlockBytes): gives the
// memory of its whole huge pages past the first `used` bytes back to the system, keeping the
// block's size and its first bytes where they are. False, with nothing done, for a block from
// the heap: only a copy gives room back there.
bool largeTrim(void *block, std::size_t bytes, std::size_t used) noexcept;

// Lets the C library serve blocks up to MidSizedHeapBytes from its heaps instead of mapping each
// one afresh: the tables and column parts a large read grows and drops are then reused rather
// than faulted in page by page again, while larger blocks still go back to the system as soon
// as they are freed. A threshold the user set in the C library's tunables is kept. Called by
// programs at their start.
void keepMidSizedBlocksInHeap();

// std::allocator's stand-in for containers that may grow large.
template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() noexcept = default;
    template <typename U> LargeAllocator(const LargeAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(largeAllocate(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { largeRelease(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LargeAllocator<U> &) const noexcept { return true; }
    template <typename U> bool operator!=(const LargeAllocator<U> &) const noexcept
    {
        return false;
    }
};

template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

// Gives back the room a vector holds beyond its size once it will grow no more: a mapped block
// loses its unused huge pages in place (a copy would touch as much fresh memory again), a block
// from the heap is copied into one of the vector's size. Slack of an eighth is kept.
template <typename T> void giveBackRoom(LargeVector<T> &v)
{
    if (v.capacity() <= v.size() + v.size() / 8 + 64)
        return;
    if (v.size() * sizeof(T) >= LargeBlockBytes &&
        largeTrim(v.data(), v.capacity() * sizeof(T), v.size() * sizeof(T)))
        return;
    v.shrink_to_fit();
}
