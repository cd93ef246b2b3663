// The root screen's side of what a page controller asks above itself: Save
// As of the page's document, the page on screen, the toolbar, the share menu,
// the Safari view and the current theme's scroll-bar colours. The app registers it at
// start (VLNPageServicesRegistry::setShared); the other answers stay the
// base class's plain ones.
#pragma once

#include "Editor/Pages/VLNPageServices.hpp"

#include <memory>

class VLNRootViewController;

class VLNRootPageServices : public VLNPageServices {
public:
    explicit VLNRootPageServices(std::weak_ptr<VLNRootViewController> root) : pRoot_(std::move(root)) {}

    void saveDocumentWithDocumentViewController(VLNDocumentViewController& page) override;
    VLNDocumentViewController* getCurrentDocumentViewController() override;
    void disableToolbar(bool disable) override;
    void openShareMenuWithView(int view) override;
    void showSafariControllerWithURL_alternativeURL_reopenKeyboard(const ns::URLPtr& url, const ns::URLPtr& alternative,
                                                                bool reopenKeyboard) override;
    std::optional<VLNScrollbarColors> currentScrollbarColors() const override;
    // A page leaving the screen refreshes its entry in system search.
    void documentViewControllerWillDisappear(VLNDocumentViewController& page) override;
    void notifyVelmoraDidChange() override;

private:
    std::weak_ptr<VLNRootViewController> pRoot_;
};
