/*
 * Turns open-mode and open-context numbers into names for log lines. Each function uses the number
 * as an index into its table, so the names must stay in the order of the header's enumerators.
 */
#include "Dockra/Core/DXOpenFile.hpp"

ns::String NSStringFromDXOpenFileMode(ns::Integer mode) {
    static const char16_t* const names[] = {u"DXOpenFileModeNone",    u"DXOpenFileModeUnknown", u"DXOpenFileModeEditOriginalFile",
                                            u"DXOpenFileModeCopy",    u"DXOpenFileModePreview", u"DXOpenFileModeImport"};
    // The bound is the table's length and must grow with it.
    return mode >= 0 && mode < 6 ? ns::String(names[mode]) : ns::String(u"Unknown Open File Mode");
}

ns::String NSStringFromDXOpenFileContext(ns::Integer context) {
    static const char16_t* const names[] = {u"DXOpenFileContextNone", u"DXOpenFileContextFavouriteFile",
                                            u"DXOpenFileContextRecentFile"};
    return context >= 0 && context < 3 ? ns::String(names[context]) : ns::String(u"Unknown Open File Context");
}
