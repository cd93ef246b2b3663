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

class Keyboard : public ns::Object {
public:
    static constexpr double cAnimationDuration = 0.25;
    // The keyboard's own curve, as the platform reports it.
    static constexpr ns::Integer cAnimationCurve = 7;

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

    bool visible_ = false;
    bool animating_ = false;
    bool hardwareKeyboard_ = false;
    double accessoryHeight_ = 0;
    Rect beginFrame_;
    Rect endFrame_;
    double moveStart_ = 0;
    int moveGeneration_ = 0;
    int screenObserver_ = 0;
};

}  // namespace ui
