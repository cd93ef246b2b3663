// The appearance record's table colours, applied in one place for every
// browser screen: the table when it loads, a row, a header or footer just
// before it is shown. Each colour applies only when the record sets it,
// except the separator colour, which a nil value resets to the platform's.
#pragma once

#include "Dockra/Core/DXApperance.hpp"
#include "Platform/UI/TableView.hpp"

namespace DXTableColors {

// Plain tables take the plain colour when set, else (any table) the table colour when set.
void applyToTable(const DXApperance& appearance, ui::TableView& table);
// Text, highlighted text and background of the row; the selected-row
// background only on systems from 13.0 on.
void applyToCell(const DXApperance& appearance, ui::TableViewCell& cell);
// Only the platform's standard header-footer views are recoloured.
void applyToHeader(const DXApperance& appearance, ui::View& view);
void applyToFooter(const DXApperance& appearance, ui::View& view);

}  // namespace DXTableColors
