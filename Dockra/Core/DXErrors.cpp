#include "Dockra/Core/DXErrors.hpp"

#include "Dockra/Core/DXStorage.hpp"

namespace NSError_Additions {

namespace {

ns::ErrorPtr make(ns::Integer code, const ns::String& message) {
    return ns::Error::errorWithDomain_code_userInfo(DXDockraErrorDomain, code, userInfoDictionaryWithDescription(message));
}

}  // namespace

ns::Dictionary userInfoDictionaryWithDescription(const ns::String& description) {
    return ns::Dictionary{{ns::NSLocalizedDescriptionKey, ns::Id(description)}};
}

ns::ErrorPtr authorizationErrorForStorage(const DXStorage& storage) {
    return make(DXErrorCodeAuthorizationFailed, ns::stringWithFormat("Authorization failed for storage: %@", storage.className()));
}

ns::ErrorPtr authorizationCancelledByUserErrorForStorage(const DXStorage& storage) {
    return make(DXErrorCodeAuthorizationCancelled,
                ns::stringWithFormat("Authorization for storage: %@ cancelled by user", storage.className()));
}

ns::ErrorPtr unknownErrorForStorage(const DXStorage& storage) {
    return make(DXErrorCodeUnknown, ns::stringWithFormat("Unknown error for storage: %@", storage.className()));
}

ns::ErrorPtr unknownErrorWhileOpeningStorage(const DXStorage& storage) {
    return make(DXErrorCodeUnknown, ns::stringWithFormat("Unknown error while opening storage: %@", storage.className()));
}

ns::ErrorPtr fileDoesNotExistErrorWithFile(const DXFile& file) {
    return make(DXErrorCodeFileDoesNotExist, ns::stringWithFormat("File does not exist (storage: %@, name: %@, path: %@)",
                                                                  file.pStorageType(), file.pName(), file.pPath()));
}

ns::ErrorPtr folderDoesNotExistErrorWithFolder(const DXFolder& folder) {
    return make(DXErrorCodeFolderDoesNotExist, ns::stringWithFormat("Folder does not exist (storage: %@, name: %@, path: %@)",
                                                                    folder.pStorageType(), folder.pName(), folder.pPath()));
}

ns::ErrorPtr storageNotOpenErrorWithStorage(const DXStorage& storage) {
    return make(DXErrorCodeStorageNotOpen,
                ns::stringWithFormat("Operation could not be completed - storage (%@) is not open", storage.className()));
}

ns::ErrorPtr operationNotSupportedErrorWithStorage(const DXStorage& storage) {
    return make(DXErrorCodeOperationNotSupported, ns::stringWithFormat("Operation not supported for storage '%@'", storage.className()));
}

ns::ErrorPtr accessingSecurityScopedResourcesErrorWithStorage(const DXStorage& storage) {
    return make(DXErrorCodeSecurityScopedResourceAccess,
                ns::stringWithFormat("Could not access security scoped resources for storage '%@'", storage.className()));
}

}  // namespace NSError_Additions
