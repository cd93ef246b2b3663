// Starting the storage library with its cloud storages: their providers for
// every app run, and the whole library for the storage commands.
#include "App/CloudStorages.hpp"

#include "App/DocumentStore.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXDockraServiceOptions.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/OneDrive/DXOneDriveStorage.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"

namespace velmora {

void registerCloudStorageFactories() {
    DXWebDAVStorage::registerStorageFactory();
    DXOwnCloudStorage::registerStorageFactory();
    DXDropboxStorage::registerStorageFactory();
    DXGoogleDriveStorage::registerStorageFactory();
    DXBoxStorage::registerStorageFactory();
    DXEvernoteStorage::registerStorageFactory();
    DXOneDriveStorage::registerStorageFactory();
}

void initializeCloudLibrary(const std::string& caFile, const std::string& dropboxEndpoint, const ns::Dictionary& extraOptions) {
    initializeDataIfNeeded();
    DXDockra::initializeOptionsConstants();
    registerCloudStorageFactories();
    ns::ErrorPtr settingsProblem;
    const sec::ServiceSettings settings = sec::ServiceSettings::load(&settingsProblem);
    if (settingsProblem) DXLogWarning("Service settings: %@", settingsProblem->localizedDescription());
    ns::Dictionary options = extraOptions;
    ns::Array types;
    for (const DXStorageType& type : {DXStorageTypeLocal, DXStorageTypeWebDAV, DXStorageTypeOwnCloud, DXStorageTypeDropbox,
                                      DXStorageTypeGoogleDrive, DXStorageTypeBox}) {
        types.push_back(ns::Id(type));
    }
    types.push_back(ns::Id(DXStorageTypeEvernote));
    types.push_back(ns::Id(DXStorageTypeOneDrive));
    options.setObject_forKey(ns::Id(types), DXDockraOptionsKeySupportedStorages);
    addCertificateAuthorities(options, caFile);
    if (!dropboxEndpoint.empty()) options.setObject_forKey(ns::Id(ns::String(dropboxEndpoint)), DXDropboxStorageOptionsKeyEndpoint);
    options = DXDockraServiceOptions::optionsWithServiceSettings(options, settings);
    addServiceEndpoints(options, settings);
    if (options.objectForKey(DXDockraOptionsKeyLocalStorageHiddenFoldersPaths).isNil())
        options.setObject_forKey(ns::Id(VLNPrivateDocumentsFolders()), DXDockraOptionsKeyLocalStorageHiddenFoldersPaths);
    if (VLNStoreFiles::flagIsSet(cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly))
        options.setObject_forKey(ns::Id(cVLNRepositoryFolderName), DXDockraOptionsKeyDatabaseFilesDirectory);
    DXDockra::initializeWithOptions(options);
}

void addCertificateAuthorities(ns::Dictionary& options, const std::string& caFile) {
    if (caFile.empty()) return;
    for (const auto* key : {&DXWebDAVStorageOptionsKeyCertificateAuthorities, &DXOwnCloudStorageOptionsKeyCertificateAuthorities,
                            &DXDropboxStorageOptionsKeyCertificateAuthorities, &DXGoogleDriveStorageOptionsKeyCertificateAuthorities,
                            &DXBoxStorageOptionsKeyCertificateAuthorities, &DXEvernoteStorageOptionsKeyCertificateAuthorities})
        options.setObject_forKey(ns::Id(ns::String(caFile)), *key);
}

void addServiceEndpoints(ns::Dictionary& options, const sec::ServiceSettings& settings) {
    const std::pair<const char*, const ns::String*> endpoints[] = {
        {"dropbox", &DXDropboxStorageOptionsKeyEndpoint},
        {"box", &DXBoxStorageOptionsKeyEndpoint},
        {"googledrive", &DXGoogleDriveStorageOptionsKeyEndpoint},
        {"evernote", &DXDockraOptionsKeyEvernoteSessionHost},
    };
    for (const auto& [service, key] : endpoints) {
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
    if (id != "webdav" && id != "owncloud" && id != "dropbox" && id != "gdrive" && id != "box") return nullptr;
    return DXDockra::sharedKit()->storageForType(storageTypeOfAccount(id));
}

std::shared_ptr<DXServerAccountStorage> serverStorage(const std::string& id) {
    if (id != "webdav" && id != "owncloud") return nullptr;
    return std::dynamic_pointer_cast<DXServerAccountStorage>(DXDockra::sharedKit()->storageForType(storageTypeOfAccount(id)));
}

}  // namespace velmora

namespace velmora {

std::shared_ptr<DXGoogleDriveStorage> googleDriveStorage() {
    return std::dynamic_pointer_cast<DXGoogleDriveStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeGoogleDrive));
}

}  // namespace velmora

namespace velmora {

std::shared_ptr<DXEvernoteStorage> evernoteStorage() {
    return std::dynamic_pointer_cast<DXEvernoteStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeEvernote));
}

}  // namespace velmora
