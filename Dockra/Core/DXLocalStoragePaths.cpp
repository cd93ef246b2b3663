#include "Dockra/Core/DXLocalStoragePaths.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLocalStorage.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

ns::ErrorPtr pathError(const ns::String& message) {
    return NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, message);
}

// Whether the (possibly not yet existing) path lies inside the folder once
// ".." and symbolic links are resolved.
bool liesInside(const std::string& path, const std::string& folder) {
    std::error_code ignored;
    const auto resolved = std::filesystem::weakly_canonical(path, ignored).lexically_normal();
    const auto root = std::filesystem::weakly_canonical(folder, ignored).lexically_normal();
    auto [end, unused] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    (void)unused;
    return end == root.end();
}

// "." and empty components dropped and each ".." taking back the component
// before it, so that ".", "./." or "sub/../." name the folder they stand for;
// nil when a ".." would climb above Documents. Resolved by the names alone:
// the operation then works on the path that was checked.
std::optional<ns::String> resolvedRelativePathImpl(const ns::String& path) {
    std::vector<ns::String> kept;
    for (const ns::String& component : path.componentsSeparatedByString("/")) {
        if (component.isEmpty() || component == ".") continue;
        if (component == "..") {
            if (kept.empty()) return std::nullopt;
            kept.pop_back();
            continue;
        }
        kept.push_back(component);
    }
    ns::String normalized;
    for (const ns::String& component : kept)
        normalized = normalized.isEmpty() ? component : normalized.stringByAppendingPathComponent(component);
    return normalized;
}

// The items the app keeps for itself in Documents, as normalised paths
// relative to Documents: the library's "Repository" (unless the user's files
// still live there), the library's store folder and the folders and files
// the options hide. No storage operation may list, read or change those.
std::vector<ns::String> privateItems() {
    std::vector<ns::String> owned;
    ns::Dictionary options;
    if (DXDockra::isInitialized()) options = DXDockra::sharedKit()->pOptions();
    const ns::String repository = DXLocalStorage::userRepositoryPath().lastPathComponent();
    if (options.objectForKey(DXDockraOptionsKeyLocalStorageInitialDirectory).stringValue().value_or(u"") != repository)
        owned.push_back(repository);
    if (auto store = options.objectForKey(DXDockraOptionsKeyDatabaseFilesDirectory).stringValue(); store && !store->isEmpty())
        owned.push_back(*store);
    for (const ns::String& key : {DXDockraOptionsKeyLocalStorageHiddenFoldersPaths, DXDockraOptionsKeyLocalStorageHiddenFilesPaths}) {
        if (auto paths = options.objectForKey(key).array())
            for (const ns::Id& path : *paths)
                if (auto text = path.stringValue()) owned.push_back(*text);
    }
    std::vector<ns::String> normalised;
    for (const ns::String& item : owned) {
        auto own = resolvedRelativePathImpl(item);
        if (own && !own->isEmpty()) normalised.push_back(own->precomposedStringWithCanonicalMapping());
    }
    return normalised;
}

// Whether the relative path, by its names, is or lies inside a private item.
bool isPrivatePath(const ns::String& relative) {
    if (relative.isEmpty()) return false;
    for (const ns::String& stored : privateItems())
        if (relative == stored || relative.hasPrefix(stored.stringByAppendingString(u"/"))) return true;
    return false;
}

// Whether the absolute path, once every symbolic link on it is followed (its
// last component's too), is or lies inside a private item or is Documents
// itself: a link the user made inside Documents ("R2" -> "Repository", or
// "self" -> ".") must not reach what the names alone keep out of reach.
enum class Resolution { Ordinary, Private, Documents };
Resolution resolve(const ns::String& absolute, const ns::String& documents) {
    std::error_code ignored;
    const auto resolved = std::filesystem::weakly_canonical(absolute.UTF8String(), ignored).lexically_normal();
    const auto root = std::filesystem::weakly_canonical(documents.UTF8String(), ignored).lexically_normal();
    if (resolved == root) return Resolution::Documents;
    for (const ns::String& item : privateItems())
        if (liesInside(resolved.string(), documents.stringByAppendingPathComponent(item).UTF8String())) return Resolution::Private;
    return Resolution::Ordinary;
}

}  // namespace

namespace DXLocalStoragePaths {

std::optional<ns::String> resolvedRelativePath(const ns::String& path) { return resolvedRelativePathImpl(path); }

bool isLinkIntoPrivateItem(const ns::String& relative, const ns::String& absolute) {
    return !isPrivatePath(relative) && resolve(absolute, DXLocalStorageRequest::documentsDirectoryPath()) == Resolution::Private;
}

}  // namespace DXLocalStoragePaths

std::optional<ns::String> DXLocalStorageRequest::checkedRelativePath(const std::optional<ns::String>& relative, ns::ErrorPtr* error) {
    const ns::String documents = documentsDirectoryPath();
    const ns::String path = relative.value_or("");
    const bool unsafe = path.containsString(ns::String(std::u16string(1, u'\0')));
    // Names are stored and compared in NFC, as the platform's file system keeps
    // them: a decomposed spelling of an existing name is that same item.
    auto resolved = unsafe ? std::nullopt : resolvedRelativePathImpl(path);
    const ns::String normalized = resolved ? resolved->precomposedStringWithCanonicalMapping() : ns::String();
    const ns::String absolute = normalized.isEmpty() ? documents : documents.stringByAppendingPathComponent(normalized);
    if (!resolved || !liesInside(absolute.UTF8String(), documents.UTF8String())) {
        if (error) *error = pathError(ns::stringWithFormat(u"The path \u201c%@\u201d lies outside the storage", path));
        return std::nullopt;
    }
    if (isPrivatePath(normalized) || resolve(absolute, documents) == Resolution::Private) {
        if (error) *error = pathError(ns::stringWithFormat(u"The path \u201c%@\u201d holds the app\u2019s own data and is out of the storage\u2019s reach", path));
        return std::nullopt;
    }
    return normalized;
}

std::optional<ns::String> DXLocalStorageRequest::absolutePath(const std::optional<ns::String>& relative, ns::ErrorPtr* error) {
    auto checked = checkedRelativePath(relative, error);
    if (!checked) return std::nullopt;
    return checked->isEmpty() ? documentsDirectoryPath() : documentsDirectoryPath().stringByAppendingPathComponent(*checked);
}

std::optional<ns::String> DXLocalStorageRequest::checkedItemPath(const std::optional<ns::String>& relative, const char* failure,
                                                                 ns::ErrorPtr* error) {
    auto checked = checkedRelativePath(relative, error);
    if (!checked) return std::nullopt;
    const ns::String path = checked->isEmpty() ? documentsDirectoryPath() : documentsDirectoryPath().stringByAppendingPathComponent(*checked);
    // Documents itself is no item: it is never removed, renamed, moved, copied or overwritten.
    if (checked->isEmpty() || resolve(path, documentsDirectoryPath()) == Resolution::Documents) {
        if (error) *error = pathError(ns::stringWithFormat(u"%@: the storage\u2019s own folder cannot be changed", ns::String(failure)));
        return std::nullopt;
    }
    return checked;
}

std::optional<ns::String> DXLocalStorageRequest::absoluteItemPath(const std::optional<ns::String>& relative, const char* failure,
                                                                  ns::ErrorPtr* error) {
    auto checked = checkedItemPath(relative, failure, error);
    if (!checked) return std::nullopt;
    return documentsDirectoryPath().stringByAppendingPathComponent(*checked);
}

// ---- held folders -------------------------------------------------------------

ns::ErrorPtr DXLocalStorageRequest::heldPathError(const ns::ErrorPtr& error, const ns::String& checked, ns::FileAccess access) {
    const int errorNumber = ns::FolderHandle::errorNumberOf(error);
    if (errorNumber == ELOOP) {
        return pathError(ns::stringWithFormat(u"The path \u201c%@\u201d leads through a link, and the storage changes nothing behind a link",
                                              checked));
    }
    if (errorNumber == 0) return error;
    // The error names the item asked for, not the folder on its way that failed.
    return ns::fileErrorForErrno(errorNumber, documentsDirectoryPath().stringByAppendingPathComponent(checked), access);
}

namespace {

// The folder at the checked path, held from Documents one name at a time;
// a failure is reported for `named` (the item asked for).
std::optional<ns::FolderHandle> openHeldFolder(const ns::String& folder, const ns::String& named, ns::ErrorPtr* error) {
    std::vector<ns::String> components;
    if (!folder.isEmpty()) components = folder.componentsSeparatedByString("/");
    ns::ErrorPtr failure;
    auto held = ns::FolderHandle::openChain(DXLocalStorageRequest::documentsDirectoryPath(), components, &failure);
    if (!held && error) *error = DXLocalStorageRequest::heldPathError(failure, named, ns::FileAccess::Writing);
    return held;
}

}  // namespace

std::optional<ns::FolderHandle> DXLocalStorageRequest::holdFolder(const ns::String& checked, ns::ErrorPtr* error) {
    return openHeldFolder(checked, checked, error);
}

std::optional<DXLocalStorageRequest::HeldItem> DXLocalStorageRequest::holdItem(const ns::String& checked, ns::ErrorPtr* error) {
    auto folder = openHeldFolder(checked.stringByDeletingLastPathComponent(), checked, error);
    if (!folder) return std::nullopt;
    return HeldItem{std::move(*folder), checked.lastPathComponent()};
}
