// The keychain on disk: Library/Keychain/items.vkc sealed whole (see
// KeychainFileFormat.hpp) with a key kept apart, by default in
// $XDG_CONFIG_HOME/velmora/keychain.key. The key file is made 0600 on first
// use and refused when anyone but its owner may read it. Changes run under
// flock, re-read the file first and replace it atomically; a wrong key or a
// damaged file reads as "could not read" and is never overwritten.
#pragma once

#include "Platform/Security/KeychainStore.hpp"

#include <string>

namespace sec {

class FileKeychainStore final : public KeychainStore {
public:
    FileKeychainStore(std::string itemsFile, std::string keyFile);

    KeychainRead readItems() override;
    ns::ErrorPtr changeItems(const Edit& edit) override;

    const std::string& itemsFile() const { return itemsFile_; }
    const std::string& keyFile() const { return keyFile_; }

private:
    KeychainRead readLocked(bool mayCreateKey);

    std::string itemsFile_;
    std::string keyFile_;
};

}  // namespace sec
