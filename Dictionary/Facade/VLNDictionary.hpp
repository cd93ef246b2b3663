// The dictionary facade: one shared instance working in one current language
// chosen from the user's activated ones, the platform spell checker behind
// it (tests, completions, guesses, learned words, words learned for one
// hour), the result-list post-processing of lookups and the diacritic
// variants of a word.
//
// Languages: 29 supported ids in a fixed order; the activated list follows
// the settings "VLN_Settings_Lang_<CC>" and "VLN_Settings_LangExt_<XX>" at
// every call. `setLanguage` persists the current language under
// "VLN_Settings_Dic_CurrentLanguage" and opens the word database of the
// current language when its setting is on. A language whose setting is on
// but for which the checker has no dictionary installed is not served by the
// checker (`isStandardDictionaryAvailable` is NO), so an empty checker never
// rates every word as known.
//
// Words learned for one hour share one timestamp ("VLN_Dic_TempWordsDate",
// kept as text in the Gregorian POSIX form); the expiry runs at once on
// creation and then reschedules itself on the main run loop, so words whose
// hour passed while the app was closed are unlearned at the next start.
//
// Example:
//   auto dictionary = VLNDictionary::getInstance();
//   dictionary->retrieveCurrentLanguage();              // "de_DE" on a German device
//   dictionary->appleDicLookupWord(u"Haus");            // true
//   dictionary->diacriticSuggestionsFor_withLanguage(u"Muller", std::nullopt);  // {"Müller"}
#pragma once

#include "Dictionary/Operation/VLNDictionaryDelegate.hpp"
#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Services/TextChecker/TextChecker.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class VLNExtendedDictionary;
class VLNDictionaryOperation;
class VLNDictionaryCorpus;
class VLNDictionaryRootController;
class VLNOnlineDictionaryServices;

namespace ns {
class OperationQueue;
}

class VLNDictionary : public ns::Object {
public:
    // The shared facade over the system spell checker, made on first use.
    static std::shared_ptr<VLNDictionary> getInstance();
    // Makes the shared facade the editor's and the book metadata's source of
    // languages (the app does it at start, after retrieveCurrentLanguage).
    static void registerServices();
    // Creates a facade over `checker` and runs the first expiry of one-hour words.
    static std::shared_ptr<VLNDictionary> make(std::shared_ptr<svc::TextChecker> checker);
    ~VLNDictionary() override;

    static constexpr ns::Integer cLongestCheckedWord = 24;
    static constexpr ns::Integer cLongestLearnedWord = 24;
    static constexpr ns::Integer cLongestDiacriticWord = 40;
    static constexpr double cLearningPeriod = 3600;
    static constexpr double cCorrectionThreshold = 45;
    static constexpr double cCorrectionSpread = 25;

    // ---- languages -----------------------------------------------------------
    static const std::vector<ns::String>& getListOfSupportedLanguages();
    std::vector<ns::String> getListOfActivatedLanguages() const;
    ns::Integer countActiveLanguages() const { return static_cast<ns::Integer>(getListOfActivatedLanguages().size()); }
    // Locale, keyboards and preferred languages; "en_US" when nothing fits.
    ns::String getBestSupportedLanguage() const;
    static std::optional<ns::String> getBestSupportedByFragment(const ns::String& fragment);
    ns::String getCurrentLanguage() const;
    void retrieveCurrentLanguage();
    // Nil means the current language; a language that is not activated gives
    // way to the first activated one, an empty activated list to the best
    // supported language (switched on in the settings).
    void setLanguage(const std::optional<ns::String>& language);
    bool setNextActivatedLanguage();
    void setNextActivatedLanguageWith(const ns::String& fragment);
    void switchOfLanguagesBesideCurrentStandard();
    bool hasActiveLanguage(const ns::String& fragment) const;
    static bool hasLanguage(const ns::String& fragment);
    bool isAllActivatedLanguages(const ns::String& prefix) const;
    static ns::String getRealNameOfLanguage(const ns::String& language);
    ns::CharacterSet knownOneCharacterWords();

    bool isStandardDictionaryAvailable(const std::optional<ns::String>& language = std::nullopt) const;
    bool isStandardDictionaryActive(const ns::String& code) const;
    bool isExtendedDictionaryAvailable(const std::optional<ns::String>& language = std::nullopt) const;
    bool isExtendedDictionaryActive() const;
    bool isExtendedDictionaryActive(const ns::String& language) const;
    std::shared_ptr<VLNExtendedDictionary> pExtendedDictionary() const;

    // "VLN_Settings_Lang_DE" for "de_DE", "VLN_Settings_Lang_hi" for "hi".
    static ns::String standardSettingKey(const ns::String& language);
    // "VLN_Settings_LangExt_DE" for "de_DE"; nil for ids not five characters long.
    static std::optional<ns::String> extendedSettingKey(const ns::String& language);
    // The setting that keeps the current language between runs.
    static ns::String currentLanguageSettingKey() { return u"VLN_Settings_Dic_CurrentLanguage"; }

    // What drops a word's cached lookup when it is learned or unlearned, and
    // what empties the lookup cache when the language changes.
    void setCachedLookupRemover(std::function<void(const ns::String&)> remover);
    void setLookupCacheClearer(std::function<void()> clearer);

    // ---- lookup operations -----------------------------------------------------
    // executeOperation: puts the operation on the serial lookup queue.
    void executeOperation(const std::shared_ptr<VLNDictionaryOperation>& operation);
    // Stops every operation that waits for its delay and cancels the queued ones.
    void cancelAllLookups();
    std::vector<std::shared_ptr<VLNDictionaryOperation>> pOperationsWaiting() const;
    void addWaitingOperation(const std::shared_ptr<VLNDictionaryOperation>& operation);
    void removeWaitingOperation(const VLNDictionaryOperation& operation);
    // The serial queue the lookups run on (tests step it).
    ns::OperationQueue& pLookupQueue() { return *pLookupQueue_; }

    // ---- lookups: requests, cache and pipeline ------------------------------------
    static constexpr ns::Integer cLongestLookupWord = 43;
    static constexpr std::size_t cCachedLookups = 100;
    // The list limit of every result list: 25 on a phone-sized interface, 80
    // on the large tablets, 55 on other tablets.
    static ns::Integer listLimit();
    // Completions a prediction lookup wants before it stops asking the checker: 7 phone, 8 tablet.
    static ns::Integer predictionCap();
    // Whether a word may be looked up; a refusal's log line goes to `reason`.
    bool isValidLookupWord(const std::optional<ns::String>& word, ns::String* reason = nullptr);
    // On the main thread. A cached full lookup of the word answers any type.
    void lookUp_operationType_startDelay_cancelPriorOperation_delegate(const ns::String& word, VLNDictionaryLookupType type,
                                                                       double delay, bool cancelPrior,
                                                                       std::shared_ptr<VLNDictionaryDelegate> delegate);
    // A hit becomes the most recently used.
    std::shared_ptr<VLNDictionaryOperation> getCachedOperationForWord(const ns::String& word);
    // Lookup queue, full lookups: caches (at most 100, least recently used
    // dropped) and finishes; a cancelled operation is neither.
    void cacheAndFinishOperation(const std::shared_ptr<VLNDictionaryOperation>& operation);
    void removeCachedOperationForWord(const ns::String& word);
    void clearCache();
    // The cached words, least recently used first.
    std::vector<ns::String> cachedWords() const;
    // The pipeline; runs on the lookup queue.
    void lookUpOperation(VLNDictionaryOperation& operation);
    VLNDictionaryEntries lookUpAdjacentsInCurrentTextForWord_andOperation(const ns::String& word,
                                                                          const VLNDictionaryOperation& operation);
    VLNDictionaryEntries lookUpCompletionsInCurrentTextForWord_andOperation(const ns::String& word,
                                                                            const VLNDictionaryOperation& operation);
    static void shortenMutableArray(VLNDictionaryEntries& entries);
    // Word database, corpus and online dictionary give up what they can; the cache is emptied.
    void handleMemoryWarning();
    void setPRootViewController(std::shared_ptr<VLNDictionaryRootController> controller);
    std::shared_ptr<VLNDictionaryRootController> pRootViewController() const;
    // The corpus the pipeline reads; nil means the shared one.
    void setPCorpus(std::shared_ptr<VLNDictionaryCorpus> corpus);
    std::shared_ptr<VLNDictionaryCorpus> pCorpus() const;
    void setPOnlineDictionary(std::shared_ptr<VLNOnlineDictionaryServices> online);
    // Told the name of each pipeline step as it begins ("end" after the last);
    // the benchmark times the steps with it.
    void setPipelineStepObserver(std::function<void(const char*)> observer);
    // Where the word databases are read from; nil means the app's resources.
    // Takes effect at the next language change or setLanguage.
    void setWordDatabaseFolder(std::optional<ns::String> folder);
    std::optional<ns::String> wordDatabaseFolder() const;

    // ---- the platform spell checker ------------------------------------------
    bool appleDicLookupWord(const ns::String& word);
    // appleDicLookupWord on the main thread (other threads wait), two attempts
    // against exceptions; after two failures NO.
    bool appleDicLookupWordThreadSafe(const ns::String& word);
    std::vector<ns::String> appleDicGetCompletions(const ns::String& word);
    std::vector<ns::String> appleDicGetSuggestions(const ns::String& word);
    // The operation's pRawCompletions / pRawSuggestions from the checker, on
    // the main thread (a lookup thread waits for it).
    void appleDicGetCompletionsThreadSafe(VLNDictionaryOperation& operation);
    void appleDicGetSuggestionsThreadSafe(VLNDictionaryOperation& operation);
    std::vector<ns::String> appleDicCleanupSuggestions(const std::vector<ns::String>& suggestions) const;
    bool appleDicIsValidSuggestion(const ns::String& suggestion) const;

    bool appleDicHasLearned(const ns::String& word);
    void appleDicLearn(const ns::String& word);
    void appleDicUnlearn(const ns::String& word);
    void appleDicLearn1h(const ns::String& word);
    void appleDicLearn1hCleanup();

    const std::vector<ns::String>& pLearned1h() const { return pLearned1h_; }

    // ---- result lists ----------------------------------------------------------
    // The checker's strings as entries with the given score, without the word itself.
    static VLNDictionaryEntries convertStringsToVLNDictionaryEntries_forWord_withRating(
        const std::vector<ns::String>& strings, const ns::String& word, double rating);
    // Corrections: length window, fuzzy score, threshold and spread. Each run
    // prepares a matcher of its own, so runs on several threads never meet.
    // `known` may give the fuzzy similarity of the first entries, worked out
    // for the word in a language (the word database's rows, rated where their
    // forms were at hand); in any other language they are worked out again.
    struct KnownSimilarities {
        std::span<const double> ofFirstEntries;
        ns::String language;
    };
    void postProcessSuggestions_forWord(VLNDictionaryEntries& entries, const ns::String& word,
                                        const KnownSimilarities& known = {});
    // After the filter: the checker's guesses that passed it first, in its
    // order; then the other
    // corrections. A candidate one swap or one key away from the word goes
    // first when the first guess is neither and lies farther from the word
    // (a name lying farther from a word typed in small letters).
    void rankCorrections_withGuesses_forWord(VLNDictionaryEntries& corrections, const VLNDictionaryEntries& guesses,
                                             const ns::String& word);
    // Whether a word that goes on from the typed word is as likely a
    // correction as a completion: one letter longer, completing an ending of
    // the current language's inflected forms ("livin": living).
    bool isCorrectionAsMuchAsCompletion_forWord(const ns::String& candidate, const ns::String& word);
    // Completions grouped under their shortest stem beyond the device's group limit.
    static void postProcessCompletions_forWord(VLNDictionaryEntries& entries, const ns::String& word);
    static void postProcessSuffixes_forWord(VLNDictionaryEntries& entries, const ns::String& word);
    static void postProcessFragments_forWord(VLNDictionaryEntries& entries, const ns::String& word);
    // 5 on a phone, 20 on the large tablets, 10 on other tablets.
    static ns::Integer completionGroupLimit();

    // ---- diacritic suggestions -----------------------------------------------
    std::vector<ns::String> diacriticSuggestionsFor_withLanguage(const ns::String& word,
                                                                 const std::optional<ns::String>& language);
    void diacriticSuggestionsFor_withLanguage_mergeTo(const ns::String& word, const ns::String& language,
                                                      std::vector<ns::String>& candidates);
    static bool diacriticMatch_flat_with(const ns::String& lower, const ns::String& flat, const ns::String& candidate);
    // Lower case, folded case-, diacritic- and width-insensitively, ø æ œ to o a o.
    static ns::String diacriticFlatForm(const ns::String& word);

private:
    explicit VLNDictionary(std::shared_ptr<svc::TextChecker> checker);
    void appleDicLearn1hCleanupFromTimer(const ns::Id&);
    void setCurrentLanguageLocked(const ns::String& language);

    std::shared_ptr<svc::TextChecker> pAppleDictionary_;
    mutable std::mutex languageMutex_;
    ns::String pCurrentLanguage_;
    std::shared_ptr<VLNExtendedDictionary> pExtendedDictionary_;
    std::optional<ns::CharacterSet> pKnownOneCharacterWords_;
    std::function<void(const ns::String&)> removeCachedLookup_;
    std::function<void()> clearLookupCache_;
    std::vector<ns::String> pLearned1h_;
    std::shared_ptr<ns::OperationQueue> pLookupQueue_;
    mutable std::mutex waitingMutex_;
    std::vector<std::shared_ptr<VLNDictionaryOperation>> pOperationsWaiting_;

    void step(const char* name) const;
    // The cache, least recently used first; a hundred entries are searched
    // faster than a second structure is kept in step. Main thread and lookup
    // queue both use it, so every use holds cacheMutex_.
    mutable std::mutex cacheMutex_;
    std::vector<std::shared_ptr<VLNDictionaryOperation>> pCacheOperationOrder_;
    mutable std::mutex servicesMutex_;
    std::shared_ptr<VLNDictionaryRootController> pRootViewController_;
    std::shared_ptr<VLNDictionaryCorpus> pCorpus_;
    std::shared_ptr<VLNOnlineDictionaryServices> pOnlineDictionary_;
    std::function<void(const char*)> stepObserver_;
    std::optional<ns::String> wordDatabaseFolder_;
};
