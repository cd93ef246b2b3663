// Dragging items of a flow layout into a new order.
#include "Platform/UI/ReorderableFlowLayout.hpp"

namespace ui {

namespace {

bool isItem(const CollectionView& view, const IndexPath& path) {
    // The section is checked first, so the view is not asked for the item count of a section it
    // lacks.
    return path.section >= 0 && path.section < view.numberOfSections() && path.row >= 0 && path.row < view.numberOfItemsInSection(path.section);
}

}  // namespace

bool ReorderableFlowLayout::beginDraggingItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {
    if (dragged_ || !isItem(view, indexPath)) return false;
    auto source = dataSource_.lock();
    if (source && !source->collectionView_canMoveItemAtIndexPath(view, indexPath)) return false;
    // Set before the delegate is told, so draggedIndexPath() already answers in its callback.
    dragged_ = indexPath;
    if (auto delegate = delegate_.lock()) delegate->collectionView_layout_willBeginDraggingItemAtIndexPath(view, indexPath);
    return true;
}

bool ReorderableFlowLayout::dragToIndexPath(CollectionView& view, const IndexPath& indexPath) {
    if (!dragged_ || !isItem(view, indexPath) || indexPath.section != dragged_->section) return false;
    // Staying in place succeeds without asking or telling the data source.
    if (indexPath == *dragged_) return true;
    auto source = dataSource_.lock();
    if (source && !source->collectionView_itemAtIndexPath_canMoveToIndexPath(view, *dragged_, indexPath)) return false;
    const IndexPath from = *dragged_;
    // The order matters: the data source reorders its objects before the batch update moves the
    // cell, so the view finds the new order if it reads them again. The old path is copied first
    // because it is overwritten here.
    dragged_ = indexPath;
    if (source) source->collectionView_itemAtIndexPath_didMoveToIndexPath(view, from, indexPath);
    view.performBatchUpdates_completion([&] { view.moveItemAtIndexPath_toIndexPath(from, indexPath); }, nullptr);
    return true;
}

void ReorderableFlowLayout::endDragging(CollectionView& view) {
    if (!dragged_) return;
    // Cleared before the delegate hears of the end, so it may begin another drag from its
    // callback.
    const IndexPath at = *std::exchange(dragged_, std::nullopt);
    if (auto delegate = delegate_.lock()) delegate->collectionView_layout_didEndDraggingItemAtIndexPath(view, at);
}

}  // namespace ui
