// The page services of an app run: root screen, accessory bar and corpus.
#include "App/AppPageServices.hpp"

#include "Accessory/Bar/VLNAccessoryDocumentPage.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"

namespace velmora {

namespace {

// Passes a page's calls on to the shared accessory bar, fetched anew by each call so that no
// binding is kept here. The bar's current text view decides whose text and caret events get
// through, while corpus text bypasses the bar.
std::shared_ptr<VLNAccessoryViewController> bar() { return VLNAccessoryViewController::getInstance(); }

// Compares addresses, not contents; with no text view bound the pointer is null and matches no
// view.
bool servesView(const VLNTextView& view) { return bar()->pTextView.get() == &view; }

}  // namespace

void AppPageServices::setDocumentViewController(VLNTextDocumentViewController* page) {
    // Null clears the bar's page, and must be handled before shared_from_this() below dereferences
    // the pointer.
    if (!page) {
        bar()->setDocumentViewController(nullptr);
        return;
    }
    // The page must already be owned by a shared_ptr, else shared_from_this() throws; a page's
    // constructor is therefore too early to call this.
    auto shared = std::static_pointer_cast<VLNTextDocumentViewController>(page->shared_from_this());
    bar()->setDocumentViewController(std::make_shared<VLNAccessoryDocumentPage>(shared));
}

void AppPageServices::setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(VLNTextView& view,
                                                                                     const std::shared_ptr<ui::LayoutConstraint>& constraint,
                                                                                     double restoreValue) {
    auto shared = std::static_pointer_cast<VLNTextView>(view.shared_from_this());
    bar()->setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(shared, constraint, restoreValue);
}

void AppPageServices::textViewDidChange(VLNTextView& view) {
    if (servesView(view)) bar()->textViewDidChange(view);
}

void AppPageServices::textViewDidChangeSelection(VLNTextView& view) {
    if (servesView(view)) bar()->textViewDidChangeSelection(view);
}

// Unlike the text events, scrolling is passed on without the servesView() check.
void AppPageServices::scrollViewDidScroll(ui::ScrollView& view) { bar()->scrollViewDidScroll(view); }

bool AppPageServices::isKeyboardMoving() const { return bar()->isKeyboardMoving(); }

bool AppPageServices::pNextResponderIsSearchBar() const { return bar()->pNextResponderIsSearchBar; }

bool AppPageServices::canEndEditing() const { return bar()->canEndEditing(); }

void AppPageServices::addTextToCorpus(const ns::String& text) {
    // Support is asked first, so without it the text is dropped and the corpus instance is never
    // requested.
    if (VLNDictionaryCorpus::supportsCorpus()) VLNDictionaryCorpus::getInstance()->addText(text);
}

}  // namespace velmora
