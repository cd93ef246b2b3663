// The keys of the user settings ("VLN_Settings_<Name>" in the standard user
// defaults), the launch bookkeeping kept beside them, the rows of the
// settings schema that are no settings, and the dictionary languages with
// their language ids.
#pragma once

#include "Formats/Converters/VLNSavingSettingsKeys.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <array>

inline const ns::String VLN_Settings_Pass_AutoLock = u"VLN_Settings_Pass_AutoLock";
inline const ns::String VLN_Settings_Pass_Security = u"VLN_Settings_Pass_Security";
inline const ns::String VLN_Settings_Pass_TouchID = u"VLN_Settings_Pass_TouchID";
inline const ns::String VLN_Settings_Pass_FaceID = u"VLN_Settings_Pass_FaceID";
inline const ns::String VLN_Settings_ColorTheme = u"VLN_Settings_ColorTheme";
inline const ns::String VLN_Settings_DarkTheme = u"VLN_Settings_DarkTheme";
inline const ns::String VLN_Settings_OnActivation = u"VLN_Settings_OnActivation";
inline const ns::String VLN_Settings_Spotlight = u"VLN_Settings_Spotlight";
inline const ns::String VLN_Settings_TextMargin = u"VLN_Settings_TextMargin";
inline const ns::String VLN_Settings_TextDrop = u"VLN_Settings_TextDrop";
// The saving keys (destination encoding, keep encoding) are declared by the converter, which reads them.
// The editor's keys (font face and size, spacing, typing aids, prefixes) are declared
// by the editor (Editor/TextView/VLNTextView.hpp), which reads them.

// Written at start, never registered.
inline const ns::String VLN_Settings_InitialBuild = u"VLN_Settings_InitialBuild";
inline const ns::String VLN_Settings_InitialBuildTime = u"VLN_Settings_InitialBuildTime";
inline const ns::String VLN_Settings_ActualBuild = u"VLN_Settings_ActualBuild";
inline const ns::String VLN_Settings_ActualBuildTime = u"VLN_Settings_ActualBuildTime";
inline const ns::String VLN_Settings_LifetimeRetention = u"VLN_Settings_LifetimeRetention";
inline const ns::String VLN_Settings_ActualBuildRetention = u"VLN_Settings_ActualBuildRetention";
inline const ns::String VLN_Settings_ActualVersion = u"VLN_Settings_ActualVersion";
inline const ns::String VLN_Settings_Dic_CurrentLanguage = u"VLN_Settings_Dic_CurrentLanguage";
// Read at launch, never registered (no screen row): "host:port" of the host whose
// answer tells whether the internet is reachable.
inline const ns::String VLN_Settings_ReachabilityHost = u"VLN_Settings_ReachabilityHost";

// Rows of the schema that hold no setting: groups, buttons, panes.
inline const ns::String VLN_Settings_Pass_GroupOn = u"VLN_Settings_Pass_GroupOn";
inline const ns::String VLN_Settings_Pass_GroupOff = u"VLN_Settings_Pass_GroupOff";
inline const ns::String VLN_Settings_Pass_TurnOn = u"VLN_Settings_Pass_TurnOn";
inline const ns::String VLN_Settings_Pass_TurnOff = u"VLN_Settings_Pass_TurnOff";
inline const ns::String VLN_Settings_Pass_ChangeCode = u"VLN_Settings_Pass_ChangeCode";
inline const ns::String VLN_Settings_Passcode = u"VLN_Settings_Passcode";
inline const ns::String VLN_Settings_Language = u"VLN_Settings_Language";
inline const ns::String cOpenDyslexicLicense = u"OpenDyslexicLicense";
// Prefixes the screen and its delegate look at.
inline const ns::String cVLN_Settings_LangPrefix = u"VLN_Settings_Lang";
inline const ns::String cVLN_Settings_FontFacePrefix = u"VLN_Settings_FontFace";

// The font whose presence switches the font rows to the extended list.
inline const ns::String cVLNExtendedFontProbeName = u"OpenDyslexic-Regular";

struct VLNSettingsLanguage {
    const char16_t* key;
    const char16_t* languageId;
};

// The dictionary languages that can be switched on, each under its key.
inline constexpr std::array<VLNSettingsLanguage, 29> cVLNSettingsLanguages{{
    {u"VLN_Settings_Lang_DK", u"da_DK"}, {u"VLN_Settings_Lang_DE", u"de_DE"}, {u"VLN_Settings_Lang_US", u"en_US"},
    {u"VLN_Settings_Lang_AU", u"en_AU"}, {u"VLN_Settings_Lang_GB", u"en_GB"}, {u"VLN_Settings_Lang_CA", u"en_CA"},
    {u"VLN_Settings_Lang_ES", u"es_ES"}, {u"VLN_Settings_Lang_FR", u"fr_FR"}, {u"VLN_Settings_Lang_IT", u"it_IT"},
    {u"VLN_Settings_Lang_NL", u"nl_NL"}, {u"VLN_Settings_Lang_BR", u"pt_BR"}, {u"VLN_Settings_Lang_PT", u"pt_PT"},
    {u"VLN_Settings_Lang_RU", u"ru_RU"}, {u"VLN_Settings_Lang_SE", u"sv_SE"}, {u"VLN_Settings_Lang_IN", u"en_IN"},
    {u"VLN_Settings_Lang_TR", u"tr_TR"}, {u"VLN_Settings_Lang_SG", u"en_SG"}, {u"VLN_Settings_Lang_NO", u"nb_NO"},
    {u"VLN_Settings_Lang_MX", u"es_MX"}, {u"VLN_Settings_Lang_FI", u"fi_FI"}, {u"VLN_Settings_Lang_KR", u"ko_KR"},
    {u"VLN_Settings_Lang_PL", u"pl_PL"}, {u"VLN_Settings_Lang_VN", u"vi_VN"}, {u"VLN_Settings_Lang_HU", u"hu_HU"},
    {u"VLN_Settings_Lang_CZ", u"cs_CZ"}, {u"VLN_Settings_Lang_GR", u"el_GR"}, {u"VLN_Settings_Lang_ar", u"ar"},
    {u"VLN_Settings_Lang_ars", u"ars"},  {u"VLN_Settings_Lang_hi", u"hi"},
}};

struct VLNSettingsWordDatabase {
    const char16_t* key;
    const char16_t* languagePrefix;
};

// The word databases, each switched on by default for the languages of its prefix.
inline constexpr std::array<VLNSettingsWordDatabase, 4> cVLNSettingsWordDatabases{{
    {u"VLN_Settings_LangExt_DE", u"de_"}, {u"VLN_Settings_LangExt_EN", u"en_"},
    {u"VLN_Settings_LangExt_FR", u"fr_"}, {u"VLN_Settings_LangExt_ES", u"es_"},
}};
