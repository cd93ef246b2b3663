// The styled-text model of text views.
#include "Platform/UI/TextView.hpp"

#include "Platform/Text/Font.hpp"

namespace ui {

ns::Dictionary TextView::typingAttributes() const {
    ns::Dictionary attributes;
    if (font_) attributes.setObject_forKey(font_, ns::FontAttributeName);
    if (textColor_) attributes.setObject_forKey(textColor_, ns::ForegroundColorAttributeName);
    return attributes;
}

void TextView::setText(const std::optional<ns::String>& text) {
    text_.setAttributedString(ns::AttributedString(text.value_or(ns::String()), typingAttributes()));
    setNeedsDisplay();
}

void TextView::setAttributedText(const ns::AttributedString& text) {
    text_.setAttributedString(text);
    setNeedsDisplay();
}

void TextView::restyle(const ns::String& name, const ns::Id& value) {
    if (text_.length() == 0) return;
    if (value.isNil()) {
        text_.removeAttribute_range(name, {0, text_.length()});
    } else {
        text_.addAttribute_value_range(name, value, {0, text_.length()});
    }
    setNeedsDisplay();
}

void TextView::setFont(FontPtr font) {
    font_ = std::move(font);
    restyle(ns::FontAttributeName, font_);
}

void TextView::setTextColor(ColorPtr color) {
    textColor_ = std::move(color);
    restyle(ns::ForegroundColorAttributeName, textColor_);
}

}  // namespace ui
