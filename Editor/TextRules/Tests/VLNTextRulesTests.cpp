// The editor's text rules on their own, as the converters and the host use
// them: no text view, no app shell, only the settings.
#include "Editor/TextRules/VLNTextRules.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/TextTab.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include <gtest/gtest.h>

namespace {

class VLNTextRulesTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        defaults()->setObject_forKey(ns::String(u"HelveticaNeue"), VLN_Settings_FontFace);
        defaults()->setInteger_forKey(0, VLN_Settings_FontSize);
    }
    void TearDown() override {
        VLNTextRules::setPreferredBodyFontPointSizeProvider(nullptr);
        ui::ParagraphStyle::setDefaultParagraphStyleProvider(nullptr);
        PlatformTest::TearDown();
    }
    static ns::UserDefaultsPtr defaults() { return ns::UserDefaults::standardUserDefaults(); }
};

// Without a screen the body size is the default category's 17 pt; a layer
// that knows the screen hands in its own, and the automatic size follows it.
TEST_F(VLNTextRulesTests, AutomaticBaseFontFollowsTheHandedInBodySize) {
    EXPECT_EQ(VLNTextRules::getUserSettingsBaseFont()->pointSize(), 18);
    const std::vector<std::pair<double, double>> cases = {{6.5, 8}, {17, 18}, {22.9, 23}};
    for (auto [body, expected] : cases) {
        VLNTextRules::setPreferredBodyFontPointSizeProvider([body = body] { return body; });
        EXPECT_EQ(VLNTextRules::getUserSettingsBaseFont()->pointSize(), expected) << body;
    }
    VLNTextRules::setPreferredBodyFontPointSizeProvider(nullptr);
    EXPECT_EQ(VLNTextRules::getUserSettingsBaseFont()->pointSize(), 18);
}

TEST_F(VLNTextRulesTests, TheInstalledParagraphStyleIsTheEditorsWithItsTabs) {
    VLNTextRules::installDefaultParagraphStyle();
    defaults()->setInteger_forKey(20, VLN_Settings_FontSize);
    defaults()->setDouble_forKey(0.5, VLN_Settings_ParagraphSpacing);
    auto style = ui::ParagraphStyle::defaultParagraphStyle();
    ASSERT_EQ(style->tabStops().size(), 54u);
    EXPECT_EQ(style->tabStops().back()->location(), 2052);
    EXPECT_EQ(style->paragraphSpacing(), 10);
    // The list style keeps no space between its paragraphs.
    auto list = VLNTextRules::getParagraphListStyle();
    auto listStyle = list.objectForKey(ns::ParagraphStyleAttributeName).objectAs<const ui::ParagraphStyle>();
    ASSERT_NE(listStyle, nullptr);
    EXPECT_EQ(listStyle->paragraphSpacing(), 0);
    EXPECT_EQ(listStyle->headIndent(), 38);
}

// Foreign styled text: the size most characters have is the body (the
// user's base font), a larger one a heading, and an attribute the editor
// does not use (a text colour) is dropped.
TEST_F(VLNTextRulesTests, CleanupMakesTheLargerSizeAHeadingAndDropsForeignAttributes) {
    auto body = ui::Font::fontWithName_size(u"Helvetica", 12);
    auto big = ui::Font::fontWithName_size(u"Helvetica", 30);
    ns::MutableAttributedString foreign(ns::AttributedString(u"Chapter\n", {{ns::FontAttributeName, big}}));
    foreign.appendAttributedString(ns::AttributedString(
        u"Some body text that is longer.\n",
        {{ns::FontAttributeName, body}, {ns::ForegroundColorAttributeName, ui::Color::redColor()}}));

    const auto cleaned = VLNTextRules::cleanupAttributedStringForZV(foreign);
    const auto base = VLNTextRules::getUserSettingsBaseFont();
    const ns::String markup = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(cleaned, *base);
    EXPECT_EQ(NSString_NYXAdditions::removeZVMarkdownTag(markup).value_or(markup).UTF8String(),
              "# Chapter\nSome body text that is longer.\n");
    ns::Range range{0, 0};
    const auto text = cleaned.attributesAtIndex_effectiveRange(10, &range);
    const auto textFont = text.objectForKey(ns::FontAttributeName).objectAs<const ui::Font>();
    ASSERT_NE(textFont, nullptr);
    EXPECT_EQ(textFont->pointSize(), base->pointSize());
    EXPECT_TRUE(text.objectForKey(ns::ForegroundColorAttributeName).isNil());

    // Handed over, the text cleans up alike: held by nothing else its
    // characters are taken over; still held elsewhere, it stays as it was.
    EXPECT_TRUE(VLNTextRules::cleanupAttributedStringForZV(std::make_shared<ns::MutableAttributedString>(foreign))
                    .isEqualToAttributedString(cleaned));
    const auto kept = std::make_shared<ns::MutableAttributedString>(foreign);
    EXPECT_TRUE(VLNTextRules::cleanupAttributedStringForZV(kept).isEqualToAttributedString(cleaned));
    EXPECT_TRUE(kept->isEqualToAttributedString(foreign));
}

}  // namespace
