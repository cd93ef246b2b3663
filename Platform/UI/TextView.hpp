// Text views: a view of styled text that may be editable and selectable. The
// styled text is the model; the plain text, font and text colour are views of
// it. Typing, the caret and scrolling are not here yet: the class stays open
// for the keyboard path that will drive it.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/UI/View.hpp"

namespace ui {

class Font;
using FontPtr = std::shared_ptr<const Font>;

class TextView : public View {
public:
    using View::View;

    // Never nil: a text view without text has the empty text.
    ns::String text() const { return text_.string(); }
    // Replaces the whole text; the new text takes the view's font and text colour.
    void setText(const std::optional<ns::String>& text);
    const ns::AttributedString& attributedText() const { return text_; }
    // Replaces the whole styled text, keeping its attributes as they are.
    void setAttributedText(const ns::AttributedString& text);

    // Setting a font or a colour restyles the whole text with it.
    FontPtr font() const { return font_; }
    void setFont(FontPtr font);
    ColorPtr textColor() const { return textColor_; }
    void setTextColor(ColorPtr color);

    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }

private:
    // The attributes plain text is given: the view's font and text colour, where set.
    ns::Dictionary typingAttributes() const;
    void restyle(const ns::String& name, const ns::Id& value);

    ns::MutableAttributedString text_;
    FontPtr font_;
    ColorPtr textColor_;
    bool editable_ = true;
    bool selectable_ = true;
};

using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace ui
