// The application: its life cycle as input events on the main run loop
// (launch, become and resign active, background and foreground, open URL,
// memory warning), reported to the delegate and posted as notifications; the
// key window; actions sent along the responder chain; the alerts on screen.
// The host and the test driver start these events; each is delivered in a
// turn of the run loop, one event per turn.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/UI/Responder.hpp"

#include <memory>
#include <vector>

namespace ui {

class Application;
class Window;

inline const ns::String UIApplicationDidFinishLaunchingNotification = u"UIApplicationDidFinishLaunchingNotification";
inline const ns::String UIApplicationDidBecomeActiveNotification = u"UIApplicationDidBecomeActiveNotification";
inline const ns::String UIApplicationWillResignActiveNotification = u"UIApplicationWillResignActiveNotification";
inline const ns::String UIApplicationDidEnterBackgroundNotification = u"UIApplicationDidEnterBackgroundNotification";
inline const ns::String UIApplicationWillEnterForegroundNotification = u"UIApplicationWillEnterForegroundNotification";
inline const ns::String UIApplicationDidReceiveMemoryWarningNotification = u"UIApplicationDidReceiveMemoryWarningNotification";
inline const ns::String UIDeviceOrientationDidChangeNotification = u"UIDeviceOrientationDidChangeNotification";
// The user's preferred text size changed.
inline const ns::String UIContentSizeCategoryDidChangeNotification = u"UIContentSizeCategoryDidChangeNotification";

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool application_didFinishLaunchingWithOptions(Application&, const ns::Dictionary& options) {
        (void)options;
        return true;
    }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual bool application_openURL_options(Application&, const ns::URLPtr& url, const ns::Dictionary& options) {
        (void)url;
        (void)options;
        return false;
    }
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    // The delegate's window (the one the app shows).
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

class Application final : public Responder {
public:
    // Lives for the whole program; tests reset it (SharedInstances::resetAll).
    static Application& sharedApplication();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationState applicationState() const { return state_; }

    // ---- life cycle: each posts an input event to the main run loop
    void launchWithOptions(const ns::Dictionary& options = {});  // finish launching, then become active
    void resignActive();
    void becomeActive();
    void enterBackground();  // resigns active first when active
    void enterForeground();  // then becomes active
    void openURL(const ns::URLPtr& url, const ns::Dictionary& options = {});
    void receiveMemoryWarning();

    // ---- windows
    std::shared_ptr<Window> keyWindow() const { return keyWindow_; }
    void setKeyWindow(const std::shared_ptr<Window>& window);
    std::vector<std::shared_ptr<Window>> windows() const { return windows_; }
    // Puts a window that is not key (the keyboard's) after all others,
    // moving it there when it is known already.
    void addWindow(const std::shared_ptr<Window>& window);

    // ---- actions
    // Sends the action to `target`, or with a nil target along the responder
    // chain from the first responder (from the sender when there is none).
    // Returns whether some responder handled it.
    bool sendAction_to_from_forEvent(const ns::String& action, const ns::ObjectPtr& target, const ns::ObjectPtr& sender);

    // ---- alerts on screen (classic alert views and alert controllers), in showing order
    void alertDidShow(const ns::ObjectPtr& alert);
    void alertDidHide(const ns::Object* alert);
    std::vector<ns::ObjectPtr> shownAlerts() const { return shownAlerts_; }

    ResponderPtr nextResponder() const override;
    ns::String className() const override { return u"UIApplication"; }

    // Back to a fresh, not yet launched application without windows.
    void reset();

private:
    Application() = default;
    void post(const ns::String& name);
    void deliver(ns::Block<void()> event);
    void serveLayoutAndDisplay();

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    std::shared_ptr<Window> keyWindow_;
    std::vector<std::shared_ptr<Window>> windows_;
    std::vector<ns::ObjectPtr> shownAlerts_;
    int screenObserver_ = 0;
    int turnObserver_ = 0;
};

}  // namespace ui
