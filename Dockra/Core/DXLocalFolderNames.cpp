/*
 * Reads the names in a folder as raw bytes and makes each one showable as text. Valid UTF-8 is
 * copied sequence by sequence, other bytes are escaped one at a time, and a name that needed an
 * escape is marked unreachable.
 */
#include "Dockra/Core/DXLocalFolderNames.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
std::size_t validSequenceLength(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // 0xC0 and 0xC1 could only start overlong forms. The narrowed second byte rules out overlong
    // forms after 0xE0 and 0xF0, surrogates after 0xED and values past U+10FFFF after 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // A sequence cut off by the end of the name must be refused before its later bytes are read.
    if (at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

}  // namespace

ns::String DXEscapedFileSystemName(const std::string& bytes) {
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        if (const std::size_t length = validSequenceLength(bytes, at)) {
            shown.append(bytes, at, length);
            at += length;
            continue;
        }
        // Four characters and the terminator.
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(bytes[at]));
        shown += escape;
        // Only the bad byte is skipped: the bytes 61 FF 62 become "a\xFF62" read as text "a",
        // "\xFF", "b".
        ++at;
    }
    return ns::String(shown);
}

std::optional<std::vector<DXLocalFolderName>> DXLocalFolderNames(const ns::String& folder, ns::ErrorPtr* error) {
    std::error_code failure;
    std::filesystem::directory_iterator it(folder.UTF8String(), failure);
    std::vector<DXLocalFolderName> names;
    for (; !failure && it != std::filesystem::directory_iterator(); it.increment(failure)) {
        DXLocalFolderName entry;
        entry.bytes = it->path().filename().string();
        entry.name = DXEscapedFileSystemName(entry.bytes);
        // An escape turns one byte into four, so text and bytes agree only when nothing was
        // escaped.
        entry.reachable = entry.name.UTF8String() == entry.bytes;
        names.push_back(std::move(entry));
    }
    // An error midway also ends here, so a partial list is never returned.
    if (failure) {
        if (error) *error = ns::fileErrorForErrno(failure.value(), folder, ns::FileAccess::Reading);
        return std::nullopt;
    }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return names;
}
