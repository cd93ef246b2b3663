// What the ownCloud storage tests share: a storage over an in-memory
// keychain with a stored account, items by provider path, and one request
// run to its end.
#pragma once

#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorage.hpp"
#include "Dockra/Providers/Tests/WebDAVTestSupport.hpp"

namespace dockra::testing {

inline std::shared_ptr<DXOwnCloudStorage> makeOwnCloudStorage(const std::string& caFile = {}) {
    ns::Dictionary options;
    if (!caFile.empty()) options.setObject_forKey(ns::Id(ns::String(caFile)), DXOwnCloudStorageOptionsKeyCertificateAuthorities);
    return std::make_shared<DXOwnCloudStorage>(options, sec::Keychain(std::make_shared<sec::MemoryKeychainStore>()));
}

// A storage whose account is stored and whose client carries it (as a successful login leaves them).
inline std::shared_ptr<DXOwnCloudStorage> makeOpenOwnCloudStorage(const std::string& server, const std::string& password,
                                                                  const std::string& caFile = {}) {
    auto storage = makeOwnCloudStorage(caFile);
    storage->storeUser_pass_host("ann", sec::SecretData(password), server);
    storage->pCommunication()->setCredentials("ann", password);
    return storage;
}

inline DXFolderPtr ownCloudFolder(const char* path, const char* display) { return serverItem<DXFolder>(DXStorageTypeOwnCloud, path, display); }
inline DXFilePtr ownCloudFile(const char* path, const char* display) { return serverItem<DXFile>(DXStorageTypeOwnCloud, path, display); }

}  // namespace dockra::testing
