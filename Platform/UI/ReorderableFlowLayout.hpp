// A flow layout whose items the user drags into a new order. The data source
// decides which items may be picked up and where they may go; a drag begins
// on an item, follows the finger from item place to item place (each step
// moves the item on screen and tells the data source, whose objects are still
// at their old places when it hears of the move) and ends when the finger
// lifts. The delegate hears the beginning and the end of a drag.
//
// Example:
//   layout->setDataSource(controller);
//   if (layout->beginDraggingItemAtIndexPath(*grid, {0, 4})) {
//       layout->dragToIndexPath(*grid, {0, 1});   // itemAtIndexPath_didMoveToIndexPath(4 -> 1)
//       layout->endDragging(*grid);
//   }
#pragma once

#include "Platform/UI/CollectionView.hpp"

namespace ui {

class ReorderableFlowLayoutDataSource {
public:
    virtual ~ReorderableFlowLayoutDataSource() = default;
    virtual bool collectionView_canMoveItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual bool collectionView_itemAtIndexPath_canMoveToIndexPath(CollectionView&, const IndexPath&, const IndexPath&) { return true; }
    // The item moved on screen from `from` to `to`; the data source brings its objects in line.
    virtual void collectionView_itemAtIndexPath_didMoveToIndexPath(CollectionView&, const IndexPath& from, const IndexPath& to) = 0;
};

class ReorderableFlowLayoutDelegate {
public:
    virtual ~ReorderableFlowLayoutDelegate() = default;
    virtual void collectionView_layout_willBeginDraggingItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void collectionView_layout_didEndDraggingItemAtIndexPath(CollectionView&, const IndexPath&) {}
};

class ReorderableFlowLayout final : public CollectionViewFlowLayout {
public:
    void setDataSource(const std::shared_ptr<ReorderableFlowLayoutDataSource>& source) { dataSource_ = source; }
    void setDelegate(const std::shared_ptr<ReorderableFlowLayoutDelegate>& delegate) { delegate_ = delegate; }

    // NO when a drag is running, the item does not exist or may not move.
    bool beginDraggingItemAtIndexPath(CollectionView& view, const IndexPath& indexPath);
    // NO when no drag runs, the place is outside the items or refused; the item stays where it was.
    bool dragToIndexPath(CollectionView& view, const IndexPath& indexPath);
    void endDragging(CollectionView& view);
    // Where the dragged item is now; nil when no drag runs.
    std::optional<IndexPath> draggedIndexPath() const { return dragged_; }

    ns::String className() const override { return u"ReorderableFlowLayout"; }

private:
    std::weak_ptr<ReorderableFlowLayoutDataSource> dataSource_;
    std::weak_ptr<ReorderableFlowLayoutDelegate> delegate_;
    std::optional<IndexPath> dragged_;
};

using ReorderableFlowLayoutPtr = std::shared_ptr<ReorderableFlowLayout>;

}  // namespace ui
