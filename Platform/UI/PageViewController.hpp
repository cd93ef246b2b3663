// A pager that shows one child controller at a time and turns to its
// neighbours: the data source names the neighbour of a shown controller, the
// delegate hears when a turn starts and how it ended. A programmatic change
// (setViewControllers) finishes asynchronously: its completion runs on a
// later turn of the main run loop (after the transition time when
// animated). Swipes come from the driver or from tests through swipe(),
// which may also give a turn up halfway. The page control shows dots for
// the pages and the current one.
//
// Example:
//   pager->setViewControllers_direction_animated_completion({page}, ui::PageDirection::Forward, false,
//       [](bool finished) { … });
//   pager->swipe(ui::PageDirection::Forward);           // the data source's next page
//   pager->swipe(ui::PageDirection::Reverse, true);     // a turn let go halfway
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/UI/Control.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>
#include <vector>

namespace ui {

enum class PageDirection { Forward = 0, Reverse = 1 };

class PageViewController;

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual ViewControllerPtr pageViewController_viewControllerBeforeViewController(PageViewController&, const ViewControllerPtr&) = 0;
    virtual ViewControllerPtr pageViewController_viewControllerAfterViewController(PageViewController&, const ViewControllerPtr&) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void pageViewController_willTransitionToViewControllers(PageViewController&, const std::vector<ViewControllerPtr>& pending) {
        (void)pending;
    }
    virtual void pageViewController_didFinishAnimating_previousViewControllers_transitionCompleted(
        PageViewController&, bool finished, const std::vector<ViewControllerPtr>& previous, bool completed) {
        (void)finished;
        (void)previous;
        (void)completed;
    }
};

class PageViewController : public ViewController {
public:
    ns::String className() const override { return u"UIPageViewController"; }

    std::vector<ViewControllerPtr> viewControllers() const { return shown_ ? std::vector<ViewControllerPtr>{shown_} : std::vector<ViewControllerPtr>{}; }
    // Shows the one controller at once (it becomes a child); the completion
    // (finished YES) runs on a later turn. Raises std::runtime_error when the
    // array does not hold exactly one controller, or when a test armed
    // failNextUpdate.
    void setViewControllers_direction_animated_completion(const std::vector<ViewControllerPtr>& controllers, PageDirection direction,
                                                          bool animated, ns::Block<void(bool)> completion);

    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<PageViewControllerDataSource>& source) { dataSource_ = source; }
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PageViewControllerDelegate>& delegate) { delegate_ = delegate; }

    // Swiping between pages (the pager's scroll view) on or off.
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    // A user's swipe: asks the data source for the neighbour in that direction
    // and turns to it; `abandon` lets go halfway, so the shown page stays.
    // False when swiping is off, no data source answers or there is no neighbour.
    bool swipe(PageDirection direction, bool abandon = false);

    // Test hook: the next programmatic update raises instead of showing.
    void failNextUpdate() { failNextUpdate_ = true; }
    // Programmatic updates whose completion has not run yet.
    int pendingUpdates() const { return pending_; }

protected:
    std::vector<ViewControllerPtr> childrenForAppearance() const override { return viewControllers(); }

private:
    void show(const ViewControllerPtr& controller);

    ViewControllerPtr shown_;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    bool scrollEnabled_ = true;
    bool failNextUpdate_ = false;
    int pending_ = 0;
};

using PageViewControllerPtr = std::shared_ptr<PageViewController>;

// The dots under the pages.
class PageControl : public Control {
public:
    ns::String className() const override { return u"UIPageControl"; }
    ns::Integer numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(ns::Integer pages) { numberOfPages_ = pages; }
    ns::Integer currentPage() const { return currentPage_; }
    void setCurrentPage(ns::Integer page) { currentPage_ = page; }

    // Input path of the driver: a finger tapped the control at dot `dot`.
    // As on the platform, the current page moves one dot towards it (a tap
    // left of the current dot goes back one, right of it forward one) and
    // ValueChanged is sent; a tap on the current dot or outside the dots
    // changes nothing. False when nothing changed.
    bool performTapOnDot(ns::Integer dot);

private:
    ns::Integer numberOfPages_ = 0;
    ns::Integer currentPage_ = 0;
};

}  // namespace ui
