// Files and folders made from the entries of a WebDAV listing, and the
// path arithmetic of the writes.
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Dockra/Core/DXFolder.hpp"

// Turns the entries of a listing into file and folder objects and works out the paths these get
// when something is created, renamed or moved. An entry's address yields both its server path and
// its default name, while joinPath builds the paths made from a folder and a name. Each object
// carries two paths, the server's and a readable one built from its parent's, and the methods here
// set both together. The update methods change the object they are given.
ns::String DXWebDAVStorageRequest::joinPath(const ns::String& base, const ns::String& name) {
    // A base of "/" shrinks to nothing here, so "/" and "a/" join to "/a" and not to "//a".
    ns::String head = base;
    while (head.hasSuffix("/")) head = head.substringToIndex(head.length() - 1);
    ns::String tail = name;
    while (tail.hasPrefix("/")) tail = tail.substringFromIndex(1);
    while (tail.hasSuffix("/")) tail = tail.substringToIndex(tail.length() - 1);
    // An empty name leaves the slash at the end: "/docs" becomes "/docs/".
    return head.stringByAppendingString("/").stringByAppendingString(tail);
}

ns::String DXWebDAVStorageRequest::pathForItem(const ns::WebDAVItem& item) {
    ns::String path(item.href);
    // Brings files and folders to one form: "dav/docs/" becomes "/dav/docs". The length test below
    // keeps the server's root as "/" where it would otherwise become empty.
    if (!path.hasPrefix("/")) path = ns::String("/").stringByAppendingString(path);
    while (path.length() > 1 && path.hasSuffix("/")) path = path.substringToIndex(path.length() - 1);
    return path;
}

ns::String DXWebDAVStorageRequest::fileNameForItem(const ns::WebDAVItem& item) { return pathForItem(item).lastPathComponent(); }

ns::String DXWebDAVStorageRequest::folderNameForItem(const ns::WebDAVItem& item) {
    // By Foundation's path rules the last component of "/" is "/" itself; taking the slash out
    // leaves the root with an empty name.
    return fileNameForItem(item).stringByReplacingOccurrencesOfString_withString("/", "");
}

std::optional<ns::Date> DXWebDAVStorageRequest::dateForItem(const ns::WebDAVItem& item) { return item.lastModified; }

namespace {

ns::String displayPathInside(const DXFolderPtr& parent, const ns::String& name) {
    // Without a parent, or with one that has no readable path, the item is shown as lying directly
    // under "/".
    const ns::String base = parent ? parent->pHumanRedablePath().value_or("/") : ns::String("/");
    return DXWebDAVStorageRequest::joinPath(base, name);
}

}  // namespace

void DXWebDAVStorageRequest::refreshFile_fromItem(const DXFilePtr& file, const ns::WebDAVItem& item) {
    // Only what the server reports about the content is taken over; name, paths and parent stay,
    // so this also suits a file object already in use.
    file->setPModificationDate(dateForItem(item));
    file->setPSizeInBytes(static_cast<ns::UInteger>(item.contentLength));
    dx_webdav::storeTag(file, item.etag);
}

DXFilePtr DXWebDAVStorageRequest::fileForItem_withParentFolder_andFileName(const ns::WebDAVItem& item,
                                                                          const DXFolderPtr& parent, const ns::String& name) {
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeWebDAV);
    file->setPName(name);
    // Comes from the entry and not from `name`, so a name chosen by the caller changes what is
    // shown but not where requests go.
    file->setPPath(pathForItem(item));
    file->setPHumanRedablePath(displayPathInside(parent, name));
    file->setPParent(parent);
    refreshFile_fromItem(file, item);
    return file;
}

DXFilePtr DXWebDAVStorageRequest::fileForItem_withParentFolder(const ns::WebDAVItem& item, const DXFolderPtr& parent) {
    return fileForItem_withParentFolder_andFileName(item, parent, fileNameForItem(item));
}

DXFolderPtr DXWebDAVStorageRequest::folderForItem_withParentFolder(const ns::WebDAVItem& item, const DXFolderPtr& parent) {
    auto folder = std::make_shared<DXFolder>();
    folder->setPStorageType(DXStorageTypeWebDAV);
    folder->setPName(folderNameForItem(item));
    folder->setPPath(pathForItem(item));
    // The name can be dereferenced because it was set just above; this line must stay after it.
    folder->setPHumanRedablePath(displayPathInside(parent, *folder->pName()));
    folder->setPParent(parent);
    return folder;
}

ns::Id DXWebDAVStorageRequest::dockraItemForItem_withParentFolder(const ns::WebDAVItem& item, const DXFolderPtr& parent) {
    if (item.isCollection) return ns::Id(folderForItem_withParentFolder(item, parent));
    return ns::Id(fileForItem_withParentFolder(item, parent));
}

DXFolderPtr DXWebDAVStorageRequest::folderInsideFolder_withNewName(const DXFolderPtr& parent, const ns::String& name) {
    // The copy brings along the parent's other fields, such as its storage type, and leaves the
    // parent untouched. The parent must not be nil.
    DXFolderPtr folder = parent->copy();
    folder->setPName(name);
    folder->setPPath(joinPath(parent->pPath().value_or("/"), name));
    folder->setPHumanRedablePath(displayPathInside(parent, name));
    folder->setPParent(parent);
    return folder;
}

void DXWebDAVStorageRequest::updateFile_withName_withFolder(const DXFilePtr& file, const ns::String& name,
                                                           const DXFolderPtr& folder) {
    file->setPName(name);
    file->setPParent(folder);
    // Without a folder path the file stays where it is: "/docs/a.txt" renamed to "b.txt" becomes
    // "/docs/b.txt". The old path has to be read before it is overwritten below.
    const ns::String folderPath = folder && folder->pPath() ? *folder->pPath()
                                                            : file->pPath().value_or("/").stringByDeletingLastPathComponent();
    file->setPPath(joinPath(folderPath, name));
    // The readable path falls back separately, since a folder may have a server path but no
    // readable one.
    const ns::String folderDisplay = folder && folder->pHumanRedablePath()
                                         ? *folder->pHumanRedablePath()
                                         : file->pHumanRedablePath().value_or("/").stringByDeletingLastPathComponent();
    file->setPHumanRedablePath(joinPath(folderDisplay, name));
}

void DXWebDAVStorageRequest::updateFolder_withName(const DXFolderPtr& folder, const ns::String& name) {
    folder->setPName(name);
    // The last component is swapped: "/docs/old" with the name "new" becomes "/docs/new". Objects
    // already made for items inside the folder keep their old paths.
    folder->setPPath(joinPath(folder->pPath().value_or("/").stringByDeletingLastPathComponent(), name));
    folder->setPHumanRedablePath(joinPath(folder->pHumanRedablePath().value_or("/").stringByDeletingLastPathComponent(), name));
}
