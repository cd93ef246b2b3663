// Font size and restyling of the editor: the pinch's size table, restyling
// that keeps each run's distance from the base, spacing, typing attributes,
// dynamic type, setFontSize and the broadcast that restyles every editor.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Button.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using NSAttributedString_NYXAdditions::fontAttribute;
using NSAttributedString_NYXAdditions::paragraphStyleAttribute;

// Checks how the editor's text follows a change of its base font size. The tests give the view
// text and, where run sizes matter, a matching pBaseFont, then restyle it directly or through
// setFontSize, a content size notification or a pinch. They read the result back from the text
// storage, the typing attributes and pBaseFont. Restyling measures each run against the old base
// before replacing it, so pBaseFont has to fit the text beforehand. The stored font size setting
// is shared state: it decides whether dynamic type applies, and a pinch writes it.
class VLNTextViewFontSizeTests : public VLNTextViewTest {
protected:
    ui::FontPtr helvetica(double size) { return ui::Font::fontWithName_size(u"HelveticaNeue", size); }
    ui::FontPtr fontAt(VLNTextView& v, ns::Integer index) { return v.getFontAtPosition(index); }
    std::shared_ptr<ns::UserDefaults> defaults() { return ns::UserDefaults::standardUserDefaults(); }
};

TEST_F(VLNTextViewFontSizeTests, PinchTargetsOverTheSizeTable) {
    struct Case {
        double scale, base, size;
    };
    // The rows fit scale x 1.1 x base, cut to a whole number and taken down to a table size: 1.0 x
    // 1.1 x 17 = 18.7 gives 18, and 3.0 x 1.1 x 20 = 66 gives 58. A target under the table, such
    // as 0.3 x 1.1 x 17 = 5.6, still gives 9.
    const std::vector<Case> cases = {
        {1.0, 17, 18}, {0.5, 17, 9},  {0.3, 17, 9},    {3.0, 20, 58},
        {2.5, 10, 26},  // target 27
        {3.0, 10, 30},  // target 33 (33.0000007 in single precision)
        {3.75, 10, 34}, // target 41
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLNTextView::pinchTargetSize(c.scale, c.base), c.size) << c.scale << " x " << c.base;
}

TEST_F(VLNTextViewFontSizeTests, RestylingKeepsEachRunsDistanceFromTheBase) {
    const auto base = helvetica(17);
    // The headline fonts below are derived from this same font, so their distances from pBaseFont
    // are known: +6, -7, +2 and +0.5.
    view->pBaseFont = base;
    ns::MutableAttributedString text;
    auto add = [&text](const char16_t* characters, const ui::FontPtr& font) {
        text.appendAttributedString(ns::AttributedString(ns::String(characters), {{ns::FontAttributeName, font}}));
    };
    add(u"Head\n", VLNTextView::getHeadlineFont_withBaseFont(1, base));  // 23
    add(u"x", helvetica(10));                                            // subscript size
    add(u"Small\n", VLNTextView::getHeadlineFont_withBaseFont(3, base)); // Copperplate 19
    add(u"odd", helvetica(17.5));
    view->setAttributedText(text);
    view->restyleTextWithFont_andParagraphSpacing_andLineSpacing(helvetica(24), 0, 0);
    // 23 was 6 above the old base of 17, so the run lands 6 above the new one: 24 + 6.
    EXPECT_EQ(fontAt(*view, 0)->pointSize(), 30);
    EXPECT_TRUE(UIFont_NYXAdditions::isBold(*fontAt(*view, 0)));
    // A distance can be negative: 10 - 17 = -7, and 24 - 7 = 17.
    EXPECT_EQ(fontAt(*view, 5)->pointSize(), 17);
    // Only the size moves; a run in another family than the base keeps that family, here with 19 -
    // 17 = 2 added to 24.
    EXPECT_EQ(fontAt(*view, 6)->familyName(), ns::String(u"Copperplate"));
    EXPECT_EQ(fontAt(*view, 6)->pointSize(), 26);
    EXPECT_EQ(fontAt(*view, 12)->pointSize(), 24);  // 0.5 truncated away
    // The new font becomes the base, so a later restyle measures from 24 and not from 17 again.
    EXPECT_EQ(view->pBaseFont->pointSize(), 24);
    EXPECT_EQ(fontAttribute(view->typingAttributes())->pointSize(), 24);
}

TEST_F(VLNTextViewFontSizeTests, ListParagraphsKeepNoParagraphSpacing) {
    ns::MutableAttributedString text(u"\u2022\titem\nbody", {{ns::FontAttributeName, view->pBaseFont}});
    // Seven characters are the whole first paragraph with its line break, so "body" starts at 7
    // without the list style.
    text.addAttributes_range(VLNTextView::getParagraphListStyle(), {0, 7});
    view->setAttributedText(text);
    // The font stays the same here, so differences in the result come from the spacing arguments.
    view->restyleTextWithFont_andParagraphSpacing_andLineSpacing(view->pBaseFont, 12, 3);
    auto styleAt = [&](ns::Integer index) {
        return view->textStorage()->attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, index, nullptr)
            .objectAs<const ui::ParagraphStyle>();
    };
    // The list item takes the line spacing of 3 but not the paragraph spacing of 12, which goes to
    // the body paragraph at index 8.
    EXPECT_EQ(styleAt(0)->paragraphSpacing(), 0);
    EXPECT_EQ(styleAt(0)->lineSpacing(), 3);
    EXPECT_EQ(styleAt(0)->headIndent(), 38);
    EXPECT_EQ(styleAt(8)->paragraphSpacing(), 12);
    EXPECT_EQ(styleAt(8)->tabStops().size(), static_cast<size_t>(VLNTextView::cTabCount));
    EXPECT_EQ(paragraphStyleAttribute(view->typingAttributes())->paragraphSpacing(), 12);
}

// A text of many runs in two styles keeps two dictionaries, one paragraph
// style and two fonts when it is restyled: each run made its own before (a
// paragraph style with its tab stops, a font and a dictionary, 8 KB a run).
TEST_F(VLNTextViewFontSizeTests, RestylingManyRunsInTwoStylesSharesTheirAttributes) {
    const auto base = helvetica(17);
    view->pBaseFont = base;
    const ns::AttributedString bold(u"b", {{ns::FontAttributeName, UIFont_NYXAdditions::getBoldFont(*base)}});
    const ns::AttributedString italic(u"i", {{ns::FontAttributeName, UIFont_NYXAdditions::getItalicsFont(*base)}});
    ns::MutableAttributedString text;
    // Bold and italic alternate, so neighbouring runs differ and cannot merge: 500 pairs stay 1000
    // runs.
    for (int pair = 0; pair < 500; ++pair) {
        text.appendAttributedString(bold);
        text.appendAttributedString(italic);
    }
    view->setAttributedText(text);
    view->restyleTextWithFont_andParagraphSpacing_andLineSpacing(helvetica(24), 6, 2);

    // The sets hold addresses, so they count objects by identity: two equal but separate
    // dictionaries would count as two. The storage keeps the runs alive while the raw pointers are
    // compared.
    std::set<const ns::Dictionary*> dictionaries;
    std::set<const ns::Object*> styles, fonts;
    const auto& runs = view->textStorage()->runs();
    runs.forEachRun(ns::MakeRange(0, runs.length()), [&](const ns::AttributeRuns::Run& run) {
        dictionaries.insert(run.attributes.get());
        styles.insert(run.attributes->objectForKey(ns::ParagraphStyleAttributeName).object().get());
        fonts.insert(run.attributes->objectForKey(ns::FontAttributeName).object().get());
        // Returning true carries the walk on to the next run.
        return true;
    });
    EXPECT_EQ(runs.count(), 1000);
    EXPECT_EQ(dictionaries.size(), 2u);
    EXPECT_EQ(fonts.size(), 2u);
    EXPECT_LE(styles.size(), 2u);
    // Odd indexes are italic and even ones bold, so 999 and 998 check the last run of each style.
    EXPECT_TRUE(UIFont_NYXAdditions::isItalic(*fontAt(*view, 999)));
    EXPECT_EQ(fontAt(*view, 998)->pointSize(), 24);
    EXPECT_EQ(paragraphStyleAttribute(view->textStorage()->attributesAtIndex_effectiveRange(1, nullptr))->paragraphSpacing(), 6);
}

TEST_F(VLNTextViewFontSizeTests, SetFontSizeAndAnEmptyText) {
    struct Case {
        double body;
        ns::UInteger asked;
        double size;
    };
    // An asked size of 0 means automatic, taken from the body size: 17 gives 18, while 6 gives 8,
    // the least size seen here. Any other asked size, such as 30, is used as it is.
    for (const auto& c : std::vector<Case>{{17, 0, 18}, {6, 0, 8}, {17, 30, 30}}) {
        fakes.appShell->bodyPointSize = c.body;
        // Text and base are both reset to 12 in each round, so the distance is 0 and the run must
        // land exactly on the expected size.
        view->setAttributedText(ns::AttributedString(u"text", {{ns::FontAttributeName, helvetica(12)}}));
        view->pBaseFont = helvetica(12);
        view->setFontSize(c.asked);
        EXPECT_EQ(view->pBaseFont->pointSize(), c.size) << c.body << " " << c.asked;
        EXPECT_EQ(fontAt(*view, 0)->pointSize(), c.size);
    }
    // The current size changes nothing.
    const auto kept = view->pBaseFont;
    view->setFontSize(30);
    // Compares the pointers, not the sizes: the last case left the base at 30, and asking for 30
    // again must not even make a new font.
    EXPECT_EQ(view->pBaseFont, kept);
    // An empty text: the view's font, the typing attributes and the base.
    view->setText(ns::String());
    view->setFontSize(20);
    EXPECT_EQ(view->font()->pointSize(), 20);
    EXPECT_EQ(fontAttribute(view->typingAttributes())->pointSize(), 20);
    // No character is left behind in the storage by styling an empty text.
    EXPECT_EQ(view->textStorage()->length(), 0);
}

TEST_F(VLNTextViewFontSizeTests, DynamicTypeRestylesOnlyAnAutomaticSize) {
    view->setAttributedText(ns::AttributedString(u"text", {{ns::FontAttributeName, helvetica(24)}}));
    fakes.appShell->bodyPointSize = 20;
    // A stored size other than 0 is the user's own choice, so the first notification must leave 24
    // alone although the body size is 20.
    defaults()->setInteger_forKey(24, VLN_Settings_FontSize);
    view->pBaseFont = helvetica(24);
    ns::NotificationCenter::defaultCenter().postNotificationName_object(ui::UIContentSizeCategoryDidChangeNotification);
    EXPECT_EQ(view->pBaseFont->pointSize(), 24);
    defaults()->setInteger_forKey(0, VLN_Settings_FontSize);
    ns::NotificationCenter::defaultCenter().postNotificationName_object(ui::UIContentSizeCategoryDidChangeNotification);
    // With 0 stored the size is automatic again, and the same notification now takes the body size
    // of 20 to 21.
    EXPECT_EQ(view->pBaseFont->pointSize(), 21);
    EXPECT_EQ(fontAt(*view, 0)->pointSize(), 21);
}

TEST_F(VLNTextViewFontSizeTests, APinchStoresTheSizeAndRestylesEveryEditor) {
    auto other = VLNTextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 200));
    window().addSubview(other);
    view->setText(ns::String(u"one"));
    other->setText(ns::String(u"two"));
    // The sums below start from this size, so the test stops here if the default differs.
    ASSERT_EQ(view->pBaseFont->pointSize(), 18);
    ASSERT_TRUE(driver().pinch(view, 1.5));  // 1.5 x 1.1 x 18 = 29.7: 26
    EXPECT_EQ(defaults()->integerForKey(VLN_Settings_FontSize), 26);
    EXPECT_EQ(fontAt(*view, 0)->pointSize(), 26);
    // This editor was not pinched itself; it got the size through the broadcast.
    EXPECT_EQ(fontAt(*other, 0)->pointSize(), 26);
    // The size display showed the size and fades out.
    ASSERT_NE(view->pFontSizePinchDisplay, nullptr);
    EXPECT_EQ(view->pFontSizePinchDisplay->currentTitle(), ns::String(u"26"));
    advanceBy(0.6);
    EXPECT_EQ(view->pFontSizePinchDisplay, nullptr);

    // A pinch that ends on its start size stores nothing.
    defaults()->setInteger_forKey(0, VLN_Settings_FontSize);
    // The setting was put to 0 just before, so a write of 26 would show although the size on
    // screen is the same.
    ASSERT_TRUE(driver().pinch(view, 1.0));  // 1.1 x 26 = 28.6: 26 again
    EXPECT_EQ(defaults()->integerForKey(VLN_Settings_FontSize), 0);
    other->removeFromSuperview();
}

}  // namespace
