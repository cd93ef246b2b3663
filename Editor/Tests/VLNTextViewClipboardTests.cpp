// The editor's clipboard: copy, cut and copy-all carry the markup under the
// private type; paste prefers it, skips what is not UTF-8, refuses what is
// too large, and falls back to plain text.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Pasteboard.hpp"

#include <gtest/gtest.h>

namespace {

// Runs the text view's copy, cut and paste against the general pasteboard and checks the plain
// text, the markup and the pasteboard's items afterwards. show() loads markup and places the
// selection; the pasteboard is then filled by the view's own commands, by offer() with raw bytes,
// or by an item built in the test. markup() and markupItem() read the outcome back from the view
// and from the pasteboard. The pasteboard is state shared by the whole process, so SetUp empties
// it before each test.
class VLNTextViewClipboardTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        view->pEnableSelection = true;
        board()->setItems({});
    }
    static ui::PasteboardPtr board() { return ui::Pasteboard::generalPasteboard(); }
    void show(const char16_t* markup, ns::Range selection) {
        view->setText(ns::String(markup).stringByAppendingString(cMarkdownMarker));
        // The range counts characters of the displayed text, not of the markup: for "Hello
        // **world**" the range {6, 5} covers "world", because the asterisks are no longer there.
        view->setSelectedRange(selection);
    }
    std::string markup() {
        const std::string all = view->getZVMarkdown().UTF8String();
        // Both sizes are UTF-8 byte counts. The marker is cut off without a check, so this relies
        // on getZVMarkdown() ending with it.
        return all.substr(0, all.size() - cMarkdownMarker.UTF8String().size());
    }
    // The private item's value, or "" when there is none.
    static std::string markupItem() {
        // The first item with data under the private type wins; items without that type, or whose
        // value is not data, are passed over.
        for (const auto& item : board()->items()) {
            const ns::Id value = item.objectForKey(VLNTextView::cMarkdownPasteboardType);
            if (const auto* data = value.data()) return std::string(data->asStringView());
        }
        return "";
    }
    // Each value becomes an item of its own with the private type alone. With no plain string
    // beside it, text that arrives in the view can only have come from the markup. The values are
    // raw bytes so that invalid UTF-8 can be offered too.
    static void offer(std::vector<ns::Data> values) {
        std::vector<ui::PasteboardItem> items;
        for (auto& value : values) {
            ui::PasteboardItem item;
            item.setObject_forKey(value, VLNTextView::cMarkdownPasteboardType);
            items.push_back(item);
        }
        board()->setItems(items);
    }
};

TEST_F(VLNTextViewClipboardTests, CopiedBoldPastesBold) {
    show(u"Hello **world**", {6, 5});
    view->copy(nullptr);
    EXPECT_EQ(board()->string()->UTF8String(), std::string("world"));
    EXPECT_EQ(markupItem(), "**world**");
    view->setSelectedRange({0, 0});
    view->paste(nullptr);
    EXPECT_EQ(markup(), "**world**Hello **world**");
    // The caret lands behind the five visible characters of "world", not behind the nine
    // characters of its markup.
    EXPECT_EQ(view->selectedRange(), (ns::Range{5, 0}));
    // One undo step takes the paste back.
    view->undoManager()->undo();
    EXPECT_EQ(markup(), "Hello **world**");
}

TEST_F(VLNTextViewClipboardTests, AnEmptySelectionAddsNoMarkup) {
    show(u"Hello", {2, 0});
    board()->setString(u"before");
    view->copy(nullptr);
    EXPECT_EQ(board()->numberOfItems(), 1);
    EXPECT_FALSE(VLNTextView::hasMarkdownPasteboard());
    // No range is passed, so the selection counts, and it is empty. Even with clearing asked for,
    // the earlier string has to survive: nothing to copy means nothing is cleared.
    view->copyMarkdownToPasteboard_clearPasteboard(std::nullopt, true);
    EXPECT_EQ(board()->string()->UTF8String(), std::string("before"));
}

TEST_F(VLNTextViewClipboardTests, CutAndCopyAllCarryTheMarkup) {
    show(u"one *two* three", {4, 3});
    view->cut(nullptr);
    // Only the three selected characters go, so the spaces on both sides stay and the text has two
    // in a row.
    EXPECT_EQ(view->getPlainText().UTF8String(), std::string("one  three"));
    EXPECT_EQ(markupItem(), "*two*");
    // The markup is an item of its own next to the plain text, hence two.
    EXPECT_EQ(board()->numberOfItems(), 2);
    // Copies the whole text although the cut left no selection. The styled word is gone by now, so
    // markup and plain text are the same.
    view->copyAll();
    EXPECT_EQ(board()->string()->UTF8String(), std::string("one  three"));
    EXPECT_EQ(markupItem(), "one  three");
    EXPECT_TRUE(VLNTextView::hasMarkdownPasteboard());
    // Clearing leaves the markup item alone on the pasteboard.
    view->setSelectedRange({0, 3});
    view->copyMarkdownToPasteboard_clearPasteboard(std::nullopt, true);
    EXPECT_EQ(board()->numberOfItems(), 1);
    EXPECT_EQ(markupItem(), "one");
}

// A pasted heading starts its own line, unless the caret is at a line start.
TEST_F(VLNTextViewClipboardTests, HeadingMarkupStartsALine) {
    struct Case {
        ns::Integer caret;
        const char* text;
    };
    // In "abc def" the caret at 4 is in mid-line, so a line break goes in before "Title"; at 0
    // none is needed; at 7, the end of the line, it is needed again. No break is added behind the
    // heading, which is why "def" follows "Title" directly.
    for (const auto& c : std::vector<Case>{{4, "abc \nTitledef"}, {0, "Titleabc def"}, {7, "abc def\nTitle"}}) {
        show(u"abc def", {c.caret, 0});
        offer({ns::Data::fromString("# Title")});
        // Called directly instead of through paste() so that its result can be checked: true when
        // markup was inserted.
        EXPECT_TRUE(view->pasteMarkdownFromPasteboard());
        EXPECT_EQ(view->getPlainText().UTF8String(), std::string(c.text)) << c.caret;
    }
}

// Markup another app left alone on the pasteboard is offered for pasting.
TEST_F(VLNTextViewClipboardTests, MarkupAloneIsOfferedForPasting) {
    show(u"x", {1, 0});
    // SetUp emptied the pasteboard and show() puts nothing on it, so there is nothing to paste
    // yet.
    EXPECT_FALSE(view->canPerformAction_withSender(u"paste:", nullptr));
    offer({ns::Data::fromString("*it*")});
    EXPECT_TRUE(view->canPerformAction_withSender(u"paste:", nullptr));
    view->paste(nullptr);
    EXPECT_EQ(markup(), "x*it*");
}

TEST_F(VLNTextViewClipboardTests, PastedMarkupIsCheckedBeforeItIsRead) {
    // Bytes that are not UTF-8 are skipped for the next item.
    show(u"", {0, 0});
    // The bytes FF and FE never occur in UTF-8, so the whole first value is dropped, including its
    // readable "**bad**".
    offer({ns::Data::fromString("\xff\xfe**bad**"), ns::Data::fromString("**good**")});
    view->paste(nullptr);
    EXPECT_EQ(markup(), "**good**");

    // Only bad bytes: the plain paste runs; without any string it inserts
    // nothing and leaves an empty string on the pasteboard.
    show(u"x", {1, 0});
    // C3 opens a two-byte sequence and needs a byte from 80 to BF behind it; 28 is a plain
    // bracket, so the value is invalid.
    offer({ns::Data::fromString("\xc3\x28")});
    view->paste(nullptr);
    EXPECT_EQ(view->getPlainText().UTF8String(), std::string("x"));
    EXPECT_EQ(board()->string()->UTF8String(), std::string(""));

    // Thousands of markers that never close stay text, and nothing hangs.
    std::string open;
    // Nine characters, 1500 times, make 13500. All are ASCII, so the byte count of the string can
    // be compared with the character count of the text below.
    for (int i = 0; i < 1500; ++i) open += "{#{_{sub#";
    show(u"", {0, 0});
    offer({ns::Data::fromString(open)});
    view->paste(nullptr);
    EXPECT_EQ(view->getPlainText().length(), static_cast<ns::Integer>(open.size()));
}

TEST_F(VLNTextViewClipboardTests, APasteLargerThanTheEditorTakesIsRefused) {
    std::vector<std::string> lines;
    // The sink writes into the local vector by reference, so it must be removed before the test
    // returns. That happens right after the paste, ahead of the ASSERT, which could leave the test
    // early.
    const int token = ns::LogStore::addSink([&](const ns::LogRecord& record) { lines.push_back(record.message.UTF8String()); });
    show(u"kept", {4, 0});
    ui::PasteboardItem item;
    // One byte over the limit is enough to be refused.
    item.setObject_forKey(ns::Data::fromString(std::string(VLNTextView::cLargestPaste + 1, 'a')), VLNTextView::cMarkdownPasteboardType);
    // A usable plain string lies in the same item. The text still has to stay "kept", so a refusal
    // ends the paste instead of falling back to the string.
    item.setObject_forKey(ns::String(u"plain"), ui::UTTypeUTF8PlainText);
    board()->setItems({item});
    view->paste(nullptr);
    ns::LogStore::removeSink(token);
    EXPECT_EQ(view->getPlainText().UTF8String(), std::string("kept"));
    // Stops here when nothing was logged, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Paste refused"), std::string::npos);
}

TEST_F(VLNTextViewClipboardTests, PlainPasteDropsTheRichForms) {
    show(u"ab", {1, 0});
    ui::PasteboardItem item;
    item.setObject_forKey(ns::String(u"-plain-"), ui::UTTypeUTF8PlainText);
    item.setObject_forKey(ns::Data::fromString("{\\rtf1 {\\b rich}}"), ui::UTTypeRTF);
    board()->setItems({item});
    view->paste(nullptr);
    EXPECT_EQ(view->getPlainText().UTF8String(), std::string("a-plain-b"));
    // The paste changes the pasteboard as well: afterwards the item's RTF form is gone and the
    // plain type is the only one left.
    EXPECT_EQ(board()->pasteboardTypes(), (std::vector<ns::String>{ui::UTTypeUTF8PlainText}));
}

TEST_F(VLNTextViewClipboardTests, DebugLogListsItemsAndShortensTheString) {
    std::vector<std::string> lines;
    const int token = ns::LogStore::addSink([&](const ns::LogRecord& record) { lines.push_back(record.message.UTF8String()); });
    board()->setString(u"line one\nline two is long enough to be cut");
    VLNTextView::debugPasteboardContent(u"test");
    ns::LogStore::removeSink(token);
    // The lines are indexed below, so a different count has to end the test first.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "DEBUG START 'test'");
    EXPECT_EQ(lines[1], "#0 ID: public.utf8-plain-text");
    // The line break is shown as a bullet, which keeps the entry on one line, and the text stops
    // after 30 characters: 8 for "line one", 1 for the bullet and 21 of the second line.
    EXPECT_EQ(lines[2], "String content: line one\u2022line two is long enou");
    EXPECT_EQ(lines[3], "DEBUG END 'test'");
}

}  // namespace
