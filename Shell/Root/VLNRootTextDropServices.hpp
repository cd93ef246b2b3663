// The root screen's side of a drop over the editor: page swiping stops
// while the drop hovers and comes back when it leaves or ends. The app
// registers it at start (VLNTextDropServicesRegistry::setShared).
#pragma once

#include "Editor/Pages/VLNTextPageDropServices.hpp"

#include <memory>

class VLNRootViewController;

class VLNRootTextDropServices : public VLNTextPageDropServices {
public:
    explicit VLNRootTextDropServices(std::weak_ptr<VLNRootViewController> root) : pRoot_(std::move(root)) {}
    void disablePageViewController() override;
    void enablePageViewController() override;

private:
    std::weak_ptr<VLNRootViewController> pRoot_;
};
