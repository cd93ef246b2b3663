// Entity tags of WebDAV files and the errors of a version conflict.
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"

namespace dx_webdav {

// Keeps a file's last known server version as one tag string in its extras, so an upload can later
// be compared with it; a tag missing there means no version is known. The weak marker is matched
// in upper case only, as HTTP spells it.
bool isWeakTag(const std::string& tag) { return tag.starts_with("W/"); }

// W/"5f-1a" and "5f-1a" both give "5f-1a", quotes included.
std::string opaqueTag(const std::string& tag) { return isWeakTag(tag) ? tag.substr(2) : tag; }

std::optional<std::string> storedTagOf(const DXFile& file) {
    auto tag = file.pExtra() ? file.pExtra()->objectForKey(DXWebDAVStorageExtraKeyETag).stringValue() : std::nullopt;
    if (!tag || tag->isEmpty()) return std::nullopt;
    return tag->UTF8String();
}

void storeTag(const DXFilePtr& file, const std::optional<std::string>& tag) {
    // One key changes; the rest of the extras go back as they were.
    ns::Dictionary extra = file->pExtra().value_or(ns::Dictionary());
    if (tag) extra.setObject_forKey(ns::Id(ns::String(*tag)), DXWebDAVStorageExtraKeyETag);
    else extra.removeObjectForKey(DXWebDAVStorageExtraKeyETag);
    file->setPExtra(extra);
}

// Date and tag go together, so no later comparison runs against a version from before the write.
void forgetVersion(const DXFilePtr& file) {
    file->setPModificationDate(std::nullopt);
    storeTag(file, std::nullopt);
}

ns::ErrorPtr changedOnServerError(const DXItem& file) {
    return NSError_Additions::fileChangedErrorWithFile(file, NSError_Additions::DXChangedFileLocation::Server);
}

ns::ErrorPtr lockedOnServerError(const DXItem& file) {
    return NSError_Additions::dockraErrorWithCode_andMessageFormat(DXErrorCodeWriteFailed, "File locked on the server by another client: %@",
                                                                   file.pHumanRedablePath().value_or(file.pPath().value_or("")));
}

ns::ErrorPtr destinationExistsError(ns::Integer code, const ns::String& path) {
    return NSError_Additions::dockraErrorWithCode_andMessage(code, ns::stringWithFormat("The destination exists: %@", path));
}

}  // namespace dx_webdav
