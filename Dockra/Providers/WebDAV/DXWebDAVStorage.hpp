// The storage of one WebDAV server account. The account (server address as
// typed, user name, password) is one keychain item; the password lives only
// there. The storage is open exactly while a user name and a password are
// stored, which happens only after a connection test listed the server with
// them. Every request of the storage goes through the client held here.
#pragma once

#include "Dockra/Providers/DXServerAccountStorage.hpp"
#include "Platform/Net/WebDAV/WebDAVClient.hpp"

// The entity tag of a file as last read from the server (a string), kept in
// the file's extras so that a later upload can tell whether the server's
// copy changed in between.
inline const ns::String DXWebDAVStorageExtraKeyETag = u"DXWebDAVStorageExtraKeyETag";
// Option: a PEM file of certificate authorities to trust instead of the
// system's (a server with its own authority, and the tests' servers).
inline const ns::String DXWebDAVStorageOptionsKeyCertificateAuthorities = u"DXWebDAVStorageOptionsKeyCertificateAuthorities";

class DXWebDAVStorage;
using DXWebDAVStoragePtr = std::shared_ptr<DXWebDAVStorage>;

class DXWebDAVStorage final : public DXServerAccountStorage {
public:
    static constexpr const char* cKeychainIdentifier = "org.velmora.dockra.webdav";

    explicit DXWebDAVStorage(const ns::Dictionary& options) : DXWebDAVStorage(options, sec::Keychain::defaultKeychain()) {}
    DXWebDAVStorage(const ns::Dictionary& options, sec::Keychain keychain);
    // Makes this storage the facade's WebDAV storage (once per process).
    static void registerStorageFactory();

    // ---- DXStorage ----------------------------------------------------------------
    // Unlinks the account: the stored user and password become empty (the server stays).
    void close() override;
    DXStorageRequestPtr createStorageRequest() override;
    std::optional<ns::String> pRootFolderPath() const override;
    std::optional<ns::String> pBasePath() const override;

    // ---- account and client -----------------------------------------------------------
    const ns::WebDAVClientPtr& pWebDAVClient() const { return pWebDAVClient_; }
    void setPWebDAVClient(ns::WebDAVClientPtr client) { pWebDAVClient_ = std::move(client); }
    // A client for that server and account with this storage's settings.
    ns::WebDAVClientPtr makeClient(const ns::URLPtr& server, const std::string& user, const sec::SecretData& password) const;
    // From the stored account when open; else the client stays as it is.
    void createWebDAVClient();

    ns::String className() const override { return u"DXWebDAVStorage"; }

private:
    DXWebDAVStoragePtr self() { return std::static_pointer_cast<DXWebDAVStorage>(shared_from_this()); }

    ns::WebDAVClientPtr pWebDAVClient_;
};
