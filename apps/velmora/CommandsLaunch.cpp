// "velmora launch": starts the app on its home folder (settings, data set-up,
// storage library, the app lock) and reports its version and where its
// folders are, then "locked" when the app lock came up at the start.
#include "apps/velmora/AppStart.hpp"
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Shell/Lock/VLNLockActivation.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"

#include <iostream>

namespace velmora {

namespace {

void registerLaunchCommands(CLI::App& app, HostContext& context) {
    auto* launch = app.add_subcommand("launch", "Launch the app headless on the home folder and report its folders");
    launch->callback([&context] {
        context.action = [&context] {
            if (auto problem = startApp(context.credentials)) return fail(*problem);
            auto version = ns::UserDefaults::standardUserDefaults()->stringForKey(u"VLN_Settings_ActualVersion");
            std::cout << "version: " << version.value_or(ns::String()).UTF8String() << "\n";
            std::cout << "home: " << ns::Sandbox::home().UTF8String() << "\n"
                      << "documents: " << ns::Sandbox::documentsPath().UTF8String() << "\n"
                      << "library: " << ns::Sandbox::libraryPath().UTF8String() << "\n"
                      << "app group: " << ns::Sandbox::appGroupContainerPath().UTF8String() << "\n";
            startLock();
            auto lock = VLNLockScreenController::getInstance();
            VLNLockActivation::shared().applicationDidFinishLaunching();
            // The lock comes up 0.2 s after the start when it does.
            if (lock->isActivated()) ns::RunLoop::main().runUntil([&] { return lock->isLocked(); }, 0.5);
            if (lock->isLocked()) std::cout << "locked\n";
            return 0;
        };
    });
}

CommandGroup group("launch", registerLaunchCommands);

}  // namespace

}  // namespace velmora
