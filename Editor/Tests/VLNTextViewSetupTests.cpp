// Set-up, settings, fonts, the editor paragraph style, take breath and the
// no-break-space display of the editor.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/FontMetrics.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/Text/TextTab.hpp"
#include "Platform/UI/GestureRecognizer.hpp"

#include <gtest/gtest.h>

namespace {

// A long text of short paragraphs (a single paragraph that long takes the
// layout much longer than the behaviour under test needs).
ns::String longText(ns::Integer length) {
    // Appends ten units at a time, so the loop may run up to nine units past the wanted length.
    std::u16string text;
    while (static_cast<ns::Integer>(text.size()) < length) text += u"words and\n";
    // Cuts the surplus off, because the tests probe an exact limit: for 50001 the loop builds
    // 50010 units and this leaves 50001. The length must not be negative.
    text.resize(static_cast<size_t>(length));
    return ns::String(text);
}

using VLNTextViewSetupTests = VLNTextViewTest;

ns::UserDefaultsPtr defaults() { return ns::UserDefaults::standardUserDefaults(); }

// Only announces the change, with the key as the notification's object. The new value has to be in
// the user defaults before this is called, as the editor reads it from there.
void postSettingChanged(const ns::String& key) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object(kAppSettingChanged, key);
}

TEST_F(VLNTextViewSetupTests, SetUpLeavesTheViewEditableWithContiguousLayoutAndEmptyState) {
    EXPECT_TRUE(view->isEditable());
    EXPECT_TRUE(view->allowsEditingTextAttributes());
    EXPECT_FALSE(view->layoutManager()->allowsNonContiguousLayout());
    // The cast picks the view's delegate base, so both sides of the comparison have the same
    // pointer type.
    EXPECT_EQ(view->layoutManager()->delegate().get(), static_cast<ui::LayoutManagerDelegate*>(view.get()));
    // -1 stands for no remembered x: no series of vertical moves is under way.
    EXPECT_EQ(view->pVerticalXTarget, -1);
    EXPECT_EQ(view->pLastCaseToggle, ns::String(u""));
    EXPECT_TRUE(view->pHighlightLayers.empty());
    EXPECT_FALSE(view->isMassiveUndoInProgress());
    // Pinching is allowed by default: the recogniser is on the view.
    ASSERT_NE(view->aPinchGesture, nullptr);
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);
    EXPECT_EQ(view->inputTraits().autocapitalizationType, ui::TextAutocapitalizationType::Sentences);
    EXPECT_EQ(view->inputTraits().autocorrectionType, ui::TextAutocorrectionType::Yes);
}

// Each listed key leads to its action; the first matching row wins and a
// prefix match counts for the font face.
TEST_F(VLNTextViewSetupTests, SettingsChangesRunTheirActions) {
    struct Case {
        const char16_t* key;
        ns::Id value;
        // Looks at the view after the notification and tells whether the setting has taken effect.
        std::function<bool(VLNTextView&)> applied;
    };
    const std::vector<Case> cases = {
        {u"VLN_Settings_AutoCapital", false,
         [](VLNTextView& v) { return v.inputTraits().autocapitalizationType == ui::TextAutocapitalizationType::None; }},
        {u"VLN_Settings_AutoCorrect", false,
         [](VLNTextView& v) {
             return v.inputTraits().autocorrectionType == ui::TextAutocorrectionType::No &&
                    v.inputTraits().spellCheckingType == ui::TextSpellCheckingType::No;
         }},
        {u"VLN_Settings_AllowFontSizePinching", false,
         [](VLNTextView& v) { return v.aPinchGesture == nullptr && v.gestureRecognizers().empty(); }},
        {u"VLN_Settings_FontSize", ns::Integer(23), [](VLNTextView& v) { return v.pBaseFont && v.pBaseFont->pointSize() == 23; }},
        // The face is read from the basic key; the extended one restyles by prefix.
        {u"VLN_Settings_FontFaceExtended", ns::String(u"HelveticaNeue"),
         [](VLNTextView& v) { return v.pBaseFont && v.pBaseFont->pointSize() == 18; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.key).UTF8String());
        defaults()->setObject_forKey(c.value, c.key);
        // Cleared first, so a font found afterwards can only have been built by the handler.
        view->pBaseFont = nullptr;
        postSettingChanged(c.key);
        EXPECT_TRUE(c.applied(*view));
        // Takes the value away again before the next row. The font face row expects the automatic
        // size 18, which a leftover 23 from the font size row would spoil.
        defaults()->removeObjectForKey(c.key);
    }
    // Unknown keys are ignored.
    view->pBaseFont = nullptr;
    postSettingChanged(u"VLN_Settings_Unrelated");
    // Still null: a key that matches no row must not cause a restyle either.
    EXPECT_EQ(view->pBaseFont, nullptr);
}

TEST_F(VLNTextViewSetupTests, ASettingChangeIsLoggedOnlyWhileFirstResponder) {
    postSettingChanged(VLN_Settings_AutoCapital);
    // The view is not first responder yet, so the setting change leaves no line in the log.
    EXPECT_TRUE(log().lines().empty());
    ASSERT_TRUE(view->becomeFirstResponder());
    postSettingChanged(VLN_Settings_AutoCapital);
    // The earlier change is not logged late, so one line is all there is. The assertion also
    // guards the index used next.
    ASSERT_EQ(log().lines().size(), 1u);
    EXPECT_NE(log().lines()[0].find("Setting 'VLN_Settings_AutoCapital' to '"), std::string::npos);
    // Becoming first responder told the accessory bar and the prediction menu once.
    EXPECT_EQ(fakes.accessory->calls, std::vector<std::string>{"textViewBecomesFirstResponder:"});
    EXPECT_EQ(fakes.dictionary->calls, std::vector<std::string>{"updateMenu:"});
}

TEST_F(VLNTextViewSetupTests, AutomaticBaseFontFollowsTheBodySizePlusOneAndAtLeastEight) {
    // One is added, the fraction is dropped and the result is raised to at least 8: 22.9 gives
    // 23.9 and then 23, while 6.5 gives 7.5 and ends at 8.
    const std::vector<std::pair<double, double>> cases = {{6.5, 8}, {17, 18}, {7.2, 8}, {22.9, 23}};
    for (auto [body, expected] : cases) {
        fakes.appShell->bodyPointSize = body;
        EXPECT_EQ(VLNTextView::getUserSettingsBaseFont()->pointSize(), expected) << body;
    }
    // A stored size replaces the automatic one. The body size is still 22.9 from the last row and
    // would give 23, so 14 can only come from the setting.
    defaults()->setInteger_forKey(14, VLN_Settings_FontSize);
    EXPECT_EQ(VLNTextView::getUserSettingsBaseFont()->pointSize(), 14);
}

TEST_F(VLNTextViewSetupTests, AMissingFontFaceIsLoggedAndRepaired) {
    // Registers an empty value as the default, so that looking up the font face finds nothing.
    ns::UserDefaults::standardUserDefaults()->registerDefaults({{VLN_Settings_FontFace, ns::Id()}});
    auto font = VLNTextView::getUserSettingsBaseFont();
    EXPECT_EQ(font->fontName(), ui::Font::fontWithName_size(u"HelveticaNeue", 18)->fontName());
    // The fallback face is also written back to the defaults, so the next lookup finds a name.
    EXPECT_EQ(defaults()->stringForKey(VLN_Settings_FontFace), ns::String(u"HelveticaNeue"));
    EXPECT_NE(log().lines().at(0).find("!!! VLN_Settings_FontFace was nil. Why does this happen?"), std::string::npos);
}

TEST_F(VLNTextViewSetupTests, HeadlineFontsGrowFromTheBaseFont) {
    auto base = ui::Font::fontWithName_size(u"HelveticaNeue", 18);
    EXPECT_EQ(VLNTextView::getHeadlineFont_withBaseFont(0, base)->pointSize(), 18);
    EXPECT_EQ(VLNTextView::getHeadlineFont_withBaseFont(1, base)->pointSize(), 24);
    EXPECT_EQ(VLNTextView::getHeadlineFont_withBaseFont(2, base)->pointSize(), 22);
    EXPECT_NE(VLNTextView::getHeadlineFont_withBaseFont(1, base)->fontName(), base->fontName());
    // Level 3 is "Copperplate" even for a bold base font.
    auto bold = VLNTextView::getHeadlineFont_withBaseFont(1, base);
    auto third = VLNTextView::getHeadlineFont_withBaseFont(3, bold);
    EXPECT_EQ(third->fontName(), ui::Font::fontWithName_size(u"Copperplate", 26)->fontName());
    EXPECT_EQ(third->pointSize(), 26);
}

TEST_F(VLNTextViewSetupTests, TheEditorParagraphStyleIsTheAppDefaultAndFollowsTheSettings) {
    auto style = ui::ParagraphStyle::defaultParagraphStyle();
    // The stops lie 38 points apart, so the last of the 54 is at 54 * 38 = 2052. The assertion
    // keeps front and back from being read on an empty list.
    ASSERT_EQ(style->tabStops().size(), 54u);
    EXPECT_EQ(style->tabStops().front()->location(), 38);
    EXPECT_EQ(style->tabStops().back()->location(), 2052);
    EXPECT_EQ(style->defaultTabInterval(), 38);
    EXPECT_EQ(style->paragraphSpacing(), 0);
    defaults()->setInteger_forKey(20, VLN_Settings_FontSize);
    defaults()->setDouble_forKey(0.5, VLN_Settings_ParagraphSpacing);
    defaults()->setDouble_forKey(0.25, VLN_Settings_LineSpacing);
    // Has to be fetched again, as the new settings show in a newly requested default style. Both
    // spacings are factors of the font size: 20 * 0.5 = 10 and 20 * 0.25 = 5.
    style = ui::ParagraphStyle::defaultParagraphStyle();
    EXPECT_EQ(style->paragraphSpacing(), 10);
    EXPECT_EQ(style->lineSpacing(), 5);
}

// Take breath: only texts over 50 000 characters, only 600 s after the last
// one, only one view of the app at a time.
TEST_F(VLNTextViewSetupTests, TakeBreathNeedsALongTextAnOldViewAndNoOtherViewBreathing) {
    struct Case {
        ns::Integer length;
        double age;
        bool otherBreathing;
        bool breathes;
    };
    // The second row meets all three conditions. Each other row breaks exactly one of them: a text
    // one character too short, an age two seconds lower, or another view already breathing.
    const std::vector<Case> cases = {
        {50000, 601, false, false},
        {50001, 601, false, true},
        {50001, 599, false, false},
        {50001, 601, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        auto other = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
        other->setText(longText(c.length));
        // The age is in seconds, so the minus sign puts the last clean-up into the past.
        other->pLastMemoryCleanup = ns::Date::dateWithTimeIntervalSinceNow(-c.age);
        fakes.appShell->setPTextViewIsTakingBreath(c.otherBreathing);
        other->takeBreathIfNeeded();
        // Non-contiguous layout is the visible sign that the view is taking breath; a refused call
        // leaves the layout contiguous.
        EXPECT_EQ(other->layoutManager()->allowsNonContiguousLayout(), c.breathes);
        if (c.breathes) {
            EXPECT_TRUE(fakes.appShell->pTextViewIsTakingBreath());
            advanceBy(7.5);  // the clean-up relays out contiguously
            EXPECT_FALSE(other->layoutManager()->allowsNonContiguousLayout());
            // The clean-up does not release the app-wide flag. That takes another 5 seconds, 12.5
            // in all, and until then no other view may start.
            EXPECT_TRUE(fakes.appShell->pTextViewIsTakingBreath());
            advanceBy(5.0);
            EXPECT_FALSE(fakes.appShell->pTextViewIsTakingBreath());
        }
        // The flag belongs to the app shell and not to the view, so it would otherwise carry over
        // into the next row.
        fakes.appShell->setPTextViewIsTakingBreath(false);
    }
}

TEST_F(VLNTextViewSetupTests, TwoPagesLeftWithinTwelveAndAHalfSecondsOnlyTheFirstBreathes) {
    const ns::String text = longText(50001);
    auto first = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
    auto second = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 480));
    for (auto& v : {first, second}) {
        v->setText(text);
        v->pLastMemoryCleanup = ns::Date::dateWithTimeIntervalSinceNow(-700);
    }
    first->takeBreathIfNeeded();
    // At 12.4 seconds the first view has long been cleaned up but still holds the flag, so the
    // second is turned away although its own text and age qualify.
    advanceBy(12.4);
    second->takeBreathIfNeeded();
    EXPECT_FALSE(second->layoutManager()->allowsNonContiguousLayout());
    // Completes the 12.5 seconds, which releases the flag and lets the same call succeed.
    advanceBy(0.1);
    second->takeBreathIfNeeded();
    EXPECT_TRUE(second->layoutManager()->allowsNonContiguousLayout());
    // The page's return cleans up at once; the later scheduled call finds nothing to do.
    second->viewWillAppear();
    EXPECT_FALSE(second->layoutManager()->allowsNonContiguousLayout());
    // Long enough for the second view's scheduled clean-up and the release of its flag to have
    // run.
    advanceBy(13);
    EXPECT_FALSE(fakes.appShell->pTextViewIsTakingBreath());
}

TEST_F(VLNTextViewSetupTests, NoBreakSpacesShowAsMiddleDotsAndStayInTheText) {
    view->setText(ns::String(u"a\u00A0b"));
    auto layout = view->layoutManager();
    // Remembers the glyph used while the setting is off, for comparison once it is switched off
    // again.
    const auto proposed = layout->glyphAtIndex(1);
    defaults()->setBool_forKey(true, VLN_Settings_ShowNBSP);
    postSettingChanged(VLN_Settings_ShowNBSP);
    const auto dot = ui::FontMetrics::current()->glyphForCharacter(0x00B7, *view->font());
    // Glyph 0 means the font has no such character. Without this check the comparisons below could
    // pass with a missing glyph.
    ASSERT_NE(dot, 0u);
    EXPECT_EQ(layout->glyphAtIndex(1), dot);
    EXPECT_EQ(layout->glyphAtIndex(0), ui::FontMetrics::current()->glyphForCharacter(u'a', *view->font()));
    // Only the glyph is exchanged; the character in the text stays U+00A0.
    EXPECT_EQ(view->text(), ns::String(u"a\u00A0b"));
    // Typed ones show as well, while the text has not yet taken them in.
    for (const char16_t* typed : {u"c", u"\u00A0", u"d"})
        view->textStorage()->replaceCharactersInRange_withString({view->textStorage()->length(), 0}, typed);
    // The text had three characters, so "c" is at 3, the appended no-break space at 4 and "d" at
    // 5.
    EXPECT_EQ(layout->glyphAtIndex(4), dot);
    EXPECT_EQ(layout->glyphAtIndex(5), ui::FontMetrics::current()->glyphForCharacter(u'd', *view->font()));
    defaults()->setBool_forKey(false, VLN_Settings_ShowNBSP);
    postSettingChanged(VLN_Settings_ShowNBSP);
    // Posting the change has to renew glyphs that were already laid out, as the text itself was
    // not edited in between.
    EXPECT_EQ(layout->glyphAtIndex(1), proposed);
}

TEST_F(VLNTextViewSetupTests, GlyphLookupAnswersZeroForMoreThanOneCharacter) {
    auto font = ui::Font::fontWithName_size(u"HelveticaNeue", 18);
    // Two characters have no single glyph, and without a font there is nothing to look in; both
    // answer 0. The last check shows that a single character with a font does get a glyph.
    EXPECT_EQ(VLNTextView::getGlyphFor_andFont(u"ab", font), 0u);
    EXPECT_EQ(VLNTextView::getGlyphFor_andFont(u"a", nullptr), 0u);
    EXPECT_NE(VLNTextView::getGlyphFor_andFont(u"a", font), 0u);
}

}  // namespace
