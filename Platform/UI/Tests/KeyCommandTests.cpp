/*
 * Checks how key presses find their commands: first the matching of one command against a key and
 * its modifiers, then the search along the responder chain. An editor view sits inside a root
 * page, and both offer commands. A press is matched from the first responder upwards, and the page
 * performs the command that wins, with the command itself as sender. The page writes the command's
 * title into a shared list, which the tests compare with the title they expect.
 */
#include "Platform/UI/KeyCommand.hpp"

#include "Platform/Testing/Printers.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/ViewController.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::KeyCommand;
using ui::KeyModifierAlphaShift;
using ui::KeyModifierAlternate;
using ui::KeyModifierCommand;
using ui::KeyModifierControl;
using ui::KeyModifierNumericPad;
using ui::KeyModifierShift;

TEST(KeyCommand, MatchesItsInputWithExactlyTheModifiersHeldDown) {
    auto commandE = KeyCommand::keyCommandWithInput_modifierFlags_action(u"e", KeyModifierCommand, u"find:");
    auto optionCommandE = KeyCommand::keyCommandWithInput_modifierFlags_action(
        u"e", KeyModifierCommand | KeyModifierAlternate, u"replace:");
    // The number-pad flag has two roles. It is ignored for a command that doesn't name it, as with
    // commandE below, but required for one that does, so the main keyboard's return does not match
    // this command.
    auto padEnter = KeyCommand::keyCommandWithInput_modifierFlags_action(u"\r", KeyModifierNumericPad, u"enter:");
    struct Case {
        const char* name;
        // A reference, so the commands above are declared before the table and live as long as it
        // does.
        const std::shared_ptr<KeyCommand>& command;
        const char16_t* input;
        ui::KeyModifierFlags held;
        bool matches;
    };
    const Case cases[] = {
        {"the same key and modifier", commandE, u"e", KeyModifierCommand, true},
        {"caps lock on does not count", commandE, u"e", KeyModifierCommand | KeyModifierAlphaShift, true},
        {"a number-pad key does not count", commandE, u"e", KeyModifierCommand | KeyModifierNumericPad, true},
        {"one more modifier held", commandE, u"e", KeyModifierCommand | KeyModifierAlternate, false},
        {"no modifier held", commandE, u"e", 0, false},
        {"another modifier instead", commandE, u"e", KeyModifierControl, false},
        {"another key", commandE, u"f", KeyModifierCommand, false},
        {"input compares exactly", commandE, u"E", KeyModifierCommand | KeyModifierShift, false},
        {"both modifiers of a two-modifier command", optionCommandE, u"e", KeyModifierCommand | KeyModifierAlternate, true},
        {"one of the two", optionCommandE, u"e", KeyModifierCommand, false},
        {"a command that asks for the number pad", padEnter, u"\r", KeyModifierNumericPad, true},
        {"the main keyboard's return for it", padEnter, u"\r", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command->matchesInput_modifierFlags(c.input, c.held), c.matches);
    }
}

// Titles of the commands that ran, in order. It lives outside the fixture so that Page can write
// to it without knowing the test, and SetUp empties it because it outlasts a single test.
std::vector<std::string> handled;

// The root page offers its own commands and performs the editor's, which the
// editor offers without performing them itself.
class Page : public ui::ViewController {
public:
    // Four actions share one method, since the title of the sender tells the commands apart. The
    // last action is missing from this page's own keyCommands, so it can arrive here only through
    // a command that another responder offers.
    Page() {
        registerAction(u"newPage:", &Page::record);
        registerAction(u"closePage:", &Page::record);
        registerAction(u"showPreviousPage:", &Page::record);
        registerAction(u"editorCommand:", &Page::record);
    }
    std::vector<ui::KeyCommandPtr> keyCommands() const override {
        return {command(u"n", KeyModifierCommand, u"newPage:", u"New"),
                command(u"w", KeyModifierCommand, u"closePage:", u"Close"),
                command(ui::UIKeyInputLeftArrow, KeyModifierCommand, u"showPreviousPage:", u"Previous")};
    }
    // Static, so that Editor can build its commands with it too.
    static ui::KeyCommandPtr command(const ns::String& input, ui::KeyModifierFlags flags, const ns::String& action,
                                     const ns::String& title) {
        return KeyCommand::keyCommandWithInput_modifierFlags_action_discoverabilityTitle(input, flags, action, title);
    }

private:
    // Logs the title of the command that was sent, or "?" if it has none. Another kind of sender
    // logs a fixed text instead, so a wrong sender fails the comparison rather than crashing the
    // test.
    void record(const ns::ObjectPtr& sender) {
        auto command = std::dynamic_pointer_cast<KeyCommand>(sender);
        handled.push_back(command ? command->discoverabilityTitle().value_or(u"?").UTF8String() : "not a key command");
    }
};

class Editor : public ui::View {
public:
    // The editor has to be in a window before becomeFirstResponder can succeed, which is why SetUp
    // adds it to a page that is already shown.
    bool canBecomeFirstResponder() const override { return window() != nullptr; }
    std::vector<ui::KeyCommandPtr> keyCommands() const override {
        // Without this check the editor's commands would not depend on focus; with it the list is
        // empty as soon as the editor resigns.
        if (!isFirstResponder()) return {};
        return {Page::command(u"e", KeyModifierCommand, u"editorCommand:", u"Find"),
                Page::command(u"e", KeyModifierCommand | KeyModifierAlternate, u"editorCommand:", u"Replace"),
                Page::command(u"w", KeyModifierCommand, u"editorCommand:", u"End Editing"),
                // Nobody along the chain performs it, so it is not offered.
                Page::command(u"x", KeyModifierCommand, u"nobodyHandles:", u"Nothing")};
    }
};

// Shows the page as root with the editor inside it, which gives the chain the tests rely on:
// editor first, page above. No test starts with a first responder.
class KeyCommandTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        handled.clear();
        page = std::make_shared<Page>();
        showRoot(page);
        editor = std::make_shared<Editor>();
        page->view()->addSubview(editor);
    }
    // Titles in the order in which the commands are offered, which is also what the tests compare.
    // A command without a title would appear as an empty string.
    std::vector<std::string> availableTitles() const {
        std::vector<std::string> titles;
        for (const auto& command : KeyCommand::availableKeyCommands())
            titles.push_back(command->discoverabilityTitle().value_or(u"").UTF8String());
        return titles;
    }
    std::shared_ptr<Page> page;
    std::shared_ptr<Editor> editor;
};

TEST_F(KeyCommandTest, AKeyPressRunsTheFirstMatchingCommandFromTheFirstResponderUpwards) {
    // Without focus the editor would offer nothing, and Command-W would close the page.
    ASSERT_TRUE(editor->becomeFirstResponder());
    struct Case {
        ns::String input;
        ui::KeyModifierFlags held;
        const char* handledAs;  // the title of the command that ran; nullptr when the press went unused
    };
    const Case cases[] = {
        {u"e", KeyModifierCommand, "Find"},  // the editor's command, performed by the page above it
        {u"e", KeyModifierCommand | KeyModifierAlternate, "Replace"},
        {u"w", KeyModifierCommand, "End Editing"},  // the editor's, before the page's own Command-W
        {u"n", KeyModifierCommand, "New"},
        {ui::UIKeyInputLeftArrow, KeyModifierCommand, "Previous"},
        {u"x", KeyModifierCommand, nullptr},  // offered, but nobody performs it
        {u"e", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.UTF8String());
        handled.clear();
        // The driver's result has to agree with the log: true when a command ran, false when the
        // press went unused.
        EXPECT_EQ(driver().pressKey(c.input, c.held), c.handledAs != nullptr);
        // Comparing the whole list also catches a second command running for the same press.
        // Command-W fits both "End Editing" and "Close", but one entry is expected.
        EXPECT_EQ(handled, c.handledAs ? std::vector<std::string>{c.handledAs} : std::vector<std::string>{});
    }
}

TEST_F(KeyCommandTest, TheOfferedCommandsFollowTheFirstResponder) {
    EXPECT_EQ(availableTitles(), (std::vector<std::string>{"New", "Close", "Previous"}))
        << "without a first responder the key window's root controller offers its own";
    ASSERT_TRUE(editor->becomeFirstResponder());
    // Six titles from seven commands: "Nothing" drops out because no responder performs its
    // action. Both Command-W commands stay in the list, as sharing a key does not remove the later
    // one.
    EXPECT_EQ(availableTitles(), (std::vector<std::string>{"Find", "Replace", "End Editing", "New", "Close", "Previous"}));

    editor->resignFirstResponder();
    // The same key that ended editing while the editor had focus now falls through to the page.
    EXPECT_TRUE(driver().pressKey(u"w", KeyModifierCommand));
    EXPECT_EQ(handled, std::vector<std::string>{"Close"});
}

}  // namespace
