// "velmora keychain": the items of the app's keychain, never their secrets.
// "add" reads the secret from stdin, so it shows up in no process list.
#include "apps/velmora/Host.hpp"

#include "Platform/Security/Keychain.hpp"

#include <nlohmann/json.hpp>

#include <iostream>

namespace velmora {

namespace {

int list(bool json) {
    sec::KeychainRead read = sec::Keychain::defaultKeychain().allItems();
    // The error is checked before the items are used, so a failed read prints only the failure and
    // never passes for an empty keychain.
    if (read.error) return fail("keychain could not be read: " + read.error->localizedDescription().UTF8String());
    if (json) {
        // Starting from an explicit array makes an empty keychain print [] instead of null. The
        // ordered type keeps the keys as written: identifier, service, account.
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& item : read.items) {
            out.push_back({{"identifier", item.identifier}, {"service", item.service}, {"account", item.account}});
        }
        std::cout << out.dump() << "\n";
        return 0;
    }
    for (const auto& item : read.items) std::cout << item.identifier << "\t" << item.service << "\t" << item.account << "\n";
    return 0;
}

// Only the identifier is required on the command line. Without --service or --account those fields
// stay empty strings, and add passes them into the item that way.
struct AddOptions {
    std::string identifier;
    std::string service;
    std::string account;
};

int add(const AddOptions& options) {
    std::string line;
    std::getline(std::cin, line);
    sec::KeychainItem item{options.identifier, options.service, options.account, sec::SecretData(line)};
    std::fill(line.begin(), line.end(), '\0');
    // A non-null error means the store failed; null falls through to exit status 0. remove follows
    // the same convention.
    if (ns::ErrorPtr error = sec::Keychain::defaultKeychain().storeItem(item)) {
        return fail("keychain could not be changed: " + error->localizedDescription().UTF8String());
    }
    return 0;
}

int remove(const std::string& identifier) {
    if (ns::ErrorPtr error = sec::Keychain::defaultKeychain().deleteItemWithIdentifier(identifier)) {
        return fail("keychain could not be changed: " + error->localizedDescription().UTF8String());
    }
    return 0;
}

void registerKeychainCommands(CLI::App& app, HostContext& context) {
    auto* keychain = app.add_subcommand("keychain", "The app's keychain items (secrets are never shown)");
    keychain->require_subcommand(1);

    // CLI11 writes parsed values through references after this function has returned, and the
    // actions read them later still. Static storage keeps json, options and identifier alive for
    // both, and lets the inner lambdas capture nothing.
    static bool json = false;
    auto* ls = keychain->add_subcommand("ls", "List identifier, service and account of every item");
    ls->add_flag("--json", json, "Print [{\"identifier\",\"service\",\"account\"}]");
    // Parsing only puts the action into the context; the keychain is not touched until that action
    // is run. The context is captured by reference, so it must outlive parsing.
    ls->callback([&context] { context.action = [] { return list(json); }; });

    static AddOptions options;
    auto* addCommand = keychain->add_subcommand("add", "Store an item; its secret is the first line of stdin");
    addCommand->add_option("IDENTIFIER", options.identifier, "Item identifier")->required();
    addCommand->add_option("--service", options.service, "Service attribute");
    addCommand->add_option("--account", options.account, "Account attribute");
    addCommand->callback([&context] { context.action = [] { return add(options); }; });

    static std::string identifier;
    auto* rm = keychain->add_subcommand("rm", "Delete the item with that identifier");
    rm->add_option("IDENTIFIER", identifier, "Item identifier")->required();
    rm->callback([&context] { context.action = [] { return remove(identifier); }; });
}

// Constructed during static initialization, this object carries the group's name and its
// registration function; nothing here calls that function directly.
CommandGroup keychainCommandsGroup("keychain", registerKeychainCommands);

}  // namespace

}  // namespace velmora
