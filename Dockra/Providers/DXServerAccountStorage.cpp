// The account and login queue of a server storage.
#include "Dockra/Providers/DXServerAccountStorage.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Dockra/Providers/DXServerLoginForm.hpp"

namespace {

// Keeps a server storage's account in the keychain, with a copy in memory, and gathers calls to
// open the storage behind one login form. Reads go through storedItem, and storeUser_pass_host
// renews the copy once the keychain has accepted the write. openWithCompletion queues its
// completion and starts the form when no open is running; the form's cancel or connect report, or
// the lack of a form, reaches finishWithError, which answers the whole queue. The presenter is one
// static object shared by these storages, so it has to be set before the first open.
DXServerAccountStorage::LoginFormPresenter& loginFormPresenter() {
    static DXServerAccountStorage::LoginFormPresenter presenter;
    return presenter;
}

}  // namespace

DXServerAccountStorage::DXServerAccountStorage(Identity identity, const ns::Dictionary& options, sec::Keychain keychain)
    : identity_(std::move(identity)), pOptions_(options), pKeychain_(std::move(keychain)) {}

// ---- account ----------------------------------------------------------------------------

std::optional<sec::KeychainItem> DXServerAccountStorage::storedItem() const {
    if (pKeychainItem_) return *pKeychainItem_;
    auto found = pKeychain_.findItemWithIdentifier(identity_.keychainIdentifier);
    // A failed read is logged but not kept, so the next call asks the keychain again. To callers
    // it looks like no account.
    if (found.status == sec::KeychainLookupStatus::CouldNotRead) {
        DXLogStorageError(identity_.type, "The keychain could not be read: %@", found.error->localizedDescription());
        return std::nullopt;
    }
    pKeychainItem_ = found.item;
    return found.item;
}

std::string DXServerAccountStorage::fetchStoredUser() const {
    auto item = storedItem();
    return item ? item->account : std::string();
}

sec::SecretData DXServerAccountStorage::fetchStoredPass() const {
    auto item = storedItem();
    return item ? item->secret : sec::SecretData();
}

std::string DXServerAccountStorage::fetchStoredHost() const {
    auto item = storedItem();
    return item ? item->service : std::string();
}

ns::ErrorPtr DXServerAccountStorage::storeUser_pass_host(const std::string& user, const sec::SecretData& pass,
                                                         const std::string& host) {
    sec::KeychainItem item = storedItem().value_or(sec::KeychainItem{identity_.keychainIdentifier, {}, {}, {}});
    item.account = user;
    // Clearing the account keeps its host: with user and pass both empty, service stays as the
    // stored item had it, and fetchStoredHost still returns it.
    if (!user.empty() || !pass.isEmpty()) item.service = host;
    item.secret = pass;
    ns::ErrorPtr error = pKeychain_.storeItem(item);
    if (error) {
        DXLogStorageError(identity_.type, "The account could not be stored: %@", error->localizedDescription());
        pKeychainItem_.reset();  // what the keychain holds now is read again
        return error;
    }
    // Only a write that succeeded reaches the copy in memory, so isOpen and the fetch methods do
    // not report an account the keychain refused.
    pKeychainItem_ = std::optional<sec::KeychainItem>(std::move(item));
    return nullptr;
}

bool DXServerAccountStorage::isOpen() const {
    auto item = storedItem();
    return item && !item->account.empty() && !item->secret.isEmpty();
}

// An empty result means no open account or a host that cannot be parsed; only the second calls
// parseFailure, with the step that failed, "components" or "url", and the stored text.
std::string DXServerAccountStorage::storedServerOrigin(ns::Block<void(const char*, const std::string&)> parseFailure) const {
    if (!isOpen()) return {};
    const std::string host = fetchStoredHost();
    auto parts = ns::URLComponents::componentsWithString(ns::String(host));
    if (!parts) {
        if (parseFailure) parseFailure("components", host);
        return {};
    }
    // Scheme, host and port only: a user part (maybe with a password), a
    // query or a fragment of the typed text is never shown.
    parts->setUser(std::nullopt);
    parts->setPassword(std::nullopt);
    // The path goes as well: a host entered with port 8443 and path /dav keeps the port and loses
    // /dav.
    parts->setPercentEncodedPath(u"");
    parts->setQuery(std::nullopt);
    parts->setFragment(std::nullopt);
    auto text = parts->string();
    if (!text || !ns::URL::URLWithString(*text)) {
        if (parseFailure) parseFailure("url", host);
        return {};
    }
    return text->UTF8String();
}

// ---- login ------------------------------------------------------------------------------

void DXServerAccountStorage::setLoginFormPresenter(LoginFormPresenter presenter) {
    loginFormPresenter() = std::move(presenter);
}

void DXServerAccountStorage::openWithCompletion(OpenCompletion completion) {
    // Queued before the check, so the completion is in place whatever openStorage does. A call
    // during a running open only joins the queue and shares its result.
    pCompletionCallbacks_.push_back(std::move(completion));
    if (!pIsOpening_) openStorage();
}

void DXServerAccountStorage::openStorage() {
    pIsOpening_ = true;
    // The login form comes from the storage's storyboard. Without one no
    // account can be entered here: the open fails as an authorisation
    // failure, in a later turn (completions never run inside the call).
    const LoginFormPresenter& presenter = loginFormPresenter();
    if (!presenter.hasForm || !presenter.hasForm(identity_.storyboardName)) {
        std::weak_ptr<DXServerAccountStorage> weak = std::static_pointer_cast<DXServerAccountStorage>(shared_from_this());
        ns::dispatchMain([weak] {
            if (auto storage = weak.lock()) {
                DXLogStorageError(storage->identity_.type, "No account is stored and no login form is available");
                storage->finishWithError(NSError_Additions::authorizationErrorForStorage(*storage));
            }
        });
        return;
    }
    presentLoginForm();
}

std::shared_ptr<ui::ViewController> DXServerAccountStorage::presentLoginForm() {
    const LoginFormPresenter& presenter = loginFormPresenter();
    auto self = std::static_pointer_cast<DXServerAccountStorage>(shared_from_this());
    std::weak_ptr<DXServerAccountStorage> weak = self;
    std::shared_ptr<ui::ViewController> screen;
    if (presenter.present) {
        // The block captures this method's locals by reference, so present must run it before it
        // returns and may not keep it.
        screen = presenter.present(identity_.storyboardName, [&](DXServerLoginForm& form) {
            form.setPLoginStorage(self);
            form.setDidCancelCallback([weak] {
                if (auto storage = weak.lock(); storage && storage->pIsOpening_) storage->authorizationCancelledByUser();
            });
            // The form's test has stored the account before it reports.
            form.setDidConnectCallback([weak](const std::string&, const std::string&, const sec::SecretData&) {
                if (auto storage = weak.lock(); storage && storage->pIsOpening_) storage->finishWithError(nullptr);
            });
        });
    }
    if (!screen) {
        // Nothing to show the form with: the opens wait for an account
        // that a connection test stores.
        DXLogStorageInfo(identity_.type, "Waiting for the login form");
        // pIsOpening_ stays true on this path, so further opens join the queue and wait too.
        return nullptr;
    }
    pLoginForm_ = screen;
    return screen;
}

void DXServerAccountStorage::authorizationCancelledByUser() {
    finishWithError(NSError_Additions::authorizationCancelledByUserErrorForStorage(*this));
}

void DXServerAccountStorage::finishWithError(const ns::ErrorPtr& error) {
    // The queue is moved out and the flag cleared before the callbacks run, so a completion may
    // call openWithCompletion again: it starts a new open and does not alter the list being
    // walked.
    auto callbacks = std::move(pCompletionCallbacks_);
    pCompletionCallbacks_.clear();
    pIsOpening_ = false;
    DXStoragePtr storage = std::static_pointer_cast<DXStorage>(shared_from_this());
    for (const OpenCompletion& completion : callbacks) {
        if (completion) completion(storage, error);
    }
}
