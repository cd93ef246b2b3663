// Starting the storage library with its cloud storages: their providers for
// every app run, and the whole library for the storage commands.
#include "App/CloudStorages.hpp"

#include "App/DocumentStore.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXDockraServiceOptions.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/OneDrive/DXOneDriveStorage.hpp"
#include "Shell/App/VLNAppDelegate.hpp"

namespace velmora {

// Builds the storage library's options, starts the library with them and looks up storages in the
// running one. A start first sets up the app's data, registers the providers and loads the service
// settings; then an app delegate makes the options, and a hook adds the command's own. The
// finished dictionary goes to the shared facade, which the lookups ask, so they need a start
// before them. The typed lookups also cast the storage to its provider's class.
void registerCloudStorageFactories() {
    DXWebDAVStorage::registerStorageFactory();
    DXOwnCloudStorage::registerStorageFactory();
    DXDropboxStorage::registerStorageFactory();
    DXGoogleDriveStorage::registerStorageFactory();
    DXBoxStorage::registerStorageFactory();
    DXEvernoteStorage::registerStorageFactory();
    DXOneDriveStorage::registerStorageFactory();
}

ns::Dictionary appStorageLibraryOptions(const sec::ServiceSettings& settings, const StorageOptionsHook& commandOptions) {
    // The options the app's start hands the library, made by the app itself:
    // what its panels hide and where its local root and store lie are then
    // the same for every command as for an app run.
    VLNAppDelegate app;
    // The settings and the hook must be in place before dockraOptions is called, because the
    // options are made during that call. This delegate is a local one and not the shared delegate
    // of an app run.
    app.setPServiceSettings(settings);
    app.pHooks.storageLibraryOptions = commandOptions;
    return app.dockraOptions();
}

namespace {

ns::Dictionary cloudLibraryOptions(const std::string& caFile, const std::string& dropboxEndpoint, const ns::Dictionary& extraOptions) {
    // On its first call in the process this also starts the library, with the local options only.
    // It has to run before the callers start the library with the options made here, or the local
    // ones would come last.
    initializeDataIfNeeded();
    DXDockra::initializeOptionsConstants();
    registerCloudStorageFactories();
    ns::ErrorPtr settingsProblem;
    const sec::ServiceSettings settings = sec::ServiceSettings::load(&settingsProblem);
    // A problem with the settings is only logged; the start goes on with the settings that load
    // returned.
    if (settingsProblem) DXLogWarning("Service settings: %@", settingsProblem->localizedDescription());
    // The command's own choices join the app's options as an app run's do:
    // first its own, then the settings' endpoints where it names none.
    return appStorageLibraryOptions(settings, [&](ns::Dictionary& options, const sec::ServiceSettings& given) {
        // The order decides which value wins. dropboxEndpoint replaces a Dropbox endpoint from
        // extraOptions, and the settings' endpoint is used only if neither named one. The
        // authorities come last, so a caFile that is not empty replaces those in extraOptions.
        for (const auto& [key, value] : extraOptions) options.setObject_forKey(value, key);
        if (!dropboxEndpoint.empty()) options.setObject_forKey(ns::Id(ns::String(dropboxEndpoint)), DXDropboxStorageOptionsKeyEndpoint);
        addServiceEndpoints(options, given);
        addCertificateAuthorities(options, caFile);
    });
}

}  // namespace

void initializeCloudLibrary(const std::string& caFile, const std::string& dropboxEndpoint, const ns::Dictionary& extraOptions) {
    DXDockra::initializeWithOptions(cloudLibraryOptions(caFile, dropboxEndpoint, extraOptions));
}

void initializeCloudLibraryForAccount(const std::string& caFile, const DXStorageType& type) {
    ns::Dictionary options = cloudLibraryOptions(caFile, {}, {});
    // Set after the app's options are made, so that this short list replaces any list of supported
    // storages already in them.
    options.setObject_forKey(ns::Id(ns::Array{ns::Id(DXStorageTypeLocal), ns::Id(type)}), DXDockraOptionsKeySupportedStorages);
    DXDockra::initializeWithOptions(options);
}

void addCertificateAuthorities(ns::Dictionary& options, const std::string& caFile) {
    if (caFile.empty()) return;
    // Each of these providers has an option key of its own, so the same path is stored once under
    // each.
    for (const auto* key : {&DXWebDAVStorageOptionsKeyCertificateAuthorities, &DXOwnCloudStorageOptionsKeyCertificateAuthorities,
                            &DXDropboxStorageOptionsKeyCertificateAuthorities, &DXGoogleDriveStorageOptionsKeyCertificateAuthorities,
                            &DXBoxStorageOptionsKeyCertificateAuthorities, &DXEvernoteStorageOptionsKeyCertificateAuthorities})
        options.setObject_forKey(ns::Id(ns::String(caFile)), *key);
}

void addServiceEndpoints(ns::Dictionary& options, const sec::ServiceSettings& settings) {
    // Pairs a service's name in the settings with the option that takes its address. Evernote's
    // goes under the session host key, not under an endpoint key of its storage.
    const std::pair<const char*, const ns::String*> endpoints[] = {
        {"dropbox", &DXDropboxStorageOptionsKeyEndpoint},
        {"box", &DXBoxStorageOptionsKeyEndpoint},
        {"googledrive", &DXGoogleDriveStorageOptionsKeyEndpoint},
        {"evernote", &DXDockraOptionsKeyEvernoteSessionHost},
    };
    for (const auto& [service, key] : endpoints) {
        // An option already present is kept, and the setting is not even read, so a bad address
        // there gives no warning in that case.
        if (!options.objectForKey(*key).isNil()) continue;
        auto value = settings.valueForService_key(service, "endpoint");
        if (!value) continue;
        const std::string address(value->reveal());
        if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
            DXLogWarning(u"Service settings: the endpoint of %@ is no http or https address", ns::String(service));
            continue;
        }
        options.setObject_forKey(ns::Id(ns::String(address)), *key);
    }
}

std::shared_ptr<DXWebDAVStorage> webDAVStorage() {
    return std::dynamic_pointer_cast<DXWebDAVStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeWebDAV));
}

}  // namespace velmora

namespace velmora {

std::shared_ptr<DXOwnCloudStorage> ownCloudStorage() {
    return std::dynamic_pointer_cast<DXOwnCloudStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeOwnCloud));
}

// Any ID not listed, even an empty one, comes out as WebDAV. Callers that must tell unknown IDs
// apart have to test them first, as accountStorage and serverStorage do.
DXStorageType storageTypeOfAccount(const std::string& id) {
    if (id == "dropbox") return DXStorageTypeDropbox;
    if (id == "gdrive") return DXStorageTypeGoogleDrive;
    if (id == "box") return DXStorageTypeBox;
    if (id == "evernote") return DXStorageTypeEvernote;
    if (id == "onedrive") return DXStorageTypeOneDrive;
    return id == "owncloud" ? DXStorageTypeOwnCloud : DXStorageTypeWebDAV;
}

std::shared_ptr<DXDropboxStorage> dropboxStorage() {
    return std::dynamic_pointer_cast<DXDropboxStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeDropbox));
}

std::shared_ptr<DXBoxStorage> boxStorage() {
    return std::dynamic_pointer_cast<DXBoxStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeBox));
}

DXStoragePtr accountStorage(const std::string& id) {
    if (id == "evernote" || id == "onedrive") return DXDockra::sharedKit()->storageForType(storageTypeOfAccount(id));
    // Without this test an unknown ID would get the WebDAV storage, through the fallback in
    // storageTypeOfAccount.
    if (id != "webdav" && id != "owncloud" && id != "dropbox" && id != "gdrive" && id != "box") return nullptr;
    return DXDockra::sharedKit()->storageForType(storageTypeOfAccount(id));
}

std::shared_ptr<DXServerAccountStorage> serverStorage(const std::string& id) {
    if (id != "webdav" && id != "owncloud") return nullptr;
    // The cast is to the class both server storages share, so a caller can treat either alike.
    return std::dynamic_pointer_cast<DXServerAccountStorage>(DXDockra::sharedKit()->storageForType(storageTypeOfAccount(id)));
}

}  // namespace velmora

namespace velmora {

std::shared_ptr<DXGoogleDriveStorage> googleDriveStorage() {
    // If the facade answers nil, the cast keeps it nil, so callers have one test for both a
    // missing storage and one of another class.
    return std::dynamic_pointer_cast<DXGoogleDriveStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeGoogleDrive));
}

}  // namespace velmora

namespace velmora {

std::shared_ptr<DXEvernoteStorage> evernoteStorage() {
    return std::dynamic_pointer_cast<DXEvernoteStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeEvernote));
}

}  // namespace velmora
