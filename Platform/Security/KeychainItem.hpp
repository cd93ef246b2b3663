// One generic-password item: found by its identifier (the generic attribute
// the storages search by) or by service and account; the secret is the
// only part kept as secret data.
#pragma once

#include "Platform/Security/SecretData.hpp"

#include <string>

namespace sec {

struct KeychainItem {
    std::string identifier;
    std::string service;
    std::string account;
    SecretData secret;
    friend bool operator==(const KeychainItem&, const KeychainItem&) = default;
};

}  // namespace sec
