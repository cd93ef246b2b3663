// The library's ready-made alerts and the name prompt, read and answered as a user would.
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/UI/DXTextInputAlertView.hpp"
#include "Dockra/UI/NYXAlertView+DXAdditions_Messages.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/TextField.hpp"

#include <functional>

namespace browser_testing {
namespace {

using namespace NYXAlertView_DXAdditions;

// The helpers are public because the lambdas of the case table reach them through a reference to
// this class, where a derived test could not use protected members.
class DXBrowserAlertsTests : public BrowserTest {
public:
    ns::ErrorPtr error() { return NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, u"disk on fire"); }
    NYXAlertCompletion record() {
        // Only the index is kept, so alerts that share this list are told apart by the order of
        // their answers and not by title.
        return [this](ns::Object&, ns::Integer index) { calls.push_back(index); };
    }
    std::vector<ns::Integer> calls;
};

TEST_F(DXBrowserAlertsTests, EveryAlertHasItsTitleMessageAndButtons) {
    struct Case {
        const char* name;
        std::function<void(DXBrowserAlertsTests&)> show;
        std::string line;
    };
    // Each expected line has the form that alertLine() builds, and a missing part leaves its place
    // empty. The busy alert with a message uses that text as its title, hence "Uploading||Cancel",
    // while the "already exists" alerts have no title and begin with the bar.
    const std::vector<Case> cases = {
        {"listing", [](auto& t) { showFolderListingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|The folder could not be listed.|OK,Error Details"},
        {"listing without error", [](auto&) { showFolderListingErrorAlertWithCompletion_andError(nullptr, nullptr); },
         "Error|The folder could not be listed.|OK"},
        {"creating", [](auto& t) { showFolderCreatingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|The folder could not be created.|OK,Error Details"},
        {"folder renaming", [](auto& t) { showFolderRenamingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|The folder could not be renamed.|OK,Error Details"},
        {"folder deleting", [](auto& t) { showFolderDeletingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|The folder could not be deleted.|OK,Error Details"},
        {"file renaming", [](auto& t) { showFileRenamingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|The file could not be renamed.|OK,Error Details"},
        {"file deleting", [](auto& t) { showFileDeletingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|The file could not be deleted.|OK,Error Details"},
        {"copying", [](auto& t) { showCopyingFilesErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|The files could not be copied.|OK,Error Details"},
        {"moving", [](auto& t) { showMovingFilesErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|The files could not be moved.|OK,Error Details"},
        {"authorizing error", [](auto& t) { showAuthorizingStorageErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|Signing in failed.|OK,Error Details"},
        {"message key", [](auto& t) { showErrorAlertWithLocalizedMessageKey_andCompletion_andError(u"DX_Alert_Message_FolderDoesNotExist", nullptr, t.error()); },
         "Error|The folder no longer exists.|OK,Error Details"},
        {"not supported ignores the error", [](auto& t) { showOperationNotSupportedErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "Error|This storage cannot do that.|OK"},
        {"authorizing", [](auto&) { showAuthorizingStorageAlertWithCompletion(nullptr); }, "Signing In…||OK"},
        {"busy with title", [](auto&) { showBusyAlertWithTitle_message_andCompletion(u"Working", u"a.txt", nullptr); },
         "Working|a.txt|Cancel"},
        {"busy with message", [](auto&) { showBusyAlertWithMessage_andCompletion(u"Uploading", nullptr); }, "Uploading||Cancel"},
        {"busy with key", [](auto&) { showBusyAlertWithLocalizedMessageKey_andCompletion(u"DX_SavingFile", nullptr); }, "Saving File||Cancel"},
        {"file exists", [](auto&) { showFileWithName_alreadyExistAlertWithCompletion(u"a.txt", nullptr); },
         "|A file named “a.txt” already exists.|OK"},
        {"folder exists", [](auto&) { showFolderWithName_alreadyExistAlertWithCompletion(u"Notes", nullptr); },
         "|A folder named “Notes” already exists.|OK"},
        {"moving file", [](auto&) { showMovingFileAlertWithFileName_andCompletion(u"b.txt", nullptr); }, "Moving File|b.txt|Cancel"},
        {"empty name", [](auto&) { showNameIsEmptyMessageWithCompletion(nullptr); }, "Invalid Name|The name must not be empty.|OK"},
        {"prefix", [](auto&) { showNameHasInvalidPrefixAlertWithCompletion(nullptr); },
         "Invalid Name|A name must not begin with a dot.|OK"},
        {"characters", [](auto&) { showNameContainsIllegalCharactersAlertWithCompletion(nullptr); },
         "Invalid Name|A name must not contain “/” or “\\”.|OK"},
    };
    for (const auto& c : cases) {
        c.show(*this);
        EXPECT_EQ(alertLine(), c.line) << c.name;
        // No row passes a completion, so this tap also checks that an alert can be answered
        // without one. Button 0 is the first button in each row, be it OK or Cancel.
        answerAlert(0);
        // An alert left open here would be the one that the next row reads.
        EXPECT_EQ(alertLine(), "") << c.name;
    }
}

TEST_F(DXBrowserAlertsTests, ErrorInformationShowsTheDescriptionAndReportsIndexZero) {
    showFileDeletingErrorAlertWithCompletion_andError(record(), error());
    // Only OK stands before it, so Error Details has index 1 in this alert.
    answerAlert(1);
    EXPECT_EQ(alertLine(), "Error Details|disk on fire|OK");
    // Opening the details is not yet an answer. The block runs when the second alert is closed,
    // and it gets that alert's index 0, not the 1 tapped before.
    EXPECT_TRUE(calls.empty());
    answerAlert(0);
    EXPECT_EQ(calls, std::vector<ns::Integer>{0});

    // With two other buttons the information button is index 3; the first other is 1 and shows nothing more.
    calls.clear();
    // No cancel title is given, yet a first button is still added at index 0. One and Two follow
    // at 1 and 2, which puts the information button at 3.
    showCustomAlertWithTitle_andMessage_andCancelButton_andOtherButtons_andError_andCompletionCallback(
        u"T", u"M", std::nullopt, {u"One", u"Two"}, error(), record());
    EXPECT_EQ(driver().topAlert()->buttonTitles.size(), 4u);
    EXPECT_EQ(driver().topAlert()->buttonTitles[3], ns::String(u"Error Details"));
    // An ordinary choice goes straight to the block with its own index, even though an error was
    // passed.
    answerAlert(1);
    EXPECT_EQ(calls, std::vector<ns::Integer>{1});
    EXPECT_EQ(alertLine(), "");
}

TEST_F(DXBrowserAlertsTests, BusyAlertCompletesOnlyWhenTheUserCancels) {
    auto alert = showBusyAlertWithLocalizedMessageKey_andCompletion(u"DX_SavingFile", record());
    alert->dismissAnimated(false);
    runUntilIdle();
    EXPECT_TRUE(calls.empty());
    // The first alert has left the list empty, so the single 0 expected below can only come from
    // this Cancel tap.
    showBusyAlertWithMessage_andCompletion(u"Busy", record());
    answerAlert(0);
    EXPECT_EQ(calls, std::vector<ns::Integer>{0});
}

// Adds the name prompt to the alert helpers, because a refused name brings up one of the
// ready-made alerts before the prompt returns. Each run of the prompt's block becomes one entry,
// such as "a/b:no" or " :yes".
class DXNamePromptTests : public DXBrowserAlertsTests {
protected:
    // The initial text is there to be replaced: if a refused prompt came back with "draft" instead
    // of the typed text, promptText() would show it.
    void prompt(const char* initial = "draft") {
        DXTextInputAlertView::showWithTitle_andMessage_andCancelText_andConfirmText_andInitialText_andBlock(
            ns::String(u"Name"), std::nullopt, ns::String(u"Cancel"), ns::String(u"OK"), ns::String(initial),
            [this](const ns::String& text, bool confirmed) { results.push_back(text.UTF8String() + (confirmed ? ":yes" : ":no")); });
    }
    std::vector<std::string> results;
};

TEST_F(DXNamePromptTests, RefusesUnusableNamesAndShowsThePromptAgainWithTheText) {
    struct Case {
        const char* text;
        const char* refusal;  // the refusal's message key, or "" when accepted
    };
    // The rows also fix the limits of the rules. Only a leading dot is refused, a trailing one is
    // fine, and blanks are neither trimmed nor taken for an empty name, so " spaced " reaches the
    // block with both its blanks.
    const std::vector<Case> cases = {
        {"", "The name must not be empty."},
        {".", "A name must not begin with a dot."},
        {"..", "A name must not begin with a dot."},
        {".hidden", "A name must not begin with a dot."},
        {"./a", "A name must not begin with a dot."},  // the prefix wins over the characters
        {"a/b", "A name must not contain “/” or “\\”."},
        {"a\\b", "A name must not contain “/” or “\\”."},
        {" ", ""},
        {"ends with a dot.", ""},
        {" spaced ", ""},
    };
    for (const auto& c : cases) {
        results.clear();
        prompt();
        answerPrompt(c.text);
        // An accepted row has an empty refusal, whose first character is the terminating zero.
        if (*c.refusal) {
            EXPECT_EQ(alertLine(), std::string("Invalid Name|") + c.refusal + "|OK") << c.text;
            EXPECT_TRUE(results.empty()) << c.text;
            // Closing the refusal is what brings the prompt back, so the text can only be read
            // after this tap.
            answerAlert(0);
            EXPECT_EQ(promptText(), c.text) << "the prompt comes back with the refused text";
            answerAlert(0);  // cancel: the block runs once, with the text and NO
            EXPECT_EQ(results, std::vector<std::string>{std::string(c.text) + ":no"}) << c.text;
        } else {
            // An accepted name reaches the block at once, with no alert in between.
            EXPECT_EQ(results, std::vector<std::string>{std::string(c.text) + ":yes"}) << c.text;
        }
        EXPECT_EQ(alertLine(), "") << c.text;
    }
}

TEST_F(DXNamePromptTests, KeepsItsButtonTitlesPostsNoAlertNotificationsAndRunsTheBlockOnce) {
    // Listening starts before the prompt is shown, so that a notification posted on showing would
    // be caught as well as one on closing.
    ns::testing::NotificationRecorder alerts({NYXAlertViewDidShowNotification, NYXAlertViewDidDismissNotification});
    // The prompt must carry this value over to its text field, where 1 appears as the dark
    // keyboard.
    DXDockra::sharedKit()->pApperance()->pKeyboardApperance = 1;
    prompt("x");
    auto shown = driver().topAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->buttonTitles, (std::vector<ns::String>{u"Cancel", u"OK"}));
    // The driver's entry leads to the alert itself, and the text field is taken from there.
    auto field = std::dynamic_pointer_cast<ui::AlertView>(shown->alert)->textFieldAtIndex(0);
    EXPECT_EQ(field->keyboardAppearance(), ui::KeyboardAppearance::Dark);
    EXPECT_EQ(field->clearButtonMode(), ui::TextFieldViewMode::WhileEditing);
    answerPrompt("", 0);  // no validation for cancel
    // Comparing the whole list catches a second run of the block as well as a missing one. The
    // text is empty, so the entry begins with the colon.
    EXPECT_EQ(results, std::vector<std::string>{":no"});
    EXPECT_TRUE(alerts.empty());
}

}  // namespace
}  // namespace browser_testing
