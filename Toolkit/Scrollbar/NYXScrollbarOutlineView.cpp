// The outlines shared by the scroll bar's track and thumb, and their drawing.
#include "Toolkit/Scrollbar/NYXScrollbarOutlineView.hpp"

#include "Toolkit/UIView+NYXAdditions.hpp"

// The colour is read only while drawing, so a change needs a redraw but no layout.
void NYXScrollbarOutlineView::setPLightOutlineColor(ui::ColorPtr color) {
    pLightOutlineColor_ = std::move(color);
    setNeedsDisplay();
}

void NYXScrollbarOutlineView::setPDarkOutlineColor(ui::ColorPtr color) {
    pDarkOutlineColor_ = std::move(color);
    setNeedsDisplay();
}

void NYXScrollbarOutlineView::setPPaddingLeft(double padding) {
    pPaddingLeft_ = padding;
    setNeedsDisplay();
}

void NYXScrollbarOutlineView::setPPaddingRight(double padding) {
    pPaddingRight_ = padding;
    setNeedsDisplay();
}

// The width also decides how far in both outlines lie. Only a redraw is requested here; a subclass
// that places subviews by the width has to ask for layout itself, as the track does.
void NYXScrollbarOutlineView::setPLineWidth(double width) {
    pLineWidth_ = width;
    setNeedsDisplay();
}

void NYXScrollbarOutlineView::drawOutlinesInRect(const ui::Rect& rect, const ui::ColorPtr& outerFill,
                                                 const ui::ColorPtr& innerFill) const {
    using UIView_NYXAdditions::drawRoundedRect_cornerRadius_lineWidth_strokeColor_fillColor;
    // For a width of 20 with paddings 2 and 3 this starts at x = 2 and is 15 wide.
    ui::Rect between = ui::MakeRect(pPaddingLeft_, rect.minY(), rect.width() - pPaddingLeft_ - pPaddingRight_, rect.height());
    double half = pLineWidth_ / 2;
    // With a line width of 2 the outer path lies 1 point in and its stroke covers 0 to 2; the
    // inner path lies 3 points in and covers 2 to 4, so the two strokes meet without a gap.
    ui::Rect outer = ui::InsetRect(between, {half, half, half, half});
    ui::Rect inner = ui::InsetRect(outer, {pLineWidth_, pLineWidth_, pLineWidth_, pLineWidth_});
    // Drawn first, because its fill would otherwise cover the inner outline.
    drawRoundedRect_cornerRadius_lineWidth_strokeColor_fillColor(*this, outer, outer.width() / 2, pLineWidth_,
                                                                 pLightOutlineColor_, outerFill);
    drawRoundedRect_cornerRadius_lineWidth_strokeColor_fillColor(*this, inner, inner.width() / 2, pLineWidth_,
                                                                 pDarkOutlineColor_, innerFill);
}
