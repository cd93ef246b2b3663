#include "Platform/UI/Toolbar.hpp"

#include "Platform/UI/Application.hpp"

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
    return systemItem_ == BarButtonSystemItem::FlexibleSpace || systemItem_ == BarButtonSystemItem::FixedSpace;
}

bool BarButtonItem::performTap() {
    if (!enabled_ || isSpace() || !action_) return false;
    auto self = shared_from_this();
    // A target that went away leaves a nil target: the responder chain decides, as on the platform.
    auto target = target_.lock();
    return Application::sharedApplication().sendAction_to_from_forEvent(*action_, target, self);
}

void Toolbar::setItems_animated(const std::vector<BarButtonItemPtr>& items, bool) {
    for (auto& old : items_)
        if (old->customView() && old->customView()->superview().get() == this) old->customView()->removeFromSuperview();
    items_ = items;
    ++itemUpdates_;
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
