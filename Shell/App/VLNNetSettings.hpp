// The network's settings: the most a download ("velmora net get", and every
// storage's download) may bring, in MB; past it the transfer stops with an
// error and keeps nothing. The storage library owns the rule
// (DXDownloadLimit); the app registers the setting and offers it on the
// settings screen.
#pragma once

#include "Dockra/Core/DXDownloadLimit.hpp"

inline const ns::String VLN_Settings_NetDownloadLimitMB = DXDownloadLimit::cSettingKey;
inline constexpr ns::Integer cVLNNetDownloadLimitMB = DXDownloadLimit::cDefaultLimitMB;
