/*
 * Takes view controllers through presentation, dismissal, containment and navigation, and checks
 * which callbacks they get and when. Recording controllers, completion blocks and the navigation
 * delegate all append to the fixture's one trace, so a single comparison settles the order among
 * them. Tests clear the trace once their set-up is done, start a transition, then advance the
 * clock or turn the run loop to finish it. The last two tests build controllers from registered
 * storyboard scenes and nibs instead.
 */
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/View.hpp"
#include "Platform/UI/Window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every callback as "<name> <callback>", with the transition state.
class Recorder : public ui::ViewController {
public:
    // The trace is borrowed, not owned, so the vector has to outlive every callback of this
    // controller.
    Recorder(std::vector<std::string>* trace, std::string name) : log_(trace), name_(std::move(name)) {}
    void viewDidLoad() override { log_->push_back(name_ + " viewDidLoad"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    // Reads the four state flags at the moment of the callback, so each line also proves which of
    // them were set right then. The suffixes are added in a fixed order, which keeps the expected
    // strings stable.
    void note(const std::string& what) {
        std::string line = name_ + " " + what;
        if (isBeingPresented()) line += " (being presented)";
        if (isBeingDismissed()) line += " (being dismissed)";
        if (isMovingToParentViewController()) line += " (moving to parent)";
        if (isMovingFromParentViewController()) line += " (moving from parent)";
        log_->push_back(line);
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class ViewControllerTest : public ui::testing::UITest {
protected:
    std::vector<std::string> trace;
    // Full screen is the default because it takes the presenter off screen, so the presenter gets
    // disappearance callbacks too; the sheet test passes another style to see the difference.
    std::shared_ptr<Recorder> make(const std::string& name, ui::ModalPresentationStyle style = ui::ModalPresentationStyle::FullScreen) {
        auto controller = std::make_shared<Recorder>(&trace, name);
        controller->setModalPresentationStyle(style);
        return controller;
    }
    // A root controller "A" on screen, presenting "B" full screen; the trace starts empty.
    std::pair<std::shared_ptr<Recorder>, std::shared_ptr<Recorder>> rootPresenting() {
        auto a = make("A");
        showRoot(a);
        auto b = make("B");
        // Not animated, so running the loop until idle completes the presentation before the trace
        // is cleared.
        a->presentViewController_animated_completion(b, false, nullptr);
        runUntilIdle();
        trace.clear();
        return {a, b};
    }
    // Writes into the same trace as the controllers, which places each completion among the
    // callbacks. It captures the fixture, so it must not run after the test has ended.
    ns::Block<void()> completion(const std::string& name) {
        return [this, name] { trace.push_back(name + " completion"); };
    }
};

TEST_F(ViewControllerTest, ViewLoadsLazilyOnce) {
    auto a = make("A");
    EXPECT_FALSE(a->isViewLoaded());
    auto view = a->view();
    // Asking again returns the same view, and the single viewDidLoad in the trace shows that it
    // was not built twice.
    EXPECT_EQ(a->view(), view);
    EXPECT_EQ(trace, std::vector<std::string>{"A viewDidLoad"});
    EXPECT_EQ(view->viewController(), a);
}

TEST_F(ViewControllerTest, PresentAndDismissRunAppearanceCallbacksInOrder) {
    auto a = make("A");
    showRoot(a);
    auto b = make("B");
    trace.clear();

    a->presentViewController_animated_completion(b, true, completion("present"));
    EXPECT_TRUE(b->isBeingPresented());
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    // Stops just short of the end: the "will" callbacks have run, but no "did" callback and no
    // completion. The remaining 0.01 below finishes the transition.
    advanceBy(ui::cTransitionDuration - 0.01);
    EXPECT_EQ(trace, (std::vector<std::string>{"B viewDidLoad", "A willDisappear", "B willAppear (being presented)"}));
    advanceBy(0.01);
    EXPECT_FALSE(b->isBeingPresented());

    b->dismissViewControllerAnimated_completion(false, completion("dismiss"));
    // The dismissal begins within the call itself, even without animation; only its end waits for
    // the next turn of the loop.
    EXPECT_TRUE(b->isBeingDismissed());
    runLoop().runOnce();  // not animated: the next turn finishes it
    // The trace was not cleared in between, so the list opens with the three lines checked above.
    // In both directions the presented controller gets its "did" callback before the presenter,
    // and the completion comes last.
    EXPECT_EQ(trace, (std::vector<std::string>{
                       "B viewDidLoad", "A willDisappear", "B willAppear (being presented)",
                       "B didAppear (being presented)", "A didDisappear", "present completion",
                       "B willDisappear (being dismissed)", "A willAppear", "B didDisappear (being dismissed)",
                       "A didAppear", "dismiss completion"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_FALSE(b->view()->window());
}

TEST_F(ViewControllerTest, SheetLeavesThePresenterOnScreen) {
    auto a = make("A");
    showRoot(a);
    auto sheet = make("S", ui::ModalPresentationStyle::PageSheet);
    trace.clear();
    a->presentViewController_animated_completion(sheet, false, nullptr);
    runUntilIdle();
    a->dismissViewControllerAnimated_completion(false, nullptr);  // asked of the presenter
    runUntilIdle();
    // No line from "A" may appear: a page sheet leaves its presenter visible, so the presenter's
    // appearance does not change either way.
    EXPECT_EQ(trace, (std::vector<std::string>{"S viewDidLoad", "S willAppear (being presented)", "S didAppear (being presented)",
                                             "S willDisappear (being dismissed)", "S didDisappear (being dismissed)"}));
    EXPECT_EQ(a->appearance(), ui::ViewController::Appearance::Appeared);
}

TEST_F(ViewControllerTest, PresentationRequestedWhileDismissingWaitsAndCompletionsRunOnceInOrder) {
    auto [a, b] = rootPresenting();
    auto c = make("C");

    b->dismissViewControllerAnimated_completion(true, completion("dismiss B"));
    a->presentViewController_animated_completion(c, true, completion("present C"));
    EXPECT_EQ(a->presentedViewController(), b) << "C waits while B is being dismissed";
    // One duration ends B's dismissal and starts the waiting presentation, whose own time begins
    // only then. That is why a second full duration follows.
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(a->presentedViewController(), c);
    EXPECT_TRUE(c->isBeingPresented());
    advanceBy(ui::cTransitionDuration);
    // Extra time with nothing pending, so a completion that ran a second time would show up in the
    // trace.
    advanceBy(5.0);
    EXPECT_EQ(trace, (std::vector<std::string>{
                       "B willDisappear (being dismissed)", "A willAppear", "B didDisappear (being dismissed)",
                       "A didAppear", "dismiss B completion", "C viewDidLoad", "A willDisappear",
                       "C willAppear (being presented)", "C didAppear (being presented)", "A didDisappear",
                       "present C completion"}));
}

TEST_F(ViewControllerTest, PresentingOnABusyPresenterLogsAndDoesNothing) {
    auto [a, b] = rootPresenting();
    auto c = make("C");
    // "A" is already presenting "B", so the request is dropped rather than queued: no callback and
    // no completion, even after the loop has run dry.
    a->presentViewController_animated_completion(c, false, completion("present C"));
    runUntilIdle();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(a->presentedViewController(), b);
    // Has to be an assertion that stops the test, since the next line indexes the first entry.
    ASSERT_EQ(log().lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(log().lines()[0].rfind("Warning: Attempt to present ", 0), 0u);
}

TEST_F(ViewControllerTest, DismissingWhatIsNotPresentedDoesNothing) {
    auto a = make("A");
    showRoot(a);
    bool called = false;
    // The completion is dropped along with the dismissal, so callers cannot count on it when
    // nothing is presented.
    a->dismissViewControllerAnimated_completion(true, [&] { called = true; });
    advanceBy(1.0);
    EXPECT_FALSE(called);
}

TEST_F(ViewControllerTest, ChildrenFollowTheirParentsAppearance) {
    auto parent = make("P");
    auto child = make("C");
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    // Ends the move into the parent before anything is on screen, and the later callbacks carry no
    // "(moving to parent)".
    child->didMoveToParentViewController(parent.get());
    // Asking for both views above loaded them, and this removes the viewDidLoad lines.
    trace.clear();
    showRoot(parent);
    // The parent comes first in each phase, and both get "will" before either gets "did".
    EXPECT_EQ(trace, (std::vector<std::string>{"P willAppear", "C willAppear", "P didAppear", "C didAppear"}));
    EXPECT_EQ(child->parentViewController(), parent);
    child->removeFromParentViewController();
    EXPECT_TRUE(parent->childViewControllers().empty());
}

class NavigationRecorder : public ui::NavigationControllerDelegate {
public:
    // Has no initial value, so it must be set before the delegate can be called.
    std::vector<std::string>* trace;
    // Identifies the controller by its title, so a test has to give titles to the controllers it
    // expects to see here.
    void navigationController_didShowViewController_animated(ui::NavigationController&, ui::ViewController& shown, bool) override {
        trace->push_back("didShow " + shown.title().UTF8String());
    }
};

TEST_F(ViewControllerTest, PushAndPopRunAppearanceCallbacksAndTellTheDelegate) {
    auto a = make("A");
    a->setTitle(u"A");
    auto b = make("B");
    b->setTitle(u"B");
    auto navigation = ui::NavigationController::initWithRootViewController(a);
    auto delegate = std::make_shared<NavigationRecorder>();
    delegate->trace = &trace;
    navigation->setDelegate(delegate);
    showRoot(navigation);
    trace.clear();

    navigation->pushViewController_animated(b, true);
    EXPECT_EQ(navigation->topViewController(), b);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(b->navigationController(), navigation);

    // The popped controller is returned at once, while its transition has yet to run.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), b);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr) << "nothing to pop at the root";
    advanceBy(1.0);

    // Only "B" carries a moving suffix, since "A" stays in the stack throughout. Here the
    // controller that leaves finishes before the one that arrives, and the delegate hears last.
    EXPECT_EQ(trace, (std::vector<std::string>{
                       "B viewDidLoad", "A willDisappear", "B willAppear (moving to parent)",
                       "A didDisappear", "B didAppear (moving to parent)", "didShow B",
                       "B willDisappear (moving from parent)", "A willAppear", "B didDisappear (moving from parent)",
                       "A didAppear", "didShow A"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_FALSE(b->isMovingFromParentViewController());
    EXPECT_FALSE(b->isMovingToParentViewController());
    // "A" is already in the stack, and pushing a controller a second time throws.
    EXPECT_THROW(navigation->pushViewController_animated(a, false), ns::Exception);
}

// A panel that pushes its first screen on the next turn, while its
// navigation controller is still being presented (animated), must see that
// screen appear when the presentation ends, as when it is a window's root,
// and its delegate told which screen shows.
TEST_F(ViewControllerTest, AScreenPushedWhileTheStackIsBeingPresentedAppearsWithIt) {
    auto a = make("A");
    showRoot(a);
    auto panel = make("P");
    auto b = make("B");
    b->setTitle(u"B");
    auto navigation = ui::NavigationController::initWithRootViewController(panel);
    auto delegate = std::make_shared<NavigationRecorder>();
    delegate->trace = &trace;
    navigation->setDelegate(delegate);
    a->presentViewController_animated_completion(navigation, true, nullptr);
    // One turn lets the presentation get under way, and the callbacks it has caused so far are
    // then cleared.
    runLoop().runOnce();
    trace.clear();
    navigation->pushViewController_animated(b, false);
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(navigation->topViewController(), b);
    EXPECT_EQ(b->appearance(), ui::ViewController::Appearance::Appeared);
    EXPECT_EQ(panel->appearance(), ui::ViewController::Appearance::Disappeared);
    // "P" gets no didAppear, having left the top before the presentation ended. The delegate is
    // told between B's two callbacks, unlike in the plain push above, where it hears after
    // didAppear.
    EXPECT_EQ(trace, (std::vector<std::string>{"B viewDidLoad", "P willDisappear", "P didDisappear", "B willAppear", "didShow B",
                                               "B didAppear"}));
}

TEST_F(ViewControllerTest, StoryboardBuildsRegisteredScenes) {
    // A static local registers the scene once per process, even if the test is repeated. The
    // Initial::Yes argument makes this the scene that instantiateInitialViewController builds.
    static const bool registered = ui::Storyboard::registerScene(
        u"Testing", u"Start", [] { return std::make_shared<ui::ViewController>(); }, ui::Storyboard::Initial::Yes);
    ASSERT_TRUE(registered);
    auto storyboard = ui::Storyboard::storyboardWithName(u"Testing");
    ASSERT_NE(storyboard, nullptr);
    auto start = storyboard->instantiateInitialViewController();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->storyboard(), storyboard);
    // The two kinds of miss differ: an unknown scene identifier throws, while an unknown
    // storyboard name gives null.
    EXPECT_THROW(storyboard->instantiateViewControllerWithIdentifier(u"Missing"), ns::Exception);
    EXPECT_EQ(ui::Storyboard::storyboardWithName(u"NoSuchStoryboard"), nullptr);
}

TEST_F(ViewControllerTest, NibBuildsTheViewOfItsOwner) {
    static const bool registered = ui::Nib::registerNib(u"TestingPanel", [](const ns::ObjectPtr& owner) {
        auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, 320, 44));
        // Element texts are localisation keys, translated by whoever loads the nib.
        view->setAccessibilityLabel(ns::String(u"VLN_Panel_Title"));
        // Turns the owner into something the test can read back: tag 1 shows that the controller
        // passed itself when its view was loaded.
        view->setTag(owner ? 1 : 0);
        return view;
    });
    ASSERT_TRUE(registered);
    auto controller = std::make_shared<ui::ViewController>(u"TestingPanel");
    EXPECT_EQ(controller->view()->accessibilityLabel(), ns::String(u"VLN_Panel_Title"));
    EXPECT_EQ(controller->view()->tag(), 1);
    auto unknown = std::make_shared<ui::ViewController>(u"NoSuchNib");
    EXPECT_EQ(unknown->view()->frame(), ui::Screen::mainScreen().bounds()) << "a plain view when the nib is missing";
}

}  // namespace
