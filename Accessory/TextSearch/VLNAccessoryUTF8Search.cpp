#include "Accessory/TextSearch/VLNAccessoryUTF8Search.hpp"

#include "Platform/Foundation/Text/CharacterProperties.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VLNAccessoryUTF8Search {

namespace {

const std::uint8_t* bytesOf(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

bool contains(std::string_view text, std::string_view part) {
    return ::memmem(text.data(), text.size(), part.data(), part.size()) != nullptr;
}

// Whether the decoded text could end in the markup tag before trailing
// white space: bytes of white space are at most blanks, controls and any
// byte of a multibyte character, so the tag would lie within the stretch
// after the last printable ASCII byte, or just before it.
bool mayEndInMarkupTag(std::string_view text) {
    const std::string tag = cZVMarkdownTag.UTF8String();
    size_t end = text.size();
    while (end > 0 && (static_cast<std::uint8_t>(text[end - 1]) <= 0x20 || static_cast<std::uint8_t>(text[end - 1]) >= 0x7F))
        --end;
    const size_t from = end > tag.size() ? end - tag.size() : 0;
    return contains(text.substr(from), tag);
}

// Whether the bytes hold a NUL, an escape or (where `returns` is one) a
// carriage return, in one pass that also tells whether they are all ASCII.
bool holdsNulEscapeOrReturn(const std::uint8_t* bytes, size_t length, std::uint8_t returns, bool* ascii) {
    size_t i = 0;
    std::uint8_t high = 0;
#if defined(__SSE2__)
    const __m128i nul = _mm_setzero_si128(), escape = _mm_set1_epi8(0x1B), carriageReturn = _mm_set1_epi8(static_cast<char>(returns));
    __m128i highs = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, escape)), _mm_cmpeq_epi8(v, carriageReturn));
        if (_mm_movemask_epi8(found) != 0) return true;
        highs = _mm_or_si128(highs, v);
    }
    if (_mm_movemask_epi8(highs) != 0) high = 0x80;
#endif
    for (; i < length; ++i) {
        const std::uint8_t b = bytes[i];
        if (b == 0 || b == 0x1B || b == returns) return true;
        high |= b;
    }
    *ascii = high < 0x80;
    return false;
}

// UTF-16 units of the valid UTF-8 bytes [from, to): one per byte that does
// not continue a character, one more per four-byte character.
ns::Integer unitsBetween(const std::uint8_t* bytes, size_t from, size_t to) {
    std::uint64_t units = 0;
    size_t i = from;
#if defined(__SSE2__)
    // A byte lane counts at most two a block: 127 blocks, then the lanes are summed.
    const __m128i continuation = _mm_set1_epi8(-65), fourByteLead = _mm_set1_epi8(-17);
    while (i + 16 <= to) {
        __m128i counts = _mm_setzero_si128();
        for (int block = 0; block < 127 && i + 16 <= to; ++block, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            // Signed, bytes past 0xBF are above -65 and bytes past 0xEF above -17.
            counts = _mm_sub_epi8(counts, _mm_cmpgt_epi8(v, continuation));
            counts = _mm_sub_epi8(counts, _mm_and_si128(_mm_cmpgt_epi8(v, fourByteLead), _mm_cmplt_epi8(v, _mm_setzero_si128())));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        units += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < to; ++i) {
        const auto b = static_cast<std::int8_t>(bytes[i]);
        units += (b > -65 ? 1 : 0) + (b > -17 && b < 0 ? 1 : 0);
    }
    return static_cast<ns::Integer>(units);
}

// The line feeds in [from, to) that follow a carriage return: the reading
// turns each pair into one unit.
ns::Integer pairedLineFeedsBetween(std::string_view text, size_t from, size_t to) {
    ns::Integer pairs = 0;
    for (size_t i = from > 0 ? from - 1 : 0; i + 1 < to; ++i) {
        const void* found = std::memchr(text.data() + i, '\r', to - 1 - i);
        if (!found) break;
        i = static_cast<size_t>(static_cast<const char*>(found) - text.data());
        if (text[i + 1] == '\n') ++pairs;
    }
    return pairs;
}

// ---- Characters around a hit, for ICU's word boundaries ----

char32_t codePointAt(const std::uint8_t* bytes, size_t i) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) return lead;
    if (lead < 0xE0) return static_cast<char32_t>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
    if (lead < 0xF0) return static_cast<char32_t>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
    return static_cast<char32_t>(((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) | ((bytes[i + 2] & 0x3F) << 6) |
                                 (bytes[i + 3] & 0x3F));
}

// The first byte of the character that ends before `i` (> 0).
size_t previousCharacter(const std::uint8_t* bytes, size_t i) {
    do --i;
    while (i > 0 && (bytes[i] & 0xC0) == 0x80);
    return i;
}

// The expression engine passes over combining marks and format characters
// when it looks for the characters on either side of a boundary.
bool isTransparent(char32_t c) {
    return c >= 0x80 && ns::unicode::isBoundaryTransparent(c);
}

// The engine's word characters: [\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\u200c\u200d].
bool isWordCharacter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return ns::unicode::isExpressionWordCharacter(c);
}

// "\b" at byte `i` of the text, as the engine decides it with transparent
// bounds: never before a transparent character; else a word character on
// exactly one side, the left one being the nearest that is not transparent.
bool isWordBoundary(std::string_view text, size_t i) {
    const std::uint8_t* bytes = bytesOf(text);
    bool rightIsWord = false;
    if (i < text.size()) {
        const char32_t c = codePointAt(bytes, i);
        if (isTransparent(c)) return false;
        rightIsWord = isWordCharacter(c);
    }
    bool leftIsWord = false;
    while (i > 0) {
        i = previousCharacter(bytes, i);
        const char32_t c = codePointAt(bytes, i);
        if (!isTransparent(c)) {
            leftIsWord = isWordCharacter(c);
            break;
        }
    }
    return leftIsWord != rightIsWord;
}

// ---- Finding the field's bytes ----

bool isASCIILetter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }
std::uint8_t foldedASCII(std::uint8_t b) { return isASCIILetter(b) ? b | 0x20 : b; }

std::string foldedASCII(std::string_view field) {
    std::string out(field);
    for (char& c : out) c = static_cast<char>(foldedASCII(static_cast<std::uint8_t>(c)));
    return out;
}

// Finds the needle's places: blocks of sixteen bytes are tested for its
// first and last byte at once (ASCII letters of either case when folding),
// and only those candidates are compared whole.
class Scanner {
public:
    Scanner(std::string_view text, std::string_view needle, bool foldCase)
        : text_(bytesOf(text)), size_(text.size()), needle_(foldCase ? foldedASCII(needle) : std::string(needle)),
          foldCase_(foldCase) {}

    // The first place at or after `from` and before `until`, or npos.
    size_t find(size_t from, size_t until = npos) const {
        const size_t length = needle_.size();
        if (length > size_ || from > size_ - length || until <= from) return npos;
        const size_t last = std::min(size_ - length, until - 1);  // the last place looked at
        size_t i = from;
#if defined(__SSE2__)
        const auto first = static_cast<std::uint8_t>(needle_.front()), final = static_cast<std::uint8_t>(needle_.back());
        const char firstMask = foldCase_ && isASCIILetter(first) ? 0x20 : 0;
        const char finalMask = foldCase_ && isASCIILetter(final) ? 0x20 : 0;
        const __m128i firstMasks = _mm_set1_epi8(firstMask), finalMasks = _mm_set1_epi8(finalMask);
        const __m128i firsts = _mm_set1_epi8(static_cast<char>(first)), finals = _mm_set1_epi8(static_cast<char>(final));
        for (; i + 15 <= last; i += 16) {
            const __m128i atFirst = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + i)), firstMasks);
            const __m128i atFinal =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + i + length - 1)), finalMasks);
            auto candidates = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, firsts), _mm_cmpeq_epi8(atFinal, finals))));
            for (; candidates != 0; candidates &= candidates - 1) {
                const size_t at = i + static_cast<size_t>(std::countr_zero(candidates));
                if (matchesAt(at)) return at;
            }
        }
#endif
        for (; i <= last; ++i) {
            if (matchesAt(i)) return i;
        }
        return npos;
    }

    size_t length() const { return needle_.size(); }
    static constexpr size_t npos = std::string_view::npos;

private:
    bool matchesAt(size_t at) const {
        if (!foldCase_) return std::memcmp(text_ + at, needle_.data(), needle_.size()) == 0;
        for (size_t k = 0; k < needle_.size(); ++k) {
            if (foldedASCII(text_[at + k]) != static_cast<std::uint8_t>(needle_[k])) return false;
        }
        return true;
    }

    const std::uint8_t* text_;
    size_t size_;
    std::string needle_;
    bool foldCase_;
};

// Characters outside ASCII whose full case folding is all ASCII: the
// expression engine matches them, case-insensitively, wherever their folding
// stands whole within the field's folded letters. A folding with a
// character outside ASCII ("İ" to "i" and a combining dot) can never stand
// whole within an ASCII field's match.
struct FoldingIntoASCII {
    std::string_view character, folding;
};
constexpr FoldingIntoASCII kFoldingsIntoASCII[] = {
    {"\u017F", "s"},  {"\u212A", "k"},  {"\u00DF", "ss"},  {"\u1E9E", "ss"},  {"\uFB00", "ff"}, {"\uFB01", "fi"},
    {"\uFB02", "fl"}, {"\uFB03", "ffi"}, {"\uFB04", "ffl"}, {"\uFB05", "st"}, {"\uFB06", "st"},
};

// The characters of kFoldingsIntoASCII whose folding stands in the field.
std::vector<std::string_view> foldingIntoMatch(const std::string& foldedField) {
    std::vector<std::string_view> out;
    for (const FoldingIntoASCII& f : kFoldingsIntoASCII) {
        if (foldedField.find(f.folding) != std::string::npos) out.push_back(f.character);
    }
    return out;
}

bool mayFoldIntoMatch(std::string_view text, const std::string& foldedField) {
    return std::any_of(std::begin(kFoldingsIntoASCII), std::end(kFoldingsIntoASCII), [&](const FoldingIntoASCII& f) {
        return foldedField.find(f.folding) != std::string::npos && contains(text, f.character);
    });
}

}  // namespace

std::optional<std::string_view> plainText(std::string_view fileBytes, LineEnds lineEnds) {
    if (fileBytes.empty()) return std::nullopt;
    bool ascii = true;
    // With line ends turned into line feeds, a carriage return is let through as a NUL would be: never.
    const std::uint8_t returns = lineEnds == LineEnds::AsTheyAre ? '\r' : 0;
    if (holdsNulEscapeOrReturn(bytesOf(fileBytes), fileBytes.size(), returns, &ascii)) return std::nullopt;
    if (!ascii && !ns::utf8::isValid(fileBytes)) return std::nullopt;
    std::string_view text = fileBytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (mayEndInMarkupTag(text)) return std::nullopt;
    return text;
}

std::optional<std::vector<Hit>> hits(std::string_view text, std::string_view field, const VLNAccessorySearchOptions& options) {
    std::vector<Hit> out;
    if (field.empty()) return out;
    if (!ns::utf8::isValid(field) || VLNAccessorySearchPattern::isGrep(ns::String(field))) return std::nullopt;
    const bool foldCase = !options.caseSensitive;
    if (foldCase) {
        if (std::any_of(field.begin(), field.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; })) return std::nullopt;
        if (mayFoldIntoMatch(text, foldedASCII(field))) return std::nullopt;
    }
    const bool returns = std::memchr(text.data(), '\r', text.size()) != nullptr;
    if (returns && field.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    const Scanner scanner(text, field, foldCase);
    const std::uint8_t* bytes = bytesOf(text);
    const auto length = static_cast<ns::Integer>(scanner.length());
    // UTF-16 units are counted from one hit to the next, never from the start again.
    size_t counted = 0;
    ns::Integer units = 0;
    for (size_t at = scanner.find(0); at != Scanner::npos;) {
        const size_t end = at + scanner.length();
        if (options.entireWord && !(isWordBoundary(text, at) && isWordBoundary(text, end))) {
            at = scanner.find(at + 1);
            continue;
        }
        units += unitsBetween(bytes, counted, at) - (returns ? pairedLineFeedsBetween(text, counted, at) : 0);
        const ns::Integer hitUnits = unitsBetween(bytes, at, end);
        out.push_back({{static_cast<ns::Integer>(at), length}, {units, hitUnits}});
        units += hitUnits;
        counted = end;
        at = scanner.find(end);
    }
    return out;
}

namespace {

// Bytes a pass takes at a time: the checks, the search and the count of
// UTF-16 units each read a block while it is still in the processor's cache.
constexpr size_t kBlock = 256 * 1024;

// The checks of plainText on one stretch that starts and ends where
// characters start: no NUL, escape or (with `returns`) carriage return,
// valid UTF-8, none of the `unwanted` characters; notes a carriage return
// in `sawReturn` where returns are allowed.
bool stretchIsPlain(const std::uint8_t* bytes, size_t length, std::uint8_t returns,
                    const std::vector<std::string_view>& unwanted, bool& sawReturn) {
    bool ascii = true;
    if (holdsNulEscapeOrReturn(bytes, length, returns, &ascii)) return false;
    if (!ascii && !ns::utf8::isValid(bytes, length)) return false;
    const std::string_view stretch(reinterpret_cast<const char*>(bytes), length);
    if (returns == 0 && !sawReturn) sawReturn = std::memchr(stretch.data(), '\r', stretch.size()) != nullptr;
    return ascii || std::none_of(unwanted.begin(), unwanted.end(), [&](std::string_view c) { return contains(stretch, c); });
}

// The checks of plainText, a block at a time from the text's start: a block
// ends where a character starts, so each is checked on its own.
class PlainTextCheck {
public:
    PlainTextCheck(std::string_view text, LineEnds lineEnds, std::vector<std::string_view> unwanted)
        : text_(text), returns_(lineEnds == LineEnds::AsTheyAre ? '\r' : 0), unwanted_(std::move(unwanted)) {}

    // Checks the text up to at least `want` (at most its end); false when
    // what is checked is not plain or holds an unwanted character.
    bool upTo(size_t want) {
        const std::uint8_t* bytes = bytesOf(text_);
        while (checked_ < std::min(want, text_.size())) {
            const size_t from = checked_;
            size_t end = std::min(text_.size(), from + kBlock);
            while (end < text_.size() && end > from && (bytes[end] & 0xC0) == 0x80) --end;
            if (end == from) end = std::min(text_.size(), from + kBlock);  // no character starts: not UTF-8 anyway
            if (!stretchIsPlain(bytes + from, end - from, returns_, unwanted_, sawReturn_)) return false;
            checked_ = end;
        }
        return true;
    }
    // Whether the text checked so far holds a carriage return.
    bool sawReturn() const { return sawReturn_; }

private:
    std::string_view text_;
    std::uint8_t returns_;
    std::vector<std::string_view> unwanted_;
    size_t checked_ = 0;
    bool sawReturn_ = false;
};

}  // namespace

std::optional<FileHits> hitsInFile(std::string_view fileBytes, std::string_view field, const VLNAccessorySearchOptions& options,
                                   LineEnds lineEnds) {
    if (fileBytes.empty()) return std::nullopt;
    FileHits out;
    out.text = fileBytes;
    if (out.text.starts_with("\xEF\xBB\xBF")) out.text.remove_prefix(3);
    const std::string_view text = out.text;
    if (mayEndInMarkupTag(text)) return std::nullopt;
    const bool searching = !field.empty();
    const bool foldCase = !options.caseSensitive;
    if (searching) {
        if (!ns::utf8::isValid(field) || VLNAccessorySearchPattern::isGrep(ns::String(field))) return std::nullopt;
        if (foldCase && std::any_of(field.begin(), field.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; }))
            return std::nullopt;
    }
    PlainTextCheck plain(text, lineEnds, searching && foldCase ? foldingIntoMatch(foldedASCII(field)) : std::vector<std::string_view>());
    const Scanner scanner(text, field, foldCase);
    const std::uint8_t* bytes = bytesOf(text);
    const size_t length = scanner.length();
    // UTF-16 units are counted a block at a time, up to each hit and to each
    // block's end; a CR LF pair counts the one unit the reading makes of it.
    size_t counted = 0;
    ns::Integer units = 0;
    auto countTo = [&](size_t to) {
        units += unitsBetween(bytes, counted, to) - (plain.sawReturn() ? pairedLineFeedsBetween(text, counted, to) : 0);
        counted = to;
    };
    for (size_t next = 0; next < text.size();) {
        const size_t until = std::min(text.size(), next + kBlock);
        // A hit and the characters either side of it are checked before they are looked at.
        if (!plain.upTo(until + length + 4)) return std::nullopt;
        for (size_t at = searching ? scanner.find(next, until) : Scanner::npos; at != Scanner::npos;) {
            const size_t end = at + length;
            if (options.entireWord && !(isWordBoundary(text, at) && isWordBoundary(text, end))) {
                at = scanner.find(at + 1, until);
                continue;
            }
            countTo(at);
            const ns::Integer hitUnits = unitsBetween(bytes, at, end);
            out.hits.push_back({{static_cast<ns::Integer>(at), static_cast<ns::Integer>(length)}, {units, hitUnits}});
            units += hitUnits;
            counted = end;
            next = end;
            at = scanner.find(end, until);
        }
        next = std::max(next, until);
        if (counted < next) countTo(next);
    }
    if (!plain.upTo(text.size())) return std::nullopt;
    if (plain.sawReturn() && field.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return out;
}

namespace {

// Bytes kept before the first one the search still counts from: the
// characters a word boundary looks back over, a CR before a line feed and
// the white space before the text's end all lie within them.
constexpr size_t kKeptBehind = 4096;

bool continuesCharacter(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// A file's text read a block at a time: its bytes from `base` (a place in
// the text) to `end`, the earlier ones dropped as the search moves on.
class Window {
public:
    explicit Window(const BlockReader& read) : read_(read) {}

    // Reads until the window holds the text up to `want` or the file's end,
    // dropping what lies more than kKeptBehind before `keepFrom`; false
    // when the file cannot be read.
    bool fill(size_t want, size_t keepFrom) {
        if (keepFrom > base_ + kKeptBehind) {
            const size_t drop = std::min(keepFrom - kKeptBehind - base_, filled_);
            std::memmove(bytes_.data(), bytes_.data() + drop, filled_ - drop);
            base_ += drop;
            filled_ -= drop;
        }
        while (!atEnd_ && base_ + filled_ < want) {
            const size_t room = want - base_ - filled_;
            if (bytes_.size() < filled_ + room) bytes_.resize(filled_ + room);
            const std::ptrdiff_t got = read_(bytes_.data() + filled_, room);
            if (got < 0 || static_cast<size_t>(got) > room) return false;
            if (got == 0) atEnd_ = true;
            filled_ += static_cast<size_t>(got);
        }
        return true;
    }
    // Drops a byte-order mark at the file's start: no part of the text.
    void skipByteOrderMark() {
        if (base_ == 0 && view().starts_with("\xEF\xBB\xBF")) {
            std::memmove(bytes_.data(), bytes_.data() + 3, filled_ - 3);
            filled_ -= 3;
        }
    }

    size_t base() const { return base_; }
    size_t end() const { return base_ + filled_; }
    bool atEnd() const { return atEnd_; }
    // The bytes held, from `base`.
    std::string_view view() const { return {bytes_.data(), filled_}; }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(bytes_.data()); }
    std::uint8_t operator[](size_t at) const { return bytes()[at - base_]; }

private:
    const BlockReader& read_;
    std::vector<char> bytes_;
    size_t base_ = 0, filled_ = 0;
    bool atEnd_ = false;
};

// PlainTextCheck over the window: each stretch checked ends where a
// character starts, or at the text's end.
class WindowCheck {
public:
    WindowCheck(LineEnds lineEnds, std::vector<std::string_view> unwanted)
        : returns_(lineEnds == LineEnds::AsTheyAre ? '\r' : 0), unwanted_(std::move(unwanted)) {}

    // Checks the text up to about `want` (the window holds a few bytes
    // more, or the text's end); false when it is not plain or holds an
    // unwanted character.
    bool upTo(const Window& window, size_t want) {
        const size_t from = checked_;
        size_t end = std::min(want, window.end());
        if (end <= from) return true;
        if (from < window.base() || (end == window.end() && !window.atEnd())) return false;  // dropped unchecked: a long run of bytes within a character
        if (end < window.end() || !window.atEnd()) {
            while (end > from && continuesCharacter(window[end])) --end;
            if (end == from) {
                // Within a character: on to its end, never past a valid one's.
                end = std::min(want, window.end());
                while (end < window.end() && end - from <= 4 && continuesCharacter(window[end])) ++end;
                if (end - from > 4 || (end == window.end() && !window.atEnd())) return false;
            }
        }
        const std::uint8_t* bytes = window.bytes() + (from - window.base());
        if (!stretchIsPlain(bytes, end - from, returns_, unwanted_, sawReturn_)) return false;
        checked_ = end;
        return true;
    }
    bool sawReturn() const { return sawReturn_; }
    size_t checked() const { return checked_; }

private:
    std::uint8_t returns_;
    std::vector<std::string_view> unwanted_;
    size_t checked_ = 0;
    bool sawReturn_ = false;
};

// isWordBoundary at `i` of the text, from the window; `unsure` when the
// characters it looks back over reach before the window.
bool isWordBoundaryInWindow(const Window& window, size_t i, bool* unsure) {
    const std::string_view held = window.view();
    const size_t at = i - window.base();
    if (window.base() == 0) return isWordBoundary(held, at);
    const std::uint8_t* bytes = window.bytes();
    bool rightIsWord = false;
    if (at < held.size()) {
        const char32_t c = codePointAt(bytes, at);
        if (isTransparent(c)) return false;
        rightIsWord = isWordCharacter(c);
    }
    for (size_t j = at; j > 0;) {
        j = previousCharacter(bytes, j);
        if (j == 0 && continuesCharacter(bytes[0])) break;
        const char32_t c = codePointAt(bytes, j);
        if (!isTransparent(c)) return isWordCharacter(c) != rightIsWord;
    }
    *unsure = true;
    return false;
}

// mayEndInMarkupTag of the text, whose end the window holds; `unsure` when
// the white space at its end reaches before the window.
bool mayEndInMarkupTagInWindow(const Window& window, bool* unsure) {
    const std::string_view held = window.view();
    if (window.base() == 0) return mayEndInMarkupTag(held);
    const size_t tag = cZVMarkdownTag.UTF8String().size();
    size_t end = held.size();
    while (end > 0 && (static_cast<std::uint8_t>(held[end - 1]) <= 0x20 || static_cast<std::uint8_t>(held[end - 1]) >= 0x7F))
        --end;
    if (end <= tag) {
        *unsure = true;
        return false;
    }
    return mayEndInMarkupTag(held.substr(end - tag));
}

}  // namespace

std::optional<BlockHits> hitsInBlocks(const BlockReader& read, std::string_view field, const VLNAccessorySearchOptions& options,
                                      LineEnds lineEnds, size_t block) {
    const bool searching = !field.empty();
    const bool foldCase = !options.caseSensitive;
    if (searching) {
        if (!ns::utf8::isValid(field) || VLNAccessorySearchPattern::isGrep(ns::String(field))) return std::nullopt;
        if (foldCase && std::any_of(field.begin(), field.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; }))
            return std::nullopt;
    }
    block = std::max<size_t>(block, 1);
    Window window(read);
    if (!window.fill(3, 0) || window.end() == 0) return std::nullopt;
    window.skipByteOrderMark();
    WindowCheck plain(lineEnds, searching && foldCase ? foldingIntoMatch(foldedASCII(field)) : std::vector<std::string_view>());
    const size_t length = field.size();
    BlockHits out;
    // As hitsInFile: UTF-16 units are counted up to each hit and to each block's end.
    size_t counted = 0;
    ns::Integer units = 0;
    auto countTo = [&](size_t to) {
        const size_t from = counted - window.base();
        const size_t upTo = to - window.base();
        units += unitsBetween(window.bytes(), from, upTo) -
                 (plain.sawReturn() ? pairedLineFeedsBetween(window.view(), from, upTo) : 0);
        counted = to;
    };
    bool unsure = false;
    for (size_t next = 0;;) {
        // The block, a hit running past its end with the characters after it, and a few bytes for the check.
        if (!window.fill(next + block + length + 8, counted)) return std::nullopt;
        if (window.atEnd() && next >= window.end()) break;
        const size_t until = std::min(window.end(), next + block);
        if (!plain.upTo(window, until + length + 4)) return std::nullopt;
        const size_t base = window.base();
        const Scanner scanner(window.view(), field, foldCase);
        for (size_t at = searching ? scanner.find(next - base, until - base) : Scanner::npos; at != Scanner::npos;) {
            const size_t start = base + at, end = start + length;
            if (options.entireWord && !(isWordBoundaryInWindow(window, start, &unsure) && isWordBoundaryInWindow(window, end, &unsure))) {
                if (unsure) return std::nullopt;
                at = scanner.find(at + 1, until - base);
                continue;
            }
            if (unsure) return std::nullopt;
            countTo(start);
            const ns::Integer hitUnits = unitsBetween(window.bytes(), at, at + length);
            out.hits.push_back({{static_cast<ns::Integer>(start), static_cast<ns::Integer>(length)}, {units, hitUnits}});
            out.found.append(window.view().substr(at, length));
            units += hitUnits;
            counted = end;
            next = end;
            at = scanner.find(end - base, until - base);
        }
        next = std::max(next, until);
        if (counted < next) countTo(next);
    }
    if (!plain.upTo(window, window.end()) || plain.checked() != window.end()) return std::nullopt;
    if (mayEndInMarkupTagInWindow(window, &unsure) || unsure) return std::nullopt;
    if (plain.sawReturn() && field.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return out;
}

bool plainLinesInBlocks(const BlockReader& read, const OnLines& onLines, size_t block) {
    block = std::max<size_t>(block, 1);
    Window window(read);
    if (!window.fill(3, 0) || window.end() == 0) return false;
    window.skipByteOrderMark();
    WindowCheck plain(LineEnds::AsTheyAre, {});
    for (size_t next = 0;;) {
        // The block and the byte after it, to check where its last character ends.
        if (!window.fill(next + block + 1, next)) return false;
        if (window.atEnd() && next >= window.end()) break;
        size_t until = 0;
        for (size_t from = next, to = std::min(window.end(), next + block); until == 0;) {
            const std::string_view held = window.view();
            const size_t base = window.base();
            const void* lineFeed = ::memrchr(held.data() + (from - base), '\n', to - from);
            if (lineFeed) {
                until = base + static_cast<size_t>(static_cast<const char*>(lineFeed) - held.data()) + 1;
            } else if (window.atEnd() && to == window.end()) {
                until = to;
            } else {
                // A line longer than the block: read on to its end.
                from = to;
                if (!window.fill(to + block + 1, next)) return false;
                to = std::min(window.end(), to + block);
            }
        }
        // A line feed ends a character, so each block is checked on its own.
        if (!plain.upTo(window, until) || plain.checked() != until) return false;
        const bool last = window.atEnd() && until == window.end();
        if (!onLines(window.view().substr(next - window.base(), until - next), last)) return false;
        next = until;
    }
    // An empty text (a byte-order mark alone) is one empty block: an expression may find an empty hit in it.
    if (window.end() == 0 && !onLines({}, true)) return false;
    bool unsure = false;
    return !mayEndInMarkupTagInWindow(window, &unsure) && !unsure;
}

}  // namespace VLNAccessoryUTF8Search

