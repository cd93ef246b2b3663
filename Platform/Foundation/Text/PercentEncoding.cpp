// Percent encoding of ns::String: the modern form over UTF-8 with a set of
// allowed characters, and the legacy form in a chosen encoding.
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"

#include <unicode/utf16.h>

namespace ns {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Escapes every code point outside `allowed`, writing its bytes in `encoding`.
std::optional<String> escape(const String& s, const CharacterSet& allowed, StringEncoding encoding) {
    std::u16string out;
    const auto& u = s.utf16();
    for (size_t i = 0; i < u.size();) {
        size_t units = (U16_IS_LEAD(u[i]) && i + 1 < u.size() && U16_IS_TRAIL(u[i + 1])) ? 2 : 1;
        const UChar32 c = units == 2 ? U16_GET_SUPPLEMENTARY(u[i], u[i + 1]) : u[i];
        if (allowed.longCharacterIsMember(static_cast<std::uint32_t>(c))) {
            out.append(u, i, units);
        } else {
            auto bytes = String(u.substr(i, units)).dataUsingEncoding(encoding);
            if (!bytes) return std::nullopt;
            for (std::uint8_t b : bytes->vector()) {
                out += u'%';
                out += static_cast<char16_t>(kHex[b >> 4]);
                out += static_cast<char16_t>(kHex[b & 15]);
            }
        }
        i += units;
    }
    return String(std::move(out));
}

// Decodes runs of escapes as bytes of `encoding`; nil on a broken escape or
// bytes that do not decode.
std::optional<String> unescape(const String& s, StringEncoding encoding) {
    const auto& u = s.utf16();
    std::u16string out;
    for (size_t i = 0; i < u.size();) {
        if (u[i] != u'%') {
            out += u[i++];
            continue;
        }
        Data bytes;
        while (i < u.size() && u[i] == u'%') {
            if (i + 2 >= u.size()) return std::nullopt;
            int high = hexValue(u[i + 1]), low = hexValue(u[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            const auto b = static_cast<std::uint8_t>(high * 16 + low);
            bytes.appendBytes(&b, 1);
            i += 3;
        }
        auto decoded = String::stringWithData_encoding(bytes, encoding);
        if (!decoded) return std::nullopt;
        out += decoded->utf16();
    }
    return String(std::move(out));
}

}  // namespace

std::optional<String> String::stringByAddingPercentEncodingWithAllowedCharacters(const CharacterSet& allowed) const {
    // An unpaired surrogate cannot be written as UTF-8.
    if (!dataUsingEncoding(UTF8StringEncoding)) return std::nullopt;
    return escape(*this, allowed, UTF8StringEncoding);
}

std::optional<String> String::stringByRemovingPercentEncoding() const { return unescape(*this, UTF8StringEncoding); }

std::optional<String> String::stringByAddingPercentEscapesUsingEncoding(StringEncoding encoding) const {
    static const CharacterSet legal = [] {
        CharacterSet set = CharacterSet::alphanumericCharacterSet();
        set.formIntersectionWithCharacterSet(CharacterSet::characterSetWithRange({0, 0x80}));
        set.addCharactersInString(u"!#$&'()*+,-./:;=?@_~");
        return set;
    }();
    return escape(*this, legal, encoding);
}

std::optional<String> String::stringByReplacingPercentEscapesUsingEncoding(StringEncoding encoding) const {
    return unescape(*this, encoding);
}

}  // namespace ns
