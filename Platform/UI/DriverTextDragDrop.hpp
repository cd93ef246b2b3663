// The driver's text drag and drop: a finger lifts text out of a text view and
// drops it at a point of the same or another view, or drops items dragged
// from another app (plain text, styled text, items that fail to load or never
// answer). Each call runs the system's whole sequence (TextDragDropSystem.hpp)
// and turns the main loop until the drop's loads are over; a question the
// drop asks (a dialog) stays open for later steps, and time moves on only
// when the loads keep it waiting (at most the load time-out).
//
// Example:
//   ui::testing::TextDragDropDriver dnd(driver);
//   dnd.dragText(view, {0, 5}, view, dnd.pointForPosition(*view, 12));
//   dnd.dropItems(view, dnd.pointForPosition(*view, 0), {dnd.plainItem(u"Hello")});
#pragma once

#include "Platform/UI/Driver.hpp"
#include "Platform/UI/TextDragDropSystem.hpp"

namespace ui::testing {

class TextDragDropDriver {
public:
    explicit TextDragDropDriver(Driver& driver) : driver_(driver) {}

    // Nil when the drag could not begin (an empty or invalid range).
    TextDropPtr dragText(const std::shared_ptr<TextView>& from, ns::Range range, const std::shared_ptr<TextView>& to,
                         const Point& point);
    TextDropPtr dropItems(const std::shared_ptr<TextView>& to, const Point& point, const std::vector<DragItemPtr>& items);
    // A paste of several pasteboard items through the view's paste delegate.
    TextDropPtr pasteItems(const std::shared_ptr<TextView>& to, const std::vector<ns::AttributedString>& items);

    // Items of another app.
    static DragItemPtr plainItem(const ns::String& text);
    static DragItemPtr styledItem(const ns::AttributedString& text);
    // Offers text but fails to load it.
    static DragItemPtr failingItem();
    // Offers text and never answers a load.
    static DragItemPtr silentItem();

    // The middle of the caret at the text position, in the view's coordinates.
    static Point pointForPosition(TextView& view, ns::Integer position);

private:
    TextDropPtr settle(TextDropPtr drop);
    Driver& driver_;
};

}  // namespace ui::testing
