// "velmora text search|replace": the search row's controller on a headless
// text view holding a file, as the toolbar searches and replaces all.
#include "apps/velmora/CommandsTextSearch.hpp"
#include "apps/velmora/TextFiles.hpp"

#include "Accessory/Search/VLNAccessorySearchViewController.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"
#include "Platform/UI/Device.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>

namespace velmora {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Whole documents are held in memory, twice while replacing.
constexpr std::uintmax_t kLargestFile = 64ull * 1024 * 1024;

// Both commands fill the same fields. `search` has no option for replacement or out, so these stay
// empty there.
struct SearchOptions {
    std::string path, pattern, replacement, out;
    bool caseSensitive = false, words = false, asJSON = false;
};

// The controller in its two-field form, bound to a text view holding the file.
struct Searcher {
    // Kept beside the controller because the callers read the text from the view: runSearch to cut
    // out the hits, runReplace to get the result.
    std::shared_ptr<VLNTextView> view;
    std::shared_ptr<VLNAccessorySearchViewController> search;
};

// Loads the file and fills in the search row, but runs no search. The error pointer must not be
// null, since it is written through when the search row fails to load.
std::optional<Searcher> makeSearcher(const SearchOptions& options, std::string* error) {
    auto decoded = decodeFileAtMost(options.path, kLargestFile, error);
    if (!decoded) return std::nullopt;
    // The settings defaults and the device profile are in place before the first view is made, so
    // the views below are built under them.
    VLNEditorServices::registerSettingsDefaults();
    ui::Device::setProfile(ui::DeviceProfile::tablet());
    Searcher out;
    out.view = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 1024, 768));
    // Hits count in this decoded text, not in the file's bytes: an "é" is two bytes in UTF-8 but
    // one UTF-16 unit, so a hit right after it is at 1, not 2.
    out.view->setText(decoded->text);
    out.search = VLNAccessorySearchViewController::initWithNibName_bundle();
    if (!out.search) {
        *error = "the search row did not load";
        return std::nullopt;
    }
    out.search->setupSearchBarFor_withToolbar(out.view, std::make_shared<ui::Toolbar>(ui::MakeRect(0, 0, 1024, 44)));
    // Passed on as typed, with any "grep:" prefix. Telling an expression from plain text is left
    // to the controller.
    out.search->pSearchField->setText(ns::String(options.pattern));
    out.search->pReplaceField->setText(ns::String(options.replacement));
    out.search->pCaseSensitive = options.caseSensitive;
    out.search->pEntireWord = options.words;
    return out;
}

// Reads the failure that the controller last recorded, so call it straight after the search or
// replace that failed, before another one runs.
int failure(const VLNAccessorySearchViewController& search) {
    return fail(VLNAccessorySearchPattern::describe(search.pLastFailure, search.pLastFailureOffset).UTF8String());
}

// Finding nothing is a success: no hits print no lines, or [] with --json, and the result is 0.
// Only a search that could not be run is an error.
int runSearch(const SearchOptions& options) {
    std::string error;
    auto searcher = makeSearcher(options, &error);
    if (!searcher) return fail(error);
    auto hits = searcher->search->currentHits();
    // No value means that the search failed, which is not the same as an empty list of hits.
    if (!hits) return failure(*searcher->search);
    const ns::String text = searcher->view->text();
    ordered_json list = ordered_json::array();
    // The ranges index the text read above. In "a cat" the pattern cat gives location 2 and length
    // 3, printed as 2, 3 and cat with tabs between them.
    for (const ns::Range& hit : *hits) {
        const std::string found = text.substringWithRange(hit).UTF8String();
        // ordered_json keeps the keys in the order written here: location, length, text.
        if (options.asJSON) list.push_back(ordered_json{{"location", hit.location}, {"length", hit.length}, {"text", found}});
        else std::cout << hit.location << "\t" << hit.length << "\t" << found << "\n";
    }
    if (options.asJSON) std::cout << list.dump() << "\n";
    return 0;
}

// The changed text goes to stdout or to the -o file and the count goes to stderr, so a piped
// result holds nothing but the text.
int runReplace(const SearchOptions& options) {
    std::string error;
    auto searcher = makeSearcher(options, &error);
    if (!searcher) return fail(error);
    const ns::UInteger replaced = searcher->search->replaceAllNow();
    // The count alone cannot tell a failure from a search without hits, so the recorded failure is
    // checked. This comes before any output, so a failed replace leaves the -o file untouched.
    if (searcher->search->pLastFailure != VLNAccessorySearchFailure::None) return failure(*searcher->search);
    const ns::String text = searcher->view->text();
    if (options.out.empty()) {
        ns::utf8::write(std::cout, text.view());
    } else {
        // Binary mode keeps line ends as they are in the text, and trunc drops what the file held
        // before.
        std::ofstream file(options.out, std::ios::binary | std::ios::trunc);
        ns::utf8::write(file, text.view());
        // Closed before the test because buffered text may reach the disk only now. The one check
        // then covers a failed open, a failed write and a failed flush.
        file.close();
        if (!file) return fail("cannot write " + options.out);
    }
    if (options.asJSON) std::cerr << json{{"replaced", replaced}}.dump() << "\n";
    else std::cerr << replaced << "\n";
    return 0;
}

}  // namespace

void registerTextSearch(CLI::App& text, HostContext& context) {
    // Options live as long as the process: the parser writes into them.
    static SearchOptions search;
    auto* find = text.add_subcommand("search", "Print the hits of a search (\"grep:\" starts a regular expression)");
    find->add_option("FILE", search.path, "The text file")->required();
    find->add_option("PATTERN", search.pattern, "The search text, or grep:EXPRESSION")->required();
    find->add_flag("--case", search.caseSensitive, "Match the letter case");
    find->add_flag("--words", search.words, "Whole words only");
    find->add_flag("--json", search.asJSON, "Print [{\"location\", \"length\", \"text\"}, …] (UTF-16 units)");
    // The inner lambda captures nothing, as search is static. It reads the fields when the action
    // runs, after parsing.
    find->callback([&context] { context.action = [] { return runSearch(search); }; });

    auto* replace = text.add_subcommand("replace", "Replace every hit as the search row's replace all does");
    replace->add_option("FILE", search.path, "The text file (never changed)")->required();
    replace->add_option("PATTERN", search.pattern, "The search text, or grep:EXPRESSION")->required();
    // Required even for deleting: the empty replacement has to be passed as an explicit empty
    // argument, so forgetting it is a parse error and not a deletion.
    replace->add_option("REPLACEMENT", search.replacement, "The replacement (empty: delete, trimming blanks)")->required();
    replace->add_option("-o", search.out, "Write the result here (default: stdout)");
    replace->add_flag("--case", search.caseSensitive, "Match the letter case (else the replacement keeps each hit's case)");
    replace->add_flag("--words", search.words, "Whole words only");
    replace->add_flag("--json", search.asJSON, "Print {\"replaced\": N} on stderr");
    replace->callback([&context] { context.action = [] { return runReplace(search); }; });
}

}  // namespace velmora
