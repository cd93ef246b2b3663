// The OAuth 2 authorisation of the Drive account: access token, refresh
// token and the access token's expiry. It lives in one keychain item whose
// secret is the authorisation as JSON; nothing of it goes to the defaults or
// the log.
#pragma once

#include "Platform/Security/Keychain.hpp"

#include <optional>
#include <string>

struct DXGoogleDriveAuthorization {
    sec::SecretData accessToken;
    sec::SecretData refreshToken;
    double expiry = 0;      // seconds since 1970; 0: unknown (the token is used until refused)
    std::string endpoint;   // the compatible server the tokens belong to; empty for the service

    bool canAuthorize() const { return !accessToken.isEmpty() || !refreshToken.isEmpty(); }
    bool needsRefresh(double now) const { return !refreshToken.isEmpty() && (accessToken.isEmpty() || (expiry > 0 && now >= expiry - 60)); }

    // The keychain item's name: a reverse-DNS prefix and ".Velmora.GoogleDrive".
    static constexpr const char* cKeychainItemName = "app.velmora.dockra.Velmora.GoogleDrive";

    // nil when nothing usable is stored (an unreadable item counts as none).
    static std::optional<DXGoogleDriveAuthorization> restore(const sec::Keychain& keychain);
    ns::ErrorPtr save(sec::Keychain& keychain) const;
    static ns::ErrorPtr remove(sec::Keychain& keychain);
};
