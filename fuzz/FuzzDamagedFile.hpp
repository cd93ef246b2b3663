// What the fuzz targets of mapped files share: a folder of the process's own
// for the files they write (removed at exit), and the damage a disk does to
// such a file: bits flipped where a hash of the input says, its date put
// back as it was.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzzfiles {

// The folder NAME-PID under the temporary folder, made on first use.
inline const std::string& workFolder(const std::string& name) {
    static const std::string folder = [&name] {
        static const std::filesystem::path path =
            std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        return path.string();
    }();
    return folder;
}

// Flips one bit in each of `flips` bytes of the file, at places drawn from a
// hash of `seed`, and keeps the file's modification time.
inline void damageKeepingDate(const std::string& path, std::string_view seed, int flips) {
    const auto dated = std::filesystem::last_write_time(path);
    const auto fileSize = std::filesystem::file_size(path);
    if (fileSize == 0) return;
    std::uint64_t hash = 1469598103934665603ULL;
    for (char c : seed) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        for (int flip = 0; flip < flips; ++flip) {
            hash = hash * 6364136223846793005ULL + 1442695040888963407ULL;
            const auto at = static_cast<std::streamoff>((hash >> 17) % fileSize);
            char byte = 0;
            file.seekg(at);
            file.read(&byte, 1);
            byte = static_cast<char>(byte ^ (1 << ((hash >> 5) & 7)));
            file.seekp(at);
            file.write(&byte, 1);
        }
    }
    std::filesystem::last_write_time(path, dated);
}

}  // namespace fuzzfiles
