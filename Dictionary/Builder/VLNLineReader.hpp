// Lines of an outside text file (word lists, thesauri), read in bounded
// pieces: a line longer than the cap is reported as overlong and its bytes
// are never kept, so a hostile file without line breaks costs no memory.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <cstddef>
#include <istream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Longest line kept, in bytes; real word lists and thesauri stay far below.
inline constexpr std::size_t cVLNMaximumLineBytes = 4096;
// Longest word or phrase kept, in UTF-16 units.
inline constexpr ns::Integer cVLNMaximumWordLength = 200;

struct VLNLine {
    std::string bytes;      // without the line break (and a "\r" before it)
    std::size_t number = 0; // 1-based
    bool overlong = false;  // bytes is empty then
};

class VLNLineReader {
public:
    explicit VLNLineReader(std::istream& input) : input_(input) {}
    // The next line; false at the end of the input.
    bool next(VLNLine& line);

private:
    bool fill();

    std::istream& input_;
    std::size_t number_ = 0;
    std::string buffer_;
    std::size_t position_ = 0;
};

// A cheap look at a line's raw bytes before it is decoded: false passes over
// it (a subset build skips most of a large list this way).
using VLNRawLineFilter = std::function<bool(std::string_view bytes)>;

// The line's bytes as text: strict UTF-8 (nil when malformed), or Latin-1.
std::optional<ns::String> VLNDecodeLine(const std::string& bytes, bool latin1);

// Runs of whitespace become one blank, and none at either end: phrases are
// stored with single blanks between their words.
ns::String VLNCollapseBlanks(const ns::String& text);
