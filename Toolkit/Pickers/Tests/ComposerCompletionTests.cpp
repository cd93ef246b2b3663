/*
 * Drives the mail composer, message composer and image picker through a full round: present on a
 * shared root, let the transition finish, report an outcome, let the dismissal finish. The
 * completions write what they receive into local variables, which are checked before and after the
 * dismissal. Time moves only when a test advances it, so the gap between the report and the call
 * can be observed. The order matters: the checks for an empty call list have to stand before the
 * clock moves on.
 */
#include "Platform/UI/Testing/UITest.hpp"
#include "Toolkit/Pickers/NYXImagePickerController.hpp"
#include "Toolkit/Pickers/NYXMailComposeViewController.hpp"
#include "Toolkit/Pickers/NYXMessageComposeViewController.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the tests a plain root controller that is on screen, because the composers need a
// presenter whose presentedViewController can be asked about.
class ComposerCompletionTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
    }
    // Time for the presentation or dismissal to finish, whatever its animation flag.
    void finishTransition() { advanceBy(ui::cTransitionDuration); }

    std::shared_ptr<ui::ViewController> root;
};

// One completion call as the caller saw it.
template <class Result>
struct Completed {
    // Held as an untyped address because it is compared for identity alone, which lets one
    // template serve both composers.
    const void* sender;
    Result result;
    bool stillPresented;  // whether the presenter still held the composer at the call
};

TEST_F(ComposerCompletionTests, MailComposerLogsItsResultAndCompletesOnceAfterItHasGone) {
    // The name goes into the failure trace, and the line is the exact log text expected, line
    // break included.
    struct Case {
        const char* name;
        svc::MailComposeResult result;
        bool animated;
        bool withError;
        const char* line;
    };
    const Case cases[] = {
        {"cancelled", svc::MFMailComposeResultCancelled, true, false,
         "E-mail result: The user cancelled the operation. No email message was queued.\n"},
        {"saved", svc::MFMailComposeResultSaved, false, false,
         "E-mail result: The email message was saved in the user’s Drafts folder.\n"},
        {"sent", svc::MFMailComposeResultSent, true, false,
         "E-mail result: The email message was queued in the user’s outbox. It is ready to send the next time the "
         "user connects to email.\n"},
        {"failed, with the error", svc::MFMailComposeResultFailed, true, true,
         "E-mail result: The email message was not saved or queued, possibly due to an error.\n"},
        {"a code the platform may add later", static_cast<svc::MailComposeResult>(7), false, false,
         "E-mail result: Unknown result - email not sent.\n"},
    };
    // The cases share one root, so a composer that failed to go away would also disturb the case
    // after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is compared as a whole further down, so lines left by the previous case must go
        // first.
        log().clear();
        auto composer = std::make_shared<NYXMailComposeViewController>();
        composer->setSubject(u"Notes");
        std::vector<Completed<svc::MailComposeResult>> calls;
        ns::ErrorPtr received;
        composer->presentOnViewController_animated_withCompletion(
            root, c.animated, [&](NYXMailComposeViewController& sender, svc::MailComposeResult result, const ns::ErrorPtr& error) {
                // Asks the root at the moment of the call. Checking after the call could not tell
                // a completion that ran too early from one that ran on time.
                calls.push_back({&sender, result, root->presentedViewController() != nullptr});
                received = error;
            });
        // The presentation has to be over before a result is reported, so that the later advance
        // measures the dismissal alone.
        finishTransition();
        ASSERT_EQ(root->presentedViewController(), composer);
        EXPECT_EQ(composer->mailComposeDelegate().get(), composer.get()) << "its own delegate while up";

        // Just the failed case carries an error. The others check that a null error arrives as
        // null.
        auto error = c.withError ? ns::Error::errorWithDomain_code_message(u"MFMailComposeErrorDomain", 1, u"No connection")
                                 : nullptr;
        // Reports through the platform composer rather than calling the delegate method directly,
        // so this also proves that the delegate link works.
        ASSERT_TRUE(composer->finishWithResult_error(c.result, error));
        // The line is there before any time has passed, while the completion is still waiting.
        EXPECT_EQ(log().lines(), std::vector<std::string>{c.line});
        EXPECT_TRUE(calls.empty()) << "the completion waits for the dismissal";
        finishTransition();

        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].sender, composer.get());
        EXPECT_EQ(calls[0].result, c.result);
        EXPECT_FALSE(calls[0].stillPresented);
        EXPECT_EQ(received, error);
        // The completion is released after its call, and with it the references to this loop's
        // local variables.
        EXPECT_FALSE(composer->pCompletion);
        EXPECT_EQ(composer->mailComposeDelegate(), nullptr);
        // The flag keeps the value passed when presenting, true or false by case, even after the
        // composer has gone.
        EXPECT_EQ(composer->pAnimate, c.animated);
        EXPECT_EQ(composer->pSubject, ns::String(u"Notes"));
        EXPECT_EQ(composer->composition().subject, ns::String(u"Notes")) << "the subject reaches the platform composer";
    }
}

TEST_F(ComposerCompletionTests, MessageComposerLogsItsResultAndCompletesOnceAfterItHasGone) {
    struct Case {
        const char* name;
        svc::MessageComposeResult result;
        const char* line;
    };
    const Case cases[] = {
        {"cancelled", svc::MessageComposeResultCancelled,
         "Message result: The user cancelled the operation. No message was queued.\n"},
        {"sent", svc::MessageComposeResultSent, "Message result: The message was sent.\n"},
        {"failed", svc::MessageComposeResultFailed, "Message result: The message was not sent, possibly due to an error.\n"},
        {"a code the platform may add later", static_cast<svc::MessageComposeResult>(9),
         "Message result: Unknown result - message not sent.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log().clear();
        auto composer = std::make_shared<NYXMessageComposeViewController>();
        composer->setSubject(u"Chapter 2");
        std::vector<Completed<svc::MessageComposeResult>> calls;
        composer->presentOnViewController_animated_withCompletion(
            root, true, [&](NYXMessageComposeViewController& sender, svc::MessageComposeResult result) {
                calls.push_back({&sender, result, root->presentedViewController() != nullptr});
            });
        finishTransition();

        // A second report of the same outcome (the delegate told twice) must not call again.
        composer->messageComposeViewController_didFinishWithResult(*composer, c.result);
        // Both reports arrive before the clock moves, so the second one meets a dismissal that is
        // still under way.
        composer->messageComposeViewController_didFinishWithResult(*composer, c.result);
        EXPECT_TRUE(calls.empty());
        // Two durations instead of one, so that a second dismissal or a late second call would
        // have time to show up in the counts below.
        advanceBy(2 * ui::cTransitionDuration);

        // Two reports give two log lines but one call: logging happens per report, completing once
        // per presentation.
        EXPECT_EQ(log().lines(), (std::vector<std::string>{c.line, c.line}));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].sender, composer.get());
        EXPECT_EQ(calls[0].result, c.result);
        EXPECT_FALSE(calls[0].stillPresented);
        EXPECT_EQ(composer->messageComposeDelegate(), nullptr);
        EXPECT_EQ(composer->pSubject, ns::String(u"Chapter 2"));
    }
}

TEST_F(ComposerCompletionTests, ImagePickerCompletesAfterItHasGoneWithTheInformationOrNilWhenCancelled) {
    // Two entries of made-up media information; the picked case must get both back unchanged.
    const ns::Dictionary picked{{svc::UIImagePickerControllerMediaType, ns::Id(ns::String(u"public.image"))},
                                {svc::UIImagePickerControllerImageURL, ns::Id(ns::String(u"file:///tmp/cover.png"))}};
    struct Case {
        const char* name;
        bool cancel;
    };
    const Case cases[] = {{"picked", false}, {"cancelled", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = std::make_shared<NYXImagePickerController>();
        std::vector<std::optional<ns::Dictionary>> calls;
        // Starts as true so that the check below passes only if the completion itself has set it
        // to false.
        bool presentedAtCall = true;
        picker->presentOnViewController_animated_withCompletion(
            root, false, [&](NYXImagePickerController&, const std::optional<ns::Dictionary>& info) {
                calls.push_back(info);
                presentedAtCall = root->presentedViewController() != nullptr;
            });
        finishTransition();
        // Both branches go through the picker's own actions, and the assertion stops the test if
        // the action was not accepted.
        ASSERT_TRUE(c.cancel ? picker->cancel() : picker->pickMediaWithInfo(picked));
        EXPECT_TRUE(calls.empty());
        finishTransition();

        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(presentedAtCall);
        // A cancel must give no value at all; an empty dictionary would fail here.
        if (c.cancel) {
            EXPECT_FALSE(calls[0].has_value());
        } else {
            ASSERT_TRUE(calls[0].has_value());
            EXPECT_TRUE(calls[0]->isEqualToDictionary(picked));
        }
        // Holds for both outcomes: the picker is no longer its own delegate once it has completed.
        EXPECT_EQ(picker->delegate(), nullptr);
    }
}

}  // namespace
