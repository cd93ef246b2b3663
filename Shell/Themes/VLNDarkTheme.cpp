// The dark theme's values.
#include "Shell/Themes/VLNDarkTheme.hpp"

#include "Shell/Themes/VLNThemeColors.hpp"

using namespace VLNThemeColors;

// Builds a dark look by storing greys for the surfaces, the platform's light text colour and one
// system blue for accents. Properties not set here, such as the navigation bar tint and the cell
// tint, keep what the base theme gave them. The Dockra step runs the base configuration first and
// then puts the dark icon styles over it.
VLNDarkTheme::VLNDarkTheme() {
    auto light = ui::Color::lightTextColor();
    auto dark = ui::Color::darkTextColor();
    auto systemBlue = rgb(0, 122, 255);
    setPBackgroundTileImageTileVisibleNighthawk(true);
    setPTextViewTextColor(light);
    setPTextViewTextHighlightColor(dark);
    setPTextViewBackgroundColor(rgb(70, 70, 72));
    setPTextViewKeyboardApperance(1);
    setPLabelTextColor(light);
    setPNavigationBarStyle(1);
    setPNavigationBarBarTintColor(white(50));
    // Needs the bar tint set just above; read any earlier, it would copy the base theme's value.
    setPNavigationBarBackgroundColor(pNavigationBarBarTintColor());
    setPNavigationBarTitleTextColor(ui::Color::whiteColor());
    setPToolbarStyle(1);
    setPToolbarTranslucent(false);
    setPToolbarBarTintColor(white(39));
    setPToolbarTintColor(systemBlue);
    setPToolbarBarFakeTintColor(systemBlue);
    setPMainBackgroundViewColor(white(58));
    setPPageViewControllerBackgroundColor(white(58));
    setPTableViewBackgroundColor(white(60));
    setPTableViewPlainBackgroundColor(white(80));
    // Grey 60, from the grouped background, is darker than the grey 80 cells, so a dark line parts
    // the rows.
    setPTableViewSeparatorColor(pTableViewBackgroundColor());
    setPTableViewSectionHeaderTextColor(light);
    setPTableViewSectionFooterTextColor(light);
    setPTableViewCellTextColor(light);
    setPTableViewCellTextHighlitedColor(dark);
    setPTableViewCellTextSelectedColor(systemBlue);
    setPTableViewCellDetailTextColor(light);
    setPTableViewCellDetailTextHighlitedColor(dark);
    setPTableViewCellBackgroundColor(white(80));
    // Near-white at 90 percent, the reverse of the dark cells, which is why highlighted text
    // switches to the dark colour.
    setPTableViewCellSelectedColor(whiteFraction(0.9, 0.9));
    setPPopoveBackgroundViewBackgroundColor(ui::Color::darkGrayColor());
    setPPopoveBackgroundViewArrowImageName(ns::String(u"po_arrow"));
    setPPopoverBackgroundViewArrowTintColor(white(60));
    setPStatusBarStyle(VLNStatusBarStyleLightContent);
    setPSwitchOnTintColor(systemBlue);
    setPKeyboardAccessoryPopoverBackgroundColor(white(50));
    setPBarButtonItemDisabledTintColor(ui::Color::whiteColor());
    setPPrintViewBackgroundColor(white(60));
    setPScrollbarLightOutlineColor(whiteFraction(1.0, 0.7));
    setPScrollbarDarkOutlineColor(ui::Color::darkGrayColor());
    // An alpha of 128 out of 255 leaves the fill about half transparent.
    setPScrollbarFillColor(whiteAlpha(170, 128));
    setPScrollbarThumbFillColor(ui::Color::darkGrayColor());
    setPOverviewControllerBackgroundColor(white(80));
}

void VLNDarkTheme::configureDockraApperance() {
    VLNTheme::configureDockraApperance();
    setDockraIconStyles(darkDockraStyles());
}
