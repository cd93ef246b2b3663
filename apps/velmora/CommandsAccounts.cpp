// "velmora accounts …": the accounts of the storage library's cloud storages
// (one per storage, as the app has them). Adding a server account runs the
// login form (filled and submitted headlessly), whose connection test stores
// it; the password comes from stdin and is kept only in the keychain. A Dropbox account is signed in with a token from stdin or
// through the sign-in page (--oauth); its tokens too live only in the keychain.
#include "apps/velmora/BoxAccount.hpp"
#include "App/CloudStorages.hpp"
#include "apps/velmora/EvernoteAccount.hpp"
#include "apps/velmora/GoogleDriveAccount.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/ScreenWindow.hpp"
#include "apps/velmora/SignInHandler.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXServerLoginViewController.hpp"
#include "Platform/UI/Driver.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Net/RedirectPolicy.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <functional>
#include <iostream>
#include <iterator>

namespace velmora {

namespace {

// One instance is bound to the options of add, list and remove. TYPE chooses the branch in
// addAccount, ID names the storage for remove, and options that a branch does not use are ignored
// there.
struct AccountArguments {
    std::string type;
    std::string server;
    std::string user;
    std::string id;
    std::string caFile;
    std::string endpoint;  // dropbox: a compatible server for all its addresses
    bool tokenStdin = false;
    bool oauth = false;
    bool json = false;
};

// The typed server as it may be shown: never a user part, query or fragment.
std::string shownServer(const std::string& typed) {
    ns::URLPtr url = typed.empty() ? nullptr : ns::URL::URLWithString(ns::String(typed));
    return url ? ns::redactedAddress(*url) : std::string();
}

// The storage's login form, presented over a blank screen of the headless
// app and filled and submitted as a user would (the app's own road): false
// when no form could be shown; else the test's failure, or nil.
bool loginThroughForm(const std::shared_ptr<DXServerAccountStorage>& storage, const std::string& server, const std::string& user,
                      const std::string& password, ns::ErrorPtr* failure) {
    DXBrowserInterfaces::registerInterfaces();
    // The window is kept in a local until the function returns, because the login form is
    // presented over its blank screen.
    ScreenWindow shown = showScreenInWindow(std::make_shared<ui::ViewController>());
    auto& loop = ns::RunLoop::main();
    // Lets the blank screen finish appearing before the form is presented on it.
    loop.runUntilIdle();
    // The cast gives null when nothing was presented or when it is another kind of screen; the
    // caller then reports that the form is not available.
    auto form = std::dynamic_pointer_cast<DXServerLoginViewController>(storage->presentLoginForm());
    if (!form) return false;
    loop.runUntilIdle();
    ui::testing::Driver driver;
    // Editing the empty server field fills in the scheme; the typed address replaces it.
    auto serverField = form->pServerTextField();
    if (!driver.tap(serverField)) return false;
    while (serverField->text().length() > 0 && serverField->deleteBackward()) {
    }
    driver.typeText(serverField, ns::String(server));
    driver.typeText(form->pUserTextField(), ns::String(user));
    driver.typeText(form->pPasswordTextField(), ns::String(password));
    // This row submits the form, so all three fields have to be filled before it is tapped.
    if (!driver.tapRow(form->tableView(), {1, 0})) return false;
    // The connection test starts after a delay. Without moving the time forward, isTesting could
    // still be false and the wait below would end before the test had begun.
    driver.advanceBy(DXServerLoginViewController::cConnectDelay);
    loop.runUntil([&] { return !form->isTesting(); }, 300.0);
    // A test still running after 300 seconds counts as a failure. The result is still true,
    // because true means that the form was shown and says nothing about the login; callers have to
    // look at failure as well.
    if (form->isTesting()) {
        *failure = NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, u"the server did not answer");
        return true;
    }
    *failure = form->lastError();
    // Runs the work still queued after the test while the form and its window exist.
    loop.runUntilIdle();
    return true;
}

// Turns a library error into "error CODE: description" and returns the status of fail, for direct
// use in a return statement.
int failedWith(const ns::ErrorPtr& error) {
    return fail(ns::stringWithFormat("error %ld: %@", error->code(), error->localizedDescription()).UTF8String());
}

// The token from stdin: the token itself (one line), or a token answer
// {"access_token": …, "refresh_token": …, "account_id": …}.
int readDropboxToken(DXDropboxTokenAnswer& answer) {
    // Reads to the end of the input, so a JSON answer may span lines. The whitespace around it,
    // such as the newline that echo adds, is trimmed next.
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(text.begin());
    if (text.empty()) return fail("give the access token (or the token answer as JSON) on stdin");
    if (text.front() == '{') {
        // The parser fills answer itself, including a refresh token if the JSON has one.
        if (ns::ErrorPtr unreadable = DXDropboxJSON::parseTokenAnswer(text, answer)) return failedWith(unreadable);
        return 0;
    }
    if (text.find_first_of(" \t\r\n") != std::string::npos) return fail("the access token is one line without spaces");
    // A bare token sets just this field, so the refresh token that addDropboxAccount stores is
    // then empty.
    answer.accessToken = text;
    return 0;
}

int addDropboxAccount(const AccountArguments& args) {
    // The two flags must differ: this refuses both the command without either flag and the command
    // with both.
    if (args.tokenStdin == args.oauth) return fail("give one of --token-stdin and --oauth");
    initializeCloudLibrary(args.caFile, args.endpoint);
    auto storage = dropboxStorage();
    if (!storage) return fail("the Dropbox storage is not available");
    std::string accountId;
    if (args.tokenStdin) {
        DXDropboxTokenAnswer answer;
        if (int status = readDropboxToken(answer)) return status;
        // The token is checked with the service before anything is stored.
        bool done = false;
        ns::ErrorPtr failure;
        // Besides checking the token, this call yields the account id under which storeAccount
        // files the tokens, so it cannot be moved after the storing.
        storage->pClient()->fetchAccountIdForToken(sec::SecretData(answer.accessToken), [&](const std::string& id, const ns::ErrorPtr& error) {
            accountId = id;
            failure = error;
            done = true;
        });
        // The answer arrives through the main loop, so the loop has to be turned here; blocking in
        // another way would keep the callback from running.
        ns::RunLoop::main().runUntil([&] { return done; }, 300.0);
        if (!done) return fail("Dropbox did not answer");
        if (failure) return fail(failure->localizedDescription().UTF8String());
        // Reached only with a token that the service accepted. A failure to store is reported as
        // an error, and the "signed in" line is not printed.
        if (ns::ErrorPtr stored = storage->pClient()->storeAccount(accountId, sec::SecretData(answer.accessToken),
                                                                   sec::SecretData(answer.refreshToken))) {
            return failedWith(stored);
        }
    } else {
        installSignInHandler(SignInRedirectInput::StandardInput);
        ns::RunLoop::main().runUntilIdle();  // the storage's set-up runs first
        // Closes an account that is already linked, so that the open below goes through the
        // sign-in page and does not simply reuse it.
        storage->close();
        bool done = false;
        ns::ErrorPtr failure;
        storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr& error) {
            failure = error;
            done = true;
        });
        // Waits 60 seconds past the limit for abandoned sign-ins, so that an abandoned one can
        // still report its own failure before the general message is used.
        ns::RunLoop::main().runUntil([&] { return done; }, DXPendingSignIn::cAbandonAfterSeconds + 60.0);
        if (!done) return fail("the sign-in did not end");
        if (failure) return failedWith(failure);
        // The sign-in callback carries no account id, so it is taken from the client that is now
        // authorized; without such a client it stays empty.
        auto client = storage->pClient()->authorizedClient();
        accountId = client ? client->accountId() : std::string();
    }
    std::cout << "dropbox: signed in (" << accountId << ")\n";
    return 0;
}

int addAccount(const AccountArguments& args) {
    if (args.type == "dropbox") return addDropboxAccount(args);
    if (args.type == "gdrive") return addGoogleDriveAccount({args.endpoint, args.caFile, args.tokenStdin, args.oauth});
    // The braces fill BoxAccountArguments by position: endpoint, caFile, tokenStdin, oauth. Two
    // neighbouring strings and two neighbouring flags would swap without a compile error if the
    // fields were reordered.
    if (args.type == "box") return addBoxAccount({args.endpoint, args.caFile, args.tokenStdin, args.oauth});
    if (args.type == "evernote") return addEvernoteAccount({args.endpoint, args.caFile, args.tokenStdin, args.oauth});
    // The TYPE check lets "onedrive" through, so that the user gets this message and not a list of
    // valid types.
    if (args.type == "onedrive") return fail("OneDrive is retired");
    if (args.server.empty() || args.user.empty()) return fail("give the server with --server and the user with --user");
    // The address is checked before the password is read and before the library is started, so a
    // mistyped server costs no further input.
    if (ns::ErrorPtr refused = DXWebDAVConnectionTest::checkServerText(args.server)) {
        ns::URLPtr url = ns::URL::URLWithString(ns::String(args.server));
        if (url && (url->user() || url->password())) return fail("the server address carries a user name or password; give the user with --user");
        return fail(ns::stringWithFormat("error %ld: %@", refused->code(), refused->localizedDescription()).UTF8String());
    }
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) return fail("give the password on stdin (one line)");
    // getline removes the "\n" but leaves the "\r" of a Windows line ending; "secret\r" becomes
    // "secret".
    if (!password.empty() && password.back() == '\r') password.pop_back();

    initializeCloudLibrary(args.caFile);
    // The type doubles as the storage id here. TYPE is limited by the option's check and the other
    // types have returned above, which leaves "webdav" and "owncloud".
    auto storage = serverStorage(args.type);
    if (!storage) return fail("the " + args.type + " storage is not available");
    ns::ErrorPtr failure;
    // Two outcomes are kept apart: false means that no form could be filled in, while failure
    // holds the result of a connection test that did run.
    if (!loginThroughForm(storage, args.server, args.user, password, &failure)) return fail("the login form is not available");
    if (failure) return failedWith(failure);
    if (args.type == "owncloud") {
        std::cout << "owncloud: connected to " << storage->pBasePath().value_or("").UTF8String() << " (user " << args.user << ")\n";
    } else {
        std::cout << "webdav: connected to " << webDAVStorage()->pWebDAVClient()->origin() << " (user " << args.user << ")\n";
    }
    return 0;
}

int listAccounts(const AccountArguments& args) {
    initializeCloudLibrary(args.caFile);
    nlohmann::json rows = nlohmann::json::array();
    // A server storage gets a row even when no account is stored, provided the library offers it;
    // its empty server and user then print as "-".
    for (const char* id : {"webdav", "owncloud"}) {
        auto storage = serverStorage(id);
        if (!storage) continue;
        rows.push_back({{"id", id},
                        {"type", id},
                        {"server", shownServer(storage->fetchStoredHost())},
                        {"user", storage->fetchStoredUser()},
                        {"open", storage->isOpen()}});
    }
    if (auto dropbox = dropboxStorage()) {
        // The account id and the server, never a token.
        auto tokens = dropbox->pClient()->tokenStore().firstAccountTokens();
        // The server saved with the account's tokens takes precedence over the one in the client's
        // settings, so the row names the server that the account was stored with.
        const std::string server = tokens && !tokens->endpoint.empty() ? tokens->endpoint : dropbox->pClient()->settings().endpoints.api;
        // Without stored tokens the server and user are left empty, although a default API address
        // is known; showing it would suggest an account.
        rows.push_back({{"id", "dropbox"},
                        {"type", "dropbox"},
                        {"server", tokens ? shownServer(server) : std::string()},
                        {"user", tokens ? tokens->accountId : std::string()},
                        {"open", dropbox->isOpen()}});
    }
    if (googleDriveStorage()) {
        const GoogleDriveAccountRow drive = googleDriveAccountRow();
        rows.push_back({{"id", "gdrive"}, {"type", "gdrive"}, {"server", drive.stored ? shownServer(drive.server) : std::string()},
                        {"user", std::string()}, {"open", drive.open}});
    }
    // Box and Evernote build their own rows and return null when they have none to offer. Such a
    // null must not reach the array, because the text output below reads fields from each row.
    if (auto box = boxAccountRow(); !box.is_null()) rows.push_back(box);
    if (auto evernote = evernoteAccountRow(); !evernote.is_null()) rows.push_back(evernote);
    if (args.json) {
        std::cout << rows.dump(2) << "\n";
        return 0;
    }
    for (const auto& row : rows) {
        // Replaces empty text with "-" to keep five columns in every line. A Box storage without
        // an account prints "box box - - closed".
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
    // The ID option has no list of allowed values, so an unknown id is caught here by the null
    // result.
    auto storage = accountStorage(args.id);
    if (!storage) return fail("no account " + args.id + " (known: webdav, owncloud, dropbox, gdrive, box)");
    // Closing is what unlinks the account; no separate deletion follows.
    storage->close();
    std::cout << args.id << ": closed\n";
    return 0;
}

void registerAccountCommands(CLI::App& app, HostContext& context) {
    auto* accounts = app.add_subcommand("accounts", "Accounts of the server storages (one per storage)");
    accounts->require_subcommand(1);
    // The options write into this object during parsing and the actions read it later, after this
    // function has returned. The callbacks therefore hold the shared pointer by value.
    auto args = std::make_shared<AccountArguments>();

    auto* add = accounts->add_subcommand(
        "add", "Test a server account and store it (password from stdin, one line), or sign in to Dropbox, Google Drive or Box");
    add->add_option("TYPE", args->type, "The storage: webdav, owncloud, dropbox, gdrive or box")
        ->required()
        ->check(CLI::IsMember({"webdav", "owncloud", "dropbox", "gdrive", "box", "evernote", "onedrive"}));
    add->add_option("--server", args->server, "webdav, owncloud: the server address, e.g. https://host/dav/ (owncloud: https://host:8443/cloud/)");
    add->add_option("--user", args->user, "webdav, owncloud: the user name");
    add->add_option("--endpoint", args->endpoint,
                    "dropbox, gdrive, box: a compatible server for every address of the service (e.g. http://127.0.0.1:8080)");
    add->add_flag("--token-stdin", args->tokenStdin,
                  "dropbox: read the access token (or the token answer as JSON) from stdin; gdrive, box: the refresh token (or "
                  "the token answer as JSON)");
    add->add_flag("--oauth", args->oauth,
                  "dropbox, gdrive, box: sign in on the sign-in page: its address goes to stderr, the address it sends you to is read "
                  "from stdin");
    add->add_option("--cacert", args->caFile, "Trust the certificate authorities of this PEM file instead of the system's");
    // Parsing merely records the action in the context. The command's work, including reading
    // stdin, starts when the host runs that action.
    add->callback([&context, args] { context.action = [args] { return addAccount(*args); }; });

    auto* list = accounts->add_subcommand("list", "List the accounts: ID TYPE SERVER USER open|closed (never a secret)");
    list->add_flag("--json", args->json, "Print JSON (keys id, type, server, user, open)");
    list->callback([&context, args] { context.action = [args] { return listAccounts(*args); }; });

    auto* remove = accounts->add_subcommand("remove", "Unlink an account (the storage's close)");
    remove->add_option("ID", args->id, "The account: webdav, owncloud, dropbox, gdrive or box")->required();
    remove->callback([&context, args] { context.action = [args] { return removeAccount(*args); }; });
}

// Constructing this object at start-up hands the group's name and register function to the host;
// no call in this file refers to it.
CommandGroup accountCommandsGroup("accounts", registerAccountCommands);

}  // namespace

}  // namespace velmora
