// The spelling index of a dictionary kept in a file, so that a process maps
// it instead of building it from the ".dic" file at every start.
//
// The file records the size and modification time of every source it was
// built from; when one of them differs, or the file is missing or damaged, the
// index is built afresh and the file replaced. A new file is written under a
// name of its own, flushed to the disk and renamed into place, so two
// processes that build at the same time each leave a whole file and a reader
// never sees half of one.
//
// The file's head also holds a checksum of the index, verified whenever the
// file is mapped: a disk may damage a file and leave its date as it was, so
// neither the date nor the size can vouch for the content. A file whose
// checksum fails is built again (with one line in the log) and nothing of it
// is read. The checksum reads the whole file once per process through a small
// buffer, not through the mapping: a page of a mapping costs several times
// its read on its first touch and then stays in the process's memory, and a
// lookup touches only a few hundred of the index's thousands of pages.
//
// Example:
//   auto words = svc::SpellingIndexFile::load("/res/Spelling_en_US.idx",
//       {"/usr/share/hunspell/en_US.dic", "/usr/share/hunspell/en_US.aff"},
//       [] { return svc::SpellingWords(words, "en_US"); });
#pragma once

#include "Platform/Services/TextChecker/ImageSectionChecks.hpp"
#include "Platform/Services/TextChecker/SpellingWords.hpp"

#include <functional>

namespace svc {

// A block of bytes kept in a file with the stamps of the sources it was made
// from; read back memory-mapped while the sources are unchanged. Other
// indexes made once from files (the word database's) use it too.
struct StampedImage {
    std::shared_ptr<const void> owner;  // keeps the mapping alive
    std::string_view bytes;             // starts on 8 bytes

    // The checks of an image's records, made while it is read for its
    // checksum: handed the image's first bytes (its own head, or less when
    // the image is shorter) and the image's size, adds the sections to
    // check; false when the head is wrong.
    using ChecksOf =
        std::function<bool(std::string_view imageStart, size_t imageSize, ImageSectionChecks& checks)>;

    // The image of `path` when the file is whole, up to date with `sources`,
    // starts with `magic` (8 bytes), its image gives the checksum its head
    // holds and passes `checksOf`'s checks; an empty image otherwise (a
    // damaged file logs one line). The pages of the mapping are read only
    // where the image is used.
    static StampedImage mapIfCurrent(const std::string& path, const std::vector<std::string>& sources,
                                     const char (&magic)[8], const ChecksOf& checksOf = {});
    // Writes `image` with `stamps` (the sources' stamps taken before the image
    // was made) and its checksum under a name of its own and renames it into
    // place; false when it could not be written (nothing is left behind).
    static bool write(const std::string& path, const std::string& stamps, std::string_view image,
                      const char (&magic)[8]);
    // The checksum the head keeps of an image.
    static uint64_t checksum(std::string_view image);

    // The same checksum over an image handed in parts, in order.
    class Checksum {
    public:
        // Every part but the last is a multiple of `cPartBytes` long.
        static constexpr size_t cPartBytes = 32;
        void add(std::string_view part);
        uint64_t value() const;

    private:
        uint64_t lanes_[4] = {0x9E3779B185EBCA87ULL, 0xC2B2AE3D27D4EB4FULL, ~0x9E3779B185EBCA87ULL,
                              ~0xC2B2AE3D27D4EB4FULL};
        uint64_t size_ = 0;
    };
};

class SpellingIndexFile {
public:
    // The index mapped from `indexPath` when it is up to date with `sources`;
    // otherwise `build()`, written to `indexPath` when that is possible (a
    // folder that cannot be written only costs the next process the build).
    static std::unique_ptr<SpellingWords> load(const std::string& indexPath, const std::vector<std::string>& sources,
                                               const std::function<SpellingWords()>& build);

    // The mapped index when `indexPath` is up to date with `sources`, else nil.
    static std::unique_ptr<SpellingWords> mapIfCurrent(const std::string& indexPath,
                                                       const std::vector<std::string>& sources);
    // Writes `words` with `stamps`, the sources' stamps taken before the build;
    // false when the file could not be written (nothing is left behind).
    static bool write(const std::string& indexPath, const std::string& stamps, const SpellingWords& words);
    // The stamps of the sources as the file records them (empty when one is missing).
    static std::string stampsOf(const std::vector<std::string>& sources);
};

}  // namespace svc
