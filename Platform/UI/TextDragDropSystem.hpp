// The system's side of text drag and drop and of item pastes: the order in
// which it asks a text view's drag, drop and paste delegates, where a drop
// lands (the closest text position to the finger), the loading of dropped
// items on worker threads, and the insertion of the combined text.
//
// A drop, in order: did enter; the proposal (cancel or forbidden refuse it:
// did exit, did end); will perform; each item transformed by the paste
// delegate (loads complete on workers, results may come later, on any
// thread); once every item has a result, on the main thread: the items
// combined, the animation question, the insertion at the drop range. The
// drop ends (did end, then the drag's did end) once no load of its items is
// under way. A drop whose loads are still under way after cItemLoadTimeout
// cancels them and ends without inserting anything.
//
// On system versions 13 and later the platform's insertion adds a space
// behind text of letters or digits dropped right before punctuation, as
// the platform does; apps that do not want it remove it afterwards.
//
// Example:
//   auto drag = ui::TextDragDropSystem::beginDrag(view, {6, 5});
//   auto drop = ui::TextDragDropSystem::dropAtPoint(view, point, ui::TextDragDropSystem::dropSessionForDrag(drag));
//   ns::RunLoop::main().runUntil([&] { return drop->isFinished(); }, 30);
#pragma once

#include "Platform/UI/TextDragDrop.hpp"

#include <functional>

namespace ui {

// One drop or item paste on its way.
class TextDrop : public std::enable_shared_from_this<TextDrop> {
public:
    enum class State { Refused, Loading, Ended };
    State state() const { return state_; }
    // Refused, or ended and the insertion (if any) done or given up.
    bool isFinished() const;
    // The loads are over (the drop ended or was refused), though an item may
    // still wait for its result (a question to the user).
    bool isSettled() const { return state_ != State::Loading; }
    // Where the text went; nil until it was inserted, and when nothing was.
    std::optional<ns::Range> insertedRange() const { return inserted_; }
    bool timedOut() const { return timedOut_; }

private:
    friend class TextDragDropSystem;
    std::weak_ptr<TextView> view_;
    DropSessionPtr session_;  // nil for a paste
    std::vector<TextPasteItemPtr> items_;
    ns::Range range_{0, 0};
    State state_ = State::Loading;
    bool combined_ = false;
    bool timedOut_ = false;
    std::optional<ns::Range> inserted_;
    int observer_ = 0;
    // The system holds the drop until its text is in (or given up), so
    // results arriving later still find it.
    std::shared_ptr<TextDrop> held_;
    ns::Block<void()> endDrag_;
    bool isDrop() const { return session_ != nullptr; }
};
using TextDropPtr = std::shared_ptr<TextDrop>;

class TextDragDropSystem {
public:
    // Loads of dropped items taking longer than this are given up.
    static constexpr double cItemLoadTimeout = 30.0;

    // Lifts the range's text out of the view: the drag delegate chooses the
    // items (suggested: one item with the styled and the plain text), then
    // will begin and lift. Nil for an empty or invalid range or no items.
    static DragSessionPtr beginDrag(const std::shared_ptr<TextView>& view, ns::Range range);
    // A drop session carrying the drag's items, from this app.
    static DropSessionPtr dropSessionForDrag(const DragSessionPtr& drag);
    // A drop session from another app.
    static DropSessionPtr dropSessionWithItems(std::vector<DragItemPtr> items);
    // Drops the session's items at the point (view coordinates).
    static TextDropPtr dropAtPoint(const std::shared_ptr<TextView>& view, const Point& point, const DropSessionPtr& session);
    // A paste of several items (each with its text) through the view's paste
    // delegate, replacing the selection.
    static TextDropPtr pasteItems(const std::shared_ptr<TextView>& view, const std::vector<ns::AttributedString>& items);
    // The text position a drop at the point lands on (the view's closest
    // position, without the side effects a tap there may have).
    static ns::Integer dropLocationForPoint(TextView& view, const Point& point);

private:
    static void transformItems(const TextDropPtr& drop);
    static void itemResolved(const TextDropPtr& drop);
    static void combineAndInsert(const TextDropPtr& drop);
    static void checkLoads(const TextDropPtr& drop);
    static void end(const TextDropPtr& drop);
    static void timeOut(const TextDropPtr& drop);
};

}  // namespace ui
