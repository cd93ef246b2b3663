/*
 * Adds two verbs to the step language, each a pair of callbacks. The first callback looks at the
 * argument alone, the second acts on the running screens; both answer a message on failure and
 * nullopt on success. The acting callback looks up its screen at each call, because earlier steps
 * decide what is showing, and lets the driver run until idle so that the next step meets settled
 * screens.
 */
#include "Formats/Print/VLNExportMetaDataSteps.hpp"

#include "Formats/Print/VLNExportMetaDataDetailViewController.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/StepVerbsPickers.hpp"
#include "Platform/UI/Window.hpp"

namespace VLNExportMetaDataSteps {

namespace {

using Answer = std::optional<ns::String>;
using ui::testing::StepSession;
using ui::testing::StepVerb;

// Only the ends are stripped: " my cover.png " becomes "my cover.png", inner space kept.
ns::String trimmed(const ns::String& argument) {
    return argument.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceCharacterSet());
}

// The top-most presented screen of the key window.
ui::ViewControllerPtr frontScreen() {
    auto window = ui::Application::sharedApplication().keyWindow();
    // Without a key window the result is null, which the cast in pick-image turns into its "no
    // image picker" answer.
    ui::ViewControllerPtr front = window ? window->rootViewController() : nullptr;
    while (front && front->presentedViewController()) front = front->presentedViewController();
    return front;
}

StepVerb pickImageVerb() {
    return {[](const ns::String& argument) -> Answer {
                if (trimmed(argument).isEmpty()) return ns::String(u"pick-image needs a file");
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto picker = std::dynamic_pointer_cast<svc::ImagePickerController>(frontScreen());
                if (!picker) return ns::String(u"no image picker on screen");
                ns::Dictionary info;
                info[svc::UIImagePickerControllerImageURL] = ns::Id(trimmed(argument));
                if (!picker->pickMediaWithInfo(info)) return ns::String(u"the image picker takes no answer now");
                session.driver().runUntilIdle();
                // Idle work alone does not move the clock, so one transition's length is added for
                // an animation started by the pick to finish.
                session.driver().advanceBy(ui::cTransitionDuration);
                return std::nullopt;
            }};
}

StepVerb typeViewVerb() {
    return {[](const ns::String& argument) -> Answer {
                ns::String message;
                // Only the error matters here; the text is unescaped again when the step runs.
                if (!ui::testing::StepScript::unescape(argument, &message)) return message;
                return std::nullopt;
            },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto navigation = session.driver().visibleNavigationController();
                auto detail = std::dynamic_pointer_cast<VLNExportMetaDataDetailViewController>(navigation ? navigation->topViewController() : nullptr);
                // The view pointer is tested before isHidden, as it may still be null.
                if (!detail || !detail->pTextView || detail->pTextView->isHidden()) return ns::String(u"no text view on screen");
                ns::String message;
                auto text = ui::testing::StepScript::unescape(argument, &message);
                if (!text) return message;
                // Taking and giving up focus around setText puts the change inside an editing
                // session, as with a user's typing.
                detail->pTextView->becomeFirstResponder();
                detail->pTextView->setText(*text);
                detail->pTextView->resignFirstResponder();
                session.driver().runUntilIdle();
                return std::nullopt;
            }};
}

}  // namespace

void registerStepVerbs() {
    ui::testing::registerPickerStepVerbs();
    ui::testing::StepScript::registerVerb(u"pick-image", pickImageVerb());
    ui::testing::StepScript::registerVerb(u"type-view", typeViewVerb());
}

}  // namespace VLNExportMetaDataSteps
