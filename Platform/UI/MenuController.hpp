// The edit menu: one shared menu controller pointing at a rectangle of a view,
// offering the standard edit commands and custom menu items whose actions the
// responder chain (from the first responder) can perform. A tap sends the
// item's action along the chain with the menu controller as sender.
//
// Example:
//   auto menu = ui::MenuController::sharedMenuController();
//   menu->setMenuItems({std::make_shared<ui::MenuItem>(u"Define", u"define:")});
//   menu->setTargetRect_inView(caretRect, textView);
//   menu->setMenuVisible_animated(true, true);   // stays hidden when nothing is offered
//   menu->shownItems();                          // Copy, Select All, …, Define
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"
#include "Platform/UI/Geometry.hpp"

#include <memory>
#include <vector>

namespace ui {

class View;

// Posted with the menu controller as object, each pair around the change of visibility.
inline const ns::String UIMenuControllerWillShowMenuNotification = u"UIMenuControllerWillShowMenuNotification";
inline const ns::String UIMenuControllerDidShowMenuNotification = u"UIMenuControllerDidShowMenuNotification";
inline const ns::String UIMenuControllerWillHideMenuNotification = u"UIMenuControllerWillHideMenuNotification";
inline const ns::String UIMenuControllerDidHideMenuNotification = u"UIMenuControllerDidHideMenuNotification";

// A command of the edit menu: its title and the name of the action it sends.
class MenuItem : public ns::Object {
public:
    MenuItem(ns::String title, ns::String action) : title_(std::move(title)), action_(std::move(action)) {}

    const ns::String& title() const { return title_; }
    void setTitle(ns::String title) { title_ = std::move(title); }
    const ns::String& action() const { return action_; }
    void setAction(ns::String action) { action_ = std::move(action); }

private:
    ns::String title_;
    ns::String action_;
};

using MenuItemPtr = std::shared_ptr<MenuItem>;

// With the platform's values.
enum class MenuControllerArrowDirection { Default = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

class MenuController : public ns::Object {
public:
    static std::shared_ptr<MenuController> sharedMenuController();

    // The standard edit commands in the order the menu offers them.
    static const std::vector<MenuItemPtr>& standardMenuItems();

    // The custom items, offered after the standard commands; empty for none.
    const std::vector<MenuItemPtr>& menuItems() const { return menuItems_; }
    // Takes effect when the menu is next shown or updated.
    void setMenuItems(std::vector<MenuItemPtr> items) { menuItems_ = std::move(items); }

    void setTargetRect_inView(const Rect& rect, const std::shared_ptr<View>& view);
    const Rect& targetRect() const { return targetRect_; }
    // Nil when none was set or it went away.
    std::shared_ptr<View> targetView() const { return targetView_.lock(); }

    MenuControllerArrowDirection arrowDirection() const { return arrowDirection_; }
    void setArrowDirection(MenuControllerArrowDirection direction) { arrowDirection_ = direction; }

    bool isMenuVisible() const { return visible_; }
    // Showing needs a target view in a window and at least one command the
    // responder chain can perform; otherwise the menu stays hidden. Showing a
    // visible menu updates its commands. Headless, an animated change ends at once.
    void setMenuVisible_animated(bool visible, bool animated);
    void setMenuVisible(bool visible) { setMenuVisible_animated(visible, false); }
    // Asks the responder chain again which commands to offer; hides the menu
    // when none is left.
    void update();

    // The commands of the visible menu: the standard ones, then the custom
    // items; empty while hidden.
    const std::vector<MenuItemPtr>& shownItems() const { return shownItems_; }
    // What a tap on a shown command does: its action travels the responder
    // chain with this controller as sender, then the menu hides. False when
    // no shown command has the title.
    bool tapItemWithTitle(const ns::String& title);

private:
    std::vector<MenuItemPtr> offeredItems() const;
    void post(const ns::String& name);

    std::vector<MenuItemPtr> menuItems_;
    std::vector<MenuItemPtr> shownItems_;
    Rect targetRect_;
    std::weak_ptr<View> targetView_;
    MenuControllerArrowDirection arrowDirection_ = MenuControllerArrowDirection::Default;
    bool visible_ = false;
};

}  // namespace ui
