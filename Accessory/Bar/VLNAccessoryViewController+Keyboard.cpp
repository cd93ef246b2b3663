// Keyboard tracking: how much of the screen the keyboard covers, whether it
// is a hardware keyboard's bar only or undocked, moving the text's bottom
// edge with it, and keeping the caret in view after it settled.
#include "Accessory/Bar/VLNAccessoryViewController.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/LayoutManager.hpp"
#include "Platform/UI/Keyboard.hpp"
#include "Platform/UI/Screen.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The keyboard's end frame from a notification; a missing or malformed one
// reads as the zero rectangle.
ui::Rect endFrame(const ns::Notification& notification) {
    auto text = notification.userInfo().objectForKey(ui::UIKeyboardFrameEndUserInfoKey).stringValue();
    return text ? ns::RectFromString(*text) : ui::Rect{};
}

double duration(const ns::Notification& notification) {
    double value = notification.userInfo().objectForKey(ui::UIKeyboardAnimationDurationUserInfoKey).doubleValue();
    return std::isfinite(value) && value > 0 ? value : 0;
}

}  // namespace

void VLNAccessoryViewController::keyboardWillChange(const ns::Notification& notification) {
    pLastExternalKeyboardState = isExternalKeyboard();
    // Window coordinates are the page's: both cover the screen from its origin.
    ui::Rect frame = endFrame(notification);
    const double screenHeight = UIScreen_NYXAdditions::rotatedScreenSize(true).height;
    // Frames come from outside the bar: a height below zero or beyond the
    // screen is clamped, so the bar never works with impossible sizes.
    double y = std::isfinite(frame.minY()) ? frame.minY() : screenHeight;
    double height = std::isfinite(frame.height()) ? std::clamp(frame.height(), 0.0, screenHeight) : 0;
    pKeyboardFullHeight = height;
    pKeyboardHeight = height - pAccessoryView->frame().height();
    // The distance from the keyboard's bottom edge to the application
    // frame's. The frame starts below the status bar, so its height alone
    // would count a docked keyboard as reaching below it by the bar's height.
    pKeyboardOffset = ui::Screen::mainScreen().applicationFrame().maxY() - height - y;
    if (pKeyboardOffset < 0) {
        pKeyboardFullHeight = std::max(0.0, pKeyboardFullHeight + pKeyboardOffset);
        pKeyboardHeight += pKeyboardOffset;
        pKeyboardOffset = 0;
    }
    pKeyboardHeight = std::clamp(pKeyboardHeight, 0.0, screenHeight);
    if (!pIsResizing && isExternalKeyboard() != pLastExternalKeyboardState) closeKeyboardPopoverAndPrepareForReopen();
    addSafeAreaToKeyboardAccessory();
}

void VLNAccessoryViewController::keyboardDidChange(const ns::Notification& notification) {
    if (!pTextView || !pTextView->isFirstResponder()) return;
    if (pIsResizing) {
        // The size transition reopens the panel itself; the text's bottom
        // edge still follows the keyboard of the new size.
        followKeyboardTop();
        return;
    }
    const bool before = pLastExternalKeyboardState;
    keyboardWillChange(notification);
    const bool after = isExternalKeyboard();
    if (isUndockedKeyboard()) {
        // A floating or undocked keyboard has no bar.
        closeKeyboardPopover();
        if (secondRow() == pSearchToolbar) hideSearchToolbar();
        if (secondRow() == pQuickControlsToolbar) showQuickControls(false);
        if (pTextView->inputAccessoryView()) {
            pTextView->setInputAccessoryView(nullptr);
            pTextView->reloadInputViews();
        }
        return;
    }
    // The keyboard's top may have moved without a show: a hardware keyboard
    // connected or taken away posts only this frame change. The text's
    // bottom edge follows it first, so a panel reopened below pushes up from
    // where the text now ends.
    followKeyboardTop();
    if (!pTextView->inputAccessoryView()) {
        setupToolbarForTextView(*pTextView);
    } else if (before != after) {
        reopenKeyboardPopover();
    }
}

void VLNAccessoryViewController::addSafeAreaToKeyboardAccessory() {
    ui::Rect frame = pAccessoryView->frame();
    double y = 0;
    if (isExternalKeyboard() && !UIDevice_NYXAdditions::isPadInterface()) {
        const double inset = VLNAccessoryEnvironment::current().rootBottomSafeAreaInset();
        y = -inset;
        if (y < 0 && y != frame.minY()) ns::Log("aSafeAreaDelta = %@", ns::Id(inset).description());
    }
    pAccessoryView->setFrame(ui::MakeRect(frame.minX(), y, frame.width(), frame.height()));
}

double VLNAccessoryViewController::keyboardTopConstraintValue() const {
    const double target = pKeyboardFullHeight - cRowHeight - VLNAccessoryEnvironment::current().rootBottomSafeAreaInset();
    return std::max(target, pConstraintRestoreValue);
}

void VLNAccessoryViewController::followKeyboardTop() {
    if (!pTextViewBottomLayoutConstraint) return;
    // A push-up in force keeps the text above its panel; the close returns
    // to where the keyboard now ends.
    if (pPushupActive) {
        pConstraintPushupRestoreValue = keyboardTopConstraintValue();
        return;
    }
    pTextViewBottomLayoutConstraint->setConstant(keyboardTopConstraintValue());
    layoutPage();
}

void VLNAccessoryViewController::keyboardWillShow(const ns::Notification& notification) {
    pKeyboardIsMoving = true;
    animateConstraint(keyboardTopConstraintValue(), duration(notification));
}

void VLNAccessoryViewController::keyboardWillHide(const ns::Notification& notification) {
    pKeyboardIsMoving = true;
    if (!pIsResizing) closeKeyboardPopover();
    animateConstraint(pConstraintRestoreValue, duration(notification));
}

void VLNAccessoryViewController::keyboardDidShow(const ns::Notification&) {
    if (pTextView && pTextView->isFirstResponder()) {
        if (pReloadInputView) {
            ns::Log("reloadInputViews!");
            pReloadInputView = false;
            pTextView->reloadInputViews();
        }
        const bool blink = !(isExternalKeyboard() && UIDevice_NYXAdditions::isIOS14OrNewer());
        if (pTextView->layoutManager()->allowsNonContiguousLayout()) {
            auto me = self();
            std::weak_ptr<VLNAccessoryViewController> weak = me;
            auto& loop = ns::RunLoop::main();
            loop.performAfterDelay(me, u"scrollAfterKeyboardAnimation", {}, 0.3, [weak] {
                if (auto bar = weak.lock()) bar->scrollAfterKeyboardAnimation();
            });
            if (blink)
                loop.performAfterDelay(me, u"cursorBlink", {}, 0.25, [weak] {
                    if (auto bar = weak.lock()) bar->cursorBlink();
                });
        } else {
            scrollAfterKeyboardAnimation();
            if (blink) cursorBlink();
        }
    }
    pKeyboardIsMoving = false;
}

void VLNAccessoryViewController::keyboardDidHide(const ns::Notification&) {
    if (pTextView) pTextView->ensureLayout();
    pKeyboardIsMoving = false;
}

void VLNAccessoryViewController::scrollAfterKeyboardAnimation() {
    if (!pTextView) return;
    std::weak_ptr<VLNTextView> weak = pTextView;
    pTextView->scrollRangeToVisible_withCompletion(pTextView->selectedRange(), [weak] {
        if (auto view = weak.lock()) view->forceCursorToBeVisible();
    });
}
