// What the server storages (WebDAV, ownCloud) share: one account (server
// address as typed, user name, password) in one keychain item, whose
// password lives only there; open exactly while a user name and a password
// are stored; and the login queue: every open waits for the one login under
// way, and all of them learn its outcome, in the order they asked.
#pragma once

#include "Dockra/Core/DXStorage.hpp"
#include "Platform/Security/Keychain.hpp"

#include <vector>

namespace ui {
class ViewController;
}

class DXServerLoginForm;

class DXServerAccountStorage : public DXStorage {
public:
    struct Identity {
        DXStorageType type;
        const char* keychainIdentifier;
        const char16_t* storyboardName;  // the login form
    };

    DXServerAccountStorage(Identity identity, const ns::Dictionary& options, sec::Keychain keychain);

    // ---- DXStorage ----------------------------------------------------------------
    // Queues the completion; the login runs once for every completion queued meanwhile.
    void openWithCompletion(OpenCompletion completion) override;
    bool isOpen() const override;

    // ---- account -------------------------------------------------------------------------
    // Writes the account; the error when the keychain refused it. An unlink
    // (user and password empty) keeps the server that was typed last.
    ns::ErrorPtr storeUser_pass_host(const std::string& user, const sec::SecretData& pass, const std::string& host);
    std::string fetchStoredUser() const;
    sec::SecretData fetchStoredPass() const;
    std::string fetchStoredHost() const;
    // Unlinks the account: the stored user and password become empty.
    void forgetAccount() { storeUser_pass_host("", sec::SecretData(), ""); }
    // "scheme://host[:port]" of the stored server while open, never a user
    // part, path, query or fragment; empty otherwise (and for a server text
    // that does not parse: `parseFailure` is called with the stage that failed).
    std::string storedServerOrigin(ns::Block<void(const char* stage, const std::string& host)> parseFailure = nullptr) const;

    // ---- login -------------------------------------------------------------------------
    // How login forms are shown, which the storage library leaves to the
    // screens that draw them (they set it when they register their forms).
    // `hasForm`: whether the storyboard of that name holds a login form.
    // `present`: the storyboard's form, handed to `prepare` and then shown
    // over the key window's front-most screen; the screen shown, or nil when
    // there is no form or no window.
    struct LoginFormPresenter {
        ns::Block<bool(const char16_t* storyboardName)> hasForm;
        ns::Block<std::shared_ptr<ui::ViewController>(const char16_t* storyboardName,
                                                      const ns::Block<void(DXServerLoginForm& form)>& prepare)>
            present;
    };
    static void setLoginFormPresenter(LoginFormPresenter presenter);

    // Presents the login form when one is registered and there is a window
    // to show it in; else the opens wait (or fail at once without a form).
    virtual void openStorage();
    // The storyboard's login form, configured for this storage and presented
    // over the key window's front-most screen; nil (and a log line) when
    // there is no form or no window. Its connection ends a login under way.
    std::shared_ptr<ui::ViewController> presentLoginForm();
    void authorizationCancelledByUser();
    // Calls every queued completion in order with the error (or none), then empties the queue.
    void finishWithError(const ns::ErrorPtr& error);
    bool pIsOpening() const { return pIsOpening_; }
    // Whether the login form presented last is still there; such a form
    // reports its connection itself, once it has left the screen.
    bool isShowingLoginForm() const { return !pLoginForm_.expired(); }

    const ns::Dictionary& pOptions() const { return pOptions_; }
    const Identity& identity() const { return identity_; }

private:
    std::optional<sec::KeychainItem> storedItem() const;

    Identity identity_;
    ns::Dictionary pOptions_;
    std::vector<OpenCompletion> pCompletionCallbacks_;
    bool pIsOpening_ = false;
    std::weak_ptr<ui::ViewController> pLoginForm_;
    sec::Keychain pKeychain_;
    // The keychain item as this storage last read or wrote it: the keychain
    // is read once, not for every value a request asks for. A read that
    // failed is not kept, so the next question reads again.
    mutable std::optional<std::optional<sec::KeychainItem>> pKeychainItem_;
};
