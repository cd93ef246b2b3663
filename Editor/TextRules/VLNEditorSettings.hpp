// The settings keys the editor and the converters read, and the broadcasts
// the editor listens to. A change of a setting is broadcast as
// kAppSettingChanged with the key as its object.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

inline const ns::String kAppSettingChanged = u"kAppSettingChanged";
inline const ns::String VLN_Settings_FontFace = u"VLN_Settings_FontFace";
inline const ns::String VLN_Settings_FontFaceExtended = u"VLN_Settings_FontFaceExtended";
inline const ns::String VLN_Settings_FontSize = u"VLN_Settings_FontSize";
inline const ns::String VLN_Settings_ParagraphSpacing = u"VLN_Settings_ParagraphSpacing";
inline const ns::String VLN_Settings_LineSpacing = u"VLN_Settings_LineSpacing";
inline const ns::String VLN_Settings_AutoCapital = u"VLN_Settings_AutoCapital";
inline const ns::String VLN_Settings_AutoCorrect = u"VLN_Settings_AutoCorrect";
inline const ns::String VLN_Settings_PredictionMenu = u"VLN_Settings_PredictionMenu";
inline const ns::String VLN_Settings_AllowFontSizePinching = u"VLN_Settings_AllowFontSizePinching";
inline const ns::String VLN_Settings_ShowNBSP = u"VLN_Settings_ShowNBSP";
inline const ns::String VLN_Settings_AutoPrefix = u"VLN_Settings_AutoPrefix";
inline const ns::String VLNAccessoryToolbarDidChangeNotification = u"VLNAccessoryToolbarDidChangeNotification";
inline const ns::String VLNThemeManagerDidChangeThemeNotification = u"VLNThemeManagerDidChangeThemeNotification";
