/*
 * Keeps scheduled text ranges in step with edits by standing as a delegate in front of the
 * storage's earlier one. addStep records a range as unconfirmed, the edit that matches its
 * expected insertion confirms it, later character edits shift or erase it, and takeStep hands it
 * out once. beginDrop resets the answer, waiters and scheduled kinds but leaves steps_ alone, so
 * steps can outlive their drop.
 */
#include "Editor/TextView/VLNTextViewDropState.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

void VLNTextViewDropState::attach(const std::shared_ptr<VLNTextViewDropState>& state, ui::TextStorage& storage) {
    // Read the old delegate before replacing it; in the other order next_ would point at this
    // state and forwarding would never end.
    state->next_ = storage.delegate();
    storage.setDelegate(state);
}

void VLNTextViewDropState::beginDrop() {
    ++drop_;
    scheduled_.clear();
    answeredProcedure.reset();
    // Waiters left from the previous drop are discarded without being called.
    procedureWaiters.clear();
    asking = false;
}

void VLNTextViewDropState::answer(ns::UInteger procedure) {
    answeredProcedure = procedure;
    asking = false;
    // Take the list out before calling anyone: a waiter may add waiters or begin another drop,
    // which would otherwise change the vector under the loop.
    auto waiters = std::move(procedureWaiters);
    procedureWaiters.clear();
    for (auto& waiter : waiters)
        if (waiter) waiter(procedure);
}

bool VLNTextViewDropState::markScheduled(StepKind kind) { return scheduled_.insert(kind).second; }

std::uint64_t VLNTextViewDropState::addStep(ns::Range range, ns::Range insertion) {
    const std::uint64_t step = nextStep_++;
    steps_[step] = Step{range, insertion, false};
    return step;
}

std::optional<ns::Range> VLNTextViewDropState::takeStep(std::uint64_t step) {
    auto found = steps_.find(step);
    if (found == steps_.end()) return std::nullopt;
    Step taken = found->second;
    steps_.erase(found);
    if (!taken.confirmed) return std::nullopt;
    return taken.range;
}

void VLNTextViewDropState::dropUnconfirmedSteps() {
    std::erase_if(steps_, [](const auto& entry) { return !entry.second.confirmed; });
}

bool VLNTextViewDropState::follow(ns::Range& range, ns::Range old, ns::Integer length) {
    const ns::Integer end = range.location + range.length;
    // An edit at or behind the end leaves the range alone. An insertion exactly at an empty range
    // is the exception: it falls through and pushes the range behind the new text.
    if (old.location >= end && !(old.length == 0 && range.length == 0 && old.location == range.location)) return true;
    if (old.location + old.length <= range.location) {
        // With range {10, 3}, replacing {4, 2} by 5 units moves the location to 13.
        range.location += length - old.length;
        return true;
    }
    return false;
}

void VLNTextViewDropState::textStorage_willProcessEditing_range_changeInLength(ui::TextStorage& storage,
                                                                              ns::UInteger editedMask,
                                                                              ns::Range editedRange, ns::Integer delta) {
    if (next_) next_->textStorage_willProcessEditing_range_changeInLength(storage, editedMask, editedRange, delta);
}

void VLNTextViewDropState::textStorage_didProcessEditing_range_changeInLength(ui::TextStorage& storage,
                                                                             ns::UInteger editedMask,
                                                                             ns::Range editedRange, ns::Integer delta) {
    if ((editedMask & ns::TextStorageEditedCharacters) && !steps_.empty()) {
        // The edit replaced `old` of the text before it by editedRange.length units.
        const ns::Range old{editedRange.location, editedRange.length - delta};
        for (auto it = steps_.begin(); it != steps_.end();) {
            Step& step = it->second;
            if (!step.confirmed) {
                // The drop's own insertion: only what the platform added
                // behind the combined text moves the step.
                const ns::Range expected = step.insertion;
                if (old.location == expected.location && editedRange.length >= expected.length) {
                    step.confirmed = true;
                    // Expecting {5, 4} and getting 6 units inserted at 5 gives extra 2: a step at
                    // 12 moves to 14, one ending by 9 stays, and one spanning 9 is erased.
                    const ns::Integer extra = editedRange.length - expected.length - old.length;
                    if (extra != 0 && !follow(step.range, {expected.location + expected.length, 0}, extra)) {
                        it = steps_.erase(it);
                        continue;
                    }
                }
                ++it;
                continue;
            }
            if (!follow(step.range, old, editedRange.length)) {
                it = steps_.erase(it);
                continue;
            }
            ++it;
        }
    }
    if (next_) next_->textStorage_didProcessEditing_range_changeInLength(storage, editedMask, editedRange, delta);
}
