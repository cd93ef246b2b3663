// The text page's thumbnail drawn from its text, and its side margins.
#include "Editor/Pages/Testing/PagesFixture.hpp"

#include "Platform/Graphics/Image.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Screen.hpp"

namespace {

// Checks sizes and insets on a tablet and a phone profile. A profile other than the default has to
// be chosen before open(), so that the page is built for it.
class AppearancePageTest : public PagesTest {};

TEST_F(AppearancePageTest, OnATabletTheBodyIsDrawnAt40AndHeadingsKeepTheirDistance) {
    useProfile(ui::DeviceProfile::tablet());
    open("");
    auto body = ui::Font::fontWithName_size(u"HelveticaNeue", 18);
    auto heading = ui::Font::fontWithName_size(u"HelveticaNeue-Bold", 24);
    ns::MutableAttributedString text("Title\nBody text", {{ns::FontAttributeName, ns::Id(body)}});
    text.addAttribute_value_range(ns::FontAttributeName, ns::Id(heading), ns::MakeRange(0, 5));
    // The base font tells the page which size counts as body text; the other sizes are judged by
    // their distance from it.
    page->pTextView->setAttributedText_withBaseFont(text, body);
    auto drawn = page->attributedTextForThumbImage();
    auto fontAt = [&](ns::Integer index) { return drawn->attribute_atIndex_effectiveRange(ns::FontAttributeName, index, nullptr).objectAs<const ui::Font>(); };
    // The heading keeps its distance in points, not its ratio: 24 - 18 = 6, so it is drawn at 40 +
    // 6 = 46. Scaling would have given about 53.
    EXPECT_EQ(fontAt(0)->pointSize(), 46);
    // "Title" and the line break take up 0 to 5, so 7 lies inside the word "Body".
    EXPECT_EQ(fontAt(7)->pointSize(), 40);
    EXPECT_EQ(fontAt(0)->fontName(), heading->fontName());
    EXPECT_EQ(page->sizeForDrawingThumbImage().width, 768);
    EXPECT_EQ(page->rectForDrawingThumbImageText().origin.x, 30);
    // The margin of 30 is taken off on both sides: 768 - 2 * 30 = 708.
    EXPECT_EQ(page->rectForDrawingThumbImageText().size.width, 708);
    auto image = page->createThumbImage();
    ASSERT_TRUE(image);
    // 768 * 0.35 = 268.8 becomes 269 pixels, which is about 768.6 points, so the width cannot be
    // compared exactly.
    EXPECT_NEAR(image->size().width, 768, 1);  // whole pixels at the scale 0.35
}

TEST_F(AppearancePageTest, OnAPhoneTheThumbnailIs320WithTheBodyAt20) {
    open("Some words");
    EXPECT_EQ(page->sizeForDrawingThumbImage().width, 320);
    auto drawn = page->attributedTextForThumbImage();
    auto font = drawn->attribute_atIndex_effectiveRange(ns::FontAttributeName, 0, nullptr).objectAs<const ui::Font>();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 20);
    EXPECT_EQ(VLNDocumentViewController::thumbImageScale(), 0.7);
}

TEST_F(AppearancePageTest, TextMarginModes) {
    auto tablet = ui::DeviceProfile::tablet();
    // Fixed here because the expected margins below are worked out from 768 and 1024.
    tablet.portraitScreenSize = ui::Size{768, 1024};
    useProfile(tablet);
    open("text");
    auto insets = [&] { return page->pTextView->textContainerInset(); };
    ui::Screen::mainScreen().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    setSetting(u"VLN_Settings_TextMargin", ns::Id(2.0));
    page->updateTextMarginWithUserSettings();
    // This leaves 1024 - 2 * 166.4 = 691.2 for the text, the same width as in portrait, where
    // margins of 0.05 * 768 = 38.4 also leave 691.2.
    EXPECT_NEAR(insets().left, 166.4, 1e-9);
    EXPECT_NEAR(insets().right, 166.4, 1e-9);
    EXPECT_EQ(insets().top, ui::TextView::cDefaultTextContainerInset.top) << "top and bottom keep their values";
    ui::Screen::mainScreen().setOrientation(ui::InterfaceOrientation::Portrait);
    page->updateTextMarginWithUserSettings();
    EXPECT_NEAR(insets().left, 0.05 * 768, 1e-9);
    setSetting(u"VLN_Settings_TextMargin", ns::Id(1.0));
    page->updateTextMarginWithUserSettings();
    EXPECT_NEAR(insets().left, 0.05 * ui::Screen::mainScreen().applicationFrame().size.width, 1e-9);
    // A settings change of the margin key is followed at once.
    setSetting(u"VLN_Settings_TextMargin", ns::Id(0.0));
    // The notification's object is the key that changed. The update is not called here, so the new
    // inset can only come from the page's observer.
    ns::NotificationCenter::defaultCenter().postNotificationName_object(kAppSettingChanged, ns::Id(ns::String(u"VLN_Settings_TextMargin")));
    EXPECT_EQ(insets().left, 0);
    // An unknown mode leaves the insets alone.
    page->pTextView->setTextContainerInset(ui::EdgeInsets{8, 7, 8, 7});
    setSetting(u"VLN_Settings_TextMargin", ns::Id(5.0));
    page->updateTextMarginWithUserSettings();
    // 7 is not what the modes above would give, so finding it again shows that nothing was
    // written.
    EXPECT_EQ(insets().left, 7);
}

}  // namespace
