// Text views: the keyboard's input path, one change at a time with its undo
// step (typing runs joined, see TextView.hpp), and editing begin and end.
#include "Platform/UI/TextView.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Undo/UndoManager.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/Keyboard.hpp"

namespace ui {

// One undoable change: at `location`, `before` was replaced by `after`.
struct TextView::Change {
    // Both directions start at this index: undo replaces `after.length()` characters from here,
    // redo `before.length()`.
    ns::Integer location = 0;
    ns::AttributedString before;
    ns::AttributedString after;
    ns::Range selectionBefore;
    ns::Range selectionAfter;
};

// The change that the keystrokes of a typing (or deleting) run keep growing.
struct TextView::TypingRun {
    // The same object the registered undo step holds, so growing it here widens that step without
    // registering another.
    std::shared_ptr<Change> change;
    Keystroke kind = Keystroke::None;
};

namespace {

const ns::String kUndoSelector = u"applyTextChange:";

}  // namespace

bool TextView::hasText() const { return storage_->length() > 0; }

// Drops only the view's hold on the run. The undo step keeps its Change, and the next keystroke
// starts a new step.
void TextView::endTypingRun() { typingRun_.reset(); }

void TextView::didChangeText() {
    if (auto d = delegate()) d->textViewDidChange(*this);
    ns::NotificationCenter::defaultCenter().postNotificationName_object(UITextViewTextDidChangeNotification,
                                                                        ns::Id(weak_from_this().lock()));
}

// The typing, deleting and dictation methods below edit through here. It returns false, with the
// storage untouched by this call, when the range does not fit or the delegate refuses.
// Keystroke::None never joins a run.
bool TextView::replace(ns::Range range, const ns::AttributedString& given, Keystroke keystroke,
                       std::optional<ns::Range> selectionAfter, Styling styling) {
    NS_ASSERT_MAIN_THREAD();
    // With 5 characters, {5, 0} passes as an append, while {3, 3} ends at 6 and is refused.
    if (range.location < 0 || range.length < 0 || range.location + range.length > storage_->length()) return false;
    if (auto d = delegate(); d && !d->textView_shouldChangeTextInRange_replacementText(*this, range, given.string()))
        return false;
    // The delegate may have changed the text itself meanwhile.
    if (range.location + range.length > storage_->length()) return false;
    // Typed text keeps only the given string and wears the typing attributes; other text brings
    // its own.
    const ns::AttributedString replacement =
        styling == Styling::Typed ? ns::AttributedString(given.string(), typingAttributes_) : given;

    // Recorded before the storage is edited, because the replaced text and the old selection
    // cannot be read afterwards.
    auto change = std::make_shared<Change>();
    change->location = range.location;
    change->before = storage_->attributedSubstringFromRange(range);
    change->after = replacement;
    change->selectionBefore = selection_;
    // Without a given selection the caret lands behind the new text: four characters put over {2,
    // 3} leave {6, 0}.
    change->selectionAfter = selectionAfter.value_or(ns::Range{range.location + replacement.length(), 0});

    storage_->beginEditing();
    storage_->replaceCharactersInRange_withAttributedString(range, replacement);
    storage_->endEditing();

    // Join the running typing step, or start a new undo step.
    bool joined = false;
    // Only keystrokes of the same kind join, so typing after a backspace opens a new step.
    if (cTypingCoalescing && typingRun_ && keystroke != Keystroke::None && typingRun_->kind == keystroke) {
        Change& run = *typingRun_->change;
        // Typing joins only as a pure insertion at the run's end: a run at 5 holding "abc" takes
        // the next character at 8. A caret moved elsewhere breaks the run.
        if (keystroke == Keystroke::Typing && range.length == 0 && range.location == run.location + run.after.length()) {
            ns::MutableAttributedString grown(run.after);
            grown.appendAttributedString(replacement);
            run.after = grown;
            // selectionBefore stays that of the first keystroke, so one undo returns to where the
            // whole run began.
            run.selectionAfter = change->selectionAfter;
            joined = true;
        } else if (keystroke == Keystroke::Deleting && replacement.length() == 0 && run.after.length() == 0 &&
                   range.location + range.length == run.location) {
            // Backspaces walk left, so the newly removed text goes in front. A run at 5 that
            // removed "c" and now loses "b" from {4, 1} becomes "bc" at 4.
            ns::MutableAttributedString grown(change->before);
            grown.appendAttributedString(run.before);
            run.before = grown;
            run.location = range.location;
            run.selectionAfter = change->selectionAfter;
            joined = true;
        }
    }
    if (!joined) {
        endTypingRun();
        registerUndo(change);
        if (cTypingCoalescing && keystroke != Keystroke::None)
            typingRun_ = std::make_shared<TypingRun>(TypingRun{change, keystroke});
    }

    // Delegate and observers hear of the change last, with text and undo step in place, so an edit
    // they make in the callback is registered after this one.
    didChange(change->selectionAfter);
    return true;
}

// Common end of edits, undo and redo. Selection, content size and scroll position are updated
// before the callbacks, so those see the new state. The selection callback comes only if the
// clamped selection differs from the old one.
void TextView::didChange(ns::Range selection) {
    ns::Range previous = selection_;
    selection_ = clampedRange(selection);
    selectionAnchor_ = selection_.location;
    selectionDidChange();
    updateContentSize();
    scrollCaretToVisible();
    setNeedsDisplay();
    didChangeText();
    if (selection_ != previous) {
        if (auto d = delegate()) d->textViewDidChangeSelection(*this);
    }
}

// Replays a step without asking the delegate for permission and without registering anything;
// registerStep() has already put the inverse in place. Undoing "abc" typed at 5 removes {5, 3} and
// puts back the empty `before`.
void TextView::applyChange(const Change& change, bool forward) {
    const ns::AttributedString& removed = forward ? change.before : change.after;
    const ns::AttributedString& inserted = forward ? change.after : change.before;
    // A step of a text changed behind the undo manager's back no longer fits: drop it.
    if (change.location + removed.length() > storage_->length()) return;
    storage_->beginEditing();
    storage_->replaceCharactersInRange_withAttributedString({change.location, removed.length()}, inserted);
    storage_->endEditing();
    didChange(forward ? change.selectionAfter : change.selectionBefore);
}

// A fresh change has just been applied, so its first step runs backward.
void TextView::registerUndo(const std::shared_ptr<Change>& change) { registerStep(change, false); }

void TextView::registerStep(const std::shared_ptr<Change>& change, bool forward) {
    auto self = std::dynamic_pointer_cast<TextView>(weak_from_this().lock());
    if (!self) return;  // a view nobody holds has nothing to undo into
    // The block holds the view weakly, so it does not keep the view alive itself, but shares
    // ownership of the change.
    std::weak_ptr<TextView> weak = self;
    undoManager_->registerUndoWithTarget_selector_object(self, kUndoSelector, {}, [weak, change, forward](const ns::Id&) {
        auto view = weak.lock();
        if (!view) return;
        // Otherwise later keystrokes could go on growing a change that has just been undone or
        // redone.
        view->endTypingRun();
        // The inverse first, so it lands on the other stack.
        view->registerStep(change, !forward);
        view->applyChange(*change, forward);
    });
}

// ---- the keyboard -----------------------------------------------------------------------

void TextView::insertText(const ns::String& text) {
    NS_ASSERT_MAIN_THREAD();
    if (!editable_ || text.length() == 0) return;
    // A line break is an undo step of its own and ends the typing run.
    bool lineBreak = text.containsString(u"\n") || text.containsString(u"\r");
    // Ended up front, so the run is over even if the delegate refuses the line break.
    if (lineBreak) endTypingRun();
    replace(selection_, ns::AttributedString(text), lineBreak ? Keystroke::None : Keystroke::Typing, std::nullopt, Styling::Typed);
    if (lineBreak) endTypingRun();
}

void TextView::deleteBackward() {
    NS_ASSERT_MAIN_THREAD();
    if (!editable_) return;
    ns::Range range = selection_;
    if (range.length == 0) {
        if (range.location == 0) return;
        // Removes a whole composed character, so an emoji made of two UTF-16 units is not cut in
        // half.
        range = storage_->string().rangeOfComposedCharacterSequenceAtIndex(range.location - 1);
    }
    // A deleted selection also counts as Deleting, so backspaces after it share its undo step: {5,
    // 3} followed by {4, 1} joins, as 4 + 1 is 5.
    replace(range, ns::AttributedString(), Keystroke::Deleting);
}

void TextView::deleteForward() {
    NS_ASSERT_MAIN_THREAD();
    if (!editable_) return;
    ns::Range range = selection_;
    if (range.length == 0) {
        if (range.location >= storage_->length()) return;
        range = storage_->string().rangeOfComposedCharacterSequenceAtIndex(range.location);
    }
    // Each forward delete is its own undo step. The caret stays put here, while joining needs the
    // removed text to end where the run starts.
    endTypingRun();
    replace(range, ns::AttributedString(), Keystroke::None);
}

void TextView::replaceRange_withText(const TextRangePtr& range, const ns::String& text) {
    NS_ASSERT_MAIN_THREAD();
    if (!range || !editable_) return;
    ns::Range r = range->range();
    // Checked here as well as in replace(), because the attributes are looked up by this range
    // first.
    if (r.location < 0 || r.length < 0 || r.location + r.length > storage_->length()) return;
    // The text takes the attributes of what it replaces (or of the text before it).
    ns::Dictionary attributes = typingAttributes_;
    if (storage_->length() > 0) {
        // An insertion at 4 takes the attributes of character 3, and one at 0 those of character
        // 0. An empty text falls back to the typing attributes.
        ns::Integer at = r.length > 0 ? r.location : std::max<ns::Integer>(0, r.location - 1);
        attributes = storage_->attributesAtIndex_effectiveRange(std::min(at, storage_->length() - 1), nullptr);
    }
    endTypingRun();
    replace(r, ns::AttributedString(text, attributes), Keystroke::None);
}

// The phrases are joined first, so the delegate is asked once and a single undo takes back the
// whole dictation.
void TextView::insertDictationResult(const std::vector<DictationPhrase>& phrases) {
    NS_ASSERT_MAIN_THREAD();
    ns::String joined;
    for (const auto& phrase : phrases) joined = joined.stringByAppendingString(phrase.text);
    if (joined.length() == 0 || !editable_) return;
    endTypingRun();
    replace(selection_, ns::AttributedString(joined), Keystroke::None, std::nullopt, Styling::Typed);
}

// ---- editing begins and ends ----------------------------------------------------------------

bool TextView::canBecomeFirstResponder() const { return editable_ || selectable_; }

// The delegate can refuse before anything changes. A view that is selectable but not editable
// becomes first responder without keyboard, editing callbacks or notification.
bool TextView::becomeFirstResponder() {
    NS_ASSERT_MAIN_THREAD();
    // Returning early keeps the begin callbacks from being sent twice for one editing session.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); editable_ && d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    if (!editable_) return true;
    Keyboard::sharedKeyboard()->setAccessoryView(inputAccessoryView_);
    Keyboard::sharedKeyboard()->showWithAccessoryHeight(inputAccessoryView_ ? inputAccessoryView_->frame().height() : 0);
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    ns::NotificationCenter::defaultCenter().postNotificationName_object(UITextViewTextDidBeginEditingNotification,
                                                                        ns::Id(weak_from_this().lock()));
    return true;
}

// Mirrors becomeFirstResponder(): the delegate and then the base class may refuse, and until both
// agree the keyboard stays up.
bool TextView::resignFirstResponder() {
    NS_ASSERT_MAIN_THREAD();
    if (!isFirstResponder()) return true;
    // A view leaving its window lets go whatever its delegate says.
    if (auto d = delegate(); editable_ && d && window() && !d->textViewShouldEndEditing(*this)) return false;
    if (!ScrollView::resignFirstResponder()) return false;
    // Typing after the view regains focus then starts a new undo step.
    endTypingRun();
    if (!editable_) return true;
    Keyboard::sharedKeyboard()->hide();
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    ns::NotificationCenter::defaultCenter().postNotificationName_object(UITextViewTextDidEndEditingNotification,
                                                                        ns::Id(weak_from_this().lock()));
    return true;
}

void TextView::reloadInputViews() {
    NS_ASSERT_MAIN_THREAD();
    // The keyboard is shared, so only the view now editing may change its accessory.
    if (!isFirstResponder() || !editable_) return;
    Keyboard::sharedKeyboard()->setAccessoryView(inputAccessoryView_);
    Keyboard::sharedKeyboard()->reloadWithAccessoryHeight(inputAccessoryView_ ? inputAccessoryView_->frame().height() : 0);
}

}  // namespace ui
