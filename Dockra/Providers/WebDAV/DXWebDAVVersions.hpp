// Versions of files on a WebDAV server (the WebDAV and ownCloud storages
// share them): the entity tag last read is kept in the file's extras and an
// upload over the file sends it as If-Match; a weak tag (mod_dav's answer
// within the second after a write) is checked under a lock of the file, or
// through DXWebDAVWeakTagCheck where the server keeps no locks.
#pragma once

#include "Dockra/Core/DXFile.hpp"

#include <optional>
#include <string>

namespace dx_webdav {

bool isWeakTag(const std::string& tag);
// The tag without its weak marker, for comparing a weak tag with a strong one.
std::string opaqueTag(const std::string& tag);
// The tag kept in the file's extras; nil when none (or an empty one) is kept.
std::optional<std::string> storedTagOf(const DXFile& file);
// Keeps the server's tag in the extras, or drops the kept one when the server gave none.
void storeTag(const DXFilePtr& file, const std::optional<std::string>& tag);
// After a write whose confirming read could not tell: the date and version are unknown.
void forgetVersion(const DXFilePtr& file);
// Code 12 "File changed on the server: <display path>".
ns::ErrorPtr changedOnServerError(const DXItem& file);
// Code 12 "File locked on the server by another client: <display path>" (423): nothing was written.
ns::ErrorPtr lockedOnServerError(const DXItem& file);
// A copy, move or exclusive create onto a taken name (code 7 or 8).
ns::ErrorPtr destinationExistsError(ns::Integer code, const ns::String& path);

}  // namespace dx_webdav
