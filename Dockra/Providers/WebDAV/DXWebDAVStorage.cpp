// The WebDAV storage: the account in the keychain, the client, the login
// queue and the two path answers the facade asks for.
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"

// Ties the stored account to the client its requests go through. A client is built from the stored
// address, user and password at construction if the account is open, and again through
// createWebDAVClient, which therefore has to run after the account was stored. The root folder
// path is worked out from the same stored address at each call, so it follows a change of account.
DXWebDAVStorage::DXWebDAVStorage(const ns::Dictionary& options, sec::Keychain keychain)
    : DXServerAccountStorage({DXStorageTypeWebDAV, cKeychainIdentifier, u"DXWebDAV"}, options, std::move(keychain)) {
    createWebDAVClient();
}

void DXWebDAVStorage::registerStorageFactory() {
    DXDockra::registerStorageFactory(DXStorageTypeWebDAV,
                                     [](const ns::Dictionary& options) -> DXStoragePtr { return std::make_shared<DXWebDAVStorage>(options); });
}

// ---- client ----------------------------------------------------------------------------

ns::WebDAVClientPtr DXWebDAVStorage::makeClient(const ns::URLPtr& server, const std::string& user,
                                                const sec::SecretData& password) const {
    ns::WebDAVClientSettings settings;
    settings.caFile = pOptions().objectForKey(DXWebDAVStorageOptionsKeyCertificateAuthorities).stringValue().value_or("").UTF8String();
    return std::make_shared<ns::WebDAVClient>(server, user, std::string(password.reveal()), settings);
}

void DXWebDAVStorage::createWebDAVClient() {
    if (!isOpen()) return;
    setPWebDAVClient(makeClient(ns::URL::URLWithString(ns::String(fetchStoredHost())), fetchStoredUser(), fetchStoredPass()));
}

void DXWebDAVStorage::close() {
    forgetAccount();
    // The former client still carries the password, so it is replaced and not kept. The new one
    // has no server or account, but the pointer is not nil.
    setPWebDAVClient(makeClient(nullptr, "", sec::SecretData()));
}

DXStorageRequestPtr DXWebDAVStorage::createStorageRequest() { return std::make_shared<DXWebDAVStorageRequest>(self()); }

// ---- paths ------------------------------------------------------------------------------

std::optional<ns::String> DXWebDAVStorage::pBasePath() const { return ns::String(storedServerOrigin()); }

std::optional<ns::String> DXWebDAVStorage::pRootFolderPath() const {
    if (!isOpen()) return ns::String("/");
    ns::URLPtr url = ns::URL::URLWithString(ns::String(fetchStoredHost()));
    if (!url) return ns::String("/");
    ns::String path = url->components().path();
    if (!path.hasPrefix("/")) path = ns::String("/").stringByAppendingString(path);
    if (!path.hasSuffix("/")) path = path.stringByAppendingString("/");
    return path;
}
