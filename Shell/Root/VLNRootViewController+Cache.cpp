// The page controllers the user swiped away from, kept for their documents'
// return; a controller whose page or document left the store is dropped.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"

#include <algorithm>

namespace {

// A fault counts as not live here, so a controller whose object has been turned back into a fault
// leaves the cache too.
bool isLive(const std::shared_ptr<cd::ManagedObject>& object) { return object && !object->isDeleted() && !object->isFault(); }

// Checks the link from both ends: the document must still have a live page and the page a live
// document. A page deleted on its own therefore invalidates the controller as well.
bool isValid(const VLNDocumentViewController& controller) {
    auto document = controller.pDocument;
    auto page = controller.pPage;
    return isLive(document) && isLive(document->pPage()) && isLive(page) && isLive(page->pDocument());
}

}  // namespace

// Runs before every lookup below, so even a plain search can shrink the cache. Do not call a
// lookup while iterating over pPageViewControllerCache.
void VLNRootViewController::validateCachedDocumentViewControllers() {
    const auto before = pPageViewControllerCache.size();
    std::erase_if(pPageViewControllerCache, [](const VLNDocumentViewControllerPtr& controller) { return !isValid(*controller); });
    const auto removed = before - pPageViewControllerCache.size();
    if (removed > 0)
        ns::Log("Warning: found %@ invalid cached Document View Controllers - they will be removed from the cache",
                ns::Id(static_cast<ns::Integer>(removed)));
}

// Start pages and controllers without a complete document and page link are not kept; the next
// validation would drop the latter anyway.
void VLNRootViewController::cacheDocumentViewController(const VLNDocumentViewControllerPtr& controller) {
    if (!controller || VLNPageControllerFactory::isStartPage(*controller)) return;
    if (!controller->pDocument || !controller->pDocument->pPage() || !controller->pPage) return;
    // A document has at most one cached controller, so the newer one replaces the older. The
    // lookup returns its own shared pointer, which stays valid while the vector erases its
    // element.
    if (auto cached = cachedDocumentViewControllerForDocument(controller->pDocument))
        std::erase(pPageViewControllerCache, cached);
    pPageViewControllerCache.push_back(controller);
}

// Returns null for a null document, though the clean-up has run by then.
VLNDocumentViewControllerPtr VLNRootViewController::cachedDocumentViewControllerForDocument(const VLNDocumentPtr& document) {
    validateCachedDocumentViewControllers();
    for (const auto& controller : pPageViewControllerCache)
        if (document && controller->pDocument == document) return controller;
    return nullptr;
}

VLNDocumentViewControllerPtr VLNRootViewController::cachedDocumentViewControllerForPage(const VLNPagePtr& page) {
    validateCachedDocumentViewControllers();
    for (const auto& controller : pPageViewControllerCache)
        if (page && controller->pPage == page) return controller;
    return nullptr;
}

// Taking a controller out of the cache releases just the cache's reference; one that is still on
// screen lives on.
void VLNRootViewController::clearPageViewControllerCacheForPage(const VLNPagePtr& page) {
    if (auto cached = cachedDocumentViewControllerForPage(page)) std::erase(pPageViewControllerCache, cached);
}

void VLNRootViewController::clearPageViewControllerCacheForDocument(const VLNDocumentPtr& document) {
    if (auto cached = cachedDocumentViewControllerForDocument(document)) std::erase(pPageViewControllerCache, cached);
}
