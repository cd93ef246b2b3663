// Moving between pages (swipes, the page control, steps by offset) and the
// state watchdog that repairs the pager when the keyboard belongs to a text
// page that is not the shown one, or lies off screen.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>

namespace {

// With no further restart or repair, a watchdog armed at 0 s starts its repeating timer at 0.5 s,
// checks at 1.5, 2.5, 3.5, 4.5 and 5.5 s, and then stops.
constexpr double cWatchdogArmingDelay = 0.5;
constexpr double cWatchdogPeriod = 1.0;
constexpr unsigned cWatchdogTickLimit = 5;
constexpr double cTouchReenableDelay = 0.1;
constexpr double cPageStepDebounce = 0.45;

// Gives nullptr for a controller that is not a document controller, so callers need one null check
// for both a foreign controller and one without a page.
VLNPagePtr pageOf(const ui::ViewControllerPtr& controller) {
    auto page = std::dynamic_pointer_cast<VLNDocumentViewController>(controller);
    return page ? page->pPage : nullptr;
}

}  // namespace

// A missing index reads as -1 and stops here together with index 0, so the dereference below
// always finds a value. From index 3 the page at index 2 is fetched; with no such page the pager
// gets nullptr and cannot swipe further back.
ui::ViewControllerPtr VLNRootViewController::pageViewController_viewControllerBeforeViewController(ui::PageViewController&,
                                                                                                   const ui::ViewControllerPtr& controller) {
    scheduleInvalidStateDetectingTimerAfterDelay(cWatchdogArmingDelay);
    auto page = pageOf(controller);
    if (!page || page->pIndex().value_or(-1) <= 0) return nullptr;
    auto neighbour = VLNPage::fetchPageWithIndex_fromManagedObjectContext(static_cast<ns::UInteger>(*page->pIndex() - 1), pManagedObjectContext());
    return neighbour ? createViewControllerWithDocument_andPage(neighbour->pDocument(), neighbour) : nullptr;
}

// Unlike the search backwards, index 0 is allowed here, since the first page can have a follower.
// The end of the pages is found by the fetch: nothing at index + 1 means nothing to swipe to.
ui::ViewControllerPtr VLNRootViewController::pageViewController_viewControllerAfterViewController(ui::PageViewController&,
                                                                                                  const ui::ViewControllerPtr& controller) {
    scheduleInvalidStateDetectingTimerAfterDelay(cWatchdogArmingDelay);
    auto page = pageOf(controller);
    if (!page || page->pIndex().value_or(-1) < 0) return nullptr;
    auto neighbour = VLNPage::fetchPageWithIndex_fromManagedObjectContext(static_cast<ns::UInteger>(*page->pIndex() + 1), pManagedObjectContext());
    return neighbour ? createViewControllerWithDocument_andPage(neighbour->pDocument(), neighbour) : nullptr;
}

void VLNRootViewController::pageViewController_willTransitionToViewControllers(ui::PageViewController&,
                                                                               const std::vector<ui::ViewControllerPtr>& pending) {
    auto shown = pCurrentDocumentViewController();
    if (shown && !pending.empty()) {
        cacheDocumentViewController(shown);
        auto from = std::dynamic_pointer_cast<VLNTextDocumentViewController>(shown);
        auto to = std::dynamic_pointer_cast<VLNTextDocumentViewController>(pending.front());
        // Both pages must be text pages, and different ones. The incoming page takes over the
        // bottom constraint and the frame of the shown one, so its text area already has the same
        // size while the swipe is under way.
        if (from && to && from != to) {
            if (from->pBottomLayoutConstraint && to->pBottomLayoutConstraint)
                to->pBottomLayoutConstraint->setConstant(from->pBottomLayoutConstraint->constant());
            to->view()->setFrame(from->view()->frame());
        }
    }
    scheduleInvalidStateDetectingTimerAfterDelay(cWatchdogArmingDelay);
}

void VLNRootViewController::pageViewController_didFinishAnimating_previousViewControllers_transitionCompleted(
    ui::PageViewController&, bool, const std::vector<ui::ViewControllerPtr>& previous, bool completed) {
    auto& loop = ns::RunLoop::main();
    std::weak_ptr<VLNRootViewController> weak = std::static_pointer_cast<VLNRootViewController>(shared_from_this());
    // The pending request is dropped before a new one is made, so a quick series of transitions
    // gives touches back 0.1 s after the last of them, not in the middle.
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(shared_from_this(), u"enableUserInteraction", ns::Id());
    loop.performAfterDelay(shared_from_this(), u"enableUserInteraction", ns::Id(), cTouchReenableDelay, [weak] {
        if (auto root = weak.lock()) root->enableUserInteraction();
    });
    auto shown = pCurrentDocumentViewController();
    bool changed = !previous.empty();
    // A cancelled swipe normally ends on the page it began with: shown equals previous.front(),
    // changed is false, and neither editing nor the stored current page is touched. Only a
    // different page on screen counts as a change then.
    if (!completed) changed = changed && shown && shown != previous.front();
    if (changed && shown) {
        // Editing moves along with the swipe: the old page finishes before the new one begins. A
        // page that is not a text page fails the cast, so nothing begins there. previous.front()
        // is valid because changed requires a non-empty list.
        if (pIsEditing) {
            if (auto old = std::dynamic_pointer_cast<VLNTextDocumentViewController>(previous.front()); old && old != shown) old->finishEditing();
            if (auto now = std::dynamic_pointer_cast<VLNTextDocumentViewController>(shown)) now->beginEditing();
        }
        if (auto application = VLNApplication::fetchFromManagedObjectContext(pManagedObjectContext()); application && shown->pPage)
            application->setPCurrentPage(shown->pPage);
        // The buttons follow the page now shown, not the one being left.
        updatePageControl();
        updateButtons();
    }
    scheduleInvalidStateDetectingTimerAfterDelay(cWatchdogArmingDelay);
    // A fatal signal from now on writes this page's text, or nothing for a preview.
    refreshCrashSnapshot();
    alertIfShownDocumentIsUnreadable();
}

void VLNRootViewController::updatePageControl() {
    if (!pPageControl) return;
    auto pages = VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{});
    auto current = currentPage();
    pPageControl->setNumberOfPages(static_cast<ns::Integer>(pages.size()));
    // A missing or negative index selects the first dot, as the control is never given a value
    // below 0.
    pPageControl->setCurrentPage(current ? std::max<ns::Integer>(current->pIndex().value_or(0), 0) : 0);
    pPageControl->setHidden(!current || current->pIsEmptyPage());
}

// The direction comes from the two indexes, a missing one counting as 0: from 4 to 1 is Reverse,
// from 1 to 4 Forward. Equal indexes give Reverse, and with no current page the result is Forward.
// Asking for the page already current does nothing.
void VLNRootViewController::manuallyScrollToPage(const VLNPagePtr& page, bool animated) {
    auto current = currentPage();
    if (!page || page == current) return;
    const auto direction = current && current->pIndex().value_or(0) >= page->pIndex().value_or(0) ? ui::PageDirection::Reverse
                                                                                                  : ui::PageDirection::Forward;
    showPage(page, page->pDocument(), direction, animated, nullptr);
}

// The caller picks the direction, as only the target is looked up here. When no page has this
// index, the shown page stays.
void VLNRootViewController::manuallyScrollToPageWithIndex(ns::Integer index, ui::PageDirection direction, bool animated) {
    auto page = VLNPage::fetchPageWithIndex_fromManagedObjectContext(static_cast<ns::UInteger>(index), pManagedObjectContext());
    if (page) showPage(page, page->pDocument(), direction, animated, nullptr);
}

void VLNRootViewController::manuallyScrollToNextPageAnimated(bool animated) {
    auto current = currentPage();
    if (current) manuallyScrollToPageWithIndex(current->pIndex().value_or(0) + 1, ui::PageDirection::Forward, animated);
}

void VLNRootViewController::manuallyScrollToPreviousPageAnimated(bool animated) {
    auto current = currentPage();
    if (current) manuallyScrollToPageWithIndex(current->pIndex().value_or(0) - 1, ui::PageDirection::Reverse, animated);
}

// The control already holds the new value when this runs, so the old position is taken from the
// current page. With page 3 shown and the control at 1, the pager moves in Reverse to page 1.
void VLNRootViewController::onPageControlValueChanged(const ns::ObjectPtr&) {
    auto current = currentPage();
    if (!current || !pPageControl) return;
    const ns::Integer shown = current->pIndex().value_or(0);
    const ns::Integer target = pPageControl->currentPage();
    manuallyScrollToPageWithIndex(target, target < shown ? ui::PageDirection::Reverse : ui::PageDirection::Forward, true);
}

// The result tells the accessibility system whether a page change was asked for. While editing,
// the gesture is declined so the page does not change under the text. Right leads to the previous
// page and Left to the next, as the direction is that of the content's movement.
bool VLNRootViewController::accessibilityScroll(ui::AccessibilityScrollDirection direction) {
    if (pIsEditing) return false;
    if (direction != ui::AccessibilityScrollDirectionRight && direction != ui::AccessibilityScrollDirectionLeft) return false;
    auto current = currentPage();
    if (!current) return false;
    auto context = pManagedObjectContext();
    auto first = VLNPage::fetchFirstPageFromManagedObjectContext(context);
    auto last = VLNPage::fetchLastPageFromManagedObjectContext(context);
    const ns::Integer index = current->pIndex().value_or(0);
    if (direction == ui::AccessibilityScrollDirectionRight) {
        // Comparing with the first page's index keeps the gesture from being reported as handled
        // when there is nothing before the current page.
        if (!first || first->pIndex().value_or(0) == index) return false;
        manuallyScrollToPreviousPageAnimated(true);
        return true;
    }
    if (!last || last->pIndex().value_or(0) == index) return false;
    manuallyScrollToNextPageAnimated(true);
    return true;
}

// Steps by position in the fetched list, not by index arithmetic, so a gap does not stop it: with
// pages at 0, 1 and 3, an offset of 1 from page 1 leads to page 3. This relies on the fetch
// returning pages in page order.
void VLNRootViewController::showPageFromCurrent(ns::Integer offset) {
    const ns::Date now = ns::Date::now();
    // A step within 0.45 s of the last accepted one is dropped without moving the date, so rapid
    // tapping cannot extend the wait. After steps at 0 s and 0.3 s, one at 0.5 s goes through.
    if (pPageControlButtonsLastUsageDate && now.timeIntervalSinceDate(*pPageControlButtonsLastUsageDate) < cPageStepDebounce) return;
    pPageControlButtonsLastUsageDate = now;
    auto current = currentPage();
    if (!current) return;
    std::vector<VLNPagePtr> pages;
    // Pages with a missing or negative index do not take part in stepping, neither as a target nor
    // as a position to count from.
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{}))
        if (page->pIndex().value_or(-1) >= 0) pages.push_back(page);
    auto found = std::find(pages.begin(), pages.end(), current);
    if (found == pages.end()) return;
    const auto target = (found - pages.begin()) + offset;
    // Steps do not wrap around. With three pages and the last one shown, position 2 plus 1 gives
    // 3, which is outside the list, and nothing happens.
    if (target < 0 || target >= static_cast<ns::Integer>(pages.size())) return;
    auto page = pages[static_cast<std::size_t>(target)];
    showPage(page, page->pDocument(), offset <= 0 ? ui::PageDirection::Reverse : ui::PageDirection::Forward, true, nullptr);
}

void VLNRootViewController::enablePageViewController() {
    if (pPageViewControllerEnabled) return;
    pPageViewControllerEnabled = true;
    updatePageViewControllerScrollViewBehavior();
}

void VLNRootViewController::disablePageViewController() {
    if (!pPageViewControllerEnabled) return;
    pPageViewControllerEnabled = false;
    updatePageViewControllerScrollViewBehavior();
}

// Passes the stored flag on to the pager. Without a pager the flag is still kept, so a later call
// can apply it.
void VLNRootViewController::updatePageViewControllerScrollViewBehavior() {
    if (pPageViewController) pPageViewController->setScrollEnabled(pPageViewControllerEnabled);
}

// ---- watchdog

void VLNRootViewController::scheduleInvalidStateDetectingTimerAfterDelay(double delay) {
    // The running timer stops at once, so no check falls into the delay, when a transition may
    // still be moving the pages.
    unscheduleInvalidStateDetectingTimer();
    std::weak_ptr<VLNRootViewController> weak = std::static_pointer_cast<VLNRootViewController>(shared_from_this());
    // Earlier requests are not cancelled: each restarts the timer when it fires.
    ns::Timer::scheduledTimerWithTimeInterval_repeats_block(delay, false, [weak](ns::Timer&) {
        if (auto root = weak.lock()) root->scheduleInvalidStateDetectingTimer();
    });
}

// Replaces the running timer rather than adding a second one, so the shared tick count belongs to
// one repeating timer. The block holds the root weakly and does not keep it alive.
void VLNRootViewController::scheduleInvalidStateDetectingTimer() {
    unscheduleInvalidStateDetectingTimer();
    std::weak_ptr<VLNRootViewController> weak = std::static_pointer_cast<VLNRootViewController>(shared_from_this());
    pInvalidStateDetectingTimer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(cWatchdogPeriod, true, [weak](ns::Timer&) {
        if (auto root = weak.lock()) root->validatePageViewControllerState();
    });
}

// Resetting the count together with the timer gives the next run its full five ticks. Calling this
// with no timer is harmless.
void VLNRootViewController::unscheduleInvalidStateDetectingTimer() {
    if (pInvalidStateDetectingTimer) pInvalidStateDetectingTimer->invalidate();
    pInvalidStateDetectingTimer = nullptr;
    pInvalidStateDetectingTimerRunCount = 0;
}

void VLNRootViewController::validatePageViewControllerState() {
    // The limit is handled before the check, so the fifth tick still inspects the pager. A repair
    // on that tick arms the watchdog again at the end, after this stop, and so is itself checked.
    if (++pInvalidStateDetectingTimerRunCount >= cWatchdogTickLimit) unscheduleInvalidStateDetectingTimer();
    auto responder = std::dynamic_pointer_cast<VLNTextView>(ui::Responder::currentFirstResponder());
    if (!responder) return;
    // The text view's owner: the page controller of the pager or the cache that holds it.
    std::vector<ui::ViewControllerPtr> known = pPageViewController->childViewControllers();
    for (const auto& cached : pPageViewControllerCache)
        if (std::find(known.begin(), known.end(), cached) == known.end()) known.push_back(cached);
    std::shared_ptr<VLNTextDocumentViewController> owner;
    for (const auto& controller : known)
        if (auto text = std::dynamic_pointer_cast<VLNTextDocumentViewController>(controller); text && text->pTextView == responder) owner = text;
    // A text view that belongs to none of the known pages, for example one in another screen, is
    // not the pager's concern.
    if (!owner) return;
    // The text view's own origin, in the root view's coordinates, shows where it lies. In a root
    // 400 wide, an x of 400 or -400 is a page beside the screen. A negative y is not counted as
    // off screen.
    const ui::Point origin = responder->convertPoint_toView({0, 0}, view().get());
    const ui::Size size = view()->bounds().size;
    const bool offScreen = origin.x < 0 || origin.x >= size.width || origin.y >= size.height;
    auto current = pCurrentTextDocumentViewController();
    // The healthy case needs both: the keyboard's text view belongs to the current text page, and
    // it lies on screen.
    if (current && current->pTextView == responder && !offScreen) return;

    ns::Log("RVC: *** Invalid Page View Controller State Detected ***");
    // The reset covers the known text pages, not just the owner, since another one may still hold
    // a raised bottom constraint or an open editing session.
    for (const auto& controller : known)
        if (auto text = std::dynamic_pointer_cast<VLNTextDocumentViewController>(controller)) {
            if (text->pBottomLayoutConstraint) text->pBottomLayoutConstraint->setConstant(text->pBottomConstraintInitialValue);
            text->finishEditing();
        }
    pIsEditing = false;
    // Setting the same data source again would not be enough: clearing it first makes the pager
    // drop the neighbours it has cached and ask for them anew, as UIKit's page controller does.
    pPageViewController->setDataSource(nullptr);
    pPageViewController->setDataSource(std::static_pointer_cast<VLNRootViewController>(shared_from_this()));
    if (owner->pPage) {
        if (auto application = VLNApplication::fetchFromManagedObjectContext(pManagedObjectContext()))
            application->setPCurrentPage(owner->pPage);
        updatePageControl();
    }
    // The page with the keyboard wins: it becomes the shown page, without animation, instead of
    // the keyboard moving to the page shown before.
    updatePageViewControllerWithViewController(owner, ui::PageDirection::Forward, false, nullptr);
    scheduleInvalidStateDetectingTimerAfterDelay(cWatchdogArmingDelay);
}
