// The registered settings and the launch bookkeeping across starts, updates and locales.
#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Tests/ShellTestSupport.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"

namespace {

using NSUserDefaults_NYXAdditions::hasKey;

// Each test plays one or more process starts through start() and then reads what the launch code
// left in the defaults. Whatever a start stored has to survive into the next one, because the
// launch counts and the first build's data are checked across several starts.
class RegisteredSettingsTests : public shell::testing::ShellTest {
protected:
    // One process start: the defaults are read afresh, as a new process reads them.
    void start() {
        // The reset must come before the launch code runs. Without it a second start() would go on
        // with the defaults object of the first and would not show what a new process finds.
        ns::UserDefaults::resetStandardUserDefaults();
        VLNAppDelegate().initializeNSUserDefaults();
    }
    // Asked for again at each use, because start() resets the standard object and a pointer kept
    // from before could belong to the previous start.
    ns::UserDefaultsPtr defaults() { return ns::UserDefaults::standardUserDefaults(); }
};

TEST_F(RegisteredSettingsTests, FirstStartInGerman) {
    usePreferredLanguage("de-DE");
    start();
    for (const auto& language : cVLNSettingsLanguages) {
        SCOPED_TRACE(ns::String(language.key).UTF8String());
        // Compares two booleans, so the de_DE row must be on and each other language row must be
        // off.
        EXPECT_EQ(defaults()->boolForKey(language.key), ns::String(language.languageId) == ns::String(u"de_DE"));
    }
    EXPECT_TRUE(defaults()->boolForKey(u"VLN_Settings_LangExt_DE"));
    EXPECT_FALSE(defaults()->boolForKey(u"VLN_Settings_LangExt_EN"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_Dic_CurrentLanguage), ns::String(u"de_DE"));
    // The virtual clock starts at 2026-01-01 00:00:00 UTC.
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_InitialBuildTime), ns::String(u"2026-01-01 00:00:00"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_ActualBuildTime), ns::String(u"2026-01-01 00:00:00"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_InitialBuild), ns::String(u"240"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_ActualVersion), ns::String(u"2.4 (240)"));
    // The first start counts no launch, and the counters are absent rather than zero. hasKey is
    // needed for this, since integerForKey gives 0 for a missing key too.
    EXPECT_FALSE(hasKey(*defaults(), VLN_Settings_LifetimeRetention));
    EXPECT_FALSE(hasKey(*defaults(), VLN_Settings_ActualBuildRetention));
    // Registered values are never written: the stored file holds only the bookkeeping.
    auto stored = ns::testing::readFile(defaults()->filePath().UTF8String());
    EXPECT_EQ(stored.find("VLN_Settings_ColorTheme"), std::string::npos);
    // Shows that the file was really read: with an empty string the check above would pass as
    // well.
    EXPECT_NE(stored.find("VLN_Settings_InitialBuild"), std::string::npos);
}

// Works on the dictionary that registeredDefaultsForLanguage returns, so no start is needed and
// nothing is stored.
TEST_F(RegisteredSettingsTests, WordDatabaseKeysFollowTheLanguagePrefix) {
    struct Case {
        const char* best;
        const char* onLanguageKey;
        const char* onDatabaseKey;  // nullptr: none
    };
    const Case cases[] = {{"hi", "VLN_Settings_Lang_hi", nullptr},
                          {"en_GB", "VLN_Settings_Lang_GB", "VLN_Settings_LangExt_EN"},
                          {"es_MX", "VLN_Settings_Lang_MX", "VLN_Settings_LangExt_ES"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        auto registered = VLNAppDelegate::registeredDefaultsForLanguage(ns::String(c.best));
        int languagesOn = 0;
        // Each boolean adds 0 or 1. A sum of 1, together with the check of the expected key below,
        // means that this language and no other is on.
        for (const auto& language : cVLNSettingsLanguages) languagesOn += registered.objectForKey(language.key).boolValue();
        EXPECT_EQ(languagesOn, 1);
        EXPECT_TRUE(registered.objectForKey(ns::String(c.onLanguageKey)).boolValue());
        // For "hi" the null pointer makes the expected value false for each database, and the &&
        // keeps a string from being built from it. For "en_GB" the English database alone must be
        // on.
        for (const auto& database : cVLNSettingsWordDatabases)
            EXPECT_EQ(registered.objectForKey(database.key).boolValue(), c.onDatabaseKey && ns::String(database.key) == ns::String(c.onDatabaseKey));
    }
}

TEST_F(RegisteredSettingsTests, SecondStartCountsOneLaunchOfEach) {
    start();
    start();
    // Two starts give 1, not 2, as the first start leaves the counter unset.
    EXPECT_EQ(defaults()->integerForKey(VLN_Settings_LifetimeRetention), 1);
    EXPECT_EQ(defaults()->integerForKey(VLN_Settings_ActualBuildRetention), 1);
}

TEST_F(RegisteredSettingsTests, UpdateAfterTenLaunchesStartsTheBuildOver) {
    // Ten starts count as nine launches, again because the first one is not counted.
    for (int launch = 0; launch < 10; ++launch) start();
    EXPECT_EQ(defaults()->integerForKey(VLN_Settings_LifetimeRetention), 9);
    // One day and 90 seconds, which takes the clock from 2026-01-01 00:00:00 to 2026-01-02
    // 00:01:30, the time expected for the new build below.
    advanceBy(24 * 60 * 60 + 90);
    useBundleVersion("2.5", "251");
    start();
    // The lifetime counter goes on from 9 to 10 across the update, while the counter of the build
    // is removed and so looks as it does after a first start.
    EXPECT_EQ(defaults()->integerForKey(VLN_Settings_LifetimeRetention), 10);
    EXPECT_FALSE(hasKey(*defaults(), VLN_Settings_ActualBuildRetention));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_ActualBuildTime), ns::String(u"2026-01-02 00:01:30"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_ActualBuild), ns::String(u"251"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_InitialBuild), ns::String(u"240"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_InitialBuildTime), ns::String(u"2026-01-01 00:00:00"));
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_ActualVersion), ns::String(u"2.5 (251)"));
}

TEST_F(RegisteredSettingsTests, UserValuesWinAndTheFontKeysAgreeAtTheNextStart) {
    start();
    defaults()->setInteger_forKey(1, VLN_Settings_Pass_AutoLock);
    // Sets one of the two font keys; the next start has to bring VLN_Settings_FontFaceExtended in
    // line with it.
    defaults()->setObject_forKey(ns::Id(u"Georgia"), VLN_Settings_FontFace);
    start();
    EXPECT_EQ(defaults()->integerForKey(VLN_Settings_Pass_AutoLock), 1);
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_FontFaceExtended), ns::String(u"Georgia"));
    EXPECT_EQ(defaults()->integerForKey(VLN_Settings_ColorTheme), 3);
}

TEST_F(RegisteredSettingsTests, DatesAreGregorianInEveryLocale) {
    // A Buddhist-calendar region would otherwise write the year 2569.
    setLocaleAndTimeZone("th_TH@calendar=buddhist", "UTC");
    // The locale has to be in place before this call, because the time string is written during
    // the start.
    start();
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_InitialBuildTime), ns::String(u"2026-01-01 00:00:00"));
}

}  // namespace
