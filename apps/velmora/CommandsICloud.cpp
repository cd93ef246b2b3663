// "velmora icloud": signs the simulated cloud account of the home folder in
// or out (its container folder appears or goes away) and reports it.
#include "apps/velmora/Host.hpp"

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/UbiquityContainer.hpp"

#include <iostream>

namespace velmora {

namespace {

// Both the status subcommand and a successful signin or signout end here. Signed in means the
// container lookup gives a URL; a null one is reported as signed out.
int printStatus(bool json) {
    ns::URLPtr container = svc::UbiquityContainer::URLForUbiquityContainerIdentifier(std::nullopt);
    if (json) {
        std::cout << "{\"signedIn\": " << (container ? "true" : "false");
        // The path is the sandbox's own; quote marks and backslashes are escaped for JSON.
        if (container) {
            std::cout << ", \"container\": \"";
            for (char c : container->path().UTF8String()) {
                if (c == '"' || c == '\\') std::cout << '\\';
                std::cout << c;
            }
            std::cout << "\"";
        }
        // When signed out the object is just {"signedIn": false}, with no container key, so
        // readers must treat that key as optional.
        std::cout << "}\n";
    } else if (container) {
        std::cout << "signed in: " << container->path().UTF8String() << "\n";
    } else {
        std::cout << "signed out\n";
    }
    // Signed out is a normal answer and also returns 0; scripts have to read the output to tell
    // the two states apart.
    return 0;
}

void registerICloudCommands(CLI::App& app, HostContext& context) {
    auto* icloud = app.add_subcommand("icloud", "The simulated cloud account and its container in the home folder");
    icloud->require_subcommand(1);

    // Static because the parser writes the flag through a reference and the stored action reads it
    // after this function has returned.
    static bool json = false;
    auto* status = icloud->add_subcommand("status", "Tell whether an account is signed in and where its container is");
    status->add_flag("--json", json, "Print the status as JSON");
    status->callback([&context] { context.action = [] { return printStatus(json); }; });

    // signIn is captured by value since the loop variable is gone by the time a callback runs.
    for (bool signIn : {true, false}) {
        auto* command = icloud->add_subcommand(signIn ? "signin" : "signout",
                                               signIn ? "Sign the account in: the container folder is made"
                                                      : "Sign the account out: the container is removed with its files");
        command->callback([&context, signIn] {
            context.action = [signIn] {
                // A non-null error means the change failed, and its description becomes the
                // failure message.
                if (ns::ErrorPtr error = svc::UbiquityContainer::setAccountSignedIn(signIn))
                    return fail(error->localizedDescription().UTF8String());
                return printStatus(false);
            };
        });
    }
}

CommandGroup iCloudCommandsGroup("icloud", registerICloudCommands);

}  // namespace

}  // namespace velmora
