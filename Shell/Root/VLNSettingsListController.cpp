// The app's hooks on the settings list.
#include "Shell/Root/VLNSettingsListController.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/App/VLNShellServices.hpp"
#include "Shell/Root/VLNSettingsTheming.hpp"
#include "Shell/Root/VLNSettingsValueListController.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

// The action name must match the one updateDoneButton gives its button, because the button finds
// dismissFromDoneButton only through this registration.
VLNSettingsListController::VLNSettingsListController(std::shared_ptr<const ui::SettingsSchema> schema, ns::String folder)
    : ui::SettingsListController(std::move(schema), std::move(folder)) {
    registerAction(u"dismiss:", &VLNSettingsListController::dismissFromDoneButton);
}

VLNSettingsListController::~VLNSettingsListController() = default;

void VLNSettingsListController::viewWillAppear(bool animated) {
    ui::SettingsListController::viewWillAppear(animated);
    updateDoneButton();
    // A title that is already set is kept; only a list without one gets the general settings
    // title.
    if (title().length() == 0) setTitle(ns::LocalizedString(u"VLN_Settings_Title"));
    VLNSettingsTheming::colourList(*this);
    // The observer is a member of this list, so a strong capture would let the list keep itself
    // alive. Taking the weak pointer requires that the list is already owned by a shared pointer.
    std::weak_ptr<VLNSettingsListController> weak = std::static_pointer_cast<VLNSettingsListController>(shared_from_this());
    themeObserver_.start([weak] {
        if (auto self = weak.lock()) {
            VLNSettingsTheming::colourList(*self);
            // Cells get their colours in configureCell, so recolouring the list alone would leave
            // visible rows in the old theme.
            self->reloadData();
        }
    });
}

// Pairs with the start in viewWillAppear, which also recolours the list and so catches up on a
// theme changed while it was hidden.
void VLNSettingsListController::viewDidDisappear(bool animated) {
    themeObserver_.stop();
    ui::SettingsListController::viewDidDisappear(animated);
}

void VLNSettingsListController::viewDidAppear(bool animated) {
    ui::SettingsListController::viewDidAppear(animated);
    // The token keeps this to one registration, since a list can appear many times, for example
    // after each return from a child pane. Unlike the theme observer, this one is not stopped when
    // the list disappears.
    if (!traitsToken_) {
        std::weak_ptr<VLNSettingsListController> weak = std::static_pointer_cast<VLNSettingsListController>(shared_from_this());
        traitsToken_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            VLNTraitsCollectionDidChangeNotification, {}, [weak](const ns::Notification&) {
                if (auto self = weak.lock()) self->updateDoneButton();
            });
    }
    // Checked again after viewWillAppear because the view's width and window may only be settled
    // once the list is on screen.
    updateDoneButton();
}

// The button goes on the item of the navigation stack's top controller, which need not be this
// list. Both branches set the item, so the method can be called repeatedly and in any order with
// size changes. A view that is not loaded counts as not filling the window, and the check avoids
// loading it just to measure it.
void VLNSettingsListController::updateDoneButton() {
    auto navigation = navigationController();
    if (!navigation || !navigation->topViewController()) return;
    auto item = navigation->topViewController()->navigationItem();
    // Filling the window (a phone, a full-size tablet window) the settings need
    // their own way out; in a popover a tap outside closes them.
    if (isViewLoaded() && UIView_NYXAdditions::pHasWindowWidth(*view())) {
        auto self = shared_from_this();
        item->setRightBarButtonItem(ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Done, self, u"dismiss:"));
    } else {
        // Removes a button left from when the list was wider, such as after a full-size window
        // shrinks.
        item->setRightBarButtonItem(nullptr);
    }
}

void VLNSettingsListController::dismissFromDoneButton(const ns::ObjectPtr&) { dismiss(); }

// Within a row type, every branch assigns the detail font or text, even if only to the system font
// or an empty string. A cell used for another row before would otherwise keep that row's face or
// summary.
void VLNSettingsListController::configureCell(ui::SettingsCell& cell, const ui::SettingsSpecifier& specifier) {
    VLNSettingsTheming::colourCell(cell);
    if (specifier.type == ui::SettingsRowType::MultiValue) {
        if (specifier.key.hasPrefix(cVLN_Settings_FontFacePrefix)) {
            // The setting's value is itself the font name; a value that is not a string becomes an
            // empty name.
            auto name = valueForSpecifier(specifier).stringValue().value_or(ns::String());
            cell.detailFont = ui::Font::fontWithName_size(name, cBodyPointSize);
        } else {
            cell.detailFont = ui::Font::systemFontOfSize(cBodyPointSize);
        }
    } else if (specifier.type == ui::SettingsRowType::ChildPane) {
        if (specifier.key == VLN_Settings_Passcode) {
            cell.detailText = ns::LocalizedString(VLNShellServices::lock().isActivated() ? u"VLN_Dialog_On" : u"VLN_Dialog_Off");
        } else if (specifier.key == VLN_Settings_Language) {
            // The summary is the bare count, so three active languages show as "3".
            cell.detailText = ns::String(std::to_string(VLNShellServices::dictionary().countActiveLanguages()));
        } else {
            cell.detailText = ns::String();
        }
    }
}

// A child pane starts with the same folder, delegate, privacy choice and hidden keys as its
// parent, and since it is of this class it passes them on to its own children. State added to the
// list that nested panes must respect has to be copied here as well.
std::shared_ptr<ui::SettingsListController> VLNSettingsListController::makeChildListController(
    std::shared_ptr<const ui::SettingsSchema> schema) {
    auto child = std::make_shared<VLNSettingsListController>(std::move(schema), folder());
    child->setDelegate(delegate());
    child->setShowPrivacySettings(showPrivacySettings());
    child->setHiddenKeys_animated(hiddenKeys(), false);
    return child;
}

std::shared_ptr<ui::SettingsValueListController> VLNSettingsListController::makeValueListController(
    const ui::SettingsSpecifier& specifier) {
    auto self = std::static_pointer_cast<ui::SettingsListController>(shared_from_this());
    return std::make_shared<VLNSettingsValueListController>(self, specifier);
}

// With the lock active, the base class is bypassed and the child is handed to the lock together
// with the navigation controller. The row is deselected here because this path returns before the
// base class's handling. With the lock off, the passcode pane opens like any other.
void VLNSettingsListController::openChildPane(const std::shared_ptr<ui::SettingsListController>& child,
                                              const ui::SettingsSpecifier& specifier) {
    if (specifier.key == VLN_Settings_Passcode && VLNShellServices::lock().isActivated()) {
        // The lock pushes the pane itself once the passcode was entered.
        VLNShellServices::lock().enterPasscodeForSettings_with(child, navigationController());
        deselectRow();
        return;
    }
    ui::SettingsListController::openChildPane(child, specifier);
}

// A file name starting with "VLN_Settings_" is a key to look up in the string table; any other
// name is used literally.
ns::String VLNSettingsListController::webPageFileName(const ui::SettingsSpecifier& specifier) {
    // Each language names its own page through the schema's string table.
    if (specifier.file.hasPrefix(u"VLN_Settings_")) return localizedString(specifier.file);
    return specifier.file;
}
