// The style panel: the word at the caret as the region of interest, the
// heading levels from font sizes (none outside 1..3), the heading and
// marker cycles, the "x2" script case, remove styles keeping heading bold,
// and the quick controls' accessibility texts.
#include "Accessory/Tests/AccessoryTestSupport.hpp"

#include "Accessory/Panels/VLNAccessoryStyleViewController.hpp"
#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Button.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

using StylePanel = VLNAccessoryStyleViewController;

// open() selects a range and opens the panel on it, and tap() presses a button through the screen
// as a user would. The tests compare two sides that have to agree: the attributes written to the
// text, and the panel's own state with its button images and spoken labels. Most start with the
// caret inside "two" of "One two three. Four five six.", without a selection, so the panel has to
// find the word by itself.
class StylePanelTests : public AccessoryTest {
protected:
    void SetUp() override {
        AccessoryTest::SetUp();
        useScreen(ui::UserInterfaceIdiom::Pad, 1024, 1366);
        bind();
        view->setAllowsEditingTextAttributes(true);
        showKeyboard();
    }
    std::shared_ptr<StylePanel> open(ns::Range selection) {
        driver().select(view, selection);
        advanceBy(0.2);
        bar->openStyleView(bar->pEditViewButton);
        return std::dynamic_pointer_cast<StylePanel>(bar->openPanel());
    }
    void tap(const std::shared_ptr<StylePanel>& panel, ns::Integer tag) {
        auto button = panel->view()->viewWithTag(tag);
        ASSERT_TRUE(button);
        // The tap goes to whatever lies at that place on the screen, so a button that is covered
        // or outside the visible area fails here.
        ASSERT_EQ(tapOnScreen(button), button) << "tag " << tag;
        advanceBy(0.2);
    }
    ns::Dictionary attributesAt(ns::Integer index) { return *view->attributesAtIndex_effectiveRange(index, nullptr); }
    double baseSize() const { return view->getBaseFont()->pointSize(); }
};

// Reads the style from the text's attributes and not from the panel's flags, so a button that only
// changes its own look does not pass.
bool hasStyle(const ns::Dictionary& a, ns::Integer tag) {
    auto font = NSAttributedString_NYXAdditions::fontAttribute(a);
    switch (tag) {
        // The font traits are bits: 1 is italic and 2 is bold.
        case StylePanel::cBoldTag: return font && UIFont_NYXAdditions::hasTrait(*font, 2);
        case StylePanel::cItalicTag: return font && UIFont_NYXAdditions::hasTrait(*font, 1);
        case StylePanel::cUnderlineTag: return a.objectForKey(ns::UnderlineStyleAttributeName).integerValue() == 1;
        case StylePanel::cStrikethroughTag: return a.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() == 1;
        // Any background colour counts as marked here; which colour it is gets checked in the
        // marker test.
        case StylePanel::cMarkerTag: return static_cast<bool>(a.objectForKey(ns::BackgroundColorAttributeName));
        default: return false;
    }
}

TEST_F(StylePanelTests, EachToggleActsOnTheWordAtTheCaret) {
    // "One two three. Four five six.": the caret inside "two" (4..7).
    for (ns::Integer tag : {StylePanel::cBoldTag, StylePanel::cItalicTag, StylePanel::cUnderlineTag, StylePanel::cStrikethroughTag, StylePanel::cMarkerTag}) {
        SCOPED_TRACE(testing::Message() << "tag " << tag);
        // A fresh view for each tag, so that the styles do not add up over the loop.
        bind();
        view->setAllowsEditingTextAttributes(true);
        auto panel = open({5, 0});
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->pROI, (ns::Range{4, 3}));
        tap(panel, tag);
        for (ns::Integer i : {4, 5, 6}) EXPECT_TRUE(hasStyle(attributesAt(i), tag)) << "at " << i;
        // The blanks on both sides of the word, at 3 and 7, must stay plain.
        EXPECT_FALSE(hasStyle(attributesAt(3), tag));
        EXPECT_FALSE(hasStyle(attributesAt(7), tag));
        // The button now announces its next tap: clearing, or the next colour.
        const auto key = panel->accessibilityKeyForButtonWithTag(tag);
        ASSERT_TRUE(key);
        // The marker has more than one colour, so after the first tap the next step is another
        // colour; the other four can only be cleared.
        const ns::String next = tag == StylePanel::cMarkerTag ? ns::String(u"Green") : ns::String(u"Clear");
        EXPECT_NE(key->rangeOfString(next).location, ns::NotFound) << key->UTF8String();
        // Removing styles takes every one of them off the word again.
        tap(panel, StylePanel::cRemoveTag);
        EXPECT_FALSE(hasStyle(attributesAt(5), tag));
        // The panel has to go before the next round binds a new view.
        bar->closeKeyboardPopover();
    }
}

TEST_F(StylePanelTests, HeadingLevelsFromTheSizeDifferenceAndNoneOutsideOneToThree) {
    struct Case {
        double difference;
        ns::UInteger level;
    };
    // Larger sizes go in pairs: 6 and 7 are level 1, 4 and 5 level 2, 2 and 3 level 3. Below the
    // base the order turns round, from -1 for level 1 to -5 for level 3. Fractions are cut towards
    // zero: 6.9 counts as 6, and -0.5 as 0, where rounding down would give -1 and so level 1.
    const Case cases[] = {
        {-7, 0}, {-6, 0}, {-5, 3}, {-4, 3}, {-3, 2}, {-2, 2}, {-1, 1}, {0, 0}, {1, 0}, {2, 3}, {3, 3}, {4, 2},
        {5, 2}, {6, 1}, {7, 1}, {8, 0}, {9, 0}, {6.9, 1}, {-0.5, 0},
        // Far from the base (imported headings): plain, never a level beyond 3.
        {10, 0}, {19, 0}, {100, 0}, {-8, 0}, {-20, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StylePanel::headlineIndexForSizeDifference(c.difference), c.level) << "difference " << c.difference;
}

TEST_F(StylePanelTests, AHugeImportedHeadingShowsPlain) {
    auto big = ui::Font::fontWithName_size(view->getBaseFont()->fontName(), 36);
    // {0, 14} is the whole first sentence, so the caret at 5 is inside the large font.
    view->setAttributes_atRange({{ns::FontAttributeName, big}}, {0, 14});
    auto panel = open({5, 0});
    EXPECT_EQ(panel->pHeadlineStyle, 0u);
    EXPECT_EQ(panel->pHeadlineButton->imageNameForState(ui::ControlStateNormal), ns::String(u"accStyle_Headline"));
    // As the text counts as plain, the button offers level 1 next.
    EXPECT_EQ(panel->accessibilityKeyForButtonWithTag(StylePanel::cHeadingTag), ns::String(u"VLN_VO_Headline_1_Button_Label"));
}

TEST_F(StylePanelTests, FourHeadingTapsCycleH1H2H3Plain) {
    auto panel = open({5, 0});
    // Each level with its points above the base size; the fourth tap returns to the base size
    // itself.
    const std::pair<ns::UInteger, double> steps[] = {{1, 6}, {2, 4}, {3, 2}, {0, 0}};
    for (const auto& [level, above] : steps) {
        tap(panel, StylePanel::cHeadingTag);
        EXPECT_EQ(panel->pHeadlineStyle, level);
        // Position 2 is in "One", outside the word at the caret, so a heading reaches further than
        // the other styles do.
        EXPECT_EQ(view->getFontAtPosition(2)->pointSize(), baseSize() + above) << "level " << level;
        EXPECT_EQ(panel->pHeadlineButton->imageNameForState(ui::ControlStateNormal),
                  level ? ns::stringWithFormat("accStyle_H%lu", static_cast<unsigned long>(level)) : ns::String(u"accStyle_Headline"));
    }
}

TEST_F(StylePanelTests, RemoveStylesKeepsTheHeadingsBold) {
    auto panel = open({5, 0});
    tap(panel, StylePanel::cHeadingTag);  // H1: bold, base + 6
    ASSERT_TRUE(hasStyle(attributesAt(5), StylePanel::cBoldTag));
    tap(panel, StylePanel::cRemoveTag);
    // The bold belongs to the heading. Taking it away would leave a text with heading size and
    // level 1 but without the heading's look.
    EXPECT_TRUE(hasStyle(attributesAt(5), StylePanel::cBoldTag));
    EXPECT_EQ(panel->pHeadlineStyle, 1u);
}

TEST_F(StylePanelTests, MarkerCyclesThroughTheThreeColoursAndReadsForeignColoursAsNone) {
    // Pure red is not one of the marker's colours, so the panel treats the word as unmarked and
    // the first tap sets the first colour.
    view->setBackgroundColor_atRange(ui::Color::colorWithRed_green_blue_alpha(1, 0, 0, 1), {4, 3});
    auto panel = open({5, 0});
    EXPECT_EQ(panel->pMarkerColorIndex, 0u);
    EXPECT_EQ(panel->pMarkerButton->imageNameForState(ui::ControlStateNormal), ns::String(u"accStyle_Marker"));
    const auto& table = NYXHighlightColorTable();
    // The index is also the place in the colour table. 0 stands for no marker, so the fourth tap
    // removes the attribute and does not set a colour.
    for (ns::UInteger expected : {1u, 2u, 3u, 0u}) {
        tap(panel, StylePanel::cMarkerTag);
        EXPECT_EQ(panel->pMarkerColorIndex, expected);
        auto colour = view->getBackgroundColorAtPosition(5);
        if (expected == 0) {
            EXPECT_FALSE(colour);
        } else {
            ASSERT_TRUE(colour);
            EXPECT_TRUE(colour->isEqualToColor(*table[expected]));
            EXPECT_EQ(panel->pMarkerButton->imageNameForState(ui::ControlStateNormal), ns::String(u"accStyle_MarkerOn"));
        }
    }
}

TEST_F(StylePanelTests, ScriptInsideAWordTakesTheRestOfTheWord) {
    view->setText(ns::String(u"x2 and more"));
    auto panel = open({1, 0});
    // The caret is between "x" and "2". The range runs from the caret to the end of the word, {1,
    // 1}, and not over the whole word, {0, 2}; otherwise the "x" would be raised too.
    EXPECT_EQ(panel->getSuperscriptROI(), (ns::Range{1, 1}));
    tap(panel, StylePanel::cScriptTag);
    EXPECT_EQ(attributesAt(1).objectForKey(ns::SuperscriptAttributeName).integerValue(), 1);
    EXPECT_EQ(attributesAt(0).objectForKey(ns::SuperscriptAttributeName).integerValue(), 0);
    EXPECT_EQ(panel->pSuperscriptStyle, 1);
    // The image already shows the next step, subscript, while the text is superscript.
    EXPECT_EQ(panel->pSuperscriptButton->imageNameForState(ui::ControlStateNormal), ns::String(u"accStyle_ScriptSub"));
}

TEST_F(StylePanelTests, QuickControlsGetTextsOnlyForTheTogglesAndTheMarker) {
    auto panel = open({5, 0});
    for (ns::Integer tag : {41, 42, 43, 44, 46}) EXPECT_TRUE(panel->accessibilityLabelForButtonWithTag(tag)) << tag;
    // For these tags both label and hint have to be missing, so that a caller can tell that there
    // is no text to set.
    for (ns::Integer tag : {45, 47, 48, 49, 50}) {
        EXPECT_FALSE(panel->accessibilityLabelForButtonWithTag(tag)) << tag;
        EXPECT_FALSE(panel->accessibilityHintForButtonWithTag(tag)) << tag;
    }
}

TEST_F(StylePanelTests, AnEmptyTextHasEveryStateOff) {
    view->setText(ns::String());
    // In an empty text {0, 0} is the only possible selection, and there is no word or character to
    // read styles from.
    auto panel = open({0, 0});
    // The taps have nothing to act on. They must neither put characters into the text nor leave
    // one of the four flags on.
    for (ns::Integer tag : {41, 42, 43, 44, 45, 46, 49}) tap(panel, tag);
    EXPECT_FALSE(panel->pBold || panel->pItalics || panel->pUnderlined || panel->pStriketrough);
    EXPECT_EQ(view->text(), ns::String());
}

}  // namespace
