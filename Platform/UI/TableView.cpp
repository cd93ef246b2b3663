// Table views: counts, cells on demand and their reuse, selection, editing,
// row updates and the will-display steps.
#include "Platform/UI/TableView.hpp"

#include "Platform/Foundation/Values/Log.hpp"

#include <algorithm>

namespace ui {

TableViewCell::TableViewCell() : TableViewCell(std::nullopt) {}

// The 44 points match the row height that heightForRowAtIndexPath falls back to.
TableViewCell::TableViewCell(const std::optional<ns::String>& reuseIdentifier)
    : View(Rect{{0, 0}, {320, 44}}),
      reuseIdentifier_(reuseIdentifier),
      textLabel_(std::make_shared<Label>()),
      detailTextLabel_(std::make_shared<Label>()) {}

// The base cell changes state at once and ignores the animation flag; subclasses can override this
// to follow the table's selection.
void TableViewCell::setSelected_animated(bool selected, bool) { selected_ = selected; }

void TableViewCell::setEditing_animated(bool editing, bool) { editing_ = editing; }

TableViewHeaderFooterView::TableViewHeaderFooterView()
    : View(Rect{{0, 0}, {320, 28}}), textLabel_(std::make_shared<Label>()) {}

// ---- counts and reloads -------------------------------------------------------------------

void TableView::reloadData() {
    ++reloadCount_;
    // Cells without a reuse identifier are not pooled; the table just lets go of them.
    for (auto& [path, cell] : shown_)
        if (auto identifier = cell->reuseIdentifier()) reusePool_[*identifier].push_back(cell);
    shown_.clear();
    // Without this reset, numberOfSections would go on answering from the old cached counts.
    rowCounts_.reset();
    numberOfSections();  // the counts the updates after this one start from
    // Runs after the recount, because isValid checks against the new counts. With rows 2 and 7
    // selected and a new count of 5, row 2 stays selected and row 7 is dropped.
    std::erase_if(selected_, [this](const IndexPath& path) { return !isValid(path); });
    updates_.push_back({Update::Kind::Reload, {}, {}});
    setNeedsDisplay();
}

ns::Integer TableView::numberOfSections() {
    // The counts are asked for once and cached until reloadData resets them. With no data source
    // an empty list is cached, which reads as no sections.
    if (!rowCounts_) {
        // Filled before the data source is asked, so a source that queries the counts while
        // answering sees the list so far instead of starting the count again.
        rowCounts_.emplace();
        if (auto source = dataSource()) {
            const ns::Integer sections = std::max<ns::Integer>(0, source->numberOfSectionsInTableView(*this));
            for (ns::Integer s = 0; s < sections; ++s)
                rowCounts_->push_back(std::max<ns::Integer>(0, source->tableView_numberOfRowsInSection(*this, s)));
        }
    }
    return static_cast<ns::Integer>(rowCounts_->size());
}

ns::Integer TableView::numberOfRowsInSection(ns::Integer section) {
    // An unknown section counts as empty, which also makes isValid refuse every row in it.
    if (section < 0 || section >= numberOfSections()) return 0;
    return (*rowCounts_)[static_cast<std::size_t>(section)];
}

bool TableView::isValid(const IndexPath& indexPath) {
    return indexPath.row >= 0 && indexPath.row < numberOfRowsInSection(indexPath.section);
}

// ---- cells --------------------------------------------------------------------------------

TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const ns::String& identifier) {
    auto found = reusePool_.find(identifier);
    if (found == reusePool_.end() || found->second.empty()) return nullptr;
    // The cell put back last is handed out first. It leaves the pool here, so it can't end up
    // serving two rows.
    auto cell = found->second.back();
    found->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    auto found = shown_.find(indexPath);
    return found == shown_.end() ? nullptr : found->second;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> rows;
    for (auto& [path, cell] : shown_) rows.push_back(path);
    return rows;
}

TableViewCellPtr TableView::makeCell(const IndexPath& indexPath) {
    auto source = dataSource();
    if (!source) return nullptr;
    auto cell = source->tableView_cellForRowAtIndexPath(*this, indexPath);
    if (!cell) return nullptr;
    // A cell from the pool may still carry the editing and selection state of its former row, so
    // both are set from the table before the delegate sees the cell.
    cell->setEditing_animated(editing_, false);
    cell->setSelected_animated(selected_.count(indexPath) > 0, false);
    // Stored before the delegate is called, so cellForRowAtIndexPath already finds the cell during
    // the will-display step. An entry already here would be replaced without going to the pool, so
    // callers make sure the row has none.
    shown_[indexPath] = cell;
    displayCell_forRow(*cell, indexPath.row);
    return cell;
}

TableViewCellPtr TableView::displayRowAtIndexPath(const IndexPath& indexPath) {
    if (!isValid(indexPath)) return nullptr;
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        // A row that is already shown keeps its cell, but the will-display step runs again for it.
        displayCell_forRow(*cell, indexPath.row);
        return cell;
    }
    return makeCell(indexPath);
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

// ---- selection ----------------------------------------------------------------------------

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // The set is ordered by section and then row, so this is the topmost selected row, not the one
    // selected last.
    return *selected_.begin();
}

void TableView::selectRowAtIndexPath_animated_scrollPosition(const std::optional<IndexPath>& indexPath, bool animated,
                                                             TableViewScrollPosition position) {
    // Loops over a copy because deselecting erases from selected_. The old selection is cleared
    // before the new path is checked, so nil or a row that doesn't exist leaves nothing selected.
    for (auto& path : std::vector<IndexPath>(selected_.begin(), selected_.end())) deselectRowAtIndexPath_animated(path, animated);
    if (!indexPath || !isValid(*indexPath)) return;
    selected_.insert(*indexPath);
    if (auto cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected_animated(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath_atScrollPosition_animated(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath_animated(const IndexPath& indexPath, bool animated) {
    selected_.erase(indexPath);
    // A row without a shown cell needs no more than the erase above: makeCell reads selected_ when
    // its cell is made.
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected_animated(false, animated);
}

// ---- editing ------------------------------------------------------------------------------

void TableView::setEditing_animated(bool editing, bool animated) {
    editing_ = editing;
    // Only shown cells are told; later ones take editing_ over in makeCell.
    for (auto& [path, cell] : shown_) cell->setEditing_animated(editing, animated);
}

TableViewCellEditingStyle TableView::editingStyleForRowAtIndexPath(const IndexPath& indexPath) {
    auto d = delegate();
    return d ? d->tableView_editingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete;
}

bool TableView::shouldIndentWhileEditingRowAtIndexPath(const IndexPath& indexPath) {
    auto d = delegate();
    return d ? d->tableView_shouldIndentWhileEditingRowAtIndexPath(*this, indexPath) : true;
}

// ---- header views -------------------------------------------------------------------------

ViewPtr TableView::headerViewForSection(ns::Integer section) {
    auto d = delegate();
    return d ? d->tableView_viewForHeaderInSection(*this, section) : nullptr;
}

double TableView::heightForHeaderInSection(ns::Integer section) {
    auto d = delegate();
    // A missing delegate and a negative answer both lead to the standard height, while an answer
    // of 0 is kept as a real height.
    double height = d ? d->tableView_heightForHeaderInSection(*this, section) : -1;
    return height < 0 ? 28 : height;
}

double TableView::heightForFooterInSection(ns::Integer section) {
    auto d = delegate();
    double height = d ? d->tableView_heightForFooterInSection(*this, section) : -1;
    return height < 0 ? 0 : height;
}

double TableView::heightForRowAtIndexPath(const IndexPath& indexPath) {
    auto d = delegate();
    double height = d ? d->tableView_heightForRowAtIndexPath(*this, indexPath) : -1;
    return height < 0 ? 44 : height;
}

std::optional<ns::String> TableView::titleForHeaderInSection(ns::Integer section) {
    auto source = dataSource();
    return source ? source->tableView_titleForHeaderInSection(*this, section) : std::nullopt;
}

// ---- row updates --------------------------------------------------------------------------

void TableView::remapRows(ns::Integer section, const std::vector<ns::Integer>& removed, const std::vector<ns::Integer>& added) {
    // A row's new place: less the removed rows before it, plus the added rows at or before the result.
    auto newRow = [&](ns::Integer row) -> std::optional<ns::Integer> {
        // The binary searches need `removed` in ascending order.
        if (std::binary_search(removed.begin(), removed.end(), row)) return std::nullopt;
        ns::Integer r = row - static_cast<ns::Integer>(std::lower_bound(removed.begin(), removed.end(), row) - removed.begin());
        // Needs `added` in ascending order too, since each step compares with the row as shifted
        // so far. With rows 1 and 2 added, old row 1 first moves to 2 and then to 3. With row 1
        // removed and row 2 added, old row 3 drops to 2 and goes back to 3.
        for (ns::Integer a : added)
            if (a <= r) ++r;
        return r;
    };
    // Built as a new map, because shifting in place could overwrite a neighbour that has not moved
    // yet, such as row 3 moving onto row 4.
    std::map<IndexPath, TableViewCellPtr> shown;
    for (auto& [path, cell] : shown_) {
        if (path.section != section) {
            shown[path] = cell;
        } else if (auto row = newRow(path.row)) {
            shown[{section, *row}] = cell;
        } else if (auto identifier = cell->reuseIdentifier()) {
            // The row was removed, so its cell is free for reuse.
            reusePool_[*identifier].push_back(cell);
        }
    }
    shown_ = std::move(shown);
    std::set<IndexPath> selected;
    for (auto& path : selected_) {
        if (path.section != section) selected.insert(path);
        else if (auto row = newRow(path.row)) selected.insert({section, *row});
    }
    selected_ = std::move(selected);
}

// Compares the data source's count with the one the update should lead to, so the source must
// change its own data before it calls insert or delete. If 3 rows gain 1 but the source still
// answers 3, the expected 4 is missed: the mismatch is counted and the table reloads.
void TableView::checkCounts(ns::Integer section, ns::Integer expected) {
    auto source = dataSource();
    const ns::Integer actual = source ? source->tableView_numberOfRowsInSection(*this, section) : 0;
    if (actual == expected) {
        if (rowCounts_ && section < static_cast<ns::Integer>(rowCounts_->size())) (*rowCounts_)[static_cast<std::size_t>(section)] = actual;
        return;
    }
    ++inconsistencies_;
    ns::Log(u"Invalid update: section %ld should hold %ld rows after the update but holds %ld", section, expected, actual);
    reloadData();
}

namespace {

// Groups the rows by section, sorted as remapRows needs them. Duplicates are dropped so that
// list.size() is the true change in the count: rows 3, 1 and 3 of a section become 1 and 3.
std::map<ns::Integer, std::vector<ns::Integer>> rowsBySection(const std::vector<IndexPath>& rows) {
    std::map<ns::Integer, std::vector<ns::Integer>> sections;
    for (auto& path : rows) sections[path.section].push_back(path.row);
    for (auto& [section, list] : sections) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return sections;
}

}  // namespace

void TableView::insertRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation) {
    // The record keeps the paths as the caller gave them, in their order and with duplicates.
    for (auto& path : rows) updates_.push_back({Update::Kind::Insert, path, {}, animation});
    if (!rowCounts_) return;  // never loaded: the next look reads the counts afresh
    for (auto& [section, list] : rowsBySection(rows)) {
        // Read from the cached counts, which still hold the number from before the update although
        // the data source has already changed.
        const ns::Integer before = numberOfRowsInSection(section);
        remapRows(section, {}, list);
        checkCounts(section, before + static_cast<ns::Integer>(list.size()));
    }
}

void TableView::deleteRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation) {
    for (auto& path : rows) updates_.push_back({Update::Kind::Delete, path, {}, animation});
    if (!rowCounts_) return;
    for (auto& [section, list] : rowsBySection(rows)) {
        const ns::Integer before = numberOfRowsInSection(section);
        // Deleted rows are numbered as they were before the update, inserted rows as they will be
        // after it. Deleting rows 1 and 3 of 5 moves old row 4 to row 2 and expects 3 rows to be
        // left.
        remapRows(section, list, {});
        checkCounts(section, before - static_cast<ns::Integer>(list.size()));
    }
}

void TableView::reloadRowsAtIndexPaths_withRowAnimation(const std::vector<IndexPath>& rows, TableViewRowAnimation animation) {
    for (auto& path : rows) {
        updates_.push_back({Update::Kind::ReloadRow, path, {}, animation});
        auto found = shown_.find(path);
        // A row that isn't shown needs no work beyond the record: its cell is made when the row is
        // displayed.
        if (found == shown_.end()) continue;
        auto old = found->second;
        shown_.erase(found);
        // Pooled before makeCell runs, so the data source can dequeue this same cell for the row.
        if (auto identifier = old->reuseIdentifier()) reusePool_[*identifier].push_back(old);
        if (isValid(path)) makeCell(path);
    }
}

void TableView::moveRowAtIndexPath_toIndexPath(const IndexPath& from, const IndexPath& to) {
    updates_.push_back({Update::Kind::Move, from, to});
    // The moved row's cell and selection are taken out first, since remapRows treats the row as
    // removed and would pool the cell and drop the selection. Both are put back at the destination
    // at the end.
    auto cell = cellForRowAtIndexPath(from);
    const bool wasSelected = selected_.count(from) > 0;
    shown_.erase(from);
    selected_.erase(from);
    if (from.section == to.section) {
        // Shifts the other rows around the moved one. Moving row 1 to 3 takes old row 2 to 1, 3 to
        // 2 and leaves 4 at 4, so place 3 is free for the moved cell.
        remapRows(from.section, {from.row}, {to.row});
    } else {
        remapRows(from.section, {from.row}, {});
        remapRows(to.section, {}, {to.row});
    }
    if (cell) shown_[to] = cell;
    if (wasSelected) selected_.insert(to);
}

void TableView::scrollToRowAtIndexPath_atScrollPosition_animated(const IndexPath& indexPath, TableViewScrollPosition position,
                                                                 bool animated) {
    // Scrolling is only recorded: the content offset isn't touched and the path isn't checked
    // against the counts.
    Update update{Update::Kind::Scroll, indexPath, {}};
    update.position = position;
    update.animated = animated;
    updates_.push_back(update);
}

// ---- input --------------------------------------------------------------------------------

bool TableView::tapRowAtIndexPath(const IndexPath& indexPath) {
    if (!isValid(indexPath) || (editing_ && !allowsSelectionDuringEditing_)) return false;
    // Makes the cell of a row that isn't shown yet, so there is a cell to take the selected state.
    if (!cellForRowAtIndexPath(indexPath)) displayRowAtIndexPath(indexPath);
    selectRowAtIndexPath_animated_scrollPosition(indexPath, false, TableViewScrollPosition::None);
    // Told here because selecting from code doesn't notify the delegate. The row is already in
    // selected_, so the delegate can read the selection or deselect the row.
    if (auto d = delegate()) d->tableView_didSelectRowAtIndexPath(*this, indexPath);
    return true;
}

bool TableView::commitDeleteAtIndexPath(const IndexPath& indexPath) {
    if (!editing_ || !isValid(indexPath) || editingStyleForRowAtIndexPath(indexPath) != TableViewCellEditingStyle::Delete)
        return false;
    auto source = dataSource();
    if (!source) return false;
    // The table removes nothing itself: the data source is expected to drop the item and then call
    // deleteRowsAtIndexPaths_withRowAnimation. True means that the source was asked, not that a
    // row has gone.
    source->tableView_commitEditingStyle_forRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, indexPath);
    return true;
}

}  // namespace ui
