// Bounded line reading and per-line decoding.
#include "Dictionary/Builder/VLNLineReader.hpp"

#include "Platform/Foundation/Services/ArchiveBytes.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"

bool VLNLineReader::next(VLNLine& line) {
    line.bytes.clear();
    line.overlong = false;
    bool any = false;
    std::streambuf* buffer = input_.rdbuf();
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n') break;
        if (line.overlong) continue;
        if (line.bytes.size() >= cVLNMaximumLineBytes) {
            line.overlong = true;
            line.bytes.clear();
            line.bytes.shrink_to_fit();
            continue;
        }
        line.bytes.push_back(static_cast<char>(c));
    }
    if (!any) return false;
    if (!line.bytes.empty() && line.bytes.back() == '\r') line.bytes.pop_back();
    line.number = ++number_;
    return true;
}

std::optional<ns::String> VLNDecodeLine(const std::string& bytes, bool latin1) {
    if (latin1) {
        const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
        return ns::String(std::u16string(first, first + bytes.size()));
    }
    if (!ns::archive::isValidUTF8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) return std::nullopt;
    return ns::String::fromUTF8(bytes);
}

ns::String VLNCollapseBlanks(const ns::String& text) {
    static const ns::CharacterSet blanks = ns::CharacterSet::whitespaceAndNewlineCharacterSet();
    std::u16string out;
    out.reserve(text.utf16().size());
    bool pendingBlank = false;
    for (char16_t c : text.utf16()) {
        if (blanks.characterIsMember(c)) {
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += u' ';
        pendingBlank = false;
        out += c;
    }
    return ns::String(std::move(out));
}
