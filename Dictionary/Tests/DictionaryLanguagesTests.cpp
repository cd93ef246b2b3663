/*
 * Checks how VLNDictionary picks, stores and switches languages. The settings live in the shared
 * user defaults: one key per language switches on the checker's dictionary, a second one, where it
 * exists, the word database, and a further key holds the current language. The tests switch keys
 * on, then let setLanguage or retrieveCurrentLanguage turn them into a current language. The
 * activated list follows the settings directly, whereas the one-letter words stay as they are
 * until the language changes.
 */
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"
#include "Dictionary/WordDatabase/VLNExtendedDictionary.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Formats/EPUB/VLNLanguageSource.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/UI/Testing/UITest.hpp"

namespace {

using Ids = std::vector<ns::String>;

class DictionaryLanguagesTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        checker_ = std::make_shared<ScriptedChecker>();
        dictionary_ = VLNDictionary::make(checker_);
    }
    void TearDown() override {
        // Drops the override that device() installs, so that it cannot reach the next test. This
        // also runs for tests that never called device().
        ns::Locale::setPreferredLanguages(std::nullopt);
        UITest::TearDown();
    }
    // Takes complete setting keys, not language ids. It only switches on, so several calls within
    // one test add up.
    void turnOn(std::initializer_list<const char16_t*> keys) {
        for (auto key : keys) ns::UserDefaults::standardUserDefaults()->setBool_forKey(true, key);
    }
    // Removes the keys instead of storing false, which brings back the state of a device where
    // nothing was ever chosen. Some languages have no word database key, hence the check of the
    // optional.
    void switchAllOff() {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        for (const auto& id : VLNDictionary::getListOfSupportedLanguages()) {
            defaults->removeObjectForKey(VLNDictionary::standardSettingKey(id));
            if (auto key = VLNDictionary::extendedSettingKey(id)) defaults->removeObjectForKey(*key);
        }
    }
    // Sets the three inputs of the language choice together: locale, preferred languages and
    // keyboards. The rest of the profile stays that of the standard phone.
    void device(const char16_t* locale, const Ids& preferred, const Ids& keyboards) {
        ns::Locale::setCurrentLocaleIdentifier(ns::String(locale));
        ns::Locale::setPreferredLanguages(preferred);
        auto profile = ui::DeviceProfile::phone();
        profile.keyboardLanguages = keyboards;
        useProfile(profile);
    }
    std::shared_ptr<ScriptedChecker> checker_;
    std::shared_ptr<VLNDictionary> dictionary_;
};

TEST_F(DictionaryLanguagesTests, TheSettingKeysFollowTheIds) {
    EXPECT_EQ(VLNDictionary::getListOfSupportedLanguages().size(), 29u);
    // The key ends in the region if the id has one, so pt_BR gives BR; an id without a region,
    // such as ars, is used whole.
    EXPECT_EQ(VLNDictionary::standardSettingKey(u"pt_BR"), u"VLN_Settings_Lang_BR");
    EXPECT_EQ(VLNDictionary::standardSettingKey(u"ars"), u"VLN_Settings_Lang_ars");
    EXPECT_EQ(VLNDictionary::extendedSettingKey(u"de_DE"), ns::String(u"VLN_Settings_LangExt_DE"));
    EXPECT_FALSE(VLNDictionary::extendedSettingKey(u"hi"));
    // A fragment can fit several ids: pt fits both pt_PT and pt_BR, and the answer is pt_PT.
    EXPECT_EQ(VLNDictionary::getBestSupportedByFragment(u"pt"), ns::String(u"pt_PT"));
    EXPECT_FALSE(VLNDictionary::getBestSupportedByFragment(u"ja"));
}

TEST_F(DictionaryLanguagesTests, TheBestLanguageComesFromLocaleKeyboardsAndPreferredLanguages) {
    struct Case {
        const char16_t* locale;
        Ids preferred, keyboards;
        const char16_t* best;
    };
    // A supported locale such as fr_FR wins over the preferred languages. fr_CH is not turned into
    // fr_FR, so those rows are decided by the keyboards and then the preferred languages, with
    // en_US as the last resort.
    const Case cases[] = {
        // de_AT is cut to de, which finds de_DE before the exact entry en_US.
        {u"de_AT", {u"de-AT", u"en-US"}, {u"de-AT", u"en-US"}, u"de_DE"},
        {u"fr_FR", {u"en-US"}, {}, u"fr_FR"},
        // A bare de is dropped; hi stays as it is supported.
        {u"fr_CH", {u"de", u"hi"}, {}, u"hi"},
        {u"fr_CH", {u"pt-BR"}, {}, u"pt_BR"},
        {u"fr_CH", {u"ja-JP"}, {}, u"en_US"},
        // The emoji keyboard counts for nothing; the Swedish one comes first.
        {u"fr_CH", {u"en-US"}, {u"sv-SE", u"emoji"}, u"sv_SE"},
    };
    for (const auto& c : cases) {
        device(c.locale, c.preferred, c.keyboards);
        EXPECT_EQ(dictionary_->getBestSupportedLanguage(), c.best) << ns::String(c.locale).UTF8String();
    }
    // Only the last line is compared; it belongs to the last case, so the order of the table
    // matters here.
    EXPECT_EQ(log().lines().back(), "getBestSupportedLanguage: sv_SE");
}

TEST_F(DictionaryLanguagesTests, TheActivatedListFollowsTheSettings) {
    struct Case {
        std::initializer_list<const char16_t*> on;
        Ids activated;
    };
    // The English word database alone counts as the pseudo language en_EN; once en_GB is on, en_EN
    // is left out. The result has its own order, not that of switching on: ars, hi and CZ come
    // back as cs_CZ, hi, ars.
    const Case cases[] = {
        {{}, {}},
        {{u"VLN_Settings_LangExt_EN"}, {u"en_EN"}},
        {{u"VLN_Settings_Lang_GB", u"VLN_Settings_LangExt_EN"}, {u"en_GB"}},
        {{u"VLN_Settings_Lang_DE", u"VLN_Settings_LangExt_FR", u"VLN_Settings_LangExt_ES"},
         {u"de_DE", u"fr_FR", u"es_ES"}},
        {{u"VLN_Settings_Lang_ars", u"VLN_Settings_Lang_hi", u"VLN_Settings_Lang_CZ"}, {u"cs_CZ", u"hi", u"ars"}},
    };
    for (const auto& c : cases) {
        // The settings outlive a case, so without this the keys of earlier rows would add to the
        // later ones.
        switchAllOff();
        turnOn(c.on);
        EXPECT_EQ(dictionary_->getListOfActivatedLanguages(), c.activated);
    }
    // Still uses the settings of the last case: cs_CZ, hi and ars.
    EXPECT_TRUE(dictionary_->hasActiveLanguage(u"ars"));
    EXPECT_FALSE(dictionary_->isAllActivatedLanguages(u"cs"));
    switchAllOff();
    // With nothing activated the question about all activated languages is answered with true,
    // whereas above hi and ars made it false.
    EXPECT_TRUE(dictionary_->isAllActivatedLanguages(u"cs"));
}

TEST_F(DictionaryLanguagesTests, OnlyTheWordDatabaseServesTheEnglishPseudoLanguage) {
    turnOn({u"VLN_Settings_LangExt_EN"});
    dictionary_->setLanguage(u"en_EN");
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"en_EN");
    EXPECT_FALSE(dictionary_->isStandardDictionaryAvailable());
    // The one English word database key also answers for en_GB, which has not been switched on
    // itself at this point.
    EXPECT_TRUE(dictionary_->isExtendedDictionaryActive(u"en_GB"));
    // A language switched on without an installed checker dictionary is not served.
    turnOn({u"VLN_Settings_Lang_GB"});
    EXPECT_FALSE(dictionary_->isStandardDictionaryAvailable(u"en_GB"));
    // The same facade changes its answer without another setLanguage call, so the checker's
    // current state counts, not an earlier result.
    checker_->served.insert(u"en_GB");
    EXPECT_TRUE(dictionary_->isStandardDictionaryAvailable(u"en_GB"));
}

TEST_F(DictionaryLanguagesTests, SettingTheLanguagePersistsItAndReplacesTheWordDatabase) {
    int cleared = 0;
    // Installed before the first setLanguage, so that the change to en_GB is counted as well.
    dictionary_->setLookupCacheClearer([&] { ++cleared; });
    turnOn({u"VLN_Settings_Lang_GB", u"VLN_Settings_LangExt_EN", u"VLN_Settings_Lang_DE"});
    dictionary_->setLanguage(u"en_GB");
    ASSERT_TRUE(dictionary_->pExtendedDictionary());
    EXPECT_TRUE(dictionary_->pExtendedDictionary()->isLanguage(u"en_GB"));
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey(u"VLN_Settings_Dic_CurrentLanguage"),
              ns::String(u"en_GB"));
    dictionary_->setLanguage(u"fr_FR");  // not activated: the first activated one
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"de_DE");
    // The word database is now asked for de_DE, and only the English key is on.
    EXPECT_FALSE(dictionary_->isExtendedDictionaryActive());
    // One clearing for the change to en_GB and one for the change to de_DE.
    EXPECT_EQ(cleared, 2);
    dictionary_->setLanguage(std::nullopt);  // the same language: nothing cleared
    EXPECT_EQ(cleared, 2);
}

TEST_F(DictionaryLanguagesTests, WithoutActivatedLanguagesTheBestOneIsSwitchedOn) {
    device(u"de_AT", {u"de-AT"}, {});
    // Nothing is activated, so the best language for the device is taken. Its setting is switched
    // on too, since otherwise the current language would be missing from the activated list.
    dictionary_->retrieveCurrentLanguage();
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"de_DE");
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->boolForKey(u"VLN_Settings_Lang_DE"));

    // A stored language that is no longer activated gives way at the next start.
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(ns::String(u"fr_FR")),
                                                                u"VLN_Settings_Dic_CurrentLanguage");
    // A second facade on the same user defaults plays the restart; it shares only the stored
    // settings and the checker with the first.
    auto restarted = VLNDictionary::make(checker_);
    restarted->retrieveCurrentLanguage();
    EXPECT_EQ(restarted->getCurrentLanguage(), u"de_DE");

    turnOn({u"VLN_Settings_Lang_FR", u"VLN_Settings_LangExt_ES"});
    // Switches off checker and word database keys alike; only the checker key of the current
    // language is left.
    restarted->switchOfLanguagesBesideCurrentStandard();
    EXPECT_EQ(restarted->getListOfActivatedLanguages(), Ids{u"de_DE"});
}

TEST_F(DictionaryLanguagesTests, CyclingWrapsAndSearchesByFragment) {
    turnOn({u"VLN_Settings_Lang_DE", u"VLN_Settings_Lang_US", u"VLN_Settings_Lang_ars"});
    dictionary_->setLanguage(u"de_DE");
    // Three languages are on, so the third step is back at the start: de_DE, en_US, ars, de_DE.
    EXPECT_TRUE(dictionary_->setNextActivatedLanguage());
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"en_US");
    dictionary_->setNextActivatedLanguage();
    dictionary_->setNextActivatedLanguage();
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"de_DE");

    dictionary_->setNextActivatedLanguageWith(u"ar");  // "ars" is no "ar"; without "ar" it wraps back
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"de_DE");
    dictionary_->setNextActivatedLanguageWith(u"ars");
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"ars");
    turnOn({u"VLN_Settings_Lang_ar"});
    dictionary_->setNextActivatedLanguageWith(u"ar");
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"ar");
    dictionary_->setNextActivatedLanguageWith(u"a");  // the current one contains it: it stays
    EXPECT_EQ(dictionary_->getCurrentLanguage(), u"ar");

    switchAllOff();
    turnOn({u"VLN_Settings_Lang_DE"});
    // With a single activated language there is nothing to cycle to, and the result says so.
    EXPECT_FALSE(dictionary_->setNextActivatedLanguage());
}

TEST_F(DictionaryLanguagesTests, DisplayNamesAreTheLanguagesOwnWithShortRegions) {
    // A region is shown for en_GB, pt_BR and es_MX, but de_DE and fr_FR go without one. The pseudo
    // language en_EN is plain English.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"en_GB", u"English (UK)"}, {u"en_EN", u"English"},        {u"de_DE", u"Deutsch"},
        {u"pt_BR", u"Português (BR)"}, {u"es_MX", u"Español (MX)"}, {u"fr_FR", u"Français"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(VLNDictionary::getRealNameOfLanguage(id).UTF8String(), ns::String(name).UTF8String());
}

TEST_F(DictionaryLanguagesTests, OneLetterWordsAddUpOverTheActivatedLanguages) {
    turnOn({u"VLN_Settings_Lang_DE"});
    dictionary_->setLanguage(u"de_DE");
    EXPECT_FALSE(dictionary_->knownOneCharacterWords().characterIsMember(u'a'));
    turnOn({u"VLN_Settings_Lang_US", u"VLN_Settings_Lang_ES"});
    EXPECT_FALSE(dictionary_->knownOneCharacterWords().characterIsMember(u'a'));  // kept until the language changes
    dictionary_->setLanguage(u"en_US");
    // The set covers English and Spanish together, although only en_US is current.
    const auto known = dictionary_->knownOneCharacterWords();
    for (char16_t c : std::u16string(u"aAIyeoYEO")) EXPECT_TRUE(known.characterIsMember(c)) << char(c);
    EXPECT_FALSE(known.characterIsMember(u'b'));
}

TEST_F(DictionaryLanguagesTests, TheEditorAndTheBookMetadataAskTheSharedFacade) {
    turnOn({u"VLN_Settings_Lang_FR"});
    // Uses the shared instance, not the fixture's dictionary_, because registerServices() is
    // static and hands out that one.
    VLNDictionary::getInstance()->setLanguage(u"fr_FR");
    VLNDictionary::registerServices();
    EXPECT_EQ(VLNEditorServices::dictionary().getCurrentLanguage(), u"fr_FR");
    auto source = VLNLanguageSource::registeredSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->getCurrentLanguage(), u"fr_FR");
    EXPECT_EQ(source->getListOfSupportedLanguages(), VLNDictionary::getListOfSupportedLanguages());
    // Both registrations are global, so they are taken back before another test can meet them.
    VLNEditorServices::setDictionary(nullptr);
    VLNLanguageSource::registerSource(nullptr);
}

}  // namespace
