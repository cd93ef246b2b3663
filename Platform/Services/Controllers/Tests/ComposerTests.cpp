/*
 * Checks the mail and message composers from both sides: what the app puts in is read back through
 * composition(), and the user's answer is given with the finish methods. One delegate serves both
 * composers and gathers their results in a single list, so a test can check the order across the
 * two. Reading back needs no presentation, but an answer is accepted only from a composer on
 * screen. For that the fixture shows a root controller, and the test runs pending work after
 * presenting.
 */
#include "Platform/Services/Controllers/MailComposeViewController.hpp"
#include "Platform/Services/Controllers/MessageComposeViewController.hpp"
#include "Platform/UI/Testing/UITest.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stores the results of both composers as plain integers, so that the two result types fit in one
// list in the order they arrive.
class RecordingComposeDelegate : public svc::MailComposeViewControllerDelegate,
                                 public svc::MessageComposeViewControllerDelegate {
public:
    void mailComposeController_didFinishWithResult_error(svc::MailComposeViewController&, svc::MailComposeResult result,
                                                         const ns::ErrorPtr& error) override {
        results.push_back(result);
        errors.push_back(error);
    }
    void messageComposeViewController_didFinishWithResult(svc::MessageComposeViewController&,
                                                          svc::MessageComposeResult result) override {
        results.push_back(result);
    }
    std::vector<ns::Integer> results;
    // Filled by the mail callback alone, since the message callback carries no error. It can
    // therefore be shorter than results.
    std::vector<ns::ErrorPtr> errors;
};

class ComposerTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        // The base fixture is set up first, because showRoot belongs to it and the root must be
        // showing before a composer is presented from it.
        UITest::SetUp();
        root = std::make_shared<ui::ViewController>();
        showRoot(root);
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingComposeDelegate> delegate = std::make_shared<RecordingComposeDelegate>();
};

TEST_F(ComposerTests, MailComposerRecordsWhatTheAppPutsIn) {
    // The composer is never presented here, so it can live on the stack; the answering test needs
    // shared ones to hand to the root.
    svc::MailComposeViewController composer;
    composer.setToRecipients({u"ann@example.org"});
    composer.setCcRecipients({u"bob@example.org"});
    composer.setBccRecipients({u"eve@example.org"});
    composer.setSubject(u"Chapter 1");
    composer.setMessageBody_isHTML(u"<p>Draft</p>", true);
    composer.addAttachmentData_mimeType_fileName(ns::Data(std::vector<std::uint8_t>{1, 2, 3}), u"application/pdf",
                                                 u"Chapter 1.pdf");

    const auto& c = composer.composition();
    EXPECT_EQ(c.toRecipients, std::vector<ns::String>{u"ann@example.org"});
    EXPECT_EQ(c.ccRecipients, std::vector<ns::String>{u"bob@example.org"});
    EXPECT_EQ(c.bccRecipients, std::vector<ns::String>{u"eve@example.org"});
    EXPECT_EQ(c.subject, ns::String(u"Chapter 1"));
    EXPECT_EQ(c.body, ns::String(u"<p>Draft</p>"));
    EXPECT_TRUE(c.bodyIsHTML);
    ASSERT_EQ(c.attachments.size(), 1u);
    EXPECT_EQ(c.attachments[0].data.length(), 3);
    EXPECT_EQ(c.attachments[0].type, ns::String(u"application/pdf"));
    EXPECT_EQ(c.attachments[0].fileName, ns::String(u"Chapter 1.pdf"));
}

TEST_F(ComposerTests, MessageComposerRecordsWhatTheAppPutsIn) {
    svc::MessageComposeViewController composer;
    composer.setRecipients({u"+15550100"});
    composer.setSubject(u"Notes");
    composer.setBody(u"See attached");
    // Empty data still counts as an attachment: the size check below expects one entry, with its
    // type kept.
    composer.addAttachmentData_typeIdentifier_filename(ns::Data(), u"public.plain-text", u"Notes.txt");
    const auto& c = composer.composition();
    // A message's recipients are read from toRecipients, the same field that holds the To line of
    // a mail.
    EXPECT_EQ(c.toRecipients, std::vector<ns::String>{u"+15550100"});
    EXPECT_EQ(c.subject, ns::String(u"Notes"));
    EXPECT_EQ(c.body, ns::String(u"See attached"));
    ASSERT_EQ(c.attachments.size(), 1u);
    EXPECT_EQ(c.attachments[0].type, ns::String(u"public.plain-text"));
}

TEST_F(ComposerTests, UserAnswersOnlyWhileOnScreenAndTheComposerLeavesDismissalToTheDelegate) {
    auto mail = std::make_shared<svc::MailComposeViewController>();
    mail->setMailComposeDelegate(delegate);
    auto message = std::make_shared<svc::MessageComposeViewController>();
    message->setMessageComposeDelegate(delegate);
    // This refused answer must also leave the delegate untouched; the comparison of results at the
    // end would show an extra entry.
    EXPECT_FALSE(mail->finishWithResult_error(svc::MFMailComposeResultSent)) << "not presented";

    auto error = ns::Error::errorWithDomain_code_message(u"MFMailComposeErrorDomain", 1, u"No connection");
    root->presentViewController_animated_completion(mail, false, nullptr);
    runUntilIdle();
    ASSERT_TRUE(mail->finishWithResult_error(svc::MFMailComposeResultFailed, error));
    runUntilIdle();
    // The recording delegate dismisses nothing, so the mail composer is still presented after its
    // answer, and the test has to take it down itself.
    EXPECT_EQ(root->presentedViewController(), mail) << "still up until the delegate dismisses it";
    mail->dismissViewControllerAnimated_completion(true, nullptr);
    // The dismissal has begun but has not been run to its end, which is the moment this refusal is
    // about.
    EXPECT_FALSE(mail->finishWithResult_error(svc::MFMailComposeResultSent)) << "being dismissed";
    // The root must be free again before it presents the message composer, so the test waits for
    // the mail composer to go, up to a limit of 1.0.
    runUntil([&] { return !root->presentedViewController(); }, 1.0);

    root->presentViewController_animated_completion(message, false, nullptr);
    runUntilIdle();
    ASSERT_TRUE(message->finishWithResult(svc::MessageComposeResultSent));

    // Three answers were offered to the mail composer and one to the message composer, yet only
    // two results arrive: the two refused ones left no trace.
    EXPECT_EQ(delegate->results, (std::vector<ns::Integer>{svc::MFMailComposeResultFailed, svc::MessageComposeResultSent}));
    // The one error is the very pointer given to the mail composer.
    EXPECT_EQ(delegate->errors, std::vector<ns::ErrorPtr>{error});
}

}  // namespace
