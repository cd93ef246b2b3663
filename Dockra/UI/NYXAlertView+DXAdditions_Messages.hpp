// The storage library's ready-made alerts, one per situation: operation
// errors (with the error-information button when given an error), busy
// alerts with one cancel button, "already exists" messages, the sign-in
// alert and the refusals of the name prompt. Each shows at once with the
// caller's completion (which may be nil) and returns the alert, which the
// caller may dismiss (dismissAnimated: drops the completion). Every text is
// a key of the library's table "Dockra".
#pragma once

#include "Dockra/UI/NYXAlertView+DXAdditions.hpp"

namespace NYXAlertView_DXAdditions {

using AlertPtr = std::shared_ptr<NYXAlertView>;

// "DX_Error" with the key's text as message and "DX_Ok".
AlertPtr showErrorAlertWithLocalizedMessageKey_andCompletion_andError(const ns::String& key, NYXAlertCompletion completion,
                                                                      const ns::ErrorPtr& error);
AlertPtr showFolderListingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showFolderCreatingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showFolderRenamingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showFolderDeletingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showFileRenamingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showFileDeletingErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showCopyingFilesErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showMovingFilesErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showAuthorizingStorageErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
// Never an information button: the error is not shown.
AlertPtr showOperationNotSupportedErrorAlertWithCompletion_andError(NYXAlertCompletion completion, const ns::ErrorPtr& error);
AlertPtr showAuthorizingStorageAlertWithCompletion(NYXAlertCompletion completion);

// Busy alerts: the message (or the key's text) as the title, "DX_Cancel".
AlertPtr showBusyAlertWithMessage_andCompletion(const std::optional<ns::String>& message, NYXAlertCompletion completion);
AlertPtr showBusyAlertWithLocalizedMessageKey_andCompletion(const ns::String& key, NYXAlertCompletion completion);
AlertPtr showMovingFileAlertWithFileName_andCompletion(const ns::String& name, NYXAlertCompletion completion);

// No title; the message is the key's text with the name filled in.
AlertPtr showFileWithName_alreadyExistAlertWithCompletion(const ns::String& name, NYXAlertCompletion completion);
AlertPtr showFolderWithName_alreadyExistAlertWithCompletion(const ns::String& name, NYXAlertCompletion completion);

// The name prompt's refusals, titled "DX_InvalidName_Title".
AlertPtr showNameIsEmptyMessageWithCompletion(NYXAlertCompletion completion);
AlertPtr showNameHasInvalidPrefixAlertWithCompletion(NYXAlertCompletion completion);
AlertPtr showNameContainsIllegalCharactersAlertWithCompletion(NYXAlertCompletion completion);

}  // namespace NYXAlertView_DXAdditions
