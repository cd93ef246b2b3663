// The two login forms of the server storages, on the shared form
// (DXServerLoginViewController.hpp). The WebDAV form tests with the WebDAV
// storage's connection test (a listing of the typed address that must be a
// real multistatus); its authorising alert only hides, the test goes on.
// The ownCloud form tests through the storage's own client; its
// authorising alert's button cancels the test (callbacks cleared, the
// client's operations cancelled) and the form stays for another try.
// The storyboards "DXWebDAV" and "DXOwnCloud" (DXBrowserInterfaces) show
// each form as the root of a navigation controller; the storages present them.
#pragma once

#include "Dockra/Providers/OwnCloud/DXOwnCloudStorage.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"
#include "Dockra/UI/DXServerLoginViewController.hpp"

class DXWebDAVLoginFormCell final : public DXLoginFormCell {
public:
    using DXLoginFormCell::DXLoginFormCell;
    ns::String className() const override { return u"DXWebDAVLoginFormCell"; }
};

class DXOwnCloudLoginFormCell final : public DXLoginFormCell {
public:
    using DXLoginFormCell::DXLoginFormCell;
    ns::String className() const override { return u"DXOwnCloudLoginFormCell"; }
};

class DXWebDAVLoginViewController final : public DXServerLoginViewController {
public:
    ~DXWebDAVLoginViewController() override;
    DXWebDAVStoragePtr pStorage() const { return pStorage_.lock(); }
    void setPStorage(const DXWebDAVStoragePtr& storage) { pStorage_ = storage; }
    void setPLoginStorage(const std::shared_ptr<DXServerAccountStorage>& storage) override;
    const DXStorageRequestPtr& pStorageRequest() const { return pStorageRequest_; }
    ns::String className() const override { return u"DXWebDAVLoginViewController"; }

protected:
    void startConnectionTest(const std::string& server, const std::string& user, const sec::SecretData& password,
                             TestCompletion completion) override;
    void cancelConnectionTest() override;
    bool alertButtonCancelsTest() const override { return false; }

private:
    std::weak_ptr<DXWebDAVStorage> pStorage_;
    DXStorageRequestPtr pStorageRequest_;
};

class DXOwnCloudLoginViewController final : public DXServerLoginViewController {
public:
    ~DXOwnCloudLoginViewController() override;
    DXOwnCloudStoragePtr pStorage() const { return pStorage_.lock(); }
    void setPLoginStorage(const std::shared_ptr<DXServerAccountStorage>& storage) override;
    // The storage's client, through which the test runs.
    const ns::OwnCloudClientPtr& pCommunication() const { return pCommunication_; }
    void cancelAuthorization() { cancelConnectionTest(); }
    ns::String className() const override { return u"DXOwnCloudLoginViewController"; }

protected:
    void startConnectionTest(const std::string& server, const std::string& user, const sec::SecretData& password,
                             TestCompletion completion) override;
    void cancelConnectionTest() override;
    bool alertButtonCancelsTest() const override { return true; }

private:
    std::weak_ptr<DXOwnCloudStorage> pStorage_;
    ns::OwnCloudClientPtr pCommunication_;
    bool running_ = false;
};
