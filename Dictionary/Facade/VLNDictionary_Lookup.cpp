// The facade's side of lookups around the pipeline: which words may be
// looked up, requests with their text snapshot, the cache of finished full
// lookups, memory warnings and the services the pipeline reads.
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Dictionary/Facade/VLNDictionaryEditorBridge.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <algorithm>

namespace {

const ns::String cSymbolsOnly = u"_-+*#@=§$%&/\\(){}[]";

// An empty word passes for any set, so callers have to rule it out first.
bool consistsOf(const ns::String& word, const ns::CharacterSet& set) {
    return std::all_of(word.utf16().begin(), word.utf16().end(), [&](char16_t c) { return set.characterIsMember(c); });
}

// Gives back false so that each check can log, report and leave in a single return. The out
// pointer may be null.
bool refuse(const char* reason, ns::String* out) {
    const ns::String line = ns::String(u"isValidLookupWord: ").stringByAppendingString(ns::String(std::string(reason)));
    ns::Log(u"%@", line);
    if (out) *out = ns::String(std::string(reason));
    return false;
}

}  // namespace

ns::Integer VLNDictionary::listLimit() {
    if (UIDevice_NYXAdditions::isPhoneInterface()) return 25;
    return UIDevice_NYXAdditions::isPadProBig() ? 80 : 55;
}

ns::Integer VLNDictionary::predictionCap() { return UIDevice_NYXAdditions::isPhoneInterface() ? 7 : 8; }

// Entries are cut from the end, so the ones worth keeping must already stand in front. Shorter
// lists are left alone.
void VLNDictionary::shortenMutableArray(VLNDictionaryEntries& entries) {
    const auto limit = static_cast<std::size_t>(listLimit());
    if (entries.size() > limit) entries.resize(limit);
}

// The first failing check decides the reason, which is written only on refusal; on success the
// caller's string stays untouched.
bool VLNDictionary::isValidLookupWord(const std::optional<ns::String>& candidate, ns::String* reason) {
    if (!candidate) return refuse("no word", reason);
    const ns::String& word = *candidate;
    const ns::Integer length = word.length();
    // Each check box is one symbol plus the variation selector U+FE0F, two UTF-16 units in all, so
    // at length 2 containing it means being it.
    if (length == 2 && (word.containsString(u"\u25FB\uFE0F") || word.containsString(u"\u2611\uFE0F")))
        return refuse("check box", reason);
    // A single character passes only if it is a word in some active language, such as "a" with
    // English. Single digits and symbols are therefore refused here, before their own checks.
    if (length == 1 && !knownOneCharacterWords().characterIsMember(word.characterAtIndex(0)))
        return refuse("unknown one-character word", reason);
    // Must stand before the checks with consistsOf, which would take an empty word for digits
    // only.
    if (length == 0) return refuse("word is empty", reason);
    if (length > cLongestLookupWord) return refuse("word is too long", reason);
    if (consistsOf(word, ns::CharacterSet::decimalDigitCharacterSet())) return refuse("digits only", reason);
    if (consistsOf(word, ns::CharacterSet::characterSetWithCharactersInString(cSymbolsOnly)))
        return refuse("symbols only", reason);
    // Counts the pieces between separators, and neighbouring separators enclose an empty piece
    // that counts too. Three separators anywhere are thus enough to refuse, even with fewer than
    // four real words.
    if (word.componentsSeparatedByCharactersInSet(NSString_NYXAdditions::wordSeparatorSet()).size() >= 4)
        return refuse("phrase > 3 words", reason);
    return true;
}

// ---- requests ------------------------------------------------------------------

void VLNDictionary::lookUp_operationType_startDelay_cancelPriorOperation_delegate(
    const ns::String& word, VLNDictionaryLookupType type, double delay, bool cancelPrior,
    std::shared_ptr<VLNDictionaryDelegate> delegate) {
    // Cancelling comes first, so that getCachedOperationForWord can reject a cached operation that
    // this has cancelled.
    if (cancelPrior) cancelAllLookups();
    // The cache is searched by word alone. On a hit the new delegate is served from the finished
    // operation, and type, delay and text snapshot play no part.
    if (auto cached = getCachedOperationForWord(word)) {
        cached->reuseWithDelegate(std::move(delegate));
        return;
    }
    auto self = std::static_pointer_cast<VLNDictionary>(shared_from_this());
    // Operations end up in the dictionary's own cache, so a strong reference in the callback would
    // let the dictionary keep itself alive. If it is gone when the callback runs, nothing is
    // looked up.
    std::weak_ptr<VLNDictionary> weak = self;
    auto operation = VLNDictionaryOperation::make(self, [weak](VLNDictionaryOperation& o) {
        if (auto dictionary = weak.lock()) dictionary->lookUpOperation(o);
    });
    operation->setPDelegate(std::move(delegate));
    operation->setPType(type);
    operation->setPSearch(VLNDictionaryEntry::entryWithWord(word));
    // The text and selection are taken at the time of the request, so typing during the delay does
    // not change what the operation sees.
    std::optional<VLNTextViewSnapshot> snapshot;
    if (auto root = pRootViewController()) snapshot = root->getCurrentTextView();
    if (snapshot) {
        operation->setPText(snapshot->text);
        operation->setPSelectedRange(snapshot->selectedRange);
    } else {
        operation->setPText(std::nullopt);
        operation->setPSelectedRange(ns::Range::none());
    }
    // Comes last because the operation may run on another thread from here on and must be complete
    // by then.
    operation->scheduleForExecutionWithDelay(delay);
}

// ---- cache ----------------------------------------------------------------------

std::shared_ptr<VLNDictionaryOperation> VLNDictionary::getCachedOperationForWord(const ns::String& word) {
    // Declared ahead of the lock so that a cancelled operation dropped below is released only
    // after the mutex is free.
    std::shared_ptr<VLNDictionaryOperation> hit;
    std::lock_guard lock(cacheMutex_);
    auto at = std::find_if(pCacheOperationOrder_.begin(), pCacheOperationOrder_.end(), [&](const auto& operation) {
        auto search = operation->pSearch();
        return search && search->pWord() == word;
    });
    if (at == pCacheOperationOrder_.end()) return nullptr;
    hit = *at;
    pCacheOperationOrder_.erase(at);
    // A request for another word may cancel an operation in the moment
    // between its caching and the end of its run; such a result is not reused.
    if (hit->isCancelled()) return nullptr;
    // Returning the hit to the back marks it as the latest used; cacheAndFinishOperation trims
    // from the front.
    pCacheOperationOrder_.push_back(hit);
    return hit;
}

void VLNDictionary::cacheAndFinishOperation(const std::shared_ptr<VLNDictionaryOperation>& operation) {
    // A cancelled operation is neither cached nor finished.
    if (operation->isCancelled()) return;
    auto search = operation->pSearch();
    std::vector<std::shared_ptr<VLNDictionaryOperation>> dropped;  // released outside the lock
    // An operation without a search word is still finished below, but could not be found again and
    // is not stored.
    if (search && search->pWord()) {
        std::lock_guard lock(cacheMutex_);
        auto sameWord = [&](const auto& cached) {
            auto s = cached->pSearch();
            return s && s->pWord() == search->pWord();
        };
        auto from = std::remove_if(pCacheOperationOrder_.begin(), pCacheOperationOrder_.end(), sameWord);
        dropped.assign(from, pCacheOperationOrder_.end());
        pCacheOperationOrder_.erase(from, pCacheOperationOrder_.end());
        // An older result for the same word has just been removed, so each word is held once, with
        // the newest at the back.
        pCacheOperationOrder_.push_back(operation);
    }
    // Runs without the lock, so whatever it calls may use the cache, and after the storing, so a
    // repeated request for the word already finds this result.
    operation->finishLookup();
    std::lock_guard lock(cacheMutex_);
    // The trimming waits until the lookup is finished, so the cache can briefly exceed its limit.
    // The front entry is the one unused for longest.
    while (pCacheOperationOrder_.size() > cCachedLookups) {
        dropped.push_back(pCacheOperationOrder_.front());
        pCacheOperationOrder_.erase(pCacheOperationOrder_.begin());
    }
}

// The next request for this word then runs a new lookup. A word that is not cached changes
// nothing.
void VLNDictionary::removeCachedOperationForWord(const ns::String& word) {
    std::vector<std::shared_ptr<VLNDictionaryOperation>> dropped;
    std::lock_guard lock(cacheMutex_);
    auto from = std::remove_if(pCacheOperationOrder_.begin(), pCacheOperationOrder_.end(), [&](const auto& cached) {
        auto s = cached->pSearch();
        return s && s->pWord() == word;
    });
    dropped.assign(from, pCacheOperationOrder_.end());
    pCacheOperationOrder_.erase(from, pCacheOperationOrder_.end());
}

void VLNDictionary::clearCache() {
    // The swap empties the cache under the lock, while the operations are released after it,
    // because this vector was declared first and is destroyed last.
    std::vector<std::shared_ptr<VLNDictionaryOperation>> dropped;
    std::lock_guard lock(cacheMutex_);
    dropped.swap(pCacheOperationOrder_);
}

// Runs from the longest unused word to the latest used one. An operation whose search has no word
// adds an empty string.
std::vector<ns::String> VLNDictionary::cachedWords() const {
    std::vector<ns::String> words;
    std::lock_guard lock(cacheMutex_);
    for (const auto& operation : pCacheOperationOrder_)
        if (auto s = operation->pSearch()) words.push_back(s->pWord().value_or(ns::String()));
    return words;
}

void VLNDictionary::handleMemoryWarning() {
    if (auto database = pExtendedDictionary()) database->handleMemoryWarning();
    if (auto corpus = pCorpus()) corpus->handleMemoryWarning();
    std::shared_ptr<VLNOnlineDictionaryServices> online;
    {
        // Only the pointer is copied under the lock; the service does its cleaning outside it, so
        // other threads are not held up.
        std::lock_guard lock(servicesMutex_);
        online = pOnlineDictionary_;
    }
    if (online) online->handleMemoryWarning();
    clearCache();
}

// ---- services -------------------------------------------------------------------

void VLNDictionary::setPRootViewController(std::shared_ptr<VLNDictionaryRootController> controller) {
    std::lock_guard lock(servicesMutex_);
    pRootViewController_ = std::move(controller);
}

std::shared_ptr<VLNDictionaryRootController> VLNDictionary::pRootViewController() const {
    std::lock_guard lock(servicesMutex_);
    return pRootViewController_;
}

void VLNDictionary::setPCorpus(std::shared_ptr<VLNDictionaryCorpus> corpus) {
    std::lock_guard lock(servicesMutex_);
    pCorpus_ = std::move(corpus);
}

// A corpus set through setPCorpus takes precedence; otherwise the shared instance is used, fetched
// after the lock is released.
std::shared_ptr<VLNDictionaryCorpus> VLNDictionary::pCorpus() const {
    {
        std::lock_guard lock(servicesMutex_);
        if (pCorpus_) return pCorpus_;
    }
    return VLNDictionaryCorpus::getInstance();
}

void VLNDictionary::setPOnlineDictionary(std::shared_ptr<VLNOnlineDictionaryServices> online) {
    std::lock_guard lock(servicesMutex_);
    pOnlineDictionary_ = std::move(online);
}

void VLNDictionary::setPipelineStepObserver(std::function<void(const char*)> observer) {
    std::lock_guard lock(servicesMutex_);
    stepObserver_ = std::move(observer);
}

// The observer is copied and called without the lock, so it may replace itself or ask for services
// without blocking on the mutex.
void VLNDictionary::step(const char* name) const {
    std::function<void(const char*)> observer;
    {
        std::lock_guard lock(servicesMutex_);
        observer = stepObserver_;
    }
    if (observer) observer(name);
}

// ---- the editor's side ------------------------------------------------------------

namespace {

// Turns the delegate call into a plain callback, so the editor's side needs only the three values
// of Result and not the operation.
class BridgeDelegate final : public VLNDictionaryDelegate {
public:
    explicit BridgeDelegate(std::function<void(const VLNDictionaryEditorBridge::Result&)> done) : done_(std::move(done)) {}
    void lookUpDone(VLNDictionaryOperation& operation) override {
        auto search = operation.pSearch();
        // A missing search or word is reported as an empty string, so the callback still runs.
        done_({search && search->pWord() ? *search->pWord() : ns::String(), static_cast<unsigned>(operation.pRating()),
               operation.pWiktionaryRating()});
    }

private:
    std::function<void(const VLNDictionaryEditorBridge::Result&)> done_;
};

}  // namespace

bool VLNDictionaryEditorBridge::isValidLookupWord(const ns::String& word) {
    return VLNDictionary::getInstance()->isValidLookupWord(word);
}

// The number in type is cast unchecked and must be a value of VLNDictionaryLookupType. Validity of
// the word is not tested here; isValidLookupWord has to be asked beforehand.
void VLNDictionaryEditorBridge::lookUp(const ns::String& word, unsigned type, double delay, bool cancelPrior,
                                       std::function<void(const Result&)> done) {
    VLNDictionary::getInstance()->lookUp_operationType_startDelay_cancelPriorOperation_delegate(
        word, static_cast<VLNDictionaryLookupType>(type), delay, cancelPrior,
        std::make_shared<BridgeDelegate>(std::move(done)));
}

void VLNDictionaryEditorBridge::addTextToCorpus(const ns::String& text) {
    // Where no corpus is supported the text is dropped silently, and the shared instance is not
    // even requested.
    if (VLNDictionaryCorpus::supportsCorpus()) VLNDictionaryCorpus::getInstance()->addText(text);
}
