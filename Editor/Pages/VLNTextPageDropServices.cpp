/*
 * Opens and closes the keyboard through the page on screen, but only when that page shows the very
 * view given. Otherwise, or when the registry refuses to end editing, closing falls back to the
 * base class, while beginning does nothing without a matching page.
 */
#include "Editor/Pages/VLNTextPageDropServices.hpp"

#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"

VLNTextDocumentViewController* VLNTextPageDropServices::currentTextPageWithTextView(const VLNTextView& view) {
    auto* page = dynamic_cast<VLNTextDocumentViewController*>(VLNPageServicesRegistry::shared().getCurrentDocumentViewController());
    if (!page || page->pTextView.get() != &view) return nullptr;
    return page;
}

void VLNTextPageDropServices::closeKeyboard(VLNTextView& view) {
    auto* page = currentTextPageWithTextView(view);
    if (page && VLNPageServicesRegistry::shared().canEndEditing()) page->finishEditing();
    else VLNTextDropServices::closeKeyboard(view);
}

void VLNTextPageDropServices::beginEditingOfPageWithTextView(VLNTextView& view) {
    if (auto* page = currentTextPageWithTextView(view)) page->beginEditing();
}
