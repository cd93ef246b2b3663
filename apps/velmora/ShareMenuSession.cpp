// Presents the share menu for a file's page.
#include "apps/velmora/ShareMenuSession.hpp"

#include "Platform/UI/NavigationController.hpp"

namespace velmora {

std::shared_ptr<VLNShareViewController> presentShareMenuForFile(AppSession& app, const std::string& path, std::string* problem) {
    auto menu = std::make_shared<VLNShareViewController>();
    if (!path.empty()) {
        if (auto failure = openInApp(app, path, offeredOpenMode(path))) {
            *problem = *failure;
            return nullptr;
        }
        auto page = app.root->pCurrentDocumentViewController();
        if (auto textPage = app.root->pCurrentTextDocumentViewController()) {
            menu->pTextView = textPage->pTextView;
            menu->pDocumentViewController = textPage;
        }
        menu->pDocument = page ? page->pDocument : nullptr;
    }
    menu->pManagedObjectContext = app.delegate->managedObjectContext();
    app.root->presentViewController_animated_completion(ui::NavigationController::initWithRootViewController(menu), false, nullptr);
    app.settle();
    return menu;
}

void dismissShareMenu(AppSession& app) {
    if (app.root->presentedViewController()) app.root->dismissViewControllerAnimated_completion(false, nullptr);
    app.settle();
}

}  // namespace velmora
