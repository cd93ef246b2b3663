// "velmora panel open|save": the storage library's open and save panels,
// presented as the app presents them and driven by a step script.
//   panel open [--initial storage|favourites|recent] [--download no] [--script FILE|-] [-o FILE] [--json]
//       prints the panel's result "FILE MODE CONTEXT BYTES" ("-" when no
//       bytes were downloaded; --json: storage, path, name, mode, context,
//       bytes); -o writes the bytes; a cancel prints "cancelled", exit 1.
//   panel save --name N --ext E --from FILE [--disabled TYPE,…] [--script FILE|-] [--json]
//       FILE's bytes are the content for every storage type; prints
//       "SAVED PATH BYTES" (--json: storage, path, name, bytes, overwritten)
//       or "cancelled", exit 1.
// Beyond the browser's steps, the scripts have tap-tool NAME (the panel's
// bottom toolbar), pick PATH and pick-cancel (the cloud drive's picker), and
// url ADDRESS (an address handed to the app: a sign-in's redirect).
// A closed storage shows its sign-in: the login form of a server storage;
// for the services that sign in in a browser the page's address on stderr,
// answered by a line of stdin (script from a file) or a url step.
// --endpoint SERVICE=URL (both panels, repeatable) sends a new sign-in to a
// compatible server instead of the service's own.
// Both run inside an app run: the app's root presents the panel over its
// pages, as it presents its own Open and Save As, and the command takes the
// panel's answer instead of the root.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/EveryStorage.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/SignInHandler.hpp"
#include "apps/velmora/StepFiles.hpp"
#include "apps/velmora/StorageTypeNames.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXDockra+Panels.hpp"
#include "Dockra/UI/DXPanelSteps.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Window.hpp"
#include "Platform/UI/StepScript.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

// How long a write or download still running when the script ends may take to answer.
constexpr double kAnswerSeconds = 300.0;
// Long enough for the panels' own pauses (0.3 s before a result).
constexpr double kSettleSeconds = 1.0;

struct PanelOptions {
    std::string initial = "storage";
    std::string download = "yes";
    std::string script;
    std::string output;
    std::string name;
    std::string extension = "txt";
    std::string from;
    std::string disabled;
    std::string caFile;
    std::vector<std::string> endpoints;
    bool json = false;
};

std::string utf8(const std::optional<ns::String>& text) { return text ? text->UTF8String() : std::string(); }

// The name without its enumeration's prefix: "DXOpenFileModeCopy" → "Copy".
std::string shortName(const ns::String& name, const char* prefix) {
    std::string text = name.UTF8String();
    return text.rfind(prefix, 0) == 0 ? text.substr(std::string(prefix).size()) : text;
}

// The panel presented by the app's root in a navigation controller of its own.
std::shared_ptr<ui::NavigationController> presentPanel(AppSession& app, const std::shared_ptr<ui::ViewController>& panel) {
    auto navigation = ui::NavigationController::initWithRootViewController(panel);
    bool presented = false;
    app.root->presentViewController_animated_completion(navigation, true, [&presented] { presented = true; });
    // The steps start on the panel's first screen, once it is up.
    auto& loop = ns::RunLoop::main();
    loop.runUntil([&] { return presented; }, kAnswerSeconds);
    loop.runUntilIdle();
    return navigation;
}

void dismissPanel(AppSession& app) {
    if (app.root->presentedViewController()) app.root->dismissViewControllerAnimated_completion(false, nullptr);
    app.settle();
}

std::optional<ui::testing::StepScript> readScript(const std::string& source, std::string* message) {
    DXPanelSteps::registerStepVerbs();
    registerSignInURLStep();
    auto steps = readSteps(source, message);
    if (!steps) return std::nullopt;
    ns::ErrorPtr error;
    auto script = ui::testing::StepScript::read(*steps, &error);
    if (!script) *message = error->localizedDescription().UTF8String();
    return script;
}

// Runs the steps, then lets the panel finish what they started; a message when a step failed.
// `busy`: the panel's own busy alert is up (a write or download under way),
// which is awaited as long as it runs. Anything else left on screen (an
// error alert, a sign-in page) waits for the user, who does not come in a
// scripted run: only the panel's pauses are awaited then.
std::optional<std::string> runScript(const ui::testing::StepScript& script, const std::function<bool()>& finished,
                                     const std::function<bool()>& busy) {
    ui::testing::Driver driver;
    ui::testing::StepSession session(driver);
    ns::ErrorPtr error;
    if (!script.runInSession(session, &error)) return error->localizedDescription().UTF8String();
    auto& loop = ns::RunLoop::main();
    loop.runUntil(finished, kSettleSeconds);
    while (!finished() && busy()) {
        if (!loop.runUntil([&] { return finished() || !busy(); }, kAnswerSeconds)) break;
        loop.runUntil(finished, kSettleSeconds);
    }
    return std::nullopt;
}

// "the panel is still open after the script", and what it leaves on screen.
std::string stillOpen() {
    std::string line = "the panel is still open after the script";
    for (const auto& alert : alertsOnScreen()) line += ", showing the alert \"" + alert + "\"";
    if (isSignInPageAwaitingRedirect()) line += ", its sign-in page waiting for the address it sends you to";
    return line;
}

struct OpenResult {
    bool finished = false;
    DXFilePtr file;
    std::optional<ns::Data> contents;
    ns::Integer mode = 0, context = 0;
};

// A sign-in page is answered on stdin unless the steps come from there.
void answerSignIns(const PanelOptions& options) {
    installSignInHandler(options.script == "-" ? SignInRedirectInput::HandedURLsOnly : SignInRedirectInput::StandardInput);
}

int openPanel(AppSession& app, const PanelOptions& options, const ui::testing::StepScript& script) {
    answerSignIns(options);
    auto panel = DXDockra_Panels::openFileViewController();
    panel->setPInitialViewControllerType(options.initial == "favourites" ? 1 : options.initial == "recent" ? 2 : 0);
    auto result = std::make_shared<OpenResult>();
    panel->setPCallback([result](DXOpenFileViewController&, const DXFilePtr& file, const std::optional<ns::Data>& contents,
                                 const ns::Dictionary& attributes) {
        *result = {true, file, contents, attributes.objectForKey(DXOpenFileAttributeKeyMode).integerValue(),
                   attributes.objectForKey(DXOpenFileAttributeKeyContext).integerValue()};
    });
    const bool download = options.download != "no";
    panel->setPShouldDownloadContentsCallback([download](const DXFilePtr&) { return download; });
    presentPanel(app, panel);
    auto failure = runScript(script, [result] { return result->finished; },
                             [panel] { return panel->pDownloadingFileProgressAlert() != nullptr; });
    const std::string open = result->finished ? std::string() : stillOpen();
    dismissPanel(app);
    if (failure) return fail(*failure);
    if (!result->finished) return fail(open);
    if (!result->file) {
        std::cout << "cancelled" << std::endl;
        return 1;
    }
    if (!options.output.empty() && result->contents) {
        ns::ErrorPtr error;
        if (!result->contents->writeToFile_options_error(ns::String(options.output), ns::DataWritingAtomic, &error))
            return fail(error->localizedDescription().UTF8String());
    }
    const std::string path = utf8(result->file->pHumanRedablePath() ? result->file->pHumanRedablePath() : result->file->pName());
    const std::string mode = shortName(NSStringFromDXOpenFileMode(result->mode), "DXOpenFileMode");
    const std::string context = shortName(NSStringFromDXOpenFileContext(result->context), "DXOpenFileContext");
    if (options.json) {
        nlohmann::json record{{"storage", nameOfType(result->file->pStorageType().value_or(ns::String()))},
                              {"path", path},
                              {"name", utf8(result->file->pName())},
                              {"mode", mode},
                              {"context", context},
                              {"bytes", result->contents ? nlohmann::json(result->contents->length()) : nlohmann::json()}};
        std::cout << record.dump() << std::endl;
    } else {
        std::cout << shownName(path) << " " << mode << " " << context << " "
                  << (result->contents ? std::to_string(result->contents->length()) : std::string("-")) << std::endl;
    }
    return 0;
}

struct SaveResult {
    bool finished = false;
    bool overwritten = false;
    DXFilePtr file;
};

int savePanel(AppSession& app, const PanelOptions& options, const ui::testing::StepScript& script) {
    answerSignIns(options);
    ns::ErrorPtr error;
    auto contents = ns::Data::dataWithContentsOfFile_error(ns::String(options.from), &error);
    if (!contents) return fail(error->localizedDescription().UTF8String());
    ns::Array disabled;
    for (const std::string& name : splitList(options.disabled)) {
        auto type = typeNamed(name);
        if (!type) return fail("unknown storage type " + name);
        disabled.push_back(ns::Id(*type));
    }
    auto panel = DXDockra_Panels::saveFileViewController();
    panel->setPFileName(ns::String(options.name));
    panel->setPExtension(ns::String(options.extension));
    panel->setPDisabledStorages(disabled);
    panel->setPContentProvider([contents](const DXStorageType&) { return contents; });
    auto result = std::make_shared<SaveResult>();
    panel->setPCallback([result](DXSaveFileViewController&, const DXFilePtr& file) {
        result->finished = true;
        result->file = file;
    });
    auto& center = ns::NotificationCenter::defaultCenter();
    auto overwrite = center.addObserverForName_object_usingBlock(DXDidOverwriteFileNotification, ns::Id(panel),
                                                                 [result](const ns::Notification&) { result->overwritten = true; });
    presentPanel(app, panel);
    auto failure = runScript(script, [result] { return result->finished; },
                             [panel] { return panel->pSavingFileAlertView() != nullptr; });
    center.removeObserver(overwrite);
    const std::string open = result->finished ? std::string() : stillOpen();
    dismissPanel(app);
    if (failure) return fail(*failure);
    if (!result->finished) return fail(open);
    if (!result->file) {
        std::cout << "cancelled" << std::endl;
        return 1;
    }
    const std::string path = utf8(result->file->pHumanRedablePath() ? result->file->pHumanRedablePath() : result->file->pName());
    if (options.json) {
        nlohmann::json record{{"storage", nameOfType(result->file->pStorageType().value_or(ns::String()))},
                              {"path", path},
                              {"name", utf8(result->file->pName())},
                              {"bytes", contents->length()},
                              {"overwritten", result->overwritten}};
        std::cout << record.dump() << std::endl;
    } else {
        std::cout << "SAVED " << shownName(path) << " " << contents->length() << std::endl;
    }
    return 0;
}

// The panel inside one app run; a bad script is refused before the app starts.
int runPanel(const PanelOptions& options, const std::string& credentials,
             int (*panel)(AppSession&, const PanelOptions&, const ui::testing::StepScript&)) {
    std::string message;
    auto script = readScript(options.script, &message);
    if (!script) return fail(message);
    // The run's storages trust the arguments' authorities, and new sign-ins go to their servers.
    auto endpoints = serviceEndpointOptions(options.endpoints, &message);
    if (!endpoints) return fail(message);
    AppRunManner manner;
    manner.caFile = options.caFile;
    manner.storageOptions = *endpoints;
    // The panel's work is done when it answers: the app then quits in the foreground.
    manner.ending = AppRunManner::Ending::StaysInForeground;
    return runApp(credentials, [&](AppSession& app) { return panel(app, options, *script); }, manner);
}

void registerPanelCommands(CLI::App& app, HostContext& context) {
    static PanelOptions options;
    auto* panel = app.add_subcommand("panel", "The library's open and save panels, driven by a step script");
    panel->require_subcommand(1);
    auto* open = panel->add_subcommand("open", "Open a file through the open panel and print the result");
    open->add_option("--initial", options.initial, "The first screen: storage (default), favourites or recent")
        ->check(CLI::IsMember({"storage", "favourites", "recent"}));
    open->add_option("--download", options.download, "no: the app declines every download question")
        ->check(CLI::IsMember({"yes", "no"}));
    open->add_option("--script", options.script,
                     "Steps from a file or - for stdin: the browser's (tap-row, tap-item, alert, fill, wait …), tap-tool NAME, pick PATH, pick-cancel, url ADDRESS");
    open->add_option("-o", options.output, "Write the downloaded bytes to this file");
    open->add_option("--cacert", options.caFile, "Trust the certificate authorities of this PEM file (server storages)");
    open->add_option("--endpoint", options.endpoints,
                     "SERVICE=URL: a new sign-in to dropbox, box, googledrive or evernote goes to this compatible server");
    open->add_flag("--json", options.json, "The result as one JSON record");
    open->callback([&context] { context.action = [&context] { return runPanel(options, context.credentials, openPanel); }; });

    auto* save = panel->add_subcommand("save", "Save a file's bytes through the save panel and print where they went");
    save->add_option("--name", options.name, "The proposed name, without its extension")->required();
    save->add_option("--ext", options.extension, "The extension to add, without the dot")->required();
    save->add_option("--from", options.from, "The file whose bytes are saved")->required();
    save->add_option("--disabled", options.disabled, "Storages that cannot be chosen, comma-separated (local, webdav …)");
    save->add_option("--script", options.script, "Steps from a file or - for stdin (as for open)");
    save->add_option("--cacert", options.caFile, "Trust the certificate authorities of this PEM file (server storages)");
    save->add_option("--endpoint", options.endpoints,
                     "SERVICE=URL: a new sign-in to dropbox, box, googledrive or evernote goes to this compatible server");
    save->add_flag("--json", options.json, "The result as one JSON record");
    save->callback([&context] { context.action = [&context] { return runPanel(options, context.credentials, savePanel); }; });
}

CommandGroup panelCommandsGroup("panel", registerPanelCommands);

}  // namespace

}  // namespace velmora
