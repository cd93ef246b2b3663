// Character styles and marker colours of the editor: the toggles and their
// skip rules, sub- and superscript sizes, removing styles, markers, the
// queries at the text's end, and one undo per command giving back the exact
// previous styled text.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <gtest/gtest.h>

namespace {

using UIFont_NYXAdditions::hasTrait;

// One run of test text. show() copies extra and then writes font over it, so a font placed in
// extra has no effect. Rows with no other attributes can leave extra out.
struct Piece {
    const char16_t* text;
    ui::FontPtr font;
    ns::Dictionary extra = {};
};

// The fixture derives its four fonts from the view's own base font, so the tests state sizes and
// faces relative to it and not as fixed numbers. A test loads runs with show(), calls a command on
// the view and then reads single characters back through fontAt() and valueAt().
class VLNTextViewStylesTests : public VLNTextViewTest {
protected:
    // The parent's SetUp has to run first because the view's base font is read right after it. The
    // heading is the level 1 font computed from that same base, which lets a command that
    // recognises headings by font match it.
    void SetUp() override {
        VLNTextViewTest::SetUp();
        base = view->pBaseFont;
        bold = UIFont_NYXAdditions::getBoldFont(*base);
        italic = UIFont_NYXAdditions::getItalicsFont(*base);
        heading = VLNTextView::getHeadlineFont_withBaseFont(1, base);
    }
    // Joins the pieces into one styled text, loads it and puts the caret at 0. The undo test
    // depends on a load leaving nothing to undo: each of its rounds ends with a redone command on
    // the stack, and the next round's canUndo() check would fail if that step survived the load.
    void show(const std::vector<Piece>& pieces) {
        ns::MutableAttributedString text;
        for (const auto& piece : pieces) {
            ns::Dictionary attributes = piece.extra;
            attributes[ns::FontAttributeName] = piece.font;
            text.appendAttributedString(ns::AttributedString(ns::String(piece.text), attributes));
        }
        view->setAttributedText(text);
        view->setSelectedRange({0, 0});
        runUntilIdle();
    }
    ui::FontPtr fontAt(ns::Integer index) { return view->getFontAtPosition(index); }
    // Reads the text storage directly, past the view's own queries. A key that is absent comes
    // back as a nil value, so the tests use isNil() to tell a removed attribute from one set to
    // zero.
    ns::Id valueAt(const ns::String& key, ns::Integer index) {
        return view->textStorage()->attribute_atIndex_effectiveRange(key, index, nullptr);
    }
    // Dereferences the font, so it may be asked only where there is one: getFontAtPosition() gives
    // null on an empty text.
    bool isBoldAt(ns::Integer index) { return hasTrait(*fontAt(index), VLNTextView::cFontTraitBold); }
    bool isItalicAt(ns::Integer index) { return hasTrait(*fontAt(index), VLNTextView::cFontTraitItalic); }

    ui::FontPtr base, bold, italic, heading;
};

TEST_F(VLNTextViewStylesTests, BoldTheFirstRunDecidesAndHeadingsBoxesAndEmojiAreSkipped) {
    // plain + bold: all bold; again: all plain
    show({{u"plain ", base}, {u"bold", bold}});
    // The first run covers 0 to 5 and the second 6 to 9, so the four indexes probe both. The first
    // run is plain, so the toggle means "make bold", and the already bold second run stays bold
    // where a toggle per run would have made it plain.
    view->toggleBoldAtRange({0, 10});
    for (ns::Integer i : {0, 3, 6, 9}) EXPECT_TRUE(isBoldAt(i)) << i;
    // Now the first run is bold, so the same call clears the trait from both runs.
    view->toggleBoldAtRange({0, 10});
    for (ns::Integer i : {0, 3, 6, 9}) EXPECT_FALSE(isBoldAt(i)) << i;

    // A heading first: it keeps its font, the body run decides.
    show({{u"Title\n", heading}, {u"body", base}});
    // "Title\n" fills 0 to 5 and "body" 6 to 9. The heading lies first in the range but has no
    // vote: the plain body run turns bold on, checked at index 7, while the heading font stays
    // equal to the original.
    view->toggleBoldAtRange({0, 10});
    EXPECT_TRUE(fontAt(0)->isEqualToFont(*heading));
    EXPECT_TRUE(isBoldAt(7));
    // Italic on a heading is allowed.
    view->toggleItalicAtRange({0, 5});
    EXPECT_TRUE(isItalicAt(0));
    EXPECT_EQ(fontAt(0)->pointSize(), heading->pointSize());

    // A check box and an emoji run keep their fonts.
    auto emoji = ui::Font::fontWithName_size(u"AppleColorEmoji", base->pointSize());
    // Indexes count UTF-16 units. The box with its variation selector takes 0 and 1, " task "
    // takes 2 to 7, and the emoji is a surrogate pair at 8 and 9, so {0, 10} covers the text
    // exactly.
    show({{u"\u25FB\uFE0F", base}, {u" task ", italic}, {u"\U0001F600", emoji}});
    view->toggleBoldAtRange({0, 10});
    EXPECT_FALSE(isBoldAt(0));
    EXPECT_TRUE(isBoldAt(3));
    EXPECT_TRUE(isItalicAt(3));  // the other trait stays
    EXPECT_TRUE(fontAt(8)->isEqualToFont(*emoji));
}

TEST_F(VLNTextViewStylesTests, UnderlineAndStrikeThroughTheFirstRunDecides) {
    show({{u"ab", base}, {u"cd", base, {{ns::UnderlineStyleAttributeName, ns::Integer(1)}}}});
    // The first run has no underline, so the command sets it on both runs. The second call finds
    // it set at the start and removes the key altogether, which is why nil is expected and not 0.
    view->toggleUnderlineAtRange({0, 4});
    EXPECT_EQ(valueAt(ns::UnderlineStyleAttributeName, 0).integerValue(), 1);
    EXPECT_EQ(valueAt(ns::UnderlineStyleAttributeName, 3).integerValue(), 1);
    view->toggleUnderlineAtRange({0, 4});
    EXPECT_TRUE(valueAt(ns::UnderlineStyleAttributeName, 3).isNil());
    // The range {1, 2} covers "b" and "c", so index 0 checks that the line does not spread to the
    // left.
    view->toggleStrikethroughAtRange({1, 2});
    EXPECT_FALSE(view->isStrikethroughAtPosition(0));
    EXPECT_TRUE(view->isStrikethroughAtPosition(1));
    // Other keys are no toggles.
    const ns::AttributedString before = view->attributedText();
    // The whole styled text is compared, so a change to another attribute would show up as well as
    // a background colour.
    view->toggleAttribute_atRange(ns::BackgroundColorAttributeName, {0, 4});
    EXPECT_TRUE(view->attributedText().isEqualToAttributedString(before));
}

TEST_F(VLNTextViewStylesTests, SubAndSuperscriptSizes) {
    show({{u"H2O", base}});
    const double size = base->pointSize();
    // The first script setting takes 7 points off the font. Switching straight from -1 to 1 must
    // keep that size, or repeated switching would shrink the character further each time. Setting
    // 0 removes the key and gives the 7 points back.
    view->setSuperscript_atRange(-1, {1, 1});
    EXPECT_EQ(valueAt(ns::SuperscriptAttributeName, 1).integerValue(), -1);
    EXPECT_EQ(fontAt(1)->pointSize(), size - 7);
    view->setSuperscript_atRange(1, {1, 1});  // no second shrink
    EXPECT_EQ(valueAt(ns::SuperscriptAttributeName, 1).integerValue(), 1);
    EXPECT_EQ(fontAt(1)->pointSize(), size - 7);
    view->setSuperscript_atRange(0, {1, 1});
    EXPECT_TRUE(valueAt(ns::SuperscriptAttributeName, 1).isNil());
    EXPECT_EQ(fontAt(1)->pointSize(), size);
    // Mixed fonts: the whole range takes its first character's attributes.
    show({{u"ab", italic}, {u"cd", bold}});
    // Index 3 was bold, but the range starts in the italic run. It therefore ends up italic, not
    // bold, and 7 points smaller, like index 0.
    view->setSuperscript_atRange(1, {0, 4});
    EXPECT_TRUE(isItalicAt(3));
    EXPECT_FALSE(isBoldAt(3));
    EXPECT_EQ(fontAt(3)->pointSize(), size - 7);
    // An empty range does nothing.
    view->setSuperscript_atRange(-1, {2, 0});
    EXPECT_EQ(valueAt(ns::SuperscriptAttributeName, 2).integerValue(), 1);
}

TEST_F(VLNTextViewStylesTests, RemovingStylesKeepsHeadingsBold) {
    const auto yellow = NYXHighlightColorTable()[1];
    const ns::Dictionary decorated{{ns::UnderlineStyleAttributeName, ns::Integer(1)},
                                   {ns::StrikethroughStyleAttributeName, ns::Integer(1)},
                                   {ns::BackgroundColorAttributeName, yellow}};
    // Both runs start bold, italic, underlined, struck through and marked, so each check below
    // tests a real removal. "Head\n" takes 0 to 4 and "body" 5 to 8; indexes 0 and 6 stand for the
    // two runs.
    show({{u"Head\n", UIFont_NYXAdditions::getBoldItalicsFont(*heading), decorated},
          {u"body", UIFont_NYXAdditions::getBoldItalicsFont(*base), decorated}});
    view->removeStylesAtRange({0, 9});
    // Bold is part of how a heading looks, so it survives there while italic goes. The body run
    // loses both traits.
    EXPECT_TRUE(isBoldAt(0));
    EXPECT_FALSE(isItalicAt(0));
    EXPECT_FALSE(isBoldAt(6));
    EXPECT_FALSE(isItalicAt(6));
    for (ns::Integer i : {0, 6}) {
        EXPECT_TRUE(valueAt(ns::UnderlineStyleAttributeName, i).isNil());
        EXPECT_TRUE(valueAt(ns::StrikethroughStyleAttributeName, i).isNil());
        EXPECT_EQ(view->getBackgroundColorAtPosition(i), nullptr);
    }
}

TEST_F(VLNTextViewStylesTests, MarkersAndMergesKeepFontTraits) {
    show({{u"ab", bold}, {u"cd", italic}});
    view->setBackgroundColor_atRange(NYXHighlightColorTable()[2], {0, 4});
    EXPECT_TRUE(view->getBackgroundColorAtPosition(3)->isEqual(*NYXHighlightColorTable()[2]));
    // A null colour removes the marker. This range covers just the first half of the marked text.
    view->setBackgroundColor_atRange(nullptr, {0, 2});
    EXPECT_EQ(view->getBackgroundColorAtPosition(0), nullptr);
    // A merged font takes the run's bold or italic face.
    const auto larger = base->fontWithSize(30);
    // The font passed in is the plain base at 30 points. With the last argument true each run
    // takes the new size but keeps its own face: "ab" bold, "cd" italic. With false the font is
    // used as given, so bold is lost.
    view->applyAttributes_atRange_keepFontTraits({{ns::FontAttributeName, larger}}, {0, 4}, true);
    EXPECT_TRUE(isBoldAt(0));
    EXPECT_TRUE(isItalicAt(3));
    EXPECT_EQ(fontAt(3)->pointSize(), 30);
    view->applyAttributes_atRange_keepFontTraits({{ns::FontAttributeName, larger}}, {0, 4}, false);
    EXPECT_FALSE(isBoldAt(0));
    // Copying the attributes of one character onto a range.
    show({{u"ab", bold}, {u"cd", italic}});
    // The source is the italic "d" at index 3, and the bold "ab" takes over its attributes.
    view->copyAttributesFrom_to(3, {0, 2});
    EXPECT_TRUE(isItalicAt(0));
}

TEST_F(VLNTextViewStylesTests, QueriesAtTheEndAndCommandsOnAnEmptyText) {
    show({{u"ab", base}, {u"cd", bold}});
    ns::Range run{0, 0};
    // Index 4 equals the length, one past the last character. The answer is the last run, {2, 2},
    // so a caret at the end still has attributes to go by; the font query does the same even for
    // 99.
    auto attributes = view->attributesAtIndex_effectiveRange(4, &run);
    ASSERT_TRUE(attributes.has_value());
    EXPECT_EQ(run, (ns::Range{2, 2}));
    EXPECT_TRUE(view->getFontAtPosition(99)->isEqualToFont(*bold));

    view->setText(ns::String());
    runUntilIdle();
    EXPECT_FALSE(view->attributesAtIndex_effectiveRange(0, nullptr).has_value());
    EXPECT_EQ(view->getFontAtPosition(0), nullptr);
    // These ranges reach past the empty text or start behind it. The commands must cope with that,
    // and must not record an undo step for doing nothing.
    view->setSuperscript_atRange(1, {0, 3});
    view->copyAttributesFrom_to(0, {0, 0});
    view->toggleUnderlineAtRange({0, 5});
    view->removeStylesAtRange({3, 2});
    EXPECT_FALSE(view->undoManager()->canUndo());
}

TEST_F(VLNTextViewStylesTests, TheCaretTypesOnInTheNewStyle) {
    show({{u"word", base}});
    view->setSelectedRange({4, 0});
    // The caret stands at 4, the end of the toggled range, so the typing attributes have to follow
    // the text. Without that the next letter would come out plain after a bold word.
    view->toggleBoldAtRange({0, 4});
    EXPECT_TRUE(hasTrait(*NSAttributedString_NYXAdditions::fontAttribute(view->typingAttributes()), VLNTextView::cFontTraitBold));
    // An empty range at the caret styles only what is typed next.
    view->setSelectedRange({2, 0});
    // With no characters to change, the italic trait goes into the typing attributes alone.
    // Indexes 1 and 2 are the neighbours on both sides of the caret and stay upright.
    view->toggleItalicAtRange({2, 0});
    EXPECT_TRUE(hasTrait(*NSAttributedString_NYXAdditions::fontAttribute(view->typingAttributes()), VLNTextView::cFontTraitItalic));
    EXPECT_FALSE(isItalicAt(1));
    EXPECT_FALSE(isItalicAt(2));
}

// Every command is undone by one undo, giving back the exact styled text,
// fonts included, and redone to the same styled text.
TEST_F(VLNTextViewStylesTests, OneUndoRestoresTheExactPreviousAttributes) {
    struct Command {
        const char* name;
        std::function<void(VLNTextView&)> run;
    };
    // The length of the text loaded in each round: 2 + 5 + 3 + 1 + 5 + 3 = 19. The smaller ranges
    // below rely on the same layout: {2, 5} is "bold ", index 10 is the superscript "x", and {3,
    // 0} lies in the first paragraph. A change to the pieces means changing these too.
    const ns::Range all{0, 19};
    const std::vector<Command> commands = {
        {"bold", [&](VLNTextView& v) { v.toggleBoldAtRange(all); }},
        {"italic", [&](VLNTextView& v) { v.toggleItalicAtRange(all); }},
        {"underline", [&](VLNTextView& v) { v.toggleUnderlineAtRange(all); }},
        {"strike", [&](VLNTextView& v) { v.toggleStrikethroughAtRange(all); }},
        {"subscript", [&](VLNTextView& v) { v.setSuperscript_atRange(-1, {2, 5}); }},
        {"no script", [&](VLNTextView& v) { v.setSuperscript_atRange(0, {9, 3}); }},
        {"marker", [&](VLNTextView& v) { v.setBackgroundColor_atRange(NYXHighlightColorTable()[3], all); }},
        {"no marker", [&](VLNTextView& v) { v.setBackgroundColor_atRange(nullptr, all); }},
        {"remove styles", [&](VLNTextView& v) { v.removeStylesAtRange(all); }},
        {"remove keys", [&](VLNTextView& v) { v.removeAttributes_atRange({ns::FontAttributeName}, all); }},
        {"merge", [&](VLNTextView& v) { v.applyAttributes_atRange_keepFontTraits({{ns::FontAttributeName, base->fontWithSize(25)}}, all, true); }},
        {"copy", [&](VLNTextView& v) { v.copyAttributesFrom_to(10, all); }},
        {"set", [&](VLNTextView& v) { v.setAttributes_atRange({}, all); }},
        {"list", [&](VLNTextView& v) { v.toggleParagraphListStyle_atRange(1, {3, 0}); }},
        {"heading", [&](VLNTextView& v) { v.applyAttributes_toParagraphAtRange({{ns::FontAttributeName, heading}}, {3, 0}); }},
    };
    for (const auto& command : commands) {
        // The pieces mix a marker, an underline, a shrunken superscript and a heading that ends in
        // the middle of a line, so an undo that restored one font or one attribute for a whole
        // range would not match.
        show({{u"pl", base},
              {u"bold ", bold, {{ns::BackgroundColorAttributeName, NYXHighlightColorTable()[1]}}},
              {u"ita", italic, {{ns::UnderlineStyleAttributeName, ns::Integer(1)}}},
              {u"x", ui::Font::fontWithName_size(base->fontName(), base->pointSize() - 7), {{ns::SuperscriptAttributeName, ns::Integer(1)}}},
              {u"\nhead", heading},
              {u"ing", base}});
        const ns::AttributedString before = view->attributedText();
        command.run(*view);
        // Work the command has queued must be finished before the text is captured, since the redo
        // is compared with it.
        runUntilIdle();
        const ns::AttributedString after = view->attributedText();
        // Guards the checks below: if a command changed nothing, giving back the previous text
        // would prove nothing.
        EXPECT_FALSE(after.isEqualToAttributedString(before)) << command.name;
        view->undoManager()->undo();
        EXPECT_TRUE(view->attributedText().isEqualToAttributedString(before)) << command.name;
        // A command split into two undo steps would still have one left here.
        EXPECT_FALSE(view->undoManager()->canUndo()) << command.name;
        view->undoManager()->redo();
        EXPECT_TRUE(view->attributedText().isEqualToAttributedString(after)) << command.name;
    }
}

}  // namespace
