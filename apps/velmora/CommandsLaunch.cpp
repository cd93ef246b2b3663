// "velmora launch [--folders] [--json]": one app run on the home folder: the
// app starts as on a device (the first start shows the start page as page
// 0); the announcement of a crash backup the last run left is printed first
// ("alert: TITLE: MESSAGE"; "announced" in JSON) and dismissed; then its pages are listed ("N: NAME (KIND)", the current one marked
// "*") and the current page is printed as "open" prints it. With --folders
// the version and the folders of the home come first, then "locked" when
// the app lock came up at the start. With the lock screen up nothing behind
// it is printed: no page list, no page, just "locked" (JSON: "locked" and
// "announced" alone).
#include "apps/velmora/AppCommand.hpp"
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

struct LaunchOptions {
    bool folders = false;
    bool json = false;
};

// The announcement of a backup the last run's crash left: printed once and
// dismissed, as the user's OK would.
std::vector<std::string> answerCrashAnnouncement() {
    std::vector<std::string> lines;
    for (const auto& shown : NYXAlertView::visibleAlertViews()) {
        auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown);
        if (!alert || alert->title() != ns::LocalizedString(u"VLN_LastSessionCrash_Title")) continue;
        lines.push_back(alert->title().value_or(ns::String()).UTF8String() + ": " + alert->message().value_or(ns::String()).UTF8String());
        alert->dismissWithClickedButtonIndex_animated(0, false);
    }
    return lines;
}

int launch(const LaunchOptions& options, AppSession& app) {
    auto lock = VLNLockScreenController::getInstance();
    const auto announced = answerCrashAnnouncement();
    if (!options.json)
        for (const auto& line : announced) std::cout << "alert: " << line << "\n";
    // A lock that is due is in force from the start; its screen follows the root.
    if (options.folders) {
        auto version = ns::UserDefaults::standardUserDefaults()->stringForKey(u"VLN_Settings_ActualVersion");
        std::cout << "version: " << version.value_or(ns::String()).UTF8String() << "\n";
        std::cout << "home: " << ns::Sandbox::home().UTF8String() << "\n"
                  << "documents: " << ns::Sandbox::documentsPath().UTF8String() << "\n"
                  << "library: " << ns::Sandbox::libraryPath().UTF8String() << "\n"
                  << "app group: " << ns::Sandbox::appGroupContainerPath().UTF8String() << "\n";
        if (lock->isLocked()) std::cout << "locked\n";
        return 0;
    }
    if (lock->isLocked()) {
        if (options.json) std::cout << nlohmann::json{{"locked", true}, {"announced", announced}}.dump(2) << "\n";
        else std::cout << "locked\n";
        return 0;
    }
    const PageReport page = describeCurrentPage(app);
    if (options.json) {
        nlohmann::json out = {{"page", page.index}, {"pages", page.pages}, {"kind", page.kind}, {"name", page.name},
                              {"storage", page.storage}, {"path", page.path}, {"styled", page.styled},
                              {"text", page.text}, {"locked", false}, {"alerts", alertsOnScreen()},
                              {"announced", announced}};
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    printPageList(app);
    printPage(page);
    return 0;
}

void registerLaunchCommands(CLI::App& app, HostContext& context) {
    static LaunchOptions options;
    auto* command = app.add_subcommand("launch", "Run the app once on the home folder and show its pages and the current page");
    command->add_flag("--folders", options.folders, "Print the version and the home's folders instead");
    command->add_flag("--json", options.json, "Print the current page as JSON");
    command->callback([&context] {
        context.action = [&context] {
            AppRunManner manner;
            manner.whileLocked = AppRunManner::WhileLocked::MeetsTheLock;
            return runApp(context.credentials, [](AppSession& session) { return launch(options, session); }, manner);
        };
    });
}

CommandGroup launchCommandsGroup("launch", registerLaunchCommands);

}  // namespace

}  // namespace velmora
