// Account tokens as keychain items.
#include "Dockra/Core/DXAccountTokenStore.hpp"

#include "Dockra/Core/DXLog.hpp"

#include <nlohmann/json.hpp>

ns::ErrorPtr DXAccountTokenStore::storeTokens(const DXAccountTokens& tokens) {
    // An empty refresh token or endpoint is written as an empty string. dump() throws on text that
    // is not valid UTF-8, and then nothing reaches the keychain.
    nlohmann::json secret = {{"access_token", std::string(tokens.accessToken.reveal())},
                             {"refresh_token", std::string(tokens.refreshToken.reveal())},
                             {"endpoint", tokens.endpoint}};
    std::string text = secret.dump();
    sec::KeychainItem item{identifierForAccount(tokens.accountId), service_, tokens.accountId, sec::SecretData(text)};
    // The text holds both tokens in the clear and is overwritten once the item is built; doing it
    // earlier would put zeros into the item.
    std::fill(text.begin(), text.end(), '\0');
    return keychain_.storeItem(item);
}

std::vector<DXAccountTokens> DXAccountTokenStore::allAccountTokens() const {
    std::vector<DXAccountTokens> accounts;
    sec::KeychainRead read = keychain_.allItems();
    if (read.error) {
        DXLogError("The keychain could not be read: %@", read.error->localizedDescription());
        return accounts;
    }
    for (const sec::KeychainItem& item : read.items) {
        // The identifier is worked out again from the account, so an item of this service filed
        // under another identifier is passed over.
        if (item.service != service_ || item.identifier != identifierForAccount(item.account)) continue;
        // With exceptions switched off, broken JSON yields a discarded value, which fails the
        // is_object() test. That test must come first, because value() throws on anything but an
        // object.
        auto secret = nlohmann::json::parse(item.secret.reveal(), nullptr, false);
        if (!secret.is_object() || !secret.value("access_token", nlohmann::json()).is_string()) {
            // Never the secret itself: only which item could not be read.
            DXLogError("The tokens of account %@ could not be read", item.account);
            continue;
        }
        DXAccountTokens tokens;
        tokens.accountId = item.account;
        tokens.accessToken = sec::SecretData(secret["access_token"].get<std::string>());
        if (secret.value("refresh_token", nlohmann::json()).is_string()) {
            tokens.refreshToken = sec::SecretData(secret["refresh_token"].get<std::string>());
        }
        if (secret.value("endpoint", nlohmann::json()).is_string()) tokens.endpoint = secret["endpoint"].get<std::string>();
        // An entry with an empty access token is dropped without a log line.
        if (!tokens.accessToken.isEmpty()) accounts.push_back(std::move(tokens));
    }
    return accounts;
}

std::optional<DXAccountTokens> DXAccountTokenStore::firstAccountTokens() const {
    auto accounts = allAccountTokens();
    if (accounts.empty()) return std::nullopt;
    return accounts.front();
}

ns::ErrorPtr DXAccountTokenStore::removeAllAccounts() {
    sec::KeychainRead read = keychain_.allItems();
    if (read.error) return read.error;
    ns::ErrorPtr first;
    // A failed deletion does not stop the loop, so the other accounts still go. Secrets are not
    // parsed here, so items that allAccountTokens() cannot read are removed too.
    for (const sec::KeychainItem& item : read.items) {
        if (item.service != service_ || item.identifier != identifierForAccount(item.account)) continue;
        if (ns::ErrorPtr error = keychain_.deleteItemWithIdentifier(item.identifier); error && !first) first = error;
    }
    return first;
}
