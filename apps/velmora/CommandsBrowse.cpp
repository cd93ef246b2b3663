// "velmora browse [--storage TYPE] [PATH] [--script FILE|-]
// [--json]": the storage library's folder browser for one folder (a display
// path on the storage, "/" by default) in a navigation controller of the
// headless app. Once the folder is listed its rows are printed ("NAME", "NAME/"
// for folders; --json: one record a line), then the script's steps run (the
// driver's step language: tap-row, tap-item, fill, alert, wait …) and every
// notification the browser posts meanwhile is printed as one JSON line.
#include "App/CloudStorages.hpp"
#include "apps/velmora/EveryStorage.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/ScreenWindow.hpp"
#include "apps/velmora/SignInHandler.hpp"
#include "apps/velmora/StepFiles.hpp"
#include "apps/velmora/StorageOutcome.hpp"
#include "apps/velmora/StorageTypeNames.hpp"
#include "apps/velmora/WebBrowse.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/DXDisplayPathResolver.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXFavouritesViewController.hpp"
#include "Dockra/UI/DXRecentItemsViewController.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"
#include "Dockra/UI/DXFolderViewController.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/Window.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

// How long a listing or a step's storage work may take to answer.
constexpr double kAnswerSeconds = 300.0;

// Parsing fills one static instance of this, and the defaults here apply to whatever the command
// line leaves out. Most fields serve browseCommand; a web address as path, or a non-empty
// fallback, sends the run to the in-app browser instead.
struct BrowseOptions {
    std::string fallback;  // a web address: the in-app browser's fallback page
    std::string storage = "local";
    std::string path = "/";
    std::string script;
    std::string caFile;
    std::string list;  // favourites or recent: the library's list screen instead of a folder
    bool json = false;
};

// An absent text becomes "", so callers can put the result straight into a JSON record or a
// printed line without testing it first.
std::string utf8(const std::optional<ns::String>& text) { return text ? text->UTF8String() : std::string(); }

// The display path of an item (its name when the storage gives none).
std::string displayPath(const ns::ObjectPtr& object) {
    // A null pointer and an object that is not a DXItem both fail this cast and yield an empty
    // path.
    auto item = std::dynamic_pointer_cast<DXItem>(object);
    if (!item) return "";
    return utf8(item->pHumanRedablePath() ? item->pHumanRedablePath() : item->pName());
}

// One line per notification: its name and the file or folder it is about.
void printNotification(const ns::Notification& notification) {
    // One function serves all the folder browser's notifications: it tries each known key, and a
    // key that is missing or holds another type gives null and adds nothing. A notification with
    // none of them prints its name alone.
    nlohmann::json line{{"name", notification.name().UTF8String()}};
    const ns::Dictionary& info = notification.userInfo();
    for (const ns::String& key : {DXFolderViewControllerDidSelectFileNotificationKeyFile, DXDidRenameFileNotificationKeyNewFile,
                                  DXDidDeleteFileNotificationKeyFile}) {
        if (auto file = info.objectForKey(key).objectAs<DXFile>()) line["file"] = displayPath(file);
    }
    for (const ns::String& key : {DXFolderDoesNotExistNotificationKeyFolder, DXDidRenameFolderNotificationKeyNewFolder,
                                  DXDidDeleteFolderNotificationKeyFolder}) {
        if (auto folder = info.objectForKey(key).objectAs<DXFolder>()) line["folder"] = displayPath(folder);
    }
    // This comes after the folder loop on purpose of order: when the notification carries a folder
    // browser too, that screen's folder replaces a "folder" value set above.
    if (auto screen = info.objectForKey(DXNotificationKeyViewController).objectAs<DXFolderViewController>())
        line["folder"] = displayPath(screen->pFolder());
    // std::endl flushes, so a program reading the output through a pipe sees the event while later
    // steps are still running.
    std::cout << line.dump() << std::endl;
}

// Call this once the listing has finished. Row N of section 0 is paired with entry N of pChildren,
// so the two must have the same order and length.
void printRows(DXFolderViewController& screen, bool json) {
    auto table = screen.pTableView();
    auto kit = DXDockra::sharedKit();
    for (ns::Integer row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<DXFolderViewControllerCell>(table->displayRowAtIndexPath({0, row}));
        // Whether a row is a folder comes from the listed item, not from its cell; the texts and
        // marks come from the cell, as displayed.
        const ns::Id item = screen.pChildren()[static_cast<std::size_t>(row)];
        const bool folder = item.objectAs<DXFolder>() != nullptr;
        const std::string title = utf8(cell->textLabel()->text());
        if (!json) {
            std::cout << title << (folder ? "/" : "") << "\n";
            continue;
        }
        auto accessory = cell->pAccessoryView();
        // The cell's own accessory view can exist without being the one displayed. Its button and
        // image count only while it is attached; otherwise both flags are reported false whatever
        // their hidden state says.
        const bool shown = cell->accessoryView() == accessory;
        auto file = item.objectAs<DXFile>();
        // A folder row has a null file, so "selected" stops at the null test and is false without
        // asking the kit.
        nlohmann::json record{{"title", title},
                              {"detail", utf8(cell->detailTextLabel()->text())},
                              {"favourite", shown && !accessory->pFavouriteButton()->isHidden()},
                              {"disclosure", shown && !accessory->pDisclosureIndicatorImageView()->isHidden()},
                              {"selected", file != nullptr && kit->isFileSelected(file)}};
        std::cout << record.dump() << "\n";
    }
    std::cout.flush();
}

// The favourites or recent-item list: its rows ("NAME\tDETAIL"; --json:
// title, detail, folder), then the script's steps, with the lists' choices
// and cancels printed as JSON lines.
int browseLibraryList(const BrowseOptions& options, const ui::testing::StepScript& script) {
    // browseCommand branches here before its own initialization, so on either path the library is
    // set up once, ahead of the first screen.
    initializeLibraryWithEveryStorage(options.caFile);
    DXBrowserInterfaces::registerInterfaces();
    std::shared_ptr<DXLibraryListViewController> screen;
    // The --list check lets through just "favourites" and "recent", so the else branch means
    // "recent". Another list needs both a new branch here and a new name in that check.
    if (options.list == "favourites") screen = std::make_shared<DXFavouritesViewController>();
    else screen = std::make_shared<DXRecentItemsViewController>();
    auto shown = showScreenInWindow(screen);
    // The rows are counted right below, so the work the new screen has queued must run first.
    ns::RunLoop::main().runUntilIdle();
    auto table = screen->tableView();
    for (ns::Integer row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto cell = table->displayRowAtIndexPath({0, row});
        // Rows and records share their index. A record whose item is not a DXFolder gets no slash.
        const bool folder = DXLibraryListViewController::itemOfRecord(screen->records()[static_cast<std::size_t>(row)]).objectAs<DXFolder>() != nullptr;
        const std::string title = utf8(cell->textLabel()->text()), detail = utf8(cell->detailTextLabel()->text());
        // JSON takes the texts as they are, since dump() escapes tabs and line breaks. The plain
        // form separates its two columns with a tab and passes both texts through shownName.
        if (options.json) std::cout << nlohmann::json{{"title", title}, {"detail", detail}, {"folder", folder}}.dump() << "\n";
        else std::cout << shownName(title) << (folder ? "/" : "") << "\t" << shownName(detail) << "\n";
    }
    std::cout.flush();
    std::vector<ns::ObjectPtr> observers;
    auto& center = ns::NotificationCenter::defaultCenter();
    // The names of both lists are observed whichever one is on screen. Registration follows the
    // printed rows, so notifications posted while the list was loading do not appear.
    for (const ns::String& name : {DXRecentItemsViewControllerDidSelectFileNotification, DXRecentItemsViewControllerDidCancelNotification,
                                   DXFavouritesViewControllerDidSelectFavouriteItemNotification, DXFavouritesViewControllerDidCancelNotification}) {
        observers.push_back(center.addObserverForName_object_usingBlock(name, ns::Id(), [](const ns::Notification& notification) {
            nlohmann::json line{{"name", notification.name().UTF8String()}};
            // A notification without either record key, as a cancel may be, prints just its name.
            for (const ns::String& key : {DXRecentItemsViewControllerKeyRecentItem, DXFavouritesViewControllerKeyFavouriteItem}) {
                auto record = notification.userInfo().objectForKey(key).objectAs<cd::ManagedObject>();
                if (record) line["item"] = displayPath(DXLibraryListViewController::itemOfRecord(record).object());
            }
            std::cout << line.dump() << std::endl;
        }));
    }
    // The session is built on the driver, so the driver is declared first and destroyed last.
    ui::testing::Driver driver;
    ui::testing::StepSession session(driver);
    ns::ErrorPtr stepError;
    // The result is held back rather than returned at once: the observers have to go and the store
    // has to be saved after a failed step too. Rows deleted by step 1 thus stay deleted when step
    // 2 fails.
    const bool ran = script.runInSession(session, &stepError);
    for (auto& observer : observers) center.removeObserver(observer);
    // What the list removed is kept, as the app's next save would.
    if (auto context = DXDockra::sharedKit()->pManagedObjectContext()) NSManagedObjectContext_NYXAdditions::save(context);
    if (!ran) return fail(stepError->localizedDescription().UTF8String());
    return 0;
}

// Cheap checks come first: the storage name, then reading and parsing the script. A mistake in
// either ends the run before the library is initialized or a folder is looked up. The storage name
// is checked even with --list, which does not use it.
int browseCommand(const BrowseOptions& options) {
    // The storages by their short names, and the accounts' ("gdrive") too.
    auto named = options.storage == "gdrive" ? std::optional<DXStorageType>(DXStorageTypeGoogleDrive) : typeNamed(options.storage);
    if (!named)
        return fail("unknown storage " + options.storage +
                    " (local, webdav, owncloud, dropbox, box, googledrive, evernote, onedrive, icloud or icloud-drive)");
    std::string error;
    auto steps = readSteps(options.script, &error);
    if (!steps) return fail(error);
    registerSignInURLStep();
    // With "-" the script has already taken standard input, so sign-in redirects cannot be read
    // from there as well and must be handed over another way.
    installSignInHandler(options.script == "-" ? SignInRedirectInput::HandedURLsOnly : SignInRedirectInput::StandardInput);
    ns::ErrorPtr stepError;
    auto script = ui::testing::StepScript::read(*steps, &stepError);
    if (!script) return fail(stepError->localizedDescription().UTF8String());
    if (!options.list.empty()) return browseLibraryList(options, *script);

    // The app's own options: what its open panel hides (its data folders of
    // Documents among them) the browser hides too.
    initializeLibraryWithEveryStorage(options.caFile);
    const DXStorageType type = *named;

    // The resolver answers through a callback. This shared record carries its error and its done
    // flag to the wait below.
    auto outcome = std::make_shared<Outcome>();
    DXFolderPtr folder;
    DXDisplayPathResolver::resolve(type, ns::String(options.path),
                                   [outcome, &folder, &options](const ns::Id& item, const DXFolderPtr&, const ns::ErrorPtr& failure) {
                                       outcome->error = failure;
                                       folder = item.objectAs<DXFolder>();
                                       // A path can resolve to something other than a folder. For
                                       // "/notes.txt" the item may be a file: no failure is
                                       // reported, the cast gives null, and the run ends with "No
                                       // such folder: /notes.txt".
                                       if (!failure && !folder)
                                           outcome->error = NSError_Additions::dockraErrorWithCode_andMessage(
                                               DXErrorCodeFolderDoesNotExist, ns::String("No such folder: " + options.path));
                                       // Set last, so that whoever sees done finds the error and
                                       // the folder already filled in.
                                       outcome->done = true;
                                   });
    // A nonzero status becomes the command's own result, before a screen is created for the
    // folder.
    if (int status = await(outcome, kAnswerSeconds)) return status;

    auto screen = DXFolderViewController::initWithFolder_andStoryboard(folder, DXBrowserInterfaces::mainStoryboard());
    auto shown = showScreenInWindow(screen);
    auto& loop = ns::RunLoop::main();
    // The wait ends when the listing finishes or after 300 seconds. The test that follows tells
    // the two apart, and the listing's error is checked before the rows, so a failed listing
    // prints none.
    loop.runUntil([&] { return screen->isListingFinished(); }, kAnswerSeconds);
    if (!screen->isListingFinished()) return fail("the storage did not answer");
    if (auto failure = screen->lastListingError()) return failWith(failure);
    printRows(*screen, options.json);

    // Observing starts after the rows are out, so they precede the event lines, and what was
    // posted while the first folder loaded is not printed.
    std::vector<ns::ObjectPtr> observers;
    auto& center = ns::NotificationCenter::defaultCenter();
    // A notification missing from this list goes unprinted. A new one needs its name here and, if
    // it carries an item under a new key, that key in printNotification.
    for (const ns::String& name : {DXFolderViewControllerDidOpen, DXFolderViewControllerDidSelectFileNotification,
                                   DXFolderViewControllerDidUnselectFileNotification, DXFolderViewControllerDidCancelNotification,
                                   DXFolderViewControllerDidPressHomeButtonNotification, DXFolderDoesNotExistNotification,
                                   DXDidRenameFileNotification, DXDidRenameFolderNotification, DXDidDeleteFileNotification,
                                   DXDidDeleteFolderNotification})
        observers.push_back(center.addObserverForName_object_usingBlock(name, ns::Id(), printNotification));

    ui::testing::Driver driver;
    ui::testing::StepSession session(driver);
    const bool ran = script->runInSession(session, &stepError);
    // The observers are removed before the result is examined, so a failed script leaves none
    // behind either.
    for (auto& observer : observers) center.removeObserver(observer);
    if (!ran) return fail(stepError->localizedDescription().UTF8String());
    return 0;
}

void registerBrowseCommands(CLI::App& app, HostContext& context) {
    // Static because the parser keeps references to these fields and the action reads them after
    // this function has returned. That also lets the lambdas below use it without capturing it.
    static BrowseOptions options;
    auto* browse = app.add_subcommand("browse", "Browse a storage folder in the library's folder browser, with scripted taps");
    browse->add_option("PATH", options.path, "The folder: a display path on the storage (default /)");
    browse->add_option("--storage", options.storage,
                       "local (Documents, the default), webdav, owncloud, dropbox, box, googledrive, evernote, onedrive, icloud or icloud-drive (the root of its account; a closed one shows its sign-in)");
    browse->add_option("--script", options.script,
                       "Steps, one a line, from a file or - for stdin: tap-row NAME|#N, delete-row, tap-item NAME, fill TEXT, alert N, wait S");
    browse->add_option("--cacert", options.caFile, "webdav, owncloud: trust the certificate authorities of this PEM file");
    browse->add_option("--list", options.list, "favourites or recent: the library's list screen instead of a folder")
        ->check(CLI::IsMember({"favourites", "recent"}));
    browse->add_flag("--json", options.json, "Rows as JSON records (title, detail, favourite, disclosure, selected)");
    browse->add_option("--fallback", options.fallback, "URL: with an http(s) URL as PATH, the page the in-app browser shows when it does not answer");
    // Parsing merely stores the action in the context; the browsing starts when the host runs it,
    // with the options complete by then. The context is captured by reference and must outlive
    // both lambdas.
    browse->callback([&context] {
        context.action = [&context] {
            // A web address (or a fallback) opens the in-app browser instead of a storage folder.
            if (looksLikeWebAddress(options.path) || !options.fallback.empty())
                return browseWebCommand(options.path, options.fallback, options.json, context.credentials);
            return browseCommand(options);
        };
    });
}

// Constructing this object at program start hands over the registration function; nothing here
// calls it directly.
CommandGroup browseCommandsGroup("browse", registerBrowseCommands);

}  // namespace

}  // namespace velmora
