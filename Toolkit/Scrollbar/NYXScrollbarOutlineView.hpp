// What the scroll bar's track and thumb share: a light outer and a dark inner
// outline of a given width, drawn as rounded rectangles between horizontal
// paddings.
#pragma once

#include "Platform/UI/View.hpp"

class NYXScrollbarOutlineView : public ui::View {
public:
    using ui::View::View;

    ui::ColorPtr pLightOutlineColor() const { return pLightOutlineColor_; }
    virtual void setPLightOutlineColor(ui::ColorPtr color);
    ui::ColorPtr pDarkOutlineColor() const { return pDarkOutlineColor_; }
    virtual void setPDarkOutlineColor(ui::ColorPtr color);
    double pPaddingLeft() const { return pPaddingLeft_; }
    virtual void setPPaddingLeft(double padding);
    double pPaddingRight() const { return pPaddingRight_; }
    virtual void setPPaddingRight(double padding);
    double pLineWidth() const { return pLineWidth_; }
    virtual void setPLineWidth(double width);

protected:
    // Draws both outlines within the drawing rectangle, each a rounded
    // rectangle with a corner radius of half its width: the outer one between
    // the paddings, inset by half the line width so its stroke stays inside,
    // stroked light; the inner one a line width further in, stroked dark.
    // Each is filled first with its fill colour when one is given.
    void drawOutlinesInRect(const ui::Rect& rect, const ui::ColorPtr& outerFill, const ui::ColorPtr& innerFill) const;

private:
    ui::ColorPtr pLightOutlineColor_;
    ui::ColorPtr pDarkOutlineColor_;
    double pPaddingLeft_ = 0;
    double pPaddingRight_ = 0;
    double pLineWidth_ = 0;
};
