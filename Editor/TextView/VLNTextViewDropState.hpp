// The editor's bookkeeping of drops beyond its drop fields: which drop is
// under way, the procedure its dialog answered (asked once per drop, every
// item waits for the same answer), and the follow-up steps scheduled for
// later. Each step keeps its own range in the text and follows the edits
// made after the drop's insertion: an edit before it shifts it, an edit
// overlapping it cancels it, so a delayed removal never deletes characters
// that are not the ones it was scheduled for.
//
// The drop's own insertion comes right after its steps are scheduled; the
// steps wait for it and take from it only what the platform added beyond
// the combined text. A step whose insertion did not come by the next turn
// of the loop (the view refused it) is dropped.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Text/TextStorage.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class VLNTextViewDropState : public ui::TextStorageDelegate {
public:
    enum StepKind : int { SpaceFix = 1, RemoveSource = 2, Reopen = 3 };

    // Puts the state between the storage and its delegate, which still
    // hears every edit.
    static void attach(const std::shared_ptr<VLNTextViewDropState>& state, ui::TextStorage& storage);

    // ---- drops
    void beginDrop();
    std::uint64_t currentDrop() const { return drop_; }

    // ---- the procedure of the current drop
    std::optional<ns::UInteger> answeredProcedure;
    std::vector<ns::Block<void(ns::UInteger)>> procedureWaiters;
    // The dialog of the current drop was shown and not answered yet.
    bool asking = false;
    bool dialogShown() const { return asking; }
    // The answer reaches every waiting item once.
    void answer(ns::UInteger procedure);

    // ---- follow-up steps
    // Where the drop's insertion is expected (location, combined length).
    ns::Range expectedInsertion{0, 0};
    // False when the current drop already has a step of this kind.
    bool markScheduled(StepKind kind);
    // A step whose range follows the edits after the drop's insertion, which
    // is expected at `insertion` (location, length of the combined text).
    std::uint64_t addStep(ns::Range range, ns::Range insertion);
    // The step's range as it is now; nil when an edit overlapped it, the
    // insertion never came, or it already ran.
    std::optional<ns::Range> takeStep(std::uint64_t step);
    // Gives up steps still waiting for their insertion.
    void dropUnconfirmedSteps();

    void textStorage_didProcessEditing_range_changeInLength(ui::TextStorage& storage, ns::UInteger editedMask,
                                                           ns::Range editedRange, ns::Integer delta) override;
    void textStorage_willProcessEditing_range_changeInLength(ui::TextStorage& storage, ns::UInteger editedMask,
                                                            ns::Range editedRange, ns::Integer delta) override;

private:
    struct Step {
        ns::Range range;
        ns::Range insertion;
        bool confirmed = false;
    };
    // Moves the range over an edit that replaced `old` (old text) by `length` units; false when they overlap.
    static bool follow(ns::Range& range, ns::Range old, ns::Integer length);

    std::shared_ptr<ui::TextStorageDelegate> next_;
    std::uint64_t drop_ = 0;
    std::set<int> scheduled_;
    std::uint64_t nextStep_ = 1;
    std::map<std::uint64_t, Step> steps_;
};
