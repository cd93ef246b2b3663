// The storage of one Box account. The client's OAuth 2 context holds the
// tokens; the refresh token is also kept in the keychain, so the storage is
// open after a restart and the first call refreshes the access token. An
// open confirms the sign-in with a heartbeat (GET /folders/0); when the
// client cannot refresh its tokens, the sign-in screen comes up, and every
// open queued meanwhile learns the one outcome, in order, on the main thread.
//
// Client results and announcements arrive on the client's worker queue; the
// storage hops to the main queue before it touches its state or the screen.
//
// A heartbeat rejected again after the client repeated it (20002) ends the
// open as an authorisation failure (code 1), and the next open shows the
// sign-in screen straight away, instead of leaving every later open waiting.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/Box/DXBoxClient.hpp"
#include "Dockra/Providers/Box/DXBoxSignIn.hpp"
#include "Dockra/Providers/DXSignInScreen.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

// Options: the service's base addresses (tests and compatible servers), one
// address for all of them (recorded with the refresh token), a PEM file of
// authorities to trust instead of the system's.
inline const ns::String DXBoxStorageOptionsKeyAPIBaseURL = u"DXBoxStorageOptionsKeyAPIBaseURL";
inline const ns::String DXBoxStorageOptionsKeyUploadBaseURL = u"DXBoxStorageOptionsKeyUploadBaseURL";
inline const ns::String DXBoxStorageOptionsKeyOAuthBaseURL = u"DXBoxStorageOptionsKeyOAuthBaseURL";
inline const ns::String DXBoxStorageOptionsKeyEndpoint = u"DXBoxStorageOptionsKeyEndpoint";
inline const ns::String DXBoxStorageOptionsKeyCertificateAuthorities = u"DXBoxStorageOptionsKeyCertificateAuthorities";

// User-defaults key of an older release that kept the refresh token there; moved to the keychain.
inline const ns::String DXBoxStorageKeyRefreshToken = u"DXBoxStorageKeyRefreshToken";
// Extras key of a Box file: the etag it was read at; a new version is uploaded only over it.
inline const ns::String DXBoxStorageExtraKeyETag = u"DXBoxStorageExtraKeyETag";

class DXBoxStorage;
using DXBoxStoragePtr = std::shared_ptr<DXBoxStorage>;

class DXBoxStorage final : public DXStorage, public DXBoxContextObserver {
public:
    static DXBoxStoragePtr storageWithOptions(const ns::Dictionary& options, sec::Keychain keychain);
    static DXBoxStoragePtr storageWithOptions(const ns::Dictionary& options) {
        return storageWithOptions(options, sec::Keychain::defaultKeychain());
    }
    // Makes this storage the facade's Box storage and "boxsdk-" redirects go to its client (once per process).
    static void registerStorageFactory();
    // The client of the latest Box storage; nil without one.
    static DXBoxClientPtr sharedClient();
    // How the sign-in screen around a sign-in's page is made, which the
    // storage library leaves to the screens that draw it (they set it when
    // they register their screens); nil leaves a DXSignInPresence.
    using SignInScreenMaker = ns::Block<std::shared_ptr<DXSignInScreen>(const std::shared_ptr<DXBoxSignIn>& signIn)>;
    static void setSignInScreenMaker(SignInScreenMaker maker);

    // ---- DXStorage ----------------------------------------------------------------
    void openWithCompletion(OpenCompletion completion) override;
    void close() override;
    bool isOpen() const override;
    DXStorageRequestPtr createStorageRequest() override;

    // True for the client's expired-token codes.
    static bool handleBoxError(const ns::ErrorPtr& error);
    void finishWithError(const ns::ErrorPtr& error);

    // ---- the context's announcements (any thread) ---------------------------------------
    void boxAPIAuthenticationDidSucceed() override;
    void boxAPIAuthenticationDidFail(const ns::ErrorPtr& error) override;
    void boxAPIInitiateLogin() override;
    void boxTokensDidRefresh(const sec::SecretData& refreshToken) override;
    // Observer of DXBoxSessionAuthorizationCancelledNotification.
    void boxAPIAuthenticationDidCancel(const ns::Notification& notification);

    const std::shared_ptr<DXSignInScreen>& pAuthorizationNavigationViewController() const {
        return pAuthorizationNavigationViewController_;
    }
    // The sign-in of the screen shown last; nil before the first.
    const std::shared_ptr<DXBoxSignIn>& pSignIn() const { return pSignIn_; }
    bool pIsOpening() const { return pIsOpening_; }
    std::size_t queuedOpenCount() const { return pCompletionCallbacks_.size(); }
    const DXBoxClientPtr& pClient() const { return pClient_; }
    ns::String className() const override { return u"DXBoxStorage"; }

    DXBoxStorage(const ns::Dictionary& options, sec::Keychain keychain);

private:
    void initWithOptions();
    void performHeartbeat();
    void heartbeatAnswered(const DXBoxResponse& response);
    void presentSignIn();
    DXBoxStoragePtr self() { return std::static_pointer_cast<DXBoxStorage>(shared_from_this()); }
    // Runs the block on the main queue with the storage, while it lives.
    void onMain(ns::Block<void(DXBoxStorage&)> block);

    ns::Dictionary pOptions_;
    std::shared_ptr<DXSignInScreen> pAuthorizationNavigationViewController_;
    std::shared_ptr<DXBoxSignIn> pSignIn_;
    std::vector<OpenCompletion> pCompletionCallbacks_;
    bool pIsOpening_ = false;
    bool signInNeeded_ = false;
    DXBoxClientPtr pClient_;
};
