#include "Formats/EPUB/EpubUTF8Slices.hpp"

#include "Platform/Foundation/Values/String.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace formats {

namespace {

constexpr std::size_t kSliceLength = 64 * 1024;

// Calls `sink` with the UTF-8 of each slice of `text`; stops at the first NO.
template <class Sink> bool forEachUTF8Slice(std::u16string_view text, Sink&& sink) {
    while (!text.empty()) {
        std::size_t length = std::min(text.size(), kSliceLength);
        // A high surrogate at the end waits for its low half in the next slice.
        if (length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
        if (!sink(ns::String(text.substr(0, length)).UTF8String())) return false;
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace

void appendUTF8(std::u16string_view text, std::vector<std::uint8_t>& out) {
    forEachUTF8Slice(text, [&](const std::string& slice) {
        out.insert(out.end(), slice.begin(), slice.end());
        return true;
    });
}

bool writeUTF8File(std::u16string_view text, const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    bool written = file && forEachUTF8Slice(text, [&](const std::string& slice) {
        return static_cast<bool>(file.write(slice.data(), static_cast<std::streamsize>(slice.size())));
    });
    file.close();
    written = written && !file.fail();
    if (!written) std::remove(path.c_str());
    return written;
}

}  // namespace formats
