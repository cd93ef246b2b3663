/*
 * Plays a user's part on the app's views: it finds views, checks that a finger could reach them
 * and then calls their tap, gesture, scroll or text methods. Touches pass through deliver, which
 * runs them as events of the main run loop and waits for the answer. The reach checks run inside
 * the event, so they see the views as they are at that moment. A drag is either one call or the
 * sequence dragBegin, dragTo, dragEnd, which shares held_; the slider's sequence relies on the
 * slider's own tracking flag instead.
 */
#include "Platform/UI/Driver.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/AlertController.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Control.hpp"
#include "Platform/UI/KeyCommand.hpp"
#include "Platform/UI/MenuController.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/TableView.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Platform/UI/Window.hpp"

#include <algorithm>

namespace ui::testing {

namespace {

bool touchableOnScreen(const ViewPtr& view);

// Depth-first, with a view tested before its subviews, so a matching parent wins over a matching
// child. Hidden views are searched too; whether a finger reaches the result is decided later, by
// the touch methods.
ViewPtr search(const ViewPtr& view, const ns::Block<bool(const View&)>& matches) {
    if (matches(*view)) return view;
    // Front-most subviews first: what is on top is what a user finds.
    const auto& children = view->subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto found = search(*it, matches)) return found;
    return nullptr;
}

// Writes one line per view, indented two spaces per level, then recurses in subview order, back to
// front, the reverse of search.
void dump(const View& view, int depth, std::string& out) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + view.description().UTF8String();
    if (auto id = view.accessibilityIdentifier()) out += " id=" + id->UTF8String();
    if (auto label = view.accessibilityLabel()) out += " label=\"" + label->UTF8String() + "\"";
    out += "\n";
    // A table's rows are made on demand, not kept as subviews: they are
    // listed by title under the table, as a user reads the list.
    if (auto* table = dynamic_cast<const TableView*>(&view)) {
        auto& rows = const_cast<TableView&>(*table);
        const std::string indent(static_cast<size_t>(depth + 1) * 2, ' ');
        for (ns::Integer section = 0; section < rows.numberOfSections(); ++section) {
            for (ns::Integer row = 0; row < rows.numberOfRowsInSection(section); ++row) {
                auto cell = rows.displayRowAtIndexPath({section, row});
                auto title = cell ? cell->textLabel()->text() : std::nullopt;
                // Section 0, row 2 titled Inbox under a table at depth 1 gives four spaces and
                // then row 0.2: Inbox. A row with no cell or title keeps its line, with nothing
                // after the colon.
                out += indent + "row " + std::to_string(section) + "." + std::to_string(row) + ": " +
                       (title ? title->UTF8String() : std::string()) + "\n";
            }
        }
    }
    for (const auto& child : view.subviews()) dump(*child, depth + 1, out);
}

}  // namespace

// ---- finding ----------------------------------------------------------------------

ViewPtr Driver::find(const ns::Block<bool(const View&)>& matches) const {
    auto window = Application::sharedApplication().keyWindow();
    return window ? search(window, matches) : nullptr;
}

ViewPtr Driver::findViewByAccessibilityIdentifier(const ns::String& identifier) const {
    // The view's value is optional, and an absent one equals no string, so views without an
    // identifier do not match.
    return find([&](const View& v) { return v.accessibilityIdentifier() == identifier; });
}

ViewPtr Driver::findViewByAccessibilityLabel(const ns::String& label) const {
    return find([&](const View& v) { return v.accessibilityLabel() == label; });
}

ViewPtr Driver::findViewByTag(ns::Integer tag) const {
    return find([&](const View& v) { return v.tag() == tag; });
}

// ---- touches ------------------------------------------------------------------------

bool Driver::deliver(const ns::Block<bool()>& touch) {
    bool delivered = false;
    bool accepted = false;
    auto& loop = ns::RunLoop::main();
    // The closure holds references to locals of this call, which works because the loop below does
    // not let the call return until the event has run.
    loop.postEvent([&] {
        accepted = touch();
        delivered = true;
    });
    while (!delivered) loop.runOnce();
    return accepted;
}

bool Driver::canTouch(const ViewPtr& view) const {
    // The touch lands at the view's centre.
    return view && touchedView(view, RectCenter(view->bounds()));
}

ViewPtr Driver::touchedView(const ViewPtr& view, const Point& point) const {
    if (!view) return nullptr;
    Window* window = view->window();
    // A view outside the key window is refused here, whatever lies on top; callers that must reach
    // other windows also try touchableOnScreen.
    if (!window || window != Application::sharedApplication().keyWindow().get()) return nullptr;
    if (view->isEffectivelyHidden()) return nullptr;
    if (auto control = std::dynamic_pointer_cast<Control>(view); control && !control->isEnabled()) return nullptr;
    // Whatever is on top at the point takes the touch.
    ViewPtr hit = window->hitTest(view->convertPoint_toView(point, window));
    // A hit on a subview counts, as with a label inside a button; a hit on anything outside the
    // view means that it is covered or that the point misses it.
    return hit && hit->isDescendantOfView(view.get()) ? hit : nullptr;
}

namespace {

// The first enabled recogniser of type R on `touched` or above it.
template <class R>
std::shared_ptr<R> nearestRecognizer(const ViewPtr& touched) {
    // Climbs from the innermost view outwards, so the closest recogniser wins. A null view skips
    // the loop and gives null, which spares callers a separate check of the hit.
    for (View* v = touched.get(); v; v = v->superview().get())
        for (auto& recognizer : v->gestureRecognizers())
            if (auto found = std::dynamic_pointer_cast<R>(recognizer); found && found->isEnabled()) return found;
    return nullptr;
}

}  // namespace

// Taps the centre. A control takes the tap itself; otherwise the first enabled tap recogniser on
// the view or its ancestors gets it, and without one the result is false. The climb starts at the
// given view, not at the subview that was hit, so a recogniser on such a subview is passed over.
bool Driver::tap(const ViewPtr& view) {
    return deliver([&] {
        if (!canTouch(view)) return false;
        if (auto control = std::dynamic_pointer_cast<Control>(view)) {
            control->performTap();
            return true;
        }
        for (View* v = view.get(); v; v = v->superview().get()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                if (std::dynamic_pointer_cast<TapGestureRecognizer>(recognizer) && recognizer->isEnabled()) {
                    recognizer->recognize(view->convertPoint_toView(RectCenter(view->bounds()), v));
                    return true;
                }
            }
        }
        return false;
    });
}

// Unlike the tap at the centre, this climbs from the view actually hit and looks for recognisers
// alone: performTap is not called, even on a control.
bool Driver::tap(const ViewPtr& view, const Point& point) {
    return deliver([&] {
        ViewPtr touched = touchedView(view, point);
        auto recognizer = nearestRecognizer<TapGestureRecognizer>(touched);
        if (!recognizer) return false;
        recognizer->recognize(view->convertPoint_toView(point, recognizer->view().get()));
        return true;
    });
}

// Returns the view that took the touch, even one that does nothing with it, and null when no
// visible window has a view at the point.
ViewPtr Driver::tapScreenPoint(const Point& point) {
    ViewPtr taken;
    deliver([&] {
        auto windows = Application::sharedApplication().windows();
        // Windows are tried from the last to the first. One that answers with itself has nothing
        // of its own at the point, so the search goes on to the window below.
        for (auto it = windows.rbegin(); it != windows.rend() && !taken; ++it) {
            const auto& window = *it;
            if (window->isHidden()) continue;
            ViewPtr hit = window->hitTest(window->convertPoint_fromView(point, nullptr));
            if (hit && hit != window) taken = hit;
        }
        if (!taken) return false;
        // The order of these cases matters, since the first match alone acts: a control's own tap
        // comes before recognisers on or above it.
        if (auto background = std::dynamic_pointer_cast<PopoverTouchableView>(taken)) {
            background->touchBegan();
        } else if (auto text = std::dynamic_pointer_cast<TextView>(taken)) {
            // In the view's bounds, which are its content's coordinates.
            Point content = text->convertPoint_fromView(point, nullptr);
            if (!text->isFirstResponder()) text->becomeFirstResponder();
            auto position = text->closestPositionToPoint(content);
            text->setSelectedTextRange(std::make_shared<TextRange>(position, position));
        } else if (auto control = std::dynamic_pointer_cast<Control>(taken)) {
            control->performTap();
        } else if (auto recognizer = nearestRecognizer<TapGestureRecognizer>(taken)) {
            recognizer->recognize(recognizer->view()->convertPoint_fromView(point, nullptr));
        }
        return true;
    });
    return taken;
}

bool Driver::tapBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
    return deliver([&] { return item && item->performTap(); });
}

// ---- tables and navigation --------------------------------------------------------------

std::shared_ptr<TableView> Driver::findTableView() const {
    return std::dynamic_pointer_cast<TableView>(find([](const View& v) { return dynamic_cast<const TableView*>(&v) != nullptr; }));
}

bool Driver::tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    return deliver([&] {
        if (!table || table->isEffectivelyHidden()) return false;
        // A row whose cell takes no touches (a dimmed button row) ignores the tap.
        auto cell = table->displayRowAtIndexPath(indexPath);
        if (cell && !cell->isUserInteractionEnabled()) return false;
        return table->tapRowAtIndexPath(indexPath);
    });
}

namespace {

// The first control in the accessory that a finger reaches: shown, enabled,
// and under no view that ignores touches.
std::shared_ptr<Control> touchableControlIn(const ViewPtr& view) {
    if (!view || view->isHidden() || !view->isUserInteractionEnabled()) return nullptr;
    // The search does not go inside a control: a disabled one ends its branch with null, and the
    // caller's loop tries the next sibling.
    if (auto control = std::dynamic_pointer_cast<Control>(view)) return control->isEnabled() ? control : nullptr;
    const auto& children = view->subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto found = touchableControlIn(*it)) return found;
    return nullptr;
}

}  // namespace

bool Driver::tapRowAccessory(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    return deliver([&] {
        if (!table || table->isEffectivelyHidden()) return false;
        auto cell = table->displayRowAtIndexPath(indexPath);
        if (!cell) return false;
        // While editing, a row shows its editing accessory where it has one.
        ViewPtr accessory = table->isEditing() && cell->editingAccessoryView() ? cell->editingAccessoryView() : cell->accessoryView();
        auto control = touchableControlIn(accessory);
        // An accessory without a reachable control, or no accessory at all, gives false and leaves
        // the row itself untapped.
        if (!control) return false;
        control->performTap();
        return true;
    });
}

bool Driver::deleteRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    return deliver([&] { return table && !table->isEffectivelyHidden() && table->commitDeleteAtIndexPath(indexPath); });
}

namespace {

// The navigation controller whose view is this one or lies a few levels below it.
std::shared_ptr<NavigationController> navigationShownIn(const ViewPtr& view, int depth) {
    if (view->isHidden()) return nullptr;
    if (auto owner = std::dynamic_pointer_cast<NavigationController>(view->viewController())) return owner;
    // Depth counts the levels still allowed below this view: at 3 the view and three levels under
    // it are looked at, at 0 the view alone.
    if (depth == 0) return nullptr;
    const auto& children = view->subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto found = navigationShownIn(*it, depth - 1)) return found;
    return nullptr;
}

}  // namespace

std::shared_ptr<NavigationController> Driver::visibleNavigationController() const {
    auto window = Application::sharedApplication().keyWindow();
    // A popover lies over everything presented: the topmost window-level view
    // above the root's that shows a navigation controller (its popover frame
    // holds the content two levels down) is the one a finger reaches.
    auto rootController = window ? window->rootViewController() : nullptr;
    auto rootView = rootController && rootController->isViewLoaded() ? rootController->view() : nullptr;
    if (window)
        for (auto it = window->subviews().rbegin(); it != window->subviews().rend() && *it != rootView; ++it)
            if (auto shown = navigationShownIn(*it, 3)) return shown;
    std::shared_ptr<NavigationController> found;
    // Follows the chain of presented controllers to its end, and the last navigation controller in
    // it wins: if the root is one and presents a plain controller, the root is still the answer.
    for (auto controller = window ? window->rootViewController() : nullptr; controller; controller = controller->presentedViewController())
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller)) found = navigation;
    return found;
}

bool Driver::tapBackButton() {
    return deliver([&] {
        auto navigation = visibleNavigationController();
        auto top = navigation ? navigation->topViewController() : nullptr;
        // A screen that hides its back button offers no way back.
        if (!top || top->navigationItem()->hidesBackButton()) return false;
        return navigation->popViewControllerAnimated(true) != nullptr;
    });
}

bool Driver::tapSegment(const std::shared_ptr<SegmentedControl>& control, ns::Integer index) {
    return deliver([&] {
        // Either check will do: the first covers the key window, the second the topmost view
        // across windows. Both are false for null, so the control is used only once it is known to
        // be set.
        if (!(canTouch(control) || touchableOnScreen(control)) || index < 0 || index >= control->numberOfSegments() ||
            !control->isEnabledForSegmentAtIndex(index))
            return false;
        control->performTapOnSegment(index);
        return true;
    });
}

bool Driver::slide(const std::shared_ptr<Slider>& slider, float value) {
    return deliver([&] {
        if (!canTouch(slider)) return false;
        slider->performSlide(value);
        return true;
    });
}

namespace {

// The touch lands at the view's centre on screen, where the windows lie on
// top of each other (the keyboard's, which holds the accessory bar's
// popovers, last): the topmost view there must be the view or inside it.
bool touchableOnScreen(const ViewPtr& view) {
    if (!view || !view->window() || view->isEffectivelyHidden()) return false;
    if (auto control = std::dynamic_pointer_cast<Control>(view); control && !control->isEnabled()) return false;
    const Point point = view->convertPoint_toView(RectCenter(view->bounds()), nullptr);
    auto windows = Application::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        ViewPtr hit = (*it)->hitTest((*it)->convertPoint_fromView(point, nullptr));
        // The first window with something at the point decides. If that is not the view or inside
        // it, the view is covered and lower windows are not tried.
        if (hit && hit != *it) return hit->isDescendantOfView(view.get());
    }
    return false;
}

}  // namespace

bool Driver::slideBegin(const std::shared_ptr<Slider>& slider, float value) {
    return deliver([&] {
        if (!(canTouch(slider) || touchableOnScreen(slider)) || slider->isTracking()) return false;
        slider->performSlideBegin(value);
        return true;
    });
}

bool Driver::slideTo(const std::shared_ptr<Slider>& slider, float value) {
    return deliver([&] {
        // Tracking stands for the held finger, so reach is not checked again: a slider covered in
        // mid-slide still follows.
        if (!slider || !slider->isTracking()) return false;
        slider->performSlideTo(value);
        return true;
    });
}

bool Driver::slideEnd(const std::shared_ptr<Slider>& slider) {
    return deliver([&] {
        if (!slider || !slider->isTracking()) return false;
        slider->performSlideEnd();
        return true;
    });
}

bool Driver::step(const std::shared_ptr<Stepper>& stepper, int direction) {
    return deliver([&] {
        if (!(canTouch(stepper) || touchableOnScreen(stepper)) || direction == 0) return false;
        stepper->performStep(direction);
        return true;
    });
}

bool Driver::swipe(const ViewPtr& view, SwipeDirection direction) {
    return deliver([&] {
        if (!canTouch(view)) return false;
        for (View* v = view.get(); v; v = v->superview().get()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                auto swipe = std::dynamic_pointer_cast<SwipeGestureRecognizer>(recognizer);
                // The recogniser's direction is a mask, so one set for several directions answers
                // to each of them; one that lacks this direction is passed over and the climb goes
                // on.
                if (swipe && swipe->isEnabled() && (swipe->direction & direction)) {
                    swipe->recognize(view->convertPoint_toView(RectCenter(view->bounds()), v));
                    return true;
                }
            }
        }
        return false;
    });
}

bool Driver::drag(const ViewPtr& view, const Point& from, const Point& to, int steps) {
    // Kept outside the closures so that the recogniser found at the start stays alive and gets
    // each later step, even when another view comes under the finger.
    std::shared_ptr<PanGestureRecognizer> recognizer;
    // Steps are given in `view`'s coordinates as they were when the drag
    // began, so a view that moves under the finger does not bend the path.
    Point fromInWindow;
    Point toInWindow;
    auto step = [&](GestureRecognizer::State state, const Point& inWindow) {
        return deliver([&] {
            // An action run by an earlier step may have taken the recogniser off its view; the
            // drag then stops with false.
            auto target = recognizer->view();
            if (!target) return false;
            recognizer->recognizeStep(state, target->convertPoint_fromView(inWindow, nullptr));
            return true;
        });
    };
    bool began = deliver([&] {
        recognizer = nearestRecognizer<PanGestureRecognizer>(touchedView(view, from));
        if (!recognizer) return false;
        fromInWindow = view->convertPoint_toView(from, nullptr);
        toInWindow = view->convertPoint_toView(to, nullptr);
        recognizer->recognizeStep(GestureRecognizer::State::Began, view->convertPoint_toView(from, recognizer->view().get()));
        return true;
    });
    if (!began) return false;
    // Zero or negative counts become one, which also keeps the division below from dividing by
    // zero.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps from x 0 to x 100 the shares 0.25, 0.5, 0.75 and 1 give 25, 50, 75 and 100;
        // Ended then repeats the last point.
        double share = static_cast<double>(i) / steps;
        Point at{fromInWindow.x + (toInWindow.x - fromInWindow.x) * share, fromInWindow.y + (toInWindow.y - fromInWindow.y) * share};
        if (!step(GestureRecognizer::State::Changed, at)) return false;
    }
    return step(GestureRecognizer::State::Ended, toInWindow);
}

// Starts a drag that stays held between calls. held_.recognizer doubles as the flag for it, so a
// second drag is refused until dragEnd.
bool Driver::dragBegin(const ViewPtr& view, const Point& from) {
    if (held_.recognizer) return false;
    return deliver([&] {
        auto recognizer = nearestRecognizer<PanGestureRecognizer>(touchedView(view, from));
        if (!recognizer || !recognizer->view()) return false;
        const Point inWindow = view->convertPoint_toView(from, nullptr);
        // Set before the Began step, so that the state is complete when that step's actions run.
        // Both window points start equal, so a drag ended without a dragTo ends where it began.
        held_ = {recognizer, from, inWindow, inWindow};
        recognizer->recognizeStep(GestureRecognizer::State::Began, recognizer->view()->convertPoint_fromView(inWindow, nullptr));
        return true;
    });
}

// Takes a point in the view's coordinates as of dragBegin and adds its offset from the start to
// the window point: with 10 lying at 110, a move to 30 gives 130.
bool Driver::dragTo(const Point& to) {
    if (!held_.recognizer) return false;
    return deliver([&] {
        auto target = held_.recognizer->view();
        if (!target) return false;
        // The view may have moved under the finger: the path stays where it began.
        held_.lastInWindow = {held_.fromInWindow.x + to.x - held_.from.x, held_.fromInWindow.y + to.y - held_.from.y};
        held_.recognizer->recognizeStep(GestureRecognizer::State::Changed, target->convertPoint_fromView(held_.lastInWindow, nullptr));
        return true;
    });
}

bool Driver::dragEnd() {
    if (!held_.recognizer) return false;
    const HeldDrag drag = held_;
    // Cleared before the last step is sent, so an action run by Ended finds no drag in progress,
    // and the hold is gone even if the recogniser has lost its view.
    held_ = {};
    return deliver([&] {
        auto target = drag.recognizer->view();
        if (!target) return false;
        drag.recognizer->recognizeStep(GestureRecognizer::State::Ended, target->convertPoint_fromView(drag.lastInWindow, nullptr));
        return true;
    });
}

// Focuses the field with a tap if it is not editing, then sends each character as an event of its
// own. The first one refused ends the typing with false, and those already entered stay.
bool Driver::typeText(const std::shared_ptr<TextField>& field, const ns::String& text) {
    if (!field) return false;
    if (!field->isEditing() && !tap(field)) return false;
    ns::Integer length = text.length();
    for (ns::Integer i = 0; i < length;) {
        // One keystroke per character; a surrogate pair is one character.
        ns::unichar unit = text.characterAtIndex(i);
        // The units D83D DE00 go as one key of size 2; a high surrogate at the very end of the
        // text goes alone, which keeps the range inside it.
        ns::Integer size = (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length) ? 2 : 1;
        ns::String key = text.substringWithRange({i, size});
        if (!deliver([&] { return field->insertText(key); })) return false;
        i += size;
    }
    return true;
}

bool Driver::pressReturn(const std::shared_ptr<TextField>& field) {
    return deliver([&] {
        if (!field || !field->isEditing()) return false;
        field->performReturn();
        return true;
    });
}

// ---- scrolling and pinching ---------------------------------------------------------------

bool Driver::scroll(const std::shared_ptr<ScrollView>& view, const Point& delta, int steps) {
    if (!view || !view->isScrollEnabled()) return false;
    steps = std::max(steps, 1);
    if (!deliver([&] {
            if (!canTouch(view)) return false;
            view->beginTouch();
            return true;
        }))
        return false;
    for (int i = 0; i < steps; ++i) deliver([&] {
            // Equal shares: a delta of 100 in 4 steps moves 25 each time.
            view->dragBy({delta.x / steps, delta.y / steps});
            return true;
        });
    return deliver([&] {
        view->endTouch({0, 0});
        return true;
    });
}

bool Driver::flick(const std::shared_ptr<ScrollView>& view, const Point& velocity) {
    if (!view || !view->isScrollEnabled()) return false;
    // A short drag in the direction of the flick, one frame's worth.
    Point nudge{velocity.x * cGestureStep, velocity.y * cGestureStep};
    if (!deliver([&] {
            if (!canTouch(view)) return false;
            view->beginTouch();
            return true;
        }))
        return false;
    deliver([&] {
        view->dragBy(nudge);
        return true;
    });
    return deliver([&] {
        view->endTouch(velocity);
        return true;
    });
}

// Pinches around the view's centre. The point is worked out once, in the coordinates of the
// recogniser's view, and reused for each step.
bool Driver::pinch(const ViewPtr& view, double scale, int steps) {
    std::shared_ptr<PinchGestureRecognizer> recognizer;
    Point at;
    bool began = deliver([&] {
        if (!view) return false;
        recognizer = nearestRecognizer<PinchGestureRecognizer>(touchedView(view, RectCenter(view->bounds())));
        if (!recognizer) return false;
        at = view->convertPoint_toView(RectCenter(view->bounds()), recognizer->view().get());
        recognizer->recognizeStep(GestureRecognizer::State::Began, 1.0, at);
        return true;
    });
    if (!began) return false;
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Moves the loop's clock on, so that the changes are spread over time, which the steps of
        // drag are not.
        advanceBy(cGestureStep);
        double share = static_cast<double>(i) / steps;
        // Goes in a straight line from 1 to the final scale: scale 3 in 4 steps gives 1.5, 2, 2.5
        // and 3.
        double now = 1.0 + (scale - 1.0) * share;
        deliver([&] {
            recognizer->recognizeStep(GestureRecognizer::State::Changed, now, at);
            return true;
        });
    }
    return deliver([&] {
        recognizer->recognizeStep(GestureRecognizer::State::Ended, scale, at);
        return true;
    });
}

bool Driver::pressKey(const ns::String& input, ns::Integer modifierFlags) {
    return deliver([&] { return KeyCommand::deliverKeyPress_modifierFlags(input, modifierFlags); });
}

bool Driver::tapMenuItem(const ns::String& title) {
    return deliver([&] { return MenuController::sharedMenuController()->tapItemWithTitle(title); });
}

// ---- alerts ---------------------------------------------------------------------------

std::optional<AlertSnapshot> Driver::topAlert() const {
    auto shown = Application::sharedApplication().shownAlerts();
    if (shown.empty()) return std::nullopt;
    AlertSnapshot snapshot;
    snapshot.alert = shown.back();
    // Two alert types are read into one form. An alert of neither type still gives a snapshot,
    // with just the alert set.
    if (auto view = std::dynamic_pointer_cast<AlertView>(snapshot.alert)) {
        snapshot.title = view->title();
        snapshot.message = view->message();
        for (ns::Integer i = 0; i < view->numberOfButtons(); ++i) snapshot.buttonTitles.push_back(*view->buttonTitleAtIndex(i));
    } else if (auto controller = std::dynamic_pointer_cast<AlertController>(snapshot.alert)) {
        snapshot.title = controller->alertTitle();
        snapshot.message = controller->message();
        for (auto& action : controller->actions()) snapshot.buttonTitles.push_back(action->title());
    }
    return snapshot;
}

bool Driver::tapAlertButton(ns::Integer index) {
    return deliver([&] {
        // Looked up inside the event, so the tap goes to the alert on top at that moment, not to
        // one from an earlier snapshot that the caller may hold.
        auto alert = topAlert();
        if (!alert) return false;
        if (auto view = std::dynamic_pointer_cast<AlertView>(alert->alert)) return view->tapButtonAtIndex(index);
        if (auto controller = std::dynamic_pointer_cast<AlertController>(alert->alert))
            return controller->tapActionAtIndex(index);
        return false;
    });
}

// ---- device and time --------------------------------------------------------------------

void Driver::rotate(InterfaceOrientation orientation) {
    // The turn runs as an event, so the orientation has been set by the time rotate returns.
    deliver([&] {
        Screen::mainScreen().setOrientation(orientation);
        return true;
    });
}

void Driver::advanceBy(double seconds) { ns::RunLoop::main().advanceBy(seconds); }

void Driver::runUntilIdle() { ns::RunLoop::main().runUntilIdle(); }

std::string Driver::dumpHierarchy() const {
    std::string out;
    if (auto window = Application::sharedApplication().keyWindow()) dump(*window, 0, out);
    return out;
}

}  // namespace ui::testing
