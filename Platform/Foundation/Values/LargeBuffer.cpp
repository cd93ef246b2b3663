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

void prepareLargeBufferForWriting(void* start, std::size_t length) {
    if (!start || length < kHugePage) return;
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
