/*
 * Runs a one-line field's editing session and the changes typed into it. Starting or ending
 * editing asks the delegate first, then lets Control change the responder, and only then tells the
 * delegate and the control's targets. Typing and deleting both go through replace, which works
 * only while the field is first responder. The delegate is held weakly, so it is fetched anew for
 * each question and, once gone, counts as consent.
 */
#include "Platform/UI/TextField.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"

namespace ui {

bool TextField::canBecomeFirstResponder() const { return isEnabled() && window() && !isEffectivelyHidden(); }

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Keeps the field alive while callbacks run, even if one drops the last outside reference. The
    // field must already be owned by a shared_ptr, or this throws.
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*self)) return false;
    if (!Control::becomeFirstResponder()) return false;
    if (auto d = delegate()) d->textFieldDidBeginEditing(*self);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    // A field leaving the window must let go whatever its delegate says.
    if (auto d = delegate(); d && window() && !d->textFieldShouldEndEditing(*self)) return false;
    if (!Control::resignFirstResponder()) return false;
    if (auto d = delegate()) d->textFieldDidEndEditing(*self);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    return true;
}

void TextField::performTap() {
    if (isEnabled()) becomeFirstResponder();
}

bool TextField::replace(ns::Range range, const ns::String& replacement) {
    if (!isEditing()) return false;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (auto d = delegate(); d && !d->textField_shouldChangeCharactersInRange_replacementString(*self, range, replacement))
        return false;
    ns::MutableString changed(text_);
    changed.replaceCharactersInRange_withString(range, replacement);
    // The text is stored before the event and the notification go out, so their receivers read the
    // new text.
    text_ = changed;
    sendActionsForControlEvents(ControlEventEditingChanged);
    ns::NotificationCenter::defaultCenter().postNotificationName_object(UITextFieldTextDidChangeNotification, ns::Id(self));
    return true;
}

bool TextField::insertText(const ns::String& text) { return replace(selectedRange(), text); }

bool TextField::deleteBackward() {
    ns::Integer length = text_.length();
    if (length == 0) return false;
    // A surrogate pair goes as one character.
    ns::Integer count = 1;
    if (length >= 2) {
        ns::unichar last = text_.characterAtIndex(length - 1);
        ns::unichar before = text_.characterAtIndex(length - 2);
        // For "a" followed by U+1F600 the length is 3 and the last units are D83D DE00, so count
        // is 2 and {1, 2} goes. A combining accent is removed alone, leaving its base letter.
        if (last >= 0xDC00 && last <= 0xDFFF && before >= 0xD800 && before <= 0xDBFF) count = 2;
    }
    return replace({length - count, count}, u"");
}

void TextField::performReturn() {
    if (!isEditing()) return;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*self)) return;
    // The field stays first responder here; only a delegate or target that resigns it ends the
    // editing.
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

}  // namespace ui
