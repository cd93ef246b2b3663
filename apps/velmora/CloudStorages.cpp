// Starting the storage library with its cloud storages for the command line.
#include "apps/velmora/CloudStorages.hpp"

#include "apps/velmora/DocumentStore.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"

namespace velmora {

// Callers run this before they ask for a storage, because the lookups below go through the shared
// kit that it sets up.
void initializeCloudLibrary(const std::string& caFile, const ns::Dictionary& extraOptions) {
    initializeDataIfNeeded();
    DXDockra::initializeOptionsConstants();
    DXWebDAVStorage::registerStorageFactory();
    DXOwnCloudStorage::registerStorageFactory();
    // Works on a copy, so the caller's dictionary is unchanged. Keys set below replace equal keys
    // from extraOptions.
    ns::Dictionary options = extraOptions;
    ns::Array types;
    for (const DXStorageType& type : {DXStorageTypeLocal, DXStorageTypeWebDAV, DXStorageTypeOwnCloud}) types.push_back(ns::Id(type));
    options.setObject_forKey(ns::Id(types), DXDockraOptionsKeySupportedStorages);
    // One file serves both server storages. An empty path leaves both keys as the caller gave
    // them.
    if (!caFile.empty()) {
        options.setObject_forKey(ns::Id(ns::String(caFile)), DXWebDAVStorageOptionsKeyCertificateAuthorities);
        options.setObject_forKey(ns::Id(ns::String(caFile)), DXOwnCloudStorageOptionsKeyCertificateAuthorities);
    }
    // The repository folder is named only once the move of the data files is flagged as complete;
    // before that the option is not set here.
    if (VLNStoreFiles::flagIsSet(cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly))
        options.setObject_forKey(ns::Id(cVLNRepositoryFolderName), DXDockraOptionsKeyDatabaseFilesDirectory);
    DXDockra::initializeWithOptions(options);
}

// Null when the kit has no such storage or it is of another class, so callers test the result.
std::shared_ptr<DXWebDAVStorage> webDAVStorage() {
    return std::dynamic_pointer_cast<DXWebDAVStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeWebDAV));
}

}  // namespace velmora

namespace velmora {

std::shared_ptr<DXOwnCloudStorage> ownCloudStorage() {
    return std::dynamic_pointer_cast<DXOwnCloudStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeOwnCloud));
}

// Any id other than "owncloud" maps to WebDAV, so the id has to be checked first.
DXStorageType storageTypeOfAccount(const std::string& id) { return id == "owncloud" ? DXStorageTypeOwnCloud : DXStorageTypeWebDAV; }

std::shared_ptr<DXServerAccountStorage> serverStorage(const std::string& id) {
    // Without this check "dropbox" would fall through to the WebDAV storage.
    if (id != "webdav" && id != "owncloud") return nullptr;
    return std::dynamic_pointer_cast<DXServerAccountStorage>(DXDockra::sharedKit()->storageForType(storageTypeOfAccount(id)));
}

}  // namespace velmora
