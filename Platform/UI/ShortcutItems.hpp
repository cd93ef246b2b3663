// Home-screen shortcut items: the list the app publishes on its icon, the
// device's force-touch capability that decides whether the icon offers
// them, and the delivery of a chosen item to the app delegate, at launch or
// while the app runs in the background.
//
// Example:
//   ui::ShortcutItems::setShortcutItems({{u"com.example.new", u"New", u"A page", u"tb_plus"}});
//   ui::ShortcutItems::performShortcutItem(app, items[0], [](bool ok) { ... });
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

namespace ui {

class Application;

// The launch option that names the shortcut item the app was started with.
inline const ns::String UIApplicationLaunchOptionsShortcutItemKey = u"UIApplicationLaunchOptionsShortcutItemKey";

struct ApplicationShortcutItem {
    ns::String type;
    ns::String localizedTitle;
    std::optional<ns::String> localizedSubtitle;
    ns::String iconTemplateImageName;  // a template image of the app's bundle
    friend bool operator==(const ApplicationShortcutItem&, const ApplicationShortcutItem&) = default;
};

// An application delegate that takes shortcut items implements this too.
class ShortcutItemDelegate {
public:
    virtual ~ShortcutItemDelegate() = default;
    // The completion tells the system whether the action ran; it may be kept and called later, or never.
    virtual void application_performActionForShortcutItem_completionHandler(Application& application,
                                                                            const ApplicationShortcutItem& item,
                                                                            ns::Block<void(bool)> completion) = 0;
};

class ShortcutItems {
public:
    // The items published on the icon, in order.
    static std::vector<ApplicationShortcutItem> shortcutItems();
    static void setShortcutItems(std::vector<ApplicationShortcutItem> items);

    // Whether the device offers force touch: set by the host and tests; when
    // never set, phones have it and tablets do not.
    static bool isForceTouchAvailable();
    static void setForceTouchAvailable(std::optional<bool> available);

    // The user picks the item while the app runs: an active app goes to the
    // background first (the user is on the Home screen), then the delegate
    // gets the item and the app comes to the foreground. Input events of the
    // main run loop.
    static void performShortcutItem(Application& application, const ApplicationShortcutItem& item,
                                    ns::Block<void(bool)> completion = nullptr);
    // The app is started by the item: it launches with the item's type as a
    // launch option, the delegate gets the item right after launching and
    // before the app becomes active.
    static void launchWithShortcutItem(Application& application, const ApplicationShortcutItem& item,
                                       ns::Block<void(bool)> completion = nullptr);
};

}  // namespace ui
