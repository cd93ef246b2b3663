// A file read from its start a block at a time with read(), for a search
// that looks at each byte once: the file is neither mapped nor held whole,
// so a large file costs no page tables and no more memory than a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

class FileBlocks {
public:
    // The open file, or nil when it cannot be opened, is no regular file, is
    // empty or has more than `maximumBytes` (the caller's own reading then
    // says why).
    static std::optional<FileBlocks> open(const std::string& path, std::uintmax_t maximumBytes);

    FileBlocks(FileBlocks&& other) noexcept;
    FileBlocks& operator=(FileBlocks&&) = delete;
    ~FileBlocks();

    // Fills at most `size` bytes of `into` with the next ones: how many, 0
    // past the size the file had when opened, less than 0 when it cannot be
    // read or ends sooner (it changed; the caller reads it again its own way).
    std::ptrdiff_t read(char* into, std::size_t size);

private:
    FileBlocks(int descriptor, std::uintmax_t size) : descriptor_(descriptor), left_(size) {}

    int descriptor_ = -1;
    std::uintmax_t left_ = 0;
};

}  // namespace velmora
