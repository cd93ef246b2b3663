// The default theme's values.
#include "Shell/Themes/VLNDefaultTheme.hpp"

#include "Platform/UI/Appearance.hpp"
#include "Platform/UI/TableView.hpp"
#include "Shell/Themes/VLNThemeColors.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

using namespace VLNThemeColors;

// Stores a light look that borrows from the platform where it can: the text colour comes from the
// appearance proxy, and on systems before iOS 13 so do the bar tint and, through sample tables,
// the table backgrounds. These are read once, while the theme is constructed, so later changes to
// the proxy do not reach it. Separator and navigation bar tint are not set and keep the base
// theme's values. The Dockra step adds its icon styles after the base configuration.
VLNDefaultTheme::VLNDefaultTheme() {
    auto& appearance = ui::Appearance::shared();
    setPBackgroundTileImageTileVisibleSnowball(true);
    // Whatever the proxy holds now: nil at start, so the platform's default.
    setPTextViewTextColor(appearance.textView.textColor.value_or(nullptr));
    setPTextViewTextHighlightColor(ui::Color::darkTextColor());
    setPTextViewBackgroundColor(rgbFraction(0.98, 0.98, 0.97));
    setPTextViewKeyboardApperance(0);
    setPLabelTextColor(ui::Color::darkTextColor());
    setPNavigationBarStyle(0);
    // From iOS 13 on these three backgrounds are fixed; before it they are sampled, so the theme
    // follows that system's own look.
    if (UIDevice_NYXAdditions::isIOS13OrNewer()) {
        setPNavigationBarBarTintColor(ui::Color::whiteColor());
        setPTableViewBackgroundColor(whiteFraction(0.92, 1.0));
        setPTableViewPlainBackgroundColor(ui::Color::whiteColor());
    } else {
        setPNavigationBarBarTintColor(appearance.navigationBar().barTintColor());
        // A temporary table with an empty frame exists just to be asked for its default grouped
        // background; the next line does the same for the plain style.
        setPTableViewBackgroundColor(ui::TableView({}, ui::TableViewStyle::Grouped).backgroundColor());
        setPTableViewPlainBackgroundColor(ui::TableView({}, ui::TableViewStyle::Plain).backgroundColor());
    }
    // Fixed white and not copied from the bar tint, which on older systems is whatever the proxy
    // returns.
    setPNavigationBarBackgroundColor(ui::Color::whiteColor());
    setPNavigationBarTitleTextColor(ui::Color::darkTextColor());
    setPToolbarStyle(0);
    setPToolbarTranslucent(false);
    setPToolbarBarTintColor(white(248));
    setPToolbarTintColor(rgb(0, 122, 255));
    setPToolbarBarFakeTintColor(rgb(0, 122, 255));
    setPMainBackgroundViewColor(whiteFraction(0.98, 1.0));
    setPPageViewControllerBackgroundColor(whiteFraction(0.88, 1.0));
    setPTableViewSectionHeaderTextColor(rgb(109, 109, 114));
    setPTableViewSectionFooterTextColor(rgb(109, 109, 114));
    setPTableViewCellTextColor(ui::Color::darkTextColor());
    setPTableViewCellTextHighlitedColor(ui::Color::darkTextColor());
    setPTableViewCellTextSelectedColor(rgbFraction(0.318, 0.400, 0.569));
    setPTableViewCellDetailTextColor(ui::Color::darkTextColor());
    setPTableViewCellDetailTextHighlitedColor(rgb(122, 122, 127));
    setPTableViewCellBackgroundColor(ui::Color::whiteColor());
    setPTableViewCellSelectedColor(whiteFraction(0.85, 0.85));
    setPPopoveBackgroundViewBackgroundColor(rgb(239, 239, 244));
    setPPopoveBackgroundViewArrowImageName(ns::String(u"po_arrow"));
    setPPopoverBackgroundViewArrowTintColor(rgb(239, 239, 244));
    // From iOS 13 dark content is requested by name, which suits the white bar; older systems get
    // the default style.
    setPStatusBarStyle(UIDevice_NYXAdditions::isIOS13OrNewer() ? VLNStatusBarStyleDarkContent : VLNStatusBarStyleDefault);
    setPBarButtonItemDisabledTintColor(ui::Color::blackColor());
    setPPrintViewBackgroundColor(ui::Color::whiteColor());
    setPScrollbarLightOutlineColor(whiteFraction(1.0, 0.7));
    setPScrollbarDarkOutlineColor(rgb(145, 145, 145));
    setPScrollbarFillColor(whiteAlpha(220, 128));
    setPScrollbarThumbFillColor(rgb(145, 145, 145));
    setPOverviewControllerBackgroundColor(ui::Color::whiteColor());
}

void VLNDefaultTheme::configureDockraApperance() {
    VLNTheme::configureDockraApperance();
    // The null label colour names no colour, where the sepia and green themes pass a light one.
    // Keyboard value 0 matches the one set in the constructor.
    setDockraIconStyles({.keyboardApperance = 0, .activityIndicatorViewStyle = 2, .fileIconStyle = 1,
                         .fileIconHighlitedStyle = 2, .folderIconStyle = 1, .folderIconHighlitedStyle = 2,
                         .bottomToolbarLabelTextColor = nullptr});
}
