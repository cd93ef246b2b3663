// The shared edit menu: which commands it offers, showing, hiding and taps.
#include "Platform/UI/MenuController.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/Responder.hpp"
#include "Platform/UI/View.hpp"

#include <algorithm>

namespace ui {

std::shared_ptr<MenuController> MenuController::sharedMenuController() {
    return ns::SharedInstance<MenuController>::get();
}

// Built once, on the first call, and shared afterwards. The table's order is the order in which
// the menu offers the commands.
const std::vector<MenuItemPtr>& MenuController::standardMenuItems() {
    static const std::vector<MenuItemPtr> items = [] {
        const char16_t* const table[][2] = {
            {u"Cut", u"cut:"},
            {u"Copy", u"copy:"},
            {u"Paste", u"paste:"},
            {u"Delete", u"delete:"},
            {u"Select", u"select:"},
            {u"Select All", u"selectAll:"},
            {u"Bold", u"toggleBoldface:"},
            {u"Italic", u"toggleItalics:"},
            {u"Underline", u"toggleUnderline:"},
            {u"Left to Right", u"makeTextWritingDirectionLeftToRight:"},
            {u"Right to Left", u"makeTextWritingDirectionRightToLeft:"},
        };
        std::vector<MenuItemPtr> made;
        for (const auto& row : table) made.push_back(std::make_shared<MenuItem>(row[0], row[1]));
        return made;
    }();
    return items;
}

void MenuController::setTargetRect_inView(const Rect& rect, const std::shared_ptr<View>& view) {
    // Only records the target; a menu already showing keeps its items until update runs.
    targetRect_ = rect;
    targetView_ = view;
}

namespace {

// The chain the menu asks starts at the first responder; without one, at the
// view the menu points at.
ResponderPtr chainStart(const std::shared_ptr<View>& target) {
    if (auto first = Responder::currentFirstResponder()) return first;
    return target;
}

}  // namespace

std::vector<MenuItemPtr> MenuController::offeredItems() const {
    auto target = targetView();
    // The target must be in a window even when the first responder starts the chain, so a menu
    // whose view has left the window offers nothing.
    if (!target || !target->window()) return {};
    ResponderPtr start = chainStart(target);
    if (!start) return {};
    auto sender = std::const_pointer_cast<ns::Object>(shared_from_this());
    std::vector<MenuItemPtr> offered;
    // Standard commands come before the custom ones. An item is offered only when some responder
    // on the chain accepts its action; null items are skipped.
    for (const auto* list : {&standardMenuItems(), &menuItems_})
        for (const auto& item : *list)
            if (item && start->targetForAction_withSender(item->action(), sender)) offered.push_back(item);
    return offered;
}

void MenuController::setMenuVisible_animated(bool visible, bool animated) {
    (void)animated;  // no animation runs headless; the change is complete on return
    if (visible == visible_) {
        // Showing a visible menu again refreshes its items, and hides it if none are left.
        if (visible) update();
        return;
    }
    if (visible) {
        auto offered = offeredItems();
        // With nothing to offer the menu stays hidden, and no notification is posted.
        if (offered.empty()) return;
        post(UIMenuControllerWillShowMenuNotification);
        // The state changes between the two notifications: observers of the first still see the
        // old state, those of the second the new one. Hiding below follows the same order.
        shownItems_ = std::move(offered);
        visible_ = true;
        post(UIMenuControllerDidShowMenuNotification);
    } else {
        post(UIMenuControllerWillHideMenuNotification);
        shownItems_.clear();
        visible_ = false;
        post(UIMenuControllerDidHideMenuNotification);
    }
}

void MenuController::update() {
    if (!visible_) return;
    auto offered = offeredItems();
    if (offered.empty()) {
        // Goes through the normal hiding path, so observers get the hide notifications.
        setMenuVisible(false);
        return;
    }
    shownItems_ = std::move(offered);
}

bool MenuController::tapItemWithTitle(const ns::String& title) {
    if (!visible_) return false;
    // Searches only the items on show; with equal titles the first one wins.
    auto found = std::find_if(shownItems_.begin(), shownItems_.end(),
                              [&](const MenuItemPtr& item) { return item->title() == title; });
    if (found == shownItems_.end()) return false;
    // A copy, because the action may refresh or hide the menu and so invalidate the iterator.
    MenuItemPtr item = *found;
    // Hold on to ourselves: the action may reset the shared instance.
    auto self = std::static_pointer_cast<MenuController>(shared_from_this());
    // The handler is looked up afresh, as the first responder may have changed since the menu
    // appeared. If nobody accepts the action any more, the menu still closes and the tap counts as
    // handled.
    if (ResponderPtr start = chainStart(targetView()))
        if (ResponderPtr handler = start->targetForAction_withSender(item->action(), self))
            handler->performAction(item->action(), self);
    // The action runs while the menu is still up (it may read the menu); the menu goes afterwards.
    setMenuVisible(false);
    return true;
}

void MenuController::post(const ns::String& name) {
    // The controller itself is the notification's object, so observers can filter on it.
    ns::NotificationCenter::defaultCenter().postNotificationName_object(name, shared_from_this());
}

}  // namespace ui
