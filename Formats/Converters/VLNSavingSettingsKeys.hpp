// The settings of saving, read by the converter and shown by the settings
// screen: keep the encoding a file was read in (default YES), and the
// encoding otherwise (0 UTF-8, 1 UTF-16, 2 Windows-1252, 3 Mac Roman).
#pragma once

#include "Platform/Foundation/Values/String.hpp"

inline const ns::String VLN_Settings_KeepEncoding = u"VLN_Settings_KeepEncoding";
inline const ns::String VLN_Settings_Destination = u"VLN_Settings_Destination";
