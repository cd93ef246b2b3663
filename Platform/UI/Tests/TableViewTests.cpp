// Table views: cells on demand and their reuse, and the row updates keeping
// shown cells and the selection on their rows.
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/UI/TableView.hpp"

namespace {

// Serves one label per row from names, which the tests edit directly. The table is not told of
// such edits, so each one has to be followed by the matching update call.
class Rows final : public ui::TableViewDataSource {
public:
    ns::Integer tableView_numberOfRowsInSection(ui::TableView&, ns::Integer) override { return static_cast<ns::Integer>(names.size()); }
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
        // Counts requests for a cell, whether the cell is then reused or newly built.
        ++made;
        auto cell = table.dequeueReusableCellWithIdentifier(u"Row");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ns::String(u"Row"));
        // Set on reused cells too, which would otherwise still show the text of their former row.
        cell->textLabel()->setText(ns::String(names[static_cast<std::size_t>(path.row)]));
        return cell;
    }
    std::vector<std::string> names;
    int made = 0;
};

class TableViewTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        rows->names = {"a", "b", "c", "d"};
        table->setDataSource(rows);
        table->reloadData();
    }
    // Looks up a cell without making one: a row that has not been displayed gives "-".
    std::string shown(ns::Integer row) {
        auto cell = table->cellForRowAtIndexPath({0, row});
        return cell ? cell->textLabel()->text()->UTF8String() : "-";
    }
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>();
};

TEST_F(TableViewTests, CellsAreMadeOnlyForShownRowsAndReused) {
    // The reload in SetUp has asked for no cells.
    EXPECT_EQ(rows->made, 0);
    auto first = table->displayRowAtIndexPath({0, 2});
    // The second call returns the cell already shown, so made stays at 1.
    EXPECT_EQ(table->displayRowAtIndexPath({0, 2}), first);
    EXPECT_EQ(rows->made, 1);
    // Only rows 0 to 3 exist.
    EXPECT_EQ(table->displayRowAtIndexPath({0, 9}), nullptr);
    table->reloadData();
    EXPECT_EQ(table->displayRowAtIndexPath({0, 0}), first) << "a reload puts shown cells back for reuse";
}

TEST_F(TableViewTests, UpdatesKeepCellsAndTheSelectionOnTheirRows) {
    // Puts all four rows on show, so the updates below have cells to carry along.
    for (ns::Integer row = 0; row < 4; ++row) table->displayRowAtIndexPath({0, row});
    table->selectRowAtIndexPath_animated_scrollPosition(ui::IndexPath{0, 2}, false, ui::TableViewScrollPosition::None);

    // The data changes first and the table is told afterwards, because the table compares its new
    // row count with the data source. The selected "c" moves from row 2 to row 1.
    rows->names.erase(rows->names.begin());  // a
    table->deleteRowsAtIndexPaths_withRowAnimation({{0, 0}}, ui::TableViewRowAnimation::Automatic);
    EXPECT_EQ(shown(0) + shown(1) + shown(2), "bcd");
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));

    rows->names.insert(rows->names.begin() + 3, "e");
    table->insertRowsAtIndexPaths_withRowAnimation({{0, 3}}, ui::TableViewRowAnimation::Fade);
    // An inserted row has no cell until it is displayed.
    EXPECT_EQ(shown(3), "-");

    // "c" and "b" swap places, and the selection follows "c" from row 1 to row 0.
    rows->names = {"c", "b", "d", "e"};
    table->moveRowAtIndexPath_toIndexPath({0, 1}, {0, 0});
    EXPECT_EQ(shown(0) + shown(1) + shown(2), "cbd");
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(table->inconsistencyCount(), 0);
    EXPECT_EQ(table->updates().size(), 4u);  // the reload, then one update each

    // A count that does not follow the update is caught and the table reloads.
    table->insertRowsAtIndexPaths_withRowAnimation({{0, 0}}, ui::TableViewRowAnimation::Automatic);
    // The names were left at 4 while the insert implies 5. The mismatch is counted and the reload
    // brings the table back to 4.
    EXPECT_EQ(table->inconsistencyCount(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
}

TEST_F(TableViewTests, EditingDecidesTapsAndDeleteControls) {
    EXPECT_FALSE(table->commitDeleteAtIndexPath({0, 0})) << "no delete control outside editing";
    table->setEditing_animated(true, false);
    EXPECT_FALSE(table->tapRowAtIndexPath({0, 0})) << "no selection while editing unless allowed";
    table->setAllowsSelectionDuringEditing(true);
    EXPECT_TRUE(table->tapRowAtIndexPath({0, 0}));
    EXPECT_TRUE(table->commitDeleteAtIndexPath({0, 0}));
    // Nothing here displayed the row directly, so its cell has to come from the calls above.
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isEditing());
}

}  // namespace
