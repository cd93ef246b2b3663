/*
 * Decides whether a name or path stays inside a folder. URLByAppendingContainedName() first checks
 * the name alone with isSafeItemName(), then appends it and has isPathInsideFolder() compare the
 * resolved result with the container. The second check is needed because the folder itself may be,
 * or pass through, a link that leads elsewhere.
 */
#include "Platform/Services/ContainedPath.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Services/URL.hpp"

#include <filesystem>

namespace svc {

namespace fs = std::filesystem;

namespace {

// The folder part is made canonical as far as it exists (links followed);
// the last component is kept as written after "." and ".." are resolved.
fs::path resolvedPath(const ns::String& path, bool followLast) {
    fs::path normal = fs::path(path.UTF8String()).lexically_normal();
    // "/a/b/" normalises with an empty last component; dropping the separator makes "b" the name
    // that is kept as written.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
    std::error_code ignored;
    if (followLast || normal == normal.root_path()) return fs::weakly_canonical(normal, ignored);
    fs::path parent = fs::weakly_canonical(normal.parent_path(), ignored);
    return parent / normal.filename();
}

}  // namespace

bool isSafeItemName(const ns::String& name) {
    if (name.isEmpty() || name == ns::String(".") || name == ns::String("..")) return false;
    for (char16_t unit : name.utf16()) {
        if (unit == u'/' || unit == u'\0') return false;
    }
    return true;
}

bool isPathInsideFolder(const ns::String& path, const ns::String& folder) {
    if (!path.isAbsolutePath() || !folder.isAbsolutePath()) return false;
    fs::path inner = resolvedPath(path, false);
    fs::path outer = resolvedPath(folder, true);
    auto innerPart = inner.begin();
    // Comparing whole components and not characters keeps "/data/boxes" out of "/data/box": "/"
    // and "data" match, "boxes" differs from "box".
    for (auto outerPart = outer.begin(); outerPart != outer.end(); ++outerPart, ++innerPart) {
        if (outerPart->empty()) continue;  // a trailing separator of the folder
        if (innerPart == inner.end() || *innerPart != *outerPart) return false;
    }
    // Strictly below: something must remain after the folder's components.
    for (; innerPart != inner.end(); ++innerPart) {
        if (!innerPart->empty()) return true;
    }
    return false;
}

ns::URLPtr URLByAppendingContainedName(const ns::URL& folder, const ns::String& name, const ns::URL& container,
                                       ns::ErrorPtr* error) {
    // An unsafe name is never appended. The URL returned is the plain appended one, with its links
    // unresolved, and both kinds of refusal give the same error.
    ns::URLPtr candidate = isSafeItemName(name) ? folder.URLByAppendingPathComponent(name) : nullptr;
    if (candidate && isPathInsideFolder(candidate->path(), container.path())) return candidate;
    if (error) {
        *error = ns::Error::errorWithDomain_code_userInfo(
            ns::NSCocoaErrorDomain, ns::NSFileWriteInvalidFileNameError,
            ns::Dictionary{{ns::NSLocalizedDescriptionKey,
                            ns::Id(ns::stringWithFormat("The name “%@” is not allowed in this folder.", name))},
                           {ns::NSFilePathErrorKey, ns::Id(folder.path())}});
    }
    return nullptr;
}

}  // namespace svc
