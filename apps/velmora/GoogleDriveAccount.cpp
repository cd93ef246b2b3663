// Signing in to Google Drive from the command line.
#include "apps/velmora/GoogleDriveAccount.hpp"

#include "App/CloudStorages.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/SignInHandler.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <cctype>
#include <iostream>
#include <iterator>

namespace velmora {

namespace {

int failedWith(const ns::ErrorPtr& error) {
    return fail(ns::stringWithFormat("error %ld: %@", error->code(), error->localizedDescription()).UTF8String());
}

// stdin: a refresh token (one line), or a token answer {"access_token": …, "refresh_token": …, "expires_in": …}.
int readAuthorization(DXGoogleDriveAuthorization& authorization) {
    // Reads to the end of the input, not just one line, because a token answer in JSON may span
    // several.
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(text.begin());
    if (text.empty()) return fail("give the refresh token (or the token answer as JSON) on stdin");
    // The first character after trimming decides: an opening brace means JSON, anything else is
    // taken as a bare refresh token.
    if (text.front() == '{') {
        if (ns::ErrorPtr unreadable = DXGoogleDriveService::authorizationFromTokenAnswer(text, authorization)) return failedWith(unreadable);
        return 0;
    }
    // The ends are already trimmed, so a blank found here lies inside the text, as with two pasted
    // lines.
    if (text.find_first_of(" \t\r\n") != std::string::npos) return fail("the refresh token is one line without spaces");
    authorization.refreshToken = sec::SecretData(text);
    return 0;
}

}  // namespace

int addGoogleDriveAccount(const GoogleDriveAccountArguments& args) {
    if (args.tokenStdin == args.oauth) return fail("give one of --token-stdin and --oauth");
    ns::Dictionary extra;
    // The endpoint is optional: without it no such option is passed to the library.
    if (!args.endpoint.empty()) extra.setObject_forKey(ns::Id(ns::String(args.endpoint)), DXGoogleDriveStorageOptionsKeyEndpoint);
    initializeCloudLibrary(args.caFile, {}, extra);
    auto storage = googleDriveStorage();
    if (!storage) return fail("the Google Drive storage is not available");
    // Closed before the new sign-in starts, and so also before stdin is read: input refused below
    // finds the storage already closed.
    storage->close();
    bool done = false;
    ns::ErrorPtr failure;
    if (args.tokenStdin) {
        DXGoogleDriveAuthorization authorization;
        // Zero means the authorization was filled in; any other value is already the exit status,
        // its message given by fail.
        if (int status = readAuthorization(authorization)) return status;
        // The authorization has to be stored before the check, because the request below goes
        // through the storage's own service.
        if (ns::ErrorPtr stored = storage->storeAuthorization(authorization)) return failedWith(stored);
        // The tokens are checked with the service (a refresh when only the refresh token came); refused ones are not kept.
        auto ticket = storage->pDriveService()->getFile("root", {{"fields", "id"}}, [&](const std::string&, const ns::ErrorPtr& error) {
            failure = error;
            done = true;
        });
        ns::RunLoop::main().runUntil([&] { return done; }, 300.0);
        // A check that got no answer within 300 seconds is treated like a refusal: the storage is
        // closed before either error is reported.
        if (!done || failure) storage->close();
        if (!done) return fail("Google Drive did not answer");
        if (failure) return failedWith(failure);
    } else {
        installSignInHandler(SignInRedirectInput::StandardInput);
        storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr& error) {
            failure = error;
            done = true;
        });
        // Waits 60 seconds longer than the pending sign-in's own limit, which leaves time for an
        // abandoned sign-in to report its error through the completion instead of ending here as
        // one that did not end.
        ns::RunLoop::main().runUntil([&] { return done; }, DXPendingSignIn::cAbandonAfterSeconds + 60.0);
        if (!done) return fail("the sign-in did not end");
        if (failure) return failedWith(failure);
    }
    std::cout << "gdrive: signed in\n";
    return 0;
}

// Without a storage the row comes back with its default values.
GoogleDriveAccountRow googleDriveAccountRow() {
    GoogleDriveAccountRow row;
    auto storage = googleDriveStorage();
    if (!storage) return row;
    const auto& authorization = storage->pDriveService()->authorization();
    row.open = storage->isOpen();
    // No separate look is taken at what is stored: an open storage counts as a stored sign-in.
    row.stored = row.open;
    // An endpoint kept with the authorization comes first; when that is empty, the row shows the
    // API address the service uses.
    row.server = !authorization.endpoint.empty() ? authorization.endpoint : storage->pDriveService()->endpoints().api;
    return row;
}

}  // namespace velmora
