// The appearance record's rules on the browser's tables, rows, headers,
// icons and title view, and the button with caller data.
#include "Dockra/UI/DXButton.hpp"
#include "Dockra/UI/DXFolderTitleView.hpp"
#include "Dockra/UI/DXTableViewController.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Text/Color.hpp"

namespace browser_testing {
namespace {

class DXBrowserAppearanceTests : public BrowserTest {
protected:
    // This is the shared kit's own record, not a copy, so a change made through it counts for
    // whatever reads the record afterwards.
    DXApperance& appearance() { return *DXDockra::sharedKit()->pApperance(); }
    // One object each: colours are compared by identity here.
    const ui::ColorPtr& red() { return red_; }
    const ui::ColorPtr& blue() { return blue_; }
    ui::ColorPtr red_ = ui::Color::colorWithRed_green_blue_alpha(1, 0, 0, 1);
    ui::ColorPtr blue_ = ui::Color::colorWithRed_green_blue_alpha(0, 0, 1, 1);
    // Loads a table screen without a window, so the record's rules can be checked on the bare
    // table.
    std::shared_ptr<ui::TableView> loadedTable(ui::TableViewStyle style) {
        auto screen = std::make_shared<DXTableViewController>(style);
        // The caller gets only the table, so the fixture holds the controller until the test ends.
        screens_.push_back(screen);
        auto table = screen->tableView();
        table->setSeparatorColor(blue());  // a load always resets it to the record's value
        // Called by hand after the separator colour was set, so the load can be seen to replace
        // it.
        screen->viewDidLoad();
        return table;
    }
    std::vector<std::shared_ptr<DXTableViewController>> screens_;
};

TEST_F(DXBrowserAppearanceTests, TableBackgroundsFollowTheStyleRules) {
    struct Case {
        const char* name;
        bool plainColour;
        bool tableColour;
        ui::TableViewStyle style;
        const char* expected;  // "plain", "table" or "none"
    };
    // A plain table prefers the plain colour and falls back on the table colour, while a grouped
    // one looks at the table colour alone. With both set, Plain therefore gives red and Grouped
    // gives blue.
    const std::vector<Case> cases = {
        {"nothing set", false, false, ui::TableViewStyle::Grouped, "none"},
        {"grouped table, plain colour only", true, false, ui::TableViewStyle::Grouped, "none"},
        {"plain table, table colour only", false, true, ui::TableViewStyle::Plain, "table"},
        {"plain table, both", true, true, ui::TableViewStyle::Plain, "plain"},
        {"grouped table, both", true, true, ui::TableViewStyle::Grouped, "table"},
    };
    for (const auto& c : cases) {
        // Both fields are written in each round, null included, so no colour carries over from the
        // row before.
        appearance().pTableViewPlainBackgroundColor = c.plainColour ? red() : nullptr;
        appearance().pTableViewBackgroundColor = c.tableColour ? blue() : nullptr;
        auto table = loadedTable(c.style);
        const std::string expected = c.expected;
        EXPECT_EQ(table->backgroundColor(), expected == "plain" ? red() : expected == "table" ? blue() : nullptr) << c.name;
        // The record has no separator colour here, so the blue set by loadedTable() must be gone.
        EXPECT_EQ(table->separatorColor(), nullptr) << c.name;
    }
}

TEST_F(DXBrowserAppearanceTests, RowsHeadersAndFootersTakeOnlyTheColoursThatAreSet) {
    // The table is loaded while the record is still empty. The colours set further down take
    // effect without another load, because they are applied when a row, header or footer is
    // displayed.
    auto table = loadedTable(ui::TableViewStyle::Plain);
    ui::TableViewCell untouched;
    table->displayCell_forRow(untouched, 0);
    EXPECT_EQ(untouched.textLabel()->textColor(), nullptr);
    EXPECT_EQ(untouched.backgroundColor(), nullptr);
    EXPECT_EQ(untouched.selectedBackgroundView(), nullptr);

    appearance().pTableViewCellTextColor = red();
    appearance().pTableViewCellSelectedTextColor = blue();
    appearance().pTableViewCellBackgroundColor = blue();
    appearance().pTableViewCellSelectedColor = red();
    appearance().pTableViewSectionHeaderTextColor = red();
    appearance().pTableViewSectionFooterTextColor = blue();
    ui::TableViewCell cell;
    table->displayCell_forRow(cell, 0);
    EXPECT_EQ(cell.textLabel()->textColor(), red());
    // One text colour serves both labels, and the selected text colour goes to their highlighted
    // state.
    EXPECT_EQ(cell.detailTextLabel()->textColor(), red());
    EXPECT_EQ(cell.detailTextLabel()->highlightedTextColor(), blue());
    EXPECT_EQ(cell.backgroundColor(), blue());
    // The selected colour arrives as a background view, which was absent while the colour was
    // unset.
    ASSERT_NE(cell.selectedBackgroundView(), nullptr);
    EXPECT_EQ(cell.selectedBackgroundView()->backgroundColor(), red());

    ui::TableViewHeaderFooterView header, footer;
    table->displayHeaderView_forSection(header, 0);
    table->displayFooterView_forSection(footer, 0);
    EXPECT_EQ(header.textLabel()->textColor(), red());
    EXPECT_EQ(footer.textLabel()->textColor(), blue());
    // The section header colour is red at this point, but a title view takes its text colour from
    // pTableViewHeaderViewTextColor, which is unset here.
    auto custom = DXFolderTitleView::viewWithTitle_andImage(ns::String(u"Docs"), std::nullopt);
    table->displayHeaderView_forSection(*custom, 0);
    EXPECT_EQ(custom->pTitleLabel()->textColor(), nullptr) << "a custom header colours itself";

    // Before 13.0 the selected-row colour has no effect.
    auto old = ui::DeviceProfile::phone();
    // Only the system version differs from the phone profile and the colours stay set, so the
    // missing view can be due to nothing else.
    old.systemVersion = u"12.4";
    useProfile(old);
    ui::TableViewCell oldCell;
    table->displayCell_forRow(oldCell, 0);
    EXPECT_EQ(oldCell.selectedBackgroundView(), nullptr);
}

TEST_F(DXBrowserAppearanceTests, IconStylesChooseTheRowImages) {
    struct Case {
        ns::Integer style;
        ns::Integer highlightedStyle;
        std::optional<const char16_t*> file, folder, highlightedFile;
    };
    // Styles 0 and 1 name the same images, 2 the white ones, and 3 leaves the row without any. The
    // highlighted image keeps the ordinary name even for style 2.
    const std::vector<Case> cases = {
        {0, 0, u"FM_document", u"FM_folder", u"FM_document"},
        {1, 1, u"FM_document", u"FM_folder", u"FM_document"},
        {2, 2, u"FM_document_white", u"FM_folder_white", u"FM_document"},
        {3, 3, std::nullopt, std::nullopt, std::nullopt},
    };
    // Both items must exist before a screen is shown, since the local folder is listed as the
    // screen appears.
    write("a.txt", "x");
    makeFolder("F");
    for (const auto& c : cases) {
        appearance().pFileIconStyle = c.style;
        appearance().pFileIconHighlitedStyle = c.highlightedStyle;
        // Style 3 would take the folder's image away if it were used, but the folder follows
        // pFileIconStyle.
        appearance().pFolderIconStyle = 3;  // stored only
        // A new screen in each round has its rows made with the styles just set.
        auto screen = show(localRoot());
        auto name = [](std::optional<const char16_t*> n) { return n ? std::optional<ns::String>(ns::String(*n)) : std::nullopt; };
        // The row is looked up by name, so the test does not depend on how files and folders are
        // sorted.
        auto file = row(*screen, rowNamed(*screen, "a.txt"));
        EXPECT_EQ(file->imageName(), name(c.file)) << c.style;
        EXPECT_EQ(row(*screen, rowNamed(*screen, "F"))->imageName(), name(c.folder)) << c.style;
        EXPECT_EQ(file->highlightedImageName(), name(c.highlightedFile)) << c.style;
    }
}

TEST_F(DXBrowserAppearanceTests, TitleViewAndBrowserTakeTheRecordsColours) {
    appearance().pTableViewHeaderViewBackgroundColor = red();
    appearance().pTableViewHeaderViewTextColor = blue();
    appearance().pFolderTitleViewActivityIndicatorViewStyle = 2;
    auto title = DXFolderTitleView::viewWithTitle_andImage(ns::String(u"Docs"), ns::String(u"icon"));
    EXPECT_EQ(title->backgroundColor(), red());
    EXPECT_EQ(title->pTitleLabel()->textColor(), blue());
    EXPECT_EQ(title->pTitleLabel()->text(), ns::String(u"Docs"));
    EXPECT_EQ(title->pActivityIndicatorStyle(), 2);
    EXPECT_TRUE(title->pActivityIndicator()->isAnimating());
    // The indicator runs from the moment the view is made, so whoever shows the view has to stop
    // it.
    title->hideActivityIndicator();
    EXPECT_TRUE(title->pActivityIndicator()->isHidden());

    // The browser's table is white without a table colour; bar tint and label colour apply even when unset.
    auto screen = show(scriptedFolder());
    ASSERT_TRUE(screen->pTableView()->backgroundColor());
    // White is compared by value, because the test does not hold the very object the screen uses.
    EXPECT_TRUE(screen->pTableView()->backgroundColor()->isEqualToColor(*ui::Color::whiteColor()));
    EXPECT_EQ(screen->pSelectionView()->ownTintColor(), nullptr);
    appearance().pTableViewBackgroundColor = blue();
    appearance().pToolbarTintColor = red();
    // The first screen was loaded before these two colours were set, so a second one is shown to
    // take them.
    screen = show(scriptedFolder());
    EXPECT_EQ(screen->pTableView()->backgroundColor(), blue());
    EXPECT_EQ(screen->pSelectionView()->ownTintColor(), red());
}

TEST(DXButton, ExtraIsMadeOnFirstRead) {
    DXButton button;
    // The two accessors differ: pExtraMutable() only reports what is there, while pExtra() makes
    // the dictionary when it is missing.
    EXPECT_FALSE(button.pExtraMutable());
    button.pExtra().setObject_forKey(ns::Id(1), u"k");
    // Both accessors now give the same dictionary, so the value stored through one is read through
    // the other.
    ASSERT_TRUE(button.pExtraMutable());
    EXPECT_EQ(button.pExtraMutable()->objectForKey(u"k").integerValue(), 1);
}

}  // namespace
}  // namespace browser_testing
