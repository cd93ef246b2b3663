// How and from where the open panel opened a file: two numbers handed to the
// app in the result attributes, and their names for log lines.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

inline const ns::String DXOpenFileAttributeKeyMode = u"DXOpenFileAttributeKeyMode";
inline const ns::String DXOpenFileAttributeKeyContext = u"DXOpenFileAttributeKeyContext";

enum DXOpenFileMode : ns::Integer {
    DXOpenFileModeNone = 0,
    DXOpenFileModeUnknown = 1,  // files picked through iCloud Drive
    DXOpenFileModeEditOriginalFile = 2,
    DXOpenFileModeCopy = 3,
    DXOpenFileModePreview = 4,
    DXOpenFileModeImport = 5,
};

enum DXOpenFileContext : ns::Integer {
    DXOpenFileContextNone = 0,  // opened from the folder browser
    DXOpenFileContextFavouriteFile = 1,
    DXOpenFileContextRecentFile = 2,
};

// The enumerator's name; "Unknown Open File Mode" for any other value.
ns::String NSStringFromDXOpenFileMode(ns::Integer mode);
// The enumerator's name; "Unknown Open File Context" for any other value.
ns::String NSStringFromDXOpenFileContext(ns::Integer context);
