// The online dictionary: completes a full lookup with what the Wiktionary
// edition of the lookup language knows about the word. A page query (JSON
// over the MediaWiki API) tells whether the edition has a page; for German
// and English the raw article is fetched and read for the part of speech,
// German genders, inflections, base-form references and synonyms. Results go
// into the operation's fields and lists, and are merged into its result
// lists exactly once, by whichever ends last: the local lookup or the
// online request (the operation decides under its own lock).
//
// Answers are untrusted: bodies are capped at 2 MB and a request gives up
// after 10 s without bytes; the readers of the answers (VLNWiktionaryReader,
// whose operations this class offers as its own) refuse the rest. Every
// refusal is one log line; a 404 is silent.
//
// Example:
//   VLNOnlineDictionary::setHostOverride("http://127.0.0.1:8080");   // tests, velmora --online
//   dictionary->setPOnlineDictionary(VLNOnlineDictionary::getInstance());
#pragma once

#include "Dictionary/Entry/VLNDictionaryEntry.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Wiktionary/VLNWiktionaryReader.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class VLNDictionaryOperation;

namespace ns {
class URLSession;
}

class VLNOnlineDictionary final : public VLNOnlineDictionaryServices,
                                  public VLNWiktionaryReader,
                                  public std::enable_shared_from_this<VLNOnlineDictionary> {
public:
    static constexpr std::int64_t cMaximumAnswerBytes = 2 << 20;
    static constexpr double cRequestTimeout = 10.0;

    static std::shared_ptr<VLNOnlineDictionary> getInstance();
    static bool supportsOnlineDictionary() { return true; }
    // Supported and the shared reachability reports the internet (or the
    // check put in place answers YES).
    bool usesOnlineDictionary() const override;
    void setReachabilityCheck(std::function<bool()> check) { reachabilityCheck_ = std::move(check); }
    void handleMemoryWarning() override {}

    // ---- hosts: one setting per two-letter code ("VLN_Wiktionary_Host_de",
    // default "https://de.wiktionary.org"); an override serves every edition.
    static ns::String settingKeyForHost(const ns::String& code);
    static ns::String hostForLanguageCode(const ns::String& code);
    static void setHostOverride(std::optional<ns::String> base);
    // The page query and the raw-article addresses for a word; the word is
    // percent-encoded as one query value (RFC 3986 unreserved set).
    static ns::String pageQueryAddress(const ns::String& code, const ns::String& word);
    static ns::String articleAddress(const ns::String& code, const ns::String& word);

    // ---- the lookup
    void lookUpForOperation_language(const std::shared_ptr<VLNDictionaryOperation>& operation,
                                     const ns::String& language) override;
    void lookUpWiktionaryForOperation_language(const std::shared_ptr<VLNDictionaryOperation>& operation,
                                               const ns::String& language);
    void lookUpWiktionaryArticle_ForOperation_language(const ns::String& word,
                                                       const std::shared_ptr<VLNDictionaryOperation>& operation,
                                                       const ns::String& code);
    // Merges the online lists into the result lists (the operation calls it once).
    static void operationIsDone(VLNDictionaryOperation& operation);

    // ---- article analysis (any thread; bounded by the text's length): the
    // reader's findings written into the operation
    static bool analyzeWictionaryInflection_operation_language(const ns::String& text, VLNDictionaryOperation& operation,
                                                               const ns::String& code);
    static bool analyzeWictionaryInflectionForGerman_operation(const ns::String& text, VLNDictionaryOperation& operation);
    static bool analyzeWictionaryInflectionForEnglish_operation(const ns::String& text, VLNDictionaryOperation& operation);
    // `databaseOpen`: whether a word database is open (synonyms are read only then).
    static bool analyzeWictionarySynonyms_operation_language(const ns::String& text, VLNDictionaryOperation& operation,
                                                             const ns::String& code);
    static void markWordAsKnownForOperation(VLNDictionaryOperation& operation);

    // Waits (main thread, running the loop) until no request of this
    // dictionary is outstanding or `seconds` passed; for the command line and tests.
    bool waitUntilIdle(double seconds);
    int outstandingRequests() const { return outstanding_.load(); }
    // Requests that failed in transport (no answer at all) since this object was made.
    int transportFailures() const { return transportFailures_.load(); }

    VLNOnlineDictionary();
    ~VLNOnlineDictionary() override;

private:
    // Writes what an article says into the operation; whether it classified the word.
    static bool applyArticleReading_operation(const VLNWiktionaryArticleReading& reading, VLNDictionaryOperation& operation);
    static ns::URLSession& session();
    using TextCompletion = std::function<void(std::optional<ns::Data>, ns::HTTPURLResponsePtr, ns::ErrorPtr)>;
    void send(const ns::String& address, TextCompletion completion);

    std::atomic<int> outstanding_{0};
    std::atomic<int> transportFailures_{0};
    std::function<bool()> reachabilityCheck_;
};
