// The dictionary facade, checker half: tests, completions and guesses through
// the platform spell checker in the current language, with the filter applied
// to them, learning and unlearning, and words learned for one hour only.
//
// Words learned for one hour share one timestamp ("VLN_Dic_TempWordsDate",
// kept as text in the Gregorian POSIX form); the expiry runs at once on
// creation and then reschedules itself on the main run loop, so words whose
// hour passed while the app was closed are unlearned at the next start.
//
// Example:
//   auto dictionary = VLNDictionary::make(std::make_shared<svc::TextChecker>());
//   dictionary->setCurrentLanguage(u"de_DE");
//   dictionary->appleDicLookupWord(u"Haus");     // true
//   dictionary->appleDicLearn1h(u"Velmora");     // unlearned an hour later
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/Services/TextChecker/TextChecker.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class VLNDictionary : public ns::Object {
public:
    // Creates the facade and runs the first expiry of one-hour words.
    static std::shared_ptr<VLNDictionary> make(std::shared_ptr<svc::TextChecker> checker);
    ~VLNDictionary() override;

    static constexpr ns::Integer cLongestCheckedWord = 24;
    static constexpr ns::Integer cLongestLearnedWord = 24;
    static constexpr double cLearningPeriod = 3600;

    // The language every checker call uses (the languages half sets it).
    ns::String getCurrentLanguage() const;
    void setCurrentLanguage(const ns::String& language);
    // What drops a word's cached lookup when it is learned or unlearned.
    void setCachedLookupRemover(std::function<void(const ns::String&)> remover);

    bool appleDicLookupWord(const ns::String& word);
    // appleDicLookupWord on the main thread (other threads wait), two attempts
    // against exceptions; after two failures NO.
    bool appleDicLookupWordThreadSafe(const ns::String& word);
    std::vector<ns::String> appleDicGetCompletions(const ns::String& word);
    std::vector<ns::String> appleDicGetSuggestions(const ns::String& word);
    std::vector<ns::String> appleDicCleanupSuggestions(const std::vector<ns::String>& suggestions) const;
    bool appleDicIsValidSuggestion(const ns::String& suggestion) const;

    bool appleDicHasLearned(const ns::String& word);
    void appleDicLearn(const ns::String& word);
    void appleDicUnlearn(const ns::String& word);
    void appleDicLearn1h(const ns::String& word);
    void appleDicLearn1hCleanup();

    const std::vector<ns::String>& pLearned1h() const { return pLearned1h_; }

private:
    explicit VLNDictionary(std::shared_ptr<svc::TextChecker> checker);
    void appleDicLearn1hCleanupFromTimer(const ns::Id&);

    std::shared_ptr<svc::TextChecker> pAppleDictionary_;
    mutable std::mutex languageMutex_;
    ns::String currentLanguage_ = u"en_US";
    std::function<void(const ns::String&)> removeCachedLookup_;
    std::vector<ns::String> pLearned1h_;
};
