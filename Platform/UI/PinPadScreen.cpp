// The PIN pad's buttons, labels and digit buffer, and the judging of an
// entry by the lock screen and the set-up screen.
#include "Platform/UI/PinPadScreen.hpp"

#include "Platform/Security/PinVerifier.hpp"
#include "Platform/UI/Button.hpp"

#include <functional>
#include <string>

namespace ui {

namespace {

// Replaces the first "%d" only: "%d left" with 2 gives "2 left". A text without it comes back
// unchanged.
ns::String withNumber(const ns::String& text, int number) {
    std::string utf8 = text.UTF8String();
    auto at = utf8.find("%d");
    if (at != std::string::npos) utf8.replace(at, 2, std::to_string(number));
    return ns::String(utf8);
}

// One mark per digit of the PIN, filled for those entered: 2 of 4 gives two filled circles, then
// two hollow ones.
ns::String dots(std::size_t entered) {
    std::u16string out;
    for (std::size_t i = 0; i < PinPadScreen::cPinLength; ++i) out.push_back(i < entered ? u'\u25CF' : u'\u25CB');
    return ns::String(out);
}

}  // namespace

// A screen closed in the middle of an entry still has digits in the buffer.
PinPadScreen::~PinPadScreen() { sec::secureWipe(buffer_.data(), buffer_.size()); }

void PinPadScreen::setTexts(const PinPadTexts& texts) {
    texts_ = texts;
    titleLabel_->setText(texts.title);
    subtitleLabel_->setText(texts.subtitle);
    // The buttons exist only once viewDidLoad has run; until then texts_ keeps the titles and
    // viewDidLoad applies them. The labels exist from construction.
    if (cancelButton_) {
        cancelButton_->setTitle_forState(texts.cancelTitle, ControlStateNormal);
        cancelButton_->setHidden(texts.cancelTitle.length() == 0);
    }
    if (deleteButton_) deleteButton_->setTitle_forState(texts.deleteTitle, ControlStateNormal);
}

void PinPadScreen::setBackgroundView(ViewPtr view) {
    backgroundView_ = std::move(view);
    // Before the view is loaded the background is only stored, and viewDidLoad adds it ahead of
    // everything else. Afterwards it goes in at index 0, which puts it behind the pad.
    if (backgroundView_ && isViewLoaded()) {
        backgroundView_->setFrame(this->view()->bounds());
        this->view()->insertSubview_atIndex(backgroundView_, 0);
    }
}

void PinPadScreen::viewDidLoad() {
    ViewPtr root = view();
    if (backgroundView_) {
        backgroundView_->setFrame(root->bounds());
        root->addSubview(backgroundView_);
    }
    const std::pair<std::shared_ptr<Label>, const char16_t*> labels[] = {
        {titleLabel_, u"pinpad.title"}, {subtitleLabel_, u"pinpad.subtitle"},
        {dotsLabel_, u"pinpad.entry"}, {messageLabel_, u"pinpad.message"}};
    // The four labels land at y 60, 90, 120 and 150, each 24 high, so the last ends at 174, above
    // the first digit row at 200.
    double y = 60;
    for (const auto& [label, identifier] : labels) {
        label->setFrame(MakeRect(20, y, root->bounds().width() - 40, 24));
        label->setAccessibilityIdentifier(ns::String(identifier));
        root->addSubview(label);
        y += 30;
    }
    dotsLabel_->setText(dots(entered_));
    // The screen owns the buttons and they own their handlers, so a strong pointer in a handler
    // would form a cycle and keep the screen alive.
    std::weak_ptr<PinPadScreen> weak = std::static_pointer_cast<PinPadScreen>(shared_from_this());
    auto makeButton = [&](const ns::String& title, const ns::String& identifier, Rect frame,
                          std::function<void(PinPadScreen&)> action) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setTitle_forState(title, ControlStateNormal);
        button->setAccessibilityLabel(title);
        button->setAccessibilityIdentifier(identifier);
        button->setFrame(frame);
        button->addHandler_forControlEvents(
            [weak, action](Control&) {
                if (auto screen = weak.lock()) action(*screen);
            },
            ControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    // The classic layout: 1 2 3 / 4 5 6 / 7 8 9 / delete 0 cancel.
    for (int digit = 0; digit <= 9; ++digit) {
        // Slots run left to right, three to a row. Digit 5 has slot 4, so column 1 and row 1, at
        // (140, 280). Digit 0 takes slot 10, at (140, 440), between delete at x 40 and cancel at x
        // 240.
        int slot = digit == 0 ? 10 : digit - 1;
        Rect frame = MakeRect(40.0 + (slot % 3) * 100, 200.0 + (slot / 3) * 80, 80, 64);
        digitButtons_[digit] = makeButton(ns::String(std::to_string(digit)), ns::String(u"pinpad.digit." + std::u16string(1, char16_t(u'0' + digit))),
                                          frame, [digit](PinPadScreen& screen) { screen.tapDigit(digit); });
    }
    deleteButton_ = makeButton(texts_.deleteTitle, u"pinpad.delete", MakeRect(40, 440, 80, 64),
                               [](PinPadScreen& screen) { screen.tapDelete(); });
    cancelButton_ = makeButton(texts_.cancelTitle, u"pinpad.cancel", MakeRect(240, 440, 80, 64),
                               [](PinPadScreen& screen) { screen.tapCancel(); });
    cancelButton_->setHidden(texts_.cancelTitle.length() == 0);
    // The screen may have been locked out before its view was loaded, so the new buttons take
    // their enabled state now.
    updateButtons();
}

// True means that the entry was typed and passed on for judging, not that the PIN was right.
// Digits already tapped are dropped first, so that the new four fill the buffer from its start.
bool PinPadScreen::enterPin(std::string_view pin) {
    if (!sec::isNumericPin(pin, cPinLength) || !acceptsInput()) return false;
    clearEntry();
    for (char c : pin) tapDigit(c - '0');
    return true;
}

void PinPadScreen::tapDigit(int digit) {
    // entered_ stays at its full length while entryCompleted runs, so a digit tapped from within a
    // delegate call is ignored.
    if (!acceptsInput() || digit < 0 || digit > 9 || entered_ >= cPinLength) return;
    buffer_[entered_++] = char('0' + digit);
    dotsLabel_->setText(dots(entered_));
    if (entered_ < cPinLength) return;
    // The view points straight into buffer_, so entryCompleted must copy whatever it needs later:
    // clearEntry wipes the digits right after it returns.
    entryCompleted(std::string_view(buffer_.data(), buffer_.size()));
    clearEntry();
}

void PinPadScreen::tapDelete() {
    if (entered_ == 0) return;
    buffer_[--entered_] = 0;
    dotsLabel_->setText(dots(entered_));
}

void PinPadScreen::tapCancel() {
    // An empty title means there is no cancel button, so a direct call does nothing either.
    if (texts_.cancelTitle.length() == 0) return;
    if (auto target = delegate()) target->pinPadUnlockCancelled(*this);
}

void PinPadScreen::clearEntry() {
    sec::secureWipe(buffer_.data(), buffer_.size());
    entered_ = 0;
    dotsLabel_->setText(dots(0));
}

void PinPadScreen::setMessage(const ns::String& text) { messageLabel_->setText(text); }
void PinPadScreen::setSubtitle(const ns::String& text) { subtitleLabel_->setText(text); }

void PinPadScreen::updateButtons() {
    for (auto& button : digitButtons_) {
        // The buttons are null until viewDidLoad, and a lock-out can come earlier.
        if (button) button->setEnabled(acceptsInput());
    }
    if (deleteButton_) deleteButton_->setEnabled(acceptsInput());
}

// ---- the lock screen ----------------------------------------------------------------

void PinPadLockScreen::entryCompleted(std::string_view pin) {
    auto target = delegate();
    // `judging` lives to the end of the method, so its `hold` covers validation, counting and the
    // delegate's report. Without a delegate the entry is judged by default and then counts as
    // failed, as nobody can validate it.
    PinPadJudging judging = target ? target->pinPad_willJudge(*this) : PinPadJudging{};
    // Locked out by what the delegate learnt, or not to be judged now.
    if (!judging.judge || !acceptsInput()) return;
    if (target && target->pinPad_validatePin(*this, pin)) {
        // Set before the delegate is told, so the pad already refuses input when
        // pinPadUnlockSucceeded runs.
        unlocked_ = true;
        setMessage(ns::String());
        updateButtons();
        target->pinPadUnlockSucceeded(*this);
        return;
    }
    failed();
}

void PinPadLockScreen::countFailedAttempt() {
    if (lockedOut_ || unlocked_) return;
    auto target = delegate();
    PinPadJudging judging = target ? target->pinPad_willJudge(*this) : PinPadJudging{};
    // Input is checked again because the delegate may have called showLockedOut from
    // pinPad_willJudge.
    if (!judging.judge || !acceptsInput()) return;
    failed();
}

void PinPadLockScreen::resumeFailedAttempts(int count) {
    // The count only moves up: with 2 failures on this screen, resuming at 1 changes nothing.
    if (lockedOut_ || unlocked_ || count <= failedAttempts_) return;
    failedAttempts_ = count;
    showAttemptsLeft();
}

void PinPadLockScreen::showAttemptsLeft() {
    // With 3 allowed and 2 failed, 1 is left and the singular text is used. With unlimited
    // attempts, or none left, the message stays as it was.
    int left = allowedAttempts_ - failedAttempts_;
    if (allowedAttempts_ > 0 && left > 0)
        setMessage(withNumber(left == 1 ? texts().attemptsLeftSingular : texts().attemptsLeftPlural, left));
}

void PinPadLockScreen::failed() {
    // The number is kept in a local, so the report and the comparison below use the same one even
    // if the delegate raises the count during the call. With 3 allowed, the third failure is
    // reported as attempt 3, then the pad locks, and only then does the delegate hear that
    // attempts have expired.
    int attempt = ++failedAttempts_;
    showAttemptsLeft();
    auto target = delegate();
    if (target) target->pinPad_unlockFailedAttempt(*this, attempt);
    if (allowedAttempts_ > 0 && attempt >= allowedAttempts_) {
        showLockedOut();
        if (target) target->pinPadAttemptsExpired(*this);
    }
}

void PinPadLockScreen::showLockedOut() {
    // Set before updateButtons, which reads it through acceptsInput. Nothing sets it back, so the
    // lock-out lasts as long as this screen object.
    lockedOut_ = true;
    // When the delegate locks the screen from pinPad_willJudge, this wipes the digits that
    // entryCompleted's `pin` still views; that method then returns without reading them.
    clearEntry();
    setMessage(texts().lockedOutMessage);
    updateButtons();
}

// ---- the set-up screen --------------------------------------------------------------

PinPadSetupScreen::~PinPadSetupScreen() { sec::secureWipe(first_.data(), first_.size()); }

// Called once for each full entry, with confirming_ telling the first from the second. The first
// is copied to first_ because the shared buffer is wiped before the PIN is typed again.
void PinPadSetupScreen::entryCompleted(std::string_view pin) {
    if (!confirming_) {
        std::copy(pin.begin(), pin.end(), first_.begin());
        confirming_ = true;
        setSubtitle(texts().confirmSubtitle);
        setMessage(ns::String());
        return;
    }
    bool same = std::string_view(first_.data(), first_.size()) == pin;
    // Reset whatever the outcome, so the next entry counts as a first one: after a mismatch, the
    // user starts over with both.
    confirming_ = false;
    setSubtitle(texts().subtitle);
    if (!same) {
        sec::secureWipe(first_.data(), first_.size());
        setMessage(texts().mismatchMessage);
        return;
    }
    if (auto target = delegate()) target->pinPadSetup_didSetPin(*this, std::string_view(first_.data(), first_.size()));
    // Wiped once the delegate returns, which is why the view it was given must not be kept.
    sec::secureWipe(first_.data(), first_.size());
}

}  // namespace ui
