// The transition queue: what waits behind a running transition starts in
// order, and any number of waiting transitions drains on a stack of fixed depth.
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Transitions.hpp"
#include "Platform/UI/ViewController.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class TransitionsTest : public ui::testing::UITest {
protected:
    // A root on screen presenting a second controller, animated: the
    // presentation is still running when this returns.
    std::pair<ui::ViewControllerPtr, ui::ViewControllerPtr> presentingAnimated() {
        auto root = std::make_shared<ui::ViewController>();
        showRoot(root);
        auto shown = std::make_shared<ui::ViewController>();
        root->presentViewController_animated_completion(shown, true, nullptr);
        return {root, shown};
    }

    static std::uintptr_t frame() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }
};

// As a caller that asks on every turn for a dismissal while one is still
// animating: thousands of dismissals wait, and all but the first find
// nothing left to dismiss. They end as they start, which once nested each
// in the one before until the stack overflowed.
TEST_F(TransitionsTest, ManyWaitingDismissalsDrainOnAStackOfFixedDepth) {
    auto [root, shown] = presentingAnimated();
    constexpr int cDismissals = 200000;
    int completed = 0;
    std::vector<std::uintptr_t> depths;
    for (int i = 0; i < cDismissals; ++i) {
        shown->dismissViewControllerAnimated_completion(false, [&completed] { ++completed; });
        // A probe between the dismissals: where on the stack each one starts.
        if (i % 1000 == 999) {
            ui::Transitions::run([&depths] {
                depths.push_back(frame());
                ui::Transitions::done();
            });
        }
    }
    ASSERT_TRUE(ui::Transitions::isRunning());

    advanceBy(ui::cTransitionDuration);
    runUntilIdle();

    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(completed, 1);  // only the first had something to dismiss
    EXPECT_FALSE(ui::Transitions::isRunning());
    ASSERT_EQ(depths.size(), static_cast<std::size_t>(cDismissals / 1000));
    const auto [lowest, highest] = std::minmax_element(depths.begin(), depths.end());
    EXPECT_LT(*highest - *lowest, 4096u) << "the queue drained by recursion";
}

// A transition requested while the queue drains waits behind those that
// were waiting already, as it would behind a running one; one that takes
// time stops the draining until it ends.
TEST_F(TransitionsTest, RequestsMadeWhileTheQueueDrainsKeepTheirTurn) {
    auto [root, shown] = presentingAnimated();
    std::vector<std::string> order;
    auto instant = [&order](std::string name) {
        return [&order, name] {
            order.push_back(name);
            ui::Transitions::done();
        };
    };
    ui::Transitions::run([&order, instant] {
        order.push_back("A");
        ui::Transitions::done();
        ui::Transitions::run(instant("C"));
    });
    ui::Transitions::run(instant("B"));
    ui::Transitions::run([&order] {
        order.push_back("timed");
        ui::Transitions::after(true, [] { ui::Transitions::done(); });
    });
    ui::Transitions::run(instant("D"));

    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "timed"}));
    EXPECT_TRUE(ui::Transitions::isRunning());
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "timed", "D", "C"}));
    EXPECT_FALSE(ui::Transitions::isRunning());
}

}  // namespace
