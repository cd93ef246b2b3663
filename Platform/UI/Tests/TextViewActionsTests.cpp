// The text view's edit actions: when each is offered, copy and paste with and
// without a rich-text codec, typing attributes, and the main-thread check.
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/UI/MenuController.hpp"
#include "Platform/UI/Pasteboard.hpp"
#include "Platform/UI/RichTextCodec.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A stand-in for the RTF layer: the text in brackets, bold runs marked with "*".
class BracketCodec : public ui::RichTextCodec {
public:
    // Claims the RTF type, so its data sits beside the plain text on the pasteboard.
    ns::String pasteboardType() const override { return ui::UTTypeRTF; }
    std::optional<ns::Data> dataFromAttributedString(const ns::AttributedString& text) const override {
        // Writes the characters only and drops the attributes: "rich" becomes "[rich]".
        return ns::Data::fromString("[" + text.string().UTF8String() + "]");
    }
    // Underlines everything it reads. The underline is the mark by which a test can tell text that
    // came through the codec from text pasted as plain.
    std::optional<ns::AttributedString> attributedStringFromData(const ns::Data& data, ns::ErrorPtr* error) const override {
        std::string bytes(data.asStringView());
        // The length is tested first because front() and back() are undefined on an empty string.
        // "[]" is accepted and gives an empty text.
        if (bytes.size() < 2 || bytes.front() != '[' || bytes.back() != ']') {
            // The caller may pass null when it does not want the reason.
            if (error) *error = ns::Error::errorWithDomain_code_message(u"Bracket", 1, u"not bracketed");
            return std::nullopt;
        }
        auto underline = ns::Dictionary{{ns::UnderlineStyleAttributeName, 1}};
        return ns::AttributedString(ns::String(bytes.substr(1, bytes.size() - 2)), underline);
    }
};

// Gives each test an empty view in the window with the keyboard shown for it.
class TextViewActionsTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        view = ui::TextView::textViewWithFrame(ui::MakeRect(0, 0, 320, 200));
        view->setFont(ui::Font::fontWithName_size(u"HelveticaNeue", 12));
        window().addSubview(view);
        driver().showKeyboard(view);
    }
    // Asks as the edit menu would, with the shared menu controller as sender.
    bool offers(const char16_t* action) { return view->canPerformAction_withSender(action, ui::MenuController::sharedMenuController()); }
    std::shared_ptr<ui::TextView> view;
};

TEST_F(TextViewActionsTests, TheMenuOffersWhatTheSelectionAndPasteboardAllow) {
    struct Row {
        const char16_t* text;
        ns::Range selection;
        bool editable;
        bool styles;
        // One character for each entry of actions, in the same order, with "-" where the action
        // must not be offered. A caret in "word" offers select and select all, but nothing that
        // needs a selection. Selecting all four characters removes select all. A read-only view
        // keeps only copy and select all, and without style editing bold goes.
        const char* offered;  // of cut copy paste delete select selectAll bold
    } rows[] = {
        {u"", {0, 0}, true, true, "--P----"},
        {u"word", {2, 0}, true, true, "--P-SA-"},
        {u"word", {0, 2}, true, true, "CCPD-AB"},
        {u"word", {0, 4}, true, true, "CCPD--B"},
        {u"word", {0, 2}, false, true, "-C---A-"},
        {u"word", {0, 2}, true, false, "CCPD-A-"},
    };
    const char16_t* actions[] = {u"cut:", u"copy:", u"paste:", u"delete:", u"select:", u"selectAll:", u"toggleBoldface:"};
    ui::Pasteboard::generalPasteboard()->setString(u"clip");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.offered));
        // The read-only row would otherwise still be in force while the next row's text and
        // selection are set.
        view->setEditable(true);
        view->setText(ns::String(row.text));
        view->setSelectedRange(row.selection);
        view->setEditable(row.editable);
        view->setAllowsEditingTextAttributes(row.styles);
        std::string seen;
        // An action offered where the row has "-" is shown as "?", so the failure message points
        // at its place in the string.
        for (int i = 0; i < 7; ++i) seen += offers(actions[i]) ? row.offered[i] == '-' ? '?' : row.offered[i] : '-';
        EXPECT_EQ(seen, row.offered);
    }
    // With the pasteboard emptied, paste goes away even though the view is editable.
    ui::Pasteboard::generalPasteboard()->setItems({});
    view->setEditable(true);
    EXPECT_FALSE(offers(u"paste:"));
}

// The selection {5, 4} is "this". Pasted at 0 it goes in front of the old text, and the caret ends
// behind it at 4.
TEST_F(TextViewActionsTests, CopyAndPasteCarryPlainTextWithoutACodec) {
    view->setText(ns::String(u"copy this"));
    view->setSelectedRange({5, 4});
    view->copy(nullptr);
    auto board = ui::Pasteboard::generalPasteboard();
    // Compares the whole list: without a codec no second type may appear.
    EXPECT_EQ(board->pasteboardTypes(), (std::vector<ns::String>{ui::UTTypeUTF8PlainText}));
    view->setSelectedRange({0, 0});
    view->paste(nullptr);
    EXPECT_EQ(view->text(), ns::String(u"thiscopy this"));
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(4, 0));
}

// Cut has to go through the codec on the way out and paste on the way in, first with readable data
// and then with data that the codec rejects.
TEST_F(TextViewActionsTests, ARegisteredCodecWritesRichTextAndPasteTakesItFirst) {
    ui::RichTextCodecRegistry::registerCodec(std::make_shared<BracketCodec>());
    view->setAllowsEditingTextAttributes(true);
    view->setText(ns::String(u"rich"));
    view->setSelectedRange({0, 4});
    view->cut(nullptr);
    EXPECT_EQ(view->text(), ns::String());
    EXPECT_EQ(ui::Pasteboard::generalPasteboard()->dataForPasteboardType(ui::UTTypeRTF)->asStringView(), "[rich]");
    view->paste(nullptr);
    EXPECT_EQ(view->text(), ns::String(u"rich"));
    // Only the codec adds the underline, so the paste cannot have used the plain text.
    EXPECT_EQ(view->attributedText().attribute_atIndex_effectiveRange(ns::UnderlineStyleAttributeName, 1, nullptr).integerValue(), 1);
    // Bytes the codec cannot read fall back to the plain text.
    ui::Pasteboard::generalPasteboard()->setItems({{{ui::UTTypeRTF, ns::Data::fromString("{broken")}, {ui::UTTypeUTF8PlainText, u"plain"}}});
    // The caret was left behind "rich" by the first paste, so the plain text is added at the end.
    view->paste(nullptr);
    EXPECT_EQ(view->text(), ns::String(u"richplain"));
}

// "bold" covers 6 to 9, so "er" typed at 10 follows a bold character and becomes bold. The "s"
// typed at 5 follows the plain "n" and stays plain, although it is inserted later.
TEST_F(TextViewActionsTests, TypingAttributesComeFromTheCharacterBeforeTheCaret) {
    view->setAllowsEditingTextAttributes(true);
    view->setText(ns::String(u"plain bold"));
    view->setSelectedRange({6, 4});
    view->toggleBoldface(nullptr);
    driver().setCaret(view, 10);
    driver().typeText(view, u"er");
    auto fontAt = [&](ns::Integer i) {
        return view->attributedText().attribute_atIndex_effectiveRange(ns::FontAttributeName, i, nullptr).objectAs<ui::Font>();
    };
    // Index 11 is the "r", the second typed character, so the style has to last beyond the first
    // one.
    EXPECT_TRUE(fontAt(11)->symbolicTraits() & ui::FontDescriptorTraitBold);
    driver().setCaret(view, 5);
    driver().typeText(view, u"s");
    EXPECT_FALSE(fontAt(5)->symbolicTraits() & ui::FontDescriptorTraitBold);
    EXPECT_EQ(view->text(), ns::String(u"plains bolder"));
}

// The exception is caught inside the worker, since one that leaves a thread's function ends the
// process. The join makes raised readable here without an atomic.
TEST_F(TextViewActionsTests, ChangesOffTheMainThreadAreRefused) {
    bool raised = false;
    std::thread worker([&] {
        try {
            view->insertText(u"x");
        } catch (const ns::Exception& e) {
            raised = e.name() == ns::NSInternalInconsistencyException;
        }
    });
    worker.join();
    EXPECT_TRUE(raised);
    // The refusal has to come before any change to the text.
    EXPECT_EQ(view->text(), ns::String());
}

// The paragraphs cover 0 to 3, 4 to 7 and 8 to 12, each newline belonging to the line it ends. A
// bare caret at 5 changes all of the second one, including its newline at 7, and leaves 1 and 9
// alone.
TEST_F(TextViewActionsTests, WritingDirectionChangesWholeParagraphsAndUndoes) {
    view->setAllowsEditingTextAttributes(true);
    view->setText(ns::String(u"one\ntwo\nthree"));
    view->setSelectedRange({5, 0});
    driver().runUntilIdle();
    ASSERT_TRUE(view->canPerformAction_withSender(u"makeTextWritingDirectionRightToLeft:", nullptr));
    view->makeTextWritingDirectionRightToLeft(nullptr);
    auto direction = [&](ns::Integer i) {
        auto style = view->attributedText().attribute_atIndex_effectiveRange(ns::ParagraphStyleAttributeName, i, nullptr).objectAs<ui::ParagraphStyle>();
        // A character without a paragraph style counts as natural, so after the undo it does not
        // matter whether the style is gone or merely reset.
        return style ? style->baseWritingDirection() : ui::WritingDirectionNatural;
    };
    EXPECT_EQ(direction(1), ui::WritingDirectionNatural);
    EXPECT_EQ(direction(4), ui::WritingDirectionRightToLeft);
    EXPECT_EQ(direction(7), ui::WritingDirectionRightToLeft);
    EXPECT_EQ(direction(9), ui::WritingDirectionNatural);
    // The change touches attributes only, so the caret stays where it was.
    EXPECT_EQ(view->selectedRange(), ns::MakeRange(5, 0));
    driver().runUntilIdle();
    view->undoManager()->undo();
    EXPECT_EQ(direction(4), ui::WritingDirectionNatural);
}

}  // namespace
