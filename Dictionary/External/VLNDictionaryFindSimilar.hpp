// Find-similar: a web search built from the most telling words around a
// position. Words are weighted by their distance from the position (the
// word there 1000, its neighbours 999, 998 … on both sides), phrases of two
// neighbours separated by one blank count 1.4 times, capitalised words 1.2
// or 0.7 times as the word database knows them strictly, filler words
// (the resource "filler_XX.txt", a JSON object whose keys are the fillers)
// are skipped, and repeated strings add up. The heaviest nine make the
// query; while the search engine answers with its German no-result page the
// query shrinks (7 → 5 → 4 → 3 → 2 → 1 strings) until a page has results.
//
// Everything but the request runs on the main thread; the user's cancel
// and the request's completion meet only in an atomic flag.
//
// Example:
//   auto finder = VLNDictionaryFindSimilar::make(presenter);
//   finder->findSimilarFor_withPOI_andLanguage(text, 120, u"de");
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ns {
class URLSession;
}

// What the search shows the user. The app's presenter uses the toolkit's
// alerts; the command line and tests record.
class VLNFindSimilarPresenter {
public:
    virtual ~VLNFindSimilarPresenter() = default;
    // A progress alert with a cancel button that calls `cancel`.
    virtual void showProgress(std::function<void()> cancel) = 0;
    // Dismisses the progress alert and calls `then` once it is gone.
    virtual void dismissProgress(std::function<void()> then) = 0;
    // A message alert under the find-similar title (message key given).
    virtual void showMessage(const ns::String& messageKey) = 0;
    // The page to open (the in-app browser).
    virtual void openAddress(const ns::String& address) = 0;
};

struct VLNWeightedString {
    ns::String string;
    long weight = 0;
};

class VLNDictionaryFindSimilar : public std::enable_shared_from_this<VLNDictionaryFindSimilar> {
public:
    static constexpr std::size_t cQueryWords = 9;

    // Nil presenter: the toolkit's alerts and the in-app browser.
    static std::shared_ptr<VLNDictionaryFindSimilar> make(std::shared_ptr<VLNFindSimilarPresenter> presenter = nullptr);
    ~VLNDictionaryFindSimilar();

    // The filler words of a two-letter code; nil (after a log line) when the
    // resource is missing or no JSON object.
    static std::optional<std::set<ns::String>> fillersForLanguage(const ns::String& code);
    // Where the filler lists are read from; nil: the app's resources.
    static void setFillerFolder(std::optional<ns::String> folder);

    // Strict lookup in the open word database: nil when none is open.
    using StrictLookup = std::function<std::optional<bool>(const ns::String&)>;
    // The weighted strings around `position`, heaviest first (ties in order of first appearance).
    static std::vector<VLNWeightedString> weightedStrings(const ns::String& text, ns::Integer position,
                                                          const std::set<ns::String>& fillers,
                                                          const StrictLookup& strictLookup);
    // findSimilarQuantifyWord:withWRC:andFiller:andWordList:
    static bool quantifyWord(const ns::String& string, long weight, const std::set<ns::String>& fillers,
                             const StrictLookup& strictLookup, std::vector<VLNWeightedString>& list);
    // The search address for these strings (at most nine) in a two-letter code.
    static ns::String searchAddress(const std::vector<ns::String>& strings, const ns::String& code);
    // The engine's German no-result page.
    static bool isPageWithoutResults(const ns::String& page);

    void findSimilarFor_withPOI_andLanguage(const ns::String& text, ns::Integer position, const ns::String& code);
    void findSimilarForWords_andPhrases_withLanguage(std::vector<ns::String> strings, std::vector<ns::String> phrases,
                                                     const ns::String& code);
    // The user stopped the search.
    void cancel() { pFindSimilarCancelled.store(true); }
    bool isRunning() const { return running_.load(); }
    // The word counts of the searches sent so far (tests follow the shrinking).
    const std::vector<std::size_t>& searchedCounts() const { return searched_; }
    void setStrictLookup(StrictLookup lookup) { strictLookup_ = std::move(lookup); }

private:
    explicit VLNDictionaryFindSimilar(std::shared_ptr<VLNFindSimilarPresenter> presenter);
    static ns::URLSession& session();
    void endWithMessage(const ns::String& messageKey);
    void answer(std::vector<ns::String> strings, std::vector<ns::String> phrases, const ns::String& code,
                const ns::String& address, std::optional<std::vector<std::uint8_t>> body);

    std::shared_ptr<VLNFindSimilarPresenter> presenter_;
    std::atomic<bool> pFindSimilarCancelled{false};
    std::atomic<bool> running_{false};
    bool progressShown_ = false;
    std::vector<std::size_t> searched_;
    StrictLookup strictLookup_;
};
