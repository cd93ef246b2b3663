// The software keyboard: shown when an editable text input becomes first
// responder and hidden when it resigns. Its height depends on the device
// profile's idiom and the interface orientation, plus the input accessory
// view's height. Every move posts the platform's notifications with the
// begin and end frames (screen coordinates, as rectangle strings), the
// duration cAnimationDuration and the curve cAnimationCurve:
//   show: WillChangeFrame, WillShow, then after the duration DidChangeFrame, DidShow
//   hide: WillChangeFrame, WillHide, then after the duration DidChangeFrame, DidHide
// A move that starts while another is running begins at the frame the
// keyboard has reached then. With a hardware keyboard connected only the
// accessory view shows (no notifications when there is none).
//
// On the pad the keys may leave the bottom edge: undocked (and split) keys
// stand cUndockedLift above it, a floating keyboard is a small one further
// up; either way the frame's bottom no longer meets the screen's, which is
// how listeners tell. Changing the docking of a shown keyboard is a frame
// change (WillChangeFrame, then DidChangeFrame).
//
// The keyboard is drawn in a window of its own, the application's last one
// while it exists: the input accessory view stands there on top of the keys.
//
// Example:
//   auto keyboard = ui::Keyboard::sharedKeyboard();
//   textView->becomeFirstResponder();   // the keyboard starts to show
//   driver.advanceBy(0.25);             // DidShow has been posted
//   keyboard->frame();                  // {{0, 451}, {375, 216}} on the phone
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Geometry.hpp"
#include "Platform/UI/Screen.hpp"

#include <memory>

namespace ui {

inline const ns::String UIKeyboardWillShowNotification = u"UIKeyboardWillShowNotification";
inline const ns::String UIKeyboardDidShowNotification = u"UIKeyboardDidShowNotification";
inline const ns::String UIKeyboardWillHideNotification = u"UIKeyboardWillHideNotification";
inline const ns::String UIKeyboardDidHideNotification = u"UIKeyboardDidHideNotification";
inline const ns::String UIKeyboardWillChangeFrameNotification = u"UIKeyboardWillChangeFrameNotification";
inline const ns::String UIKeyboardDidChangeFrameNotification = u"UIKeyboardDidChangeFrameNotification";
// Frames are rectangle strings ("{{x, y}, {w, h}}", ns::RectFromString reads them back).
inline const ns::String UIKeyboardFrameBeginUserInfoKey = u"UIKeyboardFrameBeginUserInfoKey";
inline const ns::String UIKeyboardFrameEndUserInfoKey = u"UIKeyboardFrameEndUserInfoKey";
inline const ns::String UIKeyboardAnimationDurationUserInfoKey = u"UIKeyboardAnimationDurationUserInfoKey";
inline const ns::String UIKeyboardAnimationCurveUserInfoKey = u"UIKeyboardAnimationCurveUserInfoKey";
inline const ns::String UIKeyboardIsLocalUserInfoKey = u"UIKeyboardIsLocalUserInfoKey";

class View;
class Window;

enum class KeyboardDocking { Docked = 0, Undocked = 1, Floating = 2 };

class Keyboard : public ns::Object {
public:
    static constexpr double cAnimationDuration = 0.25;
    // The keyboard's own curve, as the platform reports it.
    static constexpr ns::Integer cAnimationCurve = 7;
    // How far undocked keys stand above the bottom edge.
    static constexpr double cUndockedLift = 120;
    // The floating keyboard: its width and its bottom's distance to the edge.
    static constexpr double cFloatingWidth = 320;
    static constexpr double cFloatingLift = 200;

    static std::shared_ptr<Keyboard> sharedKeyboard();
    Keyboard();
    ~Keyboard() override;

    // The keys' height (no accessory) for an idiom and orientation.
    static double keyboardHeight(UserInterfaceIdiom idiom, InterfaceOrientation orientation);

    // Shown or showing.
    bool isVisible() const { return visible_; }
    // A move is running.
    bool isAnimating() const { return animating_; }
    // Where the keyboard is (or is going), in screen coordinates; below the
    // screen while hidden.
    Rect frame() const { return endFrame_; }
    // The frame reached now, part way through a running move.
    Rect currentFrame() const;
    double accessoryHeight() const { return accessoryHeight_; }

    bool isHardwareKeyboardConnected() const { return hardwareKeyboard_; }
    // Connecting hides the keys of a shown keyboard; the accessory stays.
    void setHardwareKeyboardConnected(bool connected);

    KeyboardDocking docking() const { return docking_; }
    // Undocks, docks or floats the on-screen keys (the pad's keyboard menu).
    // A hardware keyboard shows no keys, so the docking waits until it goes.
    void setDocking(KeyboardDocking docking);

    // The window the keyboard is drawn in; it joins the application's
    // windows (as the last one) when it is first asked for.
    std::shared_ptr<Window> window();
    // The input accessory view standing on top of the keys: placed into the
    // keyboard's window at the top of the keyboard's frame (x 0), keeping
    // its own size. Nil takes the old one away.
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(const std::shared_ptr<View>& view);

    // ---- input path (text inputs and the driver)
    void showWithAccessoryHeight(double accessoryHeight);
    void hide();
    // The accessory changed while shown (reloadInputViews).
    void reloadWithAccessoryHeight(double accessoryHeight);

private:
    Rect shownFrame() const;
    Rect hiddenFrame() const;
    void moveTo(const Rect& end, bool showing, bool hiding);
    void screenDidChange();
    // Puts the accessory's host at the top of the end frame.
    void placeAccessory();

    bool visible_ = false;
    bool animating_ = false;
    bool hardwareKeyboard_ = false;
    KeyboardDocking docking_ = KeyboardDocking::Docked;
    std::shared_ptr<Window> window_;
    std::shared_ptr<View> accessoryHost_;
    std::shared_ptr<View> accessoryView_;
    double accessoryHeight_ = 0;
    Rect beginFrame_;
    Rect endFrame_;
    double moveStart_ = 0;
    int moveGeneration_ = 0;
    int screenObserver_ = 0;
};

}  // namespace ui
