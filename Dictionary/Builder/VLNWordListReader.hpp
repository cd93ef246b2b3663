// Word lists and extras files for the builder: one word (or, in extras, one
// phrase) per line, as Debian's word lists are. Possessives ("'s") and lines
// with digits are dropped; lines over the caps, with malformed UTF-8 or a
// word longer than 200 UTF-16 units are skipped and counted.
#pragma once

#include "Dictionary/Builder/VLNLineReader.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <cstddef>
#include <istream>
#include <optional>
#include <vector>

struct VLNWordListCounts {
    std::size_t lines = 0;
    std::size_t dropped = 0;  // possessives and words with digits
    std::size_t skipped = 0;  // overlong, malformed or too long
};

class VLNWordListReader {
public:
    // Extras may hold "#" comment lines; blank lines are ignored in both.
    enum class Kind { WordList, Extras };

    static std::optional<std::vector<ns::String>> readFile(const ns::String& path, Kind kind, VLNWordListCounts& counts,
                                                           ns::ErrorPtr* error, const VLNRawLineFilter& wanted = {});
    static std::vector<ns::String> read(std::istream& input, Kind kind, VLNWordListCounts& counts,
                                        const VLNRawLineFilter& wanted = {});
};
