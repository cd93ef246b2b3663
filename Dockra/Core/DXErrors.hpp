// The library's one error domain, its codes and the ready-made errors
// (the error category NSError(Additions)). Every error carries its readable
// message as the localized description and nothing else.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"

class DXFile;
class DXFolder;
class DXItem;
class DXStorage;

inline const ns::String DXDockraErrorDomain = u"app.velmora.dockra.ErrorDomain";

enum DXErrorCode : ns::Integer {
    DXErrorCodeUnknown = 0,
    DXErrorCodeAuthorizationFailed = 1,
    DXErrorCodeAuthorizationCancelled = 2,
    DXErrorCodeStorageNotOpen = 4,
    DXErrorCodeUploadFailed = 5,
    DXErrorCodeFileDoesNotExist = 6,
    DXErrorCodeCopyDestinationExists = 7,
    DXErrorCodeMoveDestinationExists = 8,
    DXErrorCodeFolderDoesNotExist = 9,
    DXErrorCodeOperationNotSupported = 10,
    DXErrorCodeSecurityScopedResourceAccess = 11,
    DXErrorCodeWriteFailed = 12,
};

namespace NSError_Additions {

ns::Dictionary userInfoDictionaryWithDescription(const ns::String& description);

// The library error with this code and message as it is; nothing is logged.
ns::ErrorPtr dockraErrorWithCode_andMessage(ns::Integer code, const ns::String& message);

// The message is the filled format; the same text is also logged as it is.
template <class... Args>
ns::ErrorPtr dockraErrorWithCode_andMessageFormat(ns::Integer code, const ns::String& format, const Args&... args) {
    const ns::String message = ns::stringWithFormat(format, args...);
    ns::LogStore::write(message);
    return ns::Error::errorWithDomain_code_userInfo(DXDockraErrorDomain, code, userInfoDictionaryWithDescription(message));
}

ns::ErrorPtr authorizationErrorForStorage(const DXStorage& storage);
ns::ErrorPtr authorizationCancelledByUserErrorForStorage(const DXStorage& storage);
ns::ErrorPtr unknownErrorForStorage(const DXStorage& storage);
ns::ErrorPtr unknownErrorWhileOpeningStorage(const DXStorage& storage);
ns::ErrorPtr fileDoesNotExistErrorWithFile(const DXFile& file);
ns::ErrorPtr folderDoesNotExistErrorWithFolder(const DXFolder& folder);
ns::ErrorPtr storageNotOpenErrorWithStorage(const DXStorage& storage);
ns::ErrorPtr operationNotSupportedErrorWithStorage(const DXStorage& storage);
ns::ErrorPtr accessingSecurityScopedResourcesErrorWithStorage(const DXStorage& storage);

// Where a file changed that an upload refused to write over.
enum class DXChangedFileLocation { Server, Device };
// Code 12: the upload was refused and nothing was written, because the file
// is no longer the version the file object was read at. The message is
// "File changed on the server: <display path>" for the server storages and
// "File changed elsewhere: <display path>" for files of this device; it is
// also logged.
ns::ErrorPtr fileChangedErrorWithFile(const DXItem& file, DXChangedFileLocation location);
// Whether the error is that refusal (the app then asks what to keep).
bool isFileChangedError(const ns::ErrorPtr& error);

}  // namespace NSError_Additions
