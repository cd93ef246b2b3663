// The authorisation in its keychain item.
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveAuthorization.hpp"

#include "Dockra/Core/DXLog.hpp"

#include <nlohmann/json.hpp>

// Keeps the authorisation in a single keychain item, as a JSON object whose key names must agree
// between save and restore. Restoring gives nothing when the item is absent, is not a JSON object
// or holds neither token. Removing counts a missing item as done.
std::optional<DXGoogleDriveAuthorization> DXGoogleDriveAuthorization::restore(const sec::Keychain& keychain) {
    sec::KeychainLookup found = keychain.findItemWithIdentifier(cKeychainItemName);
    if (found.status == sec::KeychainLookupStatus::CouldNotRead) {
        DXLogError("The keychain could not be read: %@", found.error ? found.error->localizedDescription() : ns::String());
    }
    if (!found.item) return std::nullopt;
    // With exceptions turned off, malformed text parses to a discarded value, which is no object
    // and so ends in the check below.
    auto secret = nlohmann::json::parse(found.item->secret.reveal(), nullptr, false);
    if (!secret.is_object()) {
        DXLogError("The Google Drive sign-in could not be read");  // never the secret itself
        return std::nullopt;
    }
    DXGoogleDriveAuthorization authorization;
    // A missing or wrongly typed key reads as an empty string instead of throwing, so one bad
    // field does not lose the others.
    auto text = [&](const char* key) {
        auto value = secret.find(key);
        return value != secret.end() && value->is_string() ? value->get<std::string>() : std::string();
    };
    authorization.accessToken = sec::SecretData(text("access_token"));
    authorization.refreshToken = sec::SecretData(text("refresh_token"));
    authorization.endpoint = text("endpoint");
    if (auto expiry = secret.find("expiry"); expiry != secret.end() && expiry->is_number()) authorization.expiry = expiry->get<double>();
    // A refresh token alone is enough here: the first call then fetches an access token.
    if (!authorization.canAuthorize()) return std::nullopt;
    return authorization;
}

ns::ErrorPtr DXGoogleDriveAuthorization::save(sec::Keychain& keychain) const {
    nlohmann::json secret = {{"access_token", std::string(accessToken.reveal())},
                             {"refresh_token", std::string(refreshToken.reveal())},
                             {"expiry", expiry},
                             {"endpoint", endpoint}};
    std::string text = secret.dump();
    sec::KeychainItem item{cKeychainItemName, cKeychainItemName, "GoogleDrive", sec::SecretData(text)};
    std::fill(text.begin(), text.end(), '\0');
    return keychain.storeItem(item);
}

ns::ErrorPtr DXGoogleDriveAuthorization::remove(sec::Keychain& keychain) {
    sec::KeychainLookup found = keychain.findItemWithIdentifier(cKeychainItemName);
    // Passed on rather than taken for a missing item, since the tokens may still be stored.
    if (found.status == sec::KeychainLookupStatus::CouldNotRead) return found.error;
    if (found.status == sec::KeychainLookupStatus::NotFound) return nullptr;
    return keychain.deleteItemWithIdentifier(cKeychainItemName);
}
