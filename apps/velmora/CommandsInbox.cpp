// "velmora inbox", "velmora url" and "velmora shortcut": what other apps and
// the Home screen hand to the app, delivered as the system would within one
// app run: a file placed in Documents/Inbox and opened by its file URL, a
// URL routed through the app delegate, and a Home-screen quick action.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Platform/UI/ShortcutItems.hpp"
#include "Shell/Services/VLNQuickActionController.hpp"
#include "Shell/Services/VLNXCallbackUrlController.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

namespace velmora {

namespace {

struct HandOverArguments {
    std::string target;  // FILE, URL or the action's name
    std::string from;
    bool json = false;
};

// The delayed handling of an action runs 1.0 s after the URL came in; a
// little more covers the turns around it.
constexpr double cActionWait = 3.0;

ns::Dictionary openOptions(const std::string& from) {
    ns::Dictionary options;
    if (!from.empty()) options.setObject_forKey(ns::Id(ns::String(from)), u"UIApplicationOpenURLOptionsSourceApplicationKey");
    return options;
}

int printOpenedPage(AppSession& app, bool json, bool taken) {
    app.settle();
    const auto alerts = alertsOnScreen();
    if (!taken || !alerts.empty()) {
        for (const auto& alert : alerts) std::cerr << "velmora: alert: " << alert << "\n";
        return fail("the file was not opened");
    }
    const PageReport page = describeCurrentPage(app);
    if (json) {
        nlohmann::json out = {{"page", page.index}, {"pages", page.pages}, {"kind", page.kind}, {"name", page.name},
                              {"storage", page.storage}, {"path", page.path}, {"styled", page.styled}, {"text", page.text}};
        std::cout << out.dump(2) << "\n";
    } else {
        printPage(page);
    }
    return 0;
}

// The system puts the file into Documents/Inbox (under a free name) and
// opens the app with its file URL. Only a file, or a package the app reads
// (NAME.rtfd holding TXT.rtf), is handed over, and only into an Inbox that
// is a folder of Documents: through a link there the copy would land
// wherever the link leads and stay there.
int handOverFile(const HandOverArguments& args, AppSession& app) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path source(args.target);
    const bool isFile = fs::is_regular_file(source, error);
    if (!isFile && !fs::is_directory(source, error)) return fail("no such file: " + args.target);
    if (!isFile) {
        std::string extension = source.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
        if (extension != ".rtfd" || !fs::is_regular_file(source / "TXT.rtf", error))
            return fail(args.target + " is a folder: only files and .rtfd packages (with TXT.rtf) are handed over");
    }
    const ns::String documents = ns::Sandbox::documentsPath();
    const fs::path inbox(documents.stringByAppendingPathComponent(u"Inbox").UTF8String());
    const auto inboxStatus = fs::symlink_status(inbox, error);
    if (fs::exists(inboxStatus) && !fs::is_directory(inboxStatus))
        return fail("Documents/Inbox is no folder of Documents (a link or a file): nothing is handed over");
    fs::create_directories(inbox, error);
    if (error) return fail("the file cannot be placed in Documents/Inbox: " + error.message());
    // A name taken by anything, a dangling link too, is not free.
    auto nameTaken = [](const fs::path& path) {
        std::error_code ignored;
        return fs::exists(fs::symlink_status(path, ignored));
    };
    fs::path placed = inbox / source.filename();
    for (int number = 1; nameTaken(placed); ++number)
        placed = inbox / (source.stem().string() + "-" + std::to_string(number) + source.extension().string());
    // A link handed over stands for the file it leads to, copied under the link's name.
    const fs::path contents = fs::canonical(source, error);
    if (error) return fail("no such file: " + args.target);
    ns::ErrorPtr copyError;
    if (!ns::FileManager::defaultManager().copyItemAtPath_toPath_error(ns::String(contents.string()), ns::String(placed.string()), &copyError))
        return fail("the file cannot be placed in Documents/Inbox: " + copyError->localizedDescription().UTF8String());
    auto url = ns::URL::fileURLWithPath(ns::String(placed.string()));
    const bool taken = app.delegate->application_openURL_options(ui::Application::sharedApplication(), url, openOptions(args.from));
    return printOpenedPage(app, args.json, taken);
}

// A service's sign-in page sends its redirect back to the app run that
// opened the page (`run`, `panel`, `accounts add`), whose sign-in waits for
// it. This run opened none, so the storage library finds no sign-in waiting
// and reads nothing from the address, though it takes it: that is a failed
// sign-in, not a handled URL.
constexpr const char* cNoSignInWaiting = "sign-in failed: no sign-in was under way in this run";

int routeURL(const HandOverArguments& args, AppSession& app) {
    auto url = ns::URL::URLWithString(ns::String(args.target));
    if (!url) return fail("not a URL: " + args.target);
    const bool signInRedirect = DXDockra::isLoginURL(url);
    // The calling app is installed: the system takes its callback addresses.
    const auto request = VLNXCallbackUrlRequest::read(*url);
    for (const auto& callback : {request.successURL, request.errorURL, request.cancelURL})
        if (callback && callback->scheme()) ui::OpenURLService::shared().addOpenableScheme(*callback->scheme());
    const std::size_t openedBefore = ui::OpenURLService::shared().openedURLs().size();

    bool finished = false;
    ns::ErrorPtr failure;
    auto token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNXCallbackUrlDidFinishNotification, {}, [&](const ns::Notification& note) {
            failure = note.userInfo().objectForKey(u"error").objectAs<ns::Error>();
            finished = true;
        });
    const bool taken = app.delegate->application_openURL_options(ui::Application::sharedApplication(), url, openOptions(args.from));
    if (taken) ns::RunLoop::main().runUntil([&] { return finished; }, cActionWait);
    app.settle();
    ns::NotificationCenter::defaultCenter().removeObserver(token);

    std::string result;
    if (signInRedirect) result = cNoSignInWaiting;
    else if (!taken) result = "declined";
    else if (!request.isXCallbackURL) result = alertsOnScreen().empty() ? "file opened" : "failed";
    else if (!finished) result = "waiting";
    else if (failure) result = "error " + std::to_string(failure->code()) + ": " + failure->localizedDescription().UTF8String();
    else result = "success";
    std::vector<std::string> opened;
    const auto& all = ui::OpenURLService::shared().openedURLs();
    for (std::size_t i = openedBefore; i < all.size(); ++i) opened.push_back(all[i].UTF8String());
    const bool ok = taken && (result == "success" || result == "file opened");
    if (args.json) {
        nlohmann::json out = {{"taken", taken}, {"result", result}, {"opened", opened}, {"alerts", alertsOnScreen()}};
        std::cout << out.dump(2) << "\n";
    } else {
        std::cout << (taken ? "taken" : "declined") << "\n" << "result: " << shownName(result) << "\n";
        for (const auto& each : opened) std::cout << "opened: " << each << "\n";
    }
    return ok ? 0 : 1;
}

ns::String shortcutType(const std::string& name) {
    if (name == "paste") return VLNQuickActionController::pasteClipboardType();
    if (name == "favourites") return VLNQuickActionController::favouritesType();
    if (name == "recent") return VLNQuickActionController::recentFilesType();
    return VLNQuickActionController::newDocumentType();
}

// What the action put up over the root (the open panel of favourites and
// recent), as `run`'s screen step names it: the shown controller's first
// child, else the controller.
std::vector<std::string> presentedOverRoot(AppSession& app) {
    std::vector<std::string> names;
    for (auto shown = app.root->presentedViewController(); shown; shown = shown->presentedViewController()) {
        auto children = shown->childViewControllers();
        names.push_back((children.empty() ? shown : children.front())->className().UTF8String());
    }
    return names;
}

int deliverShortcut(const HandOverArguments& args, AppSession& app) {
    auto& application = ui::Application::sharedApplication();
    const ui::ApplicationShortcutItem item{shortcutType(args.target), ns::String(args.target), std::nullopt, ns::String()};
    std::optional<bool> succeeded;
    ui::ShortcutItems::performShortcutItem(application, item, [&](bool ok) { succeeded = ok; });
    auto& loop = ns::RunLoop::main();
    loop.runUntil([&] { return application.applicationState() == ui::ApplicationState::Active; }, 10.0);
    auto quick = app.delegate->pQuickActionController();
    const bool scheduled = quick && (quick->pScheduledActionID() == item.type || quick->pHandlingInProgress() || succeeded);
    loop.runUntil([&] { return succeeded.has_value(); }, cActionWait);
    app.settle();
    const std::string outcome = !scheduled ? "dropped" : !succeeded ? "scheduled" : (*succeeded ? "ran" : "failed");
    const std::vector<std::string> finished = quick ? quick->pFinishedActions() : std::vector<std::string>{};
    const std::vector<std::string> presented = presentedOverRoot(app);
    if (args.json) {
        nlohmann::json out = {{"action", args.target}, {"type", item.type.UTF8String()}, {"outcome", outcome},
                              {"finished", finished}, {"presented", presented}};
        std::cout << out.dump(2) << "\n";
    } else {
        std::cout << outcome << ": " << item.type.UTF8String() << "\n";
        for (const auto& each : finished) std::cout << "finished: " << each << "\n";
        for (const auto& each : presented) std::cout << "presented: " << each << "\n";
        if (outcome == "ran" && app.root->pCurrentTextDocumentViewController()) printPage(describeCurrentPage(app));
    }
    return outcome == "ran" ? 0 : 1;
}

using HandOverRun = int (*)(const HandOverArguments&, AppSession&);

// A subcommand that runs the app once with its arguments.
CLI::App* addAppRunCommand(CLI::App& app, HostContext& context, const char* name, const char* help, HandOverArguments& args,
                           HandOverRun run) {
    auto* command = app.add_subcommand(name, help);
    command->add_flag("--json", args.json, "Print JSON");
    command->callback([&context, &args, run] {
        context.action = [&context, &args, run] {
            return runApp(context.credentials, [&args, run](AppSession& session) { return run(args, session); });
        };
    });
    return command;
}

void registerHandOverCommands(CLI::App& app, HostContext& context) {
    static HandOverArguments inboxArgs, urlArgs, shortcutArgs;
    auto* inbox = addAppRunCommand(app, context, "inbox", "Hand a file over as another app would and open it through Documents/Inbox",
                                   inboxArgs, handOverFile);
    inbox->add_option("FILE", inboxArgs.target, "FILE to hand over")->required();
    inbox->add_option("--from", inboxArgs.from, "The sending app's identifier");
    auto* url = addAppRunCommand(app, context, "url", "Route a URL through the app (x-callback-url actions, handed-over files)",
                                 urlArgs, routeURL);
    url->add_option("URL", urlArgs.target, "URL to open")->required();
    url->add_option("--from", urlArgs.from, "The sending app's identifier");
    auto* shortcut = addAppRunCommand(app, context, "shortcut", "Pick a Home-screen quick action", shortcutArgs, deliverShortcut);
    shortcut->add_option("ACTION", shortcutArgs.target, "new, paste, favourites or recent")
        ->required()
        ->check(CLI::IsMember({"new", "paste", "favourites", "recent"}));
}

CommandGroup handOverCommandsGroup("inbox", registerHandOverCommands);

}  // namespace

}  // namespace velmora
