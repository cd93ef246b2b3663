// The theme record's property list and what a switch puts on the appearance
// proxies and the storage library.
#include "Shell/Themes/VLNTheme.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/Appearance.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

// Turns the theme record into a list of named values and copies its fields to the appearance
// proxies and the storage library's appearance object. The property list comes from the same macro
// table that declares the fields, so a property added there appears here too. A switch calls
// configureApperance, which fills the proxies and then calls the virtual library step; the icon
// styles go on top of that step's values. The library's object is looked up anew for each step,
// since it depends on whether the library has started.
std::vector<VLNTheme::Property> VLNTheme::properties() const {
    std::vector<Property> list;
// Each table row becomes one entry: a Name of LabelTextColor gives the text "pLabelTextColor" and
// reads pLabelTextColor_. Naming the kind fixes which alternative of the variant is filled,
// instead of leaving it to implicit conversions.
#define VLN_THEME_PROPERTY(kind, Name) list.push_back({"p" #Name, PropertyValue(std::in_place_type<kind>, p##Name##_)});
    VLN_THEME_PROPERTIES(VLN_THEME_PROPERTY)
#undef VLN_THEME_PROPERTY
    return list;
}

// The library is asked for its record only once it is initialized. Until then the values go to the
// shared DXApperance instance, so a theme can be applied before the library starts.
std::shared_ptr<DXApperance> VLNTheme::dockraApperance() {
    if (DXDockra::isInitialized()) return DXDockra::sharedKit()->pApperance();
    return ns::SharedInstance<DXApperance>::get();
}

void VLNTheme::configureApperance() {
    auto& appearance = ui::Appearance::shared();
    // The text view tint is set to nil under every theme, which clears a tint left on the proxy
    // earlier.
    appearance.textView.tintColor = ui::ColorPtr();
    appearance.textView.textColor = pTextViewTextColor_;
    appearance.textView.backgroundColor = pTextViewBackgroundColor_;

    auto& navigationBar = appearance.navigationBar();
    navigationBar.setBarStyle(static_cast<ui::BarStyle>(pNavigationBarStyle_));
    navigationBar.setBarTintColor(pNavigationBarBarTintColor_);
    navigationBar.setTintColor(pNavigationBarTintColor_);
    navigationBar.setTitleTextColor(pNavigationBarTitleTextColor_);

    appearance.segmentedControl.tintColor = pSegmentedControlTintColor_;
    // From iOS 13 on, the selected segment is coloured by a property that older systems do not
    // have, so it is set only after the version check, with the same colour as the tint.
    if (UIDevice_NYXAdditions::isIOS13OrNewer()) appearance.segmentedControl.selectedSegmentTintColor = pSegmentedControlTintColor_;
    appearance.stepper.tintColor = pStepperTintColor_;
    appearance.switchControl.onTintColor = pSwitchOnTintColor_;

    appearance.toolbar.tintColor = pToolbarTintColor_;
    appearance.toolbar.barTintColor = pToolbarBarTintColor_;
    appearance.toolbar.barStyle = static_cast<ui::BarStyle>(pToolbarStyle_);
    appearance.toolbar.translucent = pToolbarTranslucent_;

    // Being virtual, this call reaches a subclass's version, which can add its own library values
    // after the proxies are filled.
    configureDockraApperance();
}

void VLNTheme::configureDockraApperance() {
    auto appearance = dockraApperance();
    appearance->pTableViewBackgroundColor = pTableViewBackgroundColor_;
    appearance->pTableViewPlainBackgroundColor = pTableViewPlainBackgroundColor_;
    appearance->pTableViewSeparatorColor = pTableViewSeparatorColor_;
    appearance->pTableViewSectionHeaderTextColor = pTableViewSectionHeaderTextColor_;
    appearance->pTableViewCellTextColor = pTableViewCellTextColor_;
    appearance->pTableViewCellSelectedTextColor = pTableViewCellTextHighlitedColor_;
    appearance->pTableViewCellBackgroundColor = pTableViewCellBackgroundColor_;
    // Header views have no colours of their own in the record: they reuse the section header text
    // colour and the plain table background.
    appearance->pTableViewHeaderViewTextColor = pTableViewSectionHeaderTextColor_;
    appearance->pTableViewHeaderViewBackgroundColor = pTableViewPlainBackgroundColor_;
    appearance->pTableViewCellTintColor = pTableViewCellTintColor_;
    appearance->pTableViewCellSelectedColor = pTableViewCellSelectedColor_;
    // A fixed dark grey, written on every switch, so that a label colour set by the previous theme
    // does not stay behind.
    appearance->pBottomToolbarLabelTextColor = ui::Color::darkGrayColor();
    appearance->pToolbarTintColor = pToolbarTintColor_;
}

void VLNTheme::setDockraIconStyles(const DockraStyles& styles) {
    auto appearance = dockraApperance();
    appearance->pKeyboardApperance = styles.keyboardApperance;
    appearance->pFolderTitleViewActivityIndicatorViewStyle = styles.activityIndicatorViewStyle;
    appearance->pFileIconStyle = styles.fileIconStyle;
    appearance->pFileIconHighlitedStyle = styles.fileIconHighlitedStyle;
    appearance->pFolderIconStyle = styles.folderIconStyle;
    appearance->pFolderIconHighlitedStyle = styles.folderIconHighlitedStyle;
    // This must run after the base step, which would otherwise overwrite the colour with dark
    // grey. A nil colour keeps that dark grey, while the integer styles above are always written,
    // 0 included.
    if (styles.bottomToolbarLabelTextColor) appearance->pBottomToolbarLabelTextColor = styles.bottomToolbarLabelTextColor;
}

VLNTheme::DockraStyles VLNTheme::darkDockraStyles() {
    return {.keyboardApperance = 1, .activityIndicatorViewStyle = 1, .fileIconStyle = 2, .fileIconHighlitedStyle = 1,
            .folderIconStyle = 2, .folderIconHighlitedStyle = 1, .bottomToolbarLabelTextColor = ui::Color::lightTextColor()};
}
