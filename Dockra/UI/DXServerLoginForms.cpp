// The WebDAV and ownCloud forms: which test each runs and how it stops.
#include "Dockra/UI/DXServerLoginForms.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudConnectionTest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

namespace {

// Backs the two server login forms, each holding its storage weakly and running that storage's own
// connection test. When the storage is gone, both report an error through this helper, which posts
// it to the main queue instead of calling the completion directly. The WebDAV form owns a request
// object and stops its test by cancelling that; the ownCloud form has no such object, so running_
// records whether there is a test to cancel through the storage.
void failWithoutStorage(ns::Block<void(const ns::ErrorPtr&)> completion) {
    auto error = NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, u"The storage of this login is gone");
    ns::dispatchMain([completion, error] { completion(error); });
}

}  // namespace

// ---- WebDAV --------------------------------------------------------------------------------------

DXWebDAVLoginViewController::~DXWebDAVLoginViewController() {
    if (pStorageRequest_) pStorageRequest_->cancel();
}

// A storage of another type casts to null here, and the next test then fails as if the storage
// were gone.
void DXWebDAVLoginViewController::setPLoginStorage(const std::shared_ptr<DXServerAccountStorage>& storage) {
    pStorage_ = std::dynamic_pointer_cast<DXWebDAVStorage>(storage);
}

void DXWebDAVLoginViewController::startConnectionTest(const std::string& server, const std::string& user,
                                                      const sec::SecretData& password, TestCompletion completion) {
    auto storage = pStorage();
    if (!storage) return failWithoutStorage(std::move(completion));
    pStorageRequest_ = DXWebDAVConnectionTest::start(storage, server, user, password, std::move(completion));
}

void DXWebDAVLoginViewController::cancelConnectionTest() {
    // Moving the request into a local empties the member before cancel() runs, so a nested call
    // finds nothing left to cancel.
    if (auto request = std::move(pStorageRequest_)) request->cancel();
    pStorageRequest_ = nullptr;
}

// ---- ownCloud ------------------------------------------------------------------------------------

DXOwnCloudLoginViewController::~DXOwnCloudLoginViewController() {
    // The test of a gone form must not store an account nobody confirmed.
    if (running_) {
        if (auto storage = pStorage()) DXOwnCloudConnectionTest::cancelAuthorization(*storage);
    }
}

void DXOwnCloudLoginViewController::setPLoginStorage(const std::shared_ptr<DXServerAccountStorage>& storage) {
    auto ownCloud = std::dynamic_pointer_cast<DXOwnCloudStorage>(storage);
    pStorage_ = ownCloud;
    pCommunication_ = ownCloud ? ownCloud->pCommunication() : nullptr;
}

void DXOwnCloudLoginViewController::startConnectionTest(const std::string& server, const std::string& user,
                                                        const sec::SecretData& password, TestCompletion completion) {
    auto storage = pStorage();
    if (!storage) return failWithoutStorage(std::move(completion));
    // Set before start(), so a completion that runs inside that call is not overwritten by a late
    // true.
    running_ = true;
    std::weak_ptr<DXOwnCloudLoginViewController> weak =
        std::static_pointer_cast<DXOwnCloudLoginViewController>(std::static_pointer_cast<ui::Responder>(shared_from_this()));
    DXOwnCloudConnectionTest::start(storage, server, user, password, [weak, completion](const ns::ErrorPtr& error) {
        // Cleared before the completion is passed on, so a cancel made from there does nothing.
        if (auto form = weak.lock()) form->running_ = false;
        completion(error);
    });
}

void DXOwnCloudLoginViewController::cancelConnectionTest() {
    // connect() calls this before every test, including the first, when nothing runs yet.
    if (!running_) return;
    running_ = false;
    if (auto storage = pStorage()) DXOwnCloudConnectionTest::cancelAuthorization(*storage);
}
