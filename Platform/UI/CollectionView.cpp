// The headless collection view and its flow layout.
#include "Platform/UI/CollectionView.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/TextDragDrop.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {

namespace {

// The comparisons are strict, so rectangles that only touch don't intersect: an item starting at y
// 667 is outside bounds that end at 667.
bool intersects(const Rect& a, const Rect& b) { return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY(); }

}  // namespace

// ---- flow layout

ns::Integer CollectionViewFlowLayout::columns(const CollectionView& view) const {
    // The first item's size sets the column count for every section, so all rows share one grid.
    const Size item = view.sizeForItemAtIndexPath({0, 0});
    const double width = view.bounds().width() - sectionInset.left - sectionInset.right;
    if (item.width <= 0) return 1;
    // n items need n widths and n - 1 gaps; adding one gap to both sides gives this division. With
    // width 375, items 50 wide and spacing 10, 385 / 60 is 6.4, so 6 fit. An item wider than the
    // view still gets one column, which keeps the divisions by perRow valid.
    const auto fitting = static_cast<ns::Integer>(std::floor((width + minimumInteritemSpacing) / (item.width + minimumInteritemSpacing)));
    return std::max<ns::Integer>(1, fitting);
}

std::optional<Rect> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const CollectionView& view,
                                                                                 const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= view.numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= view.numberOfItemsInSection(indexPath.section))
        return std::nullopt;
    const Size item = view.sizeForItemAtIndexPath(indexPath);
    const ns::Integer perRow = columns(view);
    double top = 0;
    for (ns::Integer section = 0; section < indexPath.section; ++section) {
        // Rounds up to whole rows: 7 items at 6 per row give 12 / 6 = 2 rows, and an empty section
        // gives 5 / 6 = 0 rows. An empty section still takes up its top and bottom insets.
        const ns::Integer rows = (view.numberOfItemsInSection(section) + perRow - 1) / perRow;
        top += sectionInset.top + sectionInset.bottom + static_cast<double>(rows) * item.height +
               static_cast<double>(std::max<ns::Integer>(0, rows - 1)) * minimumLineSpacing;
    }
    // With 6 per row, item 8 is in row 1, column 2; with 50 by 50 items, spacing 10 and no insets,
    // its frame in the first section starts at x 120, y 60.
    const ns::Integer row = indexPath.row / perRow, column = indexPath.row % perRow;
    return MakeRect(sectionInset.left + static_cast<double>(column) * (item.width + minimumInteritemSpacing),
                    top + sectionInset.top + static_cast<double>(row) * (item.height + minimumLineSpacing), item.width, item.height);
}

Size CollectionViewFlowLayout::collectionViewContentSize(const CollectionView& view) const {
    double height = 0;
    const ns::Integer perRow = columns(view);
    const Size item = view.sizeForItemAtIndexPath({0, 0});
    for (ns::Integer section = 0; section < view.numberOfSections(); ++section) {
        const ns::Integer rows = (view.numberOfItemsInSection(section) + perRow - 1) / perRow;
        // Spacing lies only between rows, so 2 rows of 50 with spacing 10 take 110; the max keeps
        // a section without rows from subtracting a gap.
        height += sectionInset.top + sectionInset.bottom + static_cast<double>(rows) * item.height +
                  static_cast<double>(std::max<ns::Integer>(0, rows - 1)) * minimumLineSpacing;
    }
    return {view.bounds().width(), height};
}

// ---- the view

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayoutPtr layout)
    : layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
    // counts_ is still empty here, so the view has no sections until reloadData asks the data
    // source.
    setFrame(frame);
}

void CollectionView::registerCellClass_forCellWithReuseIdentifier(CellMaker maker, const ns::String& identifier) {
    makers_[identifier] = std::move(maker);
}

CollectionViewCellPtr CollectionView::dequeueReusableCellWithReuseIdentifier_forIndexPath(const ns::String& identifier, const IndexPath&) {
    auto& waiting = reusable_[identifier];
    if (!waiting.empty()) {
        auto cell = waiting.back();
        waiting.pop_back();
        // Waiting cells still carry the content of their former item, so they are prepared before
        // the data source fills them again.
        cell->prepareForReuse();
        return cell;
    }
    auto maker = makers_.find(identifier);
    assert(maker != makers_.end() && "a cell identifier must be registered before it is dequeued");
    // Where assert is compiled out, an unregistered identifier gives nil, which refreshCells skips
    // if the data source passes it on.
    if (maker == makers_.end()) return nullptr;
    auto cell = maker->second();
    // recycle picks the reuse list by this identifier, so it is set here and makers needn't care
    // about it.
    cell->reuseIdentifier_ = identifier;
    return cell;
}

ns::Integer CollectionView::numberOfItemsInSection(ns::Integer section) const {
    return section >= 0 && section < numberOfSections() ? counts_[static_cast<std::size_t>(section)] : 0;
}

Size CollectionView::sizeForItemAtIndexPath(const IndexPath& indexPath) const {
    if (auto delegate = delegate_.lock())
        if (auto size = delegate->collectionView_sizeForItemAtIndexPath(const_cast<CollectionView&>(*this), indexPath)) return *size;
    return layout_->itemSize;
}

std::vector<ns::Integer> CollectionView::dataSourceCounts() {
    std::vector<ns::Integer> counts;
    auto source = dataSource_.lock();
    // Without a data source the result is empty, which reloadData takes over as no sections at
    // all.
    if (!source) return counts;
    const ns::Integer sections = source->numberOfSectionsInCollectionView(*this);
    for (ns::Integer section = 0; section < sections; ++section)
        counts.push_back(std::max<ns::Integer>(0, source->collectionView_numberOfItemsInSection(*this, section)));
    return counts;
}

void CollectionView::recycle(const CollectionViewCellPtr& cell) {
    cell->removeFromSuperview();
    // A cell that was not made by the dequeue method has no identifier; it leaves the screen but
    // isn't kept for reuse.
    if (cell->reuseIdentifier_) reusable_[*cell->reuseIdentifier_].push_back(cell);
}

void CollectionView::updateContentSize() { setContentSize(layout_->collectionViewContentSize(*this)); }

void CollectionView::reloadData() {
    // Cells go back for reuse before the data source is asked again, so refreshCells can be served
    // with the same objects. The new counts must be in place before the content size and the
    // cells, as both are computed from them.
    for (const auto& [path, cell] : cells_) recycle(cell);
    cells_.clear();
    counts_ = dataSourceCounts();
    record(UpdateKind::ReloadData, {});
    updateContentSize();
    refreshCells(false, {});
}

void CollectionView::record(UpdateKind kind, std::vector<IndexPath> indexPaths) {
    if (batchDepth_ > 0 && kind != UpdateKind::Batch && kind != UpdateKind::ReloadData) {
        // Inside a batch the record keeps the single steps under the batch entry.
        updates_.back().indexPaths.insert(updates_.back().indexPaths.end(), indexPaths.begin(), indexPaths.end());
        return;
    }
    updates_.push_back({kind, std::move(indexPaths), View_Animations::areAnimationsEnabled()});
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    auto sorted = indexPaths;
    // Paths name positions after the insertion, so they are applied in ascending order: inserting
    // rows 1 and 3 into A, B, C gives A, new, B, new, C.
    std::sort(sorted.begin(), sorted.end());
    for (const auto& path : sorted) {
        if (path.section < 0 || path.section >= numberOfSections()) continue;
        ++counts_[static_cast<std::size_t>(path.section)];
        std::map<IndexPath, CollectionViewCellPtr> moved;
        // Cells at or behind the new row move up one key. They go into a new map because map keys
        // can't be changed in place; their frames follow later in refreshCells.
        for (auto& [at, cell] : cells_) moved[at.section == path.section && at.row >= path.row ? IndexPath{at.section, at.row + 1} : at] = cell;
        cells_ = std::move(moved);
    }
    record(UpdateKind::Insert, sorted);
    afterUpdate();
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    auto sorted = indexPaths;
    // Paths name positions before the deletion, so the highest goes first: removing row 3 and then
    // row 1 leaves row 1 where it was, while the other order would shift row 3 to 2.
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& path : sorted) {
        // A section that is already empty is skipped, so its count can't fall below zero.
        if (path.section < 0 || path.section >= numberOfSections() || counts_[static_cast<std::size_t>(path.section)] == 0) continue;
        --counts_[static_cast<std::size_t>(path.section)];
        std::map<IndexPath, CollectionViewCellPtr> moved;
        for (auto& [at, cell] : cells_) {
            if (at == path) {
                recycle(cell);
                continue;
            }
            moved[at.section == path.section && at.row > path.row ? IndexPath{at.section, at.row - 1} : at] = cell;
        }
        cells_ = std::move(moved);
    }
    record(UpdateKind::Delete, sorted);
    afterUpdate();
}

void CollectionView::moveItemAtIndexPath_toIndexPath(const IndexPath& from, const IndexPath& to) {
    if (from.section != to.section) {
        // Items stay in their section in this model; a move across is a reload.
        record(UpdateKind::Move, {from, to});
        // counts_ is left as it was. If the data source went from 3 and 2 items to 2 and 3, the
        // comparison in afterUpdate fails and leads to the full reload.
        afterUpdate();
        return;
    }
    std::map<IndexPath, CollectionViewCellPtr> moved;
    for (auto& [at, cell] : cells_) {
        IndexPath target = at;
        if (at.section == from.section) {
            // The rows between the two places close the gap. Moving row 1 to 4 turns rows 2 to 4
            // into 1 to 3; moving row 4 to 1 turns rows 1 to 3 into 2 to 4. The section's count
            // stays the same.
            if (at.row == from.row) target = to;
            else if (from.row < to.row && at.row > from.row && at.row <= to.row) target.row = at.row - 1;
            else if (to.row < from.row && at.row >= to.row && at.row < from.row) target.row = at.row + 1;
        }
        moved[target] = cell;
    }
    cells_ = std::move(moved);
    record(UpdateKind::Move, {from, to});
    afterUpdate();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    record(UpdateKind::Reload, indexPaths);
    if (batchDepth_ > 0) {
        // In a batch the paths wait until all other steps are applied, so they are matched against
        // the positions after the batch.
        batchReloads_.insert(batchReloads_.end(), indexPaths.begin(), indexPaths.end());
        return;
    }
    refreshCells(false, indexPaths);
}

void CollectionView::performBatchUpdates_completion(const std::function<void()>& updates, ns::Block<void(bool finished)> completion) {
    // Recorded before the depth rises, so that the steps inside find this entry and add their
    // paths to it.
    record(UpdateKind::Batch, {});
    ++batchDepth_;
    if (updates) updates();
    --batchDepth_;
    // Only the outermost batch checks and refreshes. The depth is lowered first because
    // afterUpdate returns at once while it is above zero.
    if (batchDepth_ == 0) {
        afterUpdate();
        // Emptying the list before refreshCells calls the data source keeps these paths out of any
        // later batch.
        auto reloads = std::exchange(batchReloads_, {});
        refreshCells(false, reloads);
    }
    if (completion) ns::dispatchMain([completion]() mutable { ns::callOnceAndClear(completion, true); });
}

void CollectionView::afterUpdate() {
    if (batchDepth_ > 0) return;
    // Counts must match in the number of sections and in each section. After inserting one item
    // into 3, the view holds 4; a data source still answering 3 causes a reload. So the app must
    // change its data before the update is checked. reloadData doesn't come back here, so this
    // can't loop.
    if (dataSource_.lock() && dataSourceCounts() != counts_) {
        ns::Log("Invalid update of the collection view: the item counts differ from the data source's; reloading");
        reloadData();
        return;
    }
    updateContentSize();
    refreshCells(false, {});
}

// Works in two passes: the first keeps or recycles the cells there are, the second asks the data
// source for those missing in the visible bounds. Cells that stay only get a new frame and aren't
// configured again; a path in `reconfigure` loses its cell in the first pass and gets one again in
// the second.
void CollectionView::refreshCells(bool reconfigureAll, const std::vector<IndexPath>& reconfigure) {
    auto source = dataSource_.lock();
    const Rect visible = bounds();
    std::map<IndexPath, CollectionViewCellPtr> kept;
    for (auto& [path, cell] : cells_) {
        auto frame = layout_->layoutAttributesForItemAtIndexPath(*this, path);
        const bool stays = frame && intersects(*frame, visible) && !reconfigureAll &&
                           std::find(reconfigure.begin(), reconfigure.end(), path) == reconfigure.end();
        if (stays) {
            cell->setFrame(*frame);
            kept[path] = cell;
        } else {
            recycle(cell);
        }
    }
    // Must come before the second pass, which uses cells_ to tell which items still need a cell.
    cells_ = std::move(kept);
    // When the data source is gone, remaining cells are still placed or recycled, but no new ones
    // can be made.
    if (!source) return;
    for (ns::Integer section = 0; section < numberOfSections(); ++section) {
        for (ns::Integer item = 0; item < numberOfItemsInSection(section); ++item) {
            const IndexPath path{section, item};
            if (cells_.count(path)) continue;
            auto frame = layout_->layoutAttributesForItemAtIndexPath(*this, path);
            if (!frame || !intersects(*frame, visible)) continue;
            auto cell = source->collectionView_cellForItemAtIndexPath(*this, path);
            // An item whose cell is nil stays blank and is asked for again at the next refresh.
            if (!cell) continue;
            cell->setFrame(*frame);
            addSubview(cell);
            cells_[path] = cell;
        }
    }
}

std::vector<CollectionViewCellPtr> CollectionView::visibleCells() {
    std::vector<CollectionViewCellPtr> out;
    // Lists what the last refresh left in cells_; nothing is made here.
    for (const auto& [path, cell] : cells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : cells_) out.push_back(path);
    return out;
}

CollectionViewCellPtr CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
    auto found = cells_.find(indexPath);
    return found == cells_.end() ? nullptr : found->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    // Compares by address, so a cell that was recycled has no path.
    for (const auto& [path, each] : cells_)
        if (each.get() == &cell) return path;
    return std::nullopt;
}

std::optional<Rect> CollectionView::layoutAttributesFrameForItemAtIndexPath(const IndexPath& indexPath) const {
    return layout_->layoutAttributesForItemAtIndexPath(*this, indexPath);
}

void CollectionView::scrollToItemAtIndexPath_atScrollPosition_animated(const IndexPath& indexPath, CollectionViewScrollPosition position,
                                                                       bool animated) {
    auto frame = layoutAttributesFrameForItemAtIndexPath(indexPath);
    if (!frame) return;
    const double height = bounds().height();
    double y = contentOffset().y;
    // For a view 100 high and an item from y 300 to 350, Top gives 300, CenteredVertically 275 and
    // Bottom 250. None scrolls only as far as needed, and not at all when the item is fully
    // visible.
    switch (position) {
    case CollectionViewScrollPosition::Top: y = frame->minY(); break;
    case CollectionViewScrollPosition::CenteredVertically: y = frame->minY() + frame->height() / 2 - height / 2; break;
    case CollectionViewScrollPosition::Bottom: y = frame->maxY() - height; break;
    case CollectionViewScrollPosition::None:
        if (frame->minY() < y) y = frame->minY();
        else if (frame->maxY() > y + height) y = frame->maxY() - height;
        break;
    }
    // Keeps the offset within the content: 1000 of content in a view 667 high allows 0 to 333.
    // Content shorter than the view allows only 0, hence the inner max.
    y = std::max(0.0, std::min(y, std::max(0.0, contentSize().height - height)));
    setContentOffset_animated({contentOffset().x, y}, animated);
    refreshCells(false, {});
}

void CollectionView::tapItemAtIndexPath(const IndexPath& indexPath) {
    // Checked against the view's own counts; the item needn't be visible to be tapped.
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= numberOfItemsInSection(indexPath.section))
        return;
    if (auto delegate = delegate_.lock()) delegate->collectionView_didSelectItemAtIndexPath(*this, indexPath);
}

// A new offset brings other items into the visible bounds, so cells are recycled and made as the
// view scrolls.
void CollectionView::contentOffsetDidChange() { refreshCells(false, {}); }

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // New bounds can change the column count: going from 375 to 667 wide turns 6 columns of 50
    // with spacing 10 into 11. So the content height is computed again and every cell placed anew.
    updateContentSize();
    refreshCells(false, {});
}

}  // namespace ui
