// The objects of a PDF file, found by a plain scan rather than through the
// cross-reference table: the "N G obj" objects of the file itself and those
// packed into compressed object streams, and the data of stream objects.
// The file is untrusted: every size, count and search is bounded, and what
// cannot be read within the bounds is simply not found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// No stream inflates to more than this; larger ones are skipped.
inline constexpr std::size_t cPdfInflatedStreamLimit = 64u * 1024 * 1024;
// Object streams: how many are opened, and how much they may hold together.
inline constexpr std::size_t cPdfObjectStreamLimit = 4096;
inline constexpr std::size_t cPdfObjectStreamBytesLimit = 64u * 1024 * 1024;
// Font, resource and encoding dictionaries are small: an object's text is
// looked at no further than this.
inline constexpr std::size_t cPdfObjectWindow = 64 * 1024;

// Inflates one zlib stream up to `limit` bytes; none when the data is no
// complete zlib stream or inflates past the limit.
std::optional<std::vector<std::uint8_t>> pdfInflate(const std::uint8_t* input, std::size_t length, std::size_t limit);

class PdfObjects {
public:
    // Indexes `data`, which must outlive this object.
    PdfObjects(const std::uint8_t* data, std::size_t length);

    // The object's text after "obj" up to its "endobj" or its "stream"
    // (within the window); none when the object is not found.
    std::optional<std::string_view> object(long number) const;

    // `text` itself, or the object it refers to when it begins with a
    // reference ("N G R"); empty when the reference leads nowhere.
    std::string_view resolve(std::string_view text) const;

    // The data of stream object `number`, inflated when its filter is
    // FlateDecode and as it is when it has none; none for other filters,
    // for data past `limit` and for objects that are no streams.
    std::optional<std::vector<std::uint8_t>> streamData(long number, std::size_t limit) const;

    // The texts that hold objects: the file, then each object stream's data.
    const std::vector<std::string_view>& texts() const { return pTexts; }

private:
    struct Entry {
        std::string_view body;
        std::size_t streamKeyword = std::string_view::npos;  // offset in the file
    };

    void indexFileObjects();
    void indexObjectStreams();
    std::optional<std::vector<std::uint8_t>> dataAt(const Entry& entry, std::size_t limit) const;

    std::string_view pFile;
    std::map<long, Entry> pObjects;
    std::vector<std::size_t> pEndstreams;  // offsets of "endstream", ascending
    std::deque<std::string> pObjectStreamData;
    std::vector<std::string_view> pTexts;
};

}  // namespace formats
