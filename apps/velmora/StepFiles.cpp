/*
 * Loads a step script whole into a string, from stdin in chunks or from a regular file in one
 * read. Stdin has no size to ask for, so its limit is checked as the bytes arrive; a file's size
 * is checked before it is opened.
 */
#include "apps/velmora/StepFiles.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <iostream>

namespace velmora {

namespace {

constexpr std::uint64_t kLargestSteps = 100ull * 1024 * 1024;

}  // namespace

std::optional<std::string> readSteps(const std::string& source, std::string* error) {
    if (source.empty()) return std::string();
    if (source == "-") {
        std::string bytes;
        char buffer[65536];
        // A short last chunk makes read() fail yet leaves its count in gcount(): 70000 bytes
        // arrive as 65536, then 4464, and the next count of 0 ends the loop.
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            bytes.append(buffer, static_cast<size_t>(std::cin.gcount()));
            if (bytes.size() > kLargestSteps) {
                *error = "the steps are larger than 100 MB";
                return std::nullopt;
            }
        }
        return bytes;
    }
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) {
        *error = "cannot read " + source;
        return std::nullopt;
    }
    // st_size is compared only for a regular file; exactly 100 MB still passes.
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kLargestSteps) {
        *error = S_ISREG(info.st_mode) ? source + " is larger than 100 MB" : source + " is not a file";
        return std::nullopt;
    }
    ns::ErrorPtr readError;
    auto data = ns::Data::dataWithContentsOfFile_error(ns::String(source), &readError);
    if (!data) {
        *error = "cannot read " + source;
        return std::nullopt;
    }
    return std::string(data->asStringView());
}

}  // namespace velmora
