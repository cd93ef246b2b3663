// Fuzz target: the Wiktionary article readers (German tables, base-form
// references, synonyms, English sections) on arbitrary bytes, as an answer
// of the peer. Nothing may crash, and what they find is always a word: every
// inflection and synonym has one, the synonyms are listed once each, and the
// searched entry is never changed in place.
#include "Dictionary/Wiktionary/VLNWiktionaryReader.hpp"

#include "Platform/Foundation/Services/URL.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void requireWords(const VLNDictionaryEntries& entries) {
    for (const auto& entry : entries)
        if (!entry || !entry->pWord() || entry->pWord()->isEmpty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto response = std::make_shared<ns::HTTPURLResponse>(
        ns::URL::URLWithString(u"http://127.0.0.1/w/index.php"), 200, ns::HTTPHeaderFields{});
    const auto text =
        VLNWiktionaryReader::urlResponseBasicsForText_withData_andError(response, ns::Data(data, size), nullptr);
    if (!text) return 0;
    for (const char16_t* code : {u"de", u"en"}) {
        const auto search = VLNDictionaryEntry::entryWithWord(ns::String(u"Haus"));
        const auto reading = VLNWiktionaryReader::readWictionaryInflection_language(*text, search, code);
        if (search->pPartOfSpeech() != u"u" || search->pDisplay()) std::abort();
        if (!reading.classified && (reading.search || !reading.inflections.empty())) std::abort();
        requireWords(reading.inflections);
    }
    const auto synonyms = VLNWiktionaryReader::analyzeWictionarySynonymsForGerman(*text);
    requireWords(synonyms);
    for (std::size_t i = 0; i < synonyms.size(); ++i)
        for (std::size_t j = i + 1; j < synonyms.size(); ++j)
            if (synonyms[i]->isEqualToEntry(*synonyms[j])) std::abort();
    return 0;
}
