// The device-wide list of learned words: one UTF-8 word a line in
// Library/LearnedWords.txt of the home, readable by its owner only and
// replaced atomically. A file that cannot be read (or is no UTF-8 text) is
// kept aside as "LearnedWords.txt.damaged" and logged; it is never replaced
// by an empty list.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <string>
#include <vector>

namespace svc {

class LearnedWords {
public:
    static std::string defaultPath();

    // The words of the file at `path` (empty when there is none). A damaged
    // file is moved aside and reported through `error`.
    static std::vector<std::string> read(const std::string& path, ns::ErrorPtr* error);
    // Writes the words (0600, atomically); false and an error on failure.
    static bool write(const std::string& path, const std::vector<std::string>& words, ns::ErrorPtr* error);
};

}  // namespace svc
