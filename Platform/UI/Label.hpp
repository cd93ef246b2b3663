// Labels: a text shown read-only, with its line count and alignment. Fonts,
// text colours and the alignment are values of the text layer.
#pragma once

#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/TextTab.hpp"
#include "Platform/UI/View.hpp"

namespace ui {

// Fonts are values of the text layer (Platform/Text/Font.hpp).
class Font;
using FontPtr = std::shared_ptr<const Font>;

class Label : public View {
public:
    using View::View;
    std::optional<ns::String> text() const { return text_; }
    void setText(const std::optional<ns::String>& text) {
        text_ = text;
        setNeedsDisplay();
    }
    ns::Integer numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(ns::Integer lines) { numberOfLines_ = lines; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    FontPtr font() const { return font_; }
    void setFont(FontPtr font) { font_ = std::move(font); }
    ColorPtr textColor() const { return textColor_; }
    void setTextColor(ColorPtr color) { textColor_ = std::move(color); }
    // The text colour while the row holding the label is highlighted.
    ColorPtr highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(ColorPtr color) { highlightedTextColor_ = std::move(color); }
    // Where a text too long for one line is cut (the paragraph styles' modes).
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    // A disabled label is drawn greyed.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    std::optional<ns::String> text_;
    ns::Integer numberOfLines_ = 1;
    TextAlignment alignment_ = TextAlignmentNatural;
    FontPtr font_;
    ColorPtr textColor_;
    ColorPtr highlightedTextColor_;
    LineBreakMode lineBreakMode_ = LineBreakByTruncatingTail;
    bool enabled_ = true;
};

// A spinner: animating or not, hidden when stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    enum class Style { Medium = 100, Large = 101 };
    explicit ActivityIndicatorView(Style style = Style::Medium) : style_(style) { setHidden(true); }
    Style activityIndicatorViewStyle() const { return style_; }
    void startAnimating() {
        animating_ = true;
        setHidden(false);
    }
    void stopAnimating() {
        animating_ = false;
        if (hidesWhenStopped_) setHidden(true);
    }
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }
    ColorPtr color() const { return color_; }
    void setColor(ColorPtr color) { color_ = std::move(color); }

private:
    Style style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    ColorPtr color_;
};

}  // namespace ui
