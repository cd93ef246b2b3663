/*
 * Keeps a fixed snapshot and a weak text view under one mutex and answers each request with what
 * they hold at that moment.
 */
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"

#include "Platform/UI/TextView.hpp"

void VLNCurrentTextViewStandIn::setTextView(std::weak_ptr<ui::TextView> textView) {
    std::lock_guard lock(mutex_);
    textView_ = std::move(textView);
}

void VLNCurrentTextViewStandIn::setSnapshot(std::optional<VLNTextViewSnapshot> snapshot) {
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(snapshot);
}

std::optional<VLNTextViewSnapshot> VLNCurrentTextViewStandIn::getCurrentTextView() const {
    std::lock_guard lock(mutex_);
    if (snapshot_) return snapshot_;
    // The view is held weakly, so one already destroyed gives nullopt, just like none registered.
    if (auto view = textView_.lock()) return VLNTextViewSnapshot{view->text(), view->selectedRange()};
    return std::nullopt;
}
