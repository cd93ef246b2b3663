#include "Shell/Root/VLNPageControllerFactory.hpp"

#include "Editor/Pages/VLNStartPageDocumentViewController.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"

namespace VLNPageControllerFactory {

VLNDocumentViewControllerPtr createEmptyPageViewController() { return std::make_shared<VLNDocumentViewController>(); }

VLNDocumentViewControllerPtr createStartPageViewController() { return std::make_shared<VLNStartPageDocumentViewController>(); }

VLNDocumentViewControllerPtr createTextDocumentViewController() { return std::make_shared<VLNTextDocumentViewController>(); }

VLNDocumentViewControllerPtr createWebKitDocumentViewController() { return std::make_shared<VLNWebKitDocumentViewController>(); }

const char* kindOf(const VLNDocumentViewController& controller) {
    if (dynamic_cast<const VLNTextDocumentViewController*>(&controller)) return "text";
    if (dynamic_cast<const VLNStartPageDocumentViewController*>(&controller)) return "start";
    if (dynamic_cast<const VLNWebKitDocumentViewController*>(&controller)) return "preview";
    return "empty";
}

bool isStartPage(const VLNDocumentViewController& controller) { return std::string(kindOf(controller)) == "start"; }

}  // namespace VLNPageControllerFactory
