// Scroll views: delegate order of drags and flicks, deceleration over virtual
// time, animated scrolling, scrolling a rectangle into view, zoom limits.
#include "Platform/UI/ScrollView.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes delegate calls as strings, so a test can compare a gesture's whole sequence at once.
// `predicted` keeps the resting point announced at release, for comparison with where the view
// really stops.
class RecordingScrollDelegate : public ui::ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    void scrollViewDidScroll(ui::ScrollView&) override {
        // Merging neighbours keeps the expected lists free of the number of steps: scroll, scroll,
        // end, scroll gives three entries.
        if (calls.empty() || calls.back() != "didScroll") calls.push_back("didScroll");  // runs of scrolls count once
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging_withVelocity_targetContentOffset(ui::ScrollView&, ui::Point, ui::Point* target) override {
        calls.push_back("willEndDragging");
        // Copied before a subclass can change it, so this is the view's own forecast even when the
        // delegate picks another target.
        predicted = *target;
    }
    void scrollViewDidEndDragging_willDecelerate(ui::ScrollView&, bool decelerate) override {
        calls.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
    void scrollViewDidZoom(ui::ScrollView&) override { calls.push_back("didZoom"); }
    ui::Point predicted;
};

class ScrollViewTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        view = std::make_shared<ui::ScrollView>(ui::MakeRect(0, 0, 300, 400));
        // Content of 5000 in a view 400 high gives a greatest offset of 4600. The equal widths
        // leave nothing to scroll sideways.
        view->setContentSize({300, 5000});
        view->setDelegate(delegate);
        window().addSubview(view);
    }
    std::shared_ptr<ui::ScrollView> view;
    std::shared_ptr<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();
};

TEST_F(ScrollViewTests, AStillDragScrollsWithoutDecelerating) {
    // A drag that is still at release has no speed to carry on, so the list ends at didEndDragging
    // and the offset is exactly the dragged distance.
    ASSERT_TRUE(driver().scroll(view, {0, 120}));
    EXPECT_EQ(view->contentOffset(), (ui::Point{0, 120}));
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTracking());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging", "didEndDragging"}));
}

TEST_F(ScrollViewTests, AFlickDeceleratesOverVirtualTimeToThePredictedOffset) {
    ASSERT_TRUE(driver().flick(view, {0, 1000}));
    EXPECT_TRUE(view->isDecelerating());
    // Read before any time is advanced, as the starting point for the comparison below.
    double early = view->contentOffset().y;
    driver().advanceBy(0.5);
    double later = view->contentOffset().y;
    EXPECT_GT(later, early);
    driver().advanceBy(5);
    EXPECT_FALSE(view->isDecelerating());
    // The decay rule's sum: v / (1000 ln(1 / r)) ≈ 499.5 points beyond the release point.
    EXPECT_NEAR(view->contentOffset().y, delegate->predicted.y, 1e-6);
    // 1000 / 60 is the release point: one frame of a sixtieth of a second at 1000 points a second,
    // about 16.7. The target is thus near 16.7 + 499.5 = 516.2.
    EXPECT_NEAR(delegate->predicted.y - 1000.0 / 60.0, 1000 / (-1000 * std::log(ui::ScrollViewDecelerationRateNormal)), 0.01);
    // didScroll appears twice, for the drag and for the slide, because the calls between them
    // break the run.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging", "didEndDragging decelerate",
                                                         "willBeginDecelerating", "didScroll", "didEndDecelerating"}));
}

TEST_F(ScrollViewTests, DecelerationStopsAtTheContentsEdge) {
    // From 4500 there are 100 points left. The distance grows in step with the speed, so a flick
    // at 3000 would run about 1500 points, and the edge at 4600 has to stop it.
    view->setContentOffset({0, 4500});
    driver().flick(view, {0, 3000});
    driver().advanceBy(5);
    EXPECT_EQ(view->contentOffset(), view->maximumContentOffset());
    EXPECT_EQ(view->maximumContentOffset(), (ui::Point{0, 4600}));
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTests, AnimatedScrollMovesForAThirdOfASecondThenEnds) {
    view->setContentOffset_animated({0, 300}, true);
    // The first step lands inside the animation, where the test fixes the range and not the curve.
    // The second must reach the target exactly, at 0.3 seconds.
    driver().advanceBy(0.15);
    double halfway = view->contentOffset().y;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 300);
    driver().advanceBy(0.15);
    EXPECT_EQ(view->contentOffset(), (ui::Point{0, 300}));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didScroll", "didEndScrollingAnimation"}));
}

TEST_F(ScrollViewTests, ScrollRectToVisibleMovesAsLittleAsNeededWithinTheInsets) {
    view->setContentInset({10, 0, 20, 0});
    view->scrollRectToVisible_animated(ui::MakeRect(0, 1000, 10, 50), false);
    // The rectangle's bottom, 1050, comes to rest 20 points above the view's lower end: 1050 - 400
    // + 20 = 670.
    EXPECT_EQ(view->contentOffset(), (ui::Point{0, 1050 - 400 + 20}));
    // At offset 670 the strip between the insets runs from 680 to 1050, so 900 to 950 fits and the
    // offset stays put.
    view->scrollRectToVisible_animated(ui::MakeRect(0, 900, 10, 50), false);  // already visible
    EXPECT_EQ(view->contentOffset(), (ui::Point{0, 1050 - 400 + 20}));
    // 600 lies above that strip, so this time the top edges meet: 600 less the top inset of 10 is
    // 590.
    view->scrollRectToVisible_animated(ui::MakeRect(0, 600, 10, 50), false);
    EXPECT_EQ(view->contentOffset(), (ui::Point{0, 600 - 10}));
    // The inset lets the offset go below zero: content at 0 clears the top inset at -10.
    view->scrollRectToVisible_animated(ui::MakeRect(0, 0, 10, 5), false);
    EXPECT_EQ(view->contentOffset(), (ui::Point{0, -10}));
}

TEST_F(ScrollViewTests, ZoomStaysWithinItsLimits) {
    view->setMinimumZoomScale(0.5);
    view->setMaximumZoomScale(3);
    // Values out of range are clamped, not refused: 5 becomes 3 and 0.1 becomes 0.5. Both settings
    // change the scale, so didZoom comes twice.
    view->setZoomScale(5);
    EXPECT_EQ(view->zoomScale(), 3);
    view->setZoomScale(0.1);
    EXPECT_EQ(view->zoomScale(), 0.5);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didZoom", "didZoom"}));
}

// Paging views move the target of a flick; the deceleration comes to rest there.
class SnappingDelegate : public RecordingScrollDelegate {
public:
    void scrollViewWillEndDragging_withVelocity_targetContentOffset(ui::ScrollView& view, ui::Point velocity, ui::Point* target) override {
        // The base runs first, so `predicted` keeps the target as it was before the rounding
        // below.
        RecordingScrollDelegate::scrollViewWillEndDragging_withVelocity_targetContentOffset(view, velocity, target);
        // Pages are 400 high: a forecast of 516.2 is 1.29 pages, which rounds to 1 and gives 400.
        target->y = 400 * std::round(target->y / 400);
    }
};

TEST_F(ScrollViewTests, ADelegatesTargetIsWhereTheFlickComesToRest) {
    auto snapping = std::make_shared<SnappingDelegate>();
    view->setDelegate(snapping);
    driver().flick(view, {0, 1000});
    driver().advanceBy(5);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_NEAR(view->contentOffset().y, 400, 1e-6);
    // A view off screen takes no touches.
    view->removeFromSuperview();
    EXPECT_FALSE(driver().scroll(view, {0, 10}));
}

}  // namespace
