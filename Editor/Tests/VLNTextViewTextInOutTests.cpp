// Text in and out of the editor: loading markup and plain text, the export
// forms, the clean-up of foreign styled text and the RTF with its fixed
// colour table.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Adds two readers to the shared view test. Clean-up results are turned back into markup, so
// headings, markers and scripts can be checked in one string comparison, while loaded text is
// checked by character.
class VLNTextViewTextInOutTests : public VLNTextViewTest {
protected:
    // The user's base font is passed along as the reference for the export, the same font that
    // clean-up gives to body text. With another base the sizes would not line up with the heading
    // levels.
    std::string markupOf(const ns::AttributedString& text) {
        return NSAttributedString_NYXAdditions::styledTextToZVMarkdown(text, *VLNTextView::getUserSettingsBaseFont())
            .UTF8String();
    }
    // A character without a font counts as not bold, so the null check comes before the traits are
    // read.
    bool boldAt(ns::Integer index) {
        auto font = view->getFontAtPosition(index);
        return font && (font->symbolicTraits() & ui::FontDescriptorTraitBold);
    }
};

TEST_F(VLNTextViewTextInOutTests, SetTextReadsMarkupOnlyWithItsMarker) {
    struct Case {
        ns::String given;
        const char* shown;
        bool bold;
    };
    // Both rows hold the same characters and differ in the marker at the end. With it the
    // asterisks become bold; without it they stay visible as typed. Index 7 is the "o" of "world"
    // in the first row and an asterisk in the second.
    const std::vector<Case> cases = {
        {ns::String(u"Hello **world**").stringByAppendingString(cMarkdownMarker), "Hello world", true},
        {u"Hello **world**", "Hello **world**", false},
    };
    for (const auto& c : cases) {
        view->setText(c.given);
        EXPECT_EQ(view->getPlainText().UTF8String(), std::string(c.shown));
        EXPECT_EQ(boldAt(7), c.bold) << c.shown;
        EXPECT_EQ(view->isStyledText(), c.bold) << c.shown;
    }
    // Having no markup is reported as false and leaves the view alone, so the text of the loop's
    // last row is still there.
    EXPECT_FALSE(view->setTextWithZVMarkdown(std::nullopt));
    EXPECT_EQ(view->getPlainText().UTF8String(), std::string("Hello **world**"));
}

TEST_F(VLNTextViewTextInOutTests, MarkupGoesOutAsItCameIn) {
    const ns::String markup = ns::String(u"# Title\nSome *words* and {#marked#} text").stringByAppendingString(cMarkdownMarker);
    // The comparison includes the marker at the end, so the exported string can be loaded again as
    // markup.
    view->setText(markup);
    EXPECT_EQ(view->getZVMarkdown(), markup);
}

TEST_F(VLNTextViewTextInOutTests, StyledTextKeepsItsSizeDistancesFromTheStoredBase) {
    // A 12-point text with an 18-point heading, loaded at the user's base size.
    const auto small = ui::Font::fontWithName_size(u"Helvetica", 12);
    ns::MutableAttributedString text(u"Head\nbody", {{ns::FontAttributeName, small}});
    // The range {0, 4} covers "Head" without its line break, which stays at 12 points.
    text.addAttribute_value_range(ns::FontAttributeName, ui::Font::fontWithName_size(u"Helvetica-Bold", 18), {0, 4});
    // The second argument tells which size counts as body text in the input. Each font moves by
    // the distance between the two bases: with a user base of 16, the 12-point body becomes 16 and
    // the 18-point heading 22, still 6 above it.
    view->setAttributedText_withBaseFont(text, small);
    const double base = VLNTextView::getUserSettingsBaseFont()->pointSize();
    EXPECT_EQ(view->getBaseFont()->pointSize(), base);
    EXPECT_EQ(view->getFontAtPosition(0)->pointSize(), base + 6);
    EXPECT_EQ(view->getFontAtPosition(6)->pointSize(), base);
}

TEST_F(VLNTextViewTextInOutTests, HTMLEscapesTheTitle) {
    view->setText(ns::String(u"a < b").stringByAppendingString(cMarkdownMarker));
    // The title tries to close its element and open a script. The angle brackets must come out as
    // entities, and the search for a raw script tag covers the whole page, body included.
    const std::string page = view->getHTMLWithTitle(u"</title><script>x</script>").UTF8String();
    EXPECT_NE(page.find("<title>&lt;/title&gt;&lt;script&gt;x&lt;/script&gt;</title>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("a &lt; b"), std::string::npos);
}

// Body 12 pt, headings at 14, 18, 24 and 30 pt: the three sizes nearest the
// body are levels 3, 2 and 1, the largest level 1 as well.
TEST_F(VLNTextViewTextInOutTests, CleanUpMapsSizesToHeadingsAndSnapsMarkers) {
    const auto helvetica = [](double size) { return ui::Font::fontWithName_size(u"Helvetica", size); };
    ns::MutableAttributedString text(ns::String(u""));
    struct Piece {
        const char16_t* text;
        double size;
        ui::ColorPtr background;
        bool link;
    };
    // A shade close to yellow, not an exact table entry, is expected to snap to the marker written
    // {#marked#}. Pure red has no such match, so its text stays and its background is dropped.
    const auto lightYellow = UIColor_NYXAdditions::colorWithIntegerRed_green_blue(240, 250, 40);
    const auto red = UIColor_NYXAdditions::colorWithIntegerRed_green_blue(255, 0, 0);
    // The 12-point runs hold 63 of the 99 characters, which makes 12 clearly the body size. The
    // four heading lines take the first 36.
    const std::vector<Piece> pieces = {
        {u"Thirty\n", 30, nullptr, false},
        {u"Twentyfour\n", 24, nullptr, false},
        {u"Eighteen\n", 18, nullptr, false},
        {u"Fourteen\n", 14, nullptr, false},
        {u"The body text is the longest of all, ", 12, nullptr, false},
        {u"marked", 12, lightYellow, false},
        {u" and ", 12, nullptr, false},
        {u"red", 12, red, false},
        {u" and a ", 12, nullptr, false},
        {u"link", 12, nullptr, true},
        {u".", 12, nullptr, false},
    };
    for (const auto& piece : pieces) {
        ns::Dictionary attributes{{ns::FontAttributeName, helvetica(piece.size)}};
        // The optional attributes are set only when the piece asks for them, so no null colour
        // ends up in the dictionary.
        if (piece.background) attributes[ns::BackgroundColorAttributeName] = piece.background;
        if (piece.link) attributes[ns::LinkAttributeName] = ns::String(u"https://example.org/");
        text.appendAttributedString(ns::AttributedString(piece.text, attributes));
    }
    const auto cleaned = VLNTextView::cleanupAttributedStringForZV(text);
    // Sizes 30 and 24 both become level 1, 18 becomes level 2 and 14 level 3.
    EXPECT_EQ(markupOf(cleaned), std::string("# Thirty\n# Twentyfour\n## Eighteen\n### Fourteen\n"
                                             "The body text is the longest of all, {#marked#} and red and a link.") +
                                     cMarkdownMarker.UTF8String());
    bool anyLink = false;
    // The flag is or-ed over the runs, so a run without a link cannot hide one found earlier.
    cleaned.enumerateAttribute_inRange_options_usingBlock(ns::LinkAttributeName, {0, cleaned.length()}, {},
                                                          [&](const ns::Id& value, ns::Range, bool&) { anyLink |= !value.isNil(); });
    EXPECT_FALSE(anyLink);
    // Body text takes the user's base font.
    const auto bodyFont = NSAttributedString_NYXAdditions::fontAttribute(cleaned.attributesAtIndex_effectiveRange(50, nullptr));
    EXPECT_EQ(bodyFont->pointSize(), VLNTextView::getUserSettingsBaseFont()->pointSize());
}

TEST_F(VLNTextViewTextInOutTests, CleanUpKeepsScriptsSmallAndTextWithoutFonts) {
    ns::MutableAttributedString text(u"E = mc2", {{ns::FontAttributeName, ui::Font::fontWithName_size(u"Helvetica", 12)}});
    // Index 6 is the "2". It keeps the 12-point font of its neighbours, so the script attribute is
    // what identifies it here, not a smaller size.
    text.addAttribute_value_range(ns::SuperscriptAttributeName, 1, {6, 1});
    EXPECT_EQ(markupOf(VLNTextView::cleanupAttributedStringForZV(text)), std::string("E = mc{sup#2#}") + cMarkdownMarker.UTF8String());
    // No font at all: the text survives, in the base font.
    const auto bare = VLNTextView::cleanupAttributedStringForZV(ns::AttributedString(ns::String(u"plain")));
    EXPECT_EQ(bare.string().UTF8String(), std::string("plain"));
}

TEST_F(VLNTextViewTextInOutTests, ViewColourFollowsTheTheme) {
    const ns::AttributedString text(ns::String(u"abc"));
    EXPECT_TRUE(VLNTextView::correctViewColor(text).attributesAtIndex_effectiveRange(0, nullptr)
                    .objectForKey(ns::ForegroundColorAttributeName)
                    .isNil());
    // Set after the first check on purpose: until then no foreground colour may be written into
    // the text. From here on the cleaned text has to carry the shell's colour.
    fakes.appShell->textColor = ui::Color::whiteColor();
    auto coloured = VLNTextView::cleanupAttributedStringForZVWithViewColor(text);
    EXPECT_EQ(coloured.attributesAtIndex_effectiveRange(1, nullptr).objectForKey(ns::ForegroundColorAttributeName).objectAs<const ui::Color>(),
              fakes.appShell->textColor);
}

// The RTF carries the fixed 16-entry colour table; the markers come out as
// the standard highlights (yellow 7, green 4, blue as cyan 3), also right
// after a literal backslash in the text.
TEST_F(VLNTextViewTextInOutTests, RTFMatchesTheGoldenFile) {
    // The four backslashes are two in the markup itself. The marker follows them directly, which
    // tests that the backslash does not swallow the start of the next marker.
    view->setText(ns::String(u"Plain {#yellow#} {green#green#} {blue#blue#} C:\\\\{#x#} **bold**").stringByAppendingString(cMarkdownMarker));
    auto rtf = view->getRTF();
    ASSERT_TRUE(rtf.has_value());
    // Opened as binary because the comparison is byte for byte and line endings must not be
    // translated. If the file cannot be read, the expected text is empty and the comparison fails
    // for any RTF that has content.
    std::ifstream golden(TEST_DATA_DIR + "/markers.rtf", std::ios::binary);
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(std::string(rtf->asStringView()), expected.str());
}

}  // namespace
