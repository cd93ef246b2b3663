// "velmora accounts …": the server accounts of the storage library (one per
// storage, as the app has them). Adding one runs the login's connection
// test; the password comes from stdin and is kept only in the keychain.
#include "apps/velmora/CloudStorages.hpp"
#include "apps/velmora/Host.hpp"

#include "Dockra/Providers/OwnCloud/DXOwnCloudConnectionTest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Net/RedirectPolicy.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <iostream>

namespace velmora {

namespace {

using DXConnectionCompletion = ns::Block<void(const ns::ErrorPtr& error)>;

struct AccountArguments {
    std::string type;
    std::string server;
    std::string user;
    std::string id;
    std::string caFile;
    bool json = false;
};

// The typed server as it may be shown: never a user part, query or fragment.
std::string shownServer(const std::string& typed) {
    ns::URLPtr url = typed.empty() ? nullptr : ns::URL::URLWithString(ns::String(typed));
    return url ? ns::redactedAddress(*url) : std::string();
}

// Runs a connection test to its end; 0, or the failure reported.
using ConnectionStart = std::function<void(DXConnectionCompletion)>;

int awaitConnection(const ConnectionStart& start) {
    bool done = false;
    ns::ErrorPtr failure;
    start([&](const ns::ErrorPtr& error) {
        failure = error;
        done = true;
    });
    ns::RunLoop::main().runUntil([&] { return done; }, 300.0);
    if (!done) return fail("the server did not answer");
    if (failure) return fail(ns::stringWithFormat("error %ld: %@", failure->code(), failure->localizedDescription()).UTF8String());
    return 0;
}

int addAccount(const AccountArguments& args) {
    if (ns::ErrorPtr refused = DXWebDAVConnectionTest::checkServerText(args.server)) {
        ns::URLPtr url = ns::URL::URLWithString(ns::String(args.server));
        if (url && (url->user() || url->password())) return fail("the server address carries a user name or password; give the user with --user");
        return fail(ns::stringWithFormat("error %ld: %@", refused->code(), refused->localizedDescription()).UTF8String());
    }
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) return fail("give the password on stdin (one line)");
    if (!password.empty() && password.back() == '\r') password.pop_back();

    initializeCloudLibrary(args.caFile);
    const sec::SecretData secret(password);
    if (args.type == "owncloud") {
        auto storage = ownCloudStorage();
        if (!storage) return fail("the ownCloud storage is not available");
        if (int status = awaitConnection([&](DXConnectionCompletion done) {
                DXOwnCloudConnectionTest::start(storage, args.server, args.user, secret, std::move(done));
            }))
            return status;
        std::cout << "owncloud: connected to " << storage->pBasePath().value_or("").UTF8String() << " (user " << args.user << ")\n";
        return 0;
    }
    auto storage = webDAVStorage();
    if (!storage) return fail("the WebDAV storage is not available");
    if (int status = awaitConnection([&](DXConnectionCompletion done) {
            DXWebDAVConnectionTest::start(storage, args.server, args.user, secret, std::move(done));
        }))
        return status;
    std::cout << "webdav: connected to " << storage->pWebDAVClient()->origin() << " (user " << args.user << ")\n";
    return 0;
}

int listAccounts(const AccountArguments& args) {
    initializeCloudLibrary(args.caFile);
    nlohmann::json rows = nlohmann::json::array();
    for (const char* id : {"webdav", "owncloud"}) {
        auto storage = serverStorage(id);
        if (!storage) continue;
        rows.push_back({{"id", id},
                        {"type", id},
                        {"server", shownServer(storage->fetchStoredHost())},
                        {"user", storage->fetchStoredUser()},
                        {"open", storage->isOpen()}});
    }
    if (args.json) {
        std::cout << rows.dump(2) << "\n";
        return 0;
    }
    for (const auto& row : rows) {
        auto field = [](const nlohmann::json& value) {
            std::string text = value.get<std::string>();
            return text.empty() ? std::string("-") : text;
        };
        std::cout << row["id"].get<std::string>() << " " << row["type"].get<std::string>() << " " << field(row["server"]) << " "
                  << field(row["user"]) << " " << (row["open"].get<bool>() ? "open" : "closed") << "\n";
    }
    return 0;
}

int removeAccount(const AccountArguments& args) {
    initializeCloudLibrary(args.caFile);
    auto storage = serverStorage(args.id);
    if (!storage) return fail("no account " + args.id + " (known: webdav, owncloud)");
    storage->close();
    std::cout << args.id << ": closed\n";
    return 0;
}

void registerAccountCommands(CLI::App& app, HostContext& context) {
    auto* accounts = app.add_subcommand("accounts", "Accounts of the server storages (one per storage)");
    accounts->require_subcommand(1);
    auto args = std::make_shared<AccountArguments>();

    auto* add = accounts->add_subcommand("add", "Test a server account and store it (password from stdin, one line)");
    add->add_option("TYPE", args->type, "The storage: webdav or owncloud")->required()->check(CLI::IsMember({"webdav", "owncloud"}));
    add->add_option("--server", args->server, "The server address, e.g. https://host/dav/ (owncloud: https://host:8443/cloud/)")
        ->required();
    add->add_option("--user", args->user, "The user name")->required();
    add->add_option("--cacert", args->caFile, "Trust the certificate authorities of this PEM file instead of the system's");
    add->callback([&context, args] { context.action = [args] { return addAccount(*args); }; });

    auto* list = accounts->add_subcommand("list", "List the accounts: ID TYPE SERVER USER open|closed (never a secret)");
    list->add_flag("--json", args->json, "Print JSON (keys id, type, server, user, open)");
    list->callback([&context, args] { context.action = [args] { return listAccounts(*args); }; });

    auto* remove = accounts->add_subcommand("remove", "Unlink an account (the storage's close)");
    remove->add_option("ID", args->id, "The account: webdav or owncloud")->required();
    remove->callback([&context, args] { context.action = [args] { return removeAccount(*args); }; });
}

CommandGroup group("accounts", registerAccountCommands);

}  // namespace

}  // namespace velmora
