// The German word database with its compound splitter: hyphenation gives the
// syllables, the database judges which pieces are words, and the German
// linking elements ("Arbeit-s-zimmer") and the letters a first part drops
// inside a compound ("Gardin(e)-stange") are put back where they belong.
// Around the splitter it carries maintenance routines for the database that
// report through the log; they only ever write to a copy opened read-write
// (openMaintenanceCopy), never to the file the app ships.
//
// Example:
//   VLNExtendedGermanDictionary german(u"de_DE", nullptr);
//   german.nounTokenizer_log(u"Arbeitszimmer", false);   // {{"Arbeits", "zimmer"}}
#pragma once

#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <map>
#include <vector>

// A split: the parts of one compound, in order.
using VLNNounSplit = std::vector<ns::String>;
using VLNNounSplits = std::vector<VLNNounSplit>;

class VLNExtendedGermanDictionary : public VLNExtendedDictionary {
public:
    VLNExtendedGermanDictionary(const ns::String& language, const std::shared_ptr<VLNDictionary>& dictionary);
    VLNExtendedGermanDictionary(const ns::String& language, const std::shared_ptr<VLNDictionary>& dictionary,
                                const ns::String& databasePath, bool readOnly);
    // Copies the language's resource file to `copyPath` and opens the copy
    // read-write for the maintenance routines; nil with an error when the
    // copy cannot be made or the target is the resource file itself.
    static std::unique_ptr<VLNExtendedGermanDictionary> openMaintenanceCopy(const ns::String& language,
                                                                            const std::optional<ns::String>& sourcePath,
                                                                            const ns::String& copyPath,
                                                                            ns::ErrorPtr* error);

    // The parts joined by "-", as splits are logged and compared.
    static ns::String joinedSplit(const VLNNounSplit& split);

    void buildNounTokenizerSpecialWords();
    void nounTokinizerCheck() {}
    // At most one split: the preferred one.
    VLNNounSplits nounTokenizer_log(const ns::String& word, bool log);
    // All splits found (more), or the first one.
    VLNNounSplits nounTokenizer_withLanguage_moreThanOne_log(const ns::String& word, const ns::String& language,
                                                             bool more, bool log);
    VLNNounSplits nounTokenizer_withStart_processed_moreThanOne_log(const std::vector<ns::String>& syllables,
                                                                    std::size_t start, const VLNNounSplit& processed,
                                                                    bool more, bool log);
    VLNNounSplits nounTokenizerBySubstraction_moreThanOne_log(const std::vector<ns::String>& syllables, bool more,
                                                              bool log);
    std::optional<ns::String> getFugeSuffixOf(const ns::String& text) const;
    bool isFugeStrings(const ns::String& text) const;
    bool isFugeToken(const ns::String& text) const;
    bool nounTokinizerCheck_withResult(const ns::String& word, const std::optional<ns::String>& expected);
    // The syllables the splitter works on (nil when the word cannot be hyphenated).
    std::optional<std::vector<ns::String>> syllablesOfWord(const ns::String& word, const ns::String& language) const;

    // ---- maintenance (log only) ----------------------------------------------
    // Removes compound nouns without related entries. Only deletes that ran
    // are counted; on a read-only database the report says it was a dry run.
    void deleteAllTokenizableWOSynonyms();
    // Logs the words of the check list (pCheckListPath) that do not split.
    void deleteAllTokenizableWOSynonyms_CheckDeleted();
    void listAllSyllables();

    const std::vector<ns::String>& pHauptwortFugeTokens() const { return pHauptwortFugeTokens_; }
    const std::vector<ns::String>& pHauptwortFugeStrings() const { return pHauptwortFugeStrings_; }
    const std::vector<ns::String>& pHauptwortSubtraktionsfugeStrings() const { return pHauptwortSubtraktionsfugeStrings_; }
    // A word maps to its split text, or to nil: never split.
    const std::map<ns::String, std::optional<ns::String>>& pNounTokenizerSpecialWords() const {
        return pNounTokenizerSpecialWords_;
    }
    const std::optional<ns::String>& pCheckListPath() const { return pCheckListPath_; }
    void setPCheckListPath(std::optional<ns::String> path) { pCheckListPath_ = std::move(path); }

    // Words of more syllables are not split: every try of a piece is a
    // query, and exploring all combinations grows exponentially.
    static constexpr std::size_t cMaximumSyllables = 24;

private:
    bool isWordInDatabase(const ns::String& piece);
    void setUpElements();

    std::vector<ns::String> pHauptwortFugeTokens_;
    std::vector<ns::String> pHauptwortFugeStrings_;
    std::vector<ns::String> pHauptwortSubtraktionsfugeStrings_;
    std::map<ns::String, std::optional<ns::String>> pNounTokenizerSpecialWords_;
    std::optional<ns::String> pCheckListPath_;
};
