// Presents the share menu for a file's page.
#include "apps/velmora/ShareMenuSession.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Transitions.hpp"

namespace velmora {

std::shared_ptr<VLNShareViewController> presentShareMenuForFile(AppSession& app, const std::string& path, std::string* problem) {
    if (!path.empty()) {
        if (auto failure = openInApp(app, path, offeredOpenMode(path))) {
            *problem = *failure;
            return nullptr;
        }
    }
    // The share button: the root presents the menu for the page it shows
    // (in a popover on a tablet).
    app.root->openShareMenuWithView(0);
    app.settle();
    auto shown = app.root->pPopoverController ? app.root->pPopoverController->contentViewController() : app.root->presentedViewController();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shown);
    auto menu = navigation && !navigation->viewControllers().empty()
                    ? std::dynamic_pointer_cast<VLNShareViewController>(navigation->viewControllers().front())
                    : nullptr;
    if (!menu) *problem = "the share menu did not come up";
    return menu;
}

void dismissShareMenu(AppSession& app) {
    // The longest a transition (the menu closing itself after a sent mail,
    // animated) may take before the menu is asked to go all the same.
    constexpr double cTransitionWait = 3.0;
    auto& loop = ns::RunLoop::main();
    // One request, waited for: the menu may be on its way out already, and a
    // request made on every turn until it has gone would queue one dismissal
    // per turn, thousands while an animation runs.
    loop.runUntil([] { return !ui::Transitions::isRunning(); }, cTransitionWait);
    if (app.root->presentedViewController()) {
        app.root->dismissViewControllerAnimated_completion(false, nullptr);
        loop.runUntil([&app] { return !app.root->presentedViewController(); }, cTransitionWait);
    }
    app.settle();
}

}  // namespace velmora
