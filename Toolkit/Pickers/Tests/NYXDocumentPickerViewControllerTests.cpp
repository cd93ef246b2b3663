/*
 * Drives the document picker along the fixture's clock and checks how it reacts to the file
 * provider's fence time-out message in the log. Each test presents the picker from a root
 * controller, logs the message at a chosen moment and then counts what the delegate heard. The
 * moment decides the outcome: a message from before the view loaded, or after the rescue timer has
 * stopped, must change nothing.
 */
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Testing/UITest.hpp"
#include "Toolkit/Pickers/NYXDocumentPickerViewController.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Compared with whole log lines in rescueLines, so a single differing character makes the count 0.
const char* const kRescueLine =
    "Warning: UIDocumentPickerViewController was interrupted. In order to prevent black screen issue, the "
    "ViewController will be dismissed manually.";

class CountingPickerDelegate : public svc::DocumentPickerDelegate {
public:
    void documentPicker_didPickDocumentsAtURLs(svc::DocumentPickerViewController&, const std::vector<ns::URLPtr>&) override {
        ++picks;
    }
    void documentPickerWasCancelled(svc::DocumentPickerViewController&) override { ++cancellations; }
    int picks = 0;
    int cancellations = 0;
};

class NYXDocumentPickerViewControllerTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
        picker = std::make_shared<NYXDocumentPickerViewController>(std::vector<ns::String>{u"public.item"},
                                                                   svc::DocumentPickerMode::Open);
        picker->setDelegate(delegate);
    }
    // What the file provider writes to the log when it gives up.
    static void logFenceTimeout() {
        // The time-out text sits in the middle of a longer line, so the picker has to find it as a
        // part of the message.
        ns::Log(u"[FileProvider] Error: %@ after 5 seconds", ns::String(cNYXDocumentPickerFenceTimeoutMessage));
    }
    long rescueLines() {
        auto lines = log().lines();
        return std::count(lines.begin(), lines.end(), std::string(kRescueLine));
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<NYXDocumentPickerViewController> picker;
    // Created with the fixture object, so it exists before SetUp hands it to the picker.
    std::shared_ptr<CountingPickerDelegate> delegate = std::make_shared<CountingPickerDelegate>();
};

TEST_F(NYXDocumentPickerViewControllerTests, TimeOutLoggedBeforeTheViewLoadedIsIgnored) {
    logFenceTimeout();
    // Puts the record clearly earlier than the load date, which the picker takes when it is
    // presented.
    advanceBy(0.5);
    root->presentViewController_animated_completion(picker, true, nullptr);
    advanceBy(10.0);
    EXPECT_EQ(delegate->cancellations, 0);
    EXPECT_EQ(root->presentedViewController(), picker);
    // A stopped timer would also leave the picker alone, so this shows that it was still watching
    // after ten seconds.
    EXPECT_TRUE(picker->pRescueTimer && picker->pRescueTimer->isValid());
}

TEST_F(NYXDocumentPickerViewControllerTests, TimeOutLoggedAfterTheViewLoadedRescuesAtTheNextTickOnce) {
    root->presentViewController_animated_completion(picker, true, nullptr);
    ASSERT_TRUE(picker->pViewDidLoadDate.has_value());
    advanceBy(2.5);  // two quiet ticks
    logFenceTimeout();
    // 2.5 + 0.49 is 2.99 seconds after presenting, just short of the tick that the next 0.01
    // brings at 3.0.
    advanceBy(0.49);
    EXPECT_EQ(delegate->cancellations, 0) << "the log is read on the timer's tick";

    advanceBy(0.01);
    EXPECT_EQ(delegate->cancellations, 1);
    EXPECT_EQ(rescueLines(), 1);
    EXPECT_FALSE(picker->pRescueTimer->isValid());
    // The delegate hears of the cancellation on the tick itself, but the root lets go of the
    // picker only once the transition has run.
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "dismissed itself";

    logFenceTimeout();
    advanceBy(5.0);
    EXPECT_EQ(delegate->cancellations, 1);
    EXPECT_EQ(rescueLines(), 1);
}

TEST_F(NYXDocumentPickerViewControllerTests, TimerStopsWhenThePickerDisappears) {
    root->presentViewController_animated_completion(picker, true, nullptr);
    advanceBy(ui::cTransitionDuration);
    // The timer has to be invalid before the dismissal transition runs, so that no tick can fall
    // into it.
    ASSERT_TRUE(picker->cancel());
    EXPECT_FALSE(picker->pRescueTimer->isValid());
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(delegate->cancellations, 1);

    logFenceTimeout();
    advanceBy(3.0);
    // The one cancellation is that of cancel() above; the absent rescue line confirms that the
    // timer added none.
    EXPECT_EQ(delegate->cancellations, 1);
    EXPECT_EQ(rescueLines(), 0);
}

}  // namespace
