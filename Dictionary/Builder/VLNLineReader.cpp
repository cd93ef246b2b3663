// Bounded line reading and per-line decoding.
#include "Dictionary/Builder/VLNLineReader.hpp"

#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"

#include <cstring>

// Cuts a stream into numbered lines, then turns their bytes into text. fill loads blocks of up to
// 64 KB, and next joins the pieces of a line that spans blocks, so buffer_ and position_ carry
// over from one call to the next. Decoding is a separate step, which lets callers judge or drop a
// line by its raw bytes first.
bool VLNLineReader::fill() {
    buffer_.resize(64 * 1024);
    input_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.resize(static_cast<std::size_t>(input_.gcount()));
    position_ = 0;
    return !buffer_.empty();
}

bool VLNLineReader::next(VLNLine& line) {
    line.bytes.clear();
    line.overlong = false;
    bool any = false;
    for (;;) {
        if (position_ >= buffer_.size() && !fill()) break;
        // Tells an empty line from the end of the input: a file ending in a line break gives no
        // extra empty line.
        any = true;
        const char* start = buffer_.data() + position_;
        const std::size_t available = buffer_.size() - position_;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t length = end ? static_cast<std::size_t>(end - start) : available;
        if (!line.overlong) {
            // Tested before appending, so 4000 bytes held and 200 more make the line overlong. Its
            // remaining pieces are still consumed up to the line break, so the next call starts on
            // a fresh line.
            if (line.bytes.size() + length > cVLNMaximumLineBytes) {
                line.overlong = true;
                line.bytes.clear();
                line.bytes.shrink_to_fit();
            } else {
                line.bytes.append(start, length);
            }
        }
        position_ += length + (end ? 1 : 0);
        if (end) break;
    }
    if (!any) return false;
    // Done on the joined line, since "\r" and "\n" may fall into different blocks.
    if (!line.bytes.empty() && line.bytes.back() == '\r') line.bytes.pop_back();
    line.number = ++number_;
    return true;
}

std::optional<ns::String> VLNDecodeLine(const std::string& bytes, bool latin1) {
    if (latin1) {
        const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
        // Latin-1 byte values equal their Unicode code points, so widening decodes them; the bytes
        // must be unsigned, or 0xE9 would be sign-extended.
        return ns::String(std::u16string(first, first + bytes.size()));
    }
    if (!ns::utf8::isValid(bytes)) return std::nullopt;
    return ns::String::fromUTF8(bytes);
}

ns::String VLNCollapseBlanks(const ns::String& text) {
    static const ns::CharacterSet blanks = ns::CharacterSet::whitespaceAndNewlineCharacterSet();
    std::u16string out;
    out.reserve(text.utf16().size());
    bool pendingBlank = false;
    for (char16_t c : text.utf16()) {
        // ASCII first: word lists are mostly ASCII, and the set asks ICU.
        if (c < 0x80 ? (c == u' ' || (c >= u'\t' && c <= u'\r')) : blanks.characterIsMember(c)) {
            // The blank is written only ahead of the next kept character, which drops blanks at
            // both ends.
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += u' ';
        pendingBlank = false;
        out += c;
    }
    return ns::String(std::move(out));
}
