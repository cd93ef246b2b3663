// Toolbars and their bar button items. An item has a title or image name, a
// style, a width (fixed spaces) or flexible space, a tag, accessibility texts,
// and a target and action; a tap sends the action, along the responder chain
// when the target is nil.
#pragma once

#include "Platform/UI/View.hpp"

#include <vector>

namespace ui {

enum class BarButtonSystemItem { Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4, FlexibleSpace = 5, FixedSpace = 6,
                                 Compose = 7, Reply = 8, Action = 9, Organize = 10, Bookmarks = 11, Search = 12,
                                 Refresh = 13, Stop = 14, Camera = 15, Trash = 16, Play = 17, Pause = 18, Rewind = 19,
                                 FastForward = 20, Undo = 21, Redo = 22 };
enum class BarButtonItemStyle { Plain = 0, Done = 2 };

class BarButtonItem final : public ns::Object {
public:
    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> initWithTitle_style_target_action(const ns::String& title,
                                                                            BarButtonItemStyle style,
                                                                            const ns::ObjectPtr& target,
                                                                            const std::optional<ns::String>& action);
    static std::shared_ptr<BarButtonItem> initWithBarButtonSystemItem_target_action(
        BarButtonSystemItem item, const ns::ObjectPtr& target, const std::optional<ns::String>& action);
    static std::shared_ptr<BarButtonItem> initWithCustomView(const ViewPtr& view);
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);
    static std::shared_ptr<BarButtonItem> flexibleSpace();

    std::optional<ns::String> title() const { return title_; }
    void setTitle(const std::optional<ns::String>& title) { title_ = title; }
    std::optional<ns::String> imageName() const { return imageName_; }
    void setImageName(const std::optional<ns::String>& name) { imageName_ = name; }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    bool isSpace() const;
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    ns::Integer tag() const { return tag_; }
    void setTag(ns::Integer tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    ViewPtr customView() const { return customView_; }
    ColorPtr tintColor() const { return tintColor_; }
    void setTintColor(ColorPtr color) { tintColor_ = std::move(color); }
    ns::ObjectPtr target() const { return target_.lock(); }
    void setTarget(const ns::ObjectPtr& target) { target_ = target; }
    std::optional<ns::String> action() const { return action_; }
    void setAction(const std::optional<ns::String>& action) { action_ = action; }
    std::optional<ns::String> accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(const std::optional<ns::String>& label) { accessibilityLabel_ = label; }
    std::optional<ns::String> accessibilityHint() const { return accessibilityHint_; }
    void setAccessibilityHint(const std::optional<ns::String>& hint) { accessibilityHint_ = hint; }

    // Input path: a tap sends the action; false when disabled, a space or without action.
    bool performTap();

    // The toolbar that shows the item last (set when a toolbar takes it), or nil.
    std::shared_ptr<class Toolbar> toolbar() const { return toolbar_.lock(); }
    // The item's frame in the window it is shown in: a zero rectangle when it
    // is in no toolbar, or its toolbar is in no window.
    Rect frameInWindow() const;

    ns::String className() const override { return u"UIBarButtonItem"; }

private:
    std::optional<ns::String> title_;
    std::optional<ns::String> imageName_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    double width_ = 0;
    ns::Integer tag_ = 0;
    bool enabled_ = true;
    ViewPtr customView_;
    ColorPtr tintColor_;
    std::weak_ptr<ns::Object> target_;
    std::optional<ns::String> action_;
    std::optional<ns::String> accessibilityLabel_;
    std::optional<ns::String> accessibilityHint_;
    std::weak_ptr<class Toolbar> toolbar_;
    friend class Toolbar;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

enum class BarStyle { Default = 0, Black = 1 };

class Toolbar : public View {
public:
    using View::View;
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    ColorPtr barTintColor() const { return barTintColor_; }
    void setBarTintColor(ColorPtr color) { barTintColor_ = std::move(color); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    const std::vector<BarButtonItemPtr>& items() const { return items_; }
    void setItems_animated(const std::vector<BarButtonItemPtr>& items, bool animated);
    void setItems(const std::vector<BarButtonItemPtr>& items) { setItems_animated(items, false); }
    // The first item with the tag, or nil.
    BarButtonItemPtr itemWithTag(ns::Integer tag) const;
    // How often the items were set: each set is one visible update of the bar.
    int itemUpdateCount() const { return itemUpdates_; }

    // Item layout, left to right over the toolbar's width: a fixed space and
    // a button with a width of its own take that width, other buttons
    // cItemWidth (a custom view its own width); flexible spaces share what
    // is left evenly (never below 0, so a bar too narrow overflows on the
    // right). The frame is in the toolbar's coordinates, full height; nil
    // when the item is not one of the toolbar's. A space object standing at
    // several places answers its first place.
    static constexpr double cItemWidth = 40;
    std::optional<Rect> frameForItem(const BarButtonItem* item) const;
    // The width each item takes in that layout, in item order.
    std::vector<double> itemWidths() const;

private:
    std::vector<BarButtonItemPtr> items_;
    int itemUpdates_ = 0;
    BarStyle barStyle_ = BarStyle::Default;
    ColorPtr barTintColor_;
    bool translucent_ = true;
};

}  // namespace ui
