// Find-similar: weighting the words around a position and the shrinking search.
#include "Dictionary/External/VLNDictionaryFindSimilar.hpp"

#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"
#include "Dictionary/External/VLNDictionaryURLText.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Net/URLSession.hpp"
#include "Toolkit/Alerts/NYXAlertController.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

using ns::Range;
using ns::String;

// Guards fillerFolder, which setFillerFolder replaces and fillersForLanguage reads. The lock is
// held only while the path is copied out, never during file access or parsing.
std::mutex folderMutex;
std::optional<String> fillerFolder;

// 2 << 20 is 2,097,152 bytes, the longest response body the shared session is configured to
// accept.
constexpr std::int64_t cMaximumPageBytes = 2 << 20;
// 1 << 20 is 1,048,576 bytes. A filler list of exactly this size is still read; one byte more and
// it counts as unreadable.
constexpr std::uintmax_t cMaximumFillerBytes = 1 << 20;

// The key is also passed as the fallback value, so a text without a translation shows its key
// instead of an empty string.
String localized(const String& key) {
    return ns::Bundle::mainBundle()->localizedStringForKey_value_table(key, key, u"Dictionary");
}

// The app's presenter: the toolkit's alerts and the in-app browser.
class AlertPresenter final : public VLNFindSimilarPresenter {
public:
    void showProgress(std::function<void()> cancel) override {
        progress_ = NYXAlertController::showProgressWithTitle_message_hasCancel_withCompletion(
            localized(u"VLN_Dic_FindSimilar"), localized(u"VLN_Dialog_Wait"), true,
            [cancel](ns::Object&, ns::Integer) { cancel(); });
    }
    void dismissProgress(std::function<void()> then) override {
        // Moving the pointer out leaves progress_ empty, so a second dismissal closes nothing but
        // still runs its continuation.
        if (auto progress = std::move(progress_)) progress->dismissAnimated(false);
        // The continuation is queued on the main run loop instead of being called here, so the
        // next alert or the browser opens only after the current call has returned.
        ns::RunLoop::main().enqueueBlock(std::move(then));
    }
    void showMessage(const String& messageKey) override {
        NYXAlertController::showSimpleWithTitle_message_withCompletion(localized(u"VLN_Dic_FindSimilar"),
                                                                       localized(messageKey), nullptr);
    }
    void openAddress(const String& address) override { VLNDictionaryExternalLookups::webViewShouldLoadURL(address); }

private:
    std::shared_ptr<NYXAlertController> progress_;
};

// Returns the whole file, or nil if its size can't be determined, it exceeds the limit or it can't
// be opened. The size is checked first, so an oversized file is never loaded.
std::optional<std::string> readSmallFile(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > cMaximumFillerBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Copying through rdbuf() leaves the state of `in` alone, so what this test catches is a
    // stream that failed to open. An empty file passes and yields an empty string, which the JSON
    // parser then rejects.
    if (!in.good() && !in.eof()) return std::nullopt;
    return bytes.str();
}

}  // namespace

std::shared_ptr<VLNDictionaryFindSimilar> VLNDictionaryFindSimilar::make(std::shared_ptr<VLNFindSimilarPresenter> presenter) {
    if (!presenter) presenter = std::make_shared<AlertPresenter>();
    // The constructor is private, which rules out std::make_shared. The object must be owned by a
    // shared_ptr because the search calls weak_from_this and shared_from_this.
    return std::shared_ptr<VLNDictionaryFindSimilar>(new VLNDictionaryFindSimilar(std::move(presenter)));
}

VLNDictionaryFindSimilar::VLNDictionaryFindSimilar(std::shared_ptr<VLNFindSimilarPresenter> presenter)
    : presenter_(std::move(presenter)) {
    // The default lookup asks for the database on each call, so one opened or closed later is
    // noticed. Nil means "can't tell" and leaves a word's weight unchanged, unlike false, which
    // lowers it.
    strictLookup_ = [](const String& word) -> std::optional<bool> {
        auto database = VLNDictionary::getInstance()->pExtendedDictionary();
        if (!database) return std::nullopt;
        return database->lookUpWordStrict(word) != nullptr;
    };
}

VLNDictionaryFindSimilar::~VLNDictionaryFindSimilar() = default;

// One session for the process, never torn down: searches are rare and a
// finder may go away while its last request is still on the network thread.
ns::URLSession& VLNDictionaryFindSimilar::session() {
    static ns::URLSession* const shared = [] {
        ns::URLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = 10;
        configuration.maximumBodyLength = cMaximumPageBytes;
        configuration.redirects = ns::URLSessionRedirects::AnyOrigin;
        return new ns::URLSession(configuration);
    }();
    return *shared;
}

// ---- fillers --------------------------------------------------------------------------------------

void VLNDictionaryFindSimilar::setFillerFolder(std::optional<ns::String> folder) {
    std::lock_guard lock(folderMutex);
    fillerFolder = std::move(folder);
}

std::optional<std::set<ns::String>> VLNDictionaryFindSimilar::fillersForLanguage(const ns::String& code) {
    // The code is put in upper case for the resource name: "de" gives "filler_DE".
    const String name = u"filler_" + code.uppercaseString().utf16();
    std::optional<String> path;
    {
        std::lock_guard lock(folderMutex);
        if (fillerFolder) path = fillerFolder->stringByAppendingPathComponent(name.utf16() + u".txt");
    }
    // The app's resources are consulted only when no folder is set. A list missing from a set
    // folder is reported as unsupported, not looked for here.
    if (!path) path = ns::Bundle::mainBundle()->pathForResource_ofType(name, u"txt");
    const auto bytes = path ? readSmallFile(path->UTF8String()) : std::nullopt;
    if (!bytes) {
        ns::Log(u"findSimilar: Language '%@' is not supported!", code);
        return std::nullopt;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and is handled with the non-object case below.
    const auto json = nlohmann::json::parse(*bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        ns::Log(u"findSimilar: Can't parse '%@' fillers = %@", code, ns::String(u"not a JSON object"));
        return std::nullopt;
    }
    std::set<String> fillers;
    // Only the keys count; their values are ignored. They are lowercased because quantifyWord
    // lowercases a word before looking it up here. An empty object gives an empty set, which still
    // allows a search, whereas nil stops it.
    for (const auto& item : json.items()) fillers.insert(String(item.key()).lowercaseString());
    return fillers;
}

// ---- weighting --------------------------------------------------------------------------------------

bool VLNDictionaryFindSimilar::quantifyWord(const ns::String& string, long weight, const std::set<ns::String>& fillers,
                                            const StrictLookup& strictLookup, std::vector<VLNWeightedString>& list) {
    // The result matters to weightedStrings: false means the string was not listed, and the chain
    // of neighbours that can form a phrase is broken there.
    if (string.length() < 3) return false;
    const String word = string.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet());
    if (fillers.contains(word.lowercaseString())) return false;
    double weighted = static_cast<double>(weight);
    // A string with a blank inside is a phrase and gets only this factor; the capital-letter rule
    // is never applied to it. At weight 999 a phrase counts 1398 (1398.6 truncated).
    if (word.containsString(u" ")) {
        weighted *= 1.4;
    } else if (NSString_NYXAdditions::isCapitalized(word) && strictLookup) {
        // At weight 999 a known capitalised word counts 1198 and an unknown one 699. Without an
        // answer from the lookup it stays at 999.
        if (const auto known = strictLookup(word)) weighted *= *known ? 1.2 : 0.7;
    }
    const long value = static_cast<long>(std::trunc(weighted));
    // A repeated string adds to its existing entry and keeps its place in the list: seen at 999
    // and again at 990, it totals 1989. Keeping the place is what lets the final sort break ties
    // by first appearance.
    const auto listed = std::find_if(list.begin(), list.end(), [&](const VLNWeightedString& w) { return w.string == word; });
    if (listed == list.end()) list.push_back({word, value});
    else listed->weight += value;
    return true;
}

std::vector<VLNWeightedString> VLNDictionaryFindSimilar::weightedStrings(const ns::String& text, ns::Integer position,
                                                                         const std::set<ns::String>& fillers,
                                                                         const StrictLookup& strictLookup) {
    std::vector<VLNWeightedString> list;
    // A position equal to the text length is valid and means the end of the text; anything outside
    // gives an empty list.
    if (text.isEmpty() || position < 0 || position > text.length()) return list;
    const Range centre = NSString_NYXAdditions::wordRangeAt(text, {position, 0});
    std::optional<Range> leftPrevious, rightPrevious;
    // The word at the position becomes the phrase partner for both sides, but only if it was
    // accepted. If it is a filler or too short, neither side can form a phrase with it.
    if (!centre.isNotFound() && centre.length > 0 &&
        quantifyWord(text.substringWithRange(centre), 1000, fillers, strictLookup, list))
        leftPrevious = rightPrevious = centre;
    // Between words there is no centre, so both walks start from an empty range at the position
    // itself.
    const Range start = centre.isNotFound() ? Range{position, 0} : centre;
    // A side is walked only if at least two characters lie beyond the start, room for a separator
    // and a letter.
    bool left = start.location >= 2;
    bool right = text.length() - start.max() >= 2;
    Range leftAt = start, rightAt = start;
    // Both sides share n, so words equally many steps away weigh the same, and one side goes on
    // alone when the other is used up. Counting down to 1 limits the walk to 999 words per side.
    for (long n = 999; n >= 1 && (left || right); --n) {
        if (left) {
            const Range r = NSString_NYXAdditions::wordNextToLeftForRange(text, leftAt);
            // The found word must lie strictly further left; otherwise the walk would stay in
            // place and count the same word again.
            if (r.isNotFound() || r.length == 0 || r.location >= leftAt.location) {
                left = false;
            } else {
                const String word = text.substringWithRange(r);
                if (quantifyWord(word, n, fillers, strictLookup, list)) {
                    // The two words are neighbours when exactly one character separates them: a
                    // word at 4 to 6 has max() 7 and fits a previous word starting at 8. The
                    // phrase gets n times 1.4, so one next to the centre (1398) outranks a plain
                    // centre word (1000).
                    if (leftPrevious && leftPrevious->location == r.max() + 1)
                        quantifyWord(word.utf16() + u" " + text.substringWithRange(*leftPrevious).utf16(), n, fillers,
                                     strictLookup, list);
                    leftPrevious = r;
                } else {
                    // A skipped word breaks the chain, so no phrase is built across it.
                    leftPrevious.reset();
                }
                // The walk moves on even past a skipped word; otherwise the next step would find
                // that word again.
                leftAt = r;
            }
        }
        if (right) {
            const Range r = NSString_NYXAdditions::wordNextToRightForRange_sameSentence(text, rightAt, false);
            if (r.isNotFound() || r.length == 0 || r.location < rightAt.max()) {
                right = false;
            } else {
                const String word = text.substringWithRange(r);
                if (quantifyWord(word, n, fillers, strictLookup, list)) {
                    // The mirror image of the left side: here the previous word comes first, so
                    // the phrase keeps the order of the text.
                    if (rightPrevious && r.location == rightPrevious->max() + 1)
                        quantifyWord(text.substringWithRange(*rightPrevious).utf16() + u" " + word.utf16(), n, fillers,
                                     strictLookup, list);
                    rightPrevious = r;
                } else {
                    rightPrevious.reset();
                }
                rightAt = r;
            }
        }
    }
    // The sort must be stable, because equal weights are common (left and right neighbours share
    // n) and must keep their order of first appearance.
    std::stable_sort(list.begin(), list.end(),
                     [](const VLNWeightedString& a, const VLNWeightedString& b) { return a.weight > b.weight; });
    return list;
}

// ---- the search ---------------------------------------------------------------------------------------

ns::String VLNDictionaryFindSimilar::searchAddress(const std::vector<ns::String>& strings, const ns::String& code) {
    std::u16string query;
    for (std::size_t i = 0; i < strings.size() && i < cQueryWords; ++i) {
        if (i) query += u" ";
        // Phrases are quoted so that they are searched as a unit: Haus and alte Stadt become Haus
        // "alte Stadt". Quotes and blanks are escaped afterwards with the whole query.
        query += strings[i].containsString(u" ") ? u"\"" + strings[i].utf16() + u"\"" : strings[i].utf16();
    }
    const String escaped = VLNDictionaryURLComponent(query);
    const String converted = VLNDictionaryExternalLookups::convertLanguageIDForGoogleAndWikipedia(code);
    if (converted.hasPrefix(u"ar"))
        return VLNDictionaryExternalLookups::convertLanguageIDForGoogleDomain(u"ar").utf16() + u"/search?rls=ar&hl=ar&q=" +
               escaped.utf16();
    return VLNDictionaryExternalLookups::convertLanguageIDForGoogleDomain(converted).utf16() + u"/search?rls=" +
           converted.utf16() + u"&q=" + escaped.utf16();
}

bool VLNDictionaryFindSimilar::isPageWithoutResults(const ns::String& page) {
    // Both fragments must be present. The second starts after the first letter of its word, so the
    // match doesn't depend on how that umlaut was decoded. Any other page counts as having
    // results.
    return page.containsString(u"Es wurden keine mit deiner Suchanfrage") &&
           page.containsString(u"bereinstimmenden Dokumente gefunden");
}

void VLNDictionaryFindSimilar::findSimilarFor_withPOI_andLanguage(const ns::String& text, ns::Integer position,
                                                                  const ns::String& code) {
    const auto fillers = fillersForLanguage(code);
    // Without a filler list the search ends before any state changes or any alert appears; the log
    // line is the only trace.
    if (!fillers) return;
    // The flag is cleared before the alert appears, so a cancel from the new alert can't be
    // overwritten.
    pFindSimilarCancelled.store(false);
    searched_.clear();
    // The alert's cancel closure holds the finder weakly, so an open alert doesn't keep it alive,
    // and a cancel after it is gone does nothing.
    std::weak_ptr<VLNDictionaryFindSimilar> weak = weak_from_this();
    presenter_->showProgress([weak] {
        if (auto self = weak.lock()) self->cancel();
    });
    progressShown_ = true;
    const auto list = weightedStrings(text, position, *fillers, strictLookup_);
    std::vector<String> strings, described;
    for (const auto& weighted : list) {
        described.push_back(weighted.string.utf16() + u" (" + String(std::to_string(weighted.weight)).utf16() + u")");
        // The list is sorted, so these are the nine heaviest strings; the log line still describes
        // all of them.
        if (strings.size() < cQueryWords) strings.push_back(weighted.string);
    }
    ns::Log(u"Quantified word list = %@", String::componentsJoinedByString(described, u", "));
    if (strings.empty()) return endWithMessage(u"VLN_Dic_FindSimilarMsgNoQuery");
    ns::Log(u"Query = %@", String::componentsJoinedByString(strings, u" "));
    findSimilarForWords_andPhrases_withLanguage(std::move(strings), {}, code);
}

void VLNDictionaryFindSimilar::endWithMessage(const ns::String& messageKey) {
    running_.store(false);
    // No progress alert is up when the word search was started directly, so the message can appear
    // at once. Otherwise it waits for the dismissal, and the closure holds the presenter itself so
    // that it works even if the finder is gone by then.
    if (!progressShown_) return presenter_->showMessage(messageKey);
    progressShown_ = false;
    auto presenter = presenter_;
    presenter_->dismissProgress([presenter, messageKey] { presenter->showMessage(messageKey); });
}

void VLNDictionaryFindSimilar::findSimilarForWords_andPhrases_withLanguage(std::vector<ns::String> strings,
                                                                           std::vector<ns::String> phrases,
                                                                           const ns::String& code) {
    ns::Log(u"findSimilarForWords with %@ words and %@ phrases", String(std::to_string(strings.size())),
            String(std::to_string(phrases.size())));
    if (strings.size() > cQueryWords) strings.resize(cQueryWords);
    const String address = searchAddress(strings, code);
    // The count is recorded after the cut to nine and before the address is checked, so an attempt
    // whose address can't be parsed is listed too.
    searched_.push_back(strings.size());
    running_.store(true);
    auto url = ns::URL::URLWithString(address);
    if (!url) return endWithMessage(u"VLN_Dic_FindSimilarMsgError");
    // The strong reference keeps the finder alive until the request completes, even if the caller
    // has let go of it.
    auto self = shared_from_this();
    auto task = session().dataTaskWithRequest_completionHandler(
        ns::URLRequest(url), [self, strings, phrases, code, address](std::optional<ns::Data> body,
                                                                    ns::HTTPURLResponsePtr, ns::ErrorPtr error) {
            std::optional<std::vector<std::uint8_t>> bytes;
            // A body that arrives together with an error is dropped, so answer sees either a
            // complete body or nil.
            if (body && !error) bytes = std::vector<std::uint8_t>(body->bytes(), body->bytes() + body->length());
            self->answer(strings, phrases, code, address, std::move(bytes));
        });
    task->resume();
}

void VLNDictionaryFindSimilar::answer(std::vector<ns::String> strings, std::vector<ns::String> phrases,
                                      const ns::String& code, const ns::String& address,
                                      std::optional<std::vector<std::uint8_t>> body) {
    // Cancelling only sets the flag; the request still runs to its end, and isRunning stays true
    // until this point. The answer is then discarded without opening a page, showing a message or
    // sending a shorter query.
    if (pFindSimilarCancelled.load()) {
        running_.store(false);
        progressShown_ = false;
        return;
    }
    std::optional<String> page;
    if (body) {
        const ns::Data data(std::move(*body));
        ns::StringEncoding used{};
        ns::ErrorPtr error;
        page = NSString_NYXAdditions::stringWithContentsOfData_usedEncoding_error(&data, &used, &error);
        // Text returned along with a decoding error is discarded, and the search ends with the
        // error message.
        if (error) page.reset();
    }
    if (!page) return endWithMessage(u"VLN_Dic_FindSimilarMsgError");
    if (!isPageWithoutResults(*page)) {
        running_.store(false);
        auto presenter = presenter_;
        // The downloaded page served only for the check; the browser gets the address and loads it
        // itself.
        if (!progressShown_) return presenter->openAddress(address);
        progressShown_ = false;
        presenter->dismissProgress([presenter, address] { presenter->openAddress(address); });
        return;
    }
    // No results: a shorter query, two strings shorter while more than four would remain.
    if (!strings.empty()) strings.pop_back();
    // The lightest strings are at the end and go first. Nine drop to eight and then seven; five
    // drop to four, which is no longer above four, so only one goes. A full query therefore leads
    // to at most seven requests: 9, 7, 5, 4, 3, 2 and 1 strings.
    if (strings.size() > 4) strings.pop_back();
    if (strings.empty()) return endWithMessage(u"VLN_Dic_FindSimilarMsgNoResult");
    // The progress alert stays up across these rounds, since only a final outcome dismisses it.
    findSimilarForWords_andPhrases_withLanguage(std::move(strings), std::move(phrases), code);
}
