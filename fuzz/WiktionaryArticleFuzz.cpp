// Fuzz target: the Wiktionary article analysis (German tables, base-form
// references, synonyms, English sections) on arbitrary UTF-8 text.
#include "Dictionary/Online/VLNOnlineDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Platform/Foundation/Services/URL.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto response = std::make_shared<ns::HTTPURLResponse>(
        ns::URL::URLWithString(u"http://127.0.0.1/w/index.php"), 200, ns::HTTPHeaderFields{});
    const auto text =
        VLNOnlineDictionary::urlResponseBasicsForText_withData_andError(response, ns::Data(data, size), nullptr);
    if (!text) return 0;
    for (const char16_t* code : {u"de", u"en"}) {
        auto op = VLNDictionaryOperation::make(nullptr, [](VLNDictionaryOperation&) {});
        op->setPSearch(VLNDictionaryEntry::entryWithWord(ns::String(u"Haus")));
        op->setPRating(VLNDictionaryRating::Unknown);
        VLNOnlineDictionary::analyzeWictionaryInflection_operation_language(*text, *op, code);
        VLNOnlineDictionary::analyzeWictionarySynonyms_operation_language(*text, *op, code);
        VLNOnlineDictionary::operationIsDone(*op);
    }
    return 0;
}
