// Value-list cells in their own face.
#include "Shell/Root/VLNSettingsValueListController.hpp"

#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Root/VLNSettingsTheming.hpp"

void VLNSettingsValueListController::viewWillAppear(bool animated) {
    ui::SettingsValueListController::viewWillAppear(animated);
    VLNSettingsTheming::colourList(*this);
    std::weak_ptr<ns::Object> weak = shared_from_this();
    themeObserver_.start([weak] {
        if (auto self = std::static_pointer_cast<VLNSettingsValueListController>(weak.lock())) VLNSettingsTheming::colourList(*self);
    });
}

void VLNSettingsValueListController::viewDidDisappear(bool animated) {
    themeObserver_.stop();
    ui::SettingsValueListController::viewDidDisappear(animated);
}

void VLNSettingsValueListController::configureCell(ui::SettingsCell& cell, std::size_t index) {
    VLNSettingsTheming::colourCell(cell);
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
