// The message composer, headless: it records what the app puts into the
// message, and the user (a test or the host) finishes it with cancel, send or
// a failure. The delegate hears the result and is the one to dismiss the composer.
#pragma once

#include "Platform/Services/Composition.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>

namespace svc {

// Not a closed set: callers must expect other values too.
enum MessageComposeResult : ns::Integer {
    MessageComposeResultCancelled = 0,
    MessageComposeResultSent = 1,
    MessageComposeResultFailed = 2,
};

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewController_didFinishWithResult(MessageComposeViewController& controller,
                                                                  MessageComposeResult result) = 0;
};

class MessageComposeViewController : public ui::ViewController {
public:
    std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return delegate_.lock(); }
    void setMessageComposeDelegate(const std::shared_ptr<MessageComposeViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    virtual void setSubject(const ns::String& subject) { composition_.subject = subject; }
    void setRecipients(const std::vector<ns::String>& recipients) { composition_.toRecipients = recipients; }
    void setBody(const ns::String& body) { composition_.body = body; }
    void addAttachmentData_typeIdentifier_filename(const ns::Data& data, const ns::String& typeIdentifier,
                                                   const ns::String& fileName) {
        composition_.attachments.push_back({data, typeIdentifier, fileName});
    }
    const Composition& composition() const { return composition_; }

    // The user's answer. False, and nothing happens, unless the composer is
    // on screen (presented and not being dismissed).
    bool finishWithResult(MessageComposeResult result);

    ns::String className() const override { return u"MFMessageComposeViewController"; }

private:
    std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
    Composition composition_;
};

}  // namespace svc
