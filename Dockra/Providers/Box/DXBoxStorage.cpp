// The Box storage: set-up and migration, open and heartbeat, sign-in screen.
#include "Dockra/Providers/Box/DXBoxStorage.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/Box/DXBoxStorageRequest.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace {

// Opens a Box account by testing its tokens with a heartbeat, and brings up a sign-in page when
// the client cannot refresh them. Opens are queued: the first starts the work, and a heartbeat
// answer, a finished sign-in or a cancel ends in finishWithError, which answers the whole queue.
// Work that changes the queue or the flags after a client answer goes through the main queue
// first. Construction has two steps, because initWithOptions needs shared_from_this. The latest
// client is shared as a weak reference under gClientMutex, so a redirect can find it without
// keeping it alive.
std::mutex gClientMutex;
std::weak_ptr<DXBoxClient> gLatestClient;

// Built on first use, so a maker can be set even while other files' static objects are still being
// initialised.
DXBoxStorage::SignInScreenMaker& boxSignInScreenMaker() {
    static DXBoxStorage::SignInScreenMaker maker;
    return maker;
}

// A missing option and one without a text value both give an empty string, so callers need a
// single test for "not set".
std::string optionText(const ns::Dictionary& options, const ns::String& key) {
    return options.objectForKey(key).stringValue().value_or("").UTF8String();
}

// `storedEndpoint`: the server a stored refresh token belongs to, used when the options name none.
DXBoxClientSettings settingsFromOptions(const ns::Dictionary& options, const std::string& storedEndpoint) {
    DXBoxClientSettings settings;
    // An endpoint in the options wins over the stored one. With neither, the default endpoints
    // stay and endpointOverride is left unset.
    std::string endpoint = optionText(options, DXBoxStorageOptionsKeyEndpoint);
    if (endpoint.empty()) endpoint = storedEndpoint;
    if (!endpoint.empty()) {
        settings.endpoints = DXBoxEndpoints::atServer(endpoint);
        settings.endpointOverride = endpoint;
    }
    // The single addresses are applied after the common endpoint, so they win one by one: with
    // endpoint A and API address B, api is B while upload and oauth stay at A. In the other order
    // atServer would overwrite them.
    if (auto api = optionText(options, DXBoxStorageOptionsKeyAPIBaseURL); !api.empty()) settings.endpoints.api = api;
    if (auto upload = optionText(options, DXBoxStorageOptionsKeyUploadBaseURL); !upload.empty()) settings.endpoints.upload = upload;
    if (auto oauth = optionText(options, DXBoxStorageOptionsKeyOAuthBaseURL); !oauth.empty()) settings.endpoints.oauth = oauth;
    settings.caFile = optionText(options, DXBoxStorageOptionsKeyCertificateAuthorities);
    return settings;
}

}  // namespace

// The settings are worked out twice: first without a stored server, just to reach the keychain,
// then with the server found beside the refresh token. A token is thus used against the server
// that issued it unless the options name another.
DXBoxStorage::DXBoxStorage(const ns::Dictionary& options, sec::Keychain keychain) : pOptions_(options) {
    // The server of a stored sign-in counts before the client is made (only the keychain is read here).
    DXBoxClient probe(settingsFromOptions(options, {}), keychain);
    auto stored = probe.storedRefreshToken();
    pClient_ = std::make_shared<DXBoxClient>(settingsFromOptions(options, stored ? stored->second : std::string()), std::move(keychain));
    // A later storage replaces an earlier one here, so redirects go to the client made last.
    std::lock_guard lock(gClientMutex);
    gLatestClient = pClient_;
}

// The object must be owned by a shared_ptr before initWithOptions runs, since that calls self() to
// register the storage as observer. Calling it from the constructor would throw bad_weak_ptr.
DXBoxStoragePtr DXBoxStorage::storageWithOptions(const ns::Dictionary& options, sec::Keychain keychain) {
    auto storage = std::make_shared<DXBoxStorage>(options, std::move(keychain));
    storage->initWithOptions();
    return storage;
}

void DXBoxStorage::registerStorageFactory() {
    DXDockra::registerStorageFactory(DXStorageTypeBox, [](const ns::Dictionary& options) -> DXStoragePtr { return storageWithOptions(options); });
    // The client is looked up when the redirect arrives, not at registration, so storages made
    // later are served too. Without a living client the redirect is dropped, and the handler
    // returns an empty Id in both cases.
    DXDockra::setLoginURLHandler(DXBoxURLSchemePrefix, [](const ns::URLPtr& url) -> ns::Id {
        if (auto client = sharedClient()) client->handleRedirectURL(url);
        return ns::Id();
    });
}

void DXBoxStorage::setSignInScreenMaker(SignInScreenMaker maker) { boxSignInScreenMaker() = std::move(maker); }

// Gives nil once the latest client is gone, even if the client of an earlier storage still lives.
DXBoxClientPtr DXBoxStorage::sharedClient() {
    std::lock_guard lock(gClientMutex);
    return gLatestClient.lock();
}

void DXBoxStorage::initWithOptions() {
    // An older release kept the refresh token in the defaults: it moves to the keychain.
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (auto legacy = defaults->stringForKey(DXBoxStorageKeyRefreshToken)) {
        if (!legacy->isEmpty()) {
            if (ns::ErrorPtr error = pClient_->storeRefreshToken(sec::SecretData(legacy->UTF8String()))) {
                DXLogStorageError(DXStorageTypeBox, "The Box sign-in could not be moved to the keychain: %@", error->localizedDescription());
            }
        }
        defaults->removeObjectForKey(DXBoxStorageKeyRefreshToken);
        defaults->synchronize();
    }
    // Must follow the migration above, so that a token just moved to the keychain is loaded in the
    // same start. The access token is left empty, which makes the client fetch one with the
    // refresh token.
    if (auto stored = pClient_->storedRefreshToken()) pClient_->setTokens({}, stored->first);
    pClient_->setClientCredentials(optionText(pOptions_, DXDockraOptionsKeyBoxClientId),
                                   sec::SecretData(optionText(pOptions_, DXDockraOptionsKeyBoxClientSecret)));
    pClient_->setObserver(std::static_pointer_cast<DXBoxContextObserver>(self()));
    // The storage owns the client and the client keeps the handler, so a strong capture would form
    // a cycle and neither would be freed.
    std::weak_ptr<DXBoxStorage> weak = self();
    pClient_->setAbandonedHandler([weak] {
        // No redirect came back: the page is left as the user would leave it.
        auto storage = weak.lock();
        // pSignIn_ is null until the first sign-in page has been shown.
        if (!storage || !storage->pSignIn_) return;
        DXLogStorageInfo(DXStorageTypeBox, "Box Login: no answer came back; the sign-in was given up");
        // tapCancel posts the cancel notification observed below, so giving up takes the same path
        // as a cancel by the user and the queued opens are answered.
        storage->pSignIn_->tapCancel();
    });
    ns::NotificationCenter::defaultCenter().addObserver_selector_name_object(self(), &DXBoxStorage::boxAPIAuthenticationDidCancel,
                                                                            "boxAPIAuthenticationDidCancel:",
                                                                            DXBoxSessionAuthorizationCancelledNotification);
}

// The block is dropped if the storage has gone by its turn. Otherwise the locked pointer keeps the
// storage alive until the block returns.
void DXBoxStorage::onMain(ns::Block<void(DXBoxStorage&)> block) {
    std::weak_ptr<DXBoxStorage> weak = std::static_pointer_cast<DXBoxStorage>(shared_from_this());
    ns::dispatchMain([weak, block = std::move(block)] {
        if (auto storage = weak.lock()) block(*storage);
    });
}

// ---- DXStorage ------------------------------------------------------------------------------

void DXBoxStorage::openWithCompletion(OpenCompletion completion) {
    // Queued before the flag is tested, so an open during a running one still gets its answer: of
    // three opens in a row the first starts the heartbeat, the other two return below, and one
    // finishWithError answers all three. A null completion still starts an open.
    if (completion) pCompletionCallbacks_.push_back(std::move(completion));
    if (pIsOpening_) return;
    pIsOpening_ = true;
    if (signInNeeded_) {
        // The last heartbeat was refused even with fresh tokens: straight to the sign-in.
        onMain([](DXBoxStorage& storage) { storage.presentSignIn(); });
        return;
    }
    performHeartbeat();
}

// Both copies of the refresh token have to go: with the keychain entry left behind, the next start
// would load it and the storage would be open again.
void DXBoxStorage::close() {
    pClient_->clearTokens();
    if (ns::ErrorPtr error = pClient_->removeStoredRefreshToken()) {
        DXLogStorageError(DXStorageTypeBox, "The Box sign-in could not be removed: %@", error->localizedDescription());
    }
}

// Tells only that a refresh token is held, without asking the server, so it can be true before any
// heartbeat has confirmed the sign-in.
bool DXBoxStorage::isOpen() const { return pClient_->hasRefreshToken(); }

DXStorageRequestPtr DXBoxStorage::createStorageRequest() { return std::make_shared<DXBoxStorageRequest>(self()); }

// A null error or one from another domain gives false.
bool DXBoxStorage::handleBoxError(const ns::ErrorPtr& error) {
    if (!error || error->domain() != DXBoxClientErrorDomain) return false;
    const ns::Integer code = error->code();
    return code == DXBoxClientErrorExpiredTokenQueued || code == DXBoxClientErrorExpiredTokenNotRepeatable ||
           code == DXBoxClientErrorExpiredTokenRepeated;
}

void DXBoxStorage::finishWithError(const ns::ErrorPtr& error) {
    // The queue is emptied and the flag reset before any completion runs. A completion may then
    // call openWithCompletion again, and its open starts anew instead of joining the list being
    // walked.
    auto callbacks = std::move(pCompletionCallbacks_);
    pCompletionCallbacks_.clear();
    pIsOpening_ = false;
    // Holds the storage through the loop, even if a completion releases the last outside
    // reference.
    DXStoragePtr storage = self();
    for (const OpenCompletion& completion : callbacks) completion(storage, error);
}

// ---- heartbeat ----------------------------------------------------------------------------------

void DXBoxStorage::performHeartbeat() {
    ns::Log("%@: performing Box heartbeat", className());
    std::weak_ptr<DXBoxStorage> weak = self();
    // Folder 0 is the root of a Box account, so it can be asked for without knowing any other id.
    pClient_->apiCall("GET", "folders/0", nullptr, [weak](const DXBoxResponse& response) {
        auto storage = weak.lock();
        if (!storage) return;
        storage->onMain([response](DXBoxStorage& self) { self.heartbeatAnswered(response); });
    });
}

void DXBoxStorage::heartbeatAnswered(const DXBoxResponse& response) {
    if (!response.error) {
        ns::Log("%@: hearbeat successful - App is authorized", className());
        return finishWithError(nullptr);
    }
    // Must be tested before handleBoxError, which also accepts this code and would return without
    // answering the queue.
    if (response.error->domain() == DXBoxClientErrorDomain && response.error->code() == DXBoxClientErrorExpiredTokenRepeated) {
        // Fresh tokens and still refused: no wait without end; the next open signs in anew.
        DXLogStorageError(DXStorageTypeBox, "Box refused the heartbeat after a token refresh");
        signInNeeded_ = true;
        return finishWithError(NSError_Additions::authorizationErrorForStorage(*this));
    }
    // The client repeats the heartbeat after a refresh, or a refresh error brings up the sign-in.
    if (handleBoxError(response.error)) return;
    ns::Log("%@", response.error->localizedDescription());
    finishWithError(response.error);
}

// ---- announcements ------------------------------------------------------------------------------

void DXBoxStorage::boxAPIAuthenticationDidSucceed() {
    onMain([](DXBoxStorage& storage) {
        ns::Log("Received OAuth2 successfully authenticated notification");
        if (auto screen = storage.pAuthorizationNavigationViewController_) screen->dismissAnimated_completion(true, nullptr);
        // The context now holds the new tokens; only the refresh token is kept, never logged.
        if (ns::ErrorPtr error = storage.pClient_->storeRefreshToken(storage.pClient_->currentRefreshToken())) {
            DXLogStorageError(DXStorageTypeBox, "The Box sign-in could not be stored: %@", error->localizedDescription());
        }
        // Cleared before the completions run, so that one which opens again gets a heartbeat and
        // not another sign-in page.
        storage.signInNeeded_ = false;
        storage.finishWithError(nullptr);
    });
}

// The cause goes to the log only; the queued opens learn a failed sign-in as a cancel by the user.
void DXBoxStorage::boxAPIAuthenticationDidFail(const ns::ErrorPtr& error) {
    if (error) DXLogStorageError(DXStorageTypeBox, "Box Login: %@", error->localizedDescription());
    onMain([](DXBoxStorage& storage) { storage.finishWithError(NSError_Additions::authorizationCancelledByUserErrorForStorage(storage)); });
}

void DXBoxStorage::boxAPIInitiateLogin() {
    ns::Log("%@: initializing authorization login", className());
    onMain([](DXBoxStorage& storage) { storage.presentSignIn(); });
}

// Runs on the calling thread without a hop to the main queue, as it uses the client and leaves the
// open queue and its flags alone.
void DXBoxStorage::boxTokensDidRefresh(const sec::SecretData& refreshToken) {
    // Rotated every time: the old one no longer works, so the new one is kept at once.
    if (ns::ErrorPtr error = pClient_->storeRefreshToken(refreshToken)) {
        DXLogStorageError(DXStorageTypeBox, "The Box sign-in could not be stored: %@", error->localizedDescription());
    }
    ns::Log("%@: token did refresh", className());
}

void DXBoxStorage::boxAPIAuthenticationDidCancel(const ns::Notification&) {
    auto screen = pAuthorizationNavigationViewController_;
    std::weak_ptr<DXBoxStorage> weak = self();
    auto finish = [weak] {
        auto storage = weak.lock();
        if (!storage) return;
        // Ended before the opens are answered, so a completion that opens again does not meet the
        // old sign-in still pending.
        storage->pClient_->pendingSignIn().end();
        storage->finishWithError(NSError_Additions::authorizationCancelledByUserErrorForStorage(*storage));
    };
    // With a screen, the opens are answered as the completion of its dismissal. Without one,
    // finish still waits for a main-queue turn and does not run inside the notification.
    if (screen) screen->dismissAnimated_completion(true, finish);
    else ns::dispatchMain(finish);
}

void DXBoxStorage::presentSignIn() {
    pSignIn_ = std::make_shared<DXBoxSignIn>(pClient_->beginSignIn(), pClient_->redirectURI(), pClient_);
    const SignInScreenMaker& maker = boxSignInScreenMaker();
    pAuthorizationNavigationViewController_ = maker ? maker(pSignIn_) : nullptr;
    // Without a maker, or when it returns nil, a plain presence stands in, so the success and
    // cancel paths have something to dismiss.
    if (!pAuthorizationNavigationViewController_) pAuthorizationNavigationViewController_ = std::make_shared<DXSignInPresence>();
    pAuthorizationNavigationViewController_->present();
    // Comes last because load can lead to a cancel, whose handler reads the screen and the sign-in
    // set above.
    pSignIn_->load();
}
