// The storage of one ownCloud server account, reached through the server's
// WebDAV endpoint ("remote.php/webdav"). The account lives in one keychain
// item; the storage owns the one ownCloud client that the login's
// connection test and every request of the storage work through, for the
// storage's whole life. Provider paths are server-absolute
// ("/cloud/remote.php/webdav/Notes/a.txt"); an item's address is the base
// path followed by its provider path.
#pragma once

#include "Dockra/Providers/DXServerAccountStorage.hpp"
#include "Platform/Net/OwnCloud/OwnCloudClient.hpp"

inline const ns::String DXOwnCloudWebDAVPath = u"remote.php/webdav/";
inline const ns::String DXOwnCloudUnknownRootFolderPath = u"/DXOwnCloudUnknownRootFolderPath";
// Option: a PEM file of certificate authorities to trust instead of the system's.
inline const ns::String DXOwnCloudStorageOptionsKeyCertificateAuthorities = u"DXOwnCloudStorageOptionsKeyCertificateAuthorities";

class DXOwnCloudStorage;
using DXOwnCloudStoragePtr = std::shared_ptr<DXOwnCloudStorage>;

class DXOwnCloudStorage final : public DXServerAccountStorage {
public:
    static constexpr const char* cKeychainIdentifier = "org.velmora.dockra.owncloud";

    explicit DXOwnCloudStorage(const ns::Dictionary& options) : DXOwnCloudStorage(options, sec::Keychain::defaultKeychain()) {}
    DXOwnCloudStorage(const ns::Dictionary& options, sec::Keychain keychain);
    // Makes this storage the facade's ownCloud storage (once per process).
    static void registerStorageFactory();

    // ---- DXStorage ----------------------------------------------------------------
    // Unlinks the account; the client keeps its credentials until the next login replaces them.
    void close() override;
    DXStorageRequestPtr createStorageRequest() override;
    // "scheme://host[:port]" of the stored server while open, else empty.
    std::optional<ns::String> pBasePath() const override;
    // The server's path joined with "remote.php/webdav" ("/cloud/remote.php/webdav");
    // DXOwnCloudUnknownRootFolderPath while closed.
    std::optional<ns::String> pRootFolderPath() const override;

    const ns::OwnCloudClientPtr& pCommunication() const { return pCommunication_; }

    ns::String className() const override { return u"DXOwnCloudStorage"; }

private:
    DXOwnCloudStoragePtr self() { return std::static_pointer_cast<DXOwnCloudStorage>(shared_from_this()); }

    ns::OwnCloudClientPtr pCommunication_;
};
