// The share sheet's step verb.
#include "Platform/Services/Controllers/ActivitySheetSteps.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Services/Controllers/ActivityViewController.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/StepScript.hpp"
#include "Platform/UI/Window.hpp"

#include <array>
#include <utility>

namespace svc::testing {

namespace {

using Answer = std::optional<ns::String>;

const ns::String kCancel = u"cancel";

// The short names of the platform's activities a user picks most.
const std::array<std::pair<const char16_t*, const ns::String*>, 3> kActivityNames = {{
    {u"mail", &ActivityTypeMail},
    {u"message", &ActivityTypeMessage},
    {u"copy", &ActivityTypeCopyToPasteboard},
}};

ns::String activityTypeNamed(const ns::String& name) {
    for (const auto& [shortName, type] : kActivityNames)
        if (name == ns::String(shortName)) return *type;
    // Any other word passes through unchanged, so a full activity type works as well; the sheet
    // then refuses it only if it is on its excluded list.
    return name;
}

// The sheet on top of what the key window presents, or nil.
std::shared_ptr<ActivityViewController> visibleSheet() {
    auto window = ui::Application::sharedApplication().keyWindow();
    // Walks the whole presentation chain and keeps the last sheet met, so a controller presented
    // over the sheet does not hide it.
    std::shared_ptr<ActivityViewController> found;
    for (auto controller = window ? window->rootViewController() : nullptr; controller; controller = controller->presentedViewController())
        if (auto sheet = std::dynamic_pointer_cast<ActivityViewController>(controller)) found = sheet;
    return found && !found->isFinished() ? found : nullptr;
}

}  // namespace

// In both callbacks a returned text is the reason the step fails, and nullopt means it passed.
void registerActivitySheetStepVerbs() {
    ui::testing::StepVerb verb;
    verb.check = [](const ns::String& argument) -> Answer {
        if (argument.isEmpty() || argument.containsString(u" ")) return ns::String(u"activity needs an activity (mail, message, copy, a type) or cancel");
        return std::nullopt;
    };
    verb.run = [](ui::testing::StepSession&, const ns::String& argument) -> Answer {
        auto sheet = visibleSheet();
        if (!sheet) return ns::String(u"no share sheet on screen");
        if (argument == kCancel) {
            // The result needs no check: visibleSheet() returns only an unfinished sheet, and a
            // nil type skips the excluded list.
            sheet->finishWithActivityType_completed(std::nullopt, false);
            return std::nullopt;
        }
        const ns::String type = activityTypeNamed(argument);
        // The sheet is known to be unfinished here, so false can only mean that the type is
        // excluded.
        if (!sheet->finishWithActivityType_completed(type, true))
            return ns::stringWithFormat("the share sheet does not offer %@", type);
        return std::nullopt;
    };
    ui::testing::StepScript::registerVerb(u"activity", std::move(verb));
}

}  // namespace svc::testing
