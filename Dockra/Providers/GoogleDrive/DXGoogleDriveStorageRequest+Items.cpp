// Items from file resources, stored resources, the listing query, and
// error translation.
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorageRequest.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"

namespace {

// Builds a display path with exactly one slash added where needed: no folder and "a.txt" give
// "/a.txt", while "/Docs" and "/Docs/" both give "/Docs/a.txt".
std::string joined(const std::optional<ns::String>& folderPath, const std::string& name) {
    std::string base = folderPath ? folderPath->UTF8String() : std::string("/");
    if (base.empty() || base.back() != '/') base += "/";
    return base + name;
}

// Everything up to the last component, with the new name as last component.
std::string renamed(const std::optional<ns::String>& displayPath, const std::string& name) {
    std::string path = displayPath ? displayPath->UTF8String() : std::string();
    // For "/Docs/old.txt" the last slash is at 5, so the first 6 characters, "/Docs/", are kept. A
    // path without a slash, or none at all, puts the name under "/".
    const auto slash = path.find_last_of('/');
    return (slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1)) + name;
}

// Shared by new and updated items. It leaves the display path alone, which each caller sets
// itself.
void setFields(DXItem& item, const DXGoogleDriveFile& drive) {
    item.setPStorageType(DXStorageTypeGoogleDrive);
    item.setPName(ns::String(drive.name));
    // pPath holds the Drive id, not a readable path; the requests build their addresses from it.
    item.setPPath(ns::String(drive.id));
    ns::Dictionary extra;
    // The whole resource is kept with the item, so storedDriveFile can later give back its
    // modifiedTime, parents and MIME type. The extra dictionary is replaced, not merged.
    if (auto resource = ns::propertyListFromJSONText(drive.resource.dump())) extra.setObject_forKey(*resource, DXFileExtraKeyDriveFileJSON);
    item.setPExtra(extra);
    // An item that is not a DXFile gets no size or dates.
    if (auto* file = dynamic_cast<DXFile*>(&item)) {
        if (drive.size) file->setPSizeInBytes(static_cast<ns::UInteger>(*drive.size));
        else file->setPSizeInBytes(std::nullopt);
        if (auto created = DXGoogleDriveJSON::secondsSince1970(drive.createdTime)) {
            file->setPCreationDate(ns::Date::dateWithTimeIntervalSince1970(*created));
        }
        if (auto modified = DXGoogleDriveJSON::secondsSince1970(drive.modifiedTime)) {
            file->setPModificationDate(ns::Date::dateWithTimeIntervalSince1970(*modified));
        }
    }
}

}  // namespace

// A null parent places the item directly under "/".
DXFilePtr DXGoogleDriveStorageRequest::fileForDriveFile_andParentFolder(const DXGoogleDriveFile& drive, const DXFolderPtr& parent) {
    auto file = std::make_shared<DXFile>();
    setFields(*file, drive);
    file->setPHumanRedablePath(ns::String(joined(parent ? parent->pHumanRedablePath() : std::nullopt, drive.name)));
    return file;
}

DXFolderPtr DXGoogleDriveStorageRequest::folderForDriveFile_andParentFolder(const DXGoogleDriveFile& drive, const DXFolderPtr& parent) {
    auto folder = std::make_shared<DXFolder>();
    setFields(*folder, drive);
    folder->setPHumanRedablePath(ns::String(joined(parent ? parent->pHumanRedablePath() : std::nullopt, drive.name)));
    return folder;
}

DXFilePtr DXGoogleDriveStorageRequest::fileByUpdatingFile_withDriveFile(const DXFilePtr& file, const DXGoogleDriveFile& drive) {
    // The caller's file stays as it was; the new values go into the copy.
    DXFilePtr copy = file->copy();
    updateFile_withDriveFile(*copy, drive);
    return copy;
}

// Changes the item in place. The display path keeps its folder part and takes the name Drive
// returned, which may differ from the one asked for.
void DXGoogleDriveStorageRequest::updateFile_withDriveFile(DXItem& item, const DXGoogleDriveFile& drive) {
    const std::string display = renamed(item.pHumanRedablePath(), drive.name);
    setFields(item, drive);
    item.setPHumanRedablePath(ns::String(display));
}

// Reads back what setFields stored. Nothing is returned for an item without that entry, and
// callers must handle this.
std::optional<DXGoogleDriveFile> DXGoogleDriveStorageRequest::storedDriveFile(const DXItem& item) {
    if (!item.pExtra()) return std::nullopt;
    const ns::Id stored = item.pExtra()->objectForKey(DXFileExtraKeyDriveFileJSON);
    if (stored.isNil()) return std::nullopt;
    auto text = ns::JSONTextFromPropertyList(stored);
    if (!text) return std::nullopt;
    // With exceptions turned off, malformed text yields a discarded JSON value instead of a throw,
    // and fileFromJSON decides what becomes of it.
    return DXGoogleDriveJSON::fileFromJSON(nlohmann::json::parse(*text, nullptr, false));
}

std::string DXGoogleDriveStorageRequest::queryForFolderId(const std::string& folderId) {
    std::string escaped;
    for (char c : folderId) {
        // Quotes and backslashes would otherwise end or alter the quoted literal: the id a'b
        // becomes 'a\'b' in the query.
        if (c == '\'' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "'" + escaped + "' in parents and trashed=false";
}

ns::ErrorPtr DXGoogleDriveStorageRequest::translateGoogleError_forFolder(const ns::ErrorPtr& error, const DXFolder& folder) {
    // A 404 for the folder's id means the folder is gone. Other errors, and null, pass through
    // unchanged.
    if (error && error->code() == 404) return NSError_Additions::folderDoesNotExistErrorWithFolder(folder);
    return error;
}
