// The panels' step verbs (see DXPanelSteps.hpp).
#include "Dockra/UI/DXPanelSteps.hpp"

#include "Dockra/UI/DXPanelViewController.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/StepScript.hpp"

namespace DXPanelSteps {

namespace {

using Answer = std::optional<ns::String>;
using ui::testing::StepSession;
using ui::testing::StepVerb;

Answer needsArgument(const char* verb, const ns::String& argument) {
    if (argument.length() == 0) return ns::stringWithFormat("%@ needs an argument", ns::String(verb));
    return std::nullopt;
}

std::shared_ptr<svc::DocumentPickerViewController> visiblePicker() {
    return std::dynamic_pointer_cast<svc::DocumentPickerViewController>(DXPanelViewController::rootViewController());
}

StepVerb tapToolVerb() {
    return {[](const ns::String& argument) { return needsArgument("tap-tool", argument); },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto navigation = session.driver().visibleNavigationController();
                auto top = navigation ? navigation->topViewController() : nullptr;
                if (!top || navigation->isToolbarHidden()) return ns::String(u"no panel toolbar on screen");
                for (auto& item : DXPanelViewController::toolbarItemsOfScreen(*top)) {
                    if (item->title() != argument) continue;
                    if (session.driver().tapBarButtonItem(item)) return std::nullopt;
                    return ns::stringWithFormat("the tool \"%@\" takes no tap now", argument);
                }
                return ns::stringWithFormat("the panel toolbar shows no \"%@\"", argument);
            }};
}

StepVerb pickVerb() {
    return {[](const ns::String& argument) { return needsArgument("pick", argument); },
            [](StepSession&, const ns::String& argument) -> Answer {
                auto picker = visiblePicker();
                if (!picker) return ns::String(u"no document picker on screen");
                if (!picker->pickDocumentsAtURLs({ns::URL::fileURLWithPath(argument)}))
                    return ns::stringWithFormat("the document picker cannot take \"%@\"", argument);
                return std::nullopt;
            }};
}

StepVerb pickCancelVerb() {
    return {[](const ns::String&) -> Answer { return std::nullopt; },
            [](StepSession&, const ns::String&) -> Answer {
                auto picker = visiblePicker();
                if (!picker || !picker->cancel()) return ns::String(u"no document picker on screen");
                return std::nullopt;
            }};
}

}  // namespace

void registerStepVerbs() {
    static const bool registered = [] {
        ui::testing::StepScript::registerVerb(u"tap-tool", tapToolVerb());
        ui::testing::StepScript::registerVerb(u"pick", pickVerb());
        ui::testing::StepScript::registerVerb(u"pick-cancel", pickCancelVerb());
        return true;
    }();
    (void)registered;
}

}  // namespace DXPanelSteps
