// Google Drive's ids and versions in the storage commands.
#include "apps/velmora/RemoteDriveItems.hpp"

#include "App/CloudStorages.hpp"
#include "App/LocalItems.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorageRequest.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"

namespace velmora {

void resolveDriveId(const std::string& id, DXDisplayPathResolver::Completion completion) {
    auto storage = googleDriveStorage();
    auto probe = std::make_shared<DXFile>();
    probe->setPStorageType(DXStorageTypeGoogleDrive);
    probe->setPPath(ns::String(id));
    probe->setPName(ns::String(id));
    DXStorageRequestPtr request = storage->createStorageRequest();
    DXFolderPtr root = DXDockra::sharedKit()->rootFolderForStorageType(DXStorageTypeGoogleDrive);
    // The request lives until its completion has run.
    auto held = std::make_shared<DXStorageRequestPtr>(request);
    request->loadInfoForFile_withCompletion(probe, [held, root, completion](const DXStorageRequestPtr&, const ns::Id& output, const ns::ErrorPtr& error) {
        // The handler owns held and held owns the request; emptying it here keeps the two from
        // holding each other alive.
        held->reset();
        auto file = output.objectAs<DXFile>();
        // An answer without a file and without an error passes on a nil item, which
        // resolveExisting reports as not found.
        if (error || !file) return completion(ns::Id(), root, error);
        auto drive = DXGoogleDriveStorageRequest::storedDriveFile(*file);
        if (drive && drive->isFolder()) {
            DXFolderPtr folder = DXGoogleDriveStorageRequest::folderForDriveFile_andParentFolder(*drive, root);
            // renameItem and removeItem take a folder without a parent for the account's root and
            // refuse it.
            folder->setPParent(root);
            return completion(ns::Id(folder), root, nullptr);
        }
        // The item's real folder is not looked up: "a.txt" shows as "/a.txt" however deep it lies.
        file->setPHumanRedablePath(ns::String("/" + file->pName().value_or("").UTF8String()));
        file->setPParent(root);
        completion(ns::Id(file), root, nullptr);
    });
}

ns::Dictionary describeDriveItem(const ns::Id& item) {
    ns::Dictionary row = describe(item);
    auto entry = item.objectAs<DXItem>();
    if (!entry) return row;
    // On Drive the path holds the id, as in the probe of resolveDriveId.
    if (entry->pPath()) row.setObject_forKey(ns::Id(*entry->pPath()), "id");
    auto drive = DXGoogleDriveStorageRequest::storedDriveFile(*entry);
    // Folders get no version, even when their stored resource has a time.
    if (drive && !drive->modifiedTime.empty() && item.objectAs<DXFile>()) row.setObject_forKey(ns::Id(ns::String(drive->modifiedTime)), "version");
    return row;
}

void setDriveExpectedVersion(DXFile& file, const std::string& version) {
    auto drive = DXGoogleDriveStorageRequest::storedDriveFile(file);
    if (!drive) return;
    nlohmann::json resource = drive->resource;
    resource["modifiedTime"] = version;
    // Starts from the present extras, since setPExtra replaces the whole dictionary.
    ns::Dictionary extra = file.pExtra().value_or(ns::Dictionary());
    if (auto stored = ns::propertyListFromJSONText(resource.dump())) extra.setObject_forKey(*stored, DXFileExtraKeyDriveFileJSON);
    file.setPExtra(extra);
}

}  // namespace velmora
