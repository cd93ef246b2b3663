// The registered settings and the launch bookkeeping of every start.
#include "Shell/App/VLNAppDelegate.hpp"

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Shell/App/VLNNetSettings.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/App/VLNShellServices.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

using namespace NSUserDefaults_NYXAdditions;

namespace {

// A missing key, or a value with no text form, gives the empty string, so callers need no nil
// check; with both version entries missing, the version text below becomes " ()".
ns::String infoText(const ns::String& key) {
    return ns::Bundle::mainBundle()->objectForInfoDictionaryKey(key).stringValue().value_or(ns::String());
}

}  // namespace

// Builds the fallback values that reads return while nothing is stored under a key. Registering
// them does not overwrite what the user chose, so changing a number here also changes the setting
// for users who never touched it.
ns::Dictionary VLNAppDelegate::registeredDefaultsForLanguage(const ns::String& best) {
    ns::Dictionary defaults{
        {VLN_Settings_Pass_AutoLock, ns::Integer(5)},
        {VLN_Settings_Pass_Security, ns::Integer(1)},
        {VLN_Settings_Pass_TouchID, true},
        {VLN_Settings_Pass_FaceID, true},
        {VLN_Settings_ColorTheme, ns::Integer(3)},
        {VLN_Settings_DarkTheme, ns::Integer(0)},
        {VLN_Settings_OnActivation, ns::Integer(0)},
        {VLN_Settings_Spotlight, true},
        {VLN_Settings_FontFace, ns::String(u"HelveticaNeue")},
        {VLN_Settings_FontFaceExtended, ns::String(u"HelveticaNeue")},
        {VLN_Settings_FontSize, ns::Integer(0)},
        {VLN_Settings_AllowFontSizePinching, true},
        {VLN_Settings_ParagraphSpacing, ns::Integer(0)},
        {VLN_Settings_TextMargin, ns::Integer(0)},
        {VLN_Settings_LineSpacing, ns::Integer(0)},
        {VLN_Settings_AutoCapital, true},
        {VLN_Settings_AutoCorrect, true},
        {VLN_Settings_AutoPrefix, true},
        {VLN_Settings_PredictionMenu, false},
        {VLN_Settings_ShowNBSP, false},
        {VLN_Settings_TextDrop, ns::Integer(0)},
        {VLN_Settings_Destination, ns::Integer(0)},
        {VLN_Settings_KeepEncoding, true},
        {VLN_Settings_NetDownloadLimitMB, ns::Integer(cVLNNetDownloadLimitMB)},
    };
    // Exact match: only an entry whose languageId equals `best` is true, and the others get an
    // explicit false.
    for (const auto& language : cVLNSettingsLanguages)
        defaults.setObject_forKey(ns::Id(best == ns::String(language.languageId)), language.key);
    // Prefix match, unlike the languages above: a `best` of "en_GB" would turn on each database
    // whose prefix is "en", so one language can enable several.
    for (const auto& database : cVLNSettingsWordDatabases)
        defaults.setObject_forKey(ns::Id(best.hasPrefix(database.languagePrefix)), database.key);
    return defaults;
}

// Registers the same fallbacks as a start does, but leaves the build records, dates and retention
// counters alone.
void VLNAppDelegate::registerSettingsDefaults() {
    ns::UserDefaults::standardUserDefaults()->registerDefaults(
        registeredDefaultsForLanguage(VLNShellServices::dictionary().getBestSupportedLanguage()));
}

// Must run once per launch, because each run moves the retention counters. The registration comes
// before the reads, so the font face read below finds at least the registered one.
void VLNAppDelegate::initializeNSUserDefaults() {
    const ns::String shortVersion = infoText(u"CFBundleShortVersionString");
    const ns::String build = infoText(u"CFBundleVersion");
    // Taken once, so on a first start the initial and the actual build time are the same moment.
    const ns::Date now = ns::Date::now();
    const ns::String versionText = ns::String::stringWithFormat(u"%@ (%@)", shortVersion, build);

    auto& dictionary = VLNShellServices::dictionary();
    const ns::String best = dictionary.getBestSupportedLanguage();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->registerDefaults(registeredDefaultsForLanguage(best));
    dictionary.retrieveCurrentLanguage();

    // A stored initial build marks an app that has started before. The key must stay out of the
    // registered defaults: with a fallback there, the first-start branch would never run.
    if (defaults->stringForKey(VLN_Settings_InitialBuild)) {
        counterForKey_increment_startWith(*defaults, VLN_Settings_LifetimeRetention, true, 0);
        // The two font keys agree at every start; the settings screen keeps them in step afterwards.
        if (auto face = defaults->stringForKey(VLN_Settings_FontFace)) defaults->setObject_forKey(ns::Id(*face), VLN_Settings_FontFaceExtended);
        // An update, or no stored actual build. Going from build 10 to 11 replaces the build and
        // its time and starts that build's counter afresh, while the initial build and the
        // lifetime counter carry on.
        if (defaults->stringForKey(VLN_Settings_ActualBuild) != build) {
            setDate_forKey(*defaults, now, VLN_Settings_ActualBuildTime);
            defaults->setObject_forKey(ns::Id(build), VLN_Settings_ActualBuild);
            defaults->removeObjectForKey(VLN_Settings_ActualBuildRetention);
            counterForKey_increment_startWith(*defaults, VLN_Settings_ActualBuildRetention, false, 0);
        } else {
            counterForKey_increment_startWith(*defaults, VLN_Settings_ActualBuildRetention, true, 0);
        }
    } else {
        // Stored on the first start only, so later starts do not replace the language chosen
        // since.
        defaults->setObject_forKey(ns::Id(best), VLN_Settings_Dic_CurrentLanguage);
        setDate_forKey(*defaults, now, VLN_Settings_InitialBuildTime);
        defaults->setObject_forKey(ns::Id(build), VLN_Settings_InitialBuild);
        counterForKey_increment_startWith(*defaults, VLN_Settings_LifetimeRetention, false, 0);
        setDate_forKey(*defaults, now, VLN_Settings_ActualBuildTime);
        // The actual build is recorded here too, so the next start of the same build takes the
        // plain counting path above.
        defaults->setObject_forKey(ns::Id(build), VLN_Settings_ActualBuild);
        counterForKey_increment_startWith(*defaults, VLN_Settings_ActualBuildRetention, false, 0);
    }
    // Written at every start, whichever branch ran, as in "2.1 (45)" for version 2.1 and build 45.
    defaults->setObject_forKey(ns::Id(versionText), VLN_Settings_ActualVersion);
    defaults->synchronize();
}
