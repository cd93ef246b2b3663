// Finds the item of a storage that a display path names ("/Notes/a.txt",
// from the account's root), by listing each folder on the way through
// DXFolder, as the storage browser would walk there. Names compare as the
// storage type compares them.
//
// Example:
//   DXDisplayPathResolver::resolve(DXStorageTypeWebDAV, "/Notes/a.txt",
//       [](const ns::Id& item, const DXFolderPtr& parent, const ns::ErrorPtr& error) { … });
#pragma once

#include "Dockra/Core/DXFile.hpp"

inline const ns::String DXDisplayPathAmbiguousErrorDomain = u"app.velmora.dockra.displaypath.ambiguous";

class DXDisplayPathResolver {
public:
    // item: the DXFile or DXFolder found (nil when the last name is not
    // there: then `parent` is the folder it would be in, for creating it);
    // error: a folder on the way is missing or could not be listed. The root
    // itself resolves to the storage's root folder. Runs on the main thread;
    // the completion never runs inside the call.
    using Completion = ns::Block<void(const ns::Id& item, const DXFolderPtr& parent, const ns::ErrorPtr& error)>;
    static void resolve(const DXStorageType& type, const ns::String& displayPath, Completion completion);
    // The same for storages where two children of one folder may share a
    // name (Google Drive): such a name on the path is an error of
    // DXDisplayPathAmbiguousErrorDomain, "ambiguous path /Notes/a.txt: ids X, Y".
    static void resolveRefusingAmbiguous(const DXStorageType& type, const ns::String& displayPath, Completion completion);

    // The non-empty "/"-separated names of the path; "." and ".." are refused (nil).
    static std::optional<std::vector<ns::String>> namesOfPath(const ns::String& displayPath);

private:
    static void resolveWalk(const DXStorageType& type, const ns::String& displayPath, Completion completion, bool refuseAmbiguous);
};
