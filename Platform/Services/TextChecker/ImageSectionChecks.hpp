// Checks of a mapped index's records made while its file is read once for
// its checksum, before the file is mapped: a record that points outside the
// image is found without a second pass over the mapping. Touching every page
// of a mapping costs far more than reading the file into a small buffer, and
// every touched page stays in the process's memory; a lookup that then reads
// a few hundred pages of the index touches only those.
//
// Each section is a run of records of one size at an offset of the image;
// its check is handed the records in order, in runs of whole records (a
// record split between two reads is put together first), and answers false
// for one that does not fit. A check may keep state between runs (offsets
// that must rise, the last one read).
//
// Example:
//   svc::ImageSectionChecks checks;
//   checks.add(at, 4, count, svc::ImageSectionChecks::each<uint32_t>([&](uint32_t row) { return row < rows; }));
//   checks.read(0, firstBytes); checks.read(firstBytes.size(), nextBytes); …
//   checks.passed();  // every section read whole and every record fits
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

class ImageSectionChecks {
public:
    // Handed `count` whole records of the section's size, in order.
    using Check = std::function<bool(const char* records, std::size_t count)>;

    // `count` records of `size` bytes from `begin` on; sections are added in
    // the order of their offsets and do not overlap.
    void add(std::size_t begin, std::size_t size, std::size_t count, Check check);
    // The image's bytes from `at` on; the reads follow each other without a
    // gap. False (and every later read too) once a record failed.
    bool read(std::size_t at, std::string_view bytes);
    // Whether every section was read whole and every record fit.
    bool passed() const;

    // A check of each record read as a `T` (copied, so any alignment does).
    template <typename T, typename Fits>
    static Check each(Fits fits) {
        return [fits](const char* records, std::size_t count) mutable {
            for (std::size_t i = 0; i < count; ++i) {
                T record;
                std::memcpy(&record, records + i * sizeof(T), sizeof(T));
                if (!fits(record)) return false;
            }
            return true;
        };
    }

private:
    struct Section {
        std::size_t begin, size, count;
        Check check;
        std::size_t checked = 0;  // records handed to the check
        std::string partial;      // the front of a record split between two reads
    };
    bool readSection(Section& section, std::size_t at, std::string_view bytes);

    std::vector<Section> sections_;
    std::size_t next_ = 0;  // the first section not yet read whole
    bool failed_ = false;
};

}  // namespace svc
