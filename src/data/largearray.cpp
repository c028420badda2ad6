#include "data/largearray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

#if defined(__linux__)
// The size of a huge page on the machines the program runs on.
constexpr std::size_t HugePageBytes = LargeBlockBytes;

std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + HugePageBytes - 1) & ~(HugePageBytes - 1);
}

// `size` bytes (a multiple of a huge page) mapped at a huge page's boundary, so that every
// part of the block can be a huge page; null when the system gives none.
void *mapAligned(std::size_t size)
{
    const std::size_t wider = size + HugePageBytes;
    void *mapped = mmap(nullptr, wider, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (begin + HugePageBytes - 1) & ~std::uintptr_t(HugePageBytes - 1);
    if (aligned > begin)
        munmap(mapped, aligned - begin);
    const std::uintptr_t end = begin + wider;
    if (end > aligned + size)
        munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
    void *block = reinterpret_cast<void *>(aligned);
    // Refused where the system has no huge pages, or gives them to every block anyway.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}
#endif

} // namespace

void *largeAllocate(std::size_t bytes)
{
#if defined(__linux__)
    if (bytes >= LargeBlockBytes) {
        const std::size_t size = mappedSize(bytes);
        for (;;) {
            if (void *block = mapAligned(size))
                return block;
            const std::new_handler handler = std::get_new_handler();
            if (!handler)
                throw std::bad_alloc();
            handler();
        }
    }
#endif
    return ::operator new(bytes);
}

void largeRelease(void *block, std::size_t bytes) noexcept
{
    if (!block)
        return;
#if defined(__linux__)
    if (bytes >= LargeBlockBytes) {
        munmap(block, mappedSize(bytes));
        return;
    }
#endif
    ::operator delete(block);
}

bool largeTrim(void *block, std::size_t bytes, std::size_t used) noexcept
{
#if defined(__linux__)
    if (!block || bytes < LargeBlockBytes)
        return false;
    const std::size_t kept = mappedSize(used);
    const std::size_t mapped = mappedSize(bytes);
    // The pages stay mapped (the block is unmapped whole when released); their memory goes.
    if (kept < mapped)
        madvise(static_cast<char *>(block) + kept, mapped - kept, MADV_DONTNEED);
    return true;
#else
    (void)block;
    (void)bytes;
    (void)used;
    return false;
#endif
}

void keepMidSizedBlocksInHeap()
{
#if defined(__GLIBC__)
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.mmap_threshold"))
        return;
    mallopt(M_MMAP_THRESHOLD, int(MidSizedHeapBytes));
#endif
}
