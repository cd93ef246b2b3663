/*
 * Drives the view tree through a shown window and a hand-turned run loop. The fixture puts a root
 * controller on screen, and most tests hang views under its view, change them, and compare the
 * state before and after a turn. Layout, drawing and completions are served by the loop, so the
 * point at which a test calls runOnce, advanceBy or runUntilIdle is part of what it checks. The
 * last test works on a detached tree and calls it from other threads.
 */
#include "Platform/Text/Font.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/View.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"

#include "Platform/Foundation/Values/Exception.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Counts layout passes. The override does no layout of its own, so the counter rises by exactly
// one per call.
class CountingView : public ui::View {
public:
    using View::View;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

class ViewTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
    }
    // The frame is in the coordinates of the parent, which is the root view when none is given.
    // Tag 0 is left to the root view, since hit testing expects 0 there.
    std::shared_ptr<ui::View> add(const ui::Rect& frame, ns::Integer tag, ui::View* parent = nullptr) {
        auto view = std::make_shared<ui::View>(frame);
        view->setTag(tag);
        (parent ? parent : root->view().get())->addSubview(view);
        return view;
    }
    std::shared_ptr<ui::ViewController> root;
};

// In window coordinates back covers 0 to 200, front 100 to 300 and inner 110 to 130 on both axes.
// So (150, 150) lies in the overlap but outside inner, while (115, 115) lies in all three. The
// later sibling is in front.
TEST_F(ViewTest, HitTestingFindsTheFrontmostVisibleInteractiveView) {
    auto back = add(ui::MakeRect(0, 0, 200, 200), 1);
    auto front = add(ui::MakeRect(100, 100, 200, 200), 2);
    auto inner = add(ui::MakeRect(10, 10, 20, 20), 3, front.get());
    struct Case {
        const char* name;
        ui::Point point;  // in window coordinates
        std::function<void()> change;
        ns::Integer expectedTag;  // 0: the root view, -1: nothing
    };
    const Case cases[] = {
        {"overlap goes to the front view", {150, 150}, [] {}, 2},
        {"nested view inside the front one", {115, 115}, [] {}, 3},
        {"only the back view", {50, 50}, [] {}, 1},
        {"outside every subview", {350, 600}, [] {}, 0},
        {"hidden front view lets the back one take it", {150, 150}, [&] { front->setHidden(true); }, 1},
        {"transparent view takes nothing", {150, 150}, [&] { front->setAlpha(0.0); }, 1},
        {"no interaction", {150, 150}, [&] { front->setUserInteractionEnabled(false); }, 1},
        {"outside the window", {-5, 10}, [] {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one front view, so each starts from a visible, opaque, interactive one.
        // Without this the hidden case would leak into the next two, which would then pass
        // whatever alpha or interaction did.
        front->setHidden(false);
        front->setAlpha(1.0);
        front->setUserInteractionEnabled(true);
        c.change();
        auto hit = window().hitTest(c.point);
        if (c.expectedTag < 0) {
            EXPECT_EQ(hit, nullptr);
        } else {
            // A fatal check, because the next line dereferences the hit.
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->tag(), c.expectedTag);
        }
    }
    // The origins add up along the chain: 0 + 10 (inner in front) + 100 (front in the root view) =
    // 110 on each axis.
    EXPECT_EQ(inner->convertPoint_toView({0, 0}, &window()), (ui::Point{110, 110}));
    EXPECT_EQ(root->view()->viewWithTag(3), inner);
}

// The view holds its new values as soon as the call returns; only the completion waits for time to
// pass.
TEST_F(ViewTest, AnimationTakesFinalValuesAtOnceAndCompletesAfterItsDuration) {
    auto view = add(ui::MakeRect(0, 0, 100, 100), 1);
    int completions = 0;
    ui::View::animateWithDuration_animations_completion(
        0.33,
        [&] {
            EXPECT_TRUE(ui::View::isAnimating());
            view->setAlpha(0.0);
            view->setFrame(ui::MakeRect(0, 0, 300, 100));
        },
        [&](bool finished) {
            EXPECT_TRUE(finished);
            ++completions;
        });
    EXPECT_FALSE(ui::View::isAnimating());
    EXPECT_EQ(view->alpha(), 0.0);
    EXPECT_EQ(view->frame().width(), 300);
    // 0.329 + 0.001 reaches the duration of 0.33, so the two steps pin the completion from both
    // sides: not early, and not late.
    advanceBy(0.329);
    EXPECT_EQ(completions, 0);
    advanceBy(0.001);
    EXPECT_EQ(completions, 1);

    // The completion must not run inside the call itself, so the count is still 1 until the loop
    // turns.
    ui::View::animateWithDuration_animations_completion(0, [] {}, [&](bool) { ++completions; });
    EXPECT_EQ(completions, 1) << "even a zero duration completes on the next turn";
    runLoop().runOnce();
    EXPECT_EQ(completions, 2);
}

TEST_F(ViewTest, LayoutRequestsAreServedOnceAtTheEndOfTheTurn) {
    auto view = std::make_shared<CountingView>(ui::MakeRect(0, 0, 10, 10));
    root->view()->addSubview(view);
    // Serves the layout owed for adding the view, so that the count can start again from zero.
    runLoop().runOnce();
    view->layouts = 0;
    // Two causes for layout, an explicit request and a resize, must merge into one pass. The
    // further turn below has no new request and must leave the count at 1.
    view->setNeedsLayout();
    view->setFrame(ui::MakeRect(0, 0, 20, 20));
    EXPECT_EQ(view->layouts, 0);
    runLoop().runOnce();
    EXPECT_EQ(view->layouts, 1);
    runLoop().runOnce();
    EXPECT_EQ(view->layouts, 1);
    view->setNeedsDisplay();
    // Compared as a difference, since earlier turns may already have drawn the view.
    int drawn = view->displayCount();
    runLoop().runOnce();
    EXPECT_EQ(view->displayCount(), drawn + 1);
}

TEST_F(ViewTest, ColoursAndFontsAreKeptAndTintIsInherited) {
    auto panel = add(ui::MakeRect(0, 0, 100, 100), 1);
    auto label = std::make_shared<ui::Label>(ui::MakeRect(0, 0, 50, 20));
    panel->addSubview(label);
    runLoop().runOnce();
    // Taken after a turn, so the first drawing is not counted. The background and tint changes
    // that follow must cost one drawing together. The label is given no tint, so the blue it
    // reports can only come from the panel.
    int drawn = panel->displayCount();
    panel->setBackgroundColor(ui::Color::redColor());
    panel->setTintColor(ui::Color::blueColor());
    label->setFont(ui::Font::systemFontOfSize(17));
    label->setTextColor(ui::Color::darkGrayColor());
    runLoop().runOnce();
    EXPECT_EQ(panel->displayCount(), drawn + 1) << "a new background is drawn";
    EXPECT_TRUE(panel->backgroundColor()->isEqual(*ui::Color::redColor()));
    EXPECT_TRUE(label->tintColor()->isEqual(*ui::Color::blueColor())) << "tint comes from the superview";
    EXPECT_EQ(label->font()->pointSize(), 17);
    EXPECT_TRUE(label->textColor()->isEqual(*ui::Color::darkGrayColor()));
}

// The top view begins at y = 0 and so has 20 points under the bar; the lower one begins at y =
// 200, clear of it, and gets no inset.
TEST_F(ViewTest, SafeAreaOfAViewIsThePartUnderTheStatusBar) {
    auto top = add(ui::MakeRect(0, 0, 375, 100), 1);
    auto lower = add(ui::MakeRect(0, 200, 375, 100), 2);
    EXPECT_EQ(top->safeAreaInsets().top, 20);
    EXPECT_EQ(lower->safeAreaInsets().top, 0);
}

// Both views carry tag 5 and the identifier "title", so each lookup has two candidates and the
// presented one must win. Only the upper view has a label.
TEST_F(ViewTest, DriverFindsViewsByIdentifierLabelAndTagFrontmostFirst) {
    auto below = add(ui::MakeRect(0, 0, 100, 100), 5);
    below->setAccessibilityIdentifier(ns::String(u"title"));
    auto sheet = std::make_shared<ui::ViewController>();
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    auto above = std::make_shared<ui::View>(ui::MakeRect(0, 0, 100, 100));
    above->setTag(5);
    above->setAccessibilityIdentifier(ns::String(u"title"));
    above->setAccessibilityLabel(ns::String(u"Document title"));
    sheet->view()->addSubview(above);
    root->presentViewController_animated_completion(sheet, false, nullptr);
    runUntilIdle();

    EXPECT_EQ(driver().findViewByAccessibilityIdentifier(u"title"), above) << "what is presented is on top";
    EXPECT_EQ(driver().findViewByAccessibilityLabel(u"Document title"), above);
    EXPECT_EQ(driver().findViewByTag(5), above);
    EXPECT_EQ(driver().findViewByAccessibilityIdentifier(u"missing"), nullptr);
    EXPECT_NE(driver().dumpHierarchy().find("id=title label=\"Document title\""), std::string::npos);
}

}  // namespace

// Each call runs on a thread of its own and must throw. The exception is caught inside that
// thread, because one that escaped it would end the process.
TEST_F(ViewTest, TheViewTreeChangesAndLaysOutOnlyOnTheMainThread) {
    auto parent = std::make_shared<ui::View>(ui::MakeRect(0, 0, 100, 100));
    auto child = std::make_shared<ui::View>(ui::MakeRect(0, 0, 10, 10));
    parent->addSubview(child);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"addSubview", [&] { parent->addSubview(std::make_shared<ui::View>(ui::MakeRect(0, 0, 1, 1))); }},
        {"removeFromSuperview", [&] { child->removeFromSuperview(); }},
        {"layoutIfNeeded", [&] { parent->setNeedsLayout(); parent->layoutIfNeeded(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        bool refused = false;
        // The join comes before refused is read, so the plain bool needs no lock.
        std::thread([&] {
            try {
                call();
            } catch (const ns::Exception&) {
                refused = true;
            }
        }).join();
        EXPECT_TRUE(refused);
    }
    // The refused calls left the tree as it was, with its one child.
    EXPECT_EQ(parent->subviews().size(), 1u);
}
