// Item operations over a store.
#include "Platform/Security/Keychain.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Security/FileKeychainStore.hpp"
#include "Platform/Security/ServiceSettings.hpp"

#include <algorithm>

namespace sec {

namespace {

// Replaces the item with the same identifier; false when there is none.
bool replaceItem(std::vector<KeychainItem>& items, const KeychainItem& item) {
    for (auto& existing : items) {
        if (existing.identifier == item.identifier) {
            // The whole item is overwritten in its place, so the order of the list stays the same.
            existing = item;
            return true;
        }
    }
    return false;
}

}  // namespace

// The store's constructor only keeps the two paths, so a damaged or unreadable keychain shows up
// at the first read or change and not here.
Keychain Keychain::defaultKeychain() {
    std::string items = ns::Sandbox::libraryPath().stringByAppendingPathComponent(u"Keychain/items.vkc").UTF8String();
    return Keychain(std::make_shared<FileKeychainStore>(items, configurationFolder() + "/keychain.key"));
}

// The search for a duplicate and the append run inside one edit, so no other change to the store
// can slip in between them.
ns::ErrorPtr Keychain::addItem(const KeychainItem& item) {
    return store_->changeItems([&](std::vector<KeychainItem>& items) -> ns::ErrorPtr {
        for (const auto& existing : items) {
            if (existing.identifier == item.identifier) {
                return keychainError(errSecDuplicateItem, "the keychain already holds " + item.identifier);
            }
        }
        items.push_back(item);
        return nullptr;
    });
}

ns::ErrorPtr Keychain::updateItem(const KeychainItem& item) {
    return store_->changeItems([&](std::vector<KeychainItem>& items) -> ns::ErrorPtr {
        // Returning the error below makes the store drop the edit, so a missing item is not added.
        if (replaceItem(items, item)) return nullptr;
        return keychainError(errSecItemNotFound, "the keychain holds no " + item.identifier);
    });
}

ns::ErrorPtr Keychain::storeItem(const KeychainItem& item) {
    return store_->changeItems([&](std::vector<KeychainItem>& items) -> ns::ErrorPtr {
        // Either branch succeeds, so the only errors a caller sees come from the store itself.
        if (!replaceItem(items, item)) items.push_back(item);
        return nullptr;
    });
}

ns::ErrorPtr Keychain::deleteItemWithIdentifier(const std::string& identifier) {
    return store_->changeItems([&](std::vector<KeychainItem>& items) -> ns::ErrorPtr {
        // erase_if returns how many items it removed. Zero becomes an error, which also spares the
        // store a pointless rewrite.
        auto removed = std::erase_if(items, [&](const KeychainItem& item) { return item.identifier == identifier; });
        return removed ? nullptr : keychainError(errSecItemNotFound, "the keychain holds no " + identifier);
    });
}

// The read error is tested before the search; otherwise an unreadable store, whose list is empty,
// would pass for one without the item. A default KeychainLookup already says NotFound.
KeychainLookup Keychain::find(const std::function<bool(const KeychainItem&)>& matches) const {
    KeychainRead read = store_->readItems();
    if (read.error) return {KeychainLookupStatus::CouldNotRead, std::nullopt, read.error};
    auto it = std::find_if(read.items.begin(), read.items.end(), matches);
    if (it == read.items.end()) return {};
    return {KeychainLookupStatus::Found, *it, nullptr};
}

KeychainLookup Keychain::findItemWithIdentifier(const std::string& identifier) const {
    return find([&](const KeychainItem& item) { return item.identifier == identifier; });
}

// Only identifiers are kept unique by addItem, so two items may share service and account; the one
// earlier in the list is returned.
KeychainLookup Keychain::findItemWithService_account(const std::string& service, const std::string& account) const {
    return find([&](const KeychainItem& item) { return item.service == service && item.account == account; });
}

}  // namespace sec
