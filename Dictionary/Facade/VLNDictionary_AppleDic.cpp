/*
 * Builds the facade and connects it to the platform spell checker. Word tests, completions and
 * guesses go to the checker in the current language, and the last two pass through one character
 * filter before they are returned. Learning and unlearning first drop the word's cached lookup,
 * then change the checker's learned words through the main thread. Words for one hour are also
 * listed in the user defaults under a shared date, and a cleanup that keeps rescheduling itself
 * unlearns them once that date is an hour old.
 */
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Facade/VLNMainThread.hpp"

#include "Platform/Foundation/Runtime/OperationQueue.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

#include <algorithm>

namespace {

const ns::String cTempWordsKey = u"VLN_Dic_TempWords";
const ns::String cTempWordsDateKey = u"VLN_Dic_TempWordsDate";
// Scheduling and cancelling must use this same name, or the cleanup could not find its own pending
// run.
const ns::String cCleanupSelector = u"appleDicLearn1hCleanup";

// Takes the suite as a parameter so that a locked update reads the list from the suite it has
// locked. A missing list gives no words, and items that are not strings are skipped.
std::vector<ns::String> storedOneHourWords(const ns::UserDefaults& suite) {
    std::vector<ns::String> words;
    if (auto stored = suite.arrayForKey(cTempWordsKey))
        for (const auto& item : *stored)
            if (auto w = item.stringValue()) words.push_back(*w);
    return words;
}

// The shared facade, dropped with the other shared instances between tests.
struct SharedDictionary {
    std::shared_ptr<VLNDictionary> dictionary;
};

}  // namespace

std::shared_ptr<VLNDictionary> VLNDictionary::getInstance() {
    // Without the lock, two threads making the first call together could each build a facade.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto& holder = *ns::SharedInstance<SharedDictionary>::get();
    if (!holder.dictionary) holder.dictionary = make(std::make_shared<svc::TextChecker>());
    return holder.dictionary;
}

std::shared_ptr<VLNDictionary> VLNDictionary::make(std::shared_ptr<svc::TextChecker> checker) {
    std::shared_ptr<VLNDictionary> dictionary(new VLNDictionary(std::move(checker)));
    // Learning or unlearning a word drops its cached lookup; a language change empties the cache.
    std::weak_ptr<VLNDictionary> weak = dictionary;
    // The facade stores this function itself, so capturing a shared_ptr here would make it own
    // itself and never be destroyed.
    dictionary->setCachedLookupRemover([weak](const ns::String& word) {
        if (auto facade = weak.lock()) facade->removeCachedOperationForWord(word);
    });
    dictionary->setLookupCacheClearer([weak] {
        if (auto facade = weak.lock()) facade->clearCache();
    });
    // Cannot move into the constructor: the cleanup calls shared_from_this, which needs a
    // shared_ptr that already owns the object.
    dictionary->appleDicLearn1hCleanup();
    return dictionary;
}

VLNDictionary::VLNDictionary(std::shared_ptr<svc::TextChecker> checker)
    : pAppleDictionary_(std::move(checker)), pLookupQueue_(std::make_shared<ns::OperationQueue>()) {
    pLookupQueue_->setMaxConcurrentOperationCount(1);
    pLookupQueue_->setName(u"VLNDictionary.lookups");
    pLearned1h_ = storedOneHourWords(*ns::UserDefaults::standardUserDefaults());
}

VLNDictionary::~VLNDictionary() = default;

void VLNDictionary::setCachedLookupRemover(std::function<void(const ns::String&)> remover) {
    removeCachedLookup_ = std::move(remover);
}

void VLNDictionary::setLookupCacheClearer(std::function<void()> clearer) { clearLookupCache_ = std::move(clearer); }

bool VLNDictionary::appleDicLookupWord(const ns::String& word) {
    // A longer word counts as unknown without asking the checker: 24 UTF-16 units are still
    // checked, 25 are not.
    if (word.length() > cLongestCheckedWord) return false;
    return pAppleDictionary_
        ->rangeOfMisspelledWordInString_range_startingAt_wrap_language(word, {0, word.length()}, 0, false,
                                                                       getCurrentLanguage())
        .isNotFound();
}

bool VLNDictionary::appleDicLookupWordThreadSafe(const ns::String& word) {
    // Asked on the calling thread: the platform checker is safe from any
    // thread, and a lookup must not make the main thread wait.
    bool known = false;
    // Returning from the lambda ends the attempts with the first answer, yes or no, so the last
    // assignment is reached only after two exceptions.
    [&] {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                known = appleDicLookupWord(word);
                return;
            } catch (const ns::Exception& e) {
                ns::Log(u"NSException caught in appleDicLookupWordThreadSafe");
                ns::Log(u"Name: %@", e.name());
                ns::Log(u"Reason: %@", e.reason());
            } catch (const std::exception& e) {
                ns::Log(u"NSException caught in appleDicLookupWordThreadSafe");
                ns::Log(u"Name: %@", ns::String(u"std::exception"));
                ns::Log(u"Reason: %@", ns::String(e.what()));
            }
        }
        known = false;
    }();
    return known;
}

std::vector<ns::String> VLNDictionary::appleDicGetCompletions(const ns::String& word) {
    return appleDicCleanupSuggestions(pAppleDictionary_->completionsForPartialWordRange_inString_language(
        {0, word.length()}, word, getCurrentLanguage()));
}

std::vector<ns::String> VLNDictionary::appleDicGetSuggestions(const ns::String& word) {
    return appleDicCleanupSuggestions(
        pAppleDictionary_->guessesForWordRange_inString_language({0, word.length()}, word, getCurrentLanguage()));
}

std::vector<ns::String> VLNDictionary::appleDicCleanupSuggestions(const std::vector<ns::String>& suggestions) const {
    std::vector<ns::String> kept;
    for (const auto& s : suggestions)
        if (appleDicIsValidSuggestion(s)) kept.push_back(s);
    return kept;
}

// Accepts letters and at most one hyphen or apostrophe, which share a single count: "don't"
// passes, while "mother-in-law" (two hyphens) and "e-mail's" (one of each) fail. An empty string
// passes, since nothing in it is refused.
bool VLNDictionary::appleDicIsValidSuggestion(const ns::String& suggestion) const {
    static const ns::CharacterSet letters = ns::CharacterSet::letterCharacterSet();
    int allowedOnce = 0;
    for (ns::Integer i = 0; i < suggestion.length(); ++i) {
        ns::unichar c = suggestion.characterAtIndex(i);
        std::uint32_t codePoint = c;
        // Joins a surrogate pair into one code point, because the halves are not letters by
        // themselves: D801 DC00 gives 0x10000 + (1 << 10) + 0 = 0x10400. The extra step of i skips
        // the low half; an unpaired surrogate is tested as it stands.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < suggestion.length()) {
            ns::unichar low = suggestion.characterAtIndex(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                codePoint = 0x10000 + ((c - 0xD800u) << 10) + (low - 0xDC00u);
                ++i;
            }
        }
        if (codePoint == '-' || codePoint == '\'') {
            if (++allowedOnce > 1) return false;
        } else if (!letters.longCharacterIsMember(codePoint)) {
            return false;
        }
    }
    return true;
}

bool VLNDictionary::appleDicHasLearned(const ns::String& word) {
    return svc::TextChecker::hasLearnedWord(word);  // safe from any thread
}

void VLNDictionary::appleDicLearn(const ns::String& word) {
    if (word.length() > cLongestLearnedWord) return;
    ns::Log(u"appleDicLearn: %@", word);
    // A cached lookup was made while the word was still unlearned and would go on giving that
    // older result.
    if (removeCachedLookup_) removeCachedLookup_(word);
    VLNOnMainThread([&] { svc::TextChecker::learnWord(word); });
}

void VLNDictionary::appleDicUnlearn(const ns::String& word) {
    // Lets the cleanup pass words that were listed but have since been unlearned, or were never
    // learned.
    if (!appleDicHasLearned(word)) return;
    ns::Log(u"appleDicUnlearn: %@", word);
    if (removeCachedLookup_) removeCachedLookup_(word);
    VLNOnMainThread([&] { svc::TextChecker::unlearnWord(word); });
}

void VLNDictionary::appleDicLearn1h(const ns::String& word) {
    // A word learned for good must not enter the list, or the cleanup would unlearn it. A word
    // whose hour is still running also stops here and does not restart the hour.
    if (appleDicHasLearned(word)) return;
    // Every run of the home learns into the same list: it is read and written
    // in one locked update, since a word dropped from it by another run's
    // write would never be unlearned.
    // A word the list cannot keep is not learned at all: it would stay learned for good.
    const bool listed = ns::UserDefaults::standardUserDefaults()->performLockedUpdate([&](ns::UserDefaults& suite) {
        pLearned1h_ = storedOneHourWords(suite);
        if (std::find(pLearned1h_.begin(), pLearned1h_.end(), word) == pLearned1h_.end()) pLearned1h_.push_back(word);
        ns::Array stored;
        for (const auto& w : pLearned1h_) stored.push_back(ns::Id(w));
        suite.setObject_forKey(ns::Id(stored), cTempWordsKey);
        // The date belongs to the whole list, so a new word prolongs the others: with one learned
        // at minute 0 and another at minute 50, both expire at minute 110.
        NSUserDefaults_NYXAdditions::setDateNowForKey(suite, cTempWordsDateKey);
    });
    if (!listed) {
        ns::Log(u"appleDicLearn1h: the one-hour words cannot be stored; %@ is not learned", word);
        return;
    }
    // Comes after the listing on purpose: if the app stops in between, a listed word that was not
    // learned does no harm, whereas a learned word missing from the list would stay.
    appleDicLearn(word);
}

void VLNDictionary::appleDicLearn1hCleanupFromTimer(const ns::Id&) { appleDicLearn1hCleanup(); }

void VLNDictionary::appleDicLearn1hCleanup() {
    auto self = std::static_pointer_cast<VLNDictionary>(shared_from_this());
    // Drops the pending run first, so a direct call replaces the timer instead of adding a second
    // chain of runs.
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(self, cCleanupSelector, ns::Id());
    auto defaults = ns::UserDefaults::standardUserDefaults();
    double elapsed = NSUserDefaults_NYXAdditions::periodInSecondsForKey(*defaults, cTempWordsDateKey);
    double next = 0;
    std::vector<ns::String> expired;
    // Without a stored date elapsed is negative, as the 3606 seconds noted below imply, so nothing
    // expires.
    if (elapsed >= cLearningPeriod) {
        // The list as stored now, under its lock: another run may have learned
        // a word (and started a new hour) since this one read it.
        expired = pLearned1h_;
        defaults->performLockedUpdate([&](ns::UserDefaults& suite) {
            // Overwrites the outer elapsed, so the test after the update follows the date read
            // under the lock and takes the rescheduling branch if a new hour has begun.
            elapsed = NSUserDefaults_NYXAdditions::periodInSecondsForKey(suite, cTempWordsDateKey);
            if (elapsed < cLearningPeriod) {
                expired.clear();
                pLearned1h_ = storedOneHourWords(suite);
                return;
            }
            // Joins the stored words to this run's own without duplicates, so words listed by
            // another run are unlearned here too.
            for (const auto& w : storedOneHourWords(suite))
                if (std::find(expired.begin(), expired.end(), w) == expired.end()) expired.push_back(w);
            suite.setObject_forKey(ns::Id(ns::Array{}), cTempWordsKey);
            suite.removeObjectForKey(cTempWordsDateKey);
        });
    }
    if (elapsed >= cLearningPeriod) {
        for (const auto& w : expired) appleDicUnlearn(w);
        pLearned1h_.clear();
        next = cLearningPeriod;
    } else {
        // 3605 - elapsed seconds: five seconds after the hour is up (3606 without a date).
        next = (60 - elapsed / 60) * 60 + 5;
    }
    // Scheduled after both branches because appleDicLearn1h sets no timer. A word learned 600
    // seconds after an expiry is 3000 seconds old at the next run, which then comes back 605
    // seconds later.
    ns::RunLoop::main().performSelector_withObject_afterDelay(self, &VLNDictionary::appleDicLearn1hCleanupFromTimer,
                                                              cCleanupSelector, ns::Id(), next);
}
