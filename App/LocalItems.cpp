// Local-storage items of command-line paths.
#include "App/LocalItems.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

#include <stdlib.h>

namespace velmora {

// Maps path strings onto items of the local storage, and items back onto key-value rows. Paths are
// reduced to a form relative to Documents, where the empty string stands for Documents itself and
// "/a//./b/" becomes "a/b". folderAt and itemAt call each other, one path component per level,
// until the empty path yields the storage's root folder. Items are built from the path alone;
// isFolder is the check that a folder really exists on disk.
ns::String relativePath(const std::string& path) {
    // "." and empty components name the folder they stand in: "." is Documents itself, never an item in it.
    ns::String relative;
    for (const ns::String& component : ns::String(path).componentsSeparatedByString("/")) {
        if (component.isEmpty() || component == ".") continue;
        relative = relative.isEmpty() ? component : relative.stringByAppendingPathComponent(component);
    }
    return relative;
}

std::optional<ns::String> pathInDocuments(const std::string& path) {
    const std::string documents = std::string(ns::Sandbox::documentsPath().UTF8String()) + "/";
    // With a null buffer realpath allocates its result, hence the free below. It returns null for
    // a path that does not exist, which is then compared as given.
    char* real = ::realpath(path.c_str(), nullptr);
    std::string resolved = real ? real : path;
    ::free(real);
    // Documents is resolved too: a link in its own path would otherwise make the prefix differ
    // from that of the resolved file. realpath drops the trailing slash, so it is put back;
    // without it "Documents2/x" would pass as inside Documents.
    char* realDocuments = ::realpath(documents.c_str(), nullptr);
    std::string base = realDocuments ? std::string(realDocuments) + "/" : documents;
    ::free(realDocuments);
    if (resolved.rfind(base, 0) != 0) return std::nullopt;
    return relativePath(resolved.substr(base.size()));
}

namespace {

// The item of the local storage at a path relative to Documents, with its parent chain.
template <class Item> std::shared_ptr<Item> itemAt(const ns::String& relative) {
    auto item = std::make_shared<Item>();
    item->setPStorageType(DXStorageTypeLocal);
    item->setPName(relative.lastPathComponent());
    item->setPPath(relative);
    item->setPHumanRedablePath(ns::String("/").stringByAppendingString(relative));
    // For "a/b/c" this builds "a/b", then "a", then the root.
    item->setPParent(folderAt(relative.stringByDeletingLastPathComponent()));
    return item;
}

}  // namespace

DXFolderPtr folderAt(const ns::String& relative) {
    if (relative.isEmpty()) return DXDockra::sharedKit()->rootFolderForStorageType(DXStorageTypeLocal);
    return itemAt<DXFolder>(relative);
}

DXFilePtr fileAt(const ns::String& relative) { return itemAt<DXFile>(relative); }

bool isFolder(const ns::String& relative) {
    bool folder = false;
    return ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(
               ns::Sandbox::documentsPath().stringByAppendingPathComponent(relative), &folder) &&
           folder;
}

ns::Dictionary describe(const ns::Id& item) {
    ns::Dictionary out;
    auto common = item.objectAs<DXItem>();
    out.setObject_forKey(ns::Id(common->pName()), "name");
    out.setObject_forKey(ns::Id(common->pPath()), "path");
    out.setObject_forKey(ns::Id(common->pHumanRedablePath()), "displayPath");
    // Whatever is not a file is described as a folder, and a missing date leaves its key out of
    // the row.
    if (auto file = item.objectAs<DXFile>()) {
        out.setObject_forKey(ns::Id("file"), "type");
        out.setObject_forKey(ns::Id(file->pSizeInBytes()), "size");
        if (file->pCreationDate()) out.setObject_forKey(ns::Id(file->pCreationDate()->description()), "created");
        if (file->pModificationDate()) out.setObject_forKey(ns::Id(file->pModificationDate()->description()), "modified");
    } else {
        out.setObject_forKey(ns::Id("folder"), "type");
    }
    return out;
}

}  // namespace velmora
