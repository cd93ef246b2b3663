// Pages whose stored text cannot be read. A content object past a few
// megabytes is kept in pieces of the document store; when the store lost
// them (a damaged disk, a file copied in part), the document reads without
// its converter and its page would open as an empty preview without a word.
// The page says so instead and offers the backup copy in Auto-Backups, which
// every save renews with the text.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Editor/Pages/VLNDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

#include <algorithm>

namespace {

// The backup copy's bytes; nil when there is none or it cannot be read.
std::optional<ns::Data> backupCopyOf(const VLNDocument& document) {
    auto path = document.pPath();
    if (!path) return std::nullopt;
    auto bytes = ns::Data::dataWithContentsOfFile_error(*path, nullptr);
    if (!bytes || bytes->length() == 0) return std::nullopt;
    return bytes;
}

}  // namespace

void VLNRootViewController::alertIfShownDocumentIsUnreadable() {
    auto shown = pCurrentDocumentViewController();
    auto document = shown ? shown->pDocument : nullptr;
    if (!document || document->isDeleted() || !document->isStoredValueUnreadableForKey(u"pTextConverter")) return;
    std::erase_if(pUnreadableDocumentsAlerted, [](const std::weak_ptr<VLNDocument>& d) { return d.expired(); });
    for (const auto& alerted : pUnreadableDocumentsAlerted)
        if (alerted.lock() == document) return;
    pUnreadableDocumentsAlerted.push_back(document);
    const ns::String name = document->pDisplayName();
    ns::Log("The stored text of %@ could not be read; its page shows no text", name);
    const bool hasBackup = backupCopyOf(*document).has_value();
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_DamagedDocumentTitle"),
        ns::stringWithFormat(ns::LocalizedString(hasBackup ? u"VLN_DamagedDocumentMessage" : u"VLN_DamagedDocumentMessageNoBackup"), name),
        ns::LocalizedString(hasBackup ? u"VLN_Dialog_Cancel" : u"VLN_Dialog_OK"),
        hasBackup ? std::vector<ns::String>{ns::LocalizedString(u"VLN_DamagedDocumentOpenBackup")} : std::vector<ns::String>{});
    std::weak_ptr<VLNRootViewController> weak = self();
    std::weak_ptr<VLNDocument> weakDocument = document;
    alert->showWithCompletion([weak, weakDocument](ns::Object&, ns::Integer index) {
        auto root = weak.lock();
        auto damaged = weakDocument.lock();
        if (index == 1 && root && damaged && !damaged->isDeleted()) root->restoreDocumentFromBackupCopy(damaged);
    });
}

void VLNRootViewController::restoreDocumentFromBackupCopy(const VLNDocumentPtr& document) {
    auto bytes = backupCopyOf(*document);
    auto page = document->pPage();
    if (!bytes || !page) {
        showCouldNotOpenFileAlert();
        return;
    }
    // The bytes the page is read from from now on, as when a file is opened;
    // the import judges the kind of text by the copy's extension.
    document->setPContents(*bytes);
    std::weak_ptr<VLNRootViewController> weak = self();
    auto show = [weak, document, page](const VLNTextConverterPtr& converted) {
        auto root = weak.lock();
        if (!root || document->isDeleted()) return;
        if (!converted || converted->pContentType() == VLNContentTypeNone) {
            root->showCouldNotOpenFileAlert();
            return;
        }
        document->setPTextConverter(converted);
        ns::Log("The text of %@ was read again from its backup copy", document->pDisplayName());
        root->clearPageViewControllerCacheForDocument(document);
        root->showPage(page, document, ui::PageDirection::Forward, false, nullptr);
    };
    // The completion comes once the import is done; no converter, no import.
    if (!VLNTextConverting::initWithContent_forVLNDocument_withCompletion(document->pContents(), document, show))
        showCouldNotOpenFileAlert();
}
