// The page controllers of the four kinds, one factory each: the empty page
// (a plain VLNDocumentViewController), the start page, the text page and the
// read-only preview page. The start and preview pages are stand-ins until
// their own controllers exist; callers only go through these functions.
#pragma once

#include "Editor/Pages/VLNDocumentViewController.hpp"

namespace VLNPageControllerFactory {

VLNDocumentViewControllerPtr createEmptyPageViewController();
VLNDocumentViewControllerPtr createStartPageViewController();
VLNDocumentViewControllerPtr createTextDocumentViewController();
VLNDocumentViewControllerPtr createWebKitDocumentViewController();

// "empty", "start", "text" or "preview" for a controller these made.
const char* kindOf(const VLNDocumentViewController& controller);
bool isStartPage(const VLNDocumentViewController& controller);

}  // namespace VLNPageControllerFactory
