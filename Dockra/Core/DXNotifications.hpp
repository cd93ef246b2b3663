// Names and user-info keys of the notifications the storage browser posts
// about files and folders it changed; the library store and the app follow
// them. Each constant's value is its own name.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

inline const ns::String DXFolderViewControllerDidOpen = u"DXFolderViewControllerDidOpen";
inline const ns::String DXNotificationKeyViewController = u"DXNotificationKeyViewController";
// The folders of the folder screens in the opened screen's navigation stack,
// bottom first (DXFolder items); absent when the screen is in no stack. The
// screen names them, so the library needs no screens to remember the stack.
inline const ns::String DXNotificationKeyFolderHierarchy = u"DXNotificationKeyFolderHierarchy";

inline const ns::String DXDidDeleteFileNotification = u"DXDidDeleteFileNotification";
inline const ns::String DXDidDeleteFileNotificationKeyFile = u"DXDidDeleteFileNotificationKeyFile";

inline const ns::String DXDidRenameFileNotification = u"DXDidRenameFileNotification";
inline const ns::String DXDidRenameFileNotificationKeyOldFile = u"DXDidRenameFileNotificationKeyOldFile";
inline const ns::String DXDidRenameFileNotificationKeyNewFile = u"DXDidRenameFileNotificationKeyNewFile";

inline const ns::String DXDidMoveFileNotification = u"DXDidMoveFileNotification";
inline const ns::String DXDidMoveFileNotificationKeyOldFile = u"DXDidMoveFileNotificationKeyOldFile";
inline const ns::String DXDidMoveFileNotificationKeyNewFile = u"DXDidMoveFileNotificationKeyNewFile";
inline const ns::String DXDidMoveFileNotificationKeyFolder = u"DXDidMoveFileNotificationKeyFolder";

// Posted by the batch copy for every file it copied.
inline const ns::String DXDidCopyFileNotification = u"DXDidCopyFileNotification";
inline const ns::String DXDidCopyFileNotificationKeyOldFile = u"DXDidCopyFileNotificationKeyOldFile";
inline const ns::String DXDidCopyFileNotificationKeyNewFile = u"DXDidCopyFileNotificationKeyNewFile";
inline const ns::String DXDidCopyFileNotificationKeyFolder = u"DXDidCopyFileNotificationKeyFolder";

inline const ns::String DXDidDeleteFolderNotification = u"DXDidDeleteFolderNotification";
inline const ns::String DXDidDeleteFolderNotificationKeyFolder = u"DXDidDeleteFolderNotificationKeyFolder";

inline const ns::String DXDidRenameFolderNotification = u"DXDidRenameFolderNotification";
inline const ns::String DXDidRenameFolderNotificationKeyOldFolder = u"DXDidRenameFolderNotificationKeyOldFolder";
inline const ns::String DXDidRenameFolderNotificationKeyNewFolder = u"DXDidRenameFolderNotificationKeyNewFolder";

inline const ns::String DXFolderDoesNotExistNotification = u"DXFolderDoesNotExistNotification";
inline const ns::String DXFolderDoesNotExistNotificationKeyFolder = u"DXFolderDoesNotExistNotificationKeyFolder";

// Posted by the save panel after it wrote a new file or replaced an existing one.
inline const ns::String DXDidCreateNewFileNotification = u"DXDidCreateNewFileNotification";
inline const ns::String DXDidCreateNewFileNotificationKeyFile = u"DXDidCreateNewFileNotificationKeyFile";
inline const ns::String DXDidCreateNewFileNotificationKeyContentsSize = u"DXDidCreateNewFileNotificationKeyContentsSize";
inline const ns::String DXDidOverwriteFileNotification = u"DXDidOverwriteFileNotification";
inline const ns::String DXDidOverwriteFileNotificationKeyFile = u"DXDidOverwriteFileNotificationKeyFile";
