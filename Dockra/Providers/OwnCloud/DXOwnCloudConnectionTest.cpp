// The ownCloud connection test: the listing of the WebDAV folder, then the account.
#include "Dockra/Providers/OwnCloud/DXOwnCloudConnectionTest.hpp"

#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"

// Tries the typed credentials on the storage's own client and keeps them in the account only after
// the server has answered. A refused address never reaches the client; otherwise the credentials
// are set, the folder is listed and the outcome is reported. Both listing callbacks hold the
// storage weakly, so they report nothing once it has gone.
std::string DXOwnCloudConnectionTest::testAddress(const std::string& server) {
    std::string address = server;
    while (!address.empty() && address.back() == '/' && !address.ends_with("://")) address.pop_back();
    return address + "/" + DXOwnCloudWebDAVPath.UTF8String();
}

void DXOwnCloudConnectionTest::start(const DXOwnCloudStoragePtr& storage, const std::string& server, const std::string& user,
                                     const sec::SecretData& password, Completion completion) {
    if (ns::ErrorPtr refused = DXWebDAVConnectionTest::checkServerText(server)) {
        DXLogStorageError(DXStorageTypeOwnCloud, "Error while authorizing: %@", refused->localizedDescription());
        ns::OwnCloudClient::failBeforeRequest(refused, std::move(completion));
        return;
    }
    const ns::OwnCloudClientPtr& client = storage->pCommunication();
    client->setCredentials(user, std::string(password.reveal()));
    std::weak_ptr<DXOwnCloudStorage> weak = storage;
    client->readFolder(
        testAddress(server), client->newCallToken(),
        [weak, server, user, password, completion](const std::vector<ns::OwnCloudEntry>&) {
            auto tested = weak.lock();
            if (!tested) return;
            // The account is stored before a waiting open is ended, so that open finds it in
            // place. If storing fails, the test ends with that error and the waiting open is left
            // pending.
            if (ns::ErrorPtr stored = tested->storeUser_pass_host(user, password, server)) return completion(stored);
            // A login form tells the waiting opens itself after it has gone,
            // so that nothing they do next happens under the form and its alert.
            if (tested->pIsOpening() && !tested->isShowingLoginForm()) tested->finishWithError(nullptr);
            completion(nullptr);
        },
        [weak, completion](ns::Integer, const ns::ErrorPtr& error) {
            if (!weak.lock()) return;
            DXLogStorageError(DXStorageTypeOwnCloud, "Error while authorizing: %@", error->localizedDescription());
            completion(error);
        });
}

void DXOwnCloudConnectionTest::cancelAuthorization(DXOwnCloudStorage& storage) {
    ns::OwnCloudOperationQueue& queue = storage.pCommunication()->networkOperationsQueue();
    // Callbacks are cleared before the cancel, so an operation that ends because of it has nothing
    // left to call.
    for (const auto& operation : queue.operations()) operation->clearCallbacks();
    queue.cancelAllOperations();
}
