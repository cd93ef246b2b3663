// Names that become paths. A name can come from the user, from a remote
// service or from a stored archive; it must name one item inside its folder
// and never lead out of the container the folder belongs to.
//
// Example:
//   ns::ErrorPtr error;
//   auto url = svc::URLByAppendingContainedName(*documents, name, *container, &error);
//   if (!url) return fail(error);   // "../x", "a/b", "" and "." never get here
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

namespace svc {

// NO for "", ".", "..", and names holding "/" or NUL.
bool isSafeItemName(const ns::String& name);

// Whether `path` lies strictly below `folder` once "." and ".." are resolved
// and the symbolic links of the folders that exist are followed (so a link
// in the middle of the path cannot lead out). The last component of `path`
// is not followed: a link inside the folder is itself inside.
bool isPathInsideFolder(const ns::String& path, const ns::String& folder);

// `folder` + `name` when the name is safe and the result lies inside
// `container`; otherwise nil and an NSCocoaErrorDomain error with
// NSFileWriteInvalidFileNameError that names the refused name.
ns::URLPtr URLByAppendingContainedName(const ns::URL& folder, const ns::String& name, const ns::URL& container,
                                       ns::ErrorPtr* error);

}  // namespace svc
