// The online dictionary's requests, their answers and the final merge.
#include "Dictionary/Online/VLNOnlineDictionary.hpp"

#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"
#include "Dictionary/External/VLNDictionaryURLText.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Net/URLSession.hpp"
#include "Toolkit/NYXReachability.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

namespace {

// Guards hostOverride, which setHostOverride may replace on one thread while a lookup on another
// builds an address. The text is copied out under the lock, so no reference to it leaves this
// file.
std::mutex overrideMutex;
std::optional<ns::String> hostOverride;

}  // namespace

// ---- instance and reachability ------------------------------------------------------------

VLNOnlineDictionary::VLNOnlineDictionary() = default;
VLNOnlineDictionary::~VLNOnlineDictionary() = default;

// The instance is owned by a shared_ptr because send and the article request call
// shared_from_this, which throws for an object no shared_ptr owns. The static is initialised once,
// even when two threads ask at the same time.
std::shared_ptr<VLNOnlineDictionary> VLNOnlineDictionary::getInstance() {
    static const auto instance = std::make_shared<VLNOnlineDictionary>();
    return instance;
}

// A check put in place replaces the shared reachability altogether; the two are not combined.
// Neither is asked when the online dictionary is unsupported.
bool VLNOnlineDictionary::usesOnlineDictionary() const {
    if (reachabilityCheck_) return supportsOnlineDictionary() && reachabilityCheck_();
    return supportsOnlineDictionary() && NYXReachability::getInstance().isInternetAvailable();
}

// One session for the process, never destroyed: a completion may hold the
// last reference to a dictionary object, and a session must not be torn down
// from its own worker thread.
ns::URLSession& VLNOnlineDictionary::session() {
    // The pointer, not the session, is the static, so nothing is destroyed at exit. The settings
    // are read once, at the first request.
    static ns::URLSession* const shared = [] {
        ns::URLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = cRequestTimeout;
        configuration.completionQueue = ns::URLSessionCompletionQueue::SerialWorker;
        configuration.maximumBodyLength = cMaximumAnswerBytes;
        configuration.redirects = ns::URLSessionRedirects::SameOrigin;
        return new ns::URLSession(configuration);
    }();
    return *shared;
}

// ---- hosts and addresses ----------------------------------------------------------------------

ns::String VLNOnlineDictionary::settingKeyForHost(const ns::String& code) { return u"VLN_Wiktionary_Host_" + code.utf16(); }

// The override wins over the setting, and the setting over the built-in host. A setting that is
// present but empty counts as absent. Whatever is returned gets a path starting with a slash put
// behind it, so a base is given without a slash at its end.
ns::String VLNOnlineDictionary::hostForLanguageCode(const ns::String& code) {
    {
        // The inner block ends the lock before the user defaults are read, so a slow read there
        // never holds up setHostOverride.
        std::lock_guard lock(overrideMutex);
        if (hostOverride) return *hostOverride;
    }
    if (auto host = ns::UserDefaults::standardUserDefaults()->stringForKey(settingKeyForHost(code)); host && !host->isEmpty())
        return *host;
    return u"https://" + code.utf16() + u".wiktionary.org";
}

// Passing nullopt brings the settings and the built-in hosts back. Requests already sent keep the
// address they were built with.
void VLNOnlineDictionary::setHostOverride(std::optional<ns::String> base) {
    std::lock_guard lock(overrideMutex);
    hostOverride = std::move(base);
}

// Without the encoding, a word holding an ampersand would end the titles value and begin another
// parameter: "a&b" has to go out as a%26b to remain one title.
ns::String VLNOnlineDictionary::pageQueryAddress(const ns::String& code, const ns::String& word) {
    return hostForLanguageCode(code).utf16() + u"/w/api.php?action=query&format=json&titles=" +
           VLNDictionaryURLComponent(word).utf16();
}

// With action=raw the answer is the article's wikitext instead of a rendered page, which is the
// form the readers take.
ns::String VLNOnlineDictionary::articleAddress(const ns::String& code, const ns::String& word) {
    return hostForLanguageCode(code).utf16() + u"/w/index.php?title=" + VLNDictionaryURLComponent(word).utf16() +
           u"&action=raw";
}

// ---- requests -------------------------------------------------------------------------------------

void VLNOnlineDictionary::send(const ns::String& address, TextCompletion completion) {
    auto url = ns::URL::URLWithString(address);
    if (!url) {
        ns::Log(u"URL response reports an error: %@! (%@)", ns::String(u"invalid address"), address);
        return;
    }
    ns::URLRequest request(url);
    request.setTimeoutInterval(cRequestTimeout);
    // Counted before the task is resumed, so that waitUntilIdle cannot find zero while a request
    // is about to start. The completion holds self, which keeps both counters alive until the
    // answer has been dealt with.
    ++outstanding_;
    auto self = shared_from_this();
    auto task = session().dataTaskWithRequest_completionHandler(
        request, [self, completion](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            // Only an error without a response counts as a transport failure. A server that
            // answered, even with an error status, was reached.
            if (error && !response) ++self->transportFailures_;
            completion(std::move(body), std::move(response), std::move(error));
            // Lowered after the completion has returned, so a count of zero means that the answers
            // have been written into their operations, not merely received.
            --self->outstanding_;
        });
    task->resume();
}

// Runs the main loop instead of blocking, because the second try in lower case is posted to the
// main thread and could not begin while that thread slept.
bool VLNOnlineDictionary::waitUntilIdle(double seconds) {
    return ns::RunLoop::main().runUntil([this] { return outstanding_.load() == 0; }, seconds);
}

void VLNOnlineDictionary::lookUpForOperation_language(const std::shared_ptr<VLNDictionaryOperation>& operation,
                                                      const ns::String& language) {
    // All three are set before a request goes out, since an answer may arrive on another thread at
    // once. The first is the one-time permission to merge, the second tells finishLookup to leave
    // the merge to the online side, and the third is the merge itself.
    operation->setPNotifyOnlineDicWhenDone(true);
    operation->setPOnlineDicInProgress(true);
    operation->setOnlineDicMerge(&VLNOnlineDictionary::operationIsDone);
    ns::String chosen = language;
    if (chosen.isEmpty())
        if (auto dictionary = operation->pDictionary()) chosen = dictionary->getCurrentLanguage();
    lookUpWiktionaryForOperation_language(operation, chosen);
}

void VLNOnlineDictionary::lookUpWiktionaryForOperation_language(const std::shared_ptr<VLNDictionaryOperation>& operation,
                                                                const ns::String& language) {
    // Longer identifiers are cut to their first two letters before the conversion, so "de_DE"
    // enters it as "de".
    const ns::String code = VLNDictionaryExternalLookups::convertLanguageIDForGoogleAndWikipedia(
        language.length() > 2 ? language.substringToIndex(2) : language);
    const auto search = operation->pSearch();
    const ns::String word = search ? search->pWord().value_or(ns::String()) : ns::String();
    // Zero means that it is not yet known whether the edition has a page; any other value spares
    // the query. The request holds the operation weakly, so a lookup nobody keeps ends without
    // waiting for the network, and its answer is dropped.
    if (operation->pWiktionaryHasPage() == 0) {
        std::weak_ptr<VLNDictionaryOperation> weak = operation;
        send(pageQueryAddress(code, word), [weak](std::optional<ns::Data> data, ns::HTTPURLResponsePtr response,
                                                   ns::ErrorPtr error) {
            auto op = weak.lock();
            if (!op) return;
            const auto json = urlResponseBasicsForJSON_withData_andError(response, data, error);
            if (!json) return;
            const int answer = pageAnswerFromJSON(*json);
            if (answer == 0) return;
            // This answer only changes a field and posts an update. It neither clears the
            // in-progress flag nor merges; both belong to the article request, which may end
            // before or after this one.
            op->setPWiktionaryHasPage(answer);
            op->updateLookupAndWait(false);
        });
    }
    // Only these two editions have their article fetched. For other codes the online part is over
    // here, and clearing the flag lets the local lookup merge by itself.
    if (code == u"de" || code == u"en") lookUpWiktionaryArticle_ForOperation_language(word, operation, code);
    else operation->setPOnlineDicInProgress(false);
}

void VLNOnlineDictionary::lookUpWiktionaryArticle_ForOperation_language(
    const ns::String& word, const std::shared_ptr<VLNDictionaryOperation>& operation, const ns::String& code) {
    std::weak_ptr<VLNDictionaryOperation> weak = operation;
    auto self = shared_from_this();
    send(articleAddress(code, word), [self, weak, word, code](std::optional<ns::Data> data,
                                                              ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
        auto op = weak.lock();
        if (!op) return;
        const auto text = urlResponseBasicsForText_withData_andError(response, data, error);
        bool known = false;
        if (text) known = analyzeWictionaryInflection_operation_language(*text, *op, code);
        if (!known) {
            const auto search = op->pSearch();
            const ns::String searched = search ? search->pWord().value_or(ns::String()) : ns::String();
            const ns::String lower = word.lowercaseString();
            // This allows one second try. For "House" the first round has word and searched equal
            // and lower "house", so it asks again with "house"; in that round word equals lower
            // and the test fails. The entry's word stays "House", only its display changes.
            if (code == u"en" && search && word == searched && NSString_NYXAdditions::isCapitalizedStrict(word) &&
                word != lower) {
                ns::Log(text ? u"en: Rückfall auf Kleinschreibung (no result for %@)!"
                             : u"en: Rückfall auf Kleinschreibung (no file for %@)!",
                        word);
                auto shown = search->copy();  // published entries are never changed in place
                shown->setPDisplay(lower);
                op->setPSearch(shown);
                // The posted call holds the operation strongly, so it survives until the main
                // thread gets to it. The in-progress flag stays set on this path, so the merge
                // still waits for the second answer.
                ns::dispatchMain([self, op, lower, code] { self->lookUpWiktionaryArticle_ForOperation_language(lower, op, code); });
                return;
            }
        }
        if (!text) {
            // Nothing to read and no second try: the local lookup may merge alone.
            op->setPOnlineDicInProgress(false);
            return;
        }
        auto dictionary = op->pDictionary();
        bool found = false;
        if (dictionary && dictionary->isExtendedDictionaryActive())
            found = analyzeWictionarySynonyms_operation_language(*text, *op, code);
        // Cleared only after the inflections and synonyms are written, because from here on
        // finishLookup may merge and must find them complete. updateForOnlineDic then merges only
        // if the local lookup had already ended.
        op->setPOnlineDicInProgress(false);
        if (known || found) op->updateForOnlineDic(false);
    });
}

// ---- merge --------------------------------------------------------------------------------------

void VLNOnlineDictionary::operationIsDone(VLNDictionaryOperation& op) {
    using List = VLNDictionaryList;
    // A word that is both a completion and an inflection is kept as an inflection only.
    auto completions = op.list(List::Completions);
    const auto inflections = op.list(List::Inflections);
    std::erase_if(completions, [&](const VLNDictionaryEntryPtr& e) { return VLNDictionaryEntriesContain(inflections, *e); });
    op.setList(List::Completions, completions);

    auto wiktionary = op.list(List::SynonymsWiktionary);
    auto synonyms = op.list(List::Synonyms);
    std::erase_if(wiktionary, [&](const VLNDictionaryEntryPtr& e) { return VLNDictionaryEntriesContain(synonyms, *e); });
    op.setList(List::SynonymsWiktionary, wiktionary);
    if (wiktionary.empty()) return;

    // With no local synonyms the merged list takes their place; otherwise they stay as they are
    // and the union goes into the extended list. Local [Heim] with Wiktionary [Heim, Bau] leaves
    // Synonyms at [Heim], SynonymsWiktionary at [Bau] and SynonymsExtended at [Bau, Heim], if
    // shortening drops none.
    const List target = synonyms.empty() ? List::Synonyms : List::SynonymsExtended;
    VLNDictionaryEntries merged = synonyms;
    // Tested against the growing list, which also drops a word that Wiktionary names twice; the
    // removal above compared with the local synonyms only.
    for (const auto& entry : wiktionary)
        if (!VLNDictionaryEntriesContain(merged, *entry)) merged.push_back(entry);
    VLNDictionary::shortenMutableArray(merged);
    // Sorting comes after shortening, so shortening still sees the local synonyms first and
    // Wiktionary's behind them. Equal words compare as not less, as the sort requires, and keep
    // that order.
    std::stable_sort(merged.begin(), merged.end(), [](const VLNDictionaryEntryPtr& a, const VLNDictionaryEntryPtr& b) {
        return a->pWord().value_or(ns::String()).localizedStandardCompare(b->pWord().value_or(ns::String())) ==
               ns::OrderedAscending;
    });
    op.setList(target, merged);
}
