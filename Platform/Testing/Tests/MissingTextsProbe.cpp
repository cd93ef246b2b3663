// Run by the check texts.missingKeyFailsItsTest, never listed as tests of
// their own: the test that shows a key as its own text fails with the key,
// the one that finds its text passes.
#include "Platform/Testing/TestData.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MissingTextsProbe, FindsItsText) {
    ns::Bundle::setPreferredLanguages({u"en"});
    ns::Bundle bundle(ns::String(TEST_DATA_DIR + "/Bundle"));
    EXPECT_EQ(bundle.localizedStringForKey_value_table(u"VLN_General_Untitled", std::nullopt, std::nullopt), ns::String(u"Untitled"));
}

TEST(MissingTextsProbe, ShowsAKeyWithoutText) {
    ns::Bundle::setPreferredLanguages({u"en"});
    ns::Bundle bundle(ns::String(TEST_DATA_DIR + "/Bundle"));
    EXPECT_EQ(bundle.localizedStringForKey_value_table(u"VLN_ProbeWithoutText", std::nullopt, std::nullopt),
              ns::String(u"VLN_ProbeWithoutText"));
}

}  // namespace
