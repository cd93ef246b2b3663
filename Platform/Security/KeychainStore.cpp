// The in-memory store.
#include "Platform/Security/KeychainStore.hpp"

namespace sec {

// Builds keychain error records and holds items in memory behind one mutex. A change edits a copy,
// which replaces the list only if the edit returns nil. The edit runs with the mutex held, so it
// must not call the store.
ns::ErrorPtr keychainError(ns::Integer code, const std::string& message) {
    return ns::Error::errorWithDomain_code_message(ns::NSOSStatusErrorDomain, code, ns::String(message));
}

KeychainRead MemoryKeychainStore::readItems() {
    std::lock_guard lock(mutex_);
    if (failure_) return {{}, failure_};
    return {items_, nullptr};
}

ns::ErrorPtr MemoryKeychainStore::changeItems(const Edit& edit) {
    std::lock_guard lock(mutex_);
    if (failure_) return failure_;
    std::vector<KeychainItem> copy = items_;
    if (ns::ErrorPtr error = edit(copy)) return error;
    items_ = std::move(copy);
    return nullptr;
}

void MemoryKeychainStore::setFailure(ns::ErrorPtr error) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

}  // namespace sec
