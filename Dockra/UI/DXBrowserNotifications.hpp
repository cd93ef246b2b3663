// The events the folder browser posts on the default centre (object: the
// posting screen); the panels act on those of their own navigation stack.
// Each constant's value is its own name. The file-change notifications and
// DXFolderViewControllerDidOpen belong to the library core (DXNotifications.hpp).
#pragma once

#include "Dockra/Core/DXNotifications.hpp"

inline const ns::String DXFolderViewControllerDidSelectFileNotification = u"DXFolderViewControllerDidSelectFileNotification";
inline const ns::String DXFolderViewControllerDidSelectFileNotificationKeyFile = u"DXFolderViewControllerDidSelectFileNotificationKeyFile";
inline const ns::String DXFolderViewControllerDidUnselectFileNotification = u"DXFolderViewControllerDidUnselectFileNotification";
inline const ns::String DXFolderViewControllerDidCancelNotification = u"DXFolderViewControllerDidCancelNotification";
inline const ns::String DXFolderViewControllerDidPressHomeButtonNotification = u"DXFolderViewControllerDidPressHomeButtonNotification";
