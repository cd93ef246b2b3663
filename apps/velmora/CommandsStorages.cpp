// "velmora storages": the storage list of the panels, as a user sees it.
//   storages [--disabled TYPE,…] [--json]   one row per storage, in the list's
//       order: "NAME TYPE open|closed|disabled DETAIL" (--json: keys type,
//       name, open, enabled, detail); the local storage first, then the cloud
//       storages, open ones first.
//   storages help TYPE [--languages de-AT,en-US] [--json]   the main and
//       fallback address of the storage's help page, as its info button posts them.
#include "App/CloudStorages.hpp"
#include "apps/velmora/EveryStorage.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/ScreenWindow.hpp"
#include "apps/velmora/StorageTypeNames.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXStorageViewController.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Text/Locale.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <sstream>

namespace velmora {

namespace {

// One instance serves both commands: `storages` reads disabled, `help` reads type and languages,
// and both read caFile and json. Because it is shared, a --cacert given before `help` still
// reaches showHelpPage.
struct StoragesOptions {
    std::string type;
    std::string languages;
    std::string disabled;
    std::string caFile;
    bool json = false;
};

// An absent text and an empty one both come out as "", which listStorages relies on to leave the
// detail column off.
std::string utf8(const std::optional<ns::String>& text) { return text ? text->UTF8String() : std::string(); }

// The storage list, shown and appeared, as the panels make it.
std::shared_ptr<DXStorageViewController> showStorageList(const ns::Array& disabled, ScreenWindow& shown) {
    DXBrowserInterfaces::registerInterfaces();
    auto list = DXStorageViewController::initWithStyle();
    // Set before the screen is shown, so the rows are already made with the disabled types known.
    list->setPDisabledStorages(disabled);
    // The window goes to the caller's variable, so it outlives this function. Both callers keep it
    // until they have finished with the list.
    shown = showScreenInWindow(list);
    // The cloud account's row waits for the container lookup, which runs on
    // a worker: the list is read once its answer has reached the main queue.
    auto& loop = ns::RunLoop::main();
    loop.runUntil([&loop] { return loop.backgroundWork() == 0; }, 60.0);
    // A background count of zero says that the worker is done, not that its answer has been
    // handled. This handles what is still queued on the main loop before the caller reads rows.
    loop.runUntilIdle();
    return list;
}

// Collects the rows as JSON first and prints from that array in either format, so the text and
// --json agree on the rows and their order.
int listStorages(const StoragesOptions& options) {
    initializeLibraryWithEveryStorage(options.caFile);
    ns::Array disabled;
    for (const std::string& name : splitList(options.disabled)) {
        auto type = typeNamed(name);
        // One unknown name ends the command before a screen is made: with "dropbox,foo", dropbox
        // is added, foo fails, and no row is printed.
        if (!type) return fail("unknown storage type " + name);
        disabled.push_back(ns::Id(*type));
    }
    // Declared in this scope so that the window lasts while the table and its cells are read
    // below.
    ScreenWindow shown;
    auto list = showStorageList(disabled, shown);
    auto table = list->tableView();
    nlohmann::json rows = nlohmann::json::array();
    // Sections 1 and 2 are read and section 0 is left out. Nothing is sorted here: the order of
    // the output is the table's own.
    for (ns::Integer section = 1; section < 3; ++section) {
        for (ns::Integer row = 0; row < table->numberOfRowsInSection(section); ++row) {
            auto cell = std::dynamic_pointer_cast<DXStorageViewControllerCell>(table->displayRowAtIndexPath({section, row}));
            auto type = list->storageTypeForIndexPath({section, row});
            // A row with another kind of cell, or without a storage type, gives no output. The
            // test also guards the uses of cell and *type below.
            if (!cell || !type) continue;
            rows.push_back({{"type", nameOfType(*type)},
                            {"name", utf8(cell->textLabel()->text())},
                            {"open", list->isStorageOpen(*type)},
                            {"enabled", cell->pSelectable()},
                            {"detail", utf8(cell->detailTextLabel()->text())}});
        }
    }
    // nlohmann::json sorts the keys of an object, so they print as detail, enabled, name, open,
    // type, whatever the order in which they were added.
    if (options.json) {
        std::cout << rows.dump(2) << "\n";
        return 0;
    }
    for (const auto& row : rows) {
        // Disabled is tested first: a storage that is open but cannot be selected prints
        // "disabled". The JSON form keeps the two facts apart as open and enabled.
        const char* state = !row["enabled"].get<bool>() ? "disabled" : row["open"].get<bool>() ? "open" : "closed";
        std::string line = row["name"].get<std::string>() + " " + row["type"].get<std::string>() + " " + state;
        // Added only when there is a detail, so a row without one ends at its state, with no
        // trailing blank.
        if (!row["detail"].get<std::string>().empty()) line += " " + row["detail"].get<std::string>();
        std::cout << line << "\n";
    }
    return 0;
}

// Plays the info button without opening a page: it listens for the notification that the list
// posts, takes the two addresses from it and prints them.
int showHelpPage(const StoragesOptions& options) {
    auto type = typeNamed(options.type);
    if (!type) return fail("unknown storage type " + options.type);
    // Set before the library starts and the list is made, so both run under these languages.
    // Without the option the preferred languages stay as they are.
    if (!options.languages.empty()) {
        std::vector<ns::String> languages;
        for (const std::string& language : splitList(options.languages)) languages.emplace_back(language);
        ns::Locale::setPreferredLanguages(languages);
    }
    initializeLibraryWithEveryStorage(options.caFile);
    ScreenWindow shown;
    auto list = showStorageList({}, shown);
    std::string main, fallback;
    // Registered before the tap, and for notifications posted by this list alone. The block writes
    // to main and fallback by reference, so it must not outlive them.
    auto observer = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        DXOpenURLInWebViewNotification, ns::Id(list), [&](const ns::Notification& notification) {
            // A missing URL becomes an empty string, which the check on main below turns into an
            // error.
            auto address = [&](const char16_t* key) {
                auto url = notification.userInfo().objectForKey(ns::String(key)).objectAs<ns::URL>();
                return url ? utf8(url->absoluteString()) : std::string();
            };
            main = address(u"mainURL");
            fallback = address(u"fallbackURL");
        });
    // The notification has to arrive during this call: the observer is removed on the next line,
    // and the addresses are read straight after.
    list->handleInfoButtonTapForStorageType(*type);
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
    // Only the main address is required. With an empty fallback the command still succeeds and
    // prints an empty second line, or "" in JSON.
    if (main.empty()) return fail("no help page for " + options.type);
    if (options.json) std::cout << nlohmann::json{{"main", main}, {"fallback", fallback}}.dump() << "\n";
    else std::cout << main << "\n" << fallback << "\n";
    return 0;
}

// The callbacks only choose context.action. The work itself starts when that action is called,
// after the options have been filled in.
void registerStoragesCommands(CLI::App& app, HostContext& context) {
    // The parser writes into these fields after this function has returned, so the callbacks share
    // ownership to keep them alive.
    auto options = std::make_shared<StoragesOptions>();
    auto* storages = app.add_subcommand("storages", "The storage list of the open and save panels: NAME TYPE open|closed|disabled DETAIL");
    storages->add_option("--disabled", options->disabled, "Storage types shown greyed, comma-separated (as the save panel hands them)");
    storages->add_option("--cacert", options->caFile, "Trust the certificate authorities of this PEM file instead of the system's");
    storages->add_flag("--json", options->json, "Print JSON (keys type, name, open, enabled, detail)");
    // CLI11 runs this callback for `storages help` too. The check for a parsed subcommand keeps
    // the list from taking the place of the help action.
    storages->callback([&context, options, storages] {
        if (storages->get_subcommands().empty()) context.action = [options] { return listStorages(*options); };
    });

    auto* help = storages->add_subcommand("help", "The help page a storage's info button opens: main and fallback address");
    help->add_option("TYPE", options->type, "local, webdav, owncloud, dropbox, box, icloud, icloud-drive, evernote, googledrive, onedrive")
        ->required();
    help->add_option("--languages", options->languages, "The preferred languages, most preferred first (de-AT,en-US)");
    help->add_flag("--json", options->json, "Print {\"main\", \"fallback\"}");
    help->callback([&context, options] { context.action = [options] { return showHelpPage(*options); }; });
}

// Nothing here calls registerStoragesCommands by name: constructing this object hands the function
// over together with the group's name.
CommandGroup storagesCommandsGroup("storages", registerStoragesCommands);

}  // namespace

}  // namespace velmora
