// Starting the storage library with its cloud storages for the command line.
#include "apps/velmora/CloudStorages.hpp"

#include "apps/velmora/DocumentStore.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"

namespace velmora {

void initializeCloudLibrary(const std::string& caFile) {
    initializeDataIfNeeded();
    DXDockra::initializeOptionsConstants();
    DXWebDAVStorage::registerStorageFactory();
    ns::Dictionary options;
    ns::Array types;
    for (const DXStorageType& type : {DXStorageTypeLocal, DXStorageTypeWebDAV}) types.push_back(ns::Id(type));
    options.setObject_forKey(ns::Id(types), DXDockraOptionsKeySupportedStorages);
    if (!caFile.empty()) options.setObject_forKey(ns::Id(ns::String(caFile)), DXWebDAVStorageOptionsKeyCertificateAuthorities);
    if (VLNStoreFiles::flagIsSet(cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly))
        options.setObject_forKey(ns::Id(cVLNRepositoryFolderName), DXDockraOptionsKeyDatabaseFilesDirectory);
    DXDockra::initializeWithOptions(options);
}

std::shared_ptr<DXWebDAVStorage> webDAVStorage() {
    return std::dynamic_pointer_cast<DXWebDAVStorage>(DXDockra::sharedKit()->storageForType(DXStorageTypeWebDAV));
}

}  // namespace velmora
