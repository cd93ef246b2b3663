// Thumbnails and reloads: thumbnails are read on the overview's queue and
// reach the grid in animated batches of at most 7 items per 0.2 s tick; store
// updates are reloaded together, without animation, 0.3 s after the last one.
#include "Shell/Overview/VLNOverviewViewController.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/Operation.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/TextDragDrop.hpp"

#include <algorithm>

void VLNOverviewViewController::loadThumbImageForPage_atIndexPath(const VLNPagePtr& page, const ui::IndexPath& indexPath) {
    if (!page || !page->pHasThumbImage() || !pLoadingThumbsOperationQueue) return;
    // The paths are read here, on the main thread: the operation touches no stored object.
    const ns::String path = page->pThumbImagePath();
    const ns::String relativePath = page->pThumbImageRelativePath().value_or(ns::String());
    // The path is listed before the operation is queued. configureCell_withPage checks this list,
    // so a cell configured again while the image is loading does not start a second read.
    pLoadingThumbsRelativePaths.push_back(relativePath);
    // The weak reference lets the overview go away while reads are pending; a late result then
    // finds nobody and is dropped.
    std::weak_ptr<VLNOverviewViewController> weak = self();
    pLoadingThumbsOperationQueue->addOperation(ns::BlockOperation::blockOperationWithBlock([weak, path, relativePath, indexPath] {
        auto image = VLNPage::loadThumbImageAtPath(path);
        // The image is handed over on the main thread, where the cache and the lists are changed
        // without a lock.
        ns::dispatchMain([weak, image, relativePath, indexPath] {
            if (auto overview = weak.lock()) overview->didLoadThumbImage_fromPath_forPageWithIndexPath(image, relativePath, indexPath);
        });
    }));
}

void VLNOverviewViewController::didLoadThumbImage_fromPath_forPageWithIndexPath(const std::shared_ptr<ui::Image>& image,
                                                                                const ns::String& relativePath,
                                                                                const ui::IndexPath& indexPath) {
    // A failed read also removes an older image under the same path, so the cell does not go on
    // showing it.
    if (image) pThumbImagesForPages[relativePath] = image;
    else pThumbImagesForPages.erase(relativePath);
    // A page removed meanwhile keeps its path listed: nothing asks for it again.
    if (!pageAtIndexPath(indexPath)) return;
    auto loading = std::find(pLoadingThumbsRelativePaths.begin(), pLoadingThumbsRelativePaths.end(), relativePath);
    if (loading != pLoadingThumbsRelativePaths.end()) pLoadingThumbsRelativePaths.erase(loading);
    // An item without a cell needs no reload: it finds the image in the cache when it is next
    // configured. The others wait here for batchReloadTick.
    if (pCollectionView && pCollectionView->cellForItemAtIndexPath(indexPath)) pIndexPathsToReloadAnimated.push_back(indexPath);
}

void VLNOverviewViewController::batchReloadTick() {
    if (pIndexPathsToReloadAnimated.empty() || !pCollectionView) return;
    // With 17 paths waiting, three ticks take 7, 7 and 3.
    const std::size_t count = std::min(pIndexPathsToReloadAnimated.size(), cBatchReloadLimit);
    std::vector<ui::IndexPath> batch(pIndexPathsToReloadAnimated.begin(), pIndexPathsToReloadAnimated.begin() + static_cast<std::ptrdiff_t>(count));
    // The batch leaves the list before the grid is touched, so the next tick continues with the
    // remainder.
    pIndexPathsToReloadAnimated.erase(pIndexPathsToReloadAnimated.begin(), pIndexPathsToReloadAnimated.begin() + static_cast<std::ptrdiff_t>(count));
    // Items may have gone since their thumbnail arrived.
    std::erase_if(batch, [&](const ui::IndexPath& path) { return path.row >= pCollectionView->numberOfItemsInSection(path.section); });
    if (!batch.empty()) pCollectionView->reloadItemsAtIndexPaths(batch);
}

// Each call cancels the waiting reload and starts the delay again. Updates at 0.0, 0.2 and 0.4 s
// lead to one reload at about 0.7 s, covering the paths gathered so far.
void VLNOverviewViewController::scheduleReloadWithoutAnimationForIndexPath(const ui::IndexPath& indexPath) {
    auto& pending = pIndexPathsToReloadNotAnimated;
    // A page updated several times in a row is listed once, so the batch does not name the same
    // item twice.
    if (std::find(pending.begin(), pending.end(), indexPath) == pending.end()) pending.push_back(indexPath);
    // The order matters to adjustPendingReloadsForDeletedIndexPath, which takes the last entry as
    // the highest row.
    std::sort(pending.begin(), pending.end());
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(self(), u"reloadDataWithoutAnimations", ns::Id());
    std::weak_ptr<VLNOverviewViewController> weak = self();
    loop.performAfterDelay(self(), u"reloadDataWithoutAnimations", ns::Id(), cReloadDebounce, [weak] {
        if (auto overview = weak.lock()) overview->reloadDataWithoutAnimations();
    });
}

void VLNOverviewViewController::reloadDataWithoutAnimations() {
    if (!pCollectionView) return;
    // Emptying the member first means that updates arriving during the reload collect in a fresh
    // list.
    auto pending = std::exchange(pIndexPathsToReloadNotAnimated, {});
    std::erase_if(pending, [&](const ui::IndexPath& path) { return path.row >= pCollectionView->numberOfItemsInSection(path.section); });
    // This switch is not tied to one view, so it must be turned back on. That happens in the
    // completion, after the batch has finished, and not right after the call.
    ui::View_Animations::setAnimationsEnabled(false);
    pCollectionView->performBatchUpdates_completion([&] { pCollectionView->reloadItemsAtIndexPaths(pending); },
                                                    [](bool) { ui::View_Animations::setAnimationsEnabled(true); });
}

void VLNOverviewViewController::adjustPendingReloadsForDeletedIndexPath(const ui::IndexPath& indexPath) {
    auto& pending = pIndexPathsToReloadNotAnimated;
    if (!pending.empty() && indexPath.row < pending.back().row) pending.pop_back();
}
