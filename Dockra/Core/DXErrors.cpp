/*
 * Builds the library's errors and recognises one of them again. The ready-made builders fill a
 * sentence with a storage's class name, or with the storage type, name and path of a file or
 * folder, and hand it with a code to one shared function that sets the domain and the description.
 * The error for a changed file takes the logging route from the header instead, and its wording
 * doubles as its mark: the check at the end looks for the same prefixes the builder wrote.
 */
#include "Dockra/Core/DXErrors.hpp"

#include "Dockra/Core/DXItem.hpp"
#include "Dockra/Core/DXStorage.hpp"

namespace NSError_Additions {

ns::Dictionary userInfoDictionaryWithDescription(const ns::String& description) {
    return ns::Dictionary{{ns::NSLocalizedDescriptionKey, ns::Id(description)}};
}

ns::ErrorPtr dockraErrorWithCode_andMessage(ns::Integer code, const ns::String& message) {
    return ns::Error::errorWithDomain_code_userInfo(DXDockraErrorDomain, code, userInfoDictionaryWithDescription(message));
}

ns::ErrorPtr authorizationErrorForStorage(const DXStorage& storage) {
    return dockraErrorWithCode_andMessage(DXErrorCodeAuthorizationFailed,
                                          ns::stringWithFormat("Authorization failed for storage: %@", storage.className()));
}

// A cancel by the user has its own code, 2 rather than 1, so callers can tell it from a failed
// authorization without reading the message.
ns::ErrorPtr authorizationCancelledByUserErrorForStorage(const DXStorage& storage) {
    return dockraErrorWithCode_andMessage(DXErrorCodeAuthorizationCancelled,
                                          ns::stringWithFormat("Authorization for storage: %@ cancelled by user", storage.className()));
}

ns::ErrorPtr unknownErrorForStorage(const DXStorage& storage) {
    return dockraErrorWithCode_andMessage(DXErrorCodeUnknown, ns::stringWithFormat("Unknown error for storage: %@", storage.className()));
}

// Shares code 0 with the general unknown error above; only the message tells the two apart.
ns::ErrorPtr unknownErrorWhileOpeningStorage(const DXStorage& storage) {
    return dockraErrorWithCode_andMessage(DXErrorCodeUnknown,
                                          ns::stringWithFormat("Unknown error while opening storage: %@", storage.className()));
}

ns::ErrorPtr fileDoesNotExistErrorWithFile(const DXFile& file) {
    return dockraErrorWithCode_andMessage(DXErrorCodeFileDoesNotExist,
                                          ns::stringWithFormat("File does not exist (storage: %@, name: %@, path: %@)",
                                                               file.pStorageType(), file.pName(), file.pPath()));
}

ns::ErrorPtr folderDoesNotExistErrorWithFolder(const DXFolder& folder) {
    return dockraErrorWithCode_andMessage(DXErrorCodeFolderDoesNotExist,
                                          ns::stringWithFormat("Folder does not exist (storage: %@, name: %@, path: %@)",
                                                               folder.pStorageType(), folder.pName(), folder.pPath()));
}

ns::ErrorPtr storageNotOpenErrorWithStorage(const DXStorage& storage) {
    return dockraErrorWithCode_andMessage(
        DXErrorCodeStorageNotOpen,
        ns::stringWithFormat("Operation could not be completed - storage (%@) is not open", storage.className()));
}

ns::ErrorPtr operationNotSupportedErrorWithStorage(const DXStorage& storage) {
    return dockraErrorWithCode_andMessage(DXErrorCodeOperationNotSupported,
                                          ns::stringWithFormat("Operation not supported for storage '%@'", storage.className()));
}

ns::ErrorPtr accessingSecurityScopedResourcesErrorWithStorage(const DXStorage& storage) {
    return dockraErrorWithCode_andMessage(
        DXErrorCodeSecurityScopedResourceAccess,
        ns::stringWithFormat("Could not access security scoped resources for storage '%@'", storage.className()));
}

namespace {

// Both the builder and the check below use these prefixes, so a new wording stays in step. They
// become part of a format string and must therefore hold no percent sign.
const ns::String cChangedOnServerPrefix = u"File changed on the server: ";
const ns::String cChangedElsewherePrefix = u"File changed elsewhere: ";

}  // namespace

ns::ErrorPtr fileChangedErrorWithFile(const DXItem& file, DXChangedFileLocation location) {
    // Any location other than Server gets the second prefix.
    const ns::String prefix = location == DXChangedFileLocation::Server ? cChangedOnServerPrefix : cChangedElsewherePrefix;
    // The path goes in as an argument, so a percent sign in a file name is not read as a format.
    // With Server and the path "/a.txt" the message is "File changed on the server: /a.txt".
    // Without a readable path the plain path is used, and without either the message ends after
    // the prefix.
    return dockraErrorWithCode_andMessageFormat(DXErrorCodeWriteFailed, prefix.stringByAppendingString(u"%@"),
                                                file.pHumanRedablePath().value_or(file.pPath().value_or("")));
}

bool isFileChangedError(const ns::ErrorPtr& error) {
    // The null test must come first, since the others read through the pointer.
    if (!error || error->domain() != DXDockraErrorDomain || error->code() != DXErrorCodeWriteFailed) return false;
    const ns::String message = error->localizedDescription();
    // Domain and code are not enough: another error with code 12 but a different message gives
    // false.
    return message.hasPrefix(cChangedOnServerPrefix) || message.hasPrefix(cChangedElsewherePrefix);
}

}  // namespace NSError_Additions
