// Fresh memory for large buffers that are about to be written whole (a file
// read into memory, a decoded text): mapped in one call instead of one page
// fault every 4 KiB, which is most of the cost of a large first write.
//
// Example:
//   std::u16string units;
//   ns::reserveLargeBuffer(units, count);
//   units.resize(count);   // now writes into memory that is already mapped
#pragma once

#include <algorithm>
#include <cstddef>

namespace ns {

// Asks the kernel to back [start, start + length) with huge pages where it
// offers them (whole huge pages inside it only) and to map it now. Advice
// only: the contents stay as they are; buffers under 128 KiB, or a kernel
// without these calls, are left alone.
void prepareLargeBufferForWriting(void* start, std::size_t length);

// Only the huge-page advice, without mapping anything: for room that is
// written little by little and should be backed by huge pages as it is.
void adviseHugePages(void* start, std::size_t length);

// Maps the whole pages of [start, start + length) now, whatever the length,
// without the huge-page advice: for room written a stretch at a time.
void mapLargeBufferStretch(void* start, std::size_t length);

// Reserves room for `count` elements in an empty contiguous container and
// prepares that room as above; the caller then fills it to its size.
template <class Container>
void reserveLargeBuffer(Container& container, std::size_t count) {
    container.reserve(count);
    prepareLargeBufferForWriting(container.data(), container.capacity() * sizeof(*container.data()));
}

// For a container that grows into room reserved ahead, without knowing how
// much of it the text will fill: maps the room a stretch at a time, just
// before appends reach it, so that a long text costs a few calls instead of
// a page fault every 4 KiB. The room is backed by huge pages where the
// kernel offers them, which costs far less to map than small pages, so room
// that the text never reaches is mapped only as far as the huge page that
// the text ends in.
//
// Example:
//   ns::LargeBufferAhead ahead;
//   ahead.beforeAppending(units, count);
//   units.append(piece, count);
class LargeBufferAhead {
public:
    template <class Container>
    void beforeAppending(Container& container, std::size_t count) {
        const std::size_t end = container.size() + count;
        if (container.data() != base_) {
            // New room (a first append, or the container moved): nothing of it is prepared yet.
            base_ = container.data();
            prepared_ = container.size();
            adviseHugePages(container.data(), container.capacity() * sizeof(*container.data()));
        }
        if (end <= prepared_ || end > container.capacity()) return;
        // Short stretches, so that room mapped but never reached stays
        // small beside the text; each is still a single call.
        constexpr std::size_t kStretchBytes = 512 * 1024;
        const std::size_t stretch = std::max(end - prepared_, kStretchBytes / sizeof(*container.data()));
        const std::size_t to = std::min(container.capacity(), prepared_ + stretch);
        mapLargeBufferStretch(container.data() + prepared_, (to - prepared_) * sizeof(*container.data()));
        prepared_ = to;
    }

private:
    const void* base_ = nullptr;
    std::size_t prepared_ = 0;
};

}  // namespace ns
