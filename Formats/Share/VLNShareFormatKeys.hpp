// The share menu's format choices. Each is the localisation key of its
// button title and, once tapped, the key the menu's actions dispatch on, so
// the export and the send menus must agree on them.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

inline const ns::String cFormatEPUB = u"VLN_Share_Format_EPUB";
inline const ns::String cFormatHTML = u"VLN_Share_Format_HTML";
inline const ns::String cFormatPDF = u"VLN_Share_Format_PDF";
inline const ns::String cFormatRTF = u"VLN_Share_Format_RTF";
inline const ns::String cFormatMarkup = u"VLN_Share_Format_Markdown";
inline const ns::String cFormatPlain = u"VLN_Share_Format_TXTPlain";
inline const ns::String cFormatText = u"VLN_Share_Format_TXT";
