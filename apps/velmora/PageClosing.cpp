// Closing a page.
#include "apps/velmora/PageClosing.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Values/Log.hpp"

namespace velmora {

void deletePageEntity_andKeepDocumentIfPossible(const cd::ContextPtr& context, const VLNPagePtr& page, bool keepDocument) {
    auto document = page->pDocument();
    // Null for a document without a remote one. Such a document is deleted below even when
    // `keepDocument` is true.
    auto remote = document ? document->pRemoteDocument() : nullptr;
    if (!document) {
        ns::Log("Warning: the closed page has no document to keep or delete");
    } else if (keepDocument && remote) {
        if (auto file = remote->pRemoteFile()) DXDockra::sharedKit()->addRecentItem(file);
        document->deleteLocalCopy();
        document->setPCloseDate(ns::Date::now());
        document->setPContents(std::nullopt);
    } else {
        document->deleteLocalCopy();
        if (remote) context->deleteObject(remote);
        context->deleteObject(document);
    }
    // Both values are read before the page is deleted; the choice of the next current page rests
    // on them.
    const bool wasCurrent = page->pApplication() != nullptr;
    const ns::Integer closedIndex = page->pIndex().value_or(0);
    page->deleteThumbImage();
    context->deleteObject(page);
    auto remaining = VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{});
    // Renumbers in the order fetched, which has to be page order, and picks the new current page
    // on the way: the one that takes the closed index, else the last. With pages 0 to 3 and 1
    // closed, old page 2 becomes 1 and is picked; with 3 closed, page 2 is. Empty pages get no
    // number and are not picked.
    ns::Integer next = 0;
    VLNPagePtr replacement;
    for (const auto& each : remaining) {
        if (each->pIsEmptyPage()) continue;
        // Pages already in place are not written to.
        if (each->pIndex() != next) each->setPIndex(next);
        if (!replacement || next <= closedIndex) replacement = each;
        ++next;
    }
    // With no page left the replacement is null, and the application then has no current page.
    if (wasCurrent)
        if (auto application = VLNApplication::fetchFromManagedObjectContext(context)) application->setPCurrentPage(replacement);
}

}  // namespace velmora
