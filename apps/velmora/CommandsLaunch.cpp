// "velmora launch": starts the app on its home folder and reports where its
// folders are.
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"

#include <iostream>

namespace velmora {

namespace {

void registerLaunchCommands(CLI::App& app, HostContext& context) {
    auto* launch = app.add_subcommand("launch", "Launch the app headless on the home folder and report its folders");
    launch->callback([&context] {
        context.action = [] {
            std::cout << "home: " << ns::Sandbox::home().UTF8String() << "\n"
                      << "documents: " << ns::Sandbox::documentsPath().UTF8String() << "\n"
                      << "library: " << ns::Sandbox::libraryPath().UTF8String() << "\n"
                      << "app group: " << ns::Sandbox::appGroupContainerPath().UTF8String() << "\n";
            return 0;
        };
    });
}

CommandGroup group("launch", registerLaunchCommands);

}  // namespace

}  // namespace velmora
