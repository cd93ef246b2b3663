// "velmora dict lookup|suggest|complete": a lookup through the dictionary's
// pipeline (word database, document text, the user's corpus and the spell
// checker) as the app runs it, on a volatile copy of the home's settings
// with the language activated and current. Nothing is written to the home.
#include "apps/velmora/Lean/DictionaryLookupHome.hpp"
#include "apps/velmora/Lean/DictionaryLookupRun.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/Quick/TextFiles.hpp"
#include "apps/velmora/Lean/WholeAppParts.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Online/VLNOnlineDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/Device.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <limits>
#include <sstream>

namespace velmora {

namespace {

using nlohmann::ordered_json;

// The dictionary subcommands fill a LookupOptions while the command line is parsed, and their
// callbacks only leave an action in the host context. When that action runs, runLookup checks the
// arguments, then sets up the temporary home, the language, the document text and, if asked for,
// the online dictionary, so that all of it is in place before the lookup starts. lookUpAndPrint
// starts the lookup, turns the main run loop until a Waiter hears that it has ended, and passes
// the finished operation to the command's print function. That function's return value is the
// action's status, unless it is 0 and online requests failed.
constexpr std::uintmax_t cMaximumSnapshotBytes = 16u * 1024 * 1024;

// Shared by the three commands, though only lookup registers --online and --type. In the other
// two, online stays empty, which keeps runLookup out of its online branch.
struct LookupOptions {
    std::string word, language, type = "full", textFile, device = "phone", databases;
    std::string online;  // the Wiktionary host of every edition; empty: no online lookup
    // UTF-16 offset of the caret. The default of -1 lies outside any text, so it fails the range
    // check if it ever meets a text file.
    long long at = -1;
    bool json = false;
};

// The result lists in the order they are printed, with their printed names.
const std::vector<std::pair<const char*, VLNDictionaryList>> cLists = {
    {"next", VLNDictionaryList::Adjacents},          {"synonyms", VLNDictionaryList::Synonyms},
    {"synonyms2", VLNDictionaryList::SynonymsExtended}, {"completions", VLNDictionaryList::Completions},
    {"corrections", VLNDictionaryList::Suggestions}, {"suffixes", VLNDictionaryList::Suffixes},
    {"fragments", VLNDictionaryList::Fragments},     {"inflections", VLNDictionaryList::Inflections},
};

const char* ratingName(VLNDictionaryRating rating) {
    switch (rating) {
    case VLNDictionaryRating::Known: return "known";
    case VLNDictionaryRating::Unknown: return "unknown";
    case VLNDictionaryRating::Unclear: return "unclear";
    default: return "none";
    }
}

std::string score(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// An entry without a word gives an empty string instead of dropping the key, so each object has
// the same four keys, in this order.
ordered_json entryJSON(const VLNDictionaryEntry& entry) {
    return {{"word", entry.pWord().value_or(ns::String()).UTF8String()},
            {"display", entry.getDisplayWord().UTF8String()},
            {"source", VLNDictionaryEntrySourceName(entry.source())},
            {"score", entry.pActualRating()}};
}

// Turns the delegate callbacks into a flag that a run loop condition can poll. Done and cancelled
// both end the wait, so the caller has to look at the operation's state to tell them apart.
class Waiter : public VLNDictionaryDelegate {
public:
    std::shared_ptr<VLNDictionaryOperation> result;
    bool ended = false;
    void lookUpDone(VLNDictionaryOperation& o) override { end(o); }
    void lookUpCanceled(VLNDictionaryOperation& o) override { end(o); }

private:
    void end(VLNDictionaryOperation& o) {
        // Takes shared ownership, so the operation can still be read after the callback has
        // returned. This needs an operation that is already owned by a shared_ptr;
        // shared_from_this throws otherwise.
        result = std::static_pointer_cast<VLNDictionaryOperation>(o.shared_from_this());
        ended = true;
    }
};

// Runs one lookup as the app would and hands its operation to `print`.
int runLookup(const LookupOptions& o, VLNDictionaryLookupType type,
              const std::function<int(VLNDictionaryOperation&)>& print) {
    const auto& supported = VLNDictionary::getListOfSupportedLanguages();
    // The id must equal a supported one exactly. Like the device and offset checks below, this
    // runs before the home is set up, so a mistyped argument fails early.
    if (std::find(supported.begin(), supported.end(), ns::String(o.language)) == supported.end())
        return fail("unknown language: " + o.language);
    if (!useDictionaryDevice(o.device)) return fail("unknown device: " + o.device + " (phone, pad or pad-pro)");
    std::optional<VLNTextViewSnapshot> snapshot;
    if (!o.textFile.empty()) {
        std::string error;
        auto decoded = decodeFileAtMost(o.textFile, cMaximumSnapshotBytes, &error);
        if (!decoded) return fail(error);
        // The end of the text is a valid caret: with 5 units, 0 to 5 pass and 6 is refused. The
        // check also comes before the cast to ns::Integer below.
        if (o.at < 0 || o.at > decoded->text.length())
            return fail("offset " + std::to_string(o.at) + " is outside the text (0 to " +
                        std::to_string(decoded->text.length()) + ")");
        // The zero length makes this a caret, not a selection.
        snapshot = VLNTextViewSnapshot{decoded->text, {static_cast<ns::Integer>(o.at), 0}};
    }

    // A local of this function, so it lives until lookUpAndPrint has returned and both the lookup
    // and the printing happen inside it.
    VolatileHome home;
    if (!home.error().empty()) return fail(home.error());
    // One lookup compares a few hundred words once each: their fuzzy forms
    // are folded rather than searched for in the mapped correction index.
    VLNExtendedDictionary::setLendsFuzzyForms(false);
    // Written by the callback below through a reference and read after the call, so the callback
    // must have finished by the time loadSpellingDictionaryWhile returns.
    std::optional<std::string> problem;
    loadSpellingDictionaryWhile(o.language, o.databases, [&] {
        problem = activateDictionaryLanguage(o.language, o.databases);
        // The correction index is mapped (its file read whole for its
        // checksum) while hunspell still reads its files, not after.
        if (!problem && type != VLNDictionaryLookupType::RatingOnly)
            if (auto database = VLNDictionary::getInstance()->pExtendedDictionary()) database->prepareCorrectionIndex();
    });
    if (problem) return fail(*problem);

    // Stands where the app's root controller would be and supplies the document text. This local
    // reference keeps it alive for the whole lookup.
    auto standIn = std::make_shared<VLNCurrentTextViewStandIn>();
    standIn->setSnapshot(snapshot);
    VLNDictionary::getInstance()->setPRootViewController(standIn);
    if (!o.online.empty()) {
        // The given host answers for every edition, reachable or not: a
        // failure shows in the exit status, not as a skipped request.
        wholeAppParts().useOnlineDictionaryAt(o.online);
        VLNDictionary::getInstance()->setPOnlineDictionary(VLNOnlineDictionary::getInstance());
    }
    return lookUpAndPrint(o.word, type, o.online, print);
}

// What the online dictionary added to the searched word.
const char* pageName(int page) { return page == 1 ? "page" : page == -1 ? "no page" : "unknown"; }

// Reports success in both formats, even with nothing found. An unreachable online host is turned
// into a failing status later, by lookUpAndPrint.
int printLookup(const LookupOptions& o, VLNDictionaryOperation& op) {
    if (o.json) {
        ordered_json out{{"word", o.word},
                         {"language", o.language},
                         {"rating", ratingName(op.pRating())},
                         {"learned", op.pIsLearned()},
                         {"wiktionary", op.pWiktionaryRating()},
                         {"lists", ordered_json::object()}};
        // These keys exist only with --online, so a reader of the JSON must treat them as
        // optional.
        if (!o.online.empty()) {
            const auto search = op.pSearch();
            out["wiktionaryPage"] = pageName(op.pWiktionaryHasPage());
            // Without a search entry the word falls back to the one typed and the two grammar
            // fields to "u". The text output leaves those lines out instead.
            out["display"] = search ? search->getDisplayWord().UTF8String() : o.word;
            out["gender"] = search ? search->pGender().UTF8String() : "u";
            out["partOfSpeech"] = search ? search->pPartOfSpeech().UTF8String() : "u";
        }
        // Each list gets its key even when it is empty, whereas the text output skips empty lists.
        for (const auto& [name, which] : cLists) {
            auto list = ordered_json::array();
            for (const auto& entry : op.list(which)) list.push_back(entryJSON(*entry));
            out["lists"][name] = list;
        }
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::cout << "rating: " << ratingName(op.pRating()) << "\n";
    if (!o.online.empty()) {
        const auto search = op.pSearch();
        std::cout << "wiktionary: " << pageName(op.pWiktionaryHasPage())
                  << (op.pWiktionaryRating() ? ", classified as known" : "") << "\n";
        if (search)
            std::cout << "display: " << search->getDisplayWord().UTF8String() << "\ngender: " << search->pGender().UTF8String()
                      << "\npart of speech: " << search->pPartOfSpeech().UTF8String() << "\n";
    }
    for (const auto& [name, which] : cLists) {
        const auto list = op.list(which);
        if (list.empty()) continue;
        std::cout << name << ":";
        // A space before the first entry and a comma before the later ones, giving "next: one
        // [source], two [source]".
        const char* separator = " ";
        for (const auto& entry : list) {
            std::cout << separator << entry->pWord().value_or(ns::String()).UTF8String() << " ["
                      << VLNDictionaryEntrySourceName(entry->source()) << "]";
            separator = ", ";
        }
        std::cout << "\n";
    }
    return 0;
}

// Prints one list, in the order the operation holds it. An empty list prints nothing as text and
// [] as JSON, with status 0 either way.
int printList(const LookupOptions& o, const VLNDictionaryEntries& list) {
    if (o.json) {
        auto out = ordered_json::array();
        for (const auto& entry : list) out.push_back(entryJSON(*entry));
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    for (const auto& entry : list)
        std::cout << entry->pWord().value_or(ns::String()).UTF8String() << "\t"
                  << VLNDictionaryEntrySourceName(entry->source()) << "\t" << score(entry->pActualRating()) << "\n";
    return 0;
}

// The parser keeps references to the fields of `o` and writes into them later, so `o` must outlive
// the parse. A name without dashes, such as WORD, makes a positional argument.
void addCommonOptions(CLI::App* cmd, LookupOptions& o, const char* wordName, const char* wordHelp) {
    cmd->add_option(wordName, o.word, wordHelp)->required();
    cmd->add_option("--language", o.language, "Language id (en_US, de_DE, …)")->required();
    // The 16 MB in this help text restates cMaximumSnapshotBytes; change both together.
    auto* text = cmd->add_option("--text", o.textFile, "The document's text, a file of at most 16 MB");
    // The two options require each other, here and on the next line. runLookup can therefore take
    // a text file to mean that an offset was given too.
    cmd->add_option("--at", o.at, "The caret in that text, in UTF-16 units")->needs(text);
    text->needs("--at");
    cmd->add_option("--device", o.device, "phone, pad or pad-pro: the list limits (default phone)");
    cmd->add_option("--databases", o.databases, "Read the word databases from this folder");
    cmd->add_flag("--json", o.json, "Print JSON");
}

void registerDictionaryLookupCommands(CLI::App& app, HostContext& context) {
    CLI::App* dict = dictCommand(app);

    // Held by shared pointer because both the callback and the action use the options after this
    // function has returned; each lambda holds its own copy of the pointer.
    auto l = std::make_shared<LookupOptions>();
    auto* lookup = dict->add_subcommand("lookup", "Rate a word and print its result lists with their sources");
    addCommonOptions(lookup, *l, "WORD", "The word or phrase (at most 3 words, 43 units)");
    lookup->add_option("--online", l->online, "Ask the Wiktionary at this address (http://host:port) for every edition");
    lookup->add_option("--type", l->type, "full, prediction or rating (default full)")
        ->check(CLI::IsMember({"full", "prediction", "rating"}));
    // Runs during parsing and must stay cheap: it records what to do, and the lookup itself waits
    // for the action. `context` is captured by reference and must still exist then.
    lookup->callback([&context, l] {
        // The online dictionary is the app's.
        context.needsWholeApp = !l->online.empty();
        context.action = [l] {
            // IsMember above has already refused other values, so the last branch stands for
            // "full" alone.
            const auto type = l->type == "rating"       ? VLNDictionaryLookupType::RatingOnly
                              : l->type == "prediction" ? VLNDictionaryLookupType::Prediction
                                                        : VLNDictionaryLookupType::Full;
            return runLookup(*l, type, [l](VLNDictionaryOperation& op) { return printLookup(*l, op); });
        };
    });

    auto s = std::make_shared<LookupOptions>();
    auto* suggest = dict->add_subcommand("suggest", "Print the corrections of a word, best first: word, source, score");
    addCommonOptions(suggest, *s, "WORD", "The word as typed");
    suggest->callback([&context, s] {
        context.action = [s] {
            // The corrections come before the scans for words that end with
            // or contain the word: a full lookup's last steps are left out.
            return runLookup(*s, VLNDictionaryLookupType::Corrections,
                             [s](VLNDictionaryOperation& op) { return printList(*s, op.pSuggestions()); });
        };
    });

    auto c = std::make_shared<LookupOptions>();
    auto* complete = dict->add_subcommand("complete", "Print the completions of a partial word: word, source, score");
    addCommonOptions(complete, *c, "PREFIX", "The beginning of a word");
    complete->callback([&context, c] {
        context.action = [c] {
            // The same lookup type as suggest; the two commands differ only in which list of the
            // operation they print.
            return runLookup(*c, VLNDictionaryLookupType::Corrections,
                             [c](VLNDictionaryOperation& op) { return printList(*c, op.pCompletions()); });
        };
    });
}

CommandGroup dictionaryLookupCommandsGroup("dict-lookup", registerDictionaryLookupCommands);

}  // namespace

// Needs the language, root controller and online dictionary to be set up already, as runLookup
// does. It has external linkage, so callers elsewhere must do the same.
int lookUpAndPrint(const std::string& text, VLNDictionaryLookupType type, const std::string& onlineHost,
                   const std::function<int(VLNDictionaryOperation&)>& print) {
    auto dictionary = VLNDictionary::getInstance();
    const ns::String word(text);
    ns::String reason;
    if (!dictionary->isValidLookupWord(word, &reason)) return fail(reason.UTF8String());

    // Null without a host, and so also the flag for the online steps below.
    auto online = onlineHost.empty() ? nullptr : VLNOnlineDictionary::getInstance();
    auto waiter = std::make_shared<Waiter>();
    dictionary->lookUp_operationType_startDelay_cancelPriorOperation_delegate(word, type, 0, true, waiter);
    // There is no timeout: the loop turns until the delegate is told of an end, whether done or
    // cancelled.
    ns::RunLoop::main().runUntil([&] { return waiter->ended; }, std::numeric_limits<double>::infinity());
    if (online) {
        // The lookup can end while online requests are still open. Waiting for them, then draining
        // the main loop, lets their results arrive before anything is printed.
        online->waitUntilIdle(std::numeric_limits<double>::infinity());
        ns::RunLoop::main().runUntilIdle();
    }
    // A cancelled operation also ends the wait, so its state is checked before its lists are used.
    if (!waiter->result || waiter->result->pOperationState() != VLNDictionaryOperationState::Done)
        return fail("the lookup was cancelled");
    const int status = print(*waiter->result);
    // Comes after printing, so the local results still appear when the host is down. A print
    // status of 0 becomes 3; any other status is kept.
    if (online && online->transportFailures() > 0) {
        std::cerr << "velmora: warning: the online dictionary at " << onlineHost << " could not be reached\n";
        return status == 0 ? 3 : status;
    }
    return status;
}

}  // namespace velmora
