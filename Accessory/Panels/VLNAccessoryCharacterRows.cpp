// The character panels' rows: filling, toolbars, clearing, dumping.
#include "Accessory/Panels/VLNAccessoryCharacterRows.hpp"

#include "Platform/UI/ScrollView.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

#include <cmath>
#include <sstream>

namespace VLNAccessoryCharacterRows {

// Lays out the character panels' entries as toolbar rows, reads them back, and writes them as JSON
// text. Once fillLastRow and rowCount have settled whole rows, addRow stacks one toolbar per row
// in the content view and sizeContent sets the scrollable height. No state is kept here: the order
// of the content's subviews is the only record of the rows, so entryItems gives display order only
// if addRow was called from the top row down.
void fillLastRow(std::vector<ns::String>& entries, ns::Integer perRow, const ns::String& filler) {
    if (perRow <= 0) return;
    while (static_cast<ns::Integer>(entries.size()) % perRow != 0) entries.push_back(filler);
}

ns::Integer rowCount(ns::Integer entries, ns::Integer perRow) {
    if (perRow <= 0) return entries;
    // Rounds up in whole numbers: 10 entries at 4 per row give 13 / 4 = 3 rows, and no entries
    // give 0.
    return (entries + perRow - 1) / perRow;
}

std::shared_ptr<ui::Toolbar> addRow(ui::View& content, ns::Integer row, double width, double top) {
    auto toolbar = std::make_shared<ui::Toolbar>(
        ui::MakeRect(0, static_cast<double>(row) * cRowHeight + top, width, cRowHeight));
    if (auto theme = VLNThemeManager::sharedManager()->currentTheme()) theme->applyThemeForKeyboardAccessoryBackgroundToolbar(*toolbar);
    content.insertSubview_atIndex(toolbar, 0);
    return toolbar;
}

void clearContent(ui::View& content) {
    while (!content.subviews().empty()) {
        // The copy keeps the view alive while it leaves the list that held it; the loop ends
        // because each removal shortens that list.
        auto last = content.subviews().back();
        last->removeFromSuperview();
    }
}

std::vector<ui::BarButtonItemPtr> entryItems(const ui::View& content) {
    // Rows go in at the back, so the top row is the last subview.
    std::vector<ui::BarButtonItemPtr> out;
    const auto& rows = content.subviews();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto toolbar = std::dynamic_pointer_cast<ui::Toolbar>(*it);
        if (!toolbar) continue;
        for (const auto& item : toolbar->items())
            if (!item->isSpace()) out.push_back(item);
    }
    return out;
}

void fillPanel(ui::View& panel, ui::ScrollView& scroll) { scroll.setFrame(panel.bounds()); }

void sizeContent(ui::View& content, ui::ScrollView& scroll, double height) {
    // Takes the scroll view's width, so fillPanel has to run first when the panel's size changed.
    const double width = scroll.bounds().width();
    content.setFrame(ui::MakeRect(0, 0, width, height));
    scroll.setContentSize(ui::Size{width, height});
}

std::string quoted(const ns::String& text) {
    std::string out = "\"";
    for (unsigned char c : text.UTF8String()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string number(double value) {
    // A whole 44.0 prints as 44; other values keep six significant digits, so 1234.567 prints as
    // 1234.57.
    if (value == std::floor(value) && std::fabs(value) < 1e12) return std::to_string(static_cast<long long>(value));
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string entriesMember(const std::vector<ns::String>& titles, const std::vector<ns::String>& inserts) {
    std::string out = "  \"entries\": [";
    for (size_t i = 0; i < titles.size(); ++i) {
        out += i ? ", " : "";
        if (i < inserts.size() && inserts[i] != titles[i])
            out += "{\"title\": " + quoted(titles[i]) + ", \"inserts\": " + quoted(inserts[i]) + "}";
        else
            out += quoted(titles[i]);
    }
    return out + "]";
}

}  // namespace VLNAccessoryCharacterRows
