// Fresh memory for large buffers that are about to be written whole (a file
// read into memory, a decoded text): mapped in one call instead of one page
// fault every 4 KiB, which is most of the cost of a large first write.
//
// Example:
//   std::u16string units;
//   ns::reserveLargeBuffer(units, count);
//   units.resize(count);   // now writes into memory that is already mapped
#pragma once

#include <cstddef>

namespace ns {

// Asks the kernel to back [start, start + length) with huge pages where it
// offers them and to map it now. Advice only: the contents stay as they are;
// buffers under 2 MiB, or a kernel without these calls, are left alone.
void prepareLargeBufferForWriting(void* start, std::size_t length);

// Reserves room for `count` elements in an empty contiguous container and
// prepares that room as above; the caller then fills it to its size.
template <class Container>
void reserveLargeBuffer(Container& container, std::size_t count) {
    container.reserve(count);
    prepareLargeBufferForWriting(container.data(), container.capacity() * sizeof(*container.data()));
}

}  // namespace ns
