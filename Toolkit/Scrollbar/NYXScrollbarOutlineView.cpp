// The outlines shared by the scroll bar's track and thumb.
#include "Toolkit/Scrollbar/NYXScrollbarOutlineView.hpp"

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

void NYXScrollbarOutlineView::setPLineWidth(double width) {
    pLineWidth_ = width;
    setNeedsDisplay();
}

NYXScrollbarOutlineView::Outlines NYXScrollbarOutlineView::outlinesInRect(const ui::Rect& rect) const {
    ui::Rect between = ui::MakeRect(pPaddingLeft_, rect.minY(), rect.width() - pPaddingLeft_ - pPaddingRight_, rect.height());
    double half = pLineWidth_ / 2;
    ui::Rect outer = ui::InsetRect(between, {half, half, half, half});
    ui::Rect inner = ui::InsetRect(outer, {pLineWidth_, pLineWidth_, pLineWidth_, pLineWidth_});
    return {outer, inner};
}
