// Signing in to the note service from the command line.
#include "apps/velmora/EvernoteAccount.hpp"

#include "App/CloudStorages.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/SignInHandler.hpp"

#include "Dockra/Core/DXDockra.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Net/RedirectPolicy.hpp"

#include <cctype>
#include <iostream>

namespace velmora {

namespace {

// The limit for both ways of signing in: 15 * 60.0 is 900 seconds.
constexpr double kSignInSeconds = 15 * 60.0;

int failedWith(const ns::ErrorPtr& error) {
    return fail(ns::stringWithFormat("error %ld: %@", error->code(), error->localizedDescription()).UTF8String());
}

}  // namespace

int addEvernoteAccount(const EvernoteAccountArguments& args) {
    // Equal flags mean that neither or both were given, so one comparison refuses both cases.
    if (args.tokenStdin == args.oauth) return fail("give one of --token-stdin and --oauth");
    if (args.endpoint.empty()) return fail("give the service's address with --endpoint");
    std::string token;
    if (args.tokenStdin) {
        // Only the first line is read. Blanks at its end are dropped, so a line ending in \r\n
        // still gives the bare token, while a space or tab left anywhere else refuses it. All this
        // comes before the library is set up, so a mistyped token does not touch the storage.
        std::getline(std::cin, token);
        while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) token.pop_back();
        if (token.empty()) return fail("give the auth token on stdin (one line)");
        if (token.find_first_of(" \t") != std::string::npos) return fail("the auth token is one line without spaces");
    }
    ns::Dictionary options;
    options.setObject_forKey(ns::Id(ns::String(args.endpoint)), DXDockraOptionsKeyEvernoteSessionHost);
    initializeCloudLibrary(args.caFile, {}, options);
    auto storage = evernoteStorage();
    if (!storage) return fail("the Evernote storage is not available");
    storage->close();
    bool done = false;
    // Both ways of signing in report through the same two variables: a null failure together with
    // done set means success.
    ns::ErrorPtr failure;
    if (args.tokenStdin) {
        storage->session()->authenticateWithToken(sec::SecretData(token), [&](ns::ErrorPtr error) {
            failure = error;
            done = true;
        });
    } else {
        installSignInHandler(SignInRedirectInput::StandardInput);
        storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr& error) {
            failure = error;
            done = true;
        });
    }
    // The callbacks get their turn while the main run loop runs here; the wait ends once done is
    // set or the time is up.
    ns::RunLoop::main().runUntil([&] { return done; }, kSignInSeconds);
    if (!done) return fail("the sign-in did not end");
    if (failure) {
        storage->close();
        return failedWith(failure);
    }
    std::cout << "evernote: signed in\n";
    return 0;
}

nlohmann::json evernoteAccountRow() {
    auto storage = evernoteStorage();
    // A missing storage gives JSON null instead of a row, which the caller has to tell apart.
    if (!storage) return nullptr;
    std::string server;
    // The server stays an empty string when there is no note store or its address does not parse
    // as a URL.
    if (auto store = storage->session()->createNoteStore()) {
        ns::URLPtr url = ns::URL::URLWithString(ns::String(store->url()));
        server = url ? ns::redactedAddress(*url) : std::string();
    }
    return {{"id", "evernote"}, {"type", "evernote"}, {"server", server}, {"user", ""}, {"open", storage->isOpen()}};
}

}  // namespace velmora
