/*
 * Tests the scroll bar controller embedded in a small page, and the track with its thumb alone for
 * layout and drawing. Offsets go in through report, which calls the controller and drains the run
 * loop; the results are read from the thumb's frame, the view's alpha and the strip's touch state.
 * Taps and drags go in through the driver and come back as offsets in reported, which the change
 * callback fills. Fades are tested by moving time with advanceBy. Tables reuse one bar for all
 * their rows, so each row first reports its own starting position.
 */
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/GestureRecognizer.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/ViewRendering.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarThumbView.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarView.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarViewController.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A page (the content, which counts its taps) with a 40 x 480 strip on its
// right edge that holds the bar, as the preview page embeds it.
class ScrollbarTest : public ui::testing::UITest {
protected:
    // Equal to the strip's height by choice only: this is the visible height the owner reports,
    // while the strip's height is the length of the track.
    static constexpr double cPage = 480;
    static constexpr double cTotal = 4800;  // thumb size 0.1
    // The largest offset, 4320: thumb position 0.5 stands for offset 2160.
    static constexpr double cScrollable = cTotal - cPage;

    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        content = ui::View::viewWithFrame(ui::MakeRect(0, 0, 375, 667));
        content->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { ++contentTaps; }));
        root->view()->addSubview(content);
        // Added after the content, so it lies above it and gets touches first. As the parent of
        // the bar's view, it is also the view whose interaction the controller switches when the
        // bar fades.
        strip = ui::View::viewWithFrame(ui::MakeRect(335, 100, 40, 480));
        root->view()->addSubview(strip);
        embed(std::make_shared<NYXScrollbarViewController>());
    }
    // Points bar and track at the given controller, so a test may call it again with one of its
    // own, which then lies above the bar from SetUp.
    void embed(const std::shared_ptr<NYXScrollbarViewController>& controller) {
        bar = controller;
        root->addChildViewController(bar);
        bar->view()->setFrame(strip->bounds());
        strip->addSubview(bar->view());
        bar->didMoveToParentViewController(root.get());
        bar->setDidChangeCallback([this](NYXScrollbarViewController& b) { reported.push_back(b.pCurrentPosition()); });
        // Read after bar->view() has loaded the view, because the track is made or connected
        // during loading. The controller holds the track weakly; this member shares its ownership.
        track = bar->pScrollbarView();
        settle();
    }
    void settle() { runLoop().runUntilIdle(); }
    // The result can be read on return, since the run loop has been drained. The default heights
    // give a thumb size of 480 / 4800 = 0.1.
    void report(double offset, double page = cPage, double total = cTotal) {
        bar->setCurrentPosition_pageHeight_totalDocumentHeight(offset, page, total);
        settle();
    }
    ui::Rect thumb() const { return track->pThumbView()->frame(); }
    bool stripTouchable() const { return strip->isUserInteractionEnabled(); }

    std::shared_ptr<ui::ViewController> root;
    ui::ViewPtr content;
    ui::ViewPtr strip;
    std::shared_ptr<NYXScrollbarViewController> bar;
    std::shared_ptr<NYXScrollbarView> track;
    std::vector<double> reported;
    int contentTaps = 0;
};

// ---- position reports ---------------------------------------------------------------

TEST_F(ScrollbarTest, ReportsPlaceTheThumbAndHideTheBarWhenEverythingFits) {
    struct Case {
        const char* name;
        double offset, page, total;
        bool hidden;
        double size, position;
    };
    // Size is page / total and position is offset / (total - page), limited to 0 to 1: 480 / 2400
    // = 0.2 and 384 / 1920 = 0.2. Fractions are dropped before the heights are compared, so 480.2
    // and 480.7 both count as 480 and the bar hides. An empty document must not divide by zero and
    // gives size 1 at position 0.
    const Case cases[] = {
        {"a fifth down", 384, 480, 2400, false, 0.2, 0.2},
        {"past the end", 5000, 480, 2400, false, 0.2, 1},
        {"above the top", -50, 480, 2400, false, 0.2, 0},
        {"one point taller", 0, 480, 481, false, 480.0 / 481, 0},
        {"taller by a fraction of a point", 0, 480.2, 480.7, true, 480.2 / 480.7, 0},
        {"equal heights", 0, 480, 480, true, 1, 0},
        {"empty document", 0, 480, 0, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report(c.offset, c.page, c.total);
        EXPECT_EQ(bar->view()->isHidden(), c.hidden);
        EXPECT_DOUBLE_EQ(track->pThumbSizeInPercent(), c.size);
        EXPECT_DOUBLE_EQ(track->pThumbPositionInPercent(), c.position);
        // The offset is computed back from the limited position, so a report of 5000 reads as
        // 1920, the largest valid offset, and not as the value passed in.
        EXPECT_DOUBLE_EQ(bar->pCurrentPosition(), c.position * (c.total - c.page));
        EXPECT_EQ(bar->pTotalDocumentHeight(), c.total);
        EXPECT_EQ(bar->pPageHeight(), c.page);
    }
}

TEST_F(ScrollbarTest, ForcedHidingOutlastsReportsAndFadesWithoutAnimation) {
    bar->setPScrollbarHidden(true);
    EXPECT_TRUE(bar->view()->isHidden());
    report(1000);
    EXPECT_TRUE(bar->view()->isHidden()) << "the content scrolls, yet the owner wants no bar";
    EXPECT_TRUE(stripTouchable());
    // The report scheduled a fade-out although the bar is hidden. With nothing to animate, the
    // strip stops taking touches at 2.0 s, without the further 0.4 s that a visible bar needs.
    advanceBy(NYXScrollbarViewController::cFadeOutDelay);
    EXPECT_EQ(bar->view()->alpha(), 0);
    EXPECT_FALSE(stripTouchable()) << "a hidden bar fades out at once";
    // No new report is needed: the heights of the last one, 480 of 4800, still call for a bar.
    bar->setPScrollbarHidden(false);
    EXPECT_FALSE(bar->view()->isHidden());
}

// ---- thumb layout ----------------------------------------------------------------------

TEST(ScrollbarLayout, ThumbFollowsPositionSizeOutlineAndMarginAndIsAtLeastThirtyPointsLong) {
    struct Case {
        const char* name;
        NYXScrollbarInterfaceValues values;
        double size, position;
        ui::Rect thumb;
    };
    // A thumb of 48 at the bottom starts at 480 - 48 = 432. For the very long document 480 x 0.001
    // is under half a point, so the minimum of 30 applies and the thumb starts at 450; the
    // position must be worked out from the length actually used. In the outlined case the end
    // inset of 7 is 2 x 2 + 3, and the thumb starts at 216.7.
    const Case cases[] = {
        {"made in code, top", {}, 0.1, 0, ui::MakeRect(1, 0, 38, 48)},
        {"made in code, bottom", {}, 0.1, 1, ui::MakeRect(1, 432, 38, 48)},
        // Line width 2 and margin 3: the thumb runs from 7 down to 480 - 7 and is 466 x 0.1 long.
        {"outline and margin, middle", {4, 4, 2, 3}, 0.1, 0.5, ui::MakeRect(5, 7 + (466 - 46.6) / 2, 30, 46.6)},
        {"very long document, bottom", {}, 0.001, 1, ui::MakeRect(1, 450, 38, 30)},
        {"everything visible", {}, 1, 0, ui::MakeRect(1, 0, 38, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = NYXScrollbarView::initWithCoder(ui::MakeRect(0, 0, 40, 480), c.values);
        track->setPThumbSizeInPercent(c.size);
        track->setPThumbPositionInPercent(c.position);
        // No run loop turns here, so layout is requested before the frame is read.
        track->layoutIfNeeded();
        ui::Rect thumb = track->pThumbView()->frame();
        EXPECT_DOUBLE_EQ(thumb.minX(), c.thumb.minX());
        EXPECT_NEAR(thumb.minY(), c.thumb.minY(), 1e-9);
        EXPECT_DOUBLE_EQ(thumb.width(), c.thumb.width());
        EXPECT_NEAR(thumb.height(), c.thumb.height(), 1e-9);
    }
}

// Comparisons with a NaN are false, so a plain pair of limit checks would let it through and into
// the thumb's frame. Infinities go to the end they point to.
TEST(ScrollbarLayout, ClampTakesTheMinimumForNotANumber) {
    struct Case {
        double value, expected;
    };
    const Case cases[] = {
        {0.3, 0.3}, {-0.5, 0}, {1.5, 1}, {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 1}, {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NYXScrollbarView::clampValue_withMin_andMax(c.value, 0, 1), c.expected);
    }
    auto track = NYXScrollbarView::initWithFrame(ui::MakeRect(0, 0, 40, 480));
    // The setters have to apply the same limits themselves: NaN becomes 0 and 7 becomes 1.
    track->setPThumbPositionInPercent(std::nan(""));
    track->setPThumbSizeInPercent(7);
    EXPECT_EQ(track->pThumbPositionInPercent(), 0);
    EXPECT_EQ(track->pThumbSizeInPercent(), 1);
}

TEST(ScrollbarDrawing, TrackAndThumbDrawLightOuterAndDarkInnerOutlinesWithTheirFills) {
    // 40 x 200, paddings 4, line width 2, margin 1: the track's outer outline
    // is stroked over x 4-5 and 34-35, its inner one over x 6-7; the thumb
    // (5, 165, 30 x 30) draws the same within itself, 5 points further right.
    auto track = NYXScrollbarView::initWithCoder(ui::MakeRect(0, 0, 40, 200), {4, 4, 2, 1});
    track->setPLightOutlineColor(ui::Color::whiteColor());
    track->setPDarkOutlineColor(ui::Color::blueColor());
    track->setPFillColor(ui::Color::redColor());
    track->setPThumbFillColor(ui::Color::greenColor());
    // The size is left as created, which gives a thumb of the minimum 30 points. It ends 5 points
    // above the track's end, so it starts at 200 - 5 - 30 = 165.
    track->setPThumbPositionInPercent(1);
    auto image = ui::ImageFromView(*track, 1.0);
    ASSERT_TRUE(image);
    // The sample points below mean something only for this frame, so the test stops if it differs.
    ASSERT_EQ(track->pThumbView()->frame(), ui::MakeRect(5, 165, 30, 30));

    constexpr ui::Pixel clear{}, white{255, 255, 255, 255}, blue{0, 0, 255, 255}, red{255, 0, 0, 255},
        green{0, 255, 0, 255};
    const struct {
        const char* name;
        int x, y;
        ui::Pixel pixel;
    } points[] = {
        {"left padding", 3, 100, clear},  {"track outer outline", 4, 100, white},
        {"track inner outline", 6, 100, blue}, {"track fill", 20, 100, red},
        {"track outer outline, right", 35, 100, white}, {"right padding", 36, 100, clear},
        {"thumb outer outline", 9, 180, white}, {"thumb inner outline", 11, 180, blue},
        {"thumb fill", 20, 180, green}, {"track beside the thumb", 8, 180, red},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(image->pixelAt(p.x, p.y), p.pixel);
    }
}

// ---- taps and drags --------------------------------------------------------------------

TEST_F(ScrollbarTest, TapsAboveAndBelowTheThumbPageByItsSizeWithinTheEnds) {
    enum Where { Above, Below, OnThumb };
    struct Case {
        const char* name;
        double position;
        Where where;
        double expected;
    };
    // One page is the thumb's size, 0.1. From 0.95 it would lead to 1.05 and from 0.05 to -0.05,
    // so both stop at the end.
    const Case cases[] = {
        {"below from the middle", 0.5, Below, 0.6},
        {"above from the middle", 0.5, Above, 0.4},
        {"below near the end", 0.95, Below, 1},
        {"above near the top", 0.05, Above, 0},
        {"on the thumb", 0.5, OnThumb, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns the position into the offset that yields it, 0.5 into 2160. The list is cleared
        // afterwards so that it counts this tap alone.
        report(c.position * cScrollable);
        reported.clear();
        ui::Rect before = thumb();
        // Taps 5 points beyond an edge still land on the track in the extreme rows: at 0.95 the
        // thumb ends at 458.4 and the tap is at 463.4, at 0.05 it starts at 21.6 and the tap is at
        // 16.6.
        double y = c.where == Above ? before.minY() - 5 : c.where == Below ? before.maxY() + 5 : before.minY() + 10;
        ASSERT_TRUE(driver().tap(track, {20, y}));
        EXPECT_NEAR(track->pThumbPositionInPercent(), c.expected, 1e-9);
        // The thumb can travel 480 - 48 = 432 points, so position 0.6 puts its top at 259.2.
        EXPECT_NEAR(thumb().minY(), 432 * c.expected, 1e-9) << "the thumb moved at once";
        ASSERT_EQ(reported.size(), 1u) << "every tap is reported, also one on the thumb";
        EXPECT_NEAR(reported[0], c.expected * cScrollable, 1e-6);
    }
    EXPECT_EQ(contentTaps, 0);
}

TEST_F(ScrollbarTest, DraggingTheThumbStopsAtEitherEndAndReportsTheClampedPosition) {
    struct Case {
        const char* name;
        double distance;
        double expected;
    };
    // A tenth of the 432 points of travel is 43.2, which moves the thumb from 0.5 to 0.6.
    const Case cases[] = {
        {"a tenth down", 43.2, 0.6},
        {"far past the bottom", 1000, 1},
        {"far past the top", -1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report(0.5 * cScrollable);
        reported.clear();
        // The points are in the thumb's own coordinates; (19, 24) is the centre of its 38 x 48
        // frame. The move is split into four steps.
        ASSERT_TRUE(driver().drag(track->pThumbView(), {19, 24}, {19, 24 + c.distance}, 4));
        EXPECT_NEAR(track->pThumbPositionInPercent(), c.expected, 1e-9);
        EXPECT_NEAR(thumb().minY(), 432 * c.expected, 1e-9);
        // Steps beyond an end still report, with the limited offset: a drag of 1000 points leaves
        // the 432 points of travel long before it is over.
        ASSERT_EQ(reported.size(), 4u) << "one report per step";
        for (double offset : reported) {
            EXPECT_GE(offset, 0);
            EXPECT_LE(offset, cScrollable);
        }
        EXPECT_NEAR(reported.back(), c.expected * cScrollable, 1e-6);
    }
}

// ---- fading --------------------------------------------------------------------------

TEST_F(ScrollbarTest, BarFadesTwoSecondsAfterTheLastReport) {
    EXPECT_EQ(bar->view()->alpha(), 0) << "faded until the first report";
    report(100);
    EXPECT_EQ(bar->view()->alpha(), 1);
    advanceBy(1.5);
    report(200);
    // The first report's fade-out was due 0.5 s after the second report. A full bar 1.999 s after
    // the second shows that the earlier request was cancelled and did not merely gain a companion.
    advanceBy(1.999);
    EXPECT_EQ(bar->view()->alpha(), 1) << "the second report restarted the delay";
    EXPECT_EQ(runLoop().pendingPerformRequestCount(bar), 1) << "one fade-out waits, not one per report";
    advanceBy(0.001);
    // The alpha reads as its end value as soon as the fade starts, while touches are switched off
    // only when the 0.4 s animation ends. The two checks therefore need separate moments.
    EXPECT_EQ(bar->view()->alpha(), 0);
    EXPECT_TRUE(stripTouchable()) << "until the fade has run";
    advanceBy(NYXScrollbarViewController::cFadeDuration);
    EXPECT_FALSE(stripTouchable());
    report(300);
    EXPECT_EQ(bar->view()->alpha(), 1);
    EXPECT_TRUE(stripTouchable());
}

TEST_F(ScrollbarTest, UserChangeKeepsTheBarForAnotherTwoSeconds) {
    report(100);
    advanceBy(1.5);
    // After report(100) the thumb covers about 10 to 58, so y = 400 is below it and the tap pages
    // down. Without a new delay the bar would fade 0.5 s later.
    ASSERT_TRUE(driver().tap(track, {20, 400}));
    advanceBy(1.999);
    EXPECT_EQ(bar->view()->alpha(), 1);
    advanceBy(0.001);
    EXPECT_EQ(bar->view()->alpha(), 0);
}

TEST_F(ScrollbarTest, FadedBarLetsTouchesThroughToTheContentBelow) {
    report(0.5 * cScrollable);
    const ui::Point inPage{355, 500};  // on the track below the thumb
    // The strip starts at (335, 100), so this is (20, 400) on the track: both taps aim at the same
    // spot on the screen and differ only in the view expected to receive them. The thumb covers
    // 216 to 264 there.
    const ui::Point onTrack = root->view()->convertPoint_toView(inPage, track.get());
    EXPECT_FALSE(driver().tap(content, inPage)) << "the visible bar covers the content";
    EXPECT_TRUE(driver().tap(track, onTrack));
    EXPECT_EQ(reported.size(), 1u);
    // Waiting for the delay alone would be too short, since the strip keeps taking touches until
    // the fade has ended.
    advanceBy(NYXScrollbarViewController::cFadeOutDelay + NYXScrollbarViewController::cFadeDuration);
    reported.clear();
    EXPECT_TRUE(driver().tap(content, inPage));
    EXPECT_EQ(contentTaps, 1);
    EXPECT_FALSE(driver().tap(track, onTrack));
    EXPECT_FALSE(driver().drag(track->pThumbView(), {19, 24}, {19, 100}));
    EXPECT_TRUE(reported.empty());
}

TEST_F(ScrollbarTest, ReportDuringAFadeOutKeepsTheBarTouchable) {
    report(100);
    advanceBy(NYXScrollbarViewController::cFadeOutDelay + 0.1);  // the fade-out runs
    report(200);
    // The first fade-out had 0.3 s left and ends within this wait. Its ending must see that a
    // later fade has begun and leave the strip's touches on; the second report's own fade-out is
    // not due yet.
    advanceBy(NYXScrollbarViewController::cFadeDuration);  // the earlier fade-out ends
    EXPECT_EQ(bar->view()->alpha(), 1);
    EXPECT_TRUE(stripTouchable());
    reported.clear();
    EXPECT_TRUE(driver().tap(track, {20, 400}));
    EXPECT_EQ(reported.size(), 1u);
}

// ---- creation ----------------------------------------------------------------------------

TEST_F(ScrollbarTest, InterfaceFileSetsInsetsAndTheTrackPassesThemAndItsColoursToTheThumb) {
    // A static initialiser runs once per process, so repeating the test does not register the name
    // again.
    static const bool registered = ui::Nib::registerNib(u"NYXScrollbarTesting", [](const ns::ObjectPtr& owner) {
        auto view = ui::View::viewWithFrame(ui::MakeRect(0, 0, 40, 480));
        // Left padding, right padding, line width and margin all differ, so a swapped pair would
        // show in the checks below. The top limit of the thumb follows as 2 x 2 + 1 = 5.
        auto fromFile = NYXScrollbarView::initWithCoder(ui::MakeRect(0, 10, 40, 460), {3, 4, 2, 1});
        view->addSubview(fromFile);
        // The owner is the controller loading the file. Connecting the track here keeps it from
        // adding one of its own that would fill the view.
        if (auto controller = std::dynamic_pointer_cast<NYXScrollbarViewController>(owner)) controller->setPScrollbarView(fromFile);
        return view;
    });
    ASSERT_TRUE(registered);
    embed(std::make_shared<NYXScrollbarViewController>(u"NYXScrollbarTesting"));
    EXPECT_EQ(track->frame(), ui::MakeRect(0, 10, 40, 460)) << "the file's frame is kept";
    EXPECT_EQ(track->pThumbMinimumTop(), 5);
    auto thumbView = track->pThumbView();
    EXPECT_EQ(thumbView->pPaddingLeft(), 3);
    EXPECT_EQ(thumbView->pPaddingRight(), 4);
    EXPECT_EQ(thumbView->pLineWidth(), 2);

    // Four different colours, so that handing the thumb the wrong one fails. The track's own fill
    // is the one that must not be passed on.
    auto light = ui::Color::whiteColor(), dark = ui::Color::blackColor(), fill = ui::Color::grayColor();
    auto thumbFill = ui::Color::redColor();
    track->setPLightOutlineColor(light);
    track->setPDarkOutlineColor(dark);
    track->setPFillColor(fill);
    track->setPThumbFillColor(thumbFill);
    EXPECT_EQ(thumbView->pLightOutlineColor(), light);
    EXPECT_EQ(thumbView->pDarkOutlineColor(), dark);
    EXPECT_EQ(thumbView->pFillColor(), thumbFill) << "the thumb is filled with the thumb colour, not the track's";

    report(0);
    // 460 high, less 2 x (2 x 2 + 1) at the ends, a tenth of it.
    EXPECT_DOUBLE_EQ(thumb().height(), 45);
}

}  // namespace
