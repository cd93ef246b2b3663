// The composers' step verb.
#include "Platform/Services/Controllers/ComposerSteps.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Services/Controllers/MailComposeViewController.hpp"
#include "Platform/Services/Controllers/MessageComposeViewController.hpp"
#include "Platform/Services/Controllers/SocialComposeSheet.hpp"
#include "Platform/Services/MailOutbox.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/Window.hpp"

#include <array>

namespace svc::testing {

namespace {

using Answer = std::optional<ns::String>;

enum class ComposerAnswer { Sent, Saved, Cancelled, Failed };

// Returns nullopt for any other word, which is how the verb's check refuses it.
std::optional<ComposerAnswer> answerNamed(const ns::String& name) {
    static const std::array<std::pair<const char16_t*, ComposerAnswer>, 4> names = {{
        {u"sent", ComposerAnswer::Sent},
        {u"saved", ComposerAnswer::Saved},
        {u"cancelled", ComposerAnswer::Cancelled},
        {u"failed", ComposerAnswer::Failed},
    }};
    for (const auto& [text, answer] : names)
        if (name == ns::String(text)) return answer;
    return std::nullopt;
}

// How long a composer may take to come up (its presentation is animated).
constexpr double cPresentationWait = 3.0;

// The controller on top of what the key window presents, or nil.
ui::ViewControllerPtr topPresented() {
    // Only the very top of the chain counts: with another controller presented over a composer,
    // the step finds no composer.
    auto window = ui::Application::sharedApplication().keyWindow();
    ui::ViewControllerPtr top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

// Writes the outbox file first and answers the composer second. If the write fails, the composer
// has heard nothing and stays open, so a later step can still answer it.
Answer finishMail(MailComposeViewController& composer, ComposerAnswer answer, const std::function<void(const std::string&)>& print) {
    // Starting from cancelled lets that case fall out of the switch without an assignment.
    MailComposeResult result = MFMailComposeResultCancelled;
    switch (answer) {
    case ComposerAnswer::Sent: result = MFMailComposeResultSent; break;
    case ComposerAnswer::Saved: result = MFMailComposeResultSaved; break;
    case ComposerAnswer::Failed: result = MFMailComposeResultFailed; break;
    case ComposerAnswer::Cancelled: break;
    }
    std::optional<ns::String> written;
    // Cancelled and failed leave no file, so `written` stays empty and no path is printed.
    if (result == MFMailComposeResultSent || result == MFMailComposeResultSaved) {
        ns::ErrorPtr error;
        written = MailOutbox::writeMail(composer.composition(), result == MFMailComposeResultSent ? MailOutbox::Sent : MailOutbox::Saved, &error);
        if (!written) return ns::stringWithFormat("the outbox did not take the mail: %@", error->localizedDescription());
    }
    if (!composer.finishWithResult_error(result)) return ns::String(u"the mail composer takes no answer now");
    // Printed only once the composer has accepted the answer; an empty `print` is allowed and
    // skips the line.
    if (written && print) print("outbox: " + written->UTF8String());
    return std::nullopt;
}

// Follows the same order as finishMail(): outbox, then composer, then the printed path.
Answer finishMessage(MessageComposeViewController& composer, ComposerAnswer answer, const std::function<void(const std::string&)>& print) {
    MessageComposeResult result = MessageComposeResultCancelled;
    switch (answer) {
    case ComposerAnswer::Sent: result = MessageComposeResultSent; break;
    case ComposerAnswer::Failed: result = MessageComposeResultFailed; break;
    // Returns before the outbox and the composer are touched, so the message can still be sent,
    // cancelled or failed.
    case ComposerAnswer::Saved: return ns::String(u"a message cannot be saved: sent, cancelled or failed");
    case ComposerAnswer::Cancelled: break;
    }
    std::optional<ns::String> written;
    if (result == MessageComposeResultSent) {
        ns::ErrorPtr error;
        written = MailOutbox::writeMessage(composer.composition(), &error);
        if (!written) return ns::stringWithFormat("the outbox did not take the message: %@", error->localizedDescription());
    }
    if (!composer.finishWithResult(result)) return ns::String(u"the message composer takes no answer now");
    if (written && print) print("outbox: " + written->UTF8String());
    return std::nullopt;
}

// A post has no outbox file, so nothing is written or printed; an answer other than sent or
// cancelled is refused before the sheet hears anything.
Answer finishPost(SocialComposeSheet& sheet, ComposerAnswer answer) {
    if (answer != ComposerAnswer::Sent && answer != ComposerAnswer::Cancelled)
        return ns::String(u"a post can only be sent or cancelled");
    if (!sheet.finishWithResult(answer == ComposerAnswer::Sent ? SocialComposeResult::Done : SocialComposeResult::Cancelled))
        return ns::String(u"the post sheet takes no answer now");
    return std::nullopt;
}

}  // namespace

void registerComposerStepVerbs(std::function<void(const std::string&)> print) {
    ui::testing::StepVerb verb;
    verb.check = [](const ns::String& argument) -> Answer {
        if (!answerNamed(argument)) return ns::String(u"composer needs sent, saved, cancelled or failed");
        return std::nullopt;
    };
    // `print` is captured by copy because the verb outlives this call; whatever it refers to must
    // live as long as the verb stays registered.
    verb.run = [print](ui::testing::StepSession&, const ns::String& argument) -> Answer {
        // Dereferenced without a test, so this relies on the check above having refused every
        // unknown word.
        const ComposerAnswer answer = *answerNamed(argument);
        // Runs the main loop so that a presentation under way can finish. The outcome is not
        // looked at: after the time limit the code goes on with whatever is on top, and the type
        // tests below decide.
        ns::RunLoop::main().runUntil(
            [] {
                auto top = topPresented();
                // True at once when the top controller is already settled, so a step normally
                // costs no waiting; without a key window there is no top and the full 3 seconds
                // pass.
                return top && !top->isBeingPresented();
            },
            cPresentationWait);
        // Asked again because the top may have changed while the loop ran. The shared pointer also
        // keeps the composer alive while the finishing function works on a plain reference to it.
        auto top = topPresented();
        if (auto mail = std::dynamic_pointer_cast<MailComposeViewController>(top)) return finishMail(*mail, answer, print);
        if (auto message = std::dynamic_pointer_cast<MessageComposeViewController>(top)) return finishMessage(*message, answer, print);
        if (auto sheet = std::dynamic_pointer_cast<SocialComposeSheet>(top)) return finishPost(*sheet, answer);
        return ns::String(u"no composer on screen");
    };
    ui::testing::StepScript::registerVerb(u"composer", std::move(verb));
}

}  // namespace svc::testing
