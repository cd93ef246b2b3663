// The Drive storage: restore, sign-in queue, cancel, close.
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorage.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorageRequest.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

#include <mutex>

namespace {

// Guards gLatestStorage alone. It is held just to publish or copy the pointer, not while a
// redirect is handled.
std::mutex gStorageMutex;
// Weak, so receiving redirects does not keep a storage alive that the app has let go.
std::weak_ptr<DXGoogleDriveStorage> gLatestStorage;

// The maker is built at the first call, so it exists even when a setter runs during static
// initialisation.
DXGoogleDriveStorage::SignInScreenMaker& driveSignInScreenMaker() {
    static DXGoogleDriveStorage::SignInScreenMaker maker;
    return maker;
}

// An option without a string value reads as empty text, which the callers take as "not set".
std::string optionText(const ns::Dictionary& options, const ns::String& key) {
    return options.objectForKey(key).stringValue().value_or("").UTF8String();
}

}  // namespace

// The options and the keychain are moved into place before the body runs, because restore reads
// keychain_ and pClientId() reads pOptions_.
DXGoogleDriveStorage::DXGoogleDriveStorage(const ns::Dictionary& options, sec::Keychain keychain)
    : pOptions_(options), keychain_(std::move(keychain)) {
    // A stored authorisation from a compatible server keeps talking to that server.
    auto stored = DXGoogleDriveAuthorization::restore(keychain_);
    const std::string endpoint = optionText(options, DXGoogleDriveStorageOptionsKeyEndpoint);
    // The stored server wins over the option: with A stored and B in the options the client talks
    // to A. With neither, the default Drive endpoints are used.
    const std::string server = stored && !stored->endpoint.empty() ? stored->endpoint : endpoint;
    pDriveService_ = std::make_shared<DXGoogleDriveService>(server.empty() ? DXGoogleDriveEndpoints() : DXGoogleDriveEndpoints::atServer(server),
                                                            optionText(options, DXGoogleDriveStorageOptionsKeyCertificateAuthorities));
    // The override is the option's address even when a stored server was chosen above;
    // storeAuthorization falls back to it.
    pDriveService_->setEndpointOverride(endpoint);
    pDriveService_->setClientCredentials(pClientId(), pClientSecret());
    if (stored) pDriveService_->setAuthorization(*stored);
}

DXGoogleDriveStoragePtr DXGoogleDriveStorage::storageWithOptions(const ns::Dictionary& options, sec::Keychain keychain) {
    auto storage = std::make_shared<DXGoogleDriveStorage>(options, std::move(keychain));
    // A refreshed access token outlives the process too.
    std::weak_ptr<DXGoogleDriveStorage> weak = storage;
    // Installed here and not in the constructor, where no weak pointer to the storage can be had
    // yet. A strong capture would let the storage's own service keep it alive.
    storage->pDriveService_->setAuthorizationChangedHandler([weak] {
        if (auto strong = weak.lock()) strong->pDriveService_->authorization().save(strong->keychain_);
    });
    std::lock_guard lock(gStorageMutex);
    // The newest storage takes over the redirects from the one made before it.
    gLatestStorage = storage;
    return storage;
}

void DXGoogleDriveStorage::setSignInScreenMaker(SignInScreenMaker maker) { driveSignInScreenMaker() = std::move(maker); }

void DXGoogleDriveStorage::registerStorageFactory() {
    DXDockra::registerStorageFactory(DXStorageTypeGoogleDrive,
                                     [](const ns::Dictionary& options) -> DXStoragePtr { return storageWithOptions(options); });
    DXDockra::setLoginURLHandler(ns::String(DXGoogleDriveSignIn::cRedirectScheme), [](const ns::URLPtr& url) -> ns::Id {
        std::shared_ptr<DXGoogleDriveStorage> storage;
        {
            std::lock_guard lock(gStorageMutex);
            // The strong copy keeps the storage alive through the call below, which runs after the
            // lock is released. Code reached from it can then make another storage, which needs
            // the same non-recursive mutex.
            storage = gLatestStorage.lock();
        }
        return ns::Id(storage && storage->handleRedirectURL(url));
    });
}

std::string DXGoogleDriveStorage::pClientId() const { return optionText(pOptions_, DXDockraOptionsKeyGoogleDriveClientId); }

sec::SecretData DXGoogleDriveStorage::pClientSecret() const {
    return sec::SecretData(optionText(pOptions_, DXDockraOptionsKeyGoogleDriveClientSecret));
}

// ---- DXStorage ------------------------------------------------------------------------------

bool DXGoogleDriveStorage::isOpen() const { return pDriveService_->canAuthorize(); }

DXStorageRequestPtr DXGoogleDriveStorage::createStorageRequest() { return std::make_shared<DXGoogleDriveStorageRequest>(self()); }

// Signing out removes the keychain item and replaces the service's authorisation with a blank one.
void DXGoogleDriveStorage::close() {
    DXGoogleDriveAuthorization::remove(keychain_);
    DXGoogleDriveAuthorization forgotten;
    // The server address survives the sign-out, so the blank authorisation still names the server
    // that was in use.
    forgotten.endpoint = pDriveService_->authorization().endpoint;
    pDriveService_->setAuthorization(forgotten);
}

void DXGoogleDriveStorage::openWithCompletion(OpenCompletion completion) {
    if (completion) pCompletionCallbacks_.push_back(std::move(completion));
    // A non-null screen is the mark of a sign-in under way. finishWithError clears it.
    if (pAuthNavigationController_) return;  // the completion waits for the sign-in under way
    // Kept as the app has it: harmless without a web view.
    ns::UserDefaults::standardUserDefaults()->registerDefaults(ns::Dictionary{{u"UserAgent", ns::Id(ns::String(cUserAgent))}});
    // Must be reset for each sign-in: a flag left from an earlier cancel would make the finished
    // handler return early, and the queued completions would not run.
    pUserCancelledAuthorization_ = false;
    pDriveService_->setClientCredentials(pClientId(), pClientSecret());
    std::weak_ptr<DXGoogleDriveStorage> weak = self();
    // The storage owns the sign-in, which owns this callback, so the callback holds the storage
    // weakly to avoid a cycle.
    pSignIn_ = std::make_shared<DXGoogleDriveSignIn>(
        pDriveService_, keychain_,
        [weak](const std::shared_ptr<DXGoogleDriveSignIn>& signIn, const std::optional<DXGoogleDriveAuthorization>& authorization,
               const ns::ErrorPtr& error) {
            if (auto storage = weak.lock()) storage->viewController_finishedWithAuth_error(signIn, authorization, error);
        });
    const SignInScreenMaker& maker = driveSignInScreenMaker();
    pAuthNavigationController_ = maker ? maker(pSignIn_, [weak](const ns::ObjectPtr& sender) {
        if (auto storage = weak.lock()) storage->onAuthorizationCancelButtonTap(sender);
    }) : nullptr;
    // Without a screen a placeholder is stored, since the check at the top of this method needs a
    // non-null value. It is set before startSignIn, so an open made from inside that call waits
    // too.
    if (!pAuthNavigationController_) pAuthNavigationController_ = std::make_shared<DXSignInPresence>();
    if (!pSignIn_->startSignIn()) {
        // No page can be shown here (no sign-in page, or no client id configured).
        ns::ErrorPtr error = pClientId().empty()
                                 ? NSError_Additions::dockraErrorWithCode_andMessage(
                                       DXErrorCodeAuthorizationFailed,
                                       u"Google Drive sign-in needs the client id (VELMORA_GOOGLEDRIVE_CLIENT_ID or services.json)")
                                 : NSError_Additions::authorizationErrorForStorage(*this);
        // Ends the sign-in silently, leaving the finishWithError below as the one report of this
        // failure.
        pSignIn_->cancelSignIn();
        // Deferred, so the completion does not run before openWithCompletion has returned.
        ns::dispatchMain([weak, error] {
            if (auto storage = weak.lock()) storage->finishWithError(error);
        });
    }
}

// ---- sign-in ----------------------------------------------------------------------------------

bool DXGoogleDriveStorage::handleRedirectURL(const ns::URLPtr& url) {
    // False for a null URL or when no sign-in is held; otherwise the sign-in decides whether the
    // redirect is its own.
    return url && pSignIn_ && pSignIn_->handleRedirectURL(*url);
}

// Saves first and installs after: when the keychain refuses, the error is returned and the service
// keeps the authorisation it had.
ns::ErrorPtr DXGoogleDriveStorage::storeAuthorization(DXGoogleDriveAuthorization authorization) {
    if (authorization.endpoint.empty()) authorization.endpoint = pDriveService_->endpointOverride();
    if (ns::ErrorPtr error = authorization.save(keychain_)) return error;
    pDriveService_->setAuthorization(std::move(authorization));
    return nullptr;
}

void DXGoogleDriveStorage::viewController_finishedWithAuth_error(const std::shared_ptr<DXGoogleDriveSignIn>&,
                                                                 const std::optional<DXGoogleDriveAuthorization>& authorization,
                                                                 const ns::ErrorPtr& error) {
    // Anything but an authorisation without an error installs a blank one, so a failed sign-in
    // also drops the tokens the service held before.
    if (!error && authorization) pDriveService_->setAuthorization(*authorization);
    else pDriveService_->setAuthorization(DXGoogleDriveAuthorization{});
    if (pUserCancelledAuthorization_) return;  // the cancel finishes the open
    // Dismissing takes a turn of the run loop; the open ends after it.
    std::weak_ptr<DXGoogleDriveStorage> weak = self();
    ns::dispatchMain([weak, error] {
        if (auto storage = weak.lock()) storage->finishWithError(error);
    });
}

void DXGoogleDriveStorage::onAuthorizationCancelButtonTap(const ns::ObjectPtr&) {
    // Set at once while the rest waits for the main queue, so a sign-in that ends in between
    // leaves the reporting to the block below.
    pUserCancelledAuthorization_ = true;
    std::weak_ptr<DXGoogleDriveStorage> weak = self();
    ns::dispatchMain([weak] {
        auto storage = weak.lock();
        if (!storage) return;
        // Cancelled before it is released, so it reports nothing even if something else still
        // holds it.
        if (storage->pSignIn_) storage->pSignIn_->cancelSignIn();
        storage->pSignIn_ = nullptr;
        storage->pAuthNavigationController_ = nullptr;
        storage->finishWithError(NSError_Additions::authorizationCancelledByUserErrorForStorage(*storage));
    });
}

void DXGoogleDriveStorage::finishWithError(const ns::ErrorPtr& error) {
    // Cleared before the completions run, so one that calls openWithCompletion starts a new
    // sign-in and does not wait for the finished one.
    pAuthNavigationController_ = nullptr;
    // The list is taken out whole. Completions added during the loop go into the emptied member
    // and wait for the next outcome, and the loop's own vector does not change under it.
    auto callbacks = std::move(pCompletionCallbacks_);
    pCompletionCallbacks_.clear();
    // This strong reference also keeps the storage alive until the last completion has returned.
    DXStoragePtr storage = self();
    for (const OpenCompletion& completion : callbacks) completion(storage, error);
}
