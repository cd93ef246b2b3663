// Reading whole files with a size limit.
#include "Formats/Extraction/FileBytes.hpp"

#include <cstdio>
#include <new>

namespace formats {

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size >= 0 && size <= cMaximumDocumentFileSize && std::fseek(file, 0, SEEK_SET) == 0) {
            try {
                std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
                if (std::fread(data.data(), 1, data.size(), file) == data.size()) bytes = std::move(data);
            } catch (const std::bad_alloc&) {
            }
        }
    }
    std::fclose(file);
    return bytes;
}

}  // namespace formats
