// The thumb of the toolkit's drawn scroll bar: the shared outlines, filled
// inside with the thumb's own colour.
#pragma once

#include "Toolkit/Scrollbar/NYXScrollbarOutlineView.hpp"

class NYXScrollbarThumbView : public NYXScrollbarOutlineView {
public:
    using NYXScrollbarOutlineView::NYXScrollbarOutlineView;
    // A thumb with a clear background, as the track makes it.
    static std::shared_ptr<NYXScrollbarThumbView> initWithFrame(const ui::Rect& frame);

    ui::ColorPtr pFillColor() const { return pFillColor_; }
    void setPFillColor(ui::ColorPtr color);

    // Light outer outline, dark inner outline filled with the thumb's colour.
    void drawRect(const ui::Rect& rect) override;
    ns::String className() const override { return u"NYXScrollbarThumbView"; }

private:
    ui::ColorPtr pFillColor_;
};
