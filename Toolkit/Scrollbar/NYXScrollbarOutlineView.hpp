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
    // The two outlines within a drawing rectangle: the outer one between the
    // paddings, inset by half the line width so its stroke stays inside; the
    // inner one a line width further in.
    struct Outlines {
        ui::Rect outer;
        ui::Rect inner;
    };
    Outlines outlinesInRect(const ui::Rect& rect) const;

private:
    ui::ColorPtr pLightOutlineColor_;
    ui::ColorPtr pDarkOutlineColor_;
    double pPaddingLeft_ = 0;
    double pPaddingRight_ = 0;
    double pLineWidth_ = 0;
};
