// Presents the share menu for a file's page.
#include "apps/velmora/ShareMenuSession.hpp"

#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PopoverController.hpp"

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
    if (app.root->presentedViewController()) app.root->dismissViewControllerAnimated_completion(false, nullptr);
    app.settle();
}

}  // namespace velmora
