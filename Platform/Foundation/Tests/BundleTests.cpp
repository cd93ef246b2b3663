#include "Platform/Testing/TestData.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/MissingTexts.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using ns::Bundle;
using ns::String;

namespace {

// data/Bundle holds English and German tables "Localizable" and "Dockra",
// and a "Base" table that is broken JSON.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override { bundle_ = Bundle::bundleWithPath(String(TEST_DATA_DIR + "/Bundle")); }
    void TearDown() override { Bundle::setPreferredLanguages({"en"}); }
    std::shared_ptr<Bundle> bundle_;
};

TEST_F(BundleTest, LooksUpTextsInThePreferredLanguage) {
    ASSERT_TRUE(bundle_);
    struct Case {
        std::vector<String> languages;
        const char* key;
        std::optional<String> table;
        const char* expected;
    };
    const Case cases[] = {
        {{"de-DE", "en"}, "VLN_General_Untitled", std::nullopt, "Unbenannt"},
        {{"en-GB"}, "VLN_General_Untitled", std::nullopt, "Untitled"},
        {{"fr", "de"}, "VLN_General_Untitled", String("Localizable"), "Unbenannt"},
        {{"de"}, "DX_Local_StorageName", String("Dockra"), "Auf meinem Gerät"},
        {{"ja"}, "DX_Local_StorageName", String("Dockra"), "On My Device"},
        // missing in German: the development language answers
        {{"de"}, "VLN_General_OnlyInEnglish", std::nullopt, "Only in English"},
        // missing everywhere: the key itself
        {{"de"}, "VLN_General_NoSuchKey", std::nullopt, "VLN_General_NoSuchKey"},
        {{"en"}, "DX_NoSuchKey", String("Dockra"), "DX_NoSuchKey"},
        {{"en"}, "VLN_General_Untitled", String("NoSuchTable"), "VLN_General_Untitled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Bundle::setPreferredLanguages(c.languages);
        EXPECT_EQ(bundle_->localizedStringForKey_value_table(c.key, std::nullopt, c.table), String(c.expected));
    }
    EXPECT_EQ(bundle_->localizedStringForKey_value_table("VLN_Missing", String("Fallback"), std::nullopt), String("Fallback"));
    EXPECT_EQ(bundle_->localizedStringForKey_value_table("VLN_Missing", String(""), std::nullopt), String("VLN_Missing"));
    // A title in plain words stands for itself.
    EXPECT_EQ(bundle_->localizedStringForKey_value_table("Press me", std::nullopt, std::nullopt), String("Press me"));
    // Every key that came back as itself is a missing text, once each; the
    // fallback, the probe and the plain words record none.
    EXPECT_EQ(ns::textForKeyIfAny(*bundle_, "VLN_NoFallbackWanted", std::nullopt), std::nullopt);
    EXPECT_EQ(ns::textForKeyIfAny(*bundle_, "VLN_General_Untitled", std::nullopt), String("Untitled"));
    EXPECT_EQ(ns::takeMissingTexts(), (std::vector<ns::MissingText>{{"Localizable", "VLN_General_NoSuchKey"},
                                                                    {"Dockra", "DX_NoSuchKey"},
                                                                    {"NoSuchTable", "VLN_General_Untitled"},
                                                                    {"Localizable", "VLN_Missing"}}));
}

// A key shown as itself goes, once per process, to the file the sessions
// name in $VELMORA_MISSING_TEXTS; a fallback equal to the key is the key shown.
TEST_F(BundleTest, MissingTextsGoToTheNamedFileOnce) {
    const std::string file = ::testing::TempDir() + "missing-texts-" + std::to_string(getpid()) + ".txt";
    std::remove(file.c_str());
    setenv("VELMORA_MISSING_TEXTS", file.c_str(), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bundle_->localizedStringForKey_value_table("VLN_OnlyShownOnce", "VLN_OnlyShownOnce", String("Dockra")),
                  String("VLN_OnlyShownOnce"));
    }
    unsetenv("VELMORA_MISSING_TEXTS");
    std::ifstream lines(file);
    std::string all((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    EXPECT_EQ(all, "no text for the text key \"VLN_OnlyShownOnce\" in the table \"Dockra\"\n");
    EXPECT_EQ(ns::takeMissingTexts(), (std::vector<ns::MissingText>{{"Dockra", "VLN_OnlyShownOnce"}}));
}

// A key handed over as a title is caught where the screen is printed: every
// app key in the text, and nothing that only contains such letters.
TEST_F(BundleTest, KeysShownInPrintedTextAreNoted) {
    const struct {
        const char* printed;
        std::vector<ns::MissingText> noted;
    } cases[] = {
        {"button \"VLN_More_Dictionary\" at 0,0", {{"(shown)", "VLN_More_Dictionary"}}},
        {"alert: DX_Error_Title: VLN_A and VLN_B", {{"(shown)", "DX_Error_Title"}, {"(shown)", "VLN_A"}, {"(shown)", "VLN_B"}}},
        {"Dictionary (VLNAccessoryMoreView) XVLN_Word MY_DX_KEY", {}},
        {"VLN_", {}},
    };
    for (const auto& each : cases) {
        const std::string printed = each.printed;
        EXPECT_EQ(&ns::noteKeysShownIn(printed), &printed);
        EXPECT_EQ(ns::takeMissingTexts(), each.noted) << each.printed;
    }
}

TEST_F(BundleTest, BrokenTableIsLoggedAndReadsAsEmpty) {
    ns::testing::LogCapture log;
    Bundle::setPreferredLanguages({"Base"});
    EXPECT_EQ(bundle_->localizedStringForKey_value_table("VLN_Broken", std::nullopt, std::nullopt), String("VLN_Broken"));
    EXPECT_EQ(ns::takeMissingTexts(), (std::vector<ns::MissingText>{{"Localizable", "VLN_Broken"}}));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines()[0].find("is no JSON object"), std::string::npos);
}

TEST_F(BundleTest, InfoResourcesAndLanguages) {
    EXPECT_EQ(bundle_->bundleIdentifier(), String("test.velmora.bundle"));
    EXPECT_EQ(bundle_->objectForInfoDictionaryKey("CFBundleVersion"), ns::Id("42"));
    EXPECT_EQ(bundle_->localizations(), (std::vector<String>{"Base", "de", "en"}));
    Bundle::setPreferredLanguages({"de-AT", "fr", "en"});
    EXPECT_EQ(bundle_->preferredLocalizations(), (std::vector<String>{"de", "en"}));

    EXPECT_EQ(bundle_->pathForResource_ofType("readme", "txt"), String(TEST_DATA_DIR + "/Bundle/readme.txt"));
    EXPECT_EQ(bundle_->pathForResource_ofType("flag", "svg"), String(TEST_DATA_DIR + "/Bundle/de.lproj/flag.svg"));
    Bundle::setPreferredLanguages({"en"});
    EXPECT_FALSE(bundle_->pathForResource_ofType("flag", "svg"));
    EXPECT_FALSE(Bundle::bundleWithPath(String(TEST_DATA_DIR + "/NoSuchBundle")));
}

}  // namespace
