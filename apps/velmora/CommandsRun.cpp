// "velmora run [SCRIPT|-]": one app run driven by steps of the driver's step
// language (type, select, key, menu, undo, tap, alert, setting, wait …) and
// the app's own: open PATH, close, back, screen, url URL, quit. "url -" takes
// the address from a line of stdin when the steps come from a file (the
// redirect a sign-in page sends the browser to). "#" starts a comment. A failing step prints "velmora: SCRIPT:LINE: message" and ends the
// run orderly (the store is saved), exit 1; so does a step that throws. While
// the app lock's screen is up only the lock screen can be tapped (its digits,
// delete, cancel), "screen" shows the lock alone, and "wait", "biometric"
// (the answer to the lock's biometric sheet) and "quit" work; every other
// step fails naming the lock. With a terminal on stdin and no
// script the session is interactive: a "velmora> " prompt, and errors do not
// end it. --device plays a phone (the default), a tablet or the phone edition
// on a tablet for the whole run.
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/DeviceOption.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/ShownText.hpp"
#include "apps/velmora/StepFiles.hpp"
#include "apps/velmora/ToolbarSteps.hpp"

#include "App/AppSteps.hpp"

#include "Accessory/Bar/VLNAccessorySteps.hpp"
#include "Dictionary/Prediction/VLNPredictionMenuSteps.hpp"
#include "Editor/Pages/VLNScrollbarSteps.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Editor/TextView/VLNTextViewSteps.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Services/Controllers/ActivitySheetSteps.hpp"
#include "Platform/Services/Controllers/ComposerSteps.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/UI/LocalAuthentication.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/View.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"

#include <unistd.h>

#include <iostream>
#include <sstream>

namespace velmora {

namespace {

using Answer = std::optional<ns::String>;
using ui::testing::StepScript;
using ui::testing::StepSession;
using ui::testing::StepVerb;

struct RunOptions {
    std::string script;
    std::string caFile;
    std::string device = "phone";
};

// The app run the app's verbs work on while a script runs.
AppSession* gApp = nullptr;
bool gQuit = false;

// Steps from a file leave stdin to whoever drives the run (a browser
// handing back a sign-in's redirect).
bool gInputFree = false;

// The next line of stdin, trimmed; nil when the steps come from there or it has ended.
std::optional<ns::String> lineOfInput() {
    std::string line;
    if (!gInputFree || !std::getline(std::cin, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return ns::String(line);
}

Answer needs(const ns::String& argument, const char* what) {
    if (argument.isEmpty()) return ns::String(what);
    return std::nullopt;
}

void registerAppVerbs() {
    StepScript::registerVerb(u"open", {[](const ns::String& argument) { return needs(argument, "open needs a path"); },
                                       [](StepSession&, const ns::String& argument) -> Answer {
                                           if (auto problem = openInApp(*gApp, argument.UTF8String(), offeredOpenMode(argument.UTF8String())))
                                               return ns::String(*problem);
                                           return std::nullopt;
                                       }});
    // The close button: the questions it may ask stay on screen for "tap LABEL".
    StepScript::registerVerb(u"close", {[](const ns::String&) -> Answer { return std::nullopt; },
                                        [](StepSession&, const ns::String&) -> Answer {
                                            auto page = gApp->root->currentPage();
                                            if (!page || page->pIsEmptyPage()) return ns::String(u"no page is open");
                                            gApp->root->deletePage_animated(page, true);
                                            return std::nullopt;
                                        }});
    StepScript::registerVerb(u"back", {[](const ns::String&) -> Answer { return std::nullopt; },
                                       [](StepSession& session, const ns::String&) -> Answer {
                                           if (session.driver().tapBackButton()) return std::nullopt;
                                           return ns::String(u"the visible screen has no back button");
                                       }});
    StepScript::registerVerb(u"screen", {[](const ns::String&) -> Answer { return std::nullopt; },
                                         [](StepSession& session, const ns::String&) -> Answer {
                                             if (auto screen = VLNLockScreenController::getInstance()->pLockScreenController()) {
                                                 // Nothing behind the lock is shown.
                                                 std::cout << "locked\n";
                                                 if (!screen->message().isEmpty()) std::cout << "lock: " << screen->message().UTF8String() << "\n";
                                                 if (ui::LocalAuthentication::isSheetUp()) std::cout << "lock: biometric sheet up\n";
                                                 std::cout << std::flush;
                                                 return std::nullopt;
                                             }
                                             std::cout << ns::noteKeysShownIn(session.driver().dumpHierarchy());
                                             for (const auto& alert : alertsOnScreen()) std::cout << "alert: " << alert << "\n";
                                             std::cout << std::flush;
                                             return std::nullopt;
                                         }});
    StepScript::registerVerb(u"url", {[](const ns::String& argument) { return needs(argument, "url needs a URL"); },
                                      [](StepSession&, const ns::String& argument) -> Answer {
                                          auto address = argument;
                                          if (argument == ns::String(u"-")) {
                                              auto line = lineOfInput();
                                              if (!line) return ns::String(u"url - reads the address from stdin: the steps came from there, or it has ended");
                                              address = *line;
                                          }
                                          auto url = ns::URL::URLWithString(address);
                                          if (!url) return ns::stringWithFormat("not a URL: %@", address);
                                          auto& application = ui::Application::sharedApplication();
                                          if (!gApp->delegate->application_openURL_options(application, url, {}))
                                              return ns::String(u"no part of the app takes this URL");
                                          return std::nullopt;
                                      }});
    StepScript::registerVerb(u"quit", {[](const ns::String&) -> Answer { return std::nullopt; },
                                       [](StepSession&, const ns::String&) -> Answer {
                                           gQuit = true;
                                           return std::nullopt;
                                       }});
}

// While a lock screen is up, the steps that cannot reach behind it: taps on
// the lock screen's own buttons, "screen" (which shows the lock alone),
// "wait", "biometric" and "quit". Anything else fails naming the lock.
Answer refusedByLock(StepSession& session, const ui::testing::Step& step) {
    auto screen = VLNLockScreenController::getInstance()->pLockScreenController();
    if (!screen) return std::nullopt;
    const ns::String refusal = u"the app is locked: enter the PIN on the lock screen first (tap its digits)";
    if (step.verb == u"wait" || step.verb == u"quit" || step.verb == u"screen" || step.verb == u"biometric") return std::nullopt;
    if (step.verb != u"tap") return refusal;
    auto view = session.driver().findViewByAccessibilityIdentifier(step.argument);
    if (!view) view = session.driver().findViewByAccessibilityLabel(step.argument);
    if (view && screen->isViewLoaded() && view->isDescendantOfView(screen->view().get())) return std::nullopt;
    return refusal;
}

// Runs one line of steps on the session; nil when fine, else the message with its line.
std::optional<std::string> runLine(StepSession& session, const std::string& line, ns::Integer number) {
    ns::ErrorPtr error;
    auto step = StepScript::read(line, &error);
    auto message = [&](const ns::ErrorPtr& e) {
        std::string text = e->localizedDescription().UTF8String();
        // "line 1: …" of the one-line read becomes the script's line.
        if (text.rfind("line 1: ", 0) == 0) text = text.substr(8);
        return std::to_string(number) + ": " + text;
    };
    if (!step) return message(error);
    for (const auto& each : step->steps()) {
        if (auto refusal = ui::testing::runStepGuarded([&] { return refusedByLock(session, each); }))
            return std::to_string(number) + ": " + refusal->UTF8String();
    }
    auto current = gApp->root->pCurrentTextDocumentViewController();
    session.setTextView(current ? current->pTextView : nullptr);
    if (!step->runInSession(session, &error)) return message(error);
    // What the step scheduled runs now; a throw there is this step's failure too.
    if (auto problem = ui::testing::runStepGuarded([] {
            gApp->settle();
            return Answer();
        }))
        return std::to_string(number) + ": " + problem->UTF8String();
    return std::nullopt;
}

int runScript(const RunOptions& options, AppSession& app) {
    gApp = &app;
    gQuit = false;
    // A lock that is due is in force from the start; its screen follows the
    // root a moment later, and the first step waits for it, so that the
    // lock screen's digits can be tapped.
    auto lock = VLNLockScreenController::getInstance();
    ns::RunLoop::main().runUntil(
        [&] {
            auto screen = lock->pLockScreenController();
            return !screen || screen->presentingViewController() != nullptr;
        },
        5.0);
    ui::testing::Driver driver;
    StepSession session(driver);
    // "save" then "wait 2": the page's quick save, as 2 s after the last change.
    session.setHook(u"save", []() -> Answer {
        auto page = gApp->root->pCurrentTextDocumentViewController();
        if (!page) return ns::String(u"the current page shows no editable text");
        page->scheduleQuickSave();
        return std::nullopt;
    });
    const bool interactive = (options.script.empty() || options.script == "-") && ::isatty(STDIN_FILENO);
    gInputFree = !options.script.empty() && options.script != "-";
    if (interactive) {
        std::string line;
        ns::Integer number = 0;
        std::cout << "velmora> " << std::flush;
        while (!gQuit && std::getline(std::cin, line)) {
            ++number;
            if (auto problem = runLine(session, line, number)) std::cerr << "velmora: -:" << *problem << "\n";
            if (!gQuit) std::cout << "velmora> " << std::flush;
        }
        return 0;
    }
    std::string error;
    auto bytes = readSteps(options.script.empty() ? "-" : options.script, &error);
    if (!bytes) return fail(error);
    const std::string name = options.script.empty() ? "-" : options.script;
    // Every line is checked before the first step runs.
    ns::ErrorPtr readError;
    if (!StepScript::read(*bytes, &readError)) {
        std::string text = readError->localizedDescription().UTF8String();
        if (text.rfind("line ", 0) == 0) text = text.substr(5);
        return fail(name + ":" + text);
    }
    std::istringstream lines(*bytes);
    std::string line;
    ns::Integer number = 0;
    while (!gQuit && std::getline(lines, line)) {
        ++number;
        if (auto problem = runLine(session, line, number)) return fail(name + ":" + *problem);
    }
    return 0;
}

void registerRunCommands(CLI::App& app, HostContext& context) {
    static RunOptions options;
    auto* run = app.add_subcommand("run", "Run the app once, driven by steps (open, tap, type, screen, setting, wait, quit …)");
    run->add_option("SCRIPT", options.script, "File of steps, or - for stdin (a terminal gives a prompt)");
    run->add_option("--cacert", options.caFile, "Server storages: trust the certificate authorities of this PEM file instead of the system's")
        ->check(CLI::ExistingFile);
    run->add_option("--device", options.device,
                    "The device the run plays: phone (375 x 667, the default), tablet (1024 x 1366) or phone-on-tablet (the phone "
                    "edition on a tablet)")
        ->check(CLI::IsMember(deviceNames()));
    run->callback([&context] {
        context.action = [&context] {
            // Before the app starts: the root lays itself out and chooses popovers by the device.
            if (auto profile = deviceProfileNamed(options.device)) ui::Device::setProfile(*profile);
            VLNTextViewSteps::registerStepVerbs();
            VLNAccessorySteps::registerStepVerbs(printShown);
            VLNPredictionMenuSteps::registerStepVerbs(printShown);
            AppSteps::registerStepVerbs(printShown);
            registerAppVerbs();
            svc::testing::registerActivitySheetStepVerbs();
            svc::testing::registerComposerStepVerbs([](const std::string& text) { std::cout << text << "\n" << std::flush; });
            VLNScrollbarSteps::registerStepVerbs(
                [] { return gApp ? std::dynamic_pointer_cast<VLNWebKitDocumentViewController>(gApp->root->pCurrentDocumentViewController()) : nullptr; },
                [](const std::string& text) { std::cout << text << "\n" << std::flush; });
            registerToolbarStepVerbs([] { return gApp ? gApp->root : nullptr; });
            AppRunManner manner;
            manner.caFile = options.caFile;
            manner.whileLocked = AppRunManner::WhileLocked::MeetsTheLock;
            return runApp(context.credentials, [](AppSession& session) { return runScript(options, session); }, manner);
        };
    });
}

CommandGroup runCommandsGroup("run", registerRunCommands);

}  // namespace

}  // namespace velmora
