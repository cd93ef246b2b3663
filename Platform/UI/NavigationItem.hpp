// Navigation items: what a navigation bar shows for one controller: a title,
// a prompt above it, the title of the back button leading back to it, and the
// bar button items on either side.
#pragma once

#include "Platform/UI/Toolbar.hpp"

#include <vector>

namespace ui {

class NavigationItem final : public ns::Object {
public:
    NavigationItem() = default;
    explicit NavigationItem(const std::optional<ns::String>& title) : title_(title) {}

    std::optional<ns::String> title() const { return title_; }
    void setTitle(const std::optional<ns::String>& title) { title_ = title; }
    std::optional<ns::String> prompt() const { return prompt_; }
    void setPrompt(const std::optional<ns::String>& prompt) { prompt_ = prompt; }
    // Shown on the back button of the controller pushed above; nil: this item's title.
    std::optional<ns::String> backButtonTitle() const { return backButtonTitle_; }
    void setBackButtonTitle(const std::optional<ns::String>& title) { backButtonTitle_ = title; }
    // Whether the bar leaves out the back button while this item is on top:
    // a screen whose predecessor is never meant to be seen again.
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides) { hidesBackButton_ = hides; }

    // Left items in order from the left edge, right items from the right edge.
    const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(const std::vector<BarButtonItemPtr>& items) { left_ = items; }
    const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(const std::vector<BarButtonItemPtr>& items) { right_ = items; }
    // The first item of a side, or nil; setting one replaces the whole side.
    BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(const BarButtonItemPtr& item) { left_ = single(item); }
    BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(const BarButtonItemPtr& item) { right_ = single(item); }

private:
    static std::vector<BarButtonItemPtr> single(const BarButtonItemPtr& item) {
        return item ? std::vector<BarButtonItemPtr>{item} : std::vector<BarButtonItemPtr>{};
    }

    std::optional<ns::String> title_;
    std::optional<ns::String> prompt_;
    std::optional<ns::String> backButtonTitle_;
    bool hidesBackButton_ = false;
    std::vector<BarButtonItemPtr> left_;
    std::vector<BarButtonItemPtr> right_;
};

using NavigationItemPtr = std::shared_ptr<NavigationItem>;

}  // namespace ui
