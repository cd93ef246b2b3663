// The facade's open and save panels and the save-as entry point.
#include "Dockra/UI/DXDockra+Panels.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"

namespace DXDockra_Panels {

std::shared_ptr<DXOpenFileViewController> openFileViewController() {
    // Comes first so that the scenes and nibs are in the registry before the panel exists;
    // repeated calls are harmless.
    DXBrowserInterfaces::registerInterfaces();
    auto panel = std::make_shared<DXOpenFileViewController>();
    panel->setPLastOpenedFolderHierarchy(DXDockra::sharedKit()->pLastOpenedFolderHierarchy());
    return panel;
}

std::shared_ptr<DXSaveFileViewController> saveFileViewController() {
    DXBrowserInterfaces::registerInterfaces();
    auto panel = std::make_shared<DXSaveFileViewController>();
    panel->setPLastOpenedFolderHierarchy(DXDockra::sharedKit()->pLastOpenedFolderHierarchy());
    return panel;
}

std::shared_ptr<DXSaveFileViewController> presentSavePanel(const ui::ViewControllerPtr& presenter, SaveRequest request,
                                                           SaveCompletion completion) {
    auto panel = saveFileViewController();
    panel->setPFileName(request.fileName);
    panel->setPExtension(request.extension);
    panel->setPContentProvider(std::move(request.contents));
    panel->setPDisabledStorages(std::move(request.disabledStorages));
    // The callback outlives this call, so it holds its own copy of the completion.
    panel->setPCallback([completion](DXSaveFileViewController& done, const DXFilePtr& file) {
        // Stays nil when the panel reports no file, which is how a cancel reaches the app. For a
        // file, a missing storage type or path becomes an empty string.
        std::optional<SavedFile> saved;
        if (file)
            saved = SavedFile{file->pStorageType().value_or(ns::String()), file->pPath().value_or(ns::String()),
                              file->pHumanRedablePath().value_or(ns::String()), file};
        auto navigation = done.navigationController();
        // With no navigation controller there is nothing to dismiss, so the completion runs at
        // once.
        if (!navigation) {
            if (completion) completion(saved);
            return;
        }
        // Waiting for the dismissal lets the app present its next screen from the completion. Both
        // values are copied in because the callback has returned by then.
        navigation->dismissViewControllerAnimated_completion(true, [completion, saved] {
            if (completion) completion(saved);
        });
    });
    // This wrapper is the navigation controller that the callback above later finds and dismisses.
    auto navigation = ui::NavigationController::initWithRootViewController(panel);
    presenter->presentViewController_animated_completion(navigation, true, {});
    return panel;
}

}  // namespace DXDockra_Panels
