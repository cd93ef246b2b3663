// Where the keychain keeps its items. A read answers the items or "could
// not read" with the reason; a change reads the current items, applies the
// edit and writes them back as one step, and changes nothing when the read
// failed.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Security/KeychainItem.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sec {

// The keychain's error codes (NSOSStatusErrorDomain, as the platform's keychain reports them).
enum : ns::Integer {
    errSecIO = -36,
    errSecAuthFailed = -25293,
    errSecDuplicateItem = -25299,
    errSecItemNotFound = -25300,
    errSecDecode = -26275,
};

// An error record of the keychain with a readable message (never a secret).
ns::ErrorPtr keychainError(ns::Integer code, const std::string& message);

struct KeychainRead {
    std::vector<KeychainItem> items;
    ns::ErrorPtr error;  // set: the items could not be read
};

class KeychainStore {
public:
    virtual ~KeychainStore() = default;
    virtual KeychainRead readItems() = 0;
    // The edit returns nil to keep its changes or an error to drop them.
    using Edit = std::function<ns::ErrorPtr(std::vector<KeychainItem>&)>;
    virtual ns::ErrorPtr changeItems(const Edit& edit) = 0;
};

// Items in memory, for unit tests; a failure can be switched on.
class MemoryKeychainStore final : public KeychainStore {
public:
    KeychainRead readItems() override;
    ns::ErrorPtr changeItems(const Edit& edit) override;
    // While set, reads and changes fail with this error.
    void setFailure(ns::ErrorPtr error);

private:
    std::mutex mutex_;
    std::vector<KeychainItem> items_;
    ns::ErrorPtr failure_;
};

}  // namespace sec
