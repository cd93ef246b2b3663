// The page services the root screen answers.
#include "Shell/Root/VLNRootPageServices.hpp"

#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Services/VLNSystemSearchController.hpp"

void VLNRootPageServices::saveDocumentWithDocumentViewController(VLNDocumentViewController& page) {
    if (auto root = pRoot_.lock()) root->saveDocumentWithDocumentViewController(page);
}

VLNDocumentViewController* VLNRootPageServices::getCurrentDocumentViewController() {
    auto root = pRoot_.lock();
    return root ? root->pCurrentDocumentViewController().get() : nullptr;
}

void VLNRootPageServices::documentViewControllerWillDisappear(VLNDocumentViewController& page) {
    VLNSystemSearchController::getInstance()->documentViewControllerWillDisappear(page);
}
