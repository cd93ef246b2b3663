// "velmora spotlight": the device's searchable index as the system search
// sees it. `search` and `list` read the index of the home; `open` runs the
// app once and continues the search-result activity of an item, as tapping
// the result would.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Services/SearchableIndex/SearchableIndex.hpp"
#include "Platform/UI/UserActivity.hpp"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>

namespace velmora {

namespace {

// One object serves all three subcommands, of which a run takes exactly one. The query and limit
// matter to search, the identifier to open, and the JSON flag to search and list.
struct SpotlightArguments {
    std::string query;
    std::string identifier;
    int limit = 20;
    bool json = false;
};

// Formats a date in UTC, to match the literal Z at the end, and gives an empty string for a
// missing one. Fractions of a second are cut off: 86400.9 becomes 1970-01-02T00:00:00Z.
std::string isoDate(const std::optional<ns::Date>& date) {
    if (!date) return "";
    const std::time_t seconds = static_cast<std::time_t>(date->timeIntervalSince1970());
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The error is looked at before the hits, so a failed search is never printed as an empty result.
// A search that simply finds nothing prints nothing, or [] with --json, and returns 0.
int searchIndex(const SpotlightArguments& args) {
    ns::ErrorPtr error;
    auto hits = svc::SearchableIndex::defaultSearchableIndex().search(ns::String(args.query), args.limit, &error);
    if (error) {
        // Two mistakes in the query get a wording of their own; for other codes the index's own
        // description is printed.
        switch (error->code()) {
        case svc::SearchableIndexErrorEmptyQuery: return fail("spotlight: empty query");
        case svc::SearchableIndexErrorQueryTooLong: return fail("spotlight: query longer than 4096 bytes");
        default: return fail("spotlight: " + error->localizedDescription().UTF8String());
        }
    }
    // JSON carries the strings as they are, since dump escapes them. The plain lines below pass
    // each field through shownName before joining them with tabs.
    if (args.json) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& hit : hits)
            out.push_back({{"id", hit.uniqueIdentifier.UTF8String()}, {"domain", hit.domainIdentifier.UTF8String()},
                           {"title", hit.title.UTF8String()}, {"description", hit.contentDescription.UTF8String()},
                           {"snippet", hit.snippet.UTF8String()}, {"modified", isoDate(hit.contentModificationDate)}});
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    for (const auto& hit : hits)
        std::cout << shownName(hit.uniqueIdentifier.UTF8String()) << "\t" << shownName(hit.title.UTF8String()) << "\t"
                  << shownName(hit.contentDescription.UTF8String()) << "\n";
    return 0;
}

// Handles every item in one pass, either collecting it for JSON or printing it directly. The array
// is printed once after the loop, so an empty index still gives a valid [].
int listIndex(const SpotlightArguments& args) {
    ns::ErrorPtr error;
    auto items = svc::SearchableIndex::defaultSearchableIndex().allItems(&error);
    if (error) return fail("spotlight: " + error->localizedDescription().UTF8String());
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : items) {
        // Title and description are optional, and a missing one is shown as an empty string. Of
        // the text and the thumbnail only their presence is told, not their content.
        const auto& set = item.attributeSet;
        if (args.json) {
            out.push_back({{"id", item.uniqueIdentifier.UTF8String()}, {"domain", item.domainIdentifier.UTF8String()},
                           {"title", set.title.value_or(u"").UTF8String()},
                           {"description", set.contentDescription.value_or(u"").UTF8String()},
                           {"hasText", set.textContent.has_value()}, {"hasThumbnail", set.thumbnailData.has_value()},
                           {"modified", isoDate(set.contentModificationDate)}});
        } else {
            std::cout << shownName(item.domainIdentifier.UTF8String()) << "\t" << shownName(item.uniqueIdentifier.UTF8String()) << "\t"
                      << shownName(set.title.value_or(u"").UTF8String()) << "\n";
        }
    }
    if (args.json) std::cout << out.dump(2) << "\n";
    return 0;
}

// Builds the activity with the item's identifier in its user info, hands it to the application and
// reports where that led. An item that was not taken up prints "overview" and returns 1.
int openItem(const SpotlightArguments& args, AppSession& app) {
    auto activity = std::make_shared<ui::UserActivity>(ui::cSearchableItemActionType);
    ns::Dictionary info;
    info.setObject_forKey(ns::String(args.identifier), ui::cSearchableItemActivityIdentifier);
    activity->setUserInfo(info);
    // Three states are needed: empty while no answer has come, then true or false. The wait below
    // ends on either answer, not just on true.
    std::optional<bool> handled;
    ui::ApplicationContinueUserActivity(activity, [&handled](bool answer) { handled = answer; });
    // Gives up after 10 seconds. The optional is then still empty, and value_or(false) further
    // down treats that like a refusal.
    ns::RunLoop::main().runUntil([&] { return handled.has_value(); }, 10.0);
    // Done for both outcomes, and before the page is described, so that printPage is given the
    // page reached after this call.
    app.settle();
    if (!handled.value_or(false)) {
        std::cout << "overview\n";
        return 1;
    }
    printPage(describeCurrentPage(app));
    return 0;
}

void registerSpotlightCommands(CLI::App& app, HostContext& context) {
    auto args = std::make_shared<SpotlightArguments>();
    auto* spotlight = app.add_subcommand("spotlight", "The system search's index of the app's items");
    spotlight->require_subcommand(1);
    auto* search = spotlight->add_subcommand("search", "Search the index as the system search does; ID, title and description per hit");
    search->add_option("QUERY", args->query, "Plain words; the last one also matches as a prefix")->required();
    // The parser refuses limits outside 1 to 1000, so searchIndex passes the number on without a
    // check of its own.
    search->add_option("--limit", args->limit, "Most hits to print (default 20)")->check(CLI::Range(1, 1000));
    search->add_flag("--json", args->json, "Print JSON");
    search->callback([&context, args] { context.action = [args] { return searchIndex(*args); }; });
    auto* list = spotlight->add_subcommand("list", "Every item of the index with its domain");
    list->add_flag("--json", args->json, "Print JSON");
    list->callback([&context, args] { context.action = [args] { return listIndex(*args); }; });
    auto* open = spotlight->add_subcommand("open", "Run the app once and continue the search result of ID; print its page");
    open->add_option("ID", args->identifier, "The item's id (see list)")->required();
    // This action keeps the context as well as the arguments, because the credentials are read
    // when it runs and not when the command line is parsed.
    open->callback([&context, args] {
        context.action = [&context, args] {
            return runApp(context.credentials, [args](AppSession& session) { return openItem(*args, session); });
        };
    });
}

// Makes the group known to the host under this name; registerSpotlightCommands has no other caller
// in the file.
CommandGroup spotlightCommandsGroup("spotlight", registerSpotlightCommands);

}  // namespace

}  // namespace velmora
