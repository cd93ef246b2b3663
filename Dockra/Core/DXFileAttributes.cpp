/*
 * Carries size and dates from the file manager's attributes into a file object. The three
 * functions build on each other: the last copies the file and calls the second, which reads the
 * attributes and calls the first to apply them.
 */
#include "Dockra/Core/DXFileAttributes.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"

void DXApplyFileAttributes(const ns::Dictionary& attributes, DXFile& file, unsigned parts) {
    // The parts are bits: a value of 3 takes modification date and size and leaves the creation
    // date alone.
    if (parts & DXFileAttributeSize) file.setPSizeInBytes(attributes.objectForKey(ns::NSFileSize).unsignedIntegerValue());
    // The dates are copied out of the lookups, which return temporary values.
    const ns::Id created = attributes.objectForKey(ns::NSFileCreationDate);
    const ns::Id modified = attributes.objectForKey(ns::NSFileModificationDate);
    if ((parts & DXFileAttributeCreationDate) && created.date()) file.setPCreationDate(*created.date());
    if ((parts & DXFileAttributeModificationDate) && modified.date()) file.setPModificationDate(*modified.date());
}

bool DXApplyFileAttributesOfItemAtPath(const ns::String& path, DXFile& file, unsigned parts, ns::ErrorPtr* error) {
    auto attributes = ns::FileManager::defaultManager().attributesOfItemAtPath_error(path, error);
    if (!attributes) return false;
    DXApplyFileAttributes(*attributes, file, parts);
    return true;
}

std::shared_ptr<DXFile> DXFileCopyWithAttributesOfItemAtPath(const DXFile& file, const ns::String& path, ns::ErrorPtr* error) {
    // Checked first so that a missing item gives code 6. The error pointer must not be null here,
    // as it is written without a test.
    if (!ns::FileManager::defaultManager().fileExistsAtPath(path)) {
        *error = NSError_Additions::fileDoesNotExistErrorWithFile(file);
        return nullptr;
    }
    auto fresh = file.copy();
    if (DXApplyFileAttributesOfItemAtPath(path, *fresh, DXFileAttributeAllParts, error)) return fresh;
    // Fills in a general error only when the read left none, so a more exact one is kept.
    if (!*error) *error = NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, "Failed to fetch file attributes");
    return nullptr;
}
