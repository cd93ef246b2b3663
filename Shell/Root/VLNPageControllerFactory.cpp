/*
 * Builds the page controllers and keeps the rule for which kind a page needs. A stored page's
 * index and content type give a kind, and a live controller is mapped back to the same names
 * through its runtime type.
 */
#include "Shell/Root/VLNPageControllerFactory.hpp"

#include "Editor/Pages/VLNStartPageDocumentViewController.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Editor/Store/VLNTextConverting.hpp"

namespace VLNPageControllerFactory {

VLNDocumentViewControllerPtr createEmptyPageViewController() { return std::make_shared<VLNDocumentViewController>(); }

VLNDocumentViewControllerPtr createStartPageViewController() { return std::make_shared<VLNStartPageDocumentViewController>(); }

VLNDocumentViewControllerPtr createTextDocumentViewController() { return std::make_shared<VLNTextDocumentViewController>(); }

VLNDocumentViewControllerPtr createWebKitDocumentViewController() { return std::make_shared<VLNWebKitDocumentViewController>(); }

// The checks run in order: index -1 wins over any content type, and index 0 falls through to the
// content type when the start page is off. Styled text at index 0 gives Start when enabled, Text
// when not.
Kind kindForPage(ns::Integer index, bool startPageEnabled, ns::Integer contentType) {
    if (index == -1) return Kind::Empty;
    if (index == 0 && startPageEnabled) return Kind::Start;
    return contentType == VLNContentTypeStyledText ? Kind::Text : Kind::Preview;
}

const char* nameOfKind(Kind kind) {
    switch (kind) {
    case Kind::Empty: return "empty";
    case Kind::Start: return "start";
    case Kind::Text: return "text";
    case Kind::Preview: return "preview";
    }
    return "empty";
}

// A controller that matches none of the three casts, such as the plain base class, reads as
// "empty".
const char* kindOf(const VLNDocumentViewController& controller) {
    if (dynamic_cast<const VLNTextDocumentViewController*>(&controller)) return nameOfKind(Kind::Text);
    if (dynamic_cast<const VLNStartPageDocumentViewController*>(&controller)) return nameOfKind(Kind::Start);
    if (dynamic_cast<const VLNWebKitDocumentViewController*>(&controller)) return nameOfKind(Kind::Preview);
    return nameOfKind(Kind::Empty);
}

bool isStartPage(const VLNDocumentViewController& controller) { return std::string(kindOf(controller)) == "start"; }

}  // namespace VLNPageControllerFactory
