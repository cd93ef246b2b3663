/*
 * Checks the lines written when a view controller's state and relations are logged. The shallow
 * form names each related controller on one line, and the deep form also expands related
 * controllers, indented further. Parent and child refer to each other, so the deep log has to
 * recognise a controller it has already logged. Each test clears the log before the call whose
 * lines it reads by position.
 */
#include "Platform/UI/PopoverPresentationController.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Toolkit/UIViewController+NYXAdditions_Logging.hpp"

#include <gtest/gtest.h>

namespace {

class ViewControllerLogTests : public ui::testing::UITest {};

TEST_F(ViewControllerLogTests, ShallowLogNamesRelationsAndDeepLogExpandsEachOnce) {
    auto root = std::make_shared<ui::ViewController>();
    auto child = std::make_shared<ui::ViewController>();
    root->addChildViewController(child);
    // Descriptions are taken from the objects, so the expected lines match these very instances.
    const std::string r = root->description().UTF8String(), c = child->description().UTF8String();

    UIViewController_NYXAdditions::logMe(root, u"root");
    const std::vector<std::string> shallow = {
        "root = " + r,
        "  isBeingDismissed = NO",
        "  isBeingPresented = NO",
        "  isModalInPopover = NO",
        "  isMovingFromParentViewController = NO",
        "  popoverPresentationController = (null)",
        "  childViewController 0 = " + c,
        "  presentedViewController = (null)",
        "  parentViewController = (null)",
        "  presentingViewController = (null)",
        "  Has a view = NO",
    };
    // The whole list is compared, so an added, missing or reordered line fails as well.
    EXPECT_EQ(log().lines(), shallow);

    log().clear();
    UIViewController_NYXAdditions::logMeDeep(child, u"child");
    auto lines = log().lines();
    // Guards the fixed indices below. The child has no children, so there is no child line and
    // presentedViewController moves up to index 6; the parent follows at 7, and its own state
    // starts at 8, two spaces deeper.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[6], "  presentedViewController = (null)");
    EXPECT_EQ(lines[7], "  parentViewController = " + r);
    EXPECT_EQ(lines[8], "    isBeingDismissed = NO");
    // The root's child is the controller already logged: one line, no expansion.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    childViewController 0 = " + c), lines.end());
    // After the parent's block the log returns to the child's own indentation and finishes its
    // remaining lines.
    EXPECT_EQ(lines.back(), "  Has a view = NO");
}

TEST_F(ViewControllerLogTests, PopoverStateIsLoggedForAControllerShownInAPopover) {
    auto root = std::make_shared<ui::ViewController>();
    showRoot(root);
    auto content = std::make_shared<ui::ViewController>();
    // The style comes first: in UIKit a controller has a popover presentation controller only when
    // its style is popover.
    content->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
    content->setModalInPopover(true);
    content->popoverPresentationController()->setSourceView(root->view());
    root->presentViewController_animated_completion(content, false, nullptr);
    // Lets the presentation finish, so that the relations are in place and anything it logs is
    // cleared before the call under test.
    runUntilIdle();
    log().clear();

    UIViewController_NYXAdditions::logMe(content, u"popover");
    auto lines = log().lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], "  isModalInPopover = YES");
    EXPECT_EQ(lines[5], "  popoverPresentationController = " +
                            content->popoverPresentationController()->description().UTF8String());
    // The comparison above would accept whatever description() returns; this one fixes the class
    // name it must begin with.
    EXPECT_EQ(lines[5].rfind("  popoverPresentationController = <UIPopoverPresentationController: ", 0), 0u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  presentingViewController = " + root->description().UTF8String()),
              lines.end());
}

}  // namespace
