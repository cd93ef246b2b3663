// The note storage: session set-up, the open queue, the sign-in's outcome.
#include "Dockra/Providers/Evernote/DXEvernoteStorage.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/Evernote/DXEvernoteStorageRequest.hpp"

namespace {

// Ties the storage to an Evernote session: it builds the session from the options, queues callers
// that open the storage, and translates the sign-in's errors into the library's. The handlers set
// in registerStorageFactory pass callback URLs and app activation to the shared session, not to a
// particular storage. openWithCompletion starts one sign-in at a time and authenticationEnded
// answers all who waited. Whether the storage is open is asked of the session, so no second copy
// of that state exists.
std::string optionText(const ns::Dictionary& options, const ns::String& key) {
    return options.objectForKey(key).stringValue().value_or("").UTF8String();
}

}  // namespace

DXEvernoteStorage::DXEvernoteStorage(const ns::Dictionary& options, sec::Keychain keychain) {
    // The options are read here and not kept: the secret lives only in the session.
    DXEvernoteSessionSettings settings;
    // A missing option becomes empty text. Trailing slashes are stripped next because the session
    // appends paths such as "/oauth"; a host ending in "//" loses both.
    settings.host = optionText(options, DXDockraOptionsKeyEvernoteSessionHost);
    while (!settings.host.empty() && settings.host.back() == '/') settings.host.pop_back();
    settings.consumerKey = optionText(options, DXDockraOptionsKeyEvernoteConsumerKey);
    settings.consumerSecret = sec::SecretData(optionText(options, DXDockraOptionsKeyEvernoteConsumerSecret));
    settings.client.caFile = optionText(options, DXEvernoteStorageOptionsKeyCertificateAuthorities);
    session_ = std::make_shared<DXEvernoteSession>(std::move(settings), std::move(keychain));
    DXEvernoteSession::setSharedSession(session_);
}

DXEvernoteStoragePtr DXEvernoteStorage::storageWithOptions(const ns::Dictionary& options, sec::Keychain keychain) {
    return std::make_shared<DXEvernoteStorage>(options, std::move(keychain));
}

void DXEvernoteStorage::registerStorageFactory() {
    DXDockra::registerStorageFactory(DXStorageTypeEvernote, [](const ns::Dictionary& options) -> DXStoragePtr { return storageWithOptions(options); });
    DXDockra::setLoginURLHandler(DXEvernoteURLSchemePrefix, [](const ns::URLPtr& url) -> ns::Id {
        // Looked up on each call, since a storage built after registration replaces the shared
        // session. With no session the URL is reported as not handled.
        auto session = DXEvernoteSession::sharedSession();
        return ns::Id(session && session->handleOpenURL(url));
    });
    DXDockra::setDidBecomeActiveHandler([] {
        if (auto session = DXEvernoteSession::sharedSession()) session->handleDidBecomeActive();
    });
}

void DXEvernoteStorage::openWithCompletion(OpenCompletion completion) {
    // Queued before the pIsOpening_ test, so a caller arriving during an open is answered with the
    // others.
    if (completion) pCompletionHandlers_.push_back(std::move(completion));
    if (pIsOpening_) return;
    pIsOpening_ = true;
    // The weak pointer keeps a waiting sign-in from holding the storage alive. shared_from_this
    // needs a shared owner, which storageWithOptions provides.
    std::weak_ptr<DXEvernoteStorage> weak = std::static_pointer_cast<DXEvernoteStorage>(shared_from_this());
    session_->authenticate([weak](ns::ErrorPtr error) {
        if (auto storage = weak.lock()) storage->authenticationEnded(error);
    });
}

void DXEvernoteStorage::authenticationEnded(const ns::ErrorPtr& error) {
    // Errors matching neither case below pass unchanged, and null stays null for success.
    ns::ErrorPtr mapped = error;
    if (error && error->domain() == DXEvernoteClientErrorDomain && error->code() == DXEvernoteClientErrorCancelled) {
        mapped = NSError_Additions::authorizationCancelledByUserErrorForStorage(*this);
    } else if (error && error->domain() == DXEvernoteClientErrorDomain && error->code() == DXEvernoteClientErrorTransport) {
        // The session also reports an abandoned sign-in page with this code, hence the same result
        // as a cancel.
        DXLogWarning("Evernothe authorisation returned 'Transport Error (-3000)'. One reason for this might be that Application tried to get "
                     "authorised using Evernoe App, but user cancelld the process.");
        mapped = NSError_Additions::authorizationCancelledByUserErrorForStorage(*this);
    }
    // Reset before the completions run, so one of them may open the storage again and start a new
    // round.
    pIsOpening_ = false;
    auto completions = std::move(pCompletionHandlers_);
    pCompletionHandlers_.clear();
    DXStoragePtr storage = std::static_pointer_cast<DXStorage>(shared_from_this());
    for (const OpenCompletion& completion : completions) completion(storage, mapped);
}

// Closing is a full log-out that also removes the keychain entry, so opening again needs a new
// sign-in.
void DXEvernoteStorage::close() { session_->logout(); }

bool DXEvernoteStorage::isOpen() const { return session_->isAuthenticated(); }

DXStorageRequestPtr DXEvernoteStorage::createStorageRequest() {
    return std::make_shared<DXEvernoteStorageRequest>(std::static_pointer_cast<DXEvernoteStorage>(shared_from_this()));
}
