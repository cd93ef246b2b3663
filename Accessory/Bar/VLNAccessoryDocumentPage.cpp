/*
 * Routes the bar's requests to an editor text page while that page is alive, and falls back to the
 * base class, which works on the text view alone, once it is gone. Each call locks the weak
 * pointer anew, so the page may close between two calls, and the lock keeps it alive for the
 * length of the call.
 */
#include "Accessory/Bar/VLNAccessoryDocumentPage.hpp"

#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"

VLNAccessoryDocumentPage::VLNAccessoryDocumentPage(const std::shared_ptr<VLNTextDocumentViewController>& page)
    : VLNAccessoryTextPage(page ? page->pTextView : nullptr), page_(page) {}

std::shared_ptr<VLNAccessoryDocumentPage> VLNAccessoryDocumentPage::pageFor(VLNTextDocumentViewController* page) {
    if (!page) return nullptr;
    // shared_from_this() needs a page that a shared_ptr already owns; on any other page it throws
    // std::bad_weak_ptr.
    return std::make_shared<VLNAccessoryDocumentPage>(std::static_pointer_cast<VLNTextDocumentViewController>(page->shared_from_this()));
}

void VLNAccessoryDocumentPage::finishEditing() {
    if (auto page = page_.lock()) return page->finishEditing();
    VLNAccessoryTextPage::finishEditing();
}

void VLNAccessoryDocumentPage::beginEditing() {
    if (auto page = page_.lock()) return page->beginEditing();
    VLNAccessoryTextPage::beginEditing();
}

std::shared_ptr<ui::View> VLNAccessoryDocumentPage::view() {
    if (auto page = page_.lock()) return page->view();
    return VLNAccessoryTextPage::view();
}

void VLNAccessoryDocumentPage::disableRootToolbar(bool disable) { VLNPageServicesRegistry::shared().disableToolbar(disable); }

std::optional<VLNAccessoryTextPage::LinkedFileDates> VLNAccessoryDocumentPage::linkedFileDates() const {
    auto page = page_.lock();
    // A closed page and a page without a document both end up as a null document here, so one test
    // covers them.
    const auto document = page ? page->pDocument : nullptr;
    if (!document || !document->pRemoteDocument()) return std::nullopt;
    return LinkedFileDates{document->pCreationDate(), document->pModificationDate()};
}
