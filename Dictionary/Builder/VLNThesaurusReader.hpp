// MyThes thesauri (".dat"): a first line naming the encoding ("UTF-8",
// "ISO8859-1"), then entries of a key line "key|count" followed by `count`
// meaning lines "(pos)|synonym|synonym…". Annotations in parentheses
// ("(ugs.)", "(generic term)") are stripped, antonyms ("(antonym)") and
// terms that are no words (digits, "...", symbols) are left out.
//
// The file comes from outside: a line is capped at 4 KB and a term at 200
// UTF-16 units, malformed lines are skipped and counted, the meanings per
// key and the terms per key are bounded, and a line that breaks the format
// ends the reading with an error naming its number.
#pragma once

#include "Dictionary/Builder/VLNLineReader.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <cstddef>
#include <functional>
#include <istream>
#include <vector>

struct VLNThesaurusEntry {
    ns::String key;                  // cleaned; a phrase when it holds a blank
    std::vector<ns::String> terms;   // of every meaning, in order, without repeats or the key
};

struct VLNThesaurusCounts {
    std::size_t lines = 0;
    std::size_t entries = 0;
    std::size_t skippedLines = 0;   // overlong or malformed lines
    std::size_t droppedTerms = 0;   // antonyms, non-words, terms over the cap
};

class VLNThesaurusReader {
public:
    // More meanings than this for one key break the format (the largest
    // real thesauri have below 100).
    static constexpr std::size_t cMaximumMeanings = 1000;
    // Terms kept per key; the rest are dropped and counted.
    static constexpr std::size_t cMaximumTermsPerKey = 500;

    // Asked with each cleaned key; entries it refuses are skipped unread.
    using KeyFilter = std::function<bool(const ns::String& key)>;
    using EntrySink = std::function<void(VLNThesaurusEntry&& entry)>;

    // `rawKey` looks at a key's bytes first (the part before "|").
    static bool readFile(const ns::String& path, const KeyFilter& wanted, const EntrySink& sink,
                         VLNThesaurusCounts& counts, ns::ErrorPtr* error, const VLNRawLineFilter& rawKey = {});
    static bool read(std::istream& input, const KeyFilter& wanted, const EntrySink& sink, VLNThesaurusCounts& counts,
                     ns::ErrorPtr* error, const VLNRawLineFilter& rawKey = {});

    // A term as it is stored: annotations stripped, blanks collapsed; empty
    // when it is an antonym or no word.
    static ns::String cleanTerm(const ns::String& term);
};
