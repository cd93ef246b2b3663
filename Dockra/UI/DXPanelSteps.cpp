// The panels' step verbs (see DXPanelSteps.hpp).
#include "Dockra/UI/DXPanelSteps.hpp"

#include "Dockra/UI/DXPanelViewController.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Clock.hpp"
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

// A tool that is shown but dimmed is waited for, as a user waits for Save
// As to light up once a sign-in or a listing ends. Under the virtual clock
// such background work is waited for without time moving, so a short bound
// does; under the real clock a busy machine may take seconds more.
constexpr double cDimmedToolWaitVirtual = 3.0;
constexpr double cDimmedToolWaitReal = 15.0;

ui::BarButtonItemPtr toolTitled(ui::testing::Driver& driver, const ns::String& title) {
    auto navigation = driver.visibleNavigationController();
    auto top = navigation ? navigation->topViewController() : nullptr;
    if (!top || navigation->isToolbarHidden()) return nullptr;
    for (auto& item : DXPanelViewController::toolbarItemsOfScreen(*top))
        if (item->title() == title) return item;
    return nullptr;
}

// The tool titled so, once it is lit or the wait is over (the screen may
// have put up new items meanwhile, so it is looked up on every turn).
ui::BarButtonItemPtr awaitLitTool(ui::testing::Driver& driver, const ns::String& title) {
    auto item = toolTitled(driver, title);
    if (!item || item->isEnabled()) return item;
    const bool isVirtual = dynamic_cast<ns::VirtualClock*>(&ns::Clock::current()) != nullptr;
    ns::RunLoop::main().runUntil([&] { return (item = toolTitled(driver, title)) && item->isEnabled(); },
                                 isVirtual ? cDimmedToolWaitVirtual : cDimmedToolWaitReal);
    return item ? item : toolTitled(driver, title);
}

std::shared_ptr<svc::DocumentPickerViewController> visiblePicker() {
    return std::dynamic_pointer_cast<svc::DocumentPickerViewController>(DXPanelViewController::rootViewController());
}

StepVerb tapToolVerb() {
    return {[](const ns::String& argument) { return needsArgument("tap-tool", argument); },
            [](StepSession& session, const ns::String& argument) -> Answer {
                auto navigation = session.driver().visibleNavigationController();
                if (!navigation || !navigation->topViewController() || navigation->isToolbarHidden())
                    return ns::String(u"no panel toolbar on screen");
                auto item = awaitLitTool(session.driver(), argument);
                if (!item) return ns::stringWithFormat("the panel toolbar shows no \"%@\"", argument);
                if (session.driver().tapBarButtonItem(item)) return std::nullopt;
                return ns::stringWithFormat("the tool \"%@\" takes no tap now", argument);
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
