// What the three character panels (accented letters, brackets, special
// characters) share: a scroll view holding a content view whose rows are
// toolbars of entry buttons, filled up to whole rows, themed, rebuilt when
// the width or theme changes; and how `dump panel` and `panel tap N` reach
// their entries.
#pragma once

#include "Platform/Foundation/Values/String.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ScrollView;
}

// A panel that `dump panel` can print and whose entries `panel tap N` reaches.
class VLNAccessoryPanelDumping {
public:
    virtual ~VLNAccessoryPanelDumping() = default;
    // The members of the panel's JSON object, each line "  \"key\": value".
    virtual std::vector<std::string> panelJSONMembers() const = 0;
    // The entry buttons in display order (fillers included); empty for
    // panels whose buttons are reached by tag.
    virtual std::vector<ui::BarButtonItemPtr> entryItems() const { return {}; }
};

namespace VLNAccessoryCharacterRows {

inline constexpr double cRowHeight = 44;

// Appends `filler` until the count is a multiple of `perRow`. With no cell
// per row (a width below one cell) nothing is appended: each entry then
// stands in a row of its own.
void fillLastRow(std::vector<ns::String>& entries, ns::Integer perRow, const ns::String& filler);

// How many rows the entries take: one per entry when no cell fits a row.
ns::Integer rowCount(ns::Integer entries, ns::Integer perRow);

// A themed row toolbar (headless views draw nothing outside their bounds,
// so it needs no clipping) at (0, row × 44 + top, width, 44), put at
// the back of the content view.
std::shared_ptr<ui::Toolbar> addRow(ui::View& content, ns::Integer row, double width, double top);

// Removes the content's subviews, the last one first.
void clearContent(ui::View& content);

// The entry items of every row of the content, top row first, spaces left out.
std::vector<ui::BarButtonItemPtr> entryItems(const ui::View& content);

// The scroll view fills the panel's view, whatever size the panel took.
void fillPanel(ui::View& panel, ui::ScrollView& scroll);

// The content view's frame and the scroll view's content size for that height.
void sizeContent(ui::View& content, ui::ScrollView& scroll, double height);

// JSON helpers of the panel dumps.
std::string quoted(const ns::String& text);
std::string number(double value);
// The "entries" member: titles, each with what it inserts when that differs.
std::string entriesMember(const std::vector<ns::String>& titles, const std::vector<ns::String>& inserts);

}  // namespace VLNAccessoryCharacterRows
