// The readers of a Wiktionary edition's answers, apart from the lookup that
// asks for them: the checks every HTTP answer passes, the page query's JSON,
// and the raw article's German tables, base-form references, synonym
// sections and English part-of-speech headings. They turn bytes into plain
// records (entries, a page answer, an article reading) and write into no
// lookup operation, so what only reads answers (the fuzz targets) needs no
// dictionary, queue or screen. VLNOnlineDictionary builds on them and puts
// their findings into the operation.
//
// Answers are untrusted: JSON nested deeper than 64 levels is refused before
// it is parsed, a non-UTF-8 article is no answer, and every search in an
// article is a forward scan from a found position, so a huge or unbalanced
// article costs time linear in its length per marker.
//
// Example:
//   auto text = VLNWiktionaryReader::urlResponseBasicsForText_withData_andError(response, data, nullptr);
//   auto reading = VLNWiktionaryReader::readWictionaryInflection_language(*text, search, u"de");
//   if (reading.classified) show(reading.search, reading.inflections);
#pragma once

#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Net/HTTPURLResponse.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

// What one article says about the searched word.
struct VLNWiktionaryArticleReading {
    // The article classified the word (a table, a base-form reference or an English section).
    bool classified = false;
    // The searched entry with what the article adds (part of speech, German
    // gender and display form): a changed copy, never the entry read; nil
    // when the article adds nothing to it.
    VLNDictionaryEntryPtr search;
    // A table gives the whole inflection list; a base-form reference adds its
    // base form to the list there is.
    bool replacesInflections = false;
    VLNDictionaryEntries inflections;
};

class VLNWiktionaryReader {
public:
    static constexpr int cMaximumJSONDepth = 64;

    // ---- response basics: each refusal is one log line, a 404 is silent
    static ns::String getURLStringFromResponse(const ns::HTTPURLResponsePtr& response);
    static bool urlResponseBasicCheck_withError(const ns::HTTPURLResponsePtr& response, const ns::ErrorPtr& error);
    // Nil (after a log line) for no data, a parse error, or nesting past the limit.
    static std::optional<nlohmann::json> urlResponseBasicsForJSON_withData_andError(
        const ns::HTTPURLResponsePtr& response, const std::optional<ns::Data>& data, const ns::ErrorPtr& error);
    static std::optional<ns::String> urlResponseBasicsForText_withData_andError(const ns::HTTPURLResponsePtr& response,
                                                                                const std::optional<ns::Data>& data,
                                                                                const ns::ErrorPtr& error);
    static const nlohmann::json* retrieveDictionaryForPath_inJSON(const ns::String& path, const nlohmann::json& json);
    static std::optional<ns::String> retrieveStringForPath_inJSON(const ns::String& path, const nlohmann::json& json);

    // ---- the page query's answer: 1 a page, -1 none, 0 unusable
    static int pageAnswerFromJSON(const nlohmann::json& answer);

    // ---- the article ("de" and "en"; any other code classifies nothing)
    static VLNWiktionaryArticleReading readWictionaryInflection_language(const ns::String& text,
                                                                         const VLNDictionaryEntryPtr& search,
                                                                         const ns::String& code);
    static VLNWiktionaryArticleReading readWictionaryInflectionForGerman(const ns::String& text,
                                                                         const VLNDictionaryEntryPtr& search);
    static VLNWiktionaryArticleReading readWictionaryInflectionForEnglish(const ns::String& text,
                                                                          const VLNDictionaryEntryPtr& search);
    static VLNDictionaryEntries analyzeWictionarySynonymsForGerman(const ns::String& text);
    static ns::String get1stPersonOfAuxiliaryVerb(const ns::String& infinitive);
    static std::optional<ns::String> reduceTextToGerman(const ns::String& text);
    static std::optional<ns::String> getWiktionaryInflectionValueFor_inText(const ns::String& name,
                                                                            const ns::String& text);
    static VLNDictionaryEntries gatherWiktionaryInflections_forWord_andPrefix_inText_withPrefixList(
        const std::vector<ns::String>& names, const VLNDictionaryEntry& search, const ns::String& defaultPrefix,
        const ns::String& text, const std::vector<ns::String>* prefixes);
};
