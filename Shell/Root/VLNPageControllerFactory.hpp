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

enum class Kind { Empty, Start, Text, Preview };

// The controller a stored page asks for: the invisible blank page (index -1)
// is empty, the first page is the start page while that is enabled, styled
// text (content type 2) gets a text page and anything else a preview.
Kind kindForPage(ns::Integer index, bool startPageEnabled, ns::Integer contentType);
// "empty", "start", "text" or "preview".
const char* nameOfKind(Kind kind);

// "empty", "start", "text" or "preview" for a controller these made.
const char* kindOf(const VLNDocumentViewController& controller);
bool isStartPage(const VLNDocumentViewController& controller);

}  // namespace VLNPageControllerFactory
