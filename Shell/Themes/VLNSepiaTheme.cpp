// The sepia theme's values.
#include "Shell/Themes/VLNSepiaTheme.hpp"

#include "Shell/Themes/VLNThemeColors.hpp"

using namespace VLNThemeColors;

// Stores a look of brown and paper tones, with dark brown bars carrying white titles and buttons,
// and light tables carrying dark text. Colours are given either as 0 to 255 components or as
// fractions, and the two forms mix freely. Navigation bar background and separators are copied
// from earlier properties, so they depend on the order of the lines. The Dockra step applies its
// icon styles once the base configuration is done.
VLNSepiaTheme::VLNSepiaTheme() {
    setPBackgroundTileImageTileVisibleSepia(true);
    setPTextViewTextColor(rgb(76, 47, 46));
    setPTextViewTextHighlightColor(rgb(194, 171, 146));
    setPTextViewBackgroundColor(rgb(223, 218, 196));
    setPTextViewKeyboardApperance(1);
    setPLabelTextColor(ui::Color::darkTextColor());
    setPNavigationBarStyle(1);
    // As fractions of 255 this is about (77, 54, 38). The toolbar and the scrollbar thumb repeat
    // the same numbers, so a change here must be made there too.
    setPNavigationBarBarTintColor(rgbFraction(0.3, 0.21, 0.15));
    setPNavigationBarTintColor(ui::Color::whiteColor());
    // Valid just after the bar tint is set; it takes the same dark brown.
    setPNavigationBarBackgroundColor(pNavigationBarBarTintColor());
    setPNavigationBarTitleTextColor(ui::Color::whiteColor());
    setPToolbarStyle(1);
    setPToolbarTranslucent(false);
    setPToolbarBarTintColor(rgbFraction(0.3, 0.21, 0.15));
    setPToolbarTintColor(ui::Color::whiteColor());
    setPToolbarBarFakeTintColor(ui::Color::whiteColor());
    setPMainBackgroundViewColor(rgbFraction(0.4, 0.31, 0.25));
    setPPageViewControllerBackgroundColor(rgb(195, 190, 168));
    setPTableViewBackgroundColor(rgb(214, 191, 166));
    setPTableViewPlainBackgroundColor(rgb(235, 215, 192));
    // Gives (214, 191, 166), a little darker than the (235, 215, 192) cells, so the rows are
    // parted softly.
    setPTableViewSeparatorColor(pTableViewBackgroundColor());
    setPTableViewSectionHeaderTextColor(rgb(109, 109, 114));
    setPTableViewSectionFooterTextColor(rgb(109, 109, 114));
    setPTableViewCellTextColor(rgbFraction(0.247, 0.165, 0.094));
    setPTableViewCellTextHighlitedColor(ui::Color::darkTextColor());
    setPTableViewCellTextSelectedColor(rgbFraction(0.318, 0.400, 0.569));
    setPTableViewCellDetailTextColor(rgb(90, 70, 40));
    setPTableViewCellDetailTextHighlitedColor(rgb(112, 112, 117));
    setPTableViewCellBackgroundColor(rgb(235, 215, 192));
    setPTableViewCellTintColor(rgbFraction(0.25, 0.16, 0.1));
    setPTableViewCellSelectedColor(whiteFraction(0.85, 0.85));
    setPPopoveBackgroundViewBackgroundColor(rgb(214, 191, 166));
    setPPopoveBackgroundViewArrowImageName(ns::String(u"po_arrow"));
    setPPopoverBackgroundViewArrowTintColor(rgb(214, 191, 166));
    setPStatusBarStyle(VLNStatusBarStyleLightContent);
    setPSwitchOnTintColor(rgb(110, 85, 70));
    setPKeyboardAccessoryPopoverBackgroundColor(rgb(214, 191, 166));
    setPKeyboardAccessoryPopoverTintColor(rgb(90, 56, 35));
    setPPrintViewBackgroundColor(rgb(214, 191, 166));
    setPPrintViewTintColor(rgb(90, 56, 35));
    setPScrollbarLightOutlineColor(whiteFraction(1.0, 0.7));
    setPScrollbarDarkOutlineColor(ui::Color::darkGrayColor());
    // The table background's colour at alpha 80 of 255, about 31 percent, so content shows through
    // the track.
    setPScrollbarFillColor(rgba(214, 191, 166, 80));
    setPScrollbarThumbFillColor(rgbFraction(0.3, 0.21, 0.15));
    setPOverviewControllerBackgroundColor(rgb(223, 218, 196));
    setPControlTintColor(rgb(90, 56, 35));
}

void VLNSepiaTheme::configureDockraApperance() {
    VLNTheme::configureDockraApperance();
    // The file and folder icon styles equal the default theme's; the keyboard value and the light
    // label colour are what differ.
    setDockraIconStyles({.keyboardApperance = 1, .activityIndicatorViewStyle = 2, .fileIconStyle = 1,
                         .fileIconHighlitedStyle = 2, .folderIconStyle = 1, .folderIconHighlitedStyle = 2,
                         .bottomToolbarLabelTextColor = ui::Color::lightTextColor()});
}
