/*
 * Shows alerts made by the NYXAlertView additions, taps their buttons through the test driver and
 * checks what reaches the completion block. Both tests use one recorder that joins the alert's
 * title and the button index, so an expectation also tells which alert answered. Buttons are
 * tapped by their position among the shown titles, and each tap settles before the result is read.
 */
#include "Dockra/UI/NYXAlertView+DXAdditions.hpp"
#include "Toolkit/Testing/AlertRecorder.hpp"

#include <gtest/gtest.h>

namespace {

using namespace NYXAlertView_DXAdditions;

class DXAlertsTests : public alerts_testing::AlertFixture {
protected:
    // Records "<alert title>:<index>" per completion call.
    NYXAlertCompletion recordTitlesInto(std::vector<std::string>& calls) {
        // The list is captured by reference, so it must outlive the alerts that hold this block.
        return [&calls](ns::Object& alert, ns::Integer index) {
            auto* view = dynamic_cast<NYXAlertView*>(&alert);
            // An object that is not a NYXAlertView, or has no title, is recorded as "?" and so
            // fails the comparison instead of crashing the test.
            calls.push_back((view && view->title() ? view->title()->UTF8String() : std::string("?")) + ":" + std::to_string(index));
        };
    }
};

TEST_F(DXAlertsTests, BusyAlertCompletesOnTheCancelTapButNotOnADismissalFromCode) {
    std::vector<std::string> calls;
    showBusyAlertWithTitle_message_andCompletion(u"Copying", u"a.txt", recordTitlesInto(calls));
    EXPECT_EQ(shownAlertButtons(), std::vector<ns::String>{u"Cancel"});
    ASSERT_TRUE(tapAlertButtonAndSettle(0));
    EXPECT_EQ(calls, std::vector<std::string>{"Copying:0"});

    calls.clear();
    auto alert = showBusyAlertWithTitle_message_andCompletion(u"Moving", u"b.txt", recordTitlesInto(calls));
    // This closes the alert without any button, so the block must stay silent even after pending
    // work has run.
    alert->dismissAnimated(false);
    runUntilIdle();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(driver().topAlert());
}

TEST_F(DXAlertsTests, CustomAlertAddsTheErrorButtonAndReportsThroughTheInformationAlert) {
    struct Case {
        const char* name;
        std::optional<ns::String> cancel;
        std::vector<ns::String> others;
        bool withError;
        std::vector<ns::String> buttons;
    };
    // A missing cancel title turns into OK. The other titles are expected padded with blanks to
    // ten characters: "Retry" gets five, "Skip" six.
    const Case cases[] = {
        {"retry and skip with error", ns::String(u"Stop"), {u"Retry", u"Skip"}, true,
         {u"Stop", u"Retry     ", u"Skip      ", u"Error Details"}},
        {"error button alone", std::nullopt, {}, true, {u"OK", u"Error Details"}},
        {"no error, no extra button", ns::String(u"Stop"), {u"Retry"}, false, {u"Stop", u"Retry     "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        auto error = c.withError ? ns::Error::errorWithDomain_code_message(u"Test", 5, u"Disk full") : nullptr;
        showCustomAlertWithTitle_andMessage_andCancelButton_andOtherButtons_andError_andCompletionCallback(
            u"Failed", u"Copy failed", c.cancel, c.others, error, recordTitlesInto(calls));
        EXPECT_EQ(shownAlertButtons(), c.buttons);
        // With an error the last button is Error Details, index 3 in the first case and 1 in the
        // second; without one it is Retry.
        ns::Integer last = static_cast<ns::Integer>(c.buttons.size()) - 1;
        ASSERT_TRUE(tapAlertButtonAndSettle(last));
        if (c.withError) {
            EXPECT_TRUE(calls.empty()) << "the information alert answers instead";
            auto info = driver().topAlert();
            ASSERT_TRUE(info);
            EXPECT_EQ(info->title, ns::String(u"Error Details"));
            EXPECT_EQ(info->message, ns::String(u"Disk full"));
            EXPECT_EQ(info->buttonTitles, std::vector<ns::String>{u"OK"});
            ASSERT_TRUE(tapAlertButtonAndSettle(0));
            EXPECT_EQ(calls, std::vector<std::string>{"Error Details:0"});
        } else {
            EXPECT_EQ(calls, std::vector<std::string>{"Failed:" + std::to_string(last)});
        }
        EXPECT_FALSE(driver().topAlert());
    }
}

}  // namespace
