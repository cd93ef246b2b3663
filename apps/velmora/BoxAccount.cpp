// Signing in to Box from the command line.
#include "apps/velmora/BoxAccount.hpp"

#include "App/CloudStorages.hpp"
#include "apps/velmora/Host.hpp"
#include "apps/velmora/SignInHandler.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Net/RedirectPolicy.hpp"

#include <cctype>
#include <iostream>
#include <iterator>

namespace velmora {

namespace {

// Gives library errors one shape, "error CODE: description", and hands back the status of fail so
// that callers can return it directly.
int failedWith(const ns::ErrorPtr& error) {
    return fail(ns::stringWithFormat("error %ld: %@", error->code(), error->localizedDescription()).UTF8String());
}

// The refresh token from stdin: the token itself (one line), or a token
// answer {"access_token": …, "refresh_token": …}.
int readRefreshToken(std::string& accessToken, std::string& refreshToken) {
    // Reads to the end of the input, not just one line, so a token answer spread over several
    // lines arrives whole.
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(text.begin());
    if (text.empty()) return fail("give the refresh token (or the token answer as JSON) on stdin");
    // An opening brace selects the JSON form; other text is taken as the bare token.
    if (text.front() == '{') {
        nlohmann::json object;
        if (ns::ErrorPtr unreadable = DXBoxJSON::parseObject(text, object)) return failedWith(unreadable);
        const auto refresh = object.find("refresh_token");
        // The refresh token must be a non-empty string, while the access token is optional:
        // {"refresh_token": "r1"} succeeds and leaves accessToken empty.
        if (refresh == object.end() || !refresh->is_string() || refresh->get<std::string>().empty()) {
            return fail("the token answer holds no refresh_token");
        }
        refreshToken = refresh->get<std::string>();
        const auto access = object.find("access_token");
        if (access != object.end() && access->is_string()) accessToken = access->get<std::string>();
        return 0;
    }
    // Both ends are trimmed by now, so whitespace found here lies inside the text, as in "abc
    // def", and the input is refused.
    if (text.find_first_of(" \t\r\n") != std::string::npos) return fail("the refresh token is one line without spaces");
    refreshToken = text;
    return 0;
}

}  // namespace

int addBoxAccount(const BoxAccountArguments& args) {
    // Equality catches both wrong uses: neither flag given (false == false) and both given (true
    // == true).
    if (args.tokenStdin == args.oauth) return fail("give one of --token-stdin and --oauth");
    ns::Dictionary options;
    if (!args.endpoint.empty()) options.setObject_forKey(ns::Id(ns::String(args.endpoint)), DXBoxStorageOptionsKeyEndpoint);
    std::string accessToken;
    std::string refreshToken;
    if (args.tokenStdin) {
        // Unusable input ends the command before the library is started or the storage is touched.
        if (int status = readRefreshToken(accessToken, refreshToken)) return status;
    }
    initializeCloudLibrary(args.caFile, {}, options);
    auto storage = boxStorage();
    if (!storage) return fail("the Box storage is not available");
    // Closing comes before the new token is stored. The failure path below uses close to drop a
    // token, so closing after storing would discard the one just given.
    storage->close();
    if (args.tokenStdin) {
        storage->pClient()->setTokens(sec::SecretData(accessToken), sec::SecretData(refreshToken));
        if (ns::ErrorPtr stored = storage->pClient()->storeRefreshToken(sec::SecretData(refreshToken))) return failedWith(stored);
    } else {
        installSignInHandler(SignInRedirectInput::StandardInput);
    }
    // One heartbeat: with a stored token it refreshes the access token; without, it leads to the sign-in page.
    bool done = false;
    ns::ErrorPtr failure;
    storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr& error) {
        failure = error;
        done = true;
    });
    // The wait lasts a minute longer than the limit after which a pending sign-in is abandoned,
    // which leaves time for the sign-in's own error to arrive.
    ns::RunLoop::main().runUntil([&] { return done; }, DXPendingSignIn::cAbandonAfterSeconds + 60.0);
    if (!done) return fail("the sign-in did not end");
    if (failure) {
        storage->close();  // a token that does not work is not kept
        return failedWith(failure);
    }
    std::cout << "box: signed in\n";
    return 0;
}

// A null value means that there is no Box storage, and listAccounts then leaves the row out.
nlohmann::json boxAccountRow() {
    auto box = boxStorage();
    if (!box) return nullptr;
    auto stored = box->pClient()->storedRefreshToken();
    std::string server;
    // The second half of the stored pair is the server kept with the token; when it is empty, the
    // client's configured API address is shown instead. Without a stored token the server stays
    // empty.
    if (stored) server = stored->second.empty() ? box->pClient()->settings().endpoints.api : stored->second;
    ns::URLPtr url = server.empty() ? nullptr : ns::URL::URLWithString(ns::String(server));
    return {{"id", "box"}, {"type", "box"}, {"server", url ? ns::redactedAddress(*url) : std::string()}, {"user", ""}, {"open", box->isOpen()}};
}

}  // namespace velmora
