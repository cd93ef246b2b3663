// The storage types: which storage service an item lives on. They are stored
// inside every archived item, so their values are part of the stored format.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

using DXStorageType = ns::String;

inline const DXStorageType DXStorageTypeLocal = u"DXStorageTypeLocal";
inline const DXStorageType DXStorageTypeDropbox = u"DXStorageTypeDropbox";
inline const DXStorageType DXStorageTypeBox = u"DXStorageTypeBox";
inline const DXStorageType DXStorageTypeICloud = u"DXStorageTypeICloud";
inline const DXStorageType DXStorageTypeEvernote = u"DXStorageTypeEvernote";
inline const DXStorageType DXStorageTypeICloudDrive = u"DXStorageTypeICloudDrive";
inline const DXStorageType DXStorageTypeGoogleDrive = u"DXStorageTypeGoogleDrive";
inline const DXStorageType DXStorageTypeOneDrive = u"DXStorageTypeOneDrive";
inline const DXStorageType DXStorageTypeOwnCloud = u"DXStorageTypeOwnCloud";
inline const DXStorageType DXStorageTypeWebDAV = u"DXStorageTypeWebDAV";

// Keys of the extras dictionary, each filled only by the storage that made the item.
inline const ns::String DXFileExtraKeyURL = u"DXFileExtraKeyURL";
inline const ns::String DXFileExtraKeyBookmark = u"DXFileExtraKeyBookmark";
inline const ns::String DXFileExtraKeyEvernoteResources = u"DXFileExtraKeyEvernoteResources";
inline const ns::String DXDropboxStorageExtraKeyRevision = u"DXDropboxStorageExtraKeyRevision";
inline const ns::String DXFileExtraKeyDriveFileJSON = u"DXFileExtraKeyDriveFileJSON";
