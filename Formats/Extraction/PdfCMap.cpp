// ToUnicode maps: a small tokenizer over the map's PostScript text and the
// three sections that matter for text (codespace ranges, bfchar, bfrange).
#include "Formats/Extraction/PdfCMap.hpp"

#include "Formats/Extraction/PdfSyntax.hpp"

#include <algorithm>

namespace formats {

namespace {

using namespace pdfsyntax;

// Only this many codespace ranges are stored; parse() reads and drops the rest.
constexpr std::size_t kCodespaceLimit = 64;
// Longer hex strings are no codes nor destinations of any use here.
constexpr std::size_t kHexBytesLimit = 2 * cPdfCMapDestinationLimit;

// The digit's value 0 to 15, or -1 for any other character, which hex() takes as the sign to pass
// over it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes are a copy, since hex digits have to be decoded, while a word is a view into the map's
// text and is valid only as long as that text is. The default kind is End, so a token returned
// untouched means the text ran out.
struct Token {
    enum Kind { Hex, Open, Close, Word, End } kind = End;
    std::string bytes;   // Hex: its bytes
    std::string_view word;
    bool tooLong = false;
};

// Each call consumes at least one byte, so a loop over tokens ends.
class Lexer {
public:
    explicit Lexer(std::string_view text) : pText(text) {}

    Token next() {
        Token token;
        pAt = skipSpace(pText, pAt);
        if (pAt >= pText.size()) return token;
        char c = pText[pAt];
        if (c == '%') {
            while (pAt < pText.size() && pText[pAt] != '\n' && pText[pAt] != '\r') ++pAt;
            return next();
        }
        if (c == '[' || c == ']') {
            ++pAt;
            token.kind = c == '[' ? Token::Open : Token::Close;
            return token;
        }
        // Literal strings hold no codes here, but they must be skipped as a whole: a word such as
        // endbfchar inside one would otherwise end a section.
        if (c == '(') {
            skipLiteral();
            return next();
        }
        // A single "<" opens a hex string, while "<<" opens a dictionary and falls through to
        // become a word.
        if (c == '<' && pAt + 1 < pText.size() && pText[pAt + 1] != '<') return hex();
        token.kind = Token::Word;
        std::size_t start = pAt;
        if (c == '<' || c == '>') {
            pAt += pText.substr(pAt, 2) == std::string_view(c == '<' ? "<<" : ">>") ? 2 : 1;
        } else {
            ++pAt;  // a slash or any other byte begins a word
            while (pAt < pText.size() && !isDelimiter(pText[pAt])) ++pAt;
        }
        token.word = pText.substr(start, pAt - start);
        return token;
    }

private:
    // Pairs digits into bytes, with `high` holding the first digit of an unfinished pair or -1:
    // <0041> gives the bytes 00 and 41. Past kHexBytesLimit the digits are still consumed up to
    // ">", so that the next token starts in the right place, and the token is marked as too long.
    Token hex() {
        Token token;
        token.kind = Token::Hex;
        int high = -1;
        for (++pAt; pAt < pText.size() && pText[pAt] != '>'; ++pAt) {
            int value = hexDigit(pText[pAt]);
            if (value < 0) continue;  // white space, or a stray byte
            if (high < 0) {
                high = value;
            } else if (token.bytes.size() < kHexBytesLimit) {
                token.bytes += static_cast<char>((high << 4) | value);
                high = -1;
            } else {
                token.tooLong = true;
                high = -1;
            }
        }
        // An odd last digit counts as if a zero followed it: <ABC> gives AB and C0.
        if (high >= 0 && token.bytes.size() < kHexBytesLimit) token.bytes += static_cast<char>(high << 4);
        ++pAt;
        return token;
    }

    // Starts on the opening parenthesis and ends after the one that balances it. A backslash takes
    // the byte after it out of the count, so "(a\)b)" is one string.
    void skipLiteral() {
        int depth = 0;
        for (; pAt < pText.size(); ++pAt) {
            char c = pText[pAt];
            if (c == '\\') {
                ++pAt;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                ++pAt;
                return;
            }
        }
    }

    std::string_view pText;
    std::size_t pAt = 0;
};

// The byte length goes in the upper half, because the same number is a different code at another
// length: 41 as one byte is 0x100000041, as two bytes 0x200000041. Sorted keys therefore group by
// length first, then by code.
std::uint64_t keyOf(std::uint32_t code, int length) { return (static_cast<std::uint64_t>(length) << 32) | code; }

// At most four bytes, so that the value fits the 32 bits of codeOf() and the bytes fit the arrays
// of a Codespace.
bool isCode(const Token& token) {
    return token.kind == Token::Hex && !token.tooLong && !token.bytes.empty() && token.bytes.size() <= 4;
}

std::uint32_t codeOf(const std::string& bytes) {
    std::uint32_t code = 0;
    // The cast keeps bytes from 0x80 up from being sign-extended, which would set all the higher
    // bits of the code.
    for (char b : bytes) code = (code << 8) | static_cast<std::uint8_t>(b);
    return code;
}

// A destination: UTF-16 big-endian (a lone byte is taken as one unit).
std::optional<std::u16string> destinationOf(const Token& token) {
    if (token.kind != Token::Hex || token.tooLong || token.bytes.empty()) return std::nullopt;
    const std::string& b = token.bytes;
    if (b.size() == 1) return std::u16string(1, static_cast<char16_t>(static_cast<std::uint8_t>(b[0])));
    std::u16string units;
    // Two bytes make one unit, so <00660069> becomes the two letters "fi"; an odd last byte is
    // dropped.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        units += static_cast<char16_t>((static_cast<std::uint8_t>(b[i]) << 8) | static_cast<std::uint8_t>(b[i + 1]));
    }
    return units;
}

// The end of the text closes a section too, so a loop waiting for its end word stops on a map that
// was cut off.
bool isEnd(const Token& token, std::string_view word) {
    return token.kind == Token::End || (token.kind == Token::Word && token.word == word);
}

}  // namespace

// Walks the tokens and acts only on the three section openers; other words, the entry count before
// an opener included, are passed over. Each section then reads its own tokens in pairs or triples
// up to its end word. An entry that is not valid is skipped after all its tokens were read, which
// keeps the following entries aligned.
std::optional<PdfCMap> PdfCMap::parse(std::string_view text) {
    if (text.size() > cPdfCMapTextLimit) return std::nullopt;
    PdfCMap map;
    std::size_t entries = 0;
    Lexer lexer(text);
    for (Token token = lexer.next(); token.kind != Token::End && entries < cPdfCMapEntryLimit; token = lexer.next()) {
        if (token.kind != Token::Word) continue;
        if (token.word == "begincodespacerange") {
            for (Token low = lexer.next(); !isEnd(low, "endcodespacerange"); low = lexer.next()) {
                Token high = lexer.next();
                if (isEnd(high, "endcodespacerange")) break;
                if (!isCode(low) || !isCode(high) || low.bytes.size() != high.bytes.size()) continue;
                if (map.pCodespaces.size() == kCodespaceLimit) continue;
                Codespace space{static_cast<int>(low.bytes.size()), {}, {}};
                std::copy(low.bytes.begin(), low.bytes.end(), space.low);
                std::copy(high.bytes.begin(), high.bytes.end(), space.high);
                map.pCodespaces.push_back(space);
            }
        } else if (token.word == "beginbfchar") {
            for (Token source = lexer.next(); !isEnd(source, "endbfchar"); source = lexer.next()) {
                Token target = lexer.next();
                if (isEnd(target, "endbfchar")) break;
                auto destination = destinationOf(target);
                if (!isCode(source) || !destination || entries == cPdfCMapEntryLimit) continue;
                // A code given twice keeps its later text, though both count towards the entry
                // limit.
                map.pCodes[keyOf(codeOf(source.bytes), static_cast<int>(source.bytes.size()))] = *destination;
                ++entries;
            }
        } else if (token.word == "beginbfrange") {
            for (Token low = lexer.next(); !isEnd(low, "endbfrange"); low = lexer.next()) {
                Token high = lexer.next();
                if (isEnd(high, "endbfrange")) break;
                Token target = lexer.next();
                if (isEnd(target, "endbfrange")) break;
                std::vector<std::u16string> array;
                // The array is read to its closing bracket before the range is checked, so that a
                // bad range does not leave its items to be taken for the next range.
                if (target.kind == Token::Open) {
                    for (Token item = lexer.next(); item.kind != Token::Close && item.kind != Token::End;
                         item = lexer.next()) {
                        if (array.size() + entries >= cPdfCMapEntryLimit) continue;
                        // An item that is no destination keeps its place as an empty string,
                        // because find() picks the item by its distance from the first code.
                        array.push_back(destinationOf(item).value_or(std::u16string()));
                    }
                }
                // With the lengths equal and the first code not above the last, the offset
                // computed in find() cannot be negative.
                bool valid = isCode(low) && isCode(high) && low.bytes.size() == high.bytes.size() &&
                             codeOf(low.bytes) <= codeOf(high.bytes) && entries < cPdfCMapEntryLimit;
                auto base = destinationOf(target);
                if (!valid || (target.kind != Token::Open && !base)) continue;
                Range range{keyOf(codeOf(low.bytes), static_cast<int>(low.bytes.size())), codeOf(high.bytes), {}};
                if (target.kind == Token::Open) {
                    range.firstArrayEntry = map.pArrayEntries.size();
                    range.arrayEntries = array.size();
                    for (auto& entry : array) map.pArrayEntries.push_back(std::move(entry));
                    entries += array.size();
                } else {
                    range.base = *base;
                }
                map.pRanges.push_back(std::move(range));
                ++entries;
            }
        }
    }
    // Codespace ranges alone give no text, so they do not make a map.
    if (map.pCodes.empty() && map.pRanges.empty()) return std::nullopt;
    // The binary search in find() needs this order. Being stable, the sort leaves ranges with the
    // same first code as they were read, and find() then takes the last of them.
    std::stable_sort(map.pRanges.begin(), map.pRanges.end(),
                     [](const Range& a, const Range& b) { return a.low < b.low; });
    return map;
}

// The first range that fits wins, in the order of the map. Each byte is held against its own
// bounds, not the code as one number: with <8140> to <9FFC>, the bytes 82 30 are outside, as 30 is
// below 40.
int PdfCMap::codeLength(const std::uint8_t* bytes, std::size_t available) const {
    for (const Codespace& space : pCodespaces) {
        // A range longer than what is left is passed over, so no byte beyond `available` is read.
        if (static_cast<std::size_t>(space.length) > available) continue;
        bool inside = true;
        for (int i = 0; i < space.length && inside; ++i) {
            inside = bytes[i] >= space.low[i] && bytes[i] <= space.high[i];
        }
        if (inside) return space.length;
    }
    return 0;
}

// Single codes go before ranges. The result points into the map or, for a range with a base, to
// `scratch`, so it lasts only until either changes.
const std::u16string* PdfCMap::find(std::uint32_t code, int length, std::u16string& scratch) const {
    const std::uint64_t key = keyOf(code, length);
    if (auto found = pCodes.find(key); found != pCodes.end()) return &found->second;
    // The range with the greatest first code not above the code; ranges
    // that overlap it are not looked at.
    auto after = std::upper_bound(pRanges.begin(), pRanges.end(), key,
                                  [](std::uint64_t k, const Range& range) { return k < range.low; });
    if (after == pRanges.begin()) return nullptr;
    const Range& range = *(after - 1);
    // The range found may belong to a shorter code length, which the upper half of its key shows.
    if ((range.low >> 32) != static_cast<std::uint64_t>(length) || code > range.high) return nullptr;
    std::uint32_t offset = code - static_cast<std::uint32_t>(range.low);
    // An array without items leaves the base empty as well; it comes here and finds nothing
    // instead of reaching back() on an empty string.
    if (range.arrayEntries > 0 || range.base.empty()) {
        if (offset >= range.arrayEntries) return nullptr;
        return &pArrayEntries[range.firstArrayEntry + offset];
    }
    // A range from <0020> with base <0041> gives code 0x25 the offset 5 and so 0x46, "F". Only the
    // last unit grows; there is no carry into the one before it.
    std::uint32_t last = range.base.back() + offset;
    if (last > 0xFFFF) return nullptr;
    scratch = range.base;
    scratch.back() = static_cast<char16_t>(last);
    return &scratch;
}

// Tries the code at its own length first, then at the others from one byte up. True means that the
// map had an entry with text, even if all its units were control codes and nothing was appended.
bool PdfCMap::append(std::uint32_t code, int length, std::u16string& output) const {
    std::u16string scratch;
    const std::u16string* text = find(code, length, scratch);
    for (int other = 1; !text && other <= 4; ++other) {
        // A code is tried at a shorter length only if it fits: 0x141 is not looked up as one byte.
        // Four bytes take any code, and testing that first avoids a shift by 32, which is
        // undefined for a 32-bit value.
        if (other != length && (other == 4 || code < (1u << (8 * other)))) text = find(code, other, scratch);
    }
    if (!text || text->empty()) return false;
    // Control codes are no text; a surrogate without its other half
    // becomes the replacement character.
    for (std::size_t i = 0; i < text->size(); ++i) {
        char16_t unit = (*text)[i];
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < text->size() && (*text)[i + 1] >= 0xDC00 && (*text)[i + 1] <= 0xDFFF) {
            output += unit;
            // The second half is taken here and the index moved past it, or the next round would
            // see it as a lone surrogate.
            output += (*text)[++i];
        } else if (high || low) {
            output += u'\uFFFD';
        } else if (unit >= 0x20 || unit == u'\t') {
            output += unit;
        }
    }
    return true;
}

}  // namespace formats
