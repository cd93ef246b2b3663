// Reading MyThes thesauri entry by entry.
#include "Dictionary/Builder/VLNThesaurusReader.hpp"

#include "Dictionary/Builder/VLNLineReader.hpp"
#include "Dictionary/WordFiles/VLNDictionaryErrors.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace {

using ns::String;

// Reads a thesaurus as a stream of entries and hands each wanted one to a sink, so only one entry
// is held at a time. The first line settles the encoding; after that every key line states how
// many meaning lines follow, and those lines are consumed even for unwanted keys, because nothing
// else marks where the next key begins. Keys pass a raw byte filter, decoding, cleanTerm and the
// wanted filter, in that order. Entries already given to the sink stay delivered when a later line
// ends the reading with an error.
ns::ErrorPtr formatError(std::size_t line, const char* what) {
    return VLNWordDatabaseError(VLNWordDatabaseErrorFormat,
                                ns::stringWithFormat("thesaurus line %@: %s", ns::Id(static_cast<ns::Integer>(line)), what));
}

// The count after the last "|" of a key line, read from the raw bytes so
// that a key in a broken encoding still tells how many lines to pass over.
std::optional<std::size_t> countOfKeyLine(const std::string& bytes) {
    const auto bar = bytes.rfind('|');
    if (bar == std::string::npos || bar + 1 >= bytes.size()) return std::nullopt;
    std::size_t count = 0;
    const char* first = bytes.data() + bar + 1;
    const char* last = bytes.data() + bytes.size();
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
    const auto [end, status] = std::from_chars(first, last, count);
    // The digits must fill the rest of the line: "haus|3" gives 3, while "haus|3x", "haus|-1" and
    // a number too large for size_t give nothing.
    if (status != std::errc() || end != last) return std::nullopt;
    return count;
}

// Digits and symbols fail here, so a term holding one is dropped whole. Blanks, hyphens,
// apostrophes and full stops pass because phrases and abbreviations need them; cleanTerm checks
// separately that something else is present.
bool isWordCharacter(char16_t c) {
    static const ns::CharacterSet letters = ns::CharacterSet::letterCharacterSet();
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u' ' || c == u'-' || c == u'\'' || c == u'.';
    return letters.characterIsMember(c) || c == u' ' || c == u'-' || c == u'\'' || c == u'\u2019' || c == u'.';
}

}  // namespace

ns::String VLNThesaurusReader::cleanTerm(const ns::String& term) {
    std::u16string kept;
    const auto& units = term.utf16();
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] != u'(') {
            kept += units[i];
            continue;
        }
        const std::size_t close = units.find(u')', i);
        if (close == std::u16string::npos) return String();  // an open annotation: no word
        // Only this exact annotation rejects the term; others are cut out, so "big (generic term)"
        // becomes "big".
        if (units.compare(i, close - i + 1, u"(antonym)") == 0) return String();
        i = close;
        // A blank takes the annotation's place so that the words around it do not run together:
        // "a(x)b" becomes "a b". Surplus blanks are collapsed below.
        kept += u' ';
    }
    const String cleaned = VLNCollapseBlanks(String(std::move(kept)));
    if (cleaned.isEmpty() || cleaned.length() > cVLNMaximumWordLength || cleaned.containsString(u"..")) return String();
    if (!std::all_of(cleaned.utf16().begin(), cleaned.utf16().end(), isWordCharacter)) return String();
    // At least one letter is required, which rules out terms such as "-" or ".".
    if (!std::any_of(cleaned.utf16().begin(), cleaned.utf16().end(), [](char16_t c) {
            return c != u' ' && c != u'-' && c != u'\'' && c != u'\u2019' && c != u'.';
        }))
        return String();
    return cleaned;
}

bool VLNThesaurusReader::readFile(const ns::String& path, const KeyFilter& wanted, const EntrySink& sink,
                                  VLNThesaurusCounts& counts, ns::ErrorPtr* error, const VLNRawLineFilter& rawKey) {
    std::ifstream input(path.UTF8String(), std::ios::binary);
    if (!input) {
        if (error)
            *error = VLNWordDatabaseError(VLNWordDatabaseErrorUnreadable,
                                          ns::stringWithFormat("cannot read the thesaurus %@", path));
        return false;
    }
    return read(input, wanted, sink, counts, error, rawKey);
}

bool VLNThesaurusReader::read(std::istream& input, const KeyFilter& wanted, const EntrySink& sink,
                              VLNThesaurusCounts& counts, ns::ErrorPtr* error, const VLNRawLineFilter& rawKey) {
    VLNLineReader reader(input);
    VLNLine line;
    if (!reader.next(line)) {
        if (error) *error = formatError(1, "empty file, expected the encoding");
        return false;
    }
    counts.lines = 1;
    // An overlong first line counts as an empty name and so ends in the unsupported encoding
    // error.
    std::string encoding = line.overlong ? std::string() : line.bytes;
    // Blanks and case are evened out before comparing, so "iso8859-1 " is accepted as well.
    std::erase_if(encoding, [](char c) { return c == ' ' || c == '\t'; });
    std::transform(encoding.begin(), encoding.end(), encoding.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    bool latin1 = false;
    if (encoding == "ISO8859-1" || encoding == "ISO-8859-1" || encoding == "LATIN1") {
        latin1 = true;
    } else if (encoding != "UTF-8" && encoding != "UTF8") {
        if (error) *error = formatError(1, "unsupported encoding, expected UTF-8 or ISO8859-1");
        return false;
    }

    while (reader.next(line)) {
        ++counts.lines;
        // An overlong key line is fatal, unlike an overlong meaning line: its count is lost, and
        // with it the position of the next key.
        if (line.overlong) {
            if (error) *error = formatError(line.number, "the key line is too long");
            return false;
        }
        if (line.bytes.empty()) continue;  // trailing blank lines
        const auto count = countOfKeyLine(line.bytes);
        // The upper bound also limits how many lines a single wrong count can swallow.
        if (!count || *count == 0 || *count > cMaximumMeanings) {
            if (error) *error = formatError(line.number, "expected 'key|count'");
            return false;
        }
        const std::size_t keyLine = line.number;
        std::optional<String> key;
        const std::string keyBytes = line.bytes.substr(0, line.bytes.rfind('|'));
        // A key refused here is neither decoded nor counted as skipped. In all three branches key
        // stays unset unless a clean word came out, and the loop below then only passes over the
        // meanings.
        if (rawKey && !rawKey(keyBytes)) {
            // not wanted: pass over its meanings unread
        } else if (const auto text = VLNDecodeLine(keyBytes, latin1)) {
            key = cleanTerm(*text);
            if (key->isEmpty()) key.reset();
        } else {
            ++counts.skippedLines;
        }
        const bool keep = key && (!wanted || wanted(*key));
        VLNThesaurusEntry entry;
        if (keep) entry.key = *key;
        // Runs for unwanted entries too, so that the reader ends up on the next key line.
        for (std::size_t meaning = 0; meaning < *count; ++meaning) {
            if (!reader.next(line)) {
                if (error) *error = formatError(keyLine, "the entry ends before all its meanings");
                return false;
            }
            ++counts.lines;
            if (line.overlong) {
                ++counts.skippedLines;
                continue;
            }
            // Checked before the keep test: a line without a bar means that the count and the
            // lines disagree, even in an entry nobody wants. The part before the first bar is the
            // part of speech and is not used.
            const auto bar = line.bytes.find('|');
            if (bar == std::string::npos) {
                if (error) *error = formatError(line.number, "expected '(part of speech)|synonym|...'");
                return false;
            }
            if (!keep) continue;
            const auto text = VLNDecodeLine(line.bytes.substr(bar + 1), latin1);
            if (!text) {
                ++counts.skippedLines;
                continue;
            }
            for (const String& raw : text->componentsSeparatedByString(u"|")) {
                const String term = cleanTerm(raw);
                if (term.isEmpty()) {
                    // Nothing between two bars is not a term, so it is passed over without being
                    // counted as dropped.
                    if (!raw.isEmpty()) ++counts.droppedTerms;
                    continue;
                }
                // The comparison is case-sensitive: for the key "haus" the term "Haus" is kept,
                // which the database builder uses to find the key's proper spelling. The search is
                // linear, but the cap on terms bounds it.
                if (term == entry.key || std::find(entry.terms.begin(), entry.terms.end(), term) != entry.terms.end())
                    continue;
                if (entry.terms.size() >= cMaximumTermsPerKey) {
                    ++counts.droppedTerms;
                    continue;
                }
                entry.terms.push_back(term);
            }
        }
        if (!keep) continue;
        ++counts.entries;
        // The entry is moved out, and a new one is made for each key. An entry whose terms were
        // all dropped still reaches the sink.
        sink(std::move(entry));
    }
    return true;
}
