// "velmora launch [--folders] [--json]": one app run on the home folder: the
// app starts as on a device (the first start shows the start page as page
// 0), then its pages are listed ("N: NAME (KIND)", the current one marked
// "*") and the current page is printed as "open" prints it. With --folders
// the version and the folders of the home come first, then "locked" when
// the app lock came up at the start.
#include "apps/velmora/AppRun.hpp"
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

struct LaunchOptions {
    bool folders = false;
    bool json = false;
};

int launch(const LaunchOptions& options, AppSession& app) {
    auto lock = VLNLockScreenController::getInstance();
    // The lock comes up 0.2 s after the start when it does.
    if (lock->isActivated()) ns::RunLoop::main().runUntil([&] { return lock->isLocked(); }, 0.5);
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
    const PageReport page = describeCurrentPage(app);
    if (options.json) {
        nlohmann::json out = {{"page", page.index}, {"pages", page.pages}, {"kind", page.kind}, {"name", page.name},
                              {"storage", page.storage}, {"path", page.path}, {"styled", page.styled},
                              {"text", page.text}, {"locked", lock->isLocked()}, {"alerts", alertsOnScreen()}};
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    printPageList(app);
    printPage(page);
    if (lock->isLocked()) std::cout << "locked\n";
    return 0;
}

void registerLaunchCommands(CLI::App& app, HostContext& context) {
    static LaunchOptions options;
    auto* command = app.add_subcommand("launch", "Run the app once on the home folder and show its pages and the current page");
    command->add_flag("--folders", options.folders, "Print the version and the home's folders instead");
    command->add_flag("--json", options.json, "Print the current page as JSON");
    command->callback([&context] {
        context.action = [&context] { return runApp(context.credentials, [](AppSession& session) { return launch(options, session); }); };
    });
}

CommandGroup group("launch", registerLaunchCommands);

}  // namespace

}  // namespace velmora
