// A storage file's size and dates taken from the attributes the file manager
// reads for its item, shared by the storages after uploads, copies and renames.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <memory>

class DXFile;

// The values to take; the file keeps the others as they were.
enum DXFileAttributeParts : unsigned {
    DXFileAttributeModificationDate = 1u << 0,
    DXFileAttributeSize = 1u << 1,
    DXFileAttributeCreationDate = 1u << 2,
    DXFileAttributeAllParts = DXFileAttributeModificationDate | DXFileAttributeSize | DXFileAttributeCreationDate,
};

// Copies the chosen values; a date only when the attributes hold one.
void DXApplyFileAttributes(const ns::Dictionary& attributes, DXFile& file, unsigned parts = DXFileAttributeAllParts);

// Reads the attributes of the item at `path` and applies the chosen values.
// NO when they cannot be read: the file is left as it was and `error` (when
// given) says why.
bool DXApplyFileAttributesOfItemAtPath(const ns::String& path, DXFile& file, unsigned parts, ns::ErrorPtr* error);

// A copy of `file` with the size and dates of the item at `path` (a loaded
// file info). Nil and the error when nothing is there (code 6) or the
// attributes cannot be read (the read error, else code 0 "Failed to fetch
// file attributes").
std::shared_ptr<DXFile> DXFileCopyWithAttributesOfItemAtPath(const DXFile& file, const ns::String& path, ns::ErrorPtr* error);
