// What the WebDAV storage tests share: a storage over an in-memory keychain
// with an account for a server, and one request run to its end.
#pragma once

#include "Dockra/Core/Testing/StorageContract.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include <memory>

namespace dockra::testing {

inline std::shared_ptr<DXWebDAVStorage> makeWebDAVStorage(const std::shared_ptr<sec::MemoryKeychainStore>& store,
                                                          const std::string& caFile = {}) {
    ns::Dictionary options;
    if (!caFile.empty()) options.setObject_forKey(ns::Id(ns::String(caFile)), DXWebDAVStorageOptionsKeyCertificateAuthorities);
    return std::make_shared<DXWebDAVStorage>(options, sec::Keychain(store));
}

// A storage whose account is stored (as a successful login leaves it).
inline std::shared_ptr<DXWebDAVStorage> makeOpenWebDAVStorage(const std::string& server, const std::string& user,
                                                              const std::string& password, const std::string& caFile = {}) {
    auto storage = makeWebDAVStorage(std::make_shared<sec::MemoryKeychainStore>(), caFile);
    storage->storeUser_pass_host(user, sec::SecretData(password), server);
    storage->createWebDAVClient();
    return storage;
}

// A file or folder of a server storage by provider path and display path.
template <class T>
std::shared_ptr<T> serverItem(const DXStorageType& type, const char* path, const char* display) {
    auto item = std::make_shared<T>();
    item->setPStorageType(type);
    item->setPName(ns::String(display).lastPathComponent());
    item->setPPath(ns::String(path));
    item->setPHumanRedablePath(ns::String(display));
    return item;
}

inline DXFolderPtr webDAVFolder(const char* path, const char* display) {
    return serverItem<DXFolder>(DXStorageTypeWebDAV, path, display);
}

inline DXFilePtr webDAVFile(const char* path, const char* display) { return serverItem<DXFile>(DXStorageTypeWebDAV, path, display); }

// runRequest with the network's patience: the server answers in real time.
inline RequestResult runWebDAVRequest(DXStorage& storage, const RequestStart& start) {
    auto result = std::make_shared<RequestResult>();
    DXStorageRequestPtr request = storage.createStorageRequest();
    start(*request, [result](const DXStorageRequestPtr&, const ns::Id& output, const ns::ErrorPtr& error) {
        result->completed = true;
        ++result->calls;
        result->output = output;
        result->error = error;
    });
    ns::RunLoop::main().runUntil([&] { return result->completed; }, 120.0);
    ns::RunLoop::main().runUntilIdle();
    return *result;
}

}  // namespace dockra::testing
