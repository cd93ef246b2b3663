// The storage library's ready-made alerts.
#include "Dockra/UI/NYXAlertView+DXAdditions_Messages.hpp"

#include "Dockra/Core/DXLocalizedString.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace NYXAlertView_DXAdditions {

namespace {

// An alert with the looked-up texts and "DX_Ok" or the given cancel key, shown at once.
AlertPtr showPlain(const std::optional<ns::String>& title, const std::optional<ns::String>& message, const ns::String& cancelKey,
                   NYXAlertCompletion completion) {
    // Title and message go in as they are; only the cancel key is looked up here. A caller that
    // passes a key as title or message would show the key itself.
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(title, message, DXLocalizedString(cancelKey), {});
    alert->showWithCompletion(std::move(completion));
    return alert;
}

// "DX_Error" with a message key, and the information button when there is an error.
AlertPtr showError(const ns::String& messageKey, NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    // The absent cancel title makes the dialog fall back to "DX_Ok". As there are no other
    // buttons, the information button, when present, is index 1.
    return showCustomAlertWithTitle_andMessage_andCancelButton_andOtherButtons_andError_andCompletionCallback(
        DXLocalizedString(u"DX_Error"), DXLocalizedString(messageKey), std::nullopt, {}, error, std::move(completion));
}

// The three name refusals share this title and single button and differ only in the message. The
// name prompt passes a completion that brings it back once the refusal is closed.
AlertPtr showInvalidName(const ns::String& messageKey, NYXAlertCompletion completion) {
    return showPlain(DXLocalizedString(u"DX_InvalidName_Title"), DXLocalizedString(messageKey), u"DX_Ok", std::move(completion));
}

}  // namespace

// For a failure that has no function of its own below. The key is looked up in showError, so pass
// the key and not its text.
AlertPtr showErrorAlertWithLocalizedMessageKey_andCompletion_andError(const ns::String& key, NYXAlertCompletion completion,
                                                                      const ns::ErrorPtr& error) {
    return showError(key, std::move(completion), error);
}
// This and the following error functions only fix the message key. The completion runs after the
// error details are closed if the user opened them, otherwise after the first dialog.
AlertPtr showFolderListingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileListingFolder", std::move(completion), error);
}
AlertPtr showFolderCreatingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileCreatingFolder", std::move(completion), error);
}
AlertPtr showFolderRenamingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileRenamingFolder", std::move(completion), error);
}
AlertPtr showFolderDeletingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileDeletingFolder", std::move(completion), error);
}
AlertPtr showFileRenamingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileRenamingFile", std::move(completion), error);
}
AlertPtr showFileDeletingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileDeletingFile", std::move(completion), error);
}
AlertPtr showCopyingFilesErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileCopyingFiles", std::move(completion), error);
}
AlertPtr showMovingFilesErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileMovingFiles", std::move(completion), error);
}
// Reports a failed sign-in, with details when an error is given;
// showAuthorizingStorageAlertWithCompletion is the plain notice without them.
AlertPtr showAuthorizingStorageErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error) {
    return showError(u"DX_ErrorWhileAuthorizing", std::move(completion), error);
}
// Takes the error only to have the same signature as its neighbours, so callers can treat them
// alike, and passes null on in its place.
AlertPtr showOperationNotSupportedErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr&) {
    return showError(u"DX_ErrorOperationNotSupported", std::move(completion), nullptr);
}
// Uses the custom dialog without an error or other buttons, which leaves a title, no message and
// the "DX_Ok" button.
AlertPtr showAuthorizingStorageAlertWithCompletion(NYXAlertCompletion completion) {
    return showCustomAlertWithTitle_andMessage_andCancelButton_andOtherButtons_andError_andCompletionCallback(
        DXLocalizedString(u"DX_AuthorizingStorage"), std::nullopt, std::nullopt, {}, nullptr, std::move(completion));
}

// The text is used as given, so it must already be localized. An absent message gives an alert
// with neither title nor message, just the cancel button.
AlertPtr showBusyAlertWithMessage_andCompletion(const std::optional<ns::String>& message, NYXAlertCompletion completion) {
    return showBusyAlertWithTitle_message_andCompletion(message, std::nullopt, std::move(completion));
}
// Looks the key up itself; use showBusyAlertWithMessage_andCompletion for text that is already
// localized, such as one with a name filled in.
AlertPtr showBusyAlertWithLocalizedMessageKey_andCompletion(const ns::String& key, NYXAlertCompletion completion) {
    return showBusyAlertWithTitle_message_andCompletion(DXLocalizedString(key), std::nullopt, std::move(completion));
}
// The file name is the message and is shown unchanged, neither looked up nor used as a format. The
// one button cancels, as in the busy alerts.
AlertPtr showMovingFileAlertWithFileName_andCompletion(const ns::String& name, NYXAlertCompletion completion) {
    return showPlain(DXLocalizedString(u"DX_MovingFile"), name, u"DX_Cancel", std::move(completion));
}

// The localized text serves as the format and the name as its argument, so each translation must
// keep one placeholder for the name. A percent sign in the name itself does no harm, as the name
// is never read as a format.
AlertPtr showFileWithName_alreadyExistAlertWithCompletion(const ns::String& name, NYXAlertCompletion completion) {
    return showPlain(std::nullopt, ns::stringWithFormat(DXLocalizedString(u"DX_FileAlreadyExists"), name), u"DX_Ok",
                     std::move(completion));
}
// Works like the file version but with its own key, so translations can word the two cases
// differently.
AlertPtr showFolderWithName_alreadyExistAlertWithCompletion(const ns::String& name, NYXAlertCompletion completion) {
    return showPlain(std::nullopt, ns::stringWithFormat(DXLocalizedString(u"DX_FolderAlreadyExists"), name), u"DX_Ok",
                     std::move(completion));
}

// validateInput tests for this case first, so an empty name gets this refusal and no other.
AlertPtr showNameIsEmptyMessageWithCompletion(NYXAlertCompletion completion) {
    return showInvalidName(u"DX_NameMustNotBeEmpty", std::move(completion));
}
// Shown for a name such as ".notes", and also for "./a", because the prefix is tested before the
// other characters.
AlertPtr showNameHasInvalidPrefixAlertWithCompletion(NYXAlertCompletion completion) {
    return showInvalidName(u"DX_InvalidNamePrefix_Message", std::move(completion));
}
// Reached only by a name that is not empty and has an allowed first character or a slash there:
// "a/b" and "/a" both end here.
AlertPtr showNameContainsIllegalCharactersAlertWithCompletion(NYXAlertCompletion completion) {
    return showInvalidName(u"DX_NameContainsIllegalCharacters_Message", std::move(completion));
}

}  // namespace NYXAlertView_DXAdditions
