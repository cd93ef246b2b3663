/*
 * Keeps the published shortcut items and a force-touch override in one process-wide state, and
 * delivers a chosen item to the application delegate. Both deliveries end in hand(): for a running
 * app as an event posted to the main run loop between background and foreground, for a launch from
 * a one-time observer of the launch notification. Each holds a bare pointer to the Application,
 * which must outlive the delivery.
 */
#include "Platform/UI/ShortcutItems.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Device.hpp"

#include <memory>

namespace ui {

namespace {

struct ShortcutState {
    std::vector<ApplicationShortcutItem> items;
    std::optional<bool> forceTouch;
};

ShortcutState& state() {
    static ShortcutState* shared = [] {
        auto* created = new ShortcutState();
        // The reset refills the same object, so the static pointer stays good.
        ns::SharedInstances::addResetHook([created] { *created = ShortcutState(); });
        return created;
    }();
    return *shared;
}

void hand(Application& application, const ApplicationShortcutItem& item, ns::Block<void(bool)> completion) {
    auto taker = std::dynamic_pointer_cast<ShortcutItemDelegate>(application.delegate());
    // A delegate without the entry point leaves the completion uncalled, as the system does.
    if (taker) taker->application_performActionForShortcutItem_completionHandler(application, item, std::move(completion));
}

}  // namespace

std::vector<ApplicationShortcutItem> ShortcutItems::shortcutItems() { return state().items; }

void ShortcutItems::setShortcutItems(std::vector<ApplicationShortcutItem> items) { state().items = std::move(items); }

bool ShortcutItems::isForceTouchAvailable() {
    // The test is whether a value is set, so an explicit false wins on a phone too; setting nil
    // brings back the idiom's answer.
    if (state().forceTouch) return *state().forceTouch;
    return Device::userInterfaceIdiom() == UserInterfaceIdiom::Phone;
}

void ShortcutItems::setForceTouchAvailable(std::optional<bool> available) { state().forceTouch = available; }

void ShortcutItems::performShortcutItem(Application& application, const ApplicationShortcutItem& item,
                                        ns::Block<void(bool)> completion) {
    if (application.applicationState() != ApplicationState::Background) application.enterBackground();
    Application* app = &application;
    // The event holds its own copies of item and completion, as the caller's may be gone when it
    // runs.
    ns::RunLoop::main().postEvent([app, item, completion]() mutable { hand(*app, item, std::move(completion)); });
    application.enterForeground();
}

void ShortcutItems::launchWithShortcutItem(Application& application, const ApplicationShortcutItem& item,
                                           ns::Block<void(bool)> completion) {
    // The launch and the activation are two events; the item goes in between,
    // when the launch notification is posted.
    auto token = std::make_shared<ns::ObjectPtr>();
    // The observer must be registered before launchWithOptions posts the notification. Its block
    // needs a token that exists only once registration returns, hence the shared holder.
    Application* app = &application;
    *token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        UIApplicationDidFinishLaunchingNotification, {}, [app, item, completion, token](const ns::Notification&) mutable {
            ns::NotificationCenter::defaultCenter().removeObserver(*token);
            hand(*app, item, std::move(completion));
            token.reset();
        });
    // The options carry only the type; the full item travels in the observer's block.
    application.launchWithOptions(ns::Dictionary{{UIApplicationLaunchOptionsShortcutItemKey, ns::Id(item.type)}});
}

}  // namespace ui
