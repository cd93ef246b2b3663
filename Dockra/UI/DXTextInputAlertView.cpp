// The name prompt and its validation.
#include "Dockra/UI/DXTextInputAlertView.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/NYXAlertView+DXAdditions_Messages.hpp"
#include "Platform/UI/TextField.hpp"

// The base gets only the cancel button, and the confirm button is added afterwards. Cancel is
// therefore index 0 and confirm index 1, which alertView_didDismissWithButtonIndex relies on.
DXTextInputAlertView::DXTextInputAlertView(const std::optional<ns::String>& title, const std::optional<ns::String>& message,
                                           const ns::String& cancelText, const ns::String& confirmText,
                                           const ns::String& initialText)
    : NYXAlertView(title, message, cancelText, {}) {
    // The confirm title goes in unpadded, unlike the base alert's other buttons.
    addButtonWithTitle(confirmText);
    pOtherButtons = {confirmText};
    pEnableNotificationsPosting = false;
    initialText_ = initialText;
}

void DXTextInputAlertView::makeTextField() {
    // The field joins the alert's views, which needs the alert's owner: not in the constructor.
    setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    auto field = textFieldAtIndex(0);
    // Runs once per prompt, since show() calls this only while there is no field. A prompt shown
    // again after a refusal therefore keeps the typed text instead of going back to the initial
    // one.
    field->setText(initialText_);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // The record is read only once the library is initialized; before that the raw value 0 is
    // used.
    ns::Integer keyboard = DXDockra::isInitialized() ? DXDockra::sharedKit()->pApperance()->pKeyboardApperance : 0;
    field->setKeyboardAppearance(static_cast<ui::KeyboardAppearance>(keyboard));
}

std::shared_ptr<DXTextInputAlertView> DXTextInputAlertView::showWithTitle_andMessage_andCancelText_andConfirmText_andInitialText_andBlock(
    const std::optional<ns::String>& title, const std::optional<ns::String>& message, const ns::String& cancelText,
    const ns::String& confirmText, const ns::String& initialText, Block block) {
    auto prompt = std::make_shared<DXTextInputAlertView>(title, message, cancelText, confirmText, initialText);
    // The block is in place before the prompt appears, so no answer can arrive without it.
    prompt->setPBlock(std::move(block));
    prompt->show();
    return prompt;
}

// Goes through ui::View first, as the pointer from shared_from_this is typed for a base class.
std::shared_ptr<DXTextInputAlertView> DXTextInputAlertView::self() {
    return std::static_pointer_cast<DXTextInputAlertView>(std::static_pointer_cast<ui::View>(shared_from_this()));
}

void DXTextInputAlertView::show() {
    if (!textFieldAtIndex(0)) makeTextField();
    NYXAlertView::show();
    // Set after the base call, so the prompt ends up as its own delegate whatever that call leaves
    // there.
    setDelegate(self());
}

ns::CharacterSet DXTextInputAlertView::illegalCharacterSet() { return ns::CharacterSet::characterSetWithCharactersInString(u"/\\"); }

ns::CharacterSet DXTextInputAlertView::illegalPrefixCharacterSet() { return ns::CharacterSet::characterSetWithCharactersInString(u"."); }

// The length test comes first, so an empty text never has its character 0 read. ".notes" is
// refused, "notes.txt" is not.
bool DXTextInputAlertView::inputHasIllegalPrefix(const ns::String& text) {
    return text.length() > 0 && illegalPrefixCharacterSet().characterIsMember(text.characterAtIndex(0));
}

ns::Range DXTextInputAlertView::rangeOfIllegalCharacterInInput(const ns::String& text) {
    return text.rangeOfCharacterFromSet(illegalCharacterSet());
}

bool DXTextInputAlertView::inputContainsIllegalCharacters(const ns::String& text) {
    return rangeOfIllegalCharacterInInput(text).location != ns::NotFound;
}

// The first failing test decides the single alert shown: "./a" breaks two rules but gets only the
// prefix refusal, while "a/b" reaches the last test. The callback holds a shared pointer to the
// prompt, which keeps it alive while the refusal is on screen.
bool DXTextInputAlertView::validateInput(const ns::String& text) {
    using namespace NYXAlertView_DXAdditions;
    // The refusal closes first; then the same prompt comes back with the refused text.
    auto again = [prompt = self()](ns::Object&, ns::Integer) { prompt->show(); };
    if (text.length() == 0) {
        showNameIsEmptyMessageWithCompletion(again);
        return false;
    }
    if (inputHasIllegalPrefix(text)) {
        showNameHasInvalidPrefixAlertWithCompletion(again);
        return false;
    }
    if (inputContainsIllegalCharacters(text)) {
        showNameContainsIllegalCharactersAlertWithCompletion(again);
        return false;
    }
    return true;
}

void DXTextInputAlertView::alertView_willDismissWithButtonIndex(ui::AlertView&, ns::Integer) {
    // Puts the keyboard away before the alert goes, and only if the field has the focus.
    if (auto field = textFieldAtIndex(0); field && field->isFirstResponder()) field->resignFirstResponder();
}

void DXTextInputAlertView::alertView_didDismissWithButtonIndex(ui::AlertView& alertView, ns::Integer index) {
    // Holds the prompt until this method ends, even if the base call drops its last other owner.
    auto keep = self();
    NYXAlertView::alertView_didDismissWithButtonIndex(alertView, index);
    if (index == ns::NotFound) return;  // closed by code, not by a button
    const ns::String text = textFieldAtIndex(0)->text();
    const bool confirmed = index >= 1;
    // Only a confirmed text is checked: cancelling with "a/b" in the field still hands "a/b" and
    // false to the block. A refusal returns with the block untouched, ready for the next round.
    if (confirmed && !validateInput(text)) return;
    ns::callOnceAndClear(pBlock_, text, confirmed);
}
