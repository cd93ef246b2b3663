// The WebDAV storage: the account in the keychain, the client, the login
// queue and the two path answers the facade asks for.
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/UI/Storyboard.hpp"

DXWebDAVStorage::DXWebDAVStorage(const ns::Dictionary& options, sec::Keychain keychain)
    : pOptions_(options), pKeychain_(std::move(keychain)) {
    createWebDAVClient();
}

void DXWebDAVStorage::registerStorageFactory() {
    DXDockra::registerStorageFactory(DXStorageTypeWebDAV,
                                     [](const ns::Dictionary& options) -> DXStoragePtr { return std::make_shared<DXWebDAVStorage>(options); });
}

// ---- account ----------------------------------------------------------------------------

std::optional<sec::KeychainItem> DXWebDAVStorage::storedItem() const {
    auto found = pKeychain_.findItemWithIdentifier(cKeychainIdentifier);
    if (found.status == sec::KeychainLookupStatus::CouldNotRead) {
        DXLogStorageError(DXStorageTypeWebDAV, "The keychain could not be read: %@", found.error->localizedDescription());
    }
    return found.item;
}

std::string DXWebDAVStorage::fetchStoredUser() const {
    auto item = storedItem();
    return item ? item->account : std::string();
}

sec::SecretData DXWebDAVStorage::fetchStoredPass() const {
    auto item = storedItem();
    return item ? item->secret : sec::SecretData();
}

std::string DXWebDAVStorage::fetchStoredHost() const {
    auto item = storedItem();
    return item ? item->service : std::string();
}

ns::ErrorPtr DXWebDAVStorage::storeUser_pass_host(const std::string& user, const sec::SecretData& pass, const std::string& host) {
    sec::KeychainItem item = storedItem().value_or(sec::KeychainItem{cKeychainIdentifier, {}, {}, {}});
    item.account = user;
    // An unlink (both empty) keeps the server that was typed last.
    if (!user.empty() || !pass.isEmpty()) item.service = host;
    item.secret = pass;
    ns::ErrorPtr error = pKeychain_.storeItem(item);
    if (error) DXLogStorageError(DXStorageTypeWebDAV, "The account could not be stored: %@", error->localizedDescription());
    return error;
}

bool DXWebDAVStorage::isOpen() const {
    auto item = storedItem();
    return item && !item->account.empty() && !item->secret.isEmpty();
}

ns::WebDAVClientPtr DXWebDAVStorage::makeClient(const ns::URLPtr& server, const std::string& user,
                                                const sec::SecretData& password) const {
    ns::WebDAVClientSettings settings;
    settings.caFile = pOptions_.objectForKey(DXWebDAVStorageOptionsKeyCertificateAuthorities).stringValue().value_or("").UTF8String();
    return std::make_shared<ns::WebDAVClient>(server, user, std::string(password.reveal()), settings);
}

void DXWebDAVStorage::createWebDAVClient() {
    auto item = storedItem();
    if (!item || item->account.empty() || item->secret.isEmpty()) return;
    setPWebDAVClient(makeClient(ns::URL::URLWithString(ns::String(item->service)), item->account, item->secret));
}

void DXWebDAVStorage::close() {
    storeUser_pass_host("", sec::SecretData(), "");
    setPWebDAVClient(makeClient(nullptr, "", sec::SecretData()));
}

DXStorageRequestPtr DXWebDAVStorage::createStorageRequest() { return std::make_shared<DXWebDAVStorageRequest>(self()); }

// ---- paths ------------------------------------------------------------------------------

std::optional<ns::String> DXWebDAVStorage::pBasePath() const {
    if (!isOpen()) return ns::String();
    auto parts = ns::URLComponents::componentsWithString(ns::String(fetchStoredHost()));
    if (!parts) return ns::String();
    // Scheme, host and port only: a user part (maybe with a password), a
    // query or a fragment of the typed text is never shown.
    parts->setUser(std::nullopt);
    parts->setPassword(std::nullopt);
    parts->setPercentEncodedPath(u"");
    parts->setQuery(std::nullopt);
    parts->setFragment(std::nullopt);
    return parts->string().value_or(ns::String());
}

std::optional<ns::String> DXWebDAVStorage::pRootFolderPath() const {
    if (!isOpen()) return ns::String("/");
    ns::URLPtr url = ns::URL::URLWithString(ns::String(fetchStoredHost()));
    if (!url) return ns::String("/");
    ns::String path = url->components().path();
    if (!path.hasPrefix("/")) path = ns::String("/").stringByAppendingString(path);
    if (!path.hasSuffix("/")) path = path.stringByAppendingString("/");
    return path;
}

// ---- login ------------------------------------------------------------------------------

void DXWebDAVStorage::openWithCompletion(OpenCompletion completion) {
    pCompletionCallbacks_.push_back(std::move(completion));
    if (!pIsOpening_) openStorage();
}

void DXWebDAVStorage::openStorage() {
    pIsOpening_ = true;
    // The login form comes from the storyboard "DXWebDAV". Without one no
    // account can be entered here: the open fails as an authorisation
    // failure, in a later turn (completions never run inside the call).
    if (!ui::Storyboard::storyboardWithName(u"DXWebDAV")) {
        std::weak_ptr<DXWebDAVStorage> weak = self();
        ns::dispatchMain([weak] {
            if (auto storage = weak.lock()) {
                DXLogStorageError(DXStorageTypeWebDAV, "No account is stored and no login form is available");
                storage->finishWithError(NSError_Additions::authorizationErrorForStorage(*storage));
            }
        });
        return;
    }
    // A form is registered: it is shown by the storage browser's login
    // screen, which hands the account back through the connection test.
    DXLogStorageInfo(DXStorageTypeWebDAV, "Waiting for the login form");
}

void DXWebDAVStorage::authorizationCancelledByUser() {
    finishWithError(NSError_Additions::authorizationCancelledByUserErrorForStorage(*this));
}

void DXWebDAVStorage::finishWithError(const ns::ErrorPtr& error) {
    auto callbacks = std::move(pCompletionCallbacks_);
    pCompletionCallbacks_.clear();
    pIsOpening_ = false;
    DXStoragePtr storage = self();
    for (const OpenCompletion& completion : callbacks) {
        if (completion) completion(storage, error);
    }
}
