#include "Shell/Root/VLNPageControllerFactory.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Shell/Root/VLNPlaceholderDocumentViewController.hpp"

namespace VLNPageControllerFactory {

namespace {
const ns::String cStartPage = u"VLNStartPageDocumentViewController";
const ns::String cPreviewPage = u"VLNWebKitDocumentViewController";
}  // namespace

VLNDocumentViewControllerPtr createEmptyPageViewController() { return std::make_shared<VLNDocumentViewController>(); }

VLNDocumentViewControllerPtr createStartPageViewController() {
    return std::make_shared<VLNPlaceholderDocumentViewController>(cStartPage);
}

VLNDocumentViewControllerPtr createTextDocumentViewController() { return std::make_shared<VLNTextDocumentViewController>(); }

VLNDocumentViewControllerPtr createWebKitDocumentViewController() { return std::make_shared<VLNWebKitDocumentViewController>(); }

const char* kindOf(const VLNDocumentViewController& controller) {
    if (dynamic_cast<const VLNTextDocumentViewController*>(&controller)) return "text";
    if (auto* placeholder = dynamic_cast<const VLNPlaceholderDocumentViewController*>(&controller))
        return placeholder->pStandsFor == cStartPage ? "start" : "preview";
    if (controller.className() == u"VLNStartPageDocumentViewController") return "start";
    if (controller.className() == cPreviewPage) return "preview";
    return "empty";
}

bool isStartPage(const VLNDocumentViewController& controller) { return std::string(kindOf(controller)) == "start"; }

}  // namespace VLNPageControllerFactory
