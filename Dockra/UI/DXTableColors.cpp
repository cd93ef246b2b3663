// The appearance record's table colours.
#include "Dockra/UI/DXTableColors.hpp"

#include "Toolkit/UIDevice+NYXAdditions.hpp"

namespace DXTableColors {

void applyToTable(const DXApperance& appearance, ui::TableView& table) {
    if (appearance.pTableViewPlainBackgroundColor && table.style() == ui::TableViewStyle::Plain)
        table.setBackgroundColor(appearance.pTableViewPlainBackgroundColor);
    else if (appearance.pTableViewBackgroundColor)
        table.setBackgroundColor(appearance.pTableViewBackgroundColor);
    table.setSeparatorColor(appearance.pTableViewSeparatorColor);
}

// A colour the record leaves unset changes nothing here, so whatever the cell got while its row
// was being built stays in place.
void applyToCell(const DXApperance& appearance, ui::TableViewCell& cell) {
    if (auto color = appearance.pTableViewCellTextColor) {
        cell.textLabel()->setTextColor(color);
        cell.detailTextLabel()->setTextColor(color);
    }
    if (auto color = appearance.pTableViewCellSelectedColor; color && UIDevice_NYXAdditions::isIOS13OrNewer()) {
        // Each call makes a new view, because a view can have only one superview and so can't
        // serve as the background of several cells.
        auto background = std::make_shared<ui::View>();
        background->setBackgroundColor(color);
        cell.setSelectedBackgroundView(background);
    }
    if (auto color = appearance.pTableViewCellSelectedTextColor) {
        cell.textLabel()->setHighlightedTextColor(color);
        cell.detailTextLabel()->setHighlightedTextColor(color);
    }
    if (auto color = appearance.pTableViewCellBackgroundColor) cell.setBackgroundColor(color);
}

namespace {

// Shared by headers and footers, which differ only in the colour passed in. The cast yields null
// for a custom view, so a screen's own header keeps its colours, and an unset colour leaves a
// standard view as it is.
void colourStandardView(const ui::ColorPtr& color, ui::View& view) {
    auto standard = dynamic_cast<ui::TableViewHeaderFooterView*>(&view);
    if (color && standard) standard->textLabel()->setTextColor(color);
}

}  // namespace

void applyToHeader(const DXApperance& appearance, ui::View& view) { colourStandardView(appearance.pTableViewSectionHeaderTextColor, view); }

void applyToFooter(const DXApperance& appearance, ui::View& view) { colourStandardView(appearance.pTableViewSectionFooterTextColor, view); }

}  // namespace DXTableColors
