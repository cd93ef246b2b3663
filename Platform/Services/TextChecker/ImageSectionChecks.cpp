/*
 * Passes the bytes of successive reads to the sections' checks in whole records. read() walks the
 * sections from next_ on, and readSection() takes the bytes that fall into one of them. A bad
 * layout or a failed record sets failed_, which is never cleared.
 */
#include "Platform/Services/TextChecker/ImageSectionChecks.hpp"

#include <algorithm>

namespace svc {

void ImageSectionChecks::add(std::size_t begin, std::size_t size, std::size_t count, Check check) {
    // A section out of order, or one overlapping the one before, is a fault of
    // the layout's reader: nothing of such an image is taken.
    if (size == 0 || (!sections_.empty() && begin < sections_.back().begin + sections_.back().size * sections_.back().count))
        failed_ = true;
    // Even a section of size 0 is stored: failed_ makes read() return before readSection() could
    // divide by it.
    sections_.push_back({begin, size, count, std::move(check), 0, {}});
}

// Two records of 4 bytes from offset 8, read as bytes 0–9 and 10–19: the first read leaves 2 bytes
// in partial, the second completes that record and checks the other directly.
bool ImageSectionChecks::readSection(Section& s, std::size_t at, std::string_view bytes) {
    const std::size_t end = s.begin + s.size * s.count;
    // The part of these bytes that lies in the section.
    const std::size_t from = std::max(at, s.begin), to = std::min(at + bytes.size(), end);
    if (from >= to) return true;
    const char* data = bytes.data() + (from - at);
    std::size_t left = to - from;
    if (!s.partial.empty()) {
        const std::size_t take = std::min(left, s.size - s.partial.size());
        s.partial.append(data, take);
        data += take;
        left -= take;
        if (s.partial.size() < s.size) return true;
        if (!s.check(s.partial.data(), 1)) return false;
        ++s.checked;
        s.partial.clear();
    }
    const std::size_t whole = left / s.size;
    if (whole > 0 && !s.check(data, whole)) return false;
    s.checked += whole;
    s.partial.assign(data + whole * s.size, left - whole * s.size);
    return true;
}

bool ImageSectionChecks::read(std::size_t at, std::string_view bytes) {
    if (failed_) return false;
    for (std::size_t i = next_; i < sections_.size(); ++i) {
        Section& s = sections_[i];
        if (s.count == 0) {
            if (i == next_) next_ = i + 1;
            continue;
        }
        // Offsets rise, so no later section can start within these bytes either.
        if (s.begin >= at + bytes.size()) break;
        if (!readSection(s, at, bytes)) {
            failed_ = true;
            return false;
        }
        if (s.checked == s.count) next_ = i + 1;
    }
    return true;
}

bool ImageSectionChecks::passed() const {
    if (failed_) return false;
    // Sections without records need no read.
    for (std::size_t i = next_; i < sections_.size(); ++i)
        if (sections_[i].count > 0) return false;
    return true;
}

}  // namespace svc
