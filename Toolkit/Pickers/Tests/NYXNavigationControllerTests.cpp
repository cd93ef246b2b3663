/*
 * Checks the pops that take a completion handler. The navigation controller acts as its own
 * delegate while a handler is pending, calls the handler when a controller has been shown, then
 * clears both. The tests build a stack, pop with the block from counting() and watch the counter
 * as the clock passes the transition.
 */
#include "Platform/UI/Testing/UITest.hpp"
#include "Toolkit/Pickers/NYXNavigationController.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

class NYXNavigationControllerTests : public ui::testing::UITest {
protected:
    // A navigation controller on screen with `depth` controllers stacked.
    void stack(std::size_t depth) {
        // Appends to what is already there, and depth must be at least 1 because the first entry
        // becomes the root.
        for (std::size_t i = 0; i < depth; ++i) controllers.push_back(std::make_shared<ui::ViewController>());
        navigation = NYXNavigationController::initWithRootViewController(controllers[0]);
        showRoot(navigation);
        // Pushes without animation and then runs until idle, so no earlier transition is under way
        // when a test starts its pop.
        for (std::size_t i = 1; i < depth; ++i) navigation->pushViewController_animated(controllers[i], false);
        runUntilIdle();
    }
    ns::Block<void()> counting() {
        // Notes the top controller at the moment of the call, as a look afterwards would not show
        // what the handler saw. The block captures this, so it may not run after the fixture is
        // gone.
        return [this] {
            ++handled;
            topWhenHandled = navigation->topViewController();
        };
    }

    std::vector<ui::ViewControllerPtr> controllers;
    std::shared_ptr<NYXNavigationController> navigation;
    int handled = 0;
    ui::ViewControllerPtr topWhenHandled;
};

TEST_F(NYXNavigationControllerTests, PopWithCompletionCallsTheHandlerOnceTheTargetIsShown) {
    struct Case {
        const char* name;
        bool toRoot;
    };
    const Case cases[] = {{"to a controller", false}, {"to the root", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would find the first case's root at index 0.
        controllers.clear();
        handled = 0;
        stack(3);
        auto popped = c.toRoot ? navigation->popToRootViewControllerAnimated_withCompletion(true, counting())
                               : navigation->popToViewController_animated_withCompletion(controllers[0], true, counting());
        // The popped controllers come in stack order, lowest first, without the target. Both cases
        // match because controllers[0] is also the root.
        EXPECT_EQ(popped, (std::vector<ui::ViewControllerPtr>{controllers[1], controllers[2]}));
        EXPECT_EQ(navigation->delegate().get(), navigation.get());
        EXPECT_EQ(handled, 0) << "the pop is still running";

        advanceBy(ui::cTransitionDuration);
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(topWhenHandled, controllers[0]);
        EXPECT_EQ(navigation->delegate(), nullptr);
        EXPECT_FALSE(navigation->pPopCompletionHandler);
    }
}

TEST_F(NYXNavigationControllerTests, PopAtTheRootPopsNothingAndTheHandlerWaitsForTheNextShow) {
    stack(1);
    // With the root already on top no transition starts, so nothing is shown that could trigger
    // the handler and it stays pending.
    EXPECT_TRUE(navigation->popToRootViewControllerAnimated_withCompletion(true, counting()).empty());
    advanceBy(5.0);
    EXPECT_EQ(handled, 0);

    auto next = std::make_shared<ui::ViewController>();
    navigation->pushViewController_animated(next, true);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(handled, 1);
    // The pop's handler is set off by the push, so it sees the pushed controller on top instead of
    // the root.
    EXPECT_EQ(topWhenHandled, next);

    navigation->popViewControllerAnimated(true);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(handled, 1) << "called once, then the delegate link is gone";
}

}  // namespace
