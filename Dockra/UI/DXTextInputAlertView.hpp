// The name prompt: an alert with one text field that refuses names no file
// or folder can have. Confirming an empty name, one beginning with "." or
// one holding "/" or "\" shows the matching refusal alert and then the same
// prompt again with the refused text in its field; only an accepted name or
// a cancel ends the prompt, and its block runs once then (text, confirmed).
// The prompt posts no did-show or did-dismiss notifications and keeps its
// button titles as given.
//
// Example:
//   DXTextInputAlertView::showWithTitle_andMessage_andCancelText_andConfirmText_andInitialText_andBlock(
//       DXLocalizedString(u"DX_CreateNewFolder"), DXLocalizedString(u"DX_EnterFolderName"), DXLocalizedString(u"DX_Cancel"),
//       DXLocalizedString(u"DX_Create"), proposal, [](const ns::String& name, bool confirmed) { … });
#pragma once

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

class DXTextInputAlertView final : public NYXAlertView {
public:
    using Block = ns::Block<void(const ns::String& text, bool confirmed)>;

    DXTextInputAlertView(const std::optional<ns::String>& title, const std::optional<ns::String>& message,
                         const ns::String& cancelText, const ns::String& confirmText, const ns::String& initialText);
    static std::shared_ptr<DXTextInputAlertView> showWithTitle_andMessage_andCancelText_andConfirmText_andInitialText_andBlock(
        const std::optional<ns::String>& title, const std::optional<ns::String>& message, const ns::String& cancelText,
        const ns::String& confirmText, const ns::String& initialText, Block block);

    const Block& pBlock() const { return pBlock_; }
    void setPBlock(Block block) { pBlock_ = std::move(block); }

    // Shows the prompt (again) and makes it its own delegate again.
    void show();

    // Whether the text may name an item; shows the refusal alert (then the prompt again) when not.
    bool validateInput(const ns::String& text);
    static bool inputHasIllegalPrefix(const ns::String& text);
    static bool inputContainsIllegalCharacters(const ns::String& text);
    static ns::Range rangeOfIllegalCharacterInInput(const ns::String& text);
    static ns::CharacterSet illegalCharacterSet();
    static ns::CharacterSet illegalPrefixCharacterSet();

    void alertView_willDismissWithButtonIndex(ui::AlertView& alertView, ns::Integer index) override;
    void alertView_didDismissWithButtonIndex(ui::AlertView& alertView, ns::Integer index) override;

    ns::String className() const override { return u"DXTextInputAlertView"; }

private:
    std::shared_ptr<DXTextInputAlertView> self();
    void makeTextField();
    Block pBlock_;
    ns::String initialText_;
};
