/*
 * Keeps the process's one application object, which turns platform events into delegate calls and
 * notifications, routes actions, and tracks windows and shown alerts. The life cycle methods post
 * blocks to the main run loop through deliver, and each block checks state_ when it runs, not when
 * the method was called. At the end of a run loop turn the windows are laid out and then
 * displayed. reset brings all of this back to its starting state, on first use and again from the
 * shared instances' reset hook.
 */
#include "Platform/UI/Application.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include <algorithm>

namespace ui {

Application& Application::sharedApplication() {
    static std::shared_ptr<Application>* application = [] {
        // The owning pointer is itself on the heap and is not deleted, so the raw pointer in the
        // reset hook stays valid until the process ends.
        auto* created = new std::shared_ptr<Application>(new Application());
        Application* app = created->get();
        ns::SharedInstances::addResetHook([app] { app->reset(); });
        // The static is still being initialised here, so nothing that reset calls may call
        // sharedApplication().
        app->reset();
        return created;
    }();
    return **application;
}

void Application::reset() {
    delegate_ = nullptr;
    state_ = ApplicationState::Inactive;
    keyWindow_ = nullptr;
    windows_.clear();
    shownAlerts_.clear();
    Screen& screen = Screen::mainScreen();
    // Without this removal each reset would add one more observer, and a screen change would be
    // reported several times.
    if (screenObserver_) screen.removeObserver(screenObserver_);
    screenObserver_ = screen.addObserver([this](const Rect&) {
        for (auto& window : std::vector<std::shared_ptr<Window>>(windows_)) window->screenDidChange();
        post(UIDeviceOrientationDidChangeNotification);
    });
    // Layout and display requests are served at the end of every turn. A
    // fresh run loop has no observers, so tests reset the loop before this.
    ns::RunLoop::main().removeEndOfTurnObserver(turnObserver_);
    turnObserver_ = ns::RunLoop::main().addEndOfTurnObserver([this] { serveLayoutAndDisplay(); });
}

void Application::serveLayoutAndDisplay() {
    // A copy, because layout or drawing may add or remove windows. It also keeps each window alive
    // until its turn.
    for (auto& window : std::vector<std::shared_ptr<Window>>(windows_)) {
        window->layoutIfNeeded();
        window->displayIfNeeded();
    }
}

void Application::post(const ns::String& name) {
    ns::NotificationCenter::defaultCenter().postNotificationName_object(name, ns::Id(shared_from_this()));
}

void Application::deliver(ns::Block<void()> event) { ns::RunLoop::main().postEvent(std::move(event)); }

// ---- life cycle ---------------------------------------------------------------------

void Application::launchWithOptions(const ns::Dictionary& options) {
    deliver([this, options] {
        // Set inside the block, so the becomeActive block that follows gets past its early return
        // even when the application was active before.
        state_ = ApplicationState::Inactive;
        if (delegate_) delegate_->application_didFinishLaunchingWithOptions(*this, options);
        post(UIApplicationDidFinishLaunchingNotification);
    });
    becomeActive();
}

void Application::becomeActive() {
    deliver([this] {
        if (state_ == ApplicationState::Active) return;
        state_ = ApplicationState::Active;
        if (delegate_) delegate_->applicationDidBecomeActive(*this);
        post(UIApplicationDidBecomeActiveNotification);
    });
}

void Application::resignActive() {
    deliver([this] {
        if (state_ != ApplicationState::Active) return;
        if (delegate_) delegate_->applicationWillResignActive(*this);
        post(UIApplicationWillResignActiveNotification);
        // The state changes after the "will" calls, so the delegate and observers still see
        // Active. The "did" calls come after their change.
        state_ = ApplicationState::Inactive;
    });
}

void Application::enterBackground() {
    // From Active the delegate hears of resigning and then of the background. From Inactive the
    // first block returns early and only the second has an effect.
    resignActive();
    deliver([this] {
        if (state_ == ApplicationState::Background) return;
        state_ = ApplicationState::Background;
        if (delegate_) delegate_->applicationDidEnterBackground(*this);
        post(UIApplicationDidEnterBackgroundNotification);
    });
}

void Application::enterForeground() {
    deliver([this] {
        if (state_ != ApplicationState::Background) return;
        if (delegate_) delegate_->applicationWillEnterForeground(*this);
        post(UIApplicationWillEnterForegroundNotification);
        state_ = ApplicationState::Inactive;
    });
    // Posted whatever the block above finds, so an inactive application that was not in the
    // background becomes active too.
    becomeActive();
}

void Application::openURL(const ns::URLPtr& url, const ns::Dictionary& options) {
    deliver([this, url, options] {
        if (delegate_) delegate_->application_openURL_options(*this, url, options);
    });
}

void Application::receiveMemoryWarning() {
    deliver([this] {
        if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
        post(UIApplicationDidReceiveMemoryWarningNotification);
        for (auto& window : std::vector<std::shared_ptr<Window>>(windows_))
            if (auto root = window->rootViewController()) root->propagateMemoryWarning();
    });
}

// ---- windows ---------------------------------------------------------------------------

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    keyWindow_ = window;
    // A window already listed keeps its place, and a null window clears the key window without
    // touching the list.
    if (window && std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    if (!window) return;
    // Erasing first moves a known window to the end without listing it twice: adding A to A, B, C
    // gives B, C, A.
    std::erase(windows_, window);
    windows_.push_back(window);
}

// ---- actions ----------------------------------------------------------------------------

bool Application::sendAction_to_from_forEvent(const ns::String& action, const ns::ObjectPtr& target,
                                              const ns::ObjectPtr& sender) {
    // A given target is final. If it is not a responder or does not perform the action the result
    // is false, and the chain is not searched.
    if (target) {
        auto responder = std::dynamic_pointer_cast<Responder>(target);
        return responder && responder->performAction(action, sender);
    }
    // Without a first responder the chain starts at the sender (a control);
    // with neither, nobody gets the action.
    ResponderPtr start = Responder::currentFirstResponder();
    if (!start) start = std::dynamic_pointer_cast<Responder>(sender);
    if (!start) return false;
    auto handler = start->targetForAction_withSender(action, sender);
    return handler && handler->performAction(action, sender);
}

// The delegate takes part in the responder chain only if it is a Responder as well; otherwise the
// chain ends here with null.
ResponderPtr Application::nextResponder() const { return std::dynamic_pointer_cast<Responder>(delegate_); }

// ---- alerts ----------------------------------------------------------------------------

void Application::alertDidShow(const ns::ObjectPtr& alert) {
    // Removed first, so an alert reported twice is listed once, as the latest.
    alertDidHide(alert.get());
    shownAlerts_.push_back(alert);
}

// Compares addresses only, so an alert that is not listed changes nothing.
void Application::alertDidHide(const ns::Object* alert) {
    std::erase_if(shownAlerts_, [alert](const ns::ObjectPtr& a) { return a.get() == alert; });
}

}  // namespace ui
