// The editor's edit menu and keys: the prediction menu's twenty slots hide
// the standard commands while it shows; writing direction never shows;
// bold, italic and underline take the word at the caret; the seven Command
// keys exist only while the editor is first responder under the main screen.
#include "Editor/Testing/VLNTextViewTest.hpp"

#include "Platform/Text/Font.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/MenuController.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Asks the text view which commands it offers, runs them by action name or by key, and checks the
// styles, the selection and the calls that the fakes recorded. The tests start from "hello world"
// with "hello" selected. Two pieces of state decide what is offered: pCustomMenuTarget switches
// the menu between the standard and the prediction commands, and the key commands depend on the
// first responder and on a flag in the fake app shell.
class VLNTextViewEditMenuTests : public VLNTextViewTest {
protected:
    void SetUp() override {
        VLNTextViewTest::SetUp();
        view->pEnableSelection = true;
        view->setText(ns::String(u"hello world"));
        view->setSelectedRange({0, 5});
    }
    bool offers(const ns::String& action) {
        // The shared menu controller is passed as sender, so the view answers as it would for the
        // edit menu.
        return view->canPerformAction_withSender(action, ui::MenuController::sharedMenuController());
    }
    bool boldAt(ns::Integer index) { return view->getFontAtPosition(index)->symbolicTraits() & ui::FontDescriptorTraitBold; }
    static std::vector<std::string> titles(const std::vector<ui::KeyCommandPtr>& commands) {
        std::vector<std::string> out;
        // Commands without a title are left out, so an empty result does not mean that there are
        // no key commands at all.
        for (const auto& command : commands)
            if (command->discoverabilityTitle()) out.push_back(command->discoverabilityTitle()->UTF8String());
        return out;
    }
};

TEST_F(VLNTextViewEditMenuTests, ThePredictionMenuHidesTheStandardCommands) {
    struct Case {
        const char16_t* action;
        bool standard;    // offered by the standard menu
        bool prediction;  // offered while the prediction menu shows
    };
    // Slots 0 and 19 are the two ends of the prediction range and are offered in both states.
    // While "hello" is selected, "select:" is not offered even by the standard menu.
    const std::vector<Case> cases = {
        {u"copy:", true, false},
        {u"select:", false, false},
        {u"selectAll:", true, false},
        {u"doPredictionMenuAction_0:", true, true},
        {u"doPredictionMenuAction_19:", true, true},
        {u"makeTextWritingDirectionLeftToRight:", false, false},
        {u"makeTextWritingDirectionRightToLeft:", false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(offers(c.action), c.standard) << ns::String(c.action).UTF8String();
    // Nothing but the target changes between the two rounds, so each difference in the answers
    // comes from it.
    view->pCustomMenuTarget = fakes.dictionary->menu;
    for (const auto& c : cases) EXPECT_EQ(offers(c.action), c.prediction) << ns::String(c.action).UTF8String();
    // Another custom target offers nothing of the editor's.
    view->pCustomMenuTarget = std::make_shared<ns::Object>();
    // The slots disappear as well, so it matters which object is the target, not just that one is
    // set.
    EXPECT_FALSE(offers(u"doPredictionMenuAction_0:"));
    view->pCustomMenuTarget = nullptr;
    EXPECT_TRUE(offers(u"copy:"));
}

TEST_F(VLNTextViewEditMenuTests, SlotsAndSelectionCommandsReachThePredictionMenu) {
    ASSERT_TRUE(view->performAction(u"doPredictionMenuAction_7:", nullptr));
    // The slots are numbered from 0, so 19 is the last one and 20 must be turned down.
    EXPECT_FALSE(view->performAction(u"doPredictionMenuAction_20:", nullptr));
    // A caret inside "hello" gives select() a word to take; selectAll() then widens the selection
    // to all 11 characters.
    view->setSelectedRange({3, 0});
    view->select(nullptr);
    view->selectAll(nullptr);
    EXPECT_EQ(view->selectedRange(), (ns::Range{0, 11}));
    const auto& calls = fakes.dictionary->calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "doPredictionMenuActionWithIndex:7"), calls.end());
    // One call from select() and one from selectAll(): each tells the prediction menu that the
    // selection changed.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setNaturalMenuChangedSelection"), 2);
}

TEST_F(VLNTextViewEditMenuTests, StyleCommandsTakeTheWordAtTheCaret) {
    struct Case {
        const char16_t* action;
        std::function<bool(VLNTextView&)> styled;  // of "world"
    };
    const std::vector<Case> cases = {
        {u"toggleBoldface:", [this](VLNTextView&) { return boldAt(7); }},
        {u"toggleItalics:", [](VLNTextView& v) { return (v.getFontAtPosition(7)->symbolicTraits() & ui::FontDescriptorTraitItalic) != 0; }},
        {u"toggleUnderline:", [](VLNTextView& v) {
             return v.textStorage()->attribute_atIndex_effectiveRange(ns::UnderlineStyleAttributeName, 7, nullptr).integerValue() != 0;
         }},
    };
    for (const auto& c : cases) {
        // Sets the text anew for each command, so that every one starts on unstyled text.
        view->setText(ns::String(u"hello world"));
        // "world" covers positions 6 to 10, so the caret at 8 is inside it. The checks look at 7,
        // and the caret has to be back at 8 afterwards even though the whole word was styled.
        view->setSelectedRange({8, 0});
        // Emptied after the setup, so that the comparison below sees just the calls made by the
        // command.
        fakes.accessory->calls.clear();
        ASSERT_TRUE(view->performAction(c.action, ui::MenuController::sharedMenuController()));
        EXPECT_TRUE(c.styled(*view)) << ns::String(c.action).UTF8String();
        EXPECT_EQ(view->selectedRange(), (ns::Range{8, 0}));
        EXPECT_EQ(fakes.accessory->calls, (std::vector<std::string>{"updateROI"}));
    }
    EXPECT_FALSE(boldAt(2));
    // No word anywhere: the typing style changes instead.
    view->setText(ns::String(u"    "));
    view->setSelectedRange({2, 0});
    view->toggleBoldface(nullptr);
    EXPECT_EQ(view->text().UTF8String(), std::string("    "));
    const auto typing = NSAttributedString_NYXAdditions::fontAttribute(view->typingAttributes());
    // The font is dereferenced next, so a missing one must end the test here.
    ASSERT_NE(typing, nullptr);
    EXPECT_TRUE(typing->symbolicTraits() & ui::FontDescriptorTraitBold);
}

TEST_F(VLNTextViewEditMenuTests, CommandBIAndUStyleTheSelectionAndOneUndoTakesEachBack) {
    const struct {
        const char16_t* key;
        std::function<bool(VLNTextView&)> styled;  // of "hello"
    } cases[] = {
        {u"b", [this](VLNTextView&) { return boldAt(2); }},
        {u"i", [](VLNTextView& v) { return (v.getFontAtPosition(2)->symbolicTraits() & ui::FontDescriptorTraitItalic) != 0; }},
        {u"u", [](VLNTextView& v) {
             return v.textStorage()->attribute_atIndex_effectiveRange(ns::UnderlineStyleAttributeName, 2, nullptr).integerValue() != 0;
         }},
    };
    // The key presses below need the view as first responder.
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const auto& c : cases) {
        SCOPED_TRACE(ns::String(c.key).UTF8String());
        view->setSelectedRange({0, 5});
        ASSERT_TRUE(driver().pressKey(c.key, ui::KeyModifierCommand));
        EXPECT_TRUE(c.styled(*view));
        EXPECT_EQ(view->selectedRange(), (ns::Range{0, 5}));
        // A single undo must remove the whole style change. It also leaves the text unstyled for
        // the next key.
        ASSERT_TRUE(driver().pressKey(u"z", ui::KeyModifierCommand));
        EXPECT_FALSE(c.styled(*view));
        EXPECT_EQ(view->text(), ns::String(u"hello world"));
    }
}

TEST_F(VLNTextViewEditMenuTests, CommandKeysOnlyWhileFirstResponderUnderTheMainScreen) {
    // Compared as a whole list, so the order of the commands counts as well as their titles.
    const std::vector<std::string> seven = {"Dictionary",         "Use selection for search", "Use selection for replace",
                                            "Search and replace", "Find next",                "Replace and find next",
                                            "Hide keyboard"};
    fakes.appShell->rootViewController = true;
    // The flag alone is not enough: without first responder status the list is completely empty.
    EXPECT_TRUE(view->keyCommands().empty());
    ASSERT_TRUE(view->becomeFirstResponder());
    const auto commands = view->keyCommands();
    EXPECT_EQ(titles(commands), seven);
    // Looks the command up by its key and modifier, so the check ties Command-E to its title and
    // action and not to a place in the list.
    const auto find = std::find_if(commands.begin(), commands.end(), [](const ui::KeyCommandPtr& command) {
        return command->matchesInput_modifierFlags(u"e", ui::KeyModifierCommand);
    });
    ASSERT_NE(find, commands.end());
    EXPECT_EQ((*find)->discoverabilityTitle()->UTF8String(), std::string("Use selection for search"));
    EXPECT_EQ((*find)->action().UTF8String(), std::string("keyCommandTextViewExec:"));
    fakes.appShell->rootViewController = false;
    // The view is still first responder here, so the cleared flag alone makes the titled commands
    // disappear.
    EXPECT_TRUE(titles(view->keyCommands()).empty());
}

}  // namespace
