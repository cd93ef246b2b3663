// The storage of one Dropbox account. It keeps no account data of its own:
// the client holds the tokens (in the keychain) and knows whether a signed-in
// client exists. The storage tracks the sign-in under way and the opens
// waiting for it; every open queued meanwhile learns the one outcome, in
// order, 0.5 s after the redirect came back.
//
// A sign-in that never comes back ends with code 2 when the app becomes
// active again without a redirect, or after ten minutes. A redirect that no
// sign-in waits for (or with another state) changes nothing.
//
// App key and secret come from the options, which the app fills from its
// run-time service settings; they are never built in.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxClient.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

// Options: the service's base addresses (tests and compatible servers), and
// a PEM file of authorities to trust instead of the system's.
inline const ns::String DXDropboxStorageOptionsKeyAPIBaseURL = u"DXDropboxStorageOptionsKeyAPIBaseURL";
inline const ns::String DXDropboxStorageOptionsKeyContentBaseURL = u"DXDropboxStorageOptionsKeyContentBaseURL";
inline const ns::String DXDropboxStorageOptionsKeyWebBaseURL = u"DXDropboxStorageOptionsKeyWebBaseURL";
inline const ns::String DXDropboxStorageOptionsKeyCertificateAuthorities = u"DXDropboxStorageOptionsKeyCertificateAuthorities";
// One address for all three, recorded with the tokens ("velmora accounts add dropbox --endpoint").
inline const ns::String DXDropboxStorageOptionsKeyEndpoint = u"DXDropboxStorageOptionsKeyEndpoint";

// User-defaults key: the version-1 move ran to an end that needs no retry.
inline const ns::String cZV_DB_ConvertedFromV1 = u"ZV_DB_ConvertedFromV1";

class DXDropboxStorage;
using DXDropboxStoragePtr = std::shared_ptr<DXDropboxStorage>;

class DXDropboxStorage final : public DXStorage {
public:
    static constexpr double cAuthorizationHandlingDelay = 0.5;

    // Runs the version-1 move when due; the client set-up follows in the next turn.
    static DXDropboxStoragePtr storageWithOptions(const ns::Dictionary& options, sec::Keychain keychain);
    static DXDropboxStoragePtr storageWithOptions(const ns::Dictionary& options) {
        return storageWithOptions(options, sec::Keychain::defaultKeychain());
    }
    // Makes this storage the facade's Dropbox storage and "db-" redirects go to its client (once per process).
    static void registerStorageFactory();
    // The client of the facade's Dropbox storage; nil without one.
    static DXDropboxClientPtr sharedClient();

    // ---- DXStorage ----------------------------------------------------------------
    void openWithCompletion(OpenCompletion completion) override;
    void close() override;
    bool isOpen() const override;
    DXStorageRequestPtr createStorageRequest() override;

    // Observer of DXDropboxSessionAuthorizationNotification.
    void dropboxSessionAuthorization(const ns::Notification& notification);

    const ns::Dictionary& pOptions() const { return pOptions_; }
    bool pIsOpening() const { return pIsOpening_; }
    const DXDropboxClientPtr& pClient() const { return pClient_; }
    ns::String className() const override { return u"DXDropboxStorage"; }

    DXDropboxStorage(const ns::Dictionary& options, sec::Keychain keychain);

private:
    void initWithOptions();
    void setUpClient();
    void runV1Migration();
    // Calls every queued completion with its own error (made by `error`, nil for success).
    void finishWithErrors(ns::Block<ns::ErrorPtr()> error);
    void handleAuthorizationResult(const std::shared_ptr<DXDropboxAuthResult>& result);
    DXDropboxStoragePtr self() { return std::static_pointer_cast<DXDropboxStorage>(shared_from_this()); }

    ns::Dictionary pOptions_;
    std::vector<OpenCompletion> pCompletionCallbacks_;
    bool pIsOpening_ = false;
    DXDropboxClientPtr pClient_;
};
