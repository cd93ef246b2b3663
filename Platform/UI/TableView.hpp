// Table views, headless: a style (plain, grouped, inset grouped), a separator
// colour, reloads counted, and the delegate's will-display steps for cells,
// section headers and footers, which the host and tests drive by "displaying"
// a view. Cells have a title and a subtitle label, an accessory type or view
// and a selected-background view; header and footer views have a text label
// and an optional background view.
//
// Example:
//   auto table = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Grouped);
//   table->setDelegate(controller);
//   auto cell = std::make_shared<ui::TableViewCell>();
//   table->displayCell_forRow(cell, 0);   // the delegate colours it
#pragma once

#include "Platform/UI/Label.hpp"
#include "Platform/UI/ScrollView.hpp"

namespace ui {

enum class TableViewStyle { Plain = 0, Grouped = 1, InsetGrouped = 2 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3,
                                        DetailButton = 4 };

class TableViewCell : public View {
public:
    TableViewCell();

    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type) { accessoryType_ = type; }
    // A custom accessory; shown instead of the accessory type's.
    ViewPtr accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr view) { accessoryView_ = std::move(view); }
    ViewPtr selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(ViewPtr view) { selectedBackgroundView_ = std::move(view); }

private:
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_;
    ViewPtr selectedBackgroundView_;
};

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

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableView_willDisplayCell_forRow(TableView&, TableViewCell&, ns::Integer row) { (void)row; }
    virtual void tableView_willDisplayHeaderView_forSection(TableView&, View&, ns::Integer section) { (void)section; }
    virtual void tableView_willDisplayFooterView_forSection(TableView&, View&, ns::Integer section) { (void)section; }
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

    // Asks for every row again and redraws; counted.
    void reloadData();
    int reloadCount() const { return reloadCount_; }

    // ---- input path: the table is about to show these views
    void displayCell_forRow(TableViewCell& cell, ns::Integer row);
    void displayHeaderView_forSection(View& view, ns::Integer section);
    void displayFooterView_forSection(View& view, ns::Integer section);

private:
    TableViewStyle style_;
    ColorPtr separatorColor_;
    std::weak_ptr<TableViewDelegate> delegate_;
    int reloadCount_ = 0;
};

}  // namespace ui
