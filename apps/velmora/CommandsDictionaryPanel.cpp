// "velmora dict url|similar|page": the dictionary panel's outside lookups,
// find-similar and page. url and similar are plain functions of their input;
// page looks the word up inside an app run and prints the panel's page.
#include "apps/velmora/VolatileDictionaryApp.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"
#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"
#include "Dictionary/External/VLNDictionaryFindSimilar.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>

namespace velmora {

namespace {

// Builds what the dictionary panel would show or open for a word or a place in a text, and prints
// it instead. Arguments are checked before the work that depends on them, and a refusal returns
// through fail. The url command goes straight from its options to an address. The similar command
// weighs words itself and, if asked, also runs the real finder, whose answer comes back through
// PrintingPresenter while the main run loop turns. The page command does its work in a callback
// that runs once the app run has a lookup operation to render.
constexpr std::uintmax_t cMaximumTextBytes = 16u * 1024 * 1024;

// Tests the id as typed, region included; twoLetters shortens it only after this check has passed.
bool isSupported(const std::string& language) {
    const auto& supported = VLNDictionary::getListOfSupportedLanguages();
    return std::find(supported.begin(), supported.end(), ns::String(language)) != supported.end();
}

// Turns de_DE into de, leaves hi as it is and gives an empty string for an empty one.
std::string twoLetters(const std::string& language) { return language.substr(0, std::min<std::size_t>(2, language.size())); }

// Words that cannot be looked up: empty, only blanks, or with line breaks or controls.
bool isUsableWord(const std::string& word) {
    const ns::String text(word);
    // Trimming leaves nothing of an empty word or one made of blanks, so a single test covers
    // both.
    if (text.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet()).isEmpty()) return false;
    // Searches the untrimmed text on purpose: Haus followed by a line break survives the trimming
    // above but is refused here.
    return text.rangeOfCharacterFromSet(ns::CharacterSet::controlCharacterSet()).isNotFound();
}

// Find-similar on the command line: the alerts become output lines.
class PrintingPresenter final : public VLNFindSimilarPresenter {
public:
    // At most one wait depends on these: runSimilar turns the run loop until either has a value,
    // so each way the finder can end must set one of them.
    std::optional<std::string> opened, message;
    void showProgress(std::function<void()>) override {}
    // The continuation has to be called at once. Dropping it would leave the finder's next step
    // undone, and the wait in runSimilar has no time limit.
    void dismissProgress(std::function<void()> then) override { then(); }
    void showMessage(const ns::String& key) override {
        // The key is also passed as the fallback value, so a message without an entry in the
        // Dictionary table is shown as its key.
        message = ns::Bundle::mainBundle()->localizedStringForKey_value_table(key, key, u"Dictionary").UTF8String();
    }
    // Records the address for printing instead of showing it in a browser; webViewShouldLoadURL is
    // still told of it first.
    void openAddress(const ns::String& address) override {
        VLNDictionaryExternalLookups::webViewShouldLoadURL(address);
        opened = address.UTF8String();
    }
};

struct UrlOptions {
    std::string service, word, language, device = "phone";
};

int runUrl(const UrlOptions& o) {
    const auto service = VLNDictionaryExternalLookups::serviceNamed(o.service);
    if (!service) return fail("unknown service: " + o.service);
    if (!isSupported(o.language)) return fail("unknown language: " + o.language);
    if (!isUsableWord(o.word)) return fail("not a word: \"" + o.word + "\"");
    if (o.device != "phone" && o.device != "pad") return fail("unknown device: " + o.device + " (phone or pad)");
    // The requested language is also the best and the sole activated one, so the context is filled
    // from the command line alone and not from the user's language settings.
    VLNLookupContext context;
    context.language = ns::String(o.language);
    context.phone = o.device == "phone";
    context.bestLanguage = context.language;
    context.activated = {context.language};
    std::cout << VLNDictionaryExternalLookups::addressFor(*service, ns::String(o.word), context).UTF8String() << "\n";
    return 0;
}

struct SimilarOptions {
    std::string file, language, search;
    long long at = -1;
    bool json = false;
};

int runSimilar(const SimilarOptions& o) {
    if (!isSupported(o.language)) return fail("unknown language: " + o.language);
    std::string error;
    auto decoded = decodeFileAtMost(o.file, cMaximumTextBytes, &error);
    if (!decoded) return fail(error);
    // The text's length itself is a valid offset, the caret position after the last unit: a text
    // of 4 units accepts 0 to 4. The default of -1 falls outside the range.
    if (o.at < 0 || o.at > decoded->text.length())
        return fail("offset " + std::to_string(o.at) + " is outside the text (0 to " +
                    std::to_string(decoded->text.length()) + ")");
    const ns::String code(twoLetters(o.language));
    const auto fillers = VLNDictionaryFindSimilar::fillersForLanguage(code);
    if (!fillers) return fail("find-similar has no filler list for " + o.language);
    const auto list = VLNDictionaryFindSimilar::weightedStrings(decoded->text, o.at, *fillers, nullptr);
    // The query uses at most the first cQueryWords entries, in the order weightedStrings returned
    // them, while the output below lists all of them.
    std::vector<ns::String> strings;
    for (const auto& w : list)
        if (strings.size() < VLNDictionaryFindSimilar::cQueryWords) strings.push_back(w.string);

    std::optional<std::string> opened, message;
    if (!o.search.empty()) {
        // Set before the finder starts, so that its search goes to the given site.
        VLNDictionaryExternalLookups::setSearchHostOverride(ns::String(o.search));
        // Presenter and finder are held by this scope until the wait below ends, so the answer
        // finds both alive.
        auto presenter = std::make_shared<PrintingPresenter>();
        auto finder = VLNDictionaryFindSimilar::make(presenter);
        finder->setStrictLookup(nullptr);
        finder->findSimilarFor_withPOI_andLanguage(decoded->text, o.at, code);
        // The finder answers through the run loop, so the loop must turn here. With an infinite
        // limit, only an opened address or a message ends the wait.
        ns::RunLoop::main().runUntil([&] { return presenter->opened || presenter->message; },
                                     std::numeric_limits<double>::infinity());
        opened = presenter->opened;
        message = presenter->message;
    }
    // With no telling words there is nothing to search for, and the query stays empty rather than
    // becoming an address without terms.
    const std::string query =
        strings.empty() ? std::string() : VLNDictionaryFindSimilar::searchAddress(strings, code).UTF8String();
    if (o.json) {
        nlohmann::ordered_json out{{"strings", nlohmann::ordered_json::array()}, {"query", query}};
        for (const auto& w : list) out["strings"].push_back({{"string", w.string.UTF8String()}, {"weight", w.weight}});
        // The open and alert keys appear only after a search that produced them, so their absence
        // differs from an empty value.
        if (opened) out["open"] = *opened;
        if (message) out["alert"] = *message;
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    for (const auto& w : list) std::cout << w.weight << "\t" << w.string.UTF8String() << "\n";
    std::cout << "query: " << query << "\n";
    if (opened) std::cout << "open: " << *opened << "\n";
    if (message) std::cout << "alert: " << *message << "\n";
    return 0;
}

// An empty output means standard output; online is passed on as given.
struct PageOptions {
    std::string word, language, online, output;
};

// The page the dictionary panel shows for the word, from a lookup in an app run.
int runPage(const PageOptions& o, const std::string& credentials) {
    if (!isSupported(o.language)) return fail("unknown language: " + o.language);
    if (!isUsableWord(o.word)) return fail("not a word: \"" + o.word + "\"");
    // The options are captured by reference, so they must outlive the run; the shared pointer held
    // by the stored action sees to that.
    return runFullDictionaryLookupInApp(credentials, o.word, o.language, o.online, [&o](VLNDictionaryOperation& op) {
        // The bar's own panel renders the page, as it does when its dictionary button opens it.
        auto panel = VLNAccessoryViewController::getInstance()->dictionaryPanel();
        if (!panel) return fail("the bar has no dictionary panel");
        // Called for its effect, the result being unused: the view has to be loaded before the
        // template is read on the next line.
        panel->view();
        if (panel->pHTMLTemplate.isEmpty()) return fail("the dictionary panel's page template is missing");
        // getHTML takes a shared pointer, so the operation behind the reference must already be
        // owned by one.
        const std::string html = panel->getHTML(std::static_pointer_cast<VLNDictionaryOperation>(op.shared_from_this())).UTF8String();
        if (o.output.empty()) {
            std::cout << html;
            return 0;
        }
        std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
        out << html;
        // Closing comes before the test because buffered text may fail to reach the disk only
        // then. The same test also catches a file that could not be opened.
        out.close();
        if (!out) return fail("cannot write " + o.output);
        return 0;
    });
}

void registerDictionaryPanelCommands(CLI::App& app, HostContext& context) {
    CLI::App* dict = dictCommand(app);

    auto u = std::make_shared<UrlOptions>();
    auto* url = dict->add_subcommand("url", "Print the address an outside reference service gets for a word");
    url->add_option("SERVICE", u->service,
                    "autrefois, duden, cnrtl, lexicoes, dwds, etymology, oxford, rae, unicaen, unileipzig, wiktionary, "
                    "wikipedia, wolframalpha, wordnik, translate or tatoeba")
        ->required();
    url->add_option("WORD", u->word, "The word")->required();
    url->add_option("--language", u->language, "The dictionary language (de_DE, en_US, …)")->required();
    url->add_option("--device", u->device, "phone or pad (default phone)");
    url->callback([&context, u] { context.action = [u] { return runUrl(*u); }; });

    auto s = std::make_shared<SimilarOptions>();
    auto* similar = dict->add_subcommand("similar", "Weigh the telling words around a position and build a web search");
    similar->add_option("FILE", s->file, "A text file of at most 16 MB")->required();
    similar->add_option("--at", s->at, "The position in the text, in UTF-16 units")->required();
    similar->add_option("--language", s->language, "The dictionary language (de_DE, en_US, …)")->required();
    similar->add_option("--search", s->search, "Run the search against this site (http://host:port)");
    similar->add_flag("--json", s->json, "Print JSON");
    similar->callback([&context, s] { context.action = [s] { return runSimilar(*s); }; });

    auto p = std::make_shared<PageOptions>();
    auto* page = dict->add_subcommand("page", "Print the dictionary panel's page for a finished full lookup");
    page->add_option("WORD", p->word, "The word")->required();
    page->add_option("--language", p->language, "The dictionary language (de_DE, en_US, …)")->required();
    page->add_option("--online", p->online, "Ask the Wiktionary at this address (http://host:port) for every edition");
    page->add_option("-o,--output", p->output, "Write the page to this file");
    // The action keeps a reference to the context and reads the credentials when it runs, not when
    // the arguments are parsed, so the context must outlive it.
    page->callback([&context, p] { context.action = [&context, p] { return runPage(*p, context.credentials); }; });
}

CommandGroup dictionaryPanelCommandsGroup("dict-panel", registerDictionaryPanelCommands);

}  // namespace

}  // namespace velmora
