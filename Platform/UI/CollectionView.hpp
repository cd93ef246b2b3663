// Collection views, headless: a grid of items in sections laid out by a
// flow layout (item size, spacing, section insets; rows fill the width),
// cells made on demand for the items inside the visible bounds, reused by
// identifier, item taps, insertions, deletions, moves and reloads (alone or
// in one batch with a completion), scrolling to an item, and a record of
// every update with its animation flag, which tests read.
//
// The data source is asked for counts and cells; the view keeps only the
// counts it was told of, so an update that does not match the data source is
// logged and answered with a full reload, as a screen would show it.
//
// Example:
//   auto grid = std::make_shared<ui::CollectionView>(ui::MakeRect(0, 0, 375, 667), layout);
//   grid->registerCellClass_forCellWithReuseIdentifier([] { return std::make_shared<MyCell>(); }, u"Cell");
//   grid->setDataSource(controller);
//   grid->reloadData();
//   grid->tapItemAtIndexPath({0, 2});   // the delegate hears didSelectItemAtIndexPath
#pragma once

#include "Platform/UI/ScrollView.hpp"
#include "Platform/UI/TableView.hpp"

#include <functional>
#include <map>
#include <vector>

namespace ui {

class CollectionViewCell : public View {
public:
    std::optional<ns::String> reuseIdentifier() const { return reuseIdentifier_; }
    // Back to a fresh state before the data source configures the cell again.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    std::optional<ns::String> reuseIdentifier_;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

enum class CollectionViewScrollPosition { None = 0, Top = 1, CenteredVertically = 2, Bottom = 4 };

class CollectionView;

// Item size, spacing and section insets; rows of items fill the view's width.
class CollectionViewFlowLayout : public ns::Object {
public:
    Size itemSize{50, 50};
    double minimumInteritemSpacing = 10;
    double minimumLineSpacing = 10;
    EdgeInsets sectionInset;

    // The frame of the item in the content; nil outside the view's items.
    std::optional<Rect> layoutAttributesForItemAtIndexPath(const CollectionView& view, const IndexPath& indexPath) const;
    Size collectionViewContentSize(const CollectionView& view) const;
    ns::String className() const override { return u"UICollectionViewFlowLayout"; }

private:
    ns::Integer columns(const CollectionView& view) const;
};

using CollectionViewFlowLayoutPtr = std::shared_ptr<CollectionViewFlowLayout>;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual ns::Integer numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual ns::Integer collectionView_numberOfItemsInSection(CollectionView&, ns::Integer section) = 0;
    virtual CollectionViewCellPtr collectionView_cellForItemAtIndexPath(CollectionView&, const IndexPath& indexPath) = 0;
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void collectionView_didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    // Nil: the layout's item size.
    virtual std::optional<Size> collectionView_sizeForItemAtIndexPath(CollectionView&, const IndexPath&) { return std::nullopt; }
};

class CollectionView : public ScrollView {
public:
    enum class UpdateKind { ReloadData, Insert, Delete, Move, Reload, Batch };
    struct Update {
        UpdateKind kind;
        std::vector<IndexPath> indexPaths;  // a move: from, to
        bool animated;
    };

    CollectionView(const Rect& frame, CollectionViewFlowLayoutPtr layout);

    const CollectionViewFlowLayoutPtr& collectionViewLayout() const { return layout_; }
    void setDataSource(const std::shared_ptr<CollectionViewDataSource>& source) { dataSource_ = source; }
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }

    using CellMaker = std::function<CollectionViewCellPtr()>;
    void registerCellClass_forCellWithReuseIdentifier(CellMaker maker, const ns::String& identifier);
    // A cell of that identifier: one waiting for reuse (prepared) or a new one.
    // Asserts that the identifier was registered.
    CollectionViewCellPtr dequeueReusableCellWithReuseIdentifier_forIndexPath(const ns::String& identifier, const IndexPath& indexPath);

    ns::Integer numberOfSections() const { return static_cast<ns::Integer>(counts_.size()); }
    ns::Integer numberOfItemsInSection(ns::Integer section) const;
    // The item's size: the delegate's, else the layout's.
    Size sizeForItemAtIndexPath(const IndexPath& indexPath) const;

    void reloadData();
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void moveItemAtIndexPath_toIndexPath(const IndexPath& from, const IndexPath& to);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    // The updates inside run as one: one record, one check against the data
    // source, cells refreshed once; the completion comes on the next turn of
    // the main run loop (finished YES).
    void performBatchUpdates_completion(const std::function<void()>& updates, ns::Block<void(bool finished)> completion);

    // The cells of the items inside the visible bounds (made on demand).
    std::vector<CollectionViewCellPtr> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // The item's cell when it is visible, else nil.
    CollectionViewCellPtr cellForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    std::optional<Rect> layoutAttributesFrameForItemAtIndexPath(const IndexPath& indexPath) const;
    void scrollToItemAtIndexPath_atScrollPosition_animated(const IndexPath& indexPath, CollectionViewScrollPosition position,
                                                           bool animated);

    // A tap on the item, as a finger would make it.
    void tapItemAtIndexPath(const IndexPath& indexPath);

    const std::vector<Update>& updates() const { return updates_; }
    void clearUpdates() { updates_.clear(); }

    void layoutSubviews() override;
    ns::String className() const override { return u"UICollectionView"; }

protected:
    void contentOffsetDidChange() override;

private:
    void record(UpdateKind kind, std::vector<IndexPath> indexPaths);
    void afterUpdate();
    void refreshCells(bool reconfigureAll, const std::vector<IndexPath>& reconfigure);
    void recycle(const CollectionViewCellPtr& cell);
    std::vector<ns::Integer> dataSourceCounts();
    void updateContentSize();

    CollectionViewFlowLayoutPtr layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::map<ns::String, CellMaker> makers_;
    std::map<ns::String, std::vector<CollectionViewCellPtr>> reusable_;
    std::vector<ns::Integer> counts_;
    std::map<IndexPath, CollectionViewCellPtr> cells_;
    std::vector<Update> updates_;
    int batchDepth_ = 0;
    std::vector<IndexPath> batchReloads_;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace ui
