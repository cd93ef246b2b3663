// The page services the root screen answers.
#include "Shell/Root/VLNRootPageServices.hpp"

#include "Shell/Root/VLNRootViewController.hpp"

void VLNRootPageServices::saveDocumentWithDocumentViewController(VLNDocumentViewController& page) {
    if (auto root = pRoot_.lock()) root->saveDocumentWithDocumentViewController(page);
}

VLNDocumentViewController* VLNRootPageServices::getCurrentDocumentViewController() {
    auto root = pRoot_.lock();
    return root ? root->pCurrentDocumentViewController().get() : nullptr;
}

void VLNRootPageServices::notifyVelmoraDidChange() {
    if (auto root = pRoot_.lock()) root->notifyVelmoraDidChange();
}
