// The word database of one language: a read-only SQLite file "WordDB_XX.zvb"
// among the app's resources with one row per word or phrase (table Words:
// wid, wwo, wss, wsw, wrn). It answers whether a word exists, completions,
// the words that follow a word inside stored phrases, corrections by sound
// code and length, and related entries; every answer is a list of new
// dictionary entries (or nil) that callers may change freely.
//
// A missing, unreadable or damaged file leaves an object without a
// connection: lookups answer nil and empty lists, the statement runners
// report failure without logging. The object has no lock of its own beyond
// keeping one call at a time; callers keep lookups and main-thread calls
// from overlapping.
//
// User words are matched literally: "%", "_" and "\" inside them are escaped
// in every LIKE, while the wildcards that completions and next words add
// stay wildcards.
#pragma once

#include "Dictionary/Entry/VLNDictionaryEntry.hpp"
#include "Dictionary/WordFiles/VLNCorrectionIndex.hpp"
#include "Dictionary/WordFiles/VLNSoundexCoder.hpp"
#include "Dictionary/WordFiles/VLNWordDatabaseIndex.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace cd {
class SQLiteDatabase;
class SQLiteStatement;
}  // namespace cd

class VLNDictionary;

// The string transformations a word variation is looked up with.
enum class VLNWordVariation { lowercaseString, capitalizedString, uppercaseString };

class VLNExtendedDictionary {
public:
    // initWithLanguage:forDictionary: opens the language's file in the
    // resource folder read-only; the object exists also when that fails.
    VLNExtendedDictionary(const ns::String& language, const std::shared_ptr<VLNDictionary>& dictionary);
    // The same on a file of the caller's choice (the command line's
    // --database, the maintenance copy); read-write only when asked.
    VLNExtendedDictionary(const ns::String& language, const std::shared_ptr<VLNDictionary>& dictionary,
                          const ns::String& databasePath, bool readOnly);
    virtual ~VLNExtendedDictionary();
    VLNExtendedDictionary(const VLNExtendedDictionary&) = delete;
    VLNExtendedDictionary& operator=(const VLNExtendedDictionary&) = delete;

    // The file name for a language: "WordDB_%@.zvb" with the upper-cased
    // first two characters of its id ("de_DE" -> "WordDB_DE.zvb").
    static ns::String databaseFileNameForLanguage(const ns::String& language);
    // "\", "%" and "_" escaped with "\" for a LIKE ... ESCAPE '\'.
    static ns::String escapeLikePattern(const ns::String& word);

    bool isLanguage(const ns::String& language) const;
    const ns::String& language() const { return pLanguage_; }
    virtual ns::String getDBPath(const ns::String& language) const;
    bool openDB(const ns::String& language);
    void closeDB();
    bool isOpen() const;
    void handleMemoryWarning();

    // ---- lookups -----------------------------------------------------------
    VLNDictionaryEntryPtr lookUpWord(const ns::String& word);
    VLNDictionaryEntryPtr lookUpWordStrict(const ns::String& word);
    VLNDictionaryEntries lookUpWordVariation_withSelector(const ns::String& word, VLNWordVariation variation);
    // Mode 0 begins with, 1 ends with, 2 contains the fragment; other modes
    // answer an empty list.
    VLNDictionaryEntries lookUpCompletions_withMode(const ns::String& fragment, std::int32_t mode);
    // The `most` shortest words of modes 1 and 2 that `wanted` accepts, in
    // that order (words of one length as the mode's list has them): the
    // list of a lookup, cut to its limit, without fetching the rows it drops.
    VLNDictionaryEntries lookUpShortestCompletions_withMode(const ns::String& fragment, std::int32_t mode,
                                                           std::size_t most,
                                                           const std::function<bool(const ns::String&)>& wanted);
    VLNDictionaryEntries lookUpAdjacents1(const ns::String& word);
    VLNDictionaryEntries lookUpAdjacents2(const ns::String& word);
    static void modifyEntry_forAdjacentTo(VLNDictionaryEntry& entry, const ns::String& word);
    VLNDictionaryEntries lookUpSuggestions(const ns::String& word);
    // The rows of lookUpSuggestions, in its order, without those whose fuzzy
    // similarity to the word (NYXFuzzy prepared with `language`) cannot reach
    // `atLeast`: a correction filter with that bar keeps the same entries. A
    // read-only database answers from its correction index (built at the
    // first call, kept beside the file); otherwise every row is returned.
    // With `similarities`, the index's answer also gives each row's
    // similarity as that matcher's fastFuzzyCompare rates it, in the rows'
    // order (from the forms the index keeps; none otherwise).
    VLNDictionaryEntries lookUpSuggestions_reachingFuzzy_language(const ns::String& word, double atLeast,
                                                                  const ns::String& language,
                                                                  std::vector<double>* similarities = nullptr);
    // Maps (or builds) the correction index now rather than at the first
    // correction: a caller that waits for something else meanwhile (the
    // spell checker's dictionary) takes the index's read off the lookup.
    void prepareCorrectionIndex() { correctionIndex(); }
    // Whether correction indexes opened from now on lend the fuzzy forms of
    // their words to the fuzzy matcher (NYXFuzzy::addFormsSource; the
    // default). The forms are the same either way: the matcher folds a word
    // no source holds. A process that compares each word once (a command)
    // folds the few hundred it meets sooner than it searches the mapped index
    // for each, a search that reads pages all over the index, which then stay
    // in its memory.
    static void setLendsFuzzyForms(bool lends);
    static bool lendsFuzzyForms();
    VLNDictionaryEntries lookUpRawWordIDList_extendedResult_displayAppendix(const ns::String& ids, bool extended,
                                                                           const std::optional<ns::String>& appendix);

    // ---- queries (patterns are LIKE patterns with "\" as escape) ----------
    VLNDictionaryEntries queryWord_caseSensitive(const ns::String& pattern, bool caseSensitive);
    VLNDictionaryEntryPtr queryWordID(std::uint32_t wordID);
    VLNDictionaryEntryPtr queryWordIDExt(std::uint32_t wordID);
    VLNDictionaryEntries querySoundex(std::int32_t soundex);
    VLNDictionaryEntries queryWordLengthFrom_to(std::int32_t from, std::int32_t to);
    void setCaseSensitiveness(bool caseSensitive);

    // ---- sound codes (the coding of the stored numbers) --------------------
    std::int32_t getSoundex_debug(const ns::String& word, bool debug) const {
        return pSoundexCoder_.getSoundex_debug(word, debug);
    }
    std::int32_t getSoundex_withLength_censusOption_debug(const ns::String& word, std::int32_t length, bool census,
                                                          bool debug) const {
        return pSoundexCoder_.getSoundex_withLength_censusOption_debug(word, length, census, debug);
    }
    std::optional<ns::String> getSoundexString_withLength_censusOption_debug(const ns::String& word,
                                                                             std::int32_t length, bool census,
                                                                             bool debug) const {
        return pSoundexCoder_.getSoundexString_withLength_censusOption_debug(word, length, census, debug);
    }

    // ---- writing (refused while read-only) --------------------------------
    std::optional<std::int32_t> getNextFreeWordID();
    bool insertWord(VLNDictionaryEntry& entry);
    bool deleteWordID(std::uint32_t wordID);
    void deleteWordList(bool) {}

    // ---- statement runners -------------------------------------------------
    void executeSQL(const ns::String& sql) { executeSQL_logResult(sql, false); }
    // With `log`, the statement is logged and every result row printed to
    // standard output, columns separated by ",\t" (NULL as "NULL").
    bool executeSQL_logResult(const ns::String& sql, bool log);
    std::optional<std::int32_t> executeSQLWithNumberResult(const ns::String& sql);

    bool pReadOnly() const { return pReadOnly_; }
    void setPReadOnly(bool readOnly) { pReadOnly_ = readOnly; }
    bool pUsingExtendedCaches() const { return pUsingExtendedCaches_; }
    bool pSecondMemoryWarning() const { return pSecondMemoryWarning_; }
    std::shared_ptr<VLNDictionary> pDictionary() const { return pDictionary_.lock(); }
    const ns::String& pLanguage() const { return pLanguage_; }
    const ns::CharacterSet& pLowerCaseLetterSet() const { return pSoundexCoder_.lowerCaseLetterSet(); }
    const ns::CharacterSet& pWhiteSpaceSet() const { return pSoundexCoder_.whiteSpaceSet(); }
    const std::optional<std::int32_t>& pNextFreeWordID() const { return pNextFreeWordID_; }
    // The row cap of the length query on this device: 9000 fast, 3000 otherwise.
    std::int32_t lengthQueryRowCap() const { return pLengthQueryRowCap_; }

protected:
    // The connection is kept to one call at a time.
    std::recursive_mutex& mutex() const { return pMutex_; }

private:
    VLNDictionaryEntries rowsOf(cd::SQLiteStatement& statement, bool withRelatedIDs);
    // The rows with related ids of the phrases that hold the word between two others.
    VLNDictionaryEntries phrasesWithInnerWord(const ns::String& word);
    VLNDictionaryEntryPtr rowWithID(cd::SQLiteStatement* statement, std::uint32_t wordID, bool withRelatedIDs);
    // The correction index of a read-only database, loaded or built at the first need.
    std::shared_ptr<VLNCorrectionIndex> correctionIndex();
    // The rows may have changed: every answer kept from them goes.
    void forgetRowAnswers();
    bool prepareStatements(std::string* errorMessage);
    void finalizeStatements();

    bool pReadOnly_ = true;
    bool pUsingExtendedCaches_ = false;
    bool pSecondMemoryWarning_ = false;
    std::weak_ptr<VLNDictionary> pDictionary_;
    ns::String pLanguage_;
    VLNSoundexCoder pSoundexCoder_;
    std::optional<ns::String> pDatabasePath_;  // nil: the resource folder's file
    std::unique_ptr<cd::SQLiteDatabase> pSQLiteDB_;
    std::unique_ptr<cd::SQLiteStatement> pSelectWord_;
    std::unique_ptr<cd::SQLiteStatement> pSelectWordID_;
    std::unique_ptr<cd::SQLiteStatement> pSelectWordIDExt_;
    std::unique_ptr<cd::SQLiteStatement> pSelectWordRow_;
    std::unique_ptr<cd::SQLiteStatement> pSelectSoundex_;
    std::unique_ptr<cd::SQLiteStatement> pSelectWordLength_;
    std::optional<std::int32_t> pNextFreeWordID_;
    std::int32_t pLengthQueryRowCap_ = 9000;
    VLNWordDatabaseIndex pIndex_;  // forgotten at every change of the file
    std::shared_ptr<VLNCorrectionIndex> pCorrectionIndex_;  // also the fuzzy matcher's source of forms
    bool pCorrectionIndexTried_ = false;
    mutable std::recursive_mutex pMutex_;
};
