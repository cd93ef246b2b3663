// Text fields: one line of editable text with a placeholder and a delegate.
// Typing goes through the input path (insertText, deleteBackward, return),
// which asks the delegate, changes the text at the end (the caret stays at
// the end), sends the editing events and posts the text-did-change notification.
#pragma once

#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/UI/Control.hpp"
#include "Platform/UI/TextInput.hpp"

namespace ui {

class TextField;

inline const ns::String UITextFieldTextDidChangeNotification = u"UITextFieldTextDidChangeNotification";

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textField_shouldChangeCharactersInRange_replacementString(TextField&, ns::Range, const ns::String&) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// When a field shows its clear button.
enum class TextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

class TextField : public Control {
public:
    using Control::Control;

    ns::String text() const { return text_; }
    // Sets the text without asking the delegate or sending events.
    void setText(const ns::String& text) { text_ = text; }
    std::optional<ns::String> placeholder() const { return placeholder_; }
    void setPlaceholder(const std::optional<ns::String>& placeholder) { placeholder_ = placeholder; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance appearance) { keyboardAppearance_ = appearance; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) { delegate_ = delegate; }
    bool isEditing() const { return isFirstResponder(); }
    ns::Range selectedRange() const { return {text_.length(), 0}; }

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // ---- input path (driver and host)
    // A tap starts editing.
    void performTap() override;
    // Types text at the caret; false when the field is not editing or the delegate refused.
    bool insertText(const ns::String& text);
    bool deleteBackward();
    // The return key: asks the delegate, then sends EditingDidEndOnExit.
    void performReturn();

private:
    bool replace(ns::Range range, const ns::String& replacement);

    ns::String text_;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    std::optional<ns::String> placeholder_;
    bool secure_ = false;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace ui
