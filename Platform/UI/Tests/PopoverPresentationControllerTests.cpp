/*
 * Checks the life of a popover: when a view controller has a popover controller, when the delegate
 * is told, and how the popover closes. The fixture presents `content` from `root` with a recording
 * delegate attached, and the tests compare the recorded strings in order. A tap outside passes
 * through the delegate's should-dismiss question and ends in did-dismiss, while a dismissal made
 * in code reaches neither. The tests move the clock themselves, so transitions have run before the
 * result is read.
 */
#include "Platform/UI/PopoverPresentationController.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/View.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the calls in arrival order, so a test can check both which calls came and their sequence.
// `allowDismissal` is the answer to the next question and may change while the popover is open.
class RecordingPresentationDelegate : public ui::PopoverPresentationControllerDelegate {
public:
    std::vector<std::string> calls;
    bool allowDismissal = true;
    void prepareForPopoverPresentation(ui::PopoverPresentationController& popover) override {
        // The string tells whether the presenting controller was known at the time of the call.
        // The tests expect the plain form: the delegate prepares before the link to the presenter
        // is there.
        calls.push_back(popover.presentingViewController() ? "prepare (presenting)" : "prepare");
    }
    bool popoverPresentationControllerShouldDismissPopover(ui::PopoverPresentationController&) override {
        calls.push_back("should dismiss");
        return allowDismissal;
    }
    void popoverPresentationControllerDidDismissPopover(ui::PopoverPresentationController&) override {
        calls.push_back("did dismiss");
    }
};

class PopoverPresentationControllerTests : public ui::testing::UITest {
protected:
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::ViewController> content = std::make_shared<ui::ViewController>();
    std::shared_ptr<RecordingPresentationDelegate> delegate = std::make_shared<RecordingPresentationDelegate>();

    // The content shown in a popover from a bar item of the root, settled.
    std::shared_ptr<ui::PopoverPresentationController> presentPopover() {
        showRoot(root);
        // Order matters: the style must be Popover before the popover controller is asked for, as
        // it is null until then, and the delegate must be in place before presenting or the
        // prepare call goes unrecorded.
        content->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
        auto popover = content->popoverPresentationController();
        popover->setBarButtonItem(ui::BarButtonItem::initWithTitle_style_target_action(
            u"Share", ui::BarButtonItemStyle::Plain, nullptr, std::nullopt));
        popover->setDelegate(delegate);
        root->presentViewController_animated_completion(content, false, nullptr);
        runUntilIdle();
        return popover;
    }
};

TEST_F(PopoverPresentationControllerTests, ExistsOnlyForThePopoverStyleAndIsKept) {
    EXPECT_EQ(content->popoverPresentationController(), nullptr);
    content->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
    auto popover = content->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    // Asking again gives the same object, so settings made on it before the presentation are not
    // lost.
    EXPECT_EQ(content->popoverPresentationController(), popover);
    EXPECT_EQ(popover->presentedViewController(), content);
    EXPECT_EQ(popover->presentingViewController(), nullptr);
    EXPECT_EQ(popover->permittedArrowDirections(), unsigned(ui::PopoverArrowDirectionAny));
    EXPECT_EQ(popover->sourceView(), nullptr);
    EXPECT_EQ(popover->barButtonItem(), nullptr);

    auto source = ui::View::viewWithFrame(ui::MakeRect(0, 0, 44, 44));
    popover->setSourceView(source);
    popover->setSourceRect(source->bounds());
    popover->setPermittedArrowDirections(ui::PopoverArrowDirectionUp | ui::PopoverArrowDirectionDown);
    EXPECT_EQ(popover->sourceView(), source);
    // The arrow directions are bit flags: up and down together make 3.
    EXPECT_EQ(popover->permittedArrowDirections(), 3u);
    // The test holds the last strong reference, so the reset destroys the view and the popover
    // must then answer null.
    source.reset();
    EXPECT_EQ(popover->sourceView(), nullptr) << "the source view is not kept alive by the popover";

    // The local `popover` still holds the old controller; what ends is the content's own answer.
    content->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(content->popoverPresentationController(), nullptr);
}

TEST_F(PopoverPresentationControllerTests, DelegateIsAskedToPrepareBeforeThePopoverShows) {
    auto popover = presentPopover();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"prepare"});
    EXPECT_EQ(popover->presentingViewController(), root);
}

TEST_F(PopoverPresentationControllerTests, TapOutsideClosesUnlessModalOrRefused) {
    struct Case {
        const char* name;
        bool modal;
        bool allow;
        bool closes;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"closes", false, true, true, {"should dismiss", "did dismiss"}},
        {"modal in popover", true, true, false, {}},
        {"delegate refuses", false, false, false, {"should dismiss"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh objects for each case: two of the three leave their popover open, and a shared
        // delegate would carry its answer over.
        root = std::make_shared<ui::ViewController>();
        content = std::make_shared<ui::ViewController>();
        delegate = std::make_shared<RecordingPresentationDelegate>();
        auto popover = presentPopover();
        content->setModalInPopover(c.modal);
        delegate->allowDismissal = c.allow;
        // Drops the prepare call of the presentation, which leaves just what the tap causes. Modal
        // content stops the tap before the delegate is asked, so its list stays empty.
        delegate->calls.clear();

        EXPECT_EQ(popover->performTapOutside(), c.closes);
        advanceBy(ui::cTransitionDuration);
        EXPECT_EQ(root->presentedViewController(), c.closes ? nullptr : content);
        EXPECT_EQ(delegate->calls, c.calls);
        if (c.closes) {
            EXPECT_FALSE(popover->performTapOutside()) << "a closed popover has no outside to tap";
        }
    }
}

TEST_F(PopoverPresentationControllerTests, DismissalInCodeDoesNotTellTheDelegate) {
    presentPopover();
    // Without the clear, the prepare call would make the final emptiness check fail.
    delegate->calls.clear();
    root->dismissViewControllerAnimated_completion(false, nullptr);
    runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
