// Value-list cells in their own face.
#include "Shell/Root/VLNSettingsValueListController.hpp"

#include "Shell/App/VLNSettingsKeys.hpp"

void VLNSettingsValueListController::configureCell(ui::SettingsCell& cell, std::size_t index) {
    if (!specifier().key.hasPrefix(cVLN_Settings_FontFacePrefix)) {
        cell.detailFont = ui::Font::systemFontOfSize(cLabelPointSize);
        return;
    }
    // The row's value names the face, as the string table gives it; an
    // unknown name leaves the platform's default label font.
    auto owner = list();
    auto name = specifier().values[index].stringValue().value_or(ns::String());
    if (owner) name = owner->localizedString(name);
    cell.detailFont = ui::Font::fontWithName_size(name, cLabelPointSize);
}
