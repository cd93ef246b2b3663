// Table views, headless: a style (plain, grouped, inset grouped), a separator
// colour, sections of rows that a data source describes, cells made on
// demand (only the rows that are displayed ever get a cell, so a folder of
// ten thousand items costs ten thousand counts, not cells), cell reuse by
// identifier, selection, editing with the delete control, section header
// views, and the row updates (insert, delete, reload, move, scroll) kept in
// a record with their animation kinds, which tests read.
//
// The will-display steps of the delegate run for every cell, header and
// footer the table shows; the host and tests "display" rows as a user would
// scroll to them (displayRowAtIndexPath).
//
// Example:
//   auto table = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
//   table->setDataSource(controller);
//   table->setDelegate(controller);
//   table->reloadData();
//   auto cell = table->displayRowAtIndexPath({0, 3});   // made by the data source, coloured by the delegate
//   table->tapRowAtIndexPath({0, 3});                     // selects it, tells the delegate
#pragma once

#include "Platform/UI/Label.hpp"
#include "Platform/UI/ScrollView.hpp"

#include <compare>
#include <map>
#include <set>

namespace ui {

enum class TableViewStyle { Plain = 0, Grouped = 1, InsetGrouped = 2 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3,
                                        DetailButton = 4 };
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };
enum class TableViewRowAnimation { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6,
                                   Automatic = 100 };
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
// How a row shows that it is touched; None marks rows that take no action.
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
// How a row lays out its labels: title only, or title with a subtitle below it.
enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };

struct IndexPath {
    ns::Integer section = 0;
    ns::Integer row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

class TableViewCell : public View {
public:
    TableViewCell();
    explicit TableViewCell(const std::optional<ns::String>& reuseIdentifier);
    TableViewCell(TableViewCellStyle style, const std::optional<ns::String>& reuseIdentifier)
        : TableViewCell(reuseIdentifier) { style_ = style; }
    TableViewCellStyle style() const { return style_; }
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    // The transparency of the row's icon (1 opaque).
    double imageAlpha() const { return imageAlpha_; }
    void setImageAlpha(double alpha) { imageAlpha_ = alpha; }

    std::optional<ns::String> reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    // The image names of the row's icon, plain and highlighted (images are named).
    std::optional<ns::String> imageName() const { return imageName_; }
    void setImageName(const std::optional<ns::String>& name) { imageName_ = name; }
    std::optional<ns::String> highlightedImageName() const { return highlightedImageName_; }
    void setHighlightedImageName(const std::optional<ns::String>& name) { highlightedImageName_ = name; }
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type) { accessoryType_ = type; }
    // A custom accessory; shown instead of the accessory type's.
    ViewPtr accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr view) { accessoryView_ = std::move(view); }
    // The accessory shown while the table is editing.
    ViewPtr editingAccessoryView() const { return editingAccessoryView_; }
    void setEditingAccessoryView(ViewPtr view) { editingAccessoryView_ = std::move(view); }
    ViewPtr selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(ViewPtr view) { selectedBackgroundView_ = std::move(view); }

    bool isSelected() const { return selected_; }
    virtual void setSelected_animated(bool selected, bool animated);
    bool isEditing() const { return editing_; }
    virtual void setEditing_animated(bool editing, bool animated);
    // Back to a fresh state before the data source configures the cell again.
    virtual void prepareForReuse() {}

private:
    std::optional<ns::String> reuseIdentifier_;
    TableViewCellStyle style_ = TableViewCellStyle::Default;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    double imageAlpha_ = 1.0;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::optional<ns::String> imageName_;
    std::optional<ns::String> highlightedImageName_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_;
    ViewPtr editingAccessoryView_;
    ViewPtr selectedBackgroundView_;
    bool selected_ = false;
    bool editing_ = false;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

class TableViewHeaderFooterView : public View {
public:
    TableViewHeaderFooterView();

    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    ViewPtr backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr view) { backgroundView_ = std::move(view); }

private:
    std::shared_ptr<Label> textLabel_;
    ViewPtr backgroundView_;
};

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual ns::Integer numberOfSectionsInTableView(TableView&) { return 1; }
    virtual ns::Integer tableView_numberOfRowsInSection(TableView&, ns::Integer section) = 0;
    virtual TableViewCellPtr tableView_cellForRowAtIndexPath(TableView&, const IndexPath& indexPath) = 0;
    virtual void tableView_commitEditingStyle_forRowAtIndexPath(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
    // The text of the section's standard header; nil: none.
    virtual std::optional<ns::String> tableView_titleForHeaderInSection(TableView&, ns::Integer) { return std::nullopt; }
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableView_willDisplayCell_forRow(TableView&, TableViewCell&, ns::Integer row) { (void)row; }
    virtual void tableView_willDisplayHeaderView_forSection(TableView&, View&, ns::Integer section) { (void)section; }
    virtual void tableView_willDisplayFooterView_forSection(TableView&, View&, ns::Integer section) { (void)section; }
    virtual void tableView_didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual bool tableView_shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // A custom header view of the section; nil: the standard one (or none).
    virtual ViewPtr tableView_viewForHeaderInSection(TableView&, ns::Integer) { return nullptr; }
    // Negative: the table's standard height.
    virtual double tableView_heightForHeaderInSection(TableView&, ns::Integer) { return -1; }
    // Negative: the table's standard heights.
    virtual double tableView_heightForFooterInSection(TableView&, ns::Integer) { return -1; }
    virtual double tableView_heightForRowAtIndexPath(TableView&, const IndexPath&) { return -1; }
};

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain)
        : ScrollView(frame), style_(style) {}

    TableViewStyle style() const { return style_; }
    ColorPtr separatorColor() const { return separatorColor_; }
    void setSeparatorColor(ColorPtr color) { separatorColor_ = std::move(color); }
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) { dataSource_ = dataSource; }

    // Asks for the counts again and forgets every shown cell (they go to the
    // reuse pool); counted, and kept in the update record.
    void reloadData();
    int reloadCount() const { return reloadCount_; }
    ns::Integer numberOfSections();
    ns::Integer numberOfRowsInSection(ns::Integer section);

    // ---- cells
    // A cell put back for reuse under the identifier, or nil.
    TableViewCellPtr dequeueReusableCellWithIdentifier(const ns::String& identifier);
    // The shown cell of the row, or nil when the row is not shown.
    TableViewCellPtr cellForRowAtIndexPath(const IndexPath& indexPath) const;
    // The rows that have a shown cell, in order.
    std::vector<IndexPath> indexPathsForVisibleRows() const;

    // ---- selection
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
    // Selects one row (the others lose their selection); the delegate is not told.
    void selectRowAtIndexPath_animated_scrollPosition(const std::optional<IndexPath>& indexPath, bool animated,
                                                      TableViewScrollPosition position);
    void deselectRowAtIndexPath_animated(const IndexPath& indexPath, bool animated);

    // ---- editing
    bool isEditing() const { return editing_; }
    void setEditing_animated(bool editing, bool animated);
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(const IndexPath& indexPath);
    bool shouldIndentWhileEditingRowAtIndexPath(const IndexPath& indexPath);

    // ---- header views
    ViewPtr headerViewForSection(ns::Integer section);
    double heightForHeaderInSection(ns::Integer section);
    // What the delegate answers, or the standard height (footer 0, row 44).
    double heightForFooterInSection(ns::Integer section);
    double heightForRowAtIndexPath(const IndexPath& indexPath);
    // The data source's header text of the section, or nil.
    std::optional<ns::String> titleForHeaderInSection(ns::Integer section);

    // ---- row updates; each is recorded
    void insertRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    // Shown rows among them get a fresh cell from the data source.
    void reloadRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    void moveRowAtIndexPath_toIndexPath(const IndexPath& from, const IndexPath& to);
    void scrollToRowAtIndexPath_atScrollPosition_animated(const IndexPath& indexPath, TableViewScrollPosition position,
                                                          bool animated);

    struct Update {
        enum class Kind { Reload, Insert, Delete, ReloadRow, Move, Scroll };
        Kind kind;
        IndexPath indexPath;
        IndexPath to;  // Move: the destination
        TableViewRowAnimation animation = TableViewRowAnimation::None;
        TableViewScrollPosition position = TableViewScrollPosition::None;
        bool animated = false;
    };
    const std::vector<Update>& updates() const { return updates_; }
    void clearUpdates() { updates_.clear(); }
    // Row insertions and deletions after which the data source's count did
    // not match the table's (the platform would stop the app; here they are
    // counted and the table reloads).
    int inconsistencyCount() const { return inconsistencies_; }

    // ---- input path: the table is about to show these views
    // Makes (or keeps) the row's cell and shows it; nil outside the rows.
    TableViewCellPtr displayRowAtIndexPath(const IndexPath& indexPath);
    void displayCell_forRow(TableViewCell& cell, ns::Integer row);
    void displayHeaderView_forSection(View& view, ns::Integer section);
    void displayFooterView_forSection(View& view, ns::Integer section);
    // A tap on a row: selects it and tells the delegate; false outside the
    // rows, or while editing when selection during editing is off.
    bool tapRowAtIndexPath(const IndexPath& indexPath);
    // The delete control of a row confirmed: false unless the table is
    // editing and the row's editing style is delete.
    bool commitDeleteAtIndexPath(const IndexPath& indexPath);

private:
    bool isValid(const IndexPath& indexPath);
    // Shifts the shown cells and the selection of a section after rows were
    // removed at `removed` and added at `added` (both sorted by row).
    void remapRows(ns::Integer section, const std::vector<ns::Integer>& removed, const std::vector<ns::Integer>& added);
    void checkCounts(ns::Integer section, ns::Integer expected);
    TableViewCellPtr makeCell(const IndexPath& indexPath);

    TableViewStyle style_;
    ColorPtr separatorColor_;
    std::weak_ptr<TableViewDelegate> delegate_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    int reloadCount_ = 0;
    std::optional<std::vector<ns::Integer>> rowCounts_;
    std::map<IndexPath, TableViewCellPtr> shown_;
    std::map<ns::String, std::vector<TableViewCellPtr>> reusePool_;
    std::set<IndexPath> selected_;
    bool editing_ = false;
    bool allowsSelectionDuringEditing_ = false;
    std::vector<Update> updates_;
    int inconsistencies_ = 0;
};

}  // namespace ui
