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

class DXBrowserAlertsTests : public BrowserTest {
public:
    ns::ErrorPtr error() { return NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, u"disk on fire"); }
    NYXAlertCompletion record() {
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
    const std::vector<Case> cases = {
        {"listing", [](auto& t) { showFolderListingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileListingFolder|DX_Ok,DX_Button_ErrorInfo"},
        {"listing without error", [](auto&) { showFolderListingErrorAlertWithCompletion_andError(nullptr, nullptr); },
         "DX_Error|DX_ErrorWhileListingFolder|DX_Ok"},
        {"creating", [](auto& t) { showFolderCreatingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileCreatingFolder|DX_Ok,DX_Button_ErrorInfo"},
        {"folder renaming", [](auto& t) { showFolderRenamingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileRenamingFolder|DX_Ok,DX_Button_ErrorInfo"},
        {"folder deleting", [](auto& t) { showFolderDeletingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileDeletingFolder|DX_Ok,DX_Button_ErrorInfo"},
        {"file renaming", [](auto& t) { showFileRenamingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileRenamingFile|DX_Ok,DX_Button_ErrorInfo"},
        {"file deleting", [](auto& t) { showFileDeletingErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileDeletingFile|DX_Ok,DX_Button_ErrorInfo"},
        {"copying", [](auto& t) { showCopyingFilesErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileCopyingFiles|DX_Ok,DX_Button_ErrorInfo"},
        {"moving", [](auto& t) { showMovingFilesErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileMovingFiles|DX_Ok,DX_Button_ErrorInfo"},
        {"authorizing error", [](auto& t) { showAuthorizingStorageErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorWhileAuthorizing|DX_Ok,DX_Button_ErrorInfo"},
        {"message key", [](auto& t) { showErrorAlertWithLocalizedMessageKey_andCompletion_andError(u"DX_Custom", nullptr, t.error()); },
         "DX_Error|DX_Custom|DX_Ok,DX_Button_ErrorInfo"},
        {"not supported ignores the error", [](auto& t) { showOperationNotSupportedErrorAlertWithCompletion_andError(nullptr, t.error()); },
         "DX_Error|DX_ErrorOperationNotSupported|DX_Ok"},
        {"authorizing", [](auto&) { showAuthorizingStorageAlertWithCompletion(nullptr); }, "DX_AuthorizingStorage||DX_Ok"},
        {"busy with title", [](auto&) { showBusyAlertWithTitle_message_andCompletion(u"Working", u"a.txt", nullptr); },
         "Working|a.txt|DX_Cancel"},
        {"busy with message", [](auto&) { showBusyAlertWithMessage_andCompletion(u"Uploading", nullptr); }, "Uploading||DX_Cancel"},
        {"busy with key", [](auto&) { showBusyAlertWithLocalizedMessageKey_andCompletion(u"DX_Busy", nullptr); }, "DX_Busy||DX_Cancel"},
        {"file exists", [](auto&) { showFileWithName_alreadyExistAlertWithCompletion(u"a.txt", nullptr); },
         "|A file named “a.txt” already exists.|DX_Ok"},
        {"folder exists", [](auto&) { showFolderWithName_alreadyExistAlertWithCompletion(u"Notes", nullptr); },
         "|A folder named “Notes” already exists.|DX_Ok"},
        {"moving file", [](auto&) { showMovingFileAlertWithFileName_andCompletion(u"b.txt", nullptr); }, "DX_MovingFile|b.txt|DX_Cancel"},
        {"empty name", [](auto&) { showNameIsEmptyMessageWithCompletion(nullptr); }, "DX_InvalidName_Title|DX_NameMustNotBeEmpty|DX_Ok"},
        {"prefix", [](auto&) { showNameHasInvalidPrefixAlertWithCompletion(nullptr); },
         "DX_InvalidName_Title|DX_InvalidNamePrefix_Message|DX_Ok"},
        {"characters", [](auto&) { showNameContainsIllegalCharactersAlertWithCompletion(nullptr); },
         "DX_InvalidName_Title|DX_NameContainsIllegalCharacters_Message|DX_Ok"},
    };
    for (const auto& c : cases) {
        c.show(*this);
        EXPECT_EQ(alertLine(), c.line) << c.name;
        answerAlert(0);
        EXPECT_EQ(alertLine(), "") << c.name;
    }
}

TEST_F(DXBrowserAlertsTests, ErrorInformationShowsTheDescriptionAndReportsIndexZero) {
    showFileDeletingErrorAlertWithCompletion_andError(record(), error());
    answerAlert(1);
    EXPECT_EQ(alertLine(), "DX_Title_ErrorInfo|disk on fire|DX_Ok");
    EXPECT_TRUE(calls.empty());
    answerAlert(0);
    EXPECT_EQ(calls, std::vector<ns::Integer>{0});

    // With two other buttons the information button is index 3; the first other is 1 and shows nothing more.
    calls.clear();
    showCustomAlertWithTitle_andMessage_andCancelButton_andOtherButtons_andError_andCompletionCallback(
        u"T", u"M", std::nullopt, {u"One", u"Two"}, error(), record());
    EXPECT_EQ(driver().topAlert()->buttonTitles.size(), 4u);
    EXPECT_EQ(driver().topAlert()->buttonTitles[3], ns::String(u"DX_Button_ErrorInfo"));
    answerAlert(1);
    EXPECT_EQ(calls, std::vector<ns::Integer>{1});
    EXPECT_EQ(alertLine(), "");
}

TEST_F(DXBrowserAlertsTests, BusyAlertCompletesOnlyWhenTheUserCancels) {
    auto alert = showBusyAlertWithLocalizedMessageKey_andCompletion(u"DX_Busy", record());
    alert->dismissAnimated(false);
    runUntilIdle();
    EXPECT_TRUE(calls.empty());
    showBusyAlertWithMessage_andCompletion(u"Busy", record());
    answerAlert(0);
    EXPECT_EQ(calls, std::vector<ns::Integer>{0});
}

class DXNamePromptTests : public DXBrowserAlertsTests {
protected:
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
    const std::vector<Case> cases = {
        {"", "DX_NameMustNotBeEmpty"},
        {".", "DX_InvalidNamePrefix_Message"},
        {"..", "DX_InvalidNamePrefix_Message"},
        {".hidden", "DX_InvalidNamePrefix_Message"},
        {"./a", "DX_InvalidNamePrefix_Message"},  // the prefix wins over the characters
        {"a/b", "DX_NameContainsIllegalCharacters_Message"},
        {"a\\b", "DX_NameContainsIllegalCharacters_Message"},
        {" ", ""},
        {"ends with a dot.", ""},
        {" spaced ", ""},
    };
    for (const auto& c : cases) {
        results.clear();
        prompt();
        answerPrompt(c.text);
        if (*c.refusal) {
            EXPECT_EQ(alertLine(), std::string("DX_InvalidName_Title|") + c.refusal + "|DX_Ok") << c.text;
            EXPECT_TRUE(results.empty()) << c.text;
            answerAlert(0);
            EXPECT_EQ(promptText(), c.text) << "the prompt comes back with the refused text";
            answerAlert(0);  // cancel: the block runs once, with the text and NO
            EXPECT_EQ(results, std::vector<std::string>{std::string(c.text) + ":no"}) << c.text;
        } else {
            EXPECT_EQ(results, std::vector<std::string>{std::string(c.text) + ":yes"}) << c.text;
        }
        EXPECT_EQ(alertLine(), "") << c.text;
    }
}

TEST_F(DXNamePromptTests, KeepsItsButtonTitlesPostsNoAlertNotificationsAndRunsTheBlockOnce) {
    ns::testing::NotificationRecorder alerts({NYXAlertViewDidShowNotification, NYXAlertViewDidDismissNotification});
    DXDockra::sharedKit()->pApperance()->pKeyboardApperance = 1;
    prompt("x");
    auto shown = driver().topAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->buttonTitles, (std::vector<ns::String>{u"Cancel", u"OK"}));
    auto field = std::dynamic_pointer_cast<ui::AlertView>(shown->alert)->textFieldAtIndex(0);
    EXPECT_EQ(field->keyboardAppearance(), ui::KeyboardAppearance::Dark);
    EXPECT_EQ(field->clearButtonMode(), ui::TextFieldViewMode::WhileEditing);
    answerPrompt("", 0);  // no validation for cancel
    EXPECT_EQ(results, std::vector<std::string>{":no"});
    EXPECT_TRUE(alerts.empty());
}

}  // namespace
}  // namespace browser_testing
