// The network's settings: the most a download ("velmora net get") may bring,
// in MB; past it the transfer stops with an error and keeps nothing.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

inline const ns::String VLN_Settings_NetDownloadLimitMB = u"VLN_Settings_NetDownloadLimitMB";
inline constexpr ns::Integer cVLNNetDownloadLimitMB = 2048;
