/*
 * Builds bar button items, places them in a toolbar and sends their actions on a tap. Setting the
 * items gives each one a weak link back to its bar, and an item follows that link to find its
 * frame in the window. Widths are computed anew from the current items on each request and summed
 * from the left to place an item, so a changed width or bar size shows in the next answer.
 */
#include "Platform/UI/Toolbar.hpp"

#include "Platform/UI/Application.hpp"

#include <algorithm>

namespace ui {

BarButtonItemPtr BarButtonItem::initWithTitle_style_target_action(const ns::String& title, BarButtonItemStyle style,
                                                                  const ns::ObjectPtr& target,
                                                                  const std::optional<ns::String>& action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    item->target_ = target;
    item->action_ = action;
    return item;
}

BarButtonItemPtr BarButtonItem::initWithBarButtonSystemItem_target_action(BarButtonSystemItem systemItem,
                                                                          const ns::ObjectPtr& target,
                                                                          const std::optional<ns::String>& action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem_ = systemItem;
    item->target_ = target;
    item->action_ = action;
    return item;
}

BarButtonItemPtr BarButtonItem::initWithCustomView(const ViewPtr& view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = view;
    return item;
}

BarButtonItemPtr BarButtonItem::fixedSpace(double width) {
    auto item = initWithBarButtonSystemItem_target_action(BarButtonSystemItem::FixedSpace, nullptr, std::nullopt);
    item->width_ = width;
    return item;
}

BarButtonItemPtr BarButtonItem::flexibleSpace() {
    return initWithBarButtonSystemItem_target_action(BarButtonSystemItem::FlexibleSpace, nullptr, std::nullopt);
}

bool BarButtonItem::isSpace() const {
    // An item without a system item compares unequal to both, so titled and custom view items are
    // not spaces.
    return systemItem_ == BarButtonSystemItem::FlexibleSpace || systemItem_ == BarButtonSystemItem::FixedSpace;
}

bool BarButtonItem::performTap() {
    if (!enabled_ || isSpace() || !action_) return false;
    // The item goes along as the sender, so it must be owned by a shared_ptr; shared_from_this()
    // throws otherwise.
    auto self = shared_from_this();
    // A target that went away leaves a nil target: the responder chain decides, as on the platform.
    auto target = target_.lock();
    return Application::sharedApplication().sendAction_to_from_forEvent(*action_, target, self);
}

void Toolbar::setItems_animated(const std::vector<BarButtonItemPtr>& items, bool) {
    // Old custom views leave first, so one that is also in the new list is added again below. A
    // view that has since moved to another parent is left there.
    for (auto& old : items_)
        if (old->customView() && old->customView()->superview().get() == this) old->customView()->removeFromSuperview();
    items_ = items;
    ++itemUpdates_;
    auto self = std::static_pointer_cast<Toolbar>(shared_from_this());
    // Items taken off the bar keep their link to it, but frameForItem() no longer finds them, so
    // their window frame is zero.
    for (auto& item : items_) item->toolbar_ = self;
    for (auto& item : items_)
        if (item->customView()) addSubview(item->customView());
    setNeedsLayout();
}

BarButtonItemPtr Toolbar::itemWithTag(ns::Integer tag) const {
    for (auto& item : items_)
        if (item->tag() == tag) return item;
    return nullptr;
}

}  // namespace ui

namespace ui {

std::vector<double> Toolbar::itemWidths() const {
    std::vector<double> widths;
    double fixed = 0;
    int flexible = 0;
    for (const auto& item : items_) {
        double width = 0;
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            // Its width stays 0 for now, since the share is known only after all other widths are
            // summed.
            ++flexible;
        } else if (item->customView()) {
            width = item->customView()->frame().width();
        } else if (item->width() > 0 || item->isSpace()) {
            width = std::max(0.0, item->width());
        } else {
            width = cItemWidth;
        }
        fixed += width;
        widths.push_back(width);
    }
    // A 320 wide bar with two 40 wide buttons and two flexible spaces gives each space (320 - 80)
    // / 2 = 120.
    const double share = flexible ? std::max(0.0, (frame().width() - fixed) / flexible) : 0;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->systemItem() == BarButtonSystemItem::FlexibleSpace) widths[i] = share;
    return widths;
}

std::optional<Rect> Toolbar::frameForItem(const BarButtonItem* item) const {
    const auto widths = itemWidths();
    double x = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        // Matched by identity. With widths 40, 120 and 40 the third item starts at x = 160.
        if (items_[i].get() == item) return MakeRect(x, 0, widths[i], frame().height());
        x += widths[i];
    }
    return std::nullopt;
}

Rect BarButtonItem::frameInWindow() const {
    auto bar = toolbar();
    if (!bar || !bar->window()) return Rect{};
    auto frame = bar->frameForItem(this);
    // Converting to a nil view yields window coordinates.
    return frame ? bar->convertRect_toView(*frame, nullptr) : Rect{};
}

}  // namespace ui
