// The free-standing popover (placement, an anchor given in a scrolled view's
// coordinates, background hit test with pass-through views and its
// re-entrancy guard, dismissal by touch), a navigation stack laid out at the
// popover's size before its screens appear, the keyboard's own window with the
// accessory on top of the keys, and the pad's undocked and floating keyboards.
#include "Platform/UI/Keyboard.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/UI/Window.hpp"
#include "Platform/UI/Application.hpp"

#include <gtest/gtest.h>

namespace {

class RecordingPopoverDelegate : public ui::PopoverControllerDelegate {
public:
    int dismissals = 0;
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { ++dismissals; }
};

class PopoverControllerTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        content = std::make_shared<ui::ViewController>();
        popover = std::make_shared<ui::PopoverController>(content);
        popover->setPopoverContentSize({200, 100});
        popover->setDelegate(delegate);
        toolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, 500, 375, 44));
        window().addSubview(toolbar);
    }
    std::shared_ptr<ui::ViewController> content;
    std::shared_ptr<ui::PopoverController> popover;
    std::shared_ptr<RecordingPopoverDelegate> delegate = std::make_shared<RecordingPopoverDelegate>();
    std::shared_ptr<ui::Toolbar> toolbar;
    ui::ViewPtr host() { return windowPtr(); }
};

TEST_F(PopoverControllerTests, HangsBelowOrStandsAboveItsAnchorAsTheArrowAllows) {
    const ui::Rect anchor = ui::MakeRect(100, 300, 40, 44);
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor, host(), ui::PopoverArrowDirectionUp, true);
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionUp);
    EXPECT_EQ(popover->view()->frame(), ui::MakeRect(20, 344, 200, 120));
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor, host(), ui::PopoverArrowDirectionDown, true);
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionDown);
    EXPECT_EQ(popover->view()->frame(), ui::MakeRect(20, 180, 200, 120));
    // Near the right edge the popover stays on screen.
    popover->repositionPopoverFromRect_inView_permittedArrowDirections_animated(ui::MakeRect(360, 300, 10, 10), host(),
                                                                               ui::PopoverArrowDirectionDown, true);
    EXPECT_EQ(popover->view()->frame().minX(), 175);
}

TEST_F(PopoverControllerTests, AnchorOfAScrolledViewIsTakenWhereItIsOnScreen) {
    // A grid below a bar, scrolled by 300 points: its item at y 500 of its content shows at y 300 of the window.
    auto grid = std::make_shared<ui::ScrollView>(ui::MakeRect(0, 100, 375, 500));
    grid->setContentSize({375, 2000});
    grid->setContentOffset({0, 300});
    window().addSubview(grid);
    const ui::Rect item = ui::MakeRect(100, 500, 40, 44);
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(item, grid, ui::PopoverArrowDirectionUp, true);
    EXPECT_EQ(popover->placedAnchorRect(), ui::MakeRect(100, 300, 40, 44));
    EXPECT_EQ(popover->view()->frame(), ui::MakeRect(20, 344, 200, 120));
    // What the caller asked stays as asked.
    EXPECT_EQ(popover->anchorRect(), item);
    EXPECT_EQ(popover->anchorView(), grid);
    // Placed again after more scrolling, it follows the item.
    grid->setContentOffset({0, 350});
    popover->repositionPopoverFromRect_inView_permittedArrowDirections_animated(item, grid, ui::PopoverArrowDirectionDown, true);
    EXPECT_EQ(popover->placedAnchorRect(), ui::MakeRect(100, 250, 40, 44));
    EXPECT_EQ(popover->view()->frame(), ui::MakeRect(20, 130, 200, 120));
}

TEST_F(PopoverControllerTests, BackgroundLetsPassThroughViewsTakeTouchesAndCatchesTheRest) {
    popover->setPassthroughViews({toolbar});
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(ui::MakeRect(100, 100, 40, 44), host(),
                                                                             ui::PopoverArrowDirectionUp, false);
    auto background = popover->touchableView();
    ASSERT_TRUE(background);
    EXPECT_EQ(window().hitTest({20, 520}), toolbar);
    EXPECT_EQ(window().hitTest({20, 400}), background);
    // A tap there closes the popover as the user's dismissal.
    EXPECT_EQ(driver().tapScreenPoint({20, 400}), background);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->dismissals, 1);
    // Closing in code tells nobody.
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(ui::MakeRect(100, 100, 40, 44), host(),
                                                                             ui::PopoverArrowDirectionUp, false);
    popover->dismissPopoverAnimated(false);
    EXPECT_EQ(delegate->dismissals, 1);
}

TEST_F(PopoverControllerTests, NavigationStackIsLaidOutAtThePopoversSizeBeforeItsScreensAppear) {
    // A screen that decides by its width whether it fills the window (a close
    // button, a Done item) must see the popover's width when it appears.
    class WidthProbe : public ui::ViewController {
    public:
        std::vector<double> widthsOnAppearing;
        void viewWillAppear(bool) override { widthsOnAppearing.push_back(view()->bounds().width()); }
        void viewDidAppear(bool) override { widthsOnAppearing.push_back(view()->bounds().width()); }
    };
    useProfile(ui::DeviceProfile::tablet());
    auto first = std::make_shared<WidthProbe>();
    auto navigation = ui::NavigationController::initWithRootViewController(first);
    auto stacked = std::make_shared<ui::PopoverController>(navigation);
    stacked->setPopoverContentSize({420, 700});
    stacked->presentPopoverFromRect_inView_permittedArrowDirections_animated(ui::MakeRect(500, 1300, 40, 44), host(),
                                                                             ui::PopoverArrowDirectionDown, true);
    EXPECT_EQ(first->widthsOnAppearing, (std::vector<double>{420, 420}));
    EXPECT_EQ(first->view()->frame(), ui::MakeRect(0, 0, 420, 700));
    // A screen pushed or put in its place there takes the same size.
    auto pushed = std::make_shared<WidthProbe>();
    navigation->pushViewController_animated(pushed, true);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(pushed->view()->frame(), ui::MakeRect(0, 0, 420, 700));
    auto replacing = std::make_shared<WidthProbe>();
    navigation->setViewControllers_animated({replacing}, false);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(replacing->widthsOnAppearing.front(), 420);
    EXPECT_EQ(replacing->view()->frame(), ui::MakeRect(0, 0, 420, 700));
    // A taller popover later: the shown screen follows.
    stacked->setPopoverContentSize({420, 500});
    stacked->repositionPopoverFromRect_inView_permittedArrowDirections_animated(ui::MakeRect(500, 1300, 40, 44), host(),
                                                                               ui::PopoverArrowDirectionDown, false);
    EXPECT_EQ(replacing->view()->frame(), ui::MakeRect(0, 0, 420, 500));
}

TEST_F(PopoverControllerTests, NestedHitTestThroughTheSuperviewAnswersNilInsteadOfRecursing) {
    // A background whose superview asks it again while it asks the superview.
    class Probe : public ui::PopoverTouchableView {
    public:
        using PopoverTouchableView::PopoverTouchableView;
        int calls = 0;
        ui::ViewPtr hitTest(const ui::Point& point) override {
            ++calls;
            return PopoverTouchableView::hitTest(point);
        }
    };
    auto probe = std::make_shared<Probe>(window().bounds());
    window().addSubview(probe);
    EXPECT_EQ(window().hitTest({10, 10}), probe);
    EXPECT_EQ(probe->calls, 2);  // its own, and the nested one that answered nil
    probe->setTouchForwardingDisabled(true);
    EXPECT_EQ(window().hitTest({20, 520}), probe);
}

TEST_F(PopoverControllerTests, KeyboardDrawsTheAccessoryOnTopOfTheKeysInItsOwnLastWindow) {
    auto view = ui::TextView::textViewWithFrame(ui::MakeRect(0, 0, 300, 300));
    window().addSubview(view);
    auto accessory = ui::View::viewWithFrame(ui::MakeRect(0, 0, 375, 44));
    view->setInputAccessoryView(accessory);
    driver().showKeyboard(view);
    advanceBy(0.3);
    auto keyboard = ui::Keyboard::sharedKeyboard();
    EXPECT_EQ(ui::Application::sharedApplication().windows().back(), keyboard->window());
    EXPECT_EQ(accessory->window(), keyboard->window().get());
    EXPECT_EQ(accessory->convertRect_toView(accessory->bounds(), nullptr), ui::MakeRect(0, 667 - 260, 375, 44));
}

TEST_F(PopoverControllerTests, UndockedAndFloatingKeysLeaveTheBottomEdge) {
    useProfile(ui::DeviceProfile::tablet());
    auto view = ui::TextView::textViewWithFrame(ui::MakeRect(0, 0, 300, 300));
    window().addSubview(view);
    driver().showKeyboard(view);
    advanceBy(0.3);
    auto keyboard = ui::Keyboard::sharedKeyboard();
    const double screenHeight = ui::Screen::mainScreen().bounds().height();
    EXPECT_EQ(keyboard->frame().maxY(), screenHeight);
    keyboard->setDocking(ui::KeyboardDocking::Undocked);
    EXPECT_EQ(keyboard->frame().maxY(), screenHeight - ui::Keyboard::cUndockedLift);
    keyboard->setDocking(ui::KeyboardDocking::Floating);
    EXPECT_EQ(keyboard->frame().width(), ui::Keyboard::cFloatingWidth);
    EXPECT_EQ(keyboard->frame().maxY(), screenHeight - ui::Keyboard::cFloatingLift);
    // A hardware keyboard shows no keys, docked or not.
    keyboard->setHardwareKeyboardConnected(true);
    EXPECT_EQ(keyboard->frame().maxY(), screenHeight);
    keyboard->setHardwareKeyboardConnected(false);
    keyboard->setDocking(ui::KeyboardDocking::Docked);
    EXPECT_EQ(keyboard->frame().maxY(), screenHeight);
}

}  // namespace
