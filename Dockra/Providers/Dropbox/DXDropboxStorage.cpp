// The Dropbox storage: set-up, version-1 move, sign-in queue, unlink.
#include "Dockra/Providers/Dropbox/DXDropboxStorage.hpp"

#include "Dockra/Core/DXDispatcher.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxStorageRequest.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <mutex>

namespace {

// Turns the options into a Dropbox client and lets several callers share one sign-in.
// storageWithOptions builds the storage and starts the version-1 move if it is due; the client
// set-up follows in a later main-queue turn. openWithCompletion queues its callback and asks the
// client to authorize. The outcome arrives as a notification, an abandoned sign-in or an immediate
// refusal, and each of these ends in finishWithErrors, which empties the queue. pIsOpening_ marks
// the sign-in under way, and gClientMutex guards gLatestClient, through which redirect URLs find
// the newest client.
std::mutex gClientMutex;
// Held weakly, so this global does not keep a client alive after its owners let go; sharedClient()
// then returns null.
std::weak_ptr<DXDropboxClient> gLatestClient;

// A key without a string value gives "", so callers test for empty instead of null.
std::string optionText(const ns::Dictionary& options, const ns::String& key) {
    return options.objectForKey(key).stringValue().value_or("").UTF8String();
}

DXDropboxClientSettings settingsFromOptions(const ns::Dictionary& options) {
    DXDropboxClientSettings settings;
    // The single endpoint must be applied first because it replaces the whole endpoints value;
    // done last, it would wipe the separate addresses set below. With both an endpoint and an API
    // base URL given, api comes from the latter while content and web stay at the endpoint.
    const std::string endpoint = optionText(options, DXDropboxStorageOptionsKeyEndpoint);
    if (!endpoint.empty()) {
        settings.endpoints = DXDropboxEndpoints::atServer(endpoint);
        settings.endpointOverride = endpoint;
    }
    if (auto api = optionText(options, DXDropboxStorageOptionsKeyAPIBaseURL); !api.empty()) settings.endpoints.api = api;
    if (auto content = optionText(options, DXDropboxStorageOptionsKeyContentBaseURL); !content.empty()) settings.endpoints.content = content;
    if (auto web = optionText(options, DXDropboxStorageOptionsKeyWebBaseURL); !web.empty()) settings.endpoints.web = web;
    settings.appKey = optionText(options, DXDockraOptionsKeyDropboxAppKey);
    settings.appSecret = sec::SecretData(optionText(options, DXDockraOptionsKeyDropboxAppSecret));
    settings.caFile = optionText(options, DXDropboxStorageOptionsKeyCertificateAuthorities);
    return settings;
}

}  // namespace

DXDropboxStorage::DXDropboxStorage(const ns::Dictionary& options, sec::Keychain keychain)
    : pOptions_(options), pClient_(std::make_shared<DXDropboxClient>(settingsFromOptions(options), std::move(keychain))) {
    // Each new storage takes over this slot, so redirects go to the client of the storage made
    // last.
    std::lock_guard lock(gClientMutex);
    gLatestClient = pClient_;
}

DXDropboxStoragePtr DXDropboxStorage::storageWithOptions(const ns::Dictionary& options, sec::Keychain keychain) {
    auto storage = std::make_shared<DXDropboxStorage>(options, std::move(keychain));
    // This step cannot move into the constructor: it calls self(), and shared_from_this works only
    // once a shared_ptr owns the object.
    storage->initWithOptions();
    return storage;
}

void DXDropboxStorage::registerStorageFactory() {
    DXDockra::registerStorageFactory(DXStorageTypeDropbox,
                                     [](const ns::Dictionary& options) -> DXStoragePtr { return storageWithOptions(options); });
    DXDockra::setLoginURLHandler(DXDropboxURLSchemePrefix, [](const ns::URLPtr& url) -> ns::Id {
        // The client is looked up when a URL arrives, not at registration, so a storage made later
        // is still found. Without a client or a result the handler returns an empty Id.
        auto client = sharedClient();
        if (!client) return ns::Id();
        auto result = client->handleRedirectURL(url);
        return result ? ns::Id(result) : ns::Id();
    });
}

DXDropboxClientPtr DXDropboxStorage::sharedClient() {
    std::lock_guard lock(gClientMutex);
    return gLatestClient.lock();
}

void DXDropboxStorage::initWithOptions() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (!defaults->boolForKey(cZV_DB_ConvertedFromV1)) {
        // The flag is set before the move starts, so another storage created while it runs does
        // not start a second one. The callback in runV1Migration puts it back to false when a
        // retry is due.
        defaults->setBool_forKey(true, cZV_DB_ConvertedFromV1);
        defaults->synchronize();
        runV1Migration();
    }
    std::weak_ptr<DXDropboxStorage> weak = self();
    ns::dispatchMain([weak] {
        if (auto storage = weak.lock()) storage->setUpClient();
    });
}

void DXDropboxStorage::setUpClient() {
    pClient_->setupWithAppKey(optionText(pOptions_, DXDockraOptionsKeyDropboxAppKey));
    std::weak_ptr<DXDropboxStorage> weak = self();
    pClient_->setAbandonedHandler([weak] {
        auto storage = weak.lock();
        // Giving up matters only while opens wait; after finishWithErrors has cleared pIsOpening_,
        // a late call does nothing.
        if (!storage || !storage->pIsOpening_) return;
        DXLogStorageInfo(DXStorageTypeDropbox, "Dropbox Login: no answer came back; the sign-in was given up");
        storage->finishWithErrors([storage] { return NSError_Additions::authorizationCancelledByUserErrorForStorage(*storage); });
    });
    ns::NotificationCenter::defaultCenter().addObserver_selector_name_object(self(), &DXDropboxStorage::dropboxSessionAuthorization,
                                                                            "dropboxSessionAuthorization:",
                                                                            DXDropboxSessionAuthorizationNotification);
}

void DXDropboxStorage::runV1Migration() {
    std::weak_ptr<DXDropboxStorage> weak = self();
    pClient_->checkAndPerformV1TokenMigration(
        [weak](bool shouldRetry, bool invalidAppKeyOrSecret, const std::vector<DXDropboxV1Entry>&) {
            // The entries left over hold tokens: they are never logged.
            auto defaults = ns::UserDefaults::standardUserDefaults();
            // A rejected key or secret leaves the flag true, as initWithOptions set it, so the
            // move is not repeated. Otherwise shouldRetry decides: true stores false, and the next
            // storage created runs the move again.
            if (invalidAppKeyOrSecret) {
                ns::LogStore::write("Dropbox v1 migration: invalidAppKeyOrSecret!");
            } else {
                ns::LogStore::write(ns::stringWithFormat("Dropbox v1 migration: %@!", shouldRetry ? "not successful, wil retry" : "success"));
                defaults->setBool_forKey(!shouldRetry, cZV_DB_ConvertedFromV1);
            }
            defaults->synchronize();
        },
        optionText(pOptions_, DXDockraOptionsKeyDropboxAppKey), sec::SecretData(optionText(pOptions_, DXDockraOptionsKeyDropboxAppSecret)));
}

// ---- DXStorage ------------------------------------------------------------------------------

void DXDropboxStorage::openWithCompletion(OpenCompletion completion) {
    if (completion) pCompletionCallbacks_.push_back(std::move(completion));
    // A further open only joins the queue: three opens during one sign-in make one authorize()
    // call and three callbacks. A null completion is not queued but can still start the sign-in.
    if (pIsOpening_) return;
    pIsOpening_ = true;
    if (ns::ErrorPtr refused = pClient_->authorize()) {
        DXLogStorageError(DXStorageTypeDropbox, "Dropbox Login: %@", refused->localizedDescription());
        std::weak_ptr<DXDropboxStorage> weak = self();
        // The refusal is delivered in a later main-queue turn, not from inside this call.
        // pIsOpening_ stays true until then, so opens arriving in between join the queue and get
        // the same refusal.
        ns::dispatchMain([weak] {
            auto storage = weak.lock();
            if (!storage) return;
            storage->finishWithErrors([storage] { return NSError_Additions::authorizationErrorForStorage(*storage); });
        });
    }
}

void DXDropboxStorage::close() { pClient_->unlinkAndResetClients(); }

bool DXDropboxStorage::isOpen() const { return pClient_->authorizedClient() != nullptr; }

DXStorageRequestPtr DXDropboxStorage::createStorageRequest() { return std::make_shared<DXDropboxStorageRequest>(self()); }

// ---- sign-in result -----------------------------------------------------------------------

void DXDropboxStorage::dropboxSessionAuthorization(const ns::Notification& notification) {
    // A notification without a usable result leaves this null. It is still passed on and ends as a
    // failed sign-in, so the waiting opens get an answer.
    auto result = notification.object().objectAs<DXDropboxAuthResult>();
    if (result && result->kind() == DXDropboxAuthResult::Kind::Stray) return;  // no sign-in waited for it
    std::weak_ptr<DXDropboxStorage> weak = self();
    auto handleLater = [weak, result] {
        DXDispatcher::dispatchAfter_block(cAuthorizationHandlingDelay, [weak, result] {
            if (auto storage = weak.lock()) storage->handleAuthorizationResult(result);
        });
    };
    // The delay counts from the moment the result settles; with no result there is nothing to wait
    // for and it starts at once.
    if (result) result->whenSettled(handleLater);
    else handleLater();
}

void DXDropboxStorage::handleAuthorizationResult(const std::shared_ptr<DXDropboxAuthResult>& result) {
    using Kind = DXDropboxAuthResult::Kind;
    auto storage = self();
    if (result && result->kind() == Kind::Cancelled) {
        ns::LogStore::write("Dropbox Login: User cancelled!");
        return finishWithErrors([storage] { return NSError_Additions::authorizationCancelledByUserErrorForStorage(*storage); });
    }
    if (result && result->kind() == Kind::Success) {
        ns::LogStore::write("Dropbox Login: Success!");
        return finishWithErrors([] { return ns::ErrorPtr(); });
    }
    ns::LogStore::write("Dropbox Login: Error!");
    if (result && !result->errorText().empty()) DXLogStorageError(DXStorageTypeDropbox, "%@", result->errorText());
    finishWithErrors([storage] { return NSError_Additions::authorizationErrorForStorage(*storage); });
}

void DXDropboxStorage::finishWithErrors(ns::Block<ns::ErrorPtr()> error) {
    // The queue is moved out and pIsOpening_ cleared before any completion runs. A completion may
    // therefore call openWithCompletion again: its entry lands in the emptied member queue and
    // starts a new sign-in, instead of changing the vector being walked.
    auto callbacks = std::move(pCompletionCallbacks_);
    pCompletionCallbacks_.clear();
    pIsOpening_ = false;
    pClient_->pendingSignIn().end();
    DXStoragePtr storage = self();
    for (const OpenCompletion& completion : callbacks) completion(storage, error());
}
