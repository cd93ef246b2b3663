// Reading whole files with a size limit.
#include "Formats/Extraction/FileBytes.hpp"

#include <cstdio>
#include <memory>

namespace formats {

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    // Closed on every way out, an allocation failure included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
    long size = std::ftell(file.get());
    if (size < 0 || size > cMaximumDocumentFileSize || std::fseek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (std::fread(data.data(), 1, data.size(), file.get()) != data.size()) return std::nullopt;
    return data;
}

}  // namespace formats
