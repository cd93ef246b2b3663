// RTF on the pasteboard once the editor's codec is registered: a copy puts
// RTF beside the plain text and the markup, the editor's own copies still
// paste through their markup, RTF of another app is pasted in the editor's
// styles, and what the codec cannot take falls back to plain text.
#include "Editor/TextView/VLNRTFPasteboardCodec.hpp"

#include "Editor/Testing/VLNTextViewTest.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Pasteboard.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The codec registry and the general pasteboard are shared by the whole process. Each test
// therefore starts with an empty board and a registered codec, and unregisters the codec
// afterwards so that later tests do not paste through it.
class VLNRTFPasteboardCodecTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        view->pEnableSelection = true;
        board()->setItems({});
        VLNRTFPasteboardCodec::registerRTFPasteboardCodec();
    }
    void TearDown() override {
        ui::RichTextCodecRegistry::unregisterCodecForType(ui::UTTypeRTF);
        VLNTextViewTest::TearDown();
    }
    static ui::PasteboardPtr board() { return ui::Pasteboard::generalPasteboard(); }
    // Replaces the whole board with one item that carries both forms, so the view has to choose
    // between them. A null plain text leaves the RTF alone.
    static void offer(const std::string& rtf, const char16_t* plain) {
        ui::PasteboardItem item;
        item.setObject_forKey(ns::Data::fromString(rtf), ui::UTTypeRTF);
        if (plain) item.setObject_forKey(ns::String(plain), ui::UTTypeUTF8PlainText);
        board()->setItems({item});
    }
    // Gives null where the text has no font attribute.
    ui::FontPtr fontAt(ns::Integer index) const {
        return view->attributedText().attribute_atIndex_effectiveRange(ns::FontAttributeName, index, nullptr).objectAs<ui::Font>();
    }
};

TEST_F(VLNRTFPasteboardCodecTests, CopyPutsRTFBesideThePlainTextAndTheMarkupWhichStillWinsInside) {
    view->setText(ns::String(u"Hello **world**").stringByAppendingString(cMarkdownMarker));
    // The range counts the displayed text, not the markup: in "Hello world" five characters from
    // position 6 are "world", and the asterisks are gone.
    view->setSelectedRange({6, 5});
    view->copy(nullptr);
    auto rtf = board()->dataForPasteboardType(ui::UTTypeRTF);
    ASSERT_TRUE(rtf);
    const std::string bytes(rtf->asStringView());
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(bytes.find("\\b"), std::string::npos);
    EXPECT_NE(bytes.find("world"), std::string::npos);
    EXPECT_EQ(board()->string(), ns::String(u"world"));
    EXPECT_TRUE(VLNTextView::hasMarkdownPasteboard());

    // With the caret at the start, the pasted word goes in front of the whole text. Its bold font
    // shows that more than the plain text was pasted.
    view->setSelectedRange({0, 0});
    view->paste(nullptr);
    EXPECT_EQ(view->text(), ns::String(u"worldHello world"));
    EXPECT_TRUE(fontAt(0)->symbolicTraits() & ui::FontDescriptorTraitBold);
}

TEST_F(VLNRTFPasteboardCodecTests, RTFOfAnotherAppIsPastedInTheEditorsStyles) {
    // A 24-point title over 12-point body text in a foreign font, and a bold
    // word on a red background.
    offer("{\\rtf1\\ansi{\\fonttbl\\f0\\froman Times;}{\\colortbl;\\red255\\green0\\blue0;}"
          "\\f0\\fs48 Title\\par\\fs24 plain body text {\\b\\cb1 bold}\\par}",
          u"Title\nplain body text bold\n");
    view->setText(ns::String(u"x"));
    // The caret stands after the x, so the pasted title starts at index 1, where its font is
    // checked below.
    view->setSelectedRange({1, 0});
    view->paste(nullptr);
    ASSERT_TRUE(view->text().hasPrefix(u"xTitle\nplain body text bold"));
    // The expected fonts come from the user's settings; neither Times nor the sizes in the RTF may
    // survive the paste.
    const auto base = VLNTextView::getUserSettingsBaseFont();
    const auto heading = VLNTextView::getHeadlineFont_withBaseFont(1, base);
    EXPECT_EQ(fontAt(1)->familyName(), heading->familyName());
    EXPECT_DOUBLE_EQ(fontAt(1)->pointSize(), heading->pointSize());
    const ns::Integer bold = view->text().rangeOfString(u"bold").location;
    EXPECT_EQ(fontAt(bold)->familyName(), base->familyName());
    EXPECT_DOUBLE_EQ(fontAt(bold)->pointSize(), base->pointSize());
    EXPECT_TRUE(fontAt(bold)->symbolicTraits() & ui::FontDescriptorTraitBold);
    // Two places before the "b" of bold is the last letter of "text", as a space lies between.
    // Boldness must not spread to it.
    EXPECT_FALSE(fontAt(bold - 2)->symbolicTraits() & ui::FontDescriptorTraitBold);
    // Red is none of the marker colours: the background goes.
    EXPECT_TRUE(view->attributedText().attribute_atIndex_effectiveRange(ns::BackgroundColorAttributeName, bold, nullptr).isNil());
}

TEST_F(VLNRTFPasteboardCodecTests, WhatTheCodecCannotTakeIsPastedAsPlainText) {
    // The first three cases fail because of the data: an unclosed group, no RTF at all, and a
    // length that passes the limit once the RTF wrapper is added to the letters. The last is
    // well-formed RTF that the view itself refuses.
    const struct {
        const char* name;
        std::string rtf;
        bool stylesAllowed;
    } cases[] = {
        {"broken RTF", "{\\rtf1 {\\b never closed", true},
        {"not RTF at all", "plain bytes", true},
        {"more than the editor pastes", "{\\rtf1 " + std::string(VLNTextView::cLargestPaste, 'a') + "}", true},
        {"a view without styles", "{\\rtf1 {\\b rich}}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setAllowsEditingTextAttributes(c.stylesAllowed);
        view->setText(ns::String(u"ab"));
        view->setSelectedRange({1, 0});
        offer(c.rtf, u"-plain-");
        view->paste(nullptr);
        EXPECT_EQ(view->text(), ns::String(u"a-plain-b"));
        // In "a-plain-b" index 2 is the "p", inside the pasted part. It must not be bold, even in
        // the cases whose RTF asks for it.
        EXPECT_FALSE(fontAt(2) && (fontAt(2)->symbolicTraits() & ui::FontDescriptorTraitBold));
    }
}

}  // namespace
