// The device-wide list of learned words: one UTF-8 word a line in
// Library/LearnedWords.txt of the home, readable by its owner only and
// replaced atomically. A file that cannot be read (or is no UTF-8 text) is
// kept aside as "LearnedWords.txt.damaged" and logged; it is never replaced
// by an empty list. Other processes of the same home write the file too:
// a change reads the file anew and writes it under "LearnedWords.txt.lock".
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <functional>
#include <optional>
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
    // Holds the file's lock (waiting for another process that holds it), reads
    // the words as they are now, applies the change and writes them back when
    // it changed them. The words as stored afterwards; nil and an error when
    // the file could not be read or written.
    static std::optional<std::vector<std::string>> update(const std::string& path,
                                                          const std::function<void(std::vector<std::string>&)>& change,
                                                          ns::ErrorPtr* error);
};

}  // namespace svc
