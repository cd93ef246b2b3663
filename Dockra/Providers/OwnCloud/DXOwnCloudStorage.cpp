// The ownCloud storage: its client and the two path answers the facade asks for.
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorage.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorageRequest.hpp"
#include "Platform/Foundation/Values/Log.hpp"

// Ties one client to the account kept by the base class and derives the server paths from the
// stored host. The base is constructed first, so the constructor can already ask whether an
// account is stored and hand its credentials to the client; without one, the client waits for a
// login to set them. The paths are worked out afresh on each call, so they follow the account as
// it is stored or forgotten.
DXOwnCloudStorage::DXOwnCloudStorage(const ns::Dictionary& options, sec::Keychain keychain)
    : DXServerAccountStorage({DXStorageTypeOwnCloud, cKeychainIdentifier, u"DXOwnCloud"}, options, std::move(keychain)) {
    ns::OwnCloudClientSettings settings;
    settings.caFile =
        options.objectForKey(DXOwnCloudStorageOptionsKeyCertificateAuthorities).stringValue().value_or("").UTF8String();
    pCommunication_ = std::make_shared<ns::OwnCloudClient>(settings);
    if (isOpen()) pCommunication_->setCredentials(fetchStoredUser(), std::string(fetchStoredPass().reveal()));
}

void DXOwnCloudStorage::registerStorageFactory() {
    DXDockra::registerStorageFactory(DXStorageTypeOwnCloud, [](const ns::Dictionary& options) -> DXStoragePtr {
        return std::make_shared<DXOwnCloudStorage>(options);
    });
}

void DXOwnCloudStorage::close() { forgetAccount(); }

DXStorageRequestPtr DXOwnCloudStorage::createStorageRequest() { return std::make_shared<DXOwnCloudStorageRequest>(self()); }

std::optional<ns::String> DXOwnCloudStorage::pBasePath() const {
    // The callback only picks the log text for the stage that failed. The result is then an empty
    // string, not nullopt, the same as for a closed storage.
    const std::string origin = storedServerOrigin([](const char* stage, const std::string& host) {
        DXLogWarning(std::string_view(stage) == "components" ? "Failed to create NSURLComponents form string: %@"
                                                             : "Failed to create NSURL object form NSURLComponents object: %@",
                     ns::String(host));
    });
    if (!origin.empty()) ns::Log(u"ownCloud pBasePath = %@", ns::String(origin));
    return ns::String(origin);
}

std::optional<ns::String> DXOwnCloudStorage::pRootFolderPath() const {
    if (!isOpen()) return DXOwnCloudUnknownRootFolderPath;
    ns::URLPtr url = ns::URL::URLWithString(ns::String(fetchStoredHost()));
    if (!url) return DXOwnCloudUnknownRootFolderPath;
    std::string path = url->components().path().UTF8String();
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    if (path.back() != '/') path += '/';
    return ns::String(path + "remote.php/webdav");
}
