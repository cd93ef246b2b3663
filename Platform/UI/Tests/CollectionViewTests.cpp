// Collection views: the flow layout's grid, cells only for visible items and
// their reuse, updates that keep cells with their items, a mismatched update
// answered with a reload, and the reorderable layout's drag.
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/ReorderableFlowLayout.hpp"

#include <gtest/gtest.h>

namespace {

// Counts how often it was prepared for reuse and carries the name of the item it shows, so tests
// can tell recycling from wrong content.
class Cell final : public ui::CollectionViewCell {
public:
    void prepareForReuse() override { ++reused; }
    std::string name;
    int reused = 0;
};

// One object feeds both the grid and the layout, so a finished drag edits the same names the grid
// reads its cells from.
class Items final : public ui::CollectionViewDataSource, public ui::ReorderableFlowLayoutDataSource {
public:
    ns::Integer collectionView_numberOfItemsInSection(ui::CollectionView&, ns::Integer) override { return static_cast<ns::Integer>(names.size()); }
    ui::CollectionViewCellPtr collectionView_cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override {
        // The cast holds because the class registered under this identifier in SetUp makes a Cell.
        // The name is written on each request, so a reused cell does not keep that of its former
        // item.
        auto cell = std::static_pointer_cast<Cell>(view.dequeueReusableCellWithReuseIdentifier_forIndexPath(u"Cell", path));
        cell->name = names[static_cast<std::size_t>(path.row)];
        return cell;
    }
    // Item 0 is pinned: it cannot be picked up here, and the next method refuses its place as a
    // target.
    bool collectionView_canMoveItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override { return path.row != 0; }
    bool collectionView_itemAtIndexPath_canMoveToIndexPath(ui::CollectionView&, const ui::IndexPath&, const ui::IndexPath& to) override {
        return to.row != 0;
    }
    void collectionView_itemAtIndexPath_didMoveToIndexPath(ui::CollectionView&, const ui::IndexPath& from, const ui::IndexPath& to) override {
        // The name is copied before the erase, which would destroy it. The target row counts
        // positions after the removal: moving 4 to 1 turns p0 p1 p2 p3 p4 into p0 p4 p1 p2 p3.
        auto name = names[static_cast<std::size_t>(from.row)];
        names.erase(names.begin() + from.row);
        names.insert(names.begin() + to.row, name);
        moves.emplace_back(from.row, to.row);
    }
    std::vector<std::string> names;
    std::vector<std::pair<ns::Integer, ns::Integer>> moves;
};

class CollectionViewTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        layout->itemSize = {100, 100};
        layout->sectionInset = {10, 15, 10, 15};
        // Two columns of 100 with 10 between fit a width of 240; four rows fill 440.
        grid = std::make_shared<ui::CollectionView>(ui::MakeRect(0, 0, 240, 440), layout);
        // The cell class, the names and both data sources must be in place before reloadData asks
        // for cells.
        grid->registerCellClass_forCellWithReuseIdentifier([] { return std::make_shared<Cell>(); }, u"Cell");
        for (int i = 0; i < 20; ++i) items->names.push_back("p" + std::to_string(i));
        grid->setDataSource(items);
        layout->setDataSource(items);
        grid->reloadData();
    }
    // Gives the name on the item's cell, or "(none)" when the item has no cell at the moment.
    std::string shown(ns::Integer item) {
        auto cell = std::static_pointer_cast<Cell>(grid->cellForItemAtIndexPath({0, item}));
        return cell ? cell->name : "(none)";
    }

    ui::ReorderableFlowLayoutPtr layout = std::make_shared<ui::ReorderableFlowLayout>();
    std::shared_ptr<Items> items = std::make_shared<Items>();
    ui::CollectionViewPtr grid;
};

TEST_F(CollectionViewTests, TheFlowLayoutFillsRowsWithinTheInsets) {
    EXPECT_EQ(grid->layoutAttributesFrameForItemAtIndexPath({0, 0}), ui::MakeRect(15, 10, 100, 100));
    // Item 3 sits in the second column of the second row: x is 15 + 100 + 10 = 125 and y is 10 +
    // 100 + 10 = 120.
    EXPECT_EQ(grid->layoutAttributesFrameForItemAtIndexPath({0, 3}), ui::MakeRect(125, 120, 100, 100));
    EXPECT_FALSE(grid->layoutAttributesFrameForItemAtIndexPath({0, 20}));
    // Twenty items in two columns make ten rows with nine gaps between them, plus the top and
    // bottom insets: 1110 in all.
    EXPECT_EQ(grid->contentSize().height, 10 + 10 * 100 + 9 * 10 + 10);
}

TEST_F(CollectionViewTests, OnlyVisibleItemsGetCellsAndScrolledOutCellsAreReused) {
    EXPECT_EQ(grid->visibleCells().size(), 8u);  // rows 0 to 3 meet the bounds
    EXPECT_EQ(shown(8), "(none)");
    grid->scrollToItemAtIndexPath_atScrollPosition_animated({0, 19}, ui::CollectionViewScrollPosition::Bottom, false);
    EXPECT_EQ(shown(19), "p19");
    EXPECT_EQ(shown(0), "(none)");
    int reused = 0;
    // Which cell gets recycled is not fixed, so the counts are summed over all visible cells.
    for (const auto& cell : grid->visibleCells()) reused += std::static_pointer_cast<Cell>(cell)->reused;
    EXPECT_GT(reused, 0);
}

TEST_F(CollectionViewTests, UpdatesKeepCellsWithTheirItems) {
    // The data source changes first and the grid is told afterwards, because the grid checks its
    // new count against the source.
    items->names.insert(items->names.begin() + 1, "new");
    grid->insertItemsAtIndexPaths({{0, 1}});
    EXPECT_EQ(shown(1), "new");
    EXPECT_EQ(shown(2), "p1");
    items->names.erase(items->names.begin());
    grid->deleteItemsAtIndexPaths({{0, 0}});
    EXPECT_EQ(shown(0), "new");
    // One insertion and one deletion bring the count from 20 to 21 and back to 20.
    EXPECT_EQ(grid->numberOfItemsInSection(0), 20);
    items->names[0] = "renamed";
    grid->reloadItemsAtIndexPaths({{0, 0}});
    EXPECT_EQ(shown(0), "renamed");
}

TEST_F(CollectionViewTests, AnUpdateThatDoesNotMatchTheDataSourceReloadsEverything) {
    items->names.push_back("extra");
    items->names.push_back("extra2");
    // Reports one insertion where the source gained two: the grid would expect 21 items but finds
    // 22, so it falls back to a full reload.
    grid->insertItemsAtIndexPaths({{0, 20}});
    EXPECT_EQ(grid->numberOfItemsInSection(0), 22);
    EXPECT_EQ(grid->updates().back().kind, ui::CollectionView::UpdateKind::ReloadData);
}

TEST_F(CollectionViewTests, ABatchIsOneRecordAndItsCompletionComesOnTheNextTurn) {
    grid->clearUpdates();
    bool finished = false;
    // The one reload names two index paths, so the batch leaves a single record holding both. The
    // reload is done when the call returns, while the completion waits for the run loop.
    grid->performBatchUpdates_completion([&] { grid->reloadItemsAtIndexPaths({{0, 1}, {0, 2}}); },
                                         [&](bool done) { finished = done; });
    ASSERT_EQ(grid->updates().size(), 1u);
    EXPECT_EQ(grid->updates()[0].indexPaths.size(), 2u);
    EXPECT_FALSE(finished);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(finished);
}

TEST_F(CollectionViewTests, TheReorderableLayoutAsksBeforeItMovesAndReportsEachStep) {
    EXPECT_FALSE(layout->beginDraggingItemAtIndexPath(*grid, {0, 0}));
    ASSERT_TRUE(layout->beginDraggingItemAtIndexPath(*grid, {0, 4}));
    EXPECT_FALSE(layout->beginDraggingItemAtIndexPath(*grid, {0, 5}));  // one drag at a time
    EXPECT_FALSE(layout->dragToIndexPath(*grid, {0, 0}));               // refused place
    // The refused place above did not end the drag, so it can still go on to item 1. Only this
    // move reaches the data source, which is why one entry is expected, and p1 shifts to index 2.
    EXPECT_TRUE(layout->dragToIndexPath(*grid, {0, 1}));
    layout->endDragging(*grid);
    EXPECT_FALSE(layout->draggedIndexPath());
    ASSERT_EQ(items->moves.size(), 1u);
    EXPECT_EQ(items->moves[0], std::make_pair(ns::Integer{4}, ns::Integer{1}));
    EXPECT_EQ(shown(1), "p4");
    EXPECT_EQ(shown(2), "p1");
}

}  // namespace
