// The software keyboard's frames, moves and notifications.
#include "Platform/UI/Keyboard.hpp"

#include "Platform/UI/Application.hpp"
#include "Platform/UI/Window.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
#include "Platform/Foundation/Values/Exception.hpp"

#include <algorithm>

namespace ui {

namespace {

const ns::String kMoveDidEnd = u"keyboardMoveDidEnd";

}  // namespace

std::shared_ptr<Keyboard> Keyboard::sharedKeyboard() { return ns::SharedInstance<Keyboard>::get(); }

Keyboard::Keyboard() {
    // The callback holds a raw this, so the destructor must remove the observer by the id kept
    // here.
    screenObserver_ = Screen::mainScreen().addObserver([this](const Rect&) { screenDidChange(); });
    endFrame_ = hiddenFrame();
    beginFrame_ = endFrame_;
}

Keyboard::~Keyboard() { Screen::mainScreen().removeObserver(screenObserver_); }

double Keyboard::keyboardHeight(UserInterfaceIdiom idiom, InterfaceOrientation orientation) {
    // The heights of the platform's default keyboards (English layout,
    // without the prediction bar).
    bool landscape = InterfaceOrientationIsLandscape(orientation);
    if (idiom == UserInterfaceIdiom::Pad) return landscape ? 352 : 264;
    return landscape ? 162 : 216;
}

// On a 375 by 667 phone screen, docked keys of 216 with a 44 accessory make 260, so the top is at
// 407. With a hardware keyboard the keys count 0 and the docking is ignored, which leaves the
// accessory's 44 at 623.
Rect Keyboard::shownFrame() const {
    Rect screen = Screen::mainScreen().bounds();
    double keys = hardwareKeyboard_ ? 0 : keyboardHeight(Device::userInterfaceIdiom(), Screen::mainScreen().orientation());
    double height = keys + accessoryHeight_;
    if (hardwareKeyboard_ || docking_ == KeyboardDocking::Docked)
        return MakeRect(0, screen.height() - height, screen.width(), height);
    if (docking_ == KeyboardDocking::Undocked)
        return MakeRect(0, screen.height() - height - cUndockedLift, screen.width(), height);
    // Floating keys keep their full height and are centred: on a 768 by 1024 pad screen without an
    // accessory x is 224 and y is 1024 - 264 - 200 = 560.
    double width = std::min(cFloatingWidth, screen.width());
    return MakeRect((screen.width() - width) / 2, screen.height() - height - cFloatingLift, width, height);
}

Rect Keyboard::hiddenFrame() const {
    Rect screen = Screen::mainScreen().bounds();
    double keys = keyboardHeight(Device::userInterfaceIdiom(), Screen::mainScreen().orientation());
    return MakeRect(0, screen.height(), screen.width(), keys + accessoryHeight_);
}

Rect Keyboard::currentFrame() const {
    if (!animating_) return endFrame_;
    // Progress is linear and clamped, so a late end-of-move callback cannot carry the frame past
    // its end. Halfway from y 667 to 451 gives 559.
    double t = std::clamp((ns::Clock::current().monotonicNow() - moveStart_) / cAnimationDuration, 0.0, 1.0);
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return MakeRect(mix(beginFrame_.minX(), endFrame_.minX()), mix(beginFrame_.minY(), endFrame_.minY()),
                    mix(beginFrame_.width(), endFrame_.width()), mix(beginFrame_.height(), endFrame_.height()));
}

// With showing and hiding both false, listeners get the change-frame pair alone. The keyboard must
// be owned by a shared_ptr, as shared_from_this requires.
void Keyboard::moveTo(const Rect& end, bool showing, bool hiding) {
    // Read before the fields below change, since it interpolates between the old begin and end
    // frames.
    Rect begin = currentFrame();
    auto self = shared_from_this();
    auto& loop = ns::RunLoop::main();
    // A move that interrupts another ends with its own notifications only.
    loop.cancelPreviousPerformRequestsWithTarget(self);
    // The fields are settled before the will notifications go out, so an observer asking for
    // frame() already gets the destination.
    beginFrame_ = begin;
    endFrame_ = end;
    animating_ = true;
    placeAccessory();
    moveStart_ = ns::Clock::current().monotonicNow();
    ns::Dictionary info{{UIKeyboardFrameBeginUserInfoKey, ns::StringFromRect(begin)},
                        {UIKeyboardFrameEndUserInfoKey, ns::StringFromRect(end)},
                        {UIKeyboardAnimationDurationUserInfoKey, cAnimationDuration},
                        {UIKeyboardAnimationCurveUserInfoKey, cAnimationCurve},
                        {UIKeyboardIsLocalUserInfoKey, true}};
    auto& center = ns::NotificationCenter::defaultCenter();
    center.postNotificationName_object_userInfo(UIKeyboardWillChangeFrameNotification, {}, info);
    if (showing) center.postNotificationName_object_userInfo(UIKeyboardWillShowNotification, {}, info);
    if (hiding) center.postNotificationName_object_userInfo(UIKeyboardWillHideNotification, {}, info);
    loop.performAfterDelay(self, kMoveDidEnd, {}, cAnimationDuration, [this, info, showing, hiding] {
        // Cleared before the did notifications, so their observers find the keyboard at rest and
        // currentFrame() equal to the end frame.
        animating_ = false;
        auto& notifications = ns::NotificationCenter::defaultCenter();
        notifications.postNotificationName_object_userInfo(UIKeyboardDidChangeFrameNotification, {}, info);
        if (showing) notifications.postNotificationName_object_userInfo(UIKeyboardDidShowNotification, {}, info);
        if (hiding) notifications.postNotificationName_object_userInfo(UIKeyboardDidHideNotification, {}, info);
    });
}

void Keyboard::showWithAccessoryHeight(double accessoryHeight) {
    NS_ASSERT_MAIN_THREAD();
    // Showing a visible keyboard is treated as a change of accessory height, so no second WillShow
    // is posted.
    if (visible_) {
        reloadWithAccessoryHeight(accessoryHeight);
        return;
    }
    accessoryHeight_ = accessoryHeight;
    visible_ = true;
    // Needs the accessory height stored above, so the move starts from a hidden frame of the new
    // size. During a running hide the frames are left alone and moveTo starts from where the
    // keyboard has got to.
    if (!animating_) beginFrame_ = endFrame_ = hiddenFrame();
    // With neither keys nor accessory the shown frame has zero height, so it is set without a move
    // or notifications.
    if (hardwareKeyboard_ && accessoryHeight_ <= 0) {
        endFrame_ = shownFrame();
        placeAccessory();
        return;
    }
    moveTo(shownFrame(), true, false);
}

void Keyboard::hide() {
    NS_ASSERT_MAIN_THREAD();
    if (!visible_) return;
    // Cleared before the move, so a screen change while it runs does not bring the keyboard back
    // up.
    visible_ = false;
    if (hardwareKeyboard_ && accessoryHeight_ <= 0) {
        endFrame_ = hiddenFrame();
        placeAccessory();
        return;
    }
    moveTo(hiddenFrame(), false, true);
}

void Keyboard::reloadWithAccessoryHeight(double accessoryHeight) {
    NS_ASSERT_MAIN_THREAD();
    if (accessoryHeight == accessoryHeight_) return;
    accessoryHeight_ = accessoryHeight;
    if (visible_) moveTo(shownFrame(), false, false);
}

void Keyboard::setHardwareKeyboardConnected(bool connected) {
    NS_ASSERT_MAIN_THREAD();
    if (connected == hardwareKeyboard_) return;
    hardwareKeyboard_ = connected;
    if (visible_) moveTo(shownFrame(), false, false);
}

void Keyboard::setDocking(KeyboardDocking docking) {
    NS_ASSERT_MAIN_THREAD();
    if (docking == docking_) return;
    docking_ = docking;
    // With a hardware keyboard shownFrame ignores the docking, so there is nothing to move; the
    // stored value takes effect once it is disconnected.
    if (visible_ && !hardwareKeyboard_) moveTo(shownFrame(), false, false);
}

std::shared_ptr<Window> Keyboard::window() {
    if (!window_) {
        window_ = std::make_shared<Window>();
        accessoryHost_ = std::make_shared<View>(MakeRect(0, endFrame_.minY(), endFrame_.width(), 0));
        window_->addSubview(accessoryHost_);
    }
    // A fresh application (tests reset it) has forgotten the window.
    Application::sharedApplication().addWindow(window_);
    return window_;
}

void Keyboard::setAccessoryView(const std::shared_ptr<View>& view) {
    NS_ASSERT_MAIN_THREAD();
    if (view == accessoryView_) return;
    // The view may have been given another parent since, and must then stay there.
    if (accessoryView_ && accessoryView_->superview() == accessoryHost_) accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    if (!view) return;
    // Called for its side effect: it creates accessoryHost_, which the next line uses.
    window();
    accessoryHost_->addSubview(view);
    placeAccessory();
}

void Keyboard::placeAccessory() {
    // Moves can run before window() has first created the host.
    if (!accessoryHost_) return;
    // The host spans the keyboard's top edge; the view inside keeps its own
    // frame, so a view that moves itself up (above a home indicator) can.
    double height = accessoryView_ ? accessoryView_->frame().height() : 0;
    // Uses endFrame_, so the host takes its destination at the start of a move; its height comes
    // from the view's frame, not from accessoryHeight_.
    accessoryHost_->setFrame(MakeRect(endFrame_.minX(), endFrame_.minY(), endFrame_.width(), height));
}

void Keyboard::screenDidChange() {
    if (visible_) {
        moveTo(shownFrame(), false, false);
    } else if (!animating_) {
        // Hidden and at rest, the frames follow the new screen without notifications. A running
        // hide is left to finish toward the frame it announced.
        beginFrame_ = endFrame_ = hiddenFrame();
        placeAccessory();
    }
}

}  // namespace ui
