// The scroll bar's track: thumb placement, paging taps and thumb drags.
#include "Toolkit/Scrollbar/NYXScrollbarView.hpp"

#include "Platform/UI/GestureRecognizer.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarThumbView.hpp"

#include <cmath>

// ---- creation -------------------------------------------------------------------

std::shared_ptr<NYXScrollbarView> NYXScrollbarView::initWithFrame(const ui::Rect& frame) {
    // The set-up runs after make_shared because the gesture code calls shared_from_this, which
    // throws while no shared pointer owns the object, as in the constructor.
    auto track = std::make_shared<NYXScrollbarView>(Token(), frame);
    track->doInitialize();
    return track;
}

std::shared_ptr<NYXScrollbarView> NYXScrollbarView::initWithCoder(const ui::Rect& frame,
                                                                  const NYXScrollbarInterfaceValues& values) {
    // The values go through the setters rather than into the fields, so the thumb receives the
    // paddings and line width too. That needs the thumb, which initWithFrame has made by now.
    auto track = initWithFrame(frame);
    track->setPPaddingLeft(values.pPaddingLeft);
    track->setPPaddingRight(values.pPaddingRight);
    track->setPLineWidth(values.pLineWidth);
    track->setPThumbExtraMargin(values.pThumbExtraMargin);
    return track;
}

// The thumb must exist before the pan recogniser, which is attached to it. The setters for
// outlines, paddings and thumb fill also use it without a check.
void NYXScrollbarView::doInitialize() {
    initializeThumbProperties();
    createThumbView();
    createPanGestureRecognizer();
    createTapGestureRecognizer();
}

void NYXScrollbarView::initializeThumbProperties() {
    pThumbPositionInPercent_ = 0;
    pThumbSizeInPercent_ = 0.1;
    pMinimumThumbSizeInPixels_ = 30;
}

void NYXScrollbarView::createThumbView() {
    // The full size is provisional: layoutSubviews gives the thumb its real height and place.
    pThumbView_ = NYXScrollbarThumbView::initWithFrame(ui::MakeRect(0, 0, frame().width(), frame().height()));
    addSubview(pThumbView_);
}

void NYXScrollbarView::createPanGestureRecognizer() {
    // The recognisers live in the view tree; they must not keep the track alive.
    std::weak_ptr<NYXScrollbarView> weakSelf = std::static_pointer_cast<NYXScrollbarView>(shared_from_this());
    pThumbView_->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([weakSelf](ui::GestureRecognizer& r) {
        if (auto self = weakSelf.lock()) self->onPanGestureRecognizer(r);
    }));
}

void NYXScrollbarView::createTapGestureRecognizer() {
    // Attached to the track, unlike the pan recogniser on the thumb, and weak for the same reason.
    std::weak_ptr<NYXScrollbarView> weakSelf = std::static_pointer_cast<NYXScrollbarView>(shared_from_this());
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& r) {
        if (auto self = weakSelf.lock()) self->onTapGestureRecognizer(r);
    }));
}

// ---- settings -------------------------------------------------------------------

void NYXScrollbarView::setPLightOutlineColor(ui::ColorPtr color) {
    // The thumb gets its copy first; after the move below, color would be empty.
    pThumbView_->setPLightOutlineColor(color);
    NYXScrollbarOutlineView::setPLightOutlineColor(std::move(color));
}

void NYXScrollbarView::setPDarkOutlineColor(ui::ColorPtr color) {
    pThumbView_->setPDarkOutlineColor(color);
    NYXScrollbarOutlineView::setPDarkOutlineColor(std::move(color));
}

void NYXScrollbarView::setPPaddingLeft(double padding) {
    pThumbView_->setPPaddingLeft(padding);
    NYXScrollbarOutlineView::setPPaddingLeft(padding);
}

void NYXScrollbarView::setPPaddingRight(double padding) {
    pThumbView_->setPPaddingRight(padding);
    NYXScrollbarOutlineView::setPPaddingRight(padding);
}

// The thumb's top, height and width are all worked out from the line width, so this needs a new
// layout as well as the redraw that the other outline setters ask for.
void NYXScrollbarView::setPLineWidth(double width) {
    pThumbView_->setPLineWidth(width);
    NYXScrollbarOutlineView::setPLineWidth(width);
    setNeedsLayoutAndDisplay();
}

void NYXScrollbarView::setPFillColor(ui::ColorPtr color) {
    pFillColor_ = std::move(color);
    setNeedsDisplay();
}

void NYXScrollbarView::setPThumbFillColor(ui::ColorPtr color) {
    pThumbFillColor_ = color;
    pThumbView_->setPFillColor(std::move(color));
}

void NYXScrollbarView::setPThumbExtraMargin(double margin) {
    pThumbExtraMargin_ = margin;
    setNeedsLayoutAndDisplay();
}

// Only records the place and asks for layout; the thumb's frame follows in layoutSubviews, so a
// caller that needs it at once must force the layout, as the tap handler does.
void NYXScrollbarView::setPThumbPositionInPercent(double position) {
    pThumbPositionInPercent_ = clampValue_withMin_andMax(position, 0, 1);
    setNeedsLayoutAndDisplay();
}

void NYXScrollbarView::setPThumbSizeInPercent(double size) {
    pThumbSizeInPercent_ = clampValue_withMin_andMax(size, 0, 1);
    setNeedsLayoutAndDisplay();
}

// Layout alone is enough, as layoutSubviews marks the thumb for redrawing.
void NYXScrollbarView::setPMinimumThumbSizeInPixels(double size) {
    pMinimumThumbSizeInPixels_ = size;
    setNeedsLayout();
}

void NYXScrollbarView::setNeedsLayoutAndDisplay() {
    setNeedsLayout();
    setNeedsDisplay();
    pThumbView_->setNeedsDisplay();
}

double NYXScrollbarView::clampValue_withMin_andMax(double value, double minimum, double maximum) {
    // Comparisons with NaN are false, so without the explicit test it would pass both bounds and
    // be returned.
    if (std::isnan(value) || value < minimum) return minimum;
    if (value > maximum) return maximum;
    return value;
}

// ---- lengths and layout ------------------------------------------------------------

double NYXScrollbarView::pThumbMinimumTop() const { return 2 * pLineWidth() + pThumbExtraMargin_; }

// A height of 200 with line width 1 and extra margin 3 loses 5 points at each end, which leaves
// 190.
double NYXScrollbarView::pThumbMaximumHeight() const {
    return frame().height() - 2 * (2 * pLineWidth() + pThumbExtraMargin_);
}

// Reads the height from the thumb's frame, not from the size setting, so the result is current
// only once the layout has stored the new height.
double NYXScrollbarView::pThumbMaximumTop() const {
    return frame().height() - pThumbView_->frame().height() - 2 * pLineWidth() - pThumbExtraMargin_;
}

// Example: height 200, line width 1, margin 3, size 0.1. The share is 190 x 0.1 = 19, raised to
// the minimum of 30. The top then runs from 5 to 200 - 30 - 2 - 3 = 165, and position 0.5 puts it
// at 5 + 160 x 0.5 = 85.
void NYXScrollbarView::layoutSubviews() {
    double thumbHeight = std::max(pThumbMaximumHeight() * pThumbSizeInPercent_, pMinimumThumbSizeInPixels_);
    // The height goes in first: the maximum top is measured from it.
    ui::Rect thumb = pThumbView_->frame();
    thumb.size.height = thumbHeight;
    pThumbView_->setFrame(thumb);
    double top = pThumbMinimumTop() + (pThumbMaximumTop() - pThumbMinimumTop()) * pThumbPositionInPercent_;
    // Leaves both outlines and one more point free on each side: with a track width of 20 and line
    // width 1 the thumb starts at x = 3 and is 14 wide.
    pThumbView_->setFrame(ui::MakeRect(2 * pLineWidth() + 1, top, frame().width() - 4 * pLineWidth() - 2, thumbHeight));
    pThumbView_->setNeedsDisplay();
}

void NYXScrollbarView::drawRect(const ui::Rect& rect) { drawOutlinesInRect(rect, pFillColor_, nullptr); }

// ---- gestures -------------------------------------------------------------------

void NYXScrollbarView::onPanGestureRecognizer(ui::GestureRecognizer& recognizer) {
    using State = ui::GestureRecognizer::State;
    if (recognizer.state() == State::Began) {
        // The start is kept for the whole drag. Each step adds the pan's translation to it rather
        // than to the current top, so movement is not counted twice.
        pThumbPositionBeforePanGesture_ = pThumbView_->frame().minY();
        return;
    }
    if (recognizer.state() != State::Changed) return;
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) return;
    double minimumTop = pThumbMinimumTop();
    double maximumTop = pThumbMaximumTop();
    double top = clampValue_withMin_andMax(pThumbPositionBeforePanGesture_ + pan->translationInView(this).y, minimumTop,
                                           maximumTop);
    // The frame is set directly so the thumb follows the finger now; the position set below leads
    // the next layout to the same top.
    ui::Rect thumb = pThumbView_->frame();
    thumb.origin.y = top;
    pThumbView_->setFrame(thumb);
    double usable = maximumTop - minimumTop;
    // With tops from 5 to 165, a drag of 40 from the upper end gives top 45 and position 40 / 160
    // = 0.25. When the thumb leaves no room to move, usable is 0 or less and the position becomes
    // 0 instead of the result of a division.
    setPThumbPositionInPercent(usable <= 0 ? 0 : (top - minimumTop) / usable);
    runDidChangeCallback();
}

void NYXScrollbarView::onTapGestureRecognizer(ui::GestureRecognizer& recognizer) {
    // A tap pages by the thumb's size: from position 0.5 with size 0.1 it goes to 0.4 above the
    // thumb or 0.6 below it, and the setter stops it at 0 and 1. A tap on the thumb itself keeps
    // the position but still runs the callback.
    double y = recognizer.locationInView(this).y;
    ui::Rect thumb = pThumbView_->frame();
    if (y < thumb.minY())
        setPThumbPositionInPercent(pThumbPositionInPercent_ - pThumbSizeInPercent_);
    else if (y > thumb.maxY())
        setPThumbPositionInPercent(pThumbPositionInPercent_ + pThumbSizeInPercent_);
    // The owner reads the new place right away, so the thumb moves now.
    setNeedsLayoutAndDisplay();
    layoutIfNeeded();
    runDidChangeCallback();
}

void NYXScrollbarView::runDidChangeCallback() {
    if (!pDidChangeCallback_) return;
    // A copy: the callback may replace itself.
    auto callback = pDidChangeCallback_;
    callback(*this);
}
