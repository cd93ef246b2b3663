// Table views: reloads and the will-display steps.
#include "Platform/UI/TableView.hpp"

namespace ui {

TableViewCell::TableViewCell()
    : View(Rect{{0, 0}, {320, 44}}), textLabel_(std::make_shared<Label>()), detailTextLabel_(std::make_shared<Label>()) {}

TableViewHeaderFooterView::TableViewHeaderFooterView()
    : View(Rect{{0, 0}, {320, 28}}), textLabel_(std::make_shared<Label>()) {}

void TableView::reloadData() {
    ++reloadCount_;
    setNeedsDisplay();
}

void TableView::displayCell_forRow(TableViewCell& cell, ns::Integer row) {
    if (auto d = delegate()) d->tableView_willDisplayCell_forRow(*this, cell, row);
}

void TableView::displayHeaderView_forSection(View& view, ns::Integer section) {
    if (auto d = delegate()) d->tableView_willDisplayHeaderView_forSection(*this, view, section);
}

void TableView::displayFooterView_forSection(View& view, ns::Integer section) {
    if (auto d = delegate()) d->tableView_willDisplayFooterView_forSection(*this, view, section);
}

}  // namespace ui
