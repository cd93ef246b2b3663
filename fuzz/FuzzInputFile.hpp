// The extractors read files by path: each fuzz input is written to one
// scratch file per process first.
#pragma once

#include "Platform/Foundation/Values/Log.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace fuzzing {

inline std::string writeInputFile(const char* extension, const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ns::LogStore::setEchoToStandardError(false);
        return true;
    }();
    (void)quiet;
    // Memory-backed when possible: the extractors reopen the file many times.
    static const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = folder + "/velmora-fuzz-" + std::to_string(getpid()) + "." + extension;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

}  // namespace fuzzing
