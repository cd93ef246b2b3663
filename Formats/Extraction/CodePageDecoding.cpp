// Code-page decoding: the foundation's conversion first, and where it refuses
// the bytes, the same converter with replacement characters.
#include "Formats/Extraction/CodePageDecoding.hpp"

#include "Platform/Foundation/Text/ASCIIRuns.hpp"
#include "Platform/Foundation/Text/LossyDecoding.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace formats {

namespace {

std::u16string latin1(const std::uint8_t* bytes, std::size_t length) { return std::u16string(bytes, bytes + length); }

// An encoding the table does not know is read as Windows Latin 1.
ns::StringEncoding knownEncoding(unsigned long encoding) {
    const auto stringEncoding = static_cast<ns::StringEncoding>(encoding);
    return ns::stringEncodingInfo(stringEncoding) ? stringEncoding : ns::WindowsCP1252StringEncoding;
}

std::u16string decodeThroughConverter(const std::uint8_t* bytes, std::size_t length, unsigned long encoding) {
    const ns::StringEncoding stringEncoding = knownEncoding(encoding);
    if (auto text = ns::String::stringWithData_encoding(ns::Data(bytes, length), stringEncoding)) return text->utf16();
    if (auto text = ns::decodeReplacingUnmappedBytes(bytes, length, stringEncoding)) return std::move(*text);
    return latin1(bytes, length);
}

// Whether every character of the encoding's converter is one byte long.
bool isSingleByteEncoding(unsigned long encoding) {
    return ns::isSingleByteStringEncoding(knownEncoding(encoding));
}

}  // namespace

const SingleByteCodePage* SingleByteCodePage::forEncoding(unsigned long encoding) {
    static std::mutex mutex;
    static std::map<unsigned long, std::unique_ptr<SingleByteCodePage>> pages;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = pages.find(encoding);
    if (found != pages.end()) return found->second.get();
    std::unique_ptr<SingleByteCodePage> page;
    if (isSingleByteEncoding(encoding)) {
        page = std::make_unique<SingleByteCodePage>();
        for (unsigned byte = 0; byte < 256 && page; ++byte) {
            const auto value = static_cast<std::uint8_t>(byte);
            std::u16string unit = decodeThroughConverter(&value, 1, encoding);
            if (unit.size() != 1) page.reset();  // not one unit per byte after all: no table
            else page->units_[byte] = unit[0];
        }
    }
    if (page) {
        page->asciiAsItself_ = true;
        for (unsigned byte = 0; byte < 0x80; ++byte) page->asciiAsItself_ = page->asciiAsItself_ && page->units_[byte] == byte;
    }
    return pages.emplace(encoding, std::move(page)).first->second.get();
}

void SingleByteCodePage::appendTo(std::u16string& out, const std::uint8_t* bytes, std::size_t length) const {
    // Through a small buffer rather than a resize, which would first fill
    // the whole new part with zeros only to overwrite it.
    constexpr std::size_t kStep = 2048;
    char16_t units[kStep];
    for (std::size_t done = 0; done < length;) {
        const std::size_t count = std::min(kStep, length - done);
        if (asciiAsItself_) {
            ns::ascii::widenThroughTable(bytes + done, 0, count, units, units_.data());
        } else {
            for (std::size_t i = 0; i < count; ++i) units[i] = units_[bytes[done + i]];
        }
        out.append(units, count);
        done += count;
    }
}

std::u16string decodeWithStringEncoding(const std::uint8_t* bytes, std::size_t length, unsigned long encoding) {
    if (!bytes || length == 0) return {};
    std::u16string out;
    if (const SingleByteCodePage* page = SingleByteCodePage::forEncoding(encoding)) {
        page->appendTo(out, bytes, length);
        return out;
    }
    return decodeThroughConverter(bytes, length, encoding);
}

std::u16string decodeWindows1252(const std::uint8_t* bytes, std::size_t length) {
    return decodeWithStringEncoding(bytes, length, ns::WindowsCP1252StringEncoding);
}

}  // namespace formats
