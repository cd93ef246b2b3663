// Reading word lists and extras files line by line.
#include "Dictionary/Builder/VLNWordListReader.hpp"

#include "Dictionary/Builder/VLNLineReader.hpp"
#include "Dictionary/WordFiles/VLNDictionaryErrors.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <fstream>

namespace {

// ASCII units are settled by a plain range test, so the character set is asked only about units
// from 0x80 up, which catches digits of other scripts.
bool hasDigit(const ns::String& word) {
    static const ns::CharacterSet digits = ns::CharacterSet::decimalDigitCharacterSet();
    return std::any_of(word.utf16().begin(), word.utf16().end(), [](char16_t c) {
        return c < 0x80 ? (c >= u'0' && c <= u'9') : digits.characterIsMember(c);
    });
}

// Covers the straight and the typographic apostrophe; the match is by ending alone, so "it's" is
// dropped as well.
bool isPossessive(const ns::String& word) { return word.hasSuffix(u"'s") || word.hasSuffix(u"\u2019s"); }

}  // namespace

// An unopenable file gives nullopt and leaves the counts untouched, while a readable file without
// usable words gives an empty vector.
std::optional<std::vector<ns::String>> VLNWordListReader::readFile(const ns::String& path, Kind kind,
                                                                 VLNWordListCounts& counts, ns::ErrorPtr* error,
                                                                 const VLNRawLineFilter& wanted) {
    std::ifstream input(path.UTF8String(), std::ios::binary);
    if (!input) {
        if (error)
            *error = VLNWordDatabaseError(VLNWordDatabaseErrorUnreadable,
                                          ns::stringWithFormat("cannot read the word list %@", path));
        return std::nullopt;
    }
    return read(input, kind, counts, wanted);
}

std::vector<ns::String> VLNWordListReader::read(std::istream& input, Kind kind, VLNWordListCounts& counts,
                                                const VLNRawLineFilter& wanted) {
    std::vector<ns::String> words;
    VLNLineReader reader(input);
    VLNLine line;
    while (reader.next(line)) {
        ++counts.lines;
        if (line.overlong) {
            ++counts.skipped;
            continue;
        }
        // Runs on the raw bytes to spare unwanted lines the decoding; they count in lines only,
        // even when malformed.
        if (wanted && !wanted(line.bytes)) continue;
        const auto text = VLNDecodeLine(line.bytes, false);
        if (!text) {
            ++counts.skipped;
            continue;
        }
        const ns::String word = VLNCollapseBlanks(*text);
        // In a word list a leading "#" is ordinary text.
        if (word.isEmpty() || (kind == Kind::Extras && word.hasPrefix(u"#"))) continue;
        // Tested before the digits, so an overlong word holding one counts as skipped, not
        // dropped.
        if (word.length() > cVLNMaximumWordLength) {
            ++counts.skipped;
            continue;
        }
        if (hasDigit(word) || isPossessive(word)) {
            ++counts.dropped;
            continue;
        }
        words.push_back(word);
    }
    return words;
}
