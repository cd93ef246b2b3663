// The root screen's side of what a page controller asks above itself: Save
// As of the page's document and the page on screen. The app registers it at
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
    void notifyVelmoraDidChange() override;

private:
    std::weak_ptr<VLNRootViewController> pRoot_;
};
