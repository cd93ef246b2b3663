// The typing rules of the editor as a text page puts them: return in list
// items and prefixed lines, capitalising a new item before version 13,
// typing after superscript, the case toggle, dictation and keyboard
// languages.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Editor/TextView/VLNTextViewTypingDelegate.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Device.hpp"

#include <gtest/gtest.h>

namespace {

// Drives the view the way a keyboard does: show() or showListItem() sets up a text and a caret,
// type() inserts at the caret, and the tests compare the resulting text and selection. The fixture
// holds the delegate itself, so it lives through the test and its change counter can be read.
class VLNTextViewTypingRulesTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        view->pEnableSelection = true;
        delegate = std::make_shared<VLNTextViewTypingDelegate>(view);
        view->setDelegate(delegate);
        view->becomeFirstResponder();
    }
    // The standard user defaults are shared between tests. Removing the key, rather than writing
    // true, puts the setting back to unset for whichever test runs next.
    void TearDown() override {
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey(VLN_Settings_AutoPrefix);
        VLNTextViewTest::TearDown();
    }
    // The text is loaded without the markup marker, so "# Head" and "- item" stay literal
    // characters. The caret counts UTF-16 units.
    void show(const char16_t* text, ns::Integer caret) {
        view->setText(ns::String(text));
        view->setSelectedRange({caret, 0});
        runUntilIdle();
    }
    // Turning the paragraph into a list item puts a bullet and a tab before the word. The caret is
    // therefore placed by the new length: "one" becomes five characters and the caret goes to 5.
    void showListItem(const char16_t* word) {
        show(word, 0);
        view->toggleParagraphListStyle_atRange(1, {0, 0});
        view->setSelectedRange({view->text().length(), 0});
        runUntilIdle();
    }
    // The string goes in as one insertion, so type(u"two") is not the same as three key presses.
    void type(const char16_t* text) {
        view->insertText(ns::String(text));
        runUntilIdle();
    }
    std::string text() const { return view->text().UTF8String(); }

    std::shared_ptr<VLNTextViewTypingDelegate> delegate;
};

TEST_F(VLNTextViewTypingRulesTests, ReturnContinuesAndEndsAList) {
    showListItem(u"one");
    type(u"\n");
    EXPECT_EQ(text(), "\u2022\tone\n\u2022\t");
    // 2 + 3 + 1 + 2 = 8: the first bullet and tab, the word, the line break and the new bullet and
    // tab.
    EXPECT_EQ(view->selectedRange(), (ns::Range{8, 0}));
    EXPECT_GT(delegate->changes, 0);
    // Return on the empty item removes it and leaves the list.
    type(u"\n");
    EXPECT_EQ(text(), "\u2022\tone\n");
    type(u"x");
    EXPECT_EQ(text(), "\u2022\tone\nx");
    EXPECT_FALSE(view->isParagraphListStyleAtRange({6, 0}));
    // Each rule's change is one undo step.
    view->undoManager()->undo();
    view->undoManager()->undo();
    EXPECT_EQ(text(), "\u2022\tone\n\u2022\t");
}

TEST_F(VLNTextViewTypingRulesTests, AnEmptyItemBeforeALineBreakEndsTheList) {
    showListItem(u"one");
    type(u"\n");
    type(u"two");
    // Index 8 is just before "two". Return there splits the item and leaves an empty one above it.
    view->setSelectedRange({8, 0});
    runUntilIdle();
    type(u"\n");
    EXPECT_EQ(text(), "\u2022\tone\n\u2022\t\n\u2022\ttwo");
    // Back to the end of the empty item, which now has a line break behind it. The next return
    // removes its bullet and tab but keeps that break, so the caret lands at 6 on a blank line and
    // "two" remains a list item.
    view->setSelectedRange({8, 0});
    runUntilIdle();
    type(u"\n");
    EXPECT_EQ(text(), "\u2022\tone\n\n\u2022\ttwo");
    EXPECT_EQ(view->selectedRange(), (ns::Range{6, 0}));
}

TEST_F(VLNTextViewTypingRulesTests, ReturnRepeatsOrClearsAPrefix) {
    struct Case {
        const char16_t* before;
        ns::Integer caret;
        const char* after;
        ns::Integer caretAfter;
    };
    // The caret decides as much as the text. Return repeats a prefix when something follows it on
    // the line, clears it when it stands alone, and breaks plainly when the caret is before it. In
    // the first row the result is 6 + 1 + 2 = 9; the check box is two units, so its row ends at 7
    // + 1 + 3 = 11.
    const std::vector<Case> cases = {
        {u"- item", 6, "- item\n- ", 9},                 // a hyphen and a space repeat
        {u"- item\nmore", 6, "- item\n- \nmore", 9},     // also mid-text
        {u"- item\n- ", 9, "- item\n", 7},               // the prefix alone is cleared
        {u"- \nnext", 2, "\nnext", 0},                   // ... keeping the line break
        {u"x\n-", 3, "x\n-\n", 4},                       // a hyphen without a blank: a plain return
        {u"- a", 0, "\n- a", 1},                         // at the line's start: plain
        {u"x\n- a", 2, "x\n\n- a", 3},                   // at a later line's start too
        {u"\t\tx", 3, "\t\tx\n\t\t", 6},                 // indentation repeats
        {u"# Head", 6, "# Head\n# ", 9},                 // a heading mark repeats
        {u"\u2611\uFE0F done", 7, "\u2611\uFE0F done\n\u2611\uFE0F ", 11},  // a check box
        {u"abc", 3, "abc\n", 4},                         // no prefix
    };
    for (const auto& c : cases) {
        show(c.before, c.caret);
        type(u"\n");
        EXPECT_EQ(text(), std::string(c.after)) << ns::String(c.before).UTF8String();
        EXPECT_EQ(view->selectedRange().location, c.caretAfter) << ns::String(c.before).UTF8String();
    }
}

TEST_F(VLNTextViewTypingRulesTests, TheAutoPrefixSettingSwitchesPrefixesOff) {
    // TearDown() removes this value again, also when an expectation fails.
    ns::UserDefaults::standardUserDefaults()->setBool_forKey(false, VLN_Settings_AutoPrefix);
    for (const char16_t* line : {u"\t\tx", u"- item"}) {
        show(line, ns::String(line).length());
        type(u"\n");
        EXPECT_EQ(text(), ns::String(line).stringByAppendingString(u"\n").UTF8String());
    }
}

// Before version 13 the first letter of a new item is capitalised.
TEST_F(VLNTextViewTypingRulesTests, NewItemsAreCapitalisedBeforeVersion13Only) {
    struct Case {
        const char16_t* version;
        const char* after;
    };
    for (const auto& c : std::vector<Case>{{u"12.4", "\u2022\tone\n\u2022\tTwo"}, {u"13.0", "\u2022\tone\n\u2022\ttwo"}}) {
        auto profile = ui::DeviceProfile::phone();
        profile.systemVersion = c.version;
        // The system version has to be in place before the item is made and typed into.
        useProfile(profile);
        showListItem(u"one");
        type(u"\n");
        // The word arrives in two insertions, so the test also shows that just the first one is
        // capitalised and "wo" is left as typed.
        type(u"t");
        type(u"wo");
        EXPECT_EQ(text(), std::string(c.after)) << ns::String(c.version).UTF8String();
    }
    // A selection change in between takes the capital back.
    auto profile = ui::DeviceProfile::phone();
    profile.systemVersion = u"12.4";
    useProfile(profile);
    show(u"- a", 3);
    type(u"\n");
    // The caret leaves and returns to the same place, the end of the new item. Its position is as
    // before, so the move alone must cancel the pending capital.
    view->setSelectedRange({0, 0});
    view->setSelectedRange({view->text().length(), 0});
    type(u"b");
    EXPECT_EQ(text(), "- a\n- b");
}

TEST_F(VLNTextViewTypingRulesTests, TypingAfterSuperscriptStaysSuperscript) {
    show(u"mc2", 3);
    view->setSuperscript_atRange(1, {2, 1});
    view->setSelectedRange({3, 0});
    runUntilIdle();
    // The caret follows the raised "2", so the new character at index 3 takes both the script
    // attribute and the reduced font size.
    type(u"3");
    EXPECT_EQ(view->textStorage()->attribute_atIndex_effectiveRange(ns::SuperscriptAttributeName, 3, nullptr).integerValue(), 1);
    EXPECT_LT(view->getFontAtPosition(3)->pointSize(), view->getBaseFont()->pointSize());
}

TEST_F(VLNTextViewTypingRulesTests, CaseToggleCycles) {
    struct Case {
        const char16_t* start;
        std::vector<const char*> steps;
    };
    // The text alone does not settle the next step: "word" becomes "Word" in the first row but
    // "WORD" in the second, where it was itself the result of a toggle. For a single letter the
    // capitalised and upper-case forms are the same, so that row alternates between two.
    const std::vector<Case> cases = {
        {u"word", {"Word", "WORD", "word", "Word"}},
        {u"Word", {"word", "WORD", "Word"}},
        {u"WoRd", {"word", "Word", "WORD"}},
        {u"a", {"A", "a", "A"}},
        {u"hello-world", {"Hello-world"}},  // capitalised after white space only
        {u"it's", {"It's"}},
        {u"o'neill", {"O'neill"}},
        {u"42", {"42"}},
    };
    for (const auto& c : cases) {
        show(c.start, 0);
        // The view remembers its last toggle between calls. Without this reset a row would go on
        // from the cycle of the row before.
        view->pLastCaseToggle = u"";
        const ns::Integer length = view->text().length();
        for (const char* expected : c.steps) {
            view->toggleCaseAtRange({0, length});
            EXPECT_EQ(text(), std::string(expected)) << ns::String(c.start).UTF8String();
        }
    }
}

TEST_F(VLNTextViewTypingRulesTests, DictationReplacesTheSelection) {
    show(u"say X now", 4);
    view->setSelectedRange({4, 1});
    // Both phrases are joined in place of the "X": 4 + 5 + 6 = 15 for the caret.
    view->insertDictationResult({{u"hello"}, {u" there"}});
    EXPECT_EQ(text(), "say hello there now");
    EXPECT_EQ(view->selectedRange(), (ns::Range{15, 0}));
    // An empty result must not delete or record anything. The single undo below then has to take
    // back both phrases at once and restore the "X".
    view->insertDictationResult({});
    EXPECT_EQ(text(), "say hello there now");
    view->undoManager()->undo();
    EXPECT_EQ(text(), "say X now");
}

TEST_F(VLNTextViewTypingRulesTests, KeyboardLanguages) {
    useProfile(ui::DeviceProfile::tablet());  // en-US and de-DE
    // A question may name the language alone or language and region joined by an underscore. The
    // hyphenated form is refused, and a known language with another region, such as de_AT, does
    // not fall back to the language.
    for (const char16_t* yes : {u"en", u"en_US", u"de_DE", u"de"}) EXPECT_TRUE(VLNTextView::hasKeyboardLanguage(yes));
    for (const char16_t* no : {u"fr", u"en-US", u"de_AT", u""}) EXPECT_FALSE(VLNTextView::hasKeyboardLanguage(no));
}

}  // namespace
