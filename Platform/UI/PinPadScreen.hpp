// A ready-made PIN pad for a simple 4-digit PIN: a lock screen that asks its
// delegate to validate an entry and counts failed attempts up to an allowed
// number (0 = unlimited), then reports that they expired; and a set-up screen
// that asks for a new PIN twice and hands it over. Both are full view
// controllers with digit buttons labelled "0" to "9" (tapped by label), a
// delete button, a cancel button (shown when its title is not empty), a
// title, a subtitle and a message line, and a background colour or view.
//
// The entered digits live in a fixed buffer that is wiped as soon as an
// entry has been judged; the delegate sees them only for the length of the
// call, as a view it must not keep.
//
// Example:
//   auto lock = std::make_shared<ui::PinPadLockScreen>(delegate);
//   lock->setAllowedAttempts(3);
//   presenter->presentViewController_animated_completion(lock, true, nullptr);
//   lock->enterPin("1234");   // or tap the digit buttons
#pragma once

#include "Platform/UI/Label.hpp"
#include "Platform/UI/ViewController.hpp"

#include <array>
#include <memory>
#include <string_view>

namespace ui {

class Button;
class PinPadLockScreen;
class PinPadSetupScreen;

// What the delegate answers before an entry is judged.
struct PinPadJudging {
    // NO: the entry is dropped unseen (nothing validated, nothing counted).
    bool judge = true;
    // Kept until the entry's outcome has been reported: a lock the delegate
    // holds across reading its count, validating and storing the new count.
    std::shared_ptr<void> hold;
};

class PinPadDelegate {
public:
    virtual ~PinPadDelegate() = default;
    // Before a full entry (or a failure counted on request) is judged: the
    // delegate may bring the screen up to date with failures counted
    // elsewhere (resumeFailedAttempts) or lock it out (showLockedOut), which
    // drops the entry unseen too. Judged by default.
    virtual PinPadJudging pinPad_willJudge(PinPadLockScreen&) { return {}; }
    // Whether the entered PIN is right; `pin` is valid only during the call.
    virtual bool pinPad_validatePin(PinPadLockScreen& screen, std::string_view pin) = 0;
    virtual void pinPadUnlockSucceeded(PinPadLockScreen& screen) = 0;
    virtual void pinPad_unlockFailedAttempt(PinPadLockScreen& screen, int attempt) = 0;
    virtual void pinPadAttemptsExpired(PinPadLockScreen& screen) = 0;
    // The cancel button of either screen.
    virtual void pinPadUnlockCancelled(ViewController& sender) = 0;
    // The same new PIN was entered twice; `pin` is valid only during the call.
    virtual void pinPadSetup_didSetPin(PinPadSetupScreen& screen, std::string_view pin) = 0;
};

struct PinPadTexts {
    ns::String title;
    ns::String subtitle;
    ns::String cancelTitle;  // empty: no cancel button
    ns::String deleteTitle;
    ns::String lockedOutMessage;
    ns::String attemptsLeftSingular;  // "%d" stands for the number left
    ns::String attemptsLeftPlural;
    ns::String mismatchMessage;       // set-up: the two entries differed
    ns::String confirmSubtitle;       // set-up: asking for the PIN again
};

// What the two screens share: the pad, the labels and the digit buffer.
class PinPadScreen : public ViewController {
public:
    static constexpr std::size_t cPinLength = 4;

    explicit PinPadScreen(std::weak_ptr<PinPadDelegate> delegate) : delegate_(std::move(delegate)) {}
    ~PinPadScreen() override;

    void setTexts(const PinPadTexts& texts);
    const PinPadTexts& texts() const { return texts_; }
    // A 25 x 25 view stretched behind the pad (used where no colour is set).
    void setBackgroundView(ViewPtr view);
    ViewPtr backgroundView() const { return backgroundView_; }

    // Types a whole entry as the digit buttons would; false (and nothing
    // counted) unless it is exactly four ASCII digits and the pad takes input.
    bool enterPin(std::string_view pin);
    // One digit button or the delete button.
    void tapDigit(int digit);
    void tapDelete();
    void tapCancel();

    std::size_t enteredCount() const { return entered_; }
    ns::String message() const { return messageLabel_->text().value_or(ns::String()); }
    ns::String subtitle() const { return subtitleLabel_->text().value_or(ns::String()); }
    virtual bool acceptsInput() const { return true; }

    void viewDidLoad() override;

protected:
    // A full entry is in the buffer: judge it, then the buffer is wiped.
    virtual void entryCompleted(std::string_view pin) = 0;
    std::shared_ptr<PinPadDelegate> delegate() const { return delegate_.lock(); }
    void setMessage(const ns::String& text);
    void setSubtitle(const ns::String& text);
    void clearEntry();
    void updateButtons();

private:
    std::weak_ptr<PinPadDelegate> delegate_;
    PinPadTexts texts_;
    ViewPtr backgroundView_;
    std::array<char, cPinLength> buffer_{};
    std::size_t entered_ = 0;
    std::shared_ptr<Label> titleLabel_ = std::make_shared<Label>();
    std::shared_ptr<Label> subtitleLabel_ = std::make_shared<Label>();
    std::shared_ptr<Label> messageLabel_ = std::make_shared<Label>();
    std::shared_ptr<Label> dotsLabel_ = std::make_shared<Label>();
    std::array<std::shared_ptr<Button>, 10> digitButtons_;
    std::shared_ptr<Button> deleteButton_;
    std::shared_ptr<Button> cancelButton_;
};

class PinPadLockScreen final : public PinPadScreen {
public:
    using PinPadScreen::PinPadScreen;

    // 0: unlimited.
    void setAllowedAttempts(int attempts) { allowedAttempts_ = attempts; }
    int allowedAttempts() const { return allowedAttempts_; }
    int failedAttempts() const { return failedAttempts_; }
    // The pad stops taking digits and shows the locked-out message.
    void showLockedOut();
    bool isLockedOut() const { return lockedOut_; }
    // Counts one failed attempt as a wrong entry would (a failed biometric match).
    void countFailedAttempt();
    // Starts the count at failures an earlier screen already had (kept
    // across runs by the delegate), so that closing the screen or the app
    // never hands out fresh attempts. Tells the delegate nothing; a count at
    // or past the allowed number is the caller's lock-out to start.
    void resumeFailedAttempts(int count);
    bool acceptsInput() const override { return !lockedOut_ && !unlocked_; }
    ns::String className() const override { return u"PinPadLockScreen"; }

protected:
    void entryCompleted(std::string_view pin) override;

private:
    void failed();
    void showAttemptsLeft();
    int allowedAttempts_ = 0;
    int failedAttempts_ = 0;
    bool lockedOut_ = false;
    bool unlocked_ = false;
};

class PinPadSetupScreen final : public PinPadScreen {
public:
    using PinPadScreen::PinPadScreen;
    ~PinPadSetupScreen() override;
    bool isConfirming() const { return confirming_; }
    ns::String className() const override { return u"PinPadSetupScreen"; }

protected:
    void entryCompleted(std::string_view pin) override;

private:
    std::array<char, cPinLength> first_{};
    bool confirming_ = false;
};

}  // namespace ui
