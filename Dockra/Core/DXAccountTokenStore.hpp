// The tokens of a cloud service's signed-in accounts, one keychain item per
// account: service attribute = the service's keychain name, account
// attribute = the service's account id, secret = the tokens (and the server
// they belong to) as JSON. Tokens live only there: never in the defaults,
// never in the log.
//
// Example:
//   DXAccountTokenStore store(keychain, "org.velmora.dockra.dropbox");
//   store.storeTokens({"dbid:AAB", sec::SecretData(token), {}, {}});
//   auto tokens = store.firstAccountTokens();   // what the storage signs its calls with
#pragma once

#include "Platform/Security/Keychain.hpp"

#include <optional>
#include <string>
#include <vector>

struct DXAccountTokens {
    std::string accountId;
    sec::SecretData accessToken;
    sec::SecretData refreshToken;  // empty when the service gave none
    std::string endpoint;          // the server the tokens belong to; empty for the service's own
};

class DXAccountTokenStore {
public:
    DXAccountTokenStore(sec::Keychain keychain, std::string service) : keychain_(std::move(keychain)), service_(std::move(service)) {}

    // Adds or replaces the account's item; the keychain's error, if any.
    ns::ErrorPtr storeTokens(const DXAccountTokens& tokens);
    // The accounts stored, in the keychain's order; an unreadable keychain or item counts as none.
    std::vector<DXAccountTokens> allAccountTokens() const;
    std::optional<DXAccountTokens> firstAccountTokens() const;
    // Removes every account of the service; the first error, if any.
    ns::ErrorPtr removeAllAccounts();

    const std::string& service() const { return service_; }
    // The item identifier of an account.
    std::string identifierForAccount(const std::string& accountId) const { return service_ + "." + accountId; }

private:
    sec::Keychain keychain_;
    std::string service_;
};
