// The storage of the note service: notebooks are its folders, notes its
// files. It sets up the process's shared session from the options (host,
// consumer key and secret), opens by authenticating that session, closes
// by logging it out, and queues every open that arrives while a sign-in is
// under way; all of them learn the one outcome, in order, on the main thread.
// A cancelled sign-in and a transport error (taken for a sign-in given up in
// the service's app) both become code 2; the second also writes a warning.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Providers/Evernote/DXEvernoteSession.hpp"

// Option: a PEM file of authorities to trust instead of the system's.
inline const ns::String DXEvernoteStorageOptionsKeyCertificateAuthorities = u"DXEvernoteStorageOptionsKeyCertificateAuthorities";

class DXEvernoteStorage;
using DXEvernoteStoragePtr = std::shared_ptr<DXEvernoteStorage>;

class DXEvernoteStorage final : public DXStorage {
public:
    static DXEvernoteStoragePtr storageWithOptions(const ns::Dictionary& options, sec::Keychain keychain);
    static DXEvernoteStoragePtr storageWithOptions(const ns::Dictionary& options) {
        return storageWithOptions(options, sec::Keychain::defaultKeychain());
    }
    // Makes this storage the facade's note storage; "en-" callbacks and the
    // app's becoming active go to the shared session (once per process).
    static void registerStorageFactory();

    void openWithCompletion(OpenCompletion completion) override;
    void close() override;
    bool isOpen() const override;
    DXStorageRequestPtr createStorageRequest() override;

    bool pIsOpening() const { return pIsOpening_; }
    std::size_t queuedOpenCount() const { return pCompletionHandlers_.size(); }
    const DXEvernoteSessionPtr& session() const { return session_; }
    ns::String className() const override { return u"DXEvernoteStorage"; }

    DXEvernoteStorage(const ns::Dictionary& options, sec::Keychain keychain);

private:
    void authenticationEnded(const ns::ErrorPtr& error);

    bool pIsOpening_ = false;
    std::vector<OpenCompletion> pCompletionHandlers_;
    DXEvernoteSessionPtr session_;
};
