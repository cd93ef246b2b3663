#include "Platform/Foundation/Values/LargeBuffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ns {

namespace {

constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t unit) { return (value + unit - 1) & ~(unit - 1); }
std::uintptr_t roundDown(std::uintptr_t value, std::uintptr_t unit) { return value & ~(unit - 1); }

}  // namespace

// From this size a buffer is mapped in one call: a page fault every 4 KiB
// costs more than the call from a few dozen pages on (a 1 MB file read, or
// its 2 MB of UTF-16, took as many faults as the rest of a short command).
constexpr std::size_t kMappedAtOnce = 128 * 1024;

void prepareLargeBufferForWriting(void* start, std::size_t length) {
    if (!start || length < kMappedAtOnce) return;
    adviseHugePages(start, length);
    mapLargeBufferStretch(start, length);
}

void adviseHugePages(void* start, std::size_t length) {
    if (!start) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t end = begin + length;
    // Only whole pages inside the buffer are advised: the pages at its ends
    // may hold other allocations.
    const std::uintptr_t hugeBegin = roundUp(begin, kHugePage), hugeEnd = roundDown(end, kHugePage);
    if (hugeBegin < hugeEnd) ::madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
}

void mapLargeBufferStretch(void* start, std::size_t length) {
    if (!start) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t end = begin + length;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t pageBegin = roundUp(begin, page), pageEnd = roundDown(end, page);
#ifdef MADV_POPULATE_WRITE
    // Fails harmlessly (EINVAL) on kernels before 5.14: the pages then fault in as they are written.
    if (pageBegin < pageEnd) ::madvise(reinterpret_cast<void*>(pageBegin), pageEnd - pageBegin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace ns
