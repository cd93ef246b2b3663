// The search of a mapped index's entries sorted by a 64-bit hash.
//
// A bisection of a table of many megabytes reads a page far from the last
// at each of its first steps, and every page a process reads of a mapping
// stays in its memory: a few dozen searches read most of the table. The
// hashes spread evenly over their range, so the search starts where the hash
// would lie and widens from there by doubling steps, reading a few
// neighbouring pages; the answer is std::lower_bound's.
//
// Example:
//   const Entry* at = svc::sortedHashLowerBound(entries, count, h, [](const Entry& e) { return e.hash; });
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace svc {

// The first of `count` entries sorted by `hashOf` whose hash is not below `h`
// (`first + count` when there is none), as std::lower_bound finds it.
template <typename Entry, typename HashOf>
const Entry* sortedHashLowerBound(const Entry* first, std::size_t count, std::uint64_t h, HashOf hashOf) {
    if (count == 0) return first;
    const auto guess = static_cast<std::size_t>((static_cast<unsigned __int128>(h) * count) >> 64);
    // Every entry before lo lies below h; the entry at hi, where there is one, does not.
    std::size_t lo = 0, hi = count;
    if (hashOf(first[guess]) < h) {
        lo = guess + 1;
        for (std::size_t probe = lo, step = 1; probe < count; probe = lo + step, step *= 2) {
            if (hashOf(first[probe]) >= h) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    } else {
        hi = guess;
        for (std::size_t step = 1; hi > 0; step *= 2) {
            const std::size_t probe = hi > step ? hi - step : 0;
            if (hashOf(first[probe]) < h) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    }
    return std::lower_bound(first + lo, first + hi, h, [&](const Entry& e, std::uint64_t v) { return hashOf(e) < v; });
}

}  // namespace svc
