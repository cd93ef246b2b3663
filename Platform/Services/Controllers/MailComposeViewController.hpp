// The mail composer, headless: it records what the app puts into the message,
// and the user (a test or the host) finishes it with cancel, save, send or a
// failure. The delegate hears the result and is the one to dismiss the composer.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Services/Composition.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>

namespace svc {

// Not a closed set: callers must expect other values too.
enum MailComposeResult : ns::Integer {
    MFMailComposeResultCancelled = 0,
    MFMailComposeResultSaved = 1,
    MFMailComposeResultSent = 2,
    MFMailComposeResultFailed = 3,
};

class MailComposeViewController;

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeController_didFinishWithResult_error(MailComposeViewController& controller,
                                                                 MailComposeResult result, const ns::ErrorPtr& error) = 0;
};

class MailComposeViewController : public ui::ViewController {
public:
    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }
    void setMailComposeDelegate(const std::shared_ptr<MailComposeViewControllerDelegate>& delegate) { delegate_ = delegate; }

    virtual void setSubject(const ns::String& subject) { composition_.subject = subject; }
    void setToRecipients(const std::vector<ns::String>& recipients) { composition_.toRecipients = recipients; }
    void setCcRecipients(const std::vector<ns::String>& recipients) { composition_.ccRecipients = recipients; }
    void setBccRecipients(const std::vector<ns::String>& recipients) { composition_.bccRecipients = recipients; }
    void setMessageBody_isHTML(const ns::String& body, bool isHTML);
    void addAttachmentData_mimeType_fileName(const ns::Data& data, const ns::String& mimeType, const ns::String& fileName);
    const Composition& composition() const { return composition_; }

    // The user's answer. False, and nothing happens, unless the composer is
    // on screen (presented and not being dismissed).
    bool finishWithResult_error(MailComposeResult result, const ns::ErrorPtr& error = nullptr);

    ns::String className() const override { return u"MFMailComposeViewController"; }

private:
    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    Composition composition_;
};

}  // namespace svc
