// Bookmarks of file URLs: a serialised identity of a file (its path and the
// file system's identity of the item) that finds the file again after it was
// moved, and says so (stale) when the file moved or was replaced, so the
// caller can make a fresh bookmark.
//
// Resolution, in order: the item at the recorded path with the recorded
// identity (not stale); the item with that identity found near the recorded
// place (moved: stale); another item at the recorded path (replaced: stale);
// otherwise nil and NSFileReadNoSuchFileError. Bytes that are no bookmark give
// NSFileReadCorruptFileError.
//
// Example:
//   bool stale = false;
//   auto url = svc::URL_Bookmarks::URLByResolvingBookmarkData_options_relativeToURL_bookmarkDataIsStale_error(
//       bookmark, 0, nullptr, &stale, &error);
//   if (url && stale) bookmark = *svc::URL_Bookmarks::bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(*url, 0, {}, nullptr, &error);
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"

#include <optional>
#include <vector>

namespace svc {

enum URLBookmarkCreationOptions : ns::UInteger {
    NSURLBookmarkCreationMinimalBookmark = 1 << 9,
    NSURLBookmarkCreationSuitableForBookmarkFile = 1 << 10,
    NSURLBookmarkCreationWithSecurityScope = 1 << 11,
    NSURLBookmarkCreationSecurityScopeAllowOnlyReadAccess = 1 << 12,
};
enum URLBookmarkResolutionOptions : ns::UInteger {
    NSURLBookmarkResolutionWithoutUI = 1 << 8,
    NSURLBookmarkResolutionWithoutMounting = 1 << 9,
    NSURLBookmarkResolutionWithSecurityScope = 1 << 10,
};

namespace URL_Bookmarks {

// The bookmark of a file URL whose item exists; nil and a file error
// otherwise. Resource keys and the relative URL are accepted and unused.
std::optional<ns::Data> bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(
    const ns::URL& self, ns::UInteger options, const std::vector<ns::String>& keys, const ns::URLPtr& relativeURL,
    ns::ErrorPtr* error);

// The file URL a bookmark leads to now; `isStale` (when given) says whether
// a new bookmark should replace this one. Nil and an error when the file is
// gone or the bytes are no bookmark.
ns::URLPtr URLByResolvingBookmarkData_options_relativeToURL_bookmarkDataIsStale_error(
    const ns::Data& bookmark, ns::UInteger options, const ns::URLPtr& relativeURL, bool* isStale, ns::ErrorPtr* error);

}  // namespace URL_Bookmarks

}  // namespace svc
