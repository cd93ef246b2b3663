// The connection test: test client, listing of "/", then the account.
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

ns::ErrorPtr DXWebDAVConnectionTest::checkServerText(const std::string& server) {
    ns::URLPtr url = ns::URL::URLWithString(ns::String(server));
    const std::string scheme = url && url->scheme() ? url->scheme()->lowercaseString().UTF8String() : std::string();
    if (!url || !url->host() || url->host()->isEmpty() || (scheme != "http" && scheme != "https")) {
        return NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown,
                                                                 u"The server address is no http or https URL");
    }
    // User and password have fields of their own; one typed into the
    // address would be stored and shown outside the keychain's secret.
    if (url->user() || url->password()) {
        return NSError_Additions::dockraErrorWithCode_andMessage(
            DXErrorCodeUnknown, u"The server address must not carry a user name or password; give the user separately");
    }
    return nullptr;
}

DXStorageRequestPtr DXWebDAVConnectionTest::start(const DXWebDAVStoragePtr& storage, const std::string& server, const std::string& user,
                                   const sec::SecretData& password, Completion completion) {
    if (ns::ErrorPtr refused = checkServerText(server)) {
        DXLogStorageError(DXStorageTypeWebDAV, "Error while authorizing: %@", refused->localizedDescription());
        ns::dispatchMain([completion, refused] { completion(refused); });
        return nullptr;
    }
    // From now on every request of the storage goes to the typed server.
    storage->setPWebDAVClient(storage->makeClient(ns::URL::URLWithString(ns::String(server)), user, password));
    DXStorageRequestPtr request = storage->createStorageRequest();
    auto root = std::make_shared<DXFolder>();
    root->setPName(ns::String("/"));
    root->setPPath(ns::String("/"));
    root->setPStorageType(DXStorageTypeWebDAV);
    std::weak_ptr<DXWebDAVStorage> weak = storage;
    // The completion keeps the request alive until it has run.
    request->listFolder_withCompletion(root, [weak, server, user, password, completion, request](
                                                 const DXStorageRequestPtr&, const ns::Id&, const ns::ErrorPtr& error) {
        auto tested = weak.lock();
        if (!tested) return;
        if (error) {
            DXLogStorageError(DXStorageTypeWebDAV, "Error while authorizing: %@", error->localizedDescription());
            return completion(error);
        }
        if (ns::ErrorPtr stored = tested->storeUser_pass_host(user, password, server)) return completion(stored);
        tested->createWebDAVClient();
        completion(nullptr);
    });
    return request;
}
