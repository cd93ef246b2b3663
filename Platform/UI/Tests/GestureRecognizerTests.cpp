/*
 * Drives pan, tap and pinch recognisers with simulated touches and checks the states, positions
 * and scales their handlers receive. The fixture shows a page with a small handle on it, and the
 * test driver aims its touches in the handle's own coordinates. A pan handler appends what it sees
 * to a shared list of steps, which the drag tests then compare with the path of the finger. Return
 * values of the driver matter as much as the steps: false means that the gesture found nothing to
 * act on.
 */
#include "Platform/UI/GestureRecognizer.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/ViewController.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using State = ui::GestureRecognizer::State;

// A handle (40 x 40 at 100, 100) that the user drags and taps, over a page.
class GestureRecognizerTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        handle = ui::View::viewWithFrame(ui::MakeRect(100, 100, 40, 40));
        root->view()->addSubview(handle);
    }
    // Attaches a pan recogniser that logs its steps and, with moveWithFinger, also drags the view
    // along vertically. The handler captures the fixture, so it must not run after the test object
    // is gone.
    std::shared_ptr<ui::PanGestureRecognizer> addPan(const ui::ViewPtr& view, bool moveWithFinger) {
        auto pan = std::make_shared<ui::PanGestureRecognizer>([this, moveWithFinger](ui::GestureRecognizer& r) {
            auto& recognizer = static_cast<ui::PanGestureRecognizer&>(r);
            // Measured in the page's view, which stays put. Measuring in the handle would mix the
            // handle's own movement into the result once it follows the finger.
            ui::Point t = recognizer.translationInView(root->view().get());
            steps.push_back({r.state(), t});
            // The start is stored before the move below, because the Began step runs that line
            // too. Each later frame is this start plus the whole translation, so moves don't add
            // up: 100 + 80 gives 180.
            if (r.state() == State::Began) startY = r.view()->frame().minY();
            if (moveWithFinger) r.view()->setFrame(ui::MakeRect(100, startY + t.y, 40, 40));
        });
        view->addGestureRecognizer(pan);
        return pan;
    }

    struct Step {
        State state;
        ui::Point translation;
    };
    std::shared_ptr<ui::ViewController> root;
    ui::ViewPtr handle;
    std::vector<Step> steps;
    double startY = 0;
};

TEST_F(GestureRecognizerTest, DragDeliversBeganChangedStepsAndEndedWithTheTranslation) {
    auto pan = addPan(handle, false);
    // Three moves over 60 points give translations of 20, 40 and 60. With Began before them and
    // Ended after them, that makes five steps.
    ASSERT_TRUE(driver().drag(handle, {20, 20}, {20, 80}, 3));
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].state, State::Began);
    EXPECT_EQ(steps[0].translation.y, 0);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].state, State::Changed);
        EXPECT_DOUBLE_EQ(steps[i].translation.y, 20.0 * i);
        EXPECT_EQ(steps[i].translation.x, 0);
    }
    EXPECT_EQ(steps[4].state, State::Ended);
    EXPECT_DOUBLE_EQ(steps[4].translation.y, 60);
    EXPECT_EQ(pan->state(), State::Possible) << "ready for the next drag";
}

TEST_F(GestureRecognizerTest, TranslationHoldsWhileTheDraggedViewFollowsTheFinger) {
    addPan(handle, true);
    ASSERT_TRUE(driver().drag(handle, {20, 20}, {20, 100}, 4));
    EXPECT_DOUBLE_EQ(steps.back().translation.y, 80);
    EXPECT_DOUBLE_EQ(handle->frame().minY(), 180) << "the view moved exactly with the finger";
}

TEST_F(GestureRecognizerTest, DragNeedsATouchableViewWithAPanRecognizer) {
    EXPECT_FALSE(driver().drag(handle, {20, 20}, {20, 80})) << "no recogniser";
    addPan(handle, false);
    // The handle is 40 wide, so x = 60 misses it.
    EXPECT_FALSE(driver().drag(handle, {60, 20}, {60, 80})) << "the start lies outside the view";
    // The cover is added after the handle and lies over its upper 20 points. A start at y = 10
    // hits the cover, while y = 30 still reaches the handle. The end at y = 80 may lie outside the
    // handle.
    auto cover = ui::View::viewWithFrame(ui::MakeRect(100, 100, 40, 20));
    root->view()->addSubview(cover);
    EXPECT_FALSE(driver().drag(handle, {20, 10}, {20, 80})) << "another view covers the start";
    EXPECT_TRUE(driver().drag(handle, {20, 30}, {20, 80}));
    handle->setAlpha(0);
    EXPECT_FALSE(driver().drag(handle, {20, 30}, {20, 80})) << "faded out";
    // Six steps are Began, Ended and four moves, the driver's count when the call names none. A
    // refused drag must add nothing here.
    EXPECT_EQ(steps.size(), 6u) << "only the one drag arrived";
}

TEST_F(GestureRecognizerTest, DragInPhasesHoldsTheFingerDownBetweenCalls) {
    auto pan = addPan(handle, true);
    EXPECT_FALSE(driver().dragTo({20, 40})) << "no finger is down";
    EXPECT_FALSE(driver().dragEnd());
    ASSERT_TRUE(driver().dragBegin(handle, {20, 20}));
    EXPECT_TRUE(driver().isDragging());
    EXPECT_FALSE(driver().dragBegin(handle, {20, 20})) << "one finger at a time";
    // Points are where they were when the finger went down, though the view follows it.
    ASSERT_TRUE(driver().dragTo({20, 60}));
    ASSERT_TRUE(driver().dragTo({20, 50}));
    EXPECT_EQ(pan->state(), State::Changed) << "still down";
    ASSERT_TRUE(driver().dragEnd());
    EXPECT_FALSE(driver().isDragging());
    // Began, two moves and Ended. The refused calls left no step behind, neither those made before
    // the finger went down nor the second dragBegin.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].state, State::Began);
    // From 20 to 60 is 40, and back to 50 leaves 30. The first move has already shifted the handle
    // by 40, yet the second point is not read from its new place.
    EXPECT_DOUBLE_EQ(steps[1].translation.y, 40);
    EXPECT_DOUBLE_EQ(steps[2].translation.y, 30);
    EXPECT_EQ(steps[3].state, State::Ended);
    EXPECT_DOUBLE_EQ(steps[3].translation.y, 30) << "it lifts where it last was";
    EXPECT_DOUBLE_EQ(handle->frame().minY(), 130);
    handle->setAlpha(0);
    EXPECT_FALSE(driver().dragBegin(handle, {20, 30})) << "faded out";
}

TEST_F(GestureRecognizerTest, ChangedStepWithoutABeginningIsIgnored) {
    // Steps are fed straight to the recogniser, without the driver, since the driver's own drags
    // begin with Began.
    auto pan = addPan(handle, false);
    pan->recognizeStep(State::Changed, {5, 5});
    pan->recognizeStep(State::Ended, {5, 5});
    EXPECT_TRUE(steps.empty());
}

TEST_F(GestureRecognizerTest, TapAtAPointReachesTheNearestTapRecognizerWithItsLocation) {
    // The recogniser sits on the page; the tap lands on the handle inside it.
    std::vector<ui::Point> taps;
    // The handler converts the location into the handle's coordinates, so the numbers can be
    // compared with those given to the tap although the recogniser belongs to the page.
    root->view()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [&](ui::GestureRecognizer& r) { taps.push_back(r.locationInView(handle.get())); }));
    ASSERT_TRUE(driver().tap(handle, {10, 30}));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].x, 10);
    EXPECT_EQ(taps[0].y, 30);
    EXPECT_FALSE(driver().tap(handle, {10, 50})) << "outside the handle";
    handle->setHidden(true);
    EXPECT_FALSE(driver().tap(handle, {10, 30}));
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(GestureRecognizerTest, PinchGoesThroughItsStatesWithScaleAndVelocity) {
    struct Seen {
        State state;
        double scale;
        double velocity;
    };
    std::vector<Seen> seen;
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>([&](ui::GestureRecognizer& r) {
        auto& p = static_cast<ui::PinchGestureRecognizer&>(r);
        seen.push_back({p.state(), p.scale(), p.velocity()});
    });
    handle->addGestureRecognizer(pinch);
    // Two moves from scale 1 to 2 pass through 1.5, so the handler sees Began, two Changed steps
    // and Ended.
    ASSERT_TRUE(driver().pinch(handle, 2.0, 2));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].state, State::Began);
    EXPECT_EQ(seen[0].scale, 1.0);
    EXPECT_EQ(seen[1].state, State::Changed);
    EXPECT_DOUBLE_EQ(seen[1].scale, 1.5);
    EXPECT_NEAR(seen[1].velocity, 0.5 * 60, 1e-6);  // half the scale in one sixtieth of a second
    EXPECT_EQ(seen[3].state, State::Ended);
    EXPECT_DOUBLE_EQ(seen[3].scale, 2.0);
    EXPECT_GT(seen[3].velocity, 0);
    EXPECT_EQ(pinch->state(), State::Possible);
    // A view without a pinch recogniser takes no pinch.
    EXPECT_FALSE(driver().pinch(root->view(), 0.5));
}

}  // namespace
