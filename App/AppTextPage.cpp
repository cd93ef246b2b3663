// The bar's view of a text page.
#include "App/AppTextPage.hpp"

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/TextView/VLNTextView.hpp"

namespace velmora {

// Passes the accessory bar's calls on to a text page that it holds only weakly, so a call locks
// the page first and does nothing, or answers nil, once the page is gone; the toolbar switch goes
// to the shared page services instead.
AppTextPage::AppTextPage(const std::shared_ptr<VLNTextDocumentViewController>& page)
    : VLNAccessoryTextPage(page ? std::weak_ptr<VLNTextView>(page->pTextView) : std::weak_ptr<VLNTextView>()), page_(page) {}

void AppTextPage::finishEditing() {
    if (auto shown = page()) shown->finishEditing();
}

void AppTextPage::beginEditing() {
    if (auto shown = page()) shown->beginEditing();
}

std::shared_ptr<ui::View> AppTextPage::view() {
    auto shown = page();
    return shown ? shown->view() : nullptr;
}

void AppTextPage::disableRootToolbar(bool disable) { VLNPageServicesRegistry::shared().disableToolbar(disable); }

std::optional<VLNAccessoryTextPage::LinkedFileDates> AppTextPage::linkedFileDates() const {
    auto shown = page();
    // Page, document, remote document and file may each be missing; the first nil carries through
    // to the last test.
    auto document = shown ? shown->pDocument : nullptr;
    auto remote = document ? document->pRemoteDocument() : nullptr;
    auto file = remote ? remote->pRemoteFile() : nullptr;
    if (!file) return std::nullopt;
    return LinkedFileDates{file->pCreationDate(), file->pModificationDate()};
}

}  // namespace velmora
