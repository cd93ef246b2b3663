// Byte buffers. Data is a value; copies are independent. A copy shares the
// bytes of the data it was made from until one of the two changes, so that a
// file of hundreds of megabytes handed from a reader to a document, to its
// stored row and back is held once.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/Types.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class String;
class Error;
using ErrorPtr = std::shared_ptr<const Error>;

// Options of Data::writeToFile_options_error, combined with "|".
enum DataWritingOptions : UInteger {
    // Write beside the target, then rename over it: the old file stays intact on failure.
    DataWritingAtomic = 1u << 0,
    // Fail with NSFileWriteFileExistsError when the target exists.
    DataWritingWithoutOverwriting = 1u << 1,
    // Readable by the owner only (mode 0600).
    DataWritingFileProtectionComplete = 1u << 2,
};

// The name prefix of an atomic write's temporary file. The temporary name is
// short whatever the target's length, so that a target of the longest legal
// name can still be written; listings skip such files and sweeps remove stale ones.
inline constexpr const char* cDataAtomicWriteTemporaryPrefix = ".~atomic.";

class Data {
public:
    Data() = default;
    Data(std::vector<std::uint8_t> bytes) : bytes_(std::make_shared<std::vector<std::uint8_t>>(std::move(bytes))) {}
    Data(const void* bytes, std::size_t length)
        : Data(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + length)) {}
    static Data fromString(std::string_view bytes) { return Data(bytes.data(), bytes.size()); }

    Integer length() const { return static_cast<Integer>(vector().size()); }
    bool isEmpty() const { return vector().empty(); }
    const std::uint8_t* bytes() const { return vector().data(); }
    const std::vector<std::uint8_t>& vector() const { return bytes_ ? *bytes_ : emptyBytes(); }
    // The bytes of this data alone (copied first while another data shares them).
    std::vector<std::uint8_t>& mutableVector();
    std::string_view asStringView() const { return {reinterpret_cast<const char*>(bytes()), vector().size()}; }
    void appendBytes(const void* bytes, std::size_t length) {
        auto p = static_cast<const std::uint8_t*>(bytes);
        auto& own = mutableVector();
        own.insert(own.end(), p, p + length);
    }
    void appendData(const Data& other) {
        const Data keep = other;  // `other` may be this data, or share its bytes
        auto& own = mutableVector();
        own.insert(own.end(), keep.vector().begin(), keep.vector().end());
    }
    Data subdataWithRange(Range range) const;  // raises NSRangeException outside the data

    // File reading and writing (bodies in DataFile.cpp); failures are file
    // error records with the platform's codes, the result then nil or NO.
    static std::optional<Data> dataWithContentsOfFile_error(const String& path, ErrorPtr* error);
    bool writeToFile_options_error(const String& path, UInteger options, ErrorPtr* error) const;
    bool writeToFile_atomically(const String& path, bool atomically) const;

    // Where the bytes are, held weakly: tells later whether a data still holds
    // these very bytes (and hands them out again) without keeping them alive,
    // so that bytes read from or written to a store are not written again
    // while unchanged. A changed copy has bytes of its own.
    using Storage = std::weak_ptr<std::vector<std::uint8_t>>;
    Storage storage() const { return bytes_; }
    bool holdsStorage(const Storage& storage) const { return bytes_ && storage.lock() == bytes_; }
    // A data of the bytes while some data still holds them.
    static std::optional<Data> withStorage(const Storage& storage);

    bool isEqualToData(const Data& other) const { return bytes_ == other.bytes_ || vector() == other.vector(); }
    friend bool operator==(const Data& a, const Data& b) { return a.isEqualToData(b); }
    // "{length = 5, bytes = 0x48656c6c6f}", long data shortened with " ... " as the platform does.
    String description() const;

private:
    static const std::vector<std::uint8_t>& emptyBytes();
    // Null for empty data; never changed while another data shares it.
    std::shared_ptr<std::vector<std::uint8_t>> bytes_;
};

}  // namespace ns
