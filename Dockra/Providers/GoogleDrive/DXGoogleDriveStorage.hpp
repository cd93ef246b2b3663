// The storage of one Google Drive account. It owns the Drive client and the
// authorisation the client sends, restores that authorisation from its
// keychain item when it is made, signs in through the sign-in screen when
// opened (every open queued meanwhile learns the one outcome, in order),
// and signs out when closed (the item is removed).
//
// Client id and secret come from the options, which the app fills from its
// run-time service settings; they are never built in.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/DXSignInScreen.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveSignIn.hpp"

// Options: one compatible server for every Drive address (tests, "velmora
// accounts add gdrive --endpoint"), and a PEM file of authorities to trust.
inline const ns::String DXGoogleDriveStorageOptionsKeyEndpoint = u"DXGoogleDriveStorageOptionsKeyEndpoint";
inline const ns::String DXGoogleDriveStorageOptionsKeyCertificateAuthorities = u"DXGoogleDriveStorageOptionsKeyCertificateAuthorities";

class DXGoogleDriveStorage;
using DXGoogleDriveStoragePtr = std::shared_ptr<DXGoogleDriveStorage>;

class DXGoogleDriveStorage final : public DXStorage {
public:
    static constexpr const char* cUserAgent =
        "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/41.0.2228.0 Safari/537.36";

    static DXGoogleDriveStoragePtr storageWithOptions(const ns::Dictionary& options, sec::Keychain keychain);
    static DXGoogleDriveStoragePtr storageWithOptions(const ns::Dictionary& options) {
        return storageWithOptions(options, sec::Keychain::defaultKeychain());
    }
    // Makes this storage the facade's Drive storage and its redirects reach it (once per process).
    static void registerStorageFactory();
    // How the sign-in screen (with its Cancel item, whose action is `cancel`)
    // is made around a sign-in, which the storage library leaves to the
    // screens that draw it (they set it when they register their screens);
    // nil leaves a DXSignInPresence.
    using SignInScreenMaker = ns::Block<std::shared_ptr<DXSignInScreen>(
        const std::shared_ptr<DXGoogleDriveSignIn>& signIn, ns::Block<void(const ns::ObjectPtr& sender)> cancel)>;
    static void setSignInScreenMaker(SignInScreenMaker maker);

    // ---- DXStorage ----------------------------------------------------------------
    void openWithCompletion(OpenCompletion completion) override;
    void close() override;
    bool isOpen() const override;
    DXStorageRequestPtr createStorageRequest() override;

    // ---- sign-in ------------------------------------------------------------------
    void onAuthorizationCancelButtonTap(const ns::ObjectPtr& sender);
    void viewController_finishedWithAuth_error(const std::shared_ptr<DXGoogleDriveSignIn>& signIn,
                                               const std::optional<DXGoogleDriveAuthorization>& authorization, const ns::ErrorPtr& error);
    void finishWithError(const ns::ErrorPtr& error);
    // A redirect of the sign-in page; whether the sign-in under way took it.
    bool handleRedirectURL(const ns::URLPtr& url);
    // Installs an authorisation got elsewhere (the command line's token) and saves it.
    ns::ErrorPtr storeAuthorization(DXGoogleDriveAuthorization authorization);

    const DXGoogleDriveServicePtr& pDriveService() const { return pDriveService_; }
    const ns::Dictionary& pOptions() const { return pOptions_; }
    bool pUserCancelledAuthorization() const { return pUserCancelledAuthorization_; }
    // The sign-in in progress (kept after it ended until the next one).
    const std::shared_ptr<DXGoogleDriveSignIn>& pSignIn() const { return pSignIn_; }
    // The screen around it: non-null exactly from the start of a sign-in until it finishes.
    const std::shared_ptr<DXSignInScreen>& pAuthNavigationController() const { return pAuthNavigationController_; }
    std::string pClientId() const;
    sec::SecretData pClientSecret() const;
    ns::String className() const override { return u"DXGoogleDriveStorage"; }

    DXGoogleDriveStorage(const ns::Dictionary& options, sec::Keychain keychain);

private:
    DXGoogleDriveStoragePtr self() { return std::static_pointer_cast<DXGoogleDriveStorage>(shared_from_this()); }

    bool pUserCancelledAuthorization_ = false;
    DXGoogleDriveServicePtr pDriveService_;
    ns::Dictionary pOptions_;
    std::vector<OpenCompletion> pCompletionCallbacks_;
    std::shared_ptr<DXGoogleDriveSignIn> pSignIn_;
    std::shared_ptr<DXSignInScreen> pAuthNavigationController_;
    sec::Keychain keychain_;
};
