// The driver that tests and the host use to work the headless UI as a user
// would: find views, tap, type, swipe, drag, edit text views (typing,
// deleting, selecting, the keyboard, the edit menu), scroll, flick and pinch,
// rotate the device, read and tap alerts, move time. Scripted sessions speak
// to it through the step language (StepScript.hpp). Every touch is an input event of the main run loop:
// the driver posts it and turns the loop until it has been delivered (work
// it schedules for later runs when time moves or the loop turns again).
//
// Example:
//   ui::testing::Driver driver;
//   driver.tap(driver.findViewByAccessibilityIdentifier(u"save"));
//   EXPECT_EQ(driver.topAlert()->buttonTitles, (std::vector<ns::String>{u"Cancel", u"OK"}));
//   driver.tapAlertButton(1);
//   driver.advanceBy(0.35);
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/UI/AccessibilityScroll.hpp"
#include "Platform/UI/GestureRecognizer.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/View.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class BarButtonItem;
class NavigationController;
class PageControl;
class PageViewController;
enum class PageDirection;
class ScrollView;
class TableView;
struct IndexPath;
class SegmentedControl;
class Slider;
class Stepper;
class TextField;
class TextView;

namespace testing {

// An alert on screen as the user reads it.
struct AlertSnapshot {
    ns::ObjectPtr alert;  // the alert view or alert controller
    std::optional<ns::String> title;
    std::optional<ns::String> message;
    std::vector<ns::String> buttonTitles;  // in index order
};

class Driver {
public:
    // ---- finding views (in the key window, on top of it what is presented, and shown alerts)
    ViewPtr findViewByAccessibilityIdentifier(const ns::String& identifier) const;
    ViewPtr findViewByAccessibilityLabel(const ns::String& label) const;
    ViewPtr findViewByTag(ns::Integer tag) const;

    // ---- touches; each returns false when the view could not take the touch
    // (hidden, disabled, outside the window or covered by another view)
    bool tap(const ViewPtr& view);
    // A tap at a point of the view (its coordinates): whatever is on top there
    // takes it, and the nearest tap recogniser from that view upwards gets it.
    bool tap(const ViewPtr& view, const Point& point);
    bool tapBarButtonItem(const std::shared_ptr<BarButtonItem>& item);
    // A tap at a point of the screen, where the windows lie on top of each
    // other (the keyboard's last): the topmost view there takes it, a window
    // itself lets it through to the one below. A popover's background
    // closes its popover, a text view puts its caret there, a control is
    // tapped, else the nearest tap recogniser gets it. Answers the view
    // that took the tap, or nil.
    ViewPtr tapScreenPoint(const Point& point);
    bool tapSegment(const std::shared_ptr<SegmentedControl>& control, ns::Integer index);
    bool slide(const std::shared_ptr<Slider>& slider, float value);
    // A drag of the slider's thumb in phases, each its own input event: the
    // finger goes down at `value`, moves it, lifts. False when the slider
    // cannot take the touch, or no drag is under way (To, End).
    bool slideBegin(const std::shared_ptr<Slider>& slider, float value);
    bool slideTo(const std::shared_ptr<Slider>& slider, float value);
    bool slideEnd(const std::shared_ptr<Slider>& slider);
    // A press on the stepper's increment (+1) or decrement (-1) half.
    bool step(const std::shared_ptr<Stepper>& stepper, int direction);
    bool swipe(const ViewPtr& view, SwipeDirection direction);
    // A swipe across the front-most pager (findPageViewController): Forward
    // brings the next page in (the finger moves left), Reverse the previous
    // one; `abandon` lets go halfway. False when the pager cannot be touched
    // (covered, hidden) or does not turn (swiping off, no neighbour).
    bool swipePages(PageDirection direction, bool abandon = false);
    // A tap on the page control at dot `dot` (from 0): the current dot moves
    // one towards it. False when the control cannot be touched or the tap
    // changes nothing.
    bool tapPageControl(const std::shared_ptr<PageControl>& control, ns::Integer dot);
    // VoiceOver's three-finger scroll on `element`: offered along the
    // responder chain from it until a responder scrolls. False when none does.
    bool accessibilityScroll(const ViewPtr& element, AccessibilityScrollDirection direction);
    // A drag from one point of the view to another (its coordinates): the pan
    // recogniser nearest the touched view gets Began at `from`, `steps` Changed
    // steps evenly on the way (at least one, the last at `to`) and Ended at
    // `to`, each step its own input event.
    bool drag(const ViewPtr& view, const Point& from, const Point& to, int steps = 4);
    // The same drag in phases, each its own input event, so that a session
    // can look at the screen while the finger is down: it goes down at a
    // point of the view (Began), moves to points given in the view's
    // coordinates as they were when it went down (Changed) and lifts where
    // it last was (Ended). False when nothing there takes a drag, when a
    // drag is under way already (Begin) or when none is (To, End).
    bool dragBegin(const ViewPtr& view, const Point& from);
    bool dragTo(const Point& to);
    bool dragEnd();
    bool isDragging() const { return held_.recognizer != nullptr; }
    // Taps the field when it is not editing, then types each character.
    bool typeText(const std::shared_ptr<TextField>& field, const ns::String& text);
    bool pressReturn(const std::shared_ptr<TextField>& field);
    // A key of a hardware keyboard with modifiers held (KeyCommand.hpp): false
    // when no key command took it.
    bool pressKey(const ns::String& input, ns::Integer modifierFlags = 0);

    // ---- text views (each keystroke its own input event)
    // Makes the view first responder when it is not (the keyboard shows),
    // then types one composed character per keystroke; a line break is the
    // Return key. False when the view cannot edit.
    bool typeText(const std::shared_ptr<TextView>& view, const ns::String& text);
    bool deleteBackward(const std::shared_ptr<TextView>& view, int times = 1);
    // A selection or caret the user makes (clamped to the text by the view).
    bool select(const std::shared_ptr<TextView>& view, ns::Range range);
    bool setCaret(const std::shared_ptr<TextView>& view, ns::Integer location) { return select(view, {location, 0}); }
    // Shows the keyboard by making the view first responder; hides it by
    // making whatever is first responder resign.
    bool showKeyboard(const std::shared_ptr<TextView>& view);
    bool hideKeyboard();

    // ---- scrolling and pinching
    // A finger drags the content by `delta` in `steps` moves and lifts without speed.
    bool scroll(const std::shared_ptr<ScrollView>& view, const Point& delta, int steps = 4);
    // A finger drags the content a little and lifts at `velocity` (points per
    // second); the content decelerates as time moves on.
    bool flick(const std::shared_ptr<ScrollView>& view, const Point& velocity);
    // Two fingers pinch the view to `scale` in `steps` Changed steps spaced
    // cGestureStep apart on the clock: the pinch recogniser nearest the view
    // gets Began, the steps and Ended.
    bool pinch(const ViewPtr& view, double scale, int steps = 4);
    static constexpr double cGestureStep = 1.0 / 60.0;

    // ---- edit menu
    // Shows the edit menu at the text view's selection (its first line);
    // false when it offers nothing there.
    bool showEditMenu(const std::shared_ptr<TextView>& view);
    bool hideEditMenu();
    // Taps the command of that title in the visible edit menu; false when it shows none.
    bool tapMenuItem(const ns::String& title);

    // ---- tables and navigation
    // The front-most table view of the key window, or nil.
    std::shared_ptr<TableView> findTableView() const;
    // The front-most pager among the key window's root controller, what it
    // presents and their children; nil when none. The page control likewise
    // (the front-most shown one).
    std::shared_ptr<PageViewController> findPageViewController() const;
    std::shared_ptr<PageControl> findPageControl() const;
    // A tap on a row (the table shows it first); false outside the rows or
    // when the table takes no tap there now.
    bool tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
    // A tap on the control of the row's accessory (its editing accessory while
    // the table edits): a switch, or a button such as a favourite star. False
    // when the row shows none that takes touches now.
    bool tapRowAccessory(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
    // The row's delete control, confirmed; false when the row has none.
    bool deleteRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
    // The front-most navigation controller among the key window's root and
    // what it presents; nil when none.
    std::shared_ptr<NavigationController> visibleNavigationController() const;
    // The back button of the visible navigation bar; false at the root.
    bool tapBackButton();

    // ---- alerts
    // The most recently shown alert still on screen, or nil.
    std::optional<AlertSnapshot> topAlert() const;
    bool tapAlertButton(ns::Integer index);

    // ---- device and time
    void rotate(InterfaceOrientation orientation);
    void advanceBy(double seconds);
    void runUntilIdle();

    // The view tree of the key window, one view per line, indented by depth.
    std::string dumpHierarchy() const;

private:
    // Posts the touch as an input event and turns the loop until it was delivered.
    bool deliver(const ns::Block<bool()>& touch);
    bool canTouch(const ViewPtr& view) const;
    // The view that takes a touch at `point` of `view` when it lies inside
    // `view`, else nil (the same rules as canTouch).
    ViewPtr touchedView(const ViewPtr& view, const Point& point) const;
    ViewPtr find(const ns::Block<bool(const View&)>& matches) const;

    // The drag of dragBegin while the finger is down.
    struct HeldDrag {
        std::shared_ptr<PanGestureRecognizer> recognizer;
        Point from;          // in the view, where the finger went down
        Point fromInWindow;  // the same point in the window
        Point lastInWindow;
    };
    HeldDrag held_;
};

}  // namespace testing
}  // namespace ui
