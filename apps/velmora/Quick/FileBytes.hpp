// A file's bytes mapped into memory as they lie in the page cache, for the
// text commands that look at a large file's bytes before deciding how to
// read it: no room is zero-filled and nothing copied. A file cut short by
// another program while it is mapped ends the process with a message
// rather than a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class FileBytes {
public:
    // The file's bytes, or nil when it cannot be opened or mapped, is no
    // regular file, is empty or has more than `maximumBytes` (the caller's
    // own reading then says why).
    static std::optional<FileBytes> read(const std::string& path, std::uintmax_t maximumBytes);

    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    ~FileBytes();

    std::string_view view() const { return {static_cast<const char*>(start_), size_}; }

private:
    FileBytes(void* start, std::size_t size) : start_(start), size_(size) {}

    void* start_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace velmora
