// The keychain: generic-password items added, updated, found by identifier
// or by service and account, and deleted. A look-up answers found, not found
// or could not read, and never mixes up the last two: a caller that guards
// something (the app lock's PIN) must not take an unreadable keychain for an
// empty one.
//
// Example:
//   auto keychain = sec::Keychain::defaultKeychain();
//   auto found = keychain.findItemWithIdentifier("org.velmora.dockra.webdav");
//   if (found.status == sec::KeychainLookupStatus::CouldNotRead) … keep the lock up …
#pragma once

#include "Platform/Security/KeychainStore.hpp"

#include <optional>

namespace sec {

enum class KeychainLookupStatus { Found, NotFound, CouldNotRead };

struct KeychainLookup {
    KeychainLookupStatus status = KeychainLookupStatus::NotFound;
    std::optional<KeychainItem> item;  // when found
    ns::ErrorPtr error;                // when it could not read
};

class Keychain {
public:
    explicit Keychain(std::shared_ptr<KeychainStore> store) : store_(std::move(store)) {}

    // The app's keychain: Library/Keychain/items.vkc of the sandbox home, its
    // key in the configuration folder (see ServiceSettings.hpp).
    static Keychain defaultKeychain();

    // errSecDuplicateItem when an item with that identifier exists.
    ns::ErrorPtr addItem(const KeychainItem& item);
    // Replaces the item with that identifier; errSecItemNotFound when there is none.
    ns::ErrorPtr updateItem(const KeychainItem& item);
    // Adds the item, or replaces the one with its identifier.
    ns::ErrorPtr storeItem(const KeychainItem& item);
    // errSecItemNotFound when there is none.
    ns::ErrorPtr deleteItemWithIdentifier(const std::string& identifier);

    KeychainLookup findItemWithIdentifier(const std::string& identifier) const;
    KeychainLookup findItemWithService_account(const std::string& service, const std::string& account) const;
    // Every item, or the error that kept them from being read.
    KeychainRead allItems() const { return store_->readItems(); }

private:
    KeychainLookup find(const std::function<bool(const KeychainItem&)>& matches) const;
    std::shared_ptr<KeychainStore> store_;
};

}  // namespace sec
