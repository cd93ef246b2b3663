// Files and folders made from the entries of an ownCloud listing, and the
// temporary files of the transfers.
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorageRequest.hpp"

#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/Core/DXLog.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"


namespace {

// Entries carry encoded texts; each is decoded exactly once, here.
ns::String decoded(const std::string& text) {
    // "a%20b" becomes "a b"; text with a broken escape, such as "100%.txt", is kept as it came.
    // Decoding a second time would damage names that contain a literal escape: "%2541" must end as
    // "%41", not "A".
    ns::String encoded(text);
    return encoded.stringByRemovingPercentEncoding().value_or(encoded);
}

// Builds on the parent's display path, not its provider path, and starts from "/" when there is no
// parent or it has no display path.
ns::String displayPathInside(const DXFolderPtr& parent, const ns::String& name) {
    return DXWebDAVStorageRequest::joinPath(parent ? parent->pHumanRedablePath().value_or("/") : ns::String("/"), name);
}

// Fills what both ways of making a file share. The name must be set before this call, because the
// display path is built from it; a missing name would count as empty.
void setEntryFields(const DXFilePtr& file, const ns::OwnCloudEntry& item, const DXFolderPtr& parent) {
    file->setPStorageType(DXStorageTypeOwnCloud);
    file->setPHumanRedablePath(displayPathInside(parent, file->pName().value_or("")));
    file->setPCreationDate(std::nullopt);
    file->setPModificationDate(DXOwnCloudStorageRequest::dateForItem(item));
    // A negative size becomes 0; cast to unsigned directly, -1 would turn into a huge number.
    file->setPSizeInBytes(static_cast<ns::UInteger>(item.size < 0 ? 0 : item.size));
    file->setPParent(parent);
    dx_webdav::storeTag(file, item.etag);
}

}  // namespace

// The two parts are joined while still encoded and decoded once as a whole. A missing directory
// counts as "/" and a missing name as empty.
ns::String DXOwnCloudStorageRequest::pathForItem(const ns::OwnCloudEntry& item) {
    return decoded(DXWebDAVStorageRequest::joinPath(ns::String(item.filePath.value_or("/")), ns::String(item.fileName.value_or("")))
                       .UTF8String());
}

// Only the entry's directory is decoded. The given name is taken as plain text, so a name typed as
// "a%20b" keeps its percent sign.
ns::String DXOwnCloudStorageRequest::pathForItem_withName(const ns::OwnCloudEntry& item, const ns::String& name) {
    return DXWebDAVStorageRequest::joinPath(decoded(item.filePath.value_or("/")), name);
}

ns::String DXOwnCloudStorageRequest::fileNameForItem(const ns::OwnCloudEntry& item) { return decoded(item.fileName.value_or("")); }

// Removes every "/" from the decoded name, so an entry named "Notes/" gives "Notes". The provider
// path is made separately by pathForItem and is not stripped this way.
ns::String DXOwnCloudStorageRequest::folderNameForItem(const ns::OwnCloudEntry& item) {
    return fileNameForItem(item).stringByReplacingOccurrencesOfString_withString("/", "");
}

// The entry's date is read as seconds since 1970.
ns::Date DXOwnCloudStorageRequest::dateForItem(const ns::OwnCloudEntry& item) {
    return ns::Date::dateWithTimeIntervalSince1970(static_cast<ns::TimeInterval>(item.date));
}

DXFilePtr DXOwnCloudStorageRequest::fileForItem_withParentFolder(const ns::OwnCloudEntry& item, const DXFolderPtr& parent) {
    auto file = std::make_shared<DXFile>();
    file->setPName(fileNameForItem(item));
    file->setPPath(pathForItem(item));
    setEntryFields(file, item, parent);
    return file;
}

// Name and path come from the given name, while date, size and tag still come from the entry. The
// entry may therefore carry a different name from the file returned.
DXFilePtr DXOwnCloudStorageRequest::fileForItem_withParentFolder_andFileName(const ns::OwnCloudEntry& item,
                                                                            const DXFolderPtr& parent, const ns::String& name) {
    auto file = std::make_shared<DXFile>();
    file->setPName(name);
    file->setPPath(pathForItem_withName(item, name));
    setEntryFields(file, item, parent);
    return file;
}

// Unlike a file, a folder gets no date, size or tag from the entry. The name is set before the
// display path, which dereferences it.
DXFolderPtr DXOwnCloudStorageRequest::folderForItem_withParentFolder(const ns::OwnCloudEntry& item, const DXFolderPtr& parent) {
    auto folder = std::make_shared<DXFolder>();
    folder->setPStorageType(DXStorageTypeOwnCloud);
    folder->setPName(folderNameForItem(item));
    folder->setPPath(pathForItem(item));
    folder->setPHumanRedablePath(displayPathInside(parent, *folder->pName()));
    folder->setPParent(parent);
    return folder;
}

// The entry's directory flag alone decides the type; neither a trailing slash nor the size is
// looked at.
ns::Id DXOwnCloudStorageRequest::dockraItemForItem_withParentFolder(const ns::OwnCloudEntry& item, const DXFolderPtr& parent) {
    if (item.isDirectory) return ns::Id(folderForItem_withParentFolder(item, parent));
    return ns::Id(fileForItem_withParentFolder(item, parent));
}

DXFolderPtr DXOwnCloudStorageRequest::folderInsideFolder_withNewName(const DXFolderPtr& parent, const ns::String& name) {
    return DXWebDAVStorageRequest::folderInsideFolder_withNewName(parent, name);
}

// On success the empty file already exists and the caller has to remove it, for which
// deleteTempFileAtPath serves. On failure the reason is logged and nullopt returned, so the result
// must be checked before use.
std::optional<std::string> DXOwnCloudStorageRequest::tempFilePath() {
    // mkstemp: a name no other transfer can share, created empty and private.
    const ns::FileManager& files = ns::FileManager::defaultManager();
    // The pid in the name lets the next process remove the file if this one is killed.
    auto made = files.createUniqueFileInDirectory_namePrefix(files.temporaryDirectory(),
                                                             ns::String(ns::temporaryFileName(ns::cOwnCloudTemporaryPrefix)));
    if (!made) {
        DXLogWarning("Could not create a temp file in %@", files.temporaryDirectory());
        return std::nullopt;
    }
    return made->UTF8String();
}

// A file that is already gone is not an error, so calling this twice for one path does no harm. A
// failed removal is only logged; the caller is not told.
void DXOwnCloudStorageRequest::deleteTempFileAtPath(const std::string& path) {
    const ns::FileManager& files = ns::FileManager::defaultManager();
    if (!files.fileExistsAtPath(ns::String(path))) return;
    ns::ErrorPtr error;
    if (!files.removeItemAtPath_error(ns::String(path), &error)) {
        DXLogWarning("Error while deleting temp file: %@", error ? error->localizedDescription() : ns::String("unknown"));
    }
}
