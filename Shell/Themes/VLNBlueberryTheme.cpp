// The blueberry theme's values and its red caret.
#include "Shell/Themes/VLNBlueberryTheme.hpp"

#include "Platform/UI/Appearance.hpp"
#include "Shell/Themes/VLNThemeColors.hpp"

using namespace VLNThemeColors;

// Fills the base theme's properties once, at construction, mostly from five colours, so screens
// that read them later find finished values. Two properties are copied from others set earlier,
// which fixes the order of those lines. The two configure methods run the base version first and
// then add to it: one turns the text view proxy's tint red, the other picks the dark Dockra icon
// styles.
VLNBlueberryTheme::VLNBlueberryTheme() {
    // The palette: each a single colour object shared by its properties.
    auto accent = rgb(101, 166, 236);
    auto text = white(235);
    auto surface = rgb(71, 88, 113);
    auto base = rgb(49, 64, 84);
    auto deep = rgb(29, 45, 68);
    setPBackgroundTileImageTileVisibleNighthawk(true);
    setPTextViewTextColor(text);
    setPTextViewTextHighlightColor(deep);
    setPTextViewBackgroundColor(surface);
    setPTextViewKeyboardApperance(1);
    setPLabelTextColor(text);
    setPNavigationBarStyle(1);
    setPNavigationBarBarTintColor(base);
    setPNavigationBarTintColor(text);
    // Reads back the bar tint, so it must stay after the line that sets it; the bar and its
    // background then share base.
    setPNavigationBarBackgroundColor(pNavigationBarBarTintColor());
    setPNavigationBarTitleTextColor(text);
    setPToolbarStyle(1);
    setPToolbarTranslucent(false);
    setPToolbarBarTintColor(deep);
    setPToolbarTintColor(text);
    setPToolbarBarFakeTintColor(accent);
    setPMainBackgroundViewColor(base);
    setPPageViewControllerBackgroundColor(base);
    setPTableViewBackgroundColor(base);
    setPTableViewPlainBackgroundColor(surface);
    // Separators take the grouped background, base, so between surface-coloured cells they look
    // like gaps showing what lies behind.
    setPTableViewSeparatorColor(pTableViewBackgroundColor());
    setPTableViewSectionHeaderTextColor(text);
    setPTableViewSectionFooterTextColor(text);
    setPTableViewCellTextColor(text);
    setPTableViewCellTextHighlitedColor(deep);
    setPTableViewCellTextSelectedColor(accent);
    setPTableViewCellDetailTextColor(text);
    setPTableViewCellDetailTextHighlitedColor(deep);
    setPTableViewCellBackgroundColor(surface);
    setPTableViewCellTintColor(accent);
    // A near-white selection, as text is 235 of 255, at 85 percent opacity; highlighted text uses
    // deep to stay readable on it.
    setPTableViewCellSelectedColor(text->colorWithAlphaComponent(0.85));
    setPPopoveBackgroundViewBackgroundColor(surface);
    setPPopoveBackgroundViewArrowImageName(ns::String(u"po_arrow"));
    setPPopoverBackgroundViewArrowTintColor(surface);
    setPStatusBarStyle(VLNStatusBarStyleLightContent);
    setPSegmentedControlTintColor(accent);
    setPStepperTintColor(accent);
    setPSwitchOnTintColor(accent);
    setPKeyboardAccessoryPopoverBackgroundColor(base);
    setPKeyboardAccessoryPopoverTintColor(accent);
    setPPrintViewBackgroundColor(base);
    setPPrintViewTintColor(accent);
    setPScrollbarLightOutlineColor(whiteFraction(0.9, 0.6));
    setPScrollbarDarkOutlineColor(base);
    setPScrollbarFillColor(base->colorWithAlphaComponent(0.3));
    setPScrollbarThumbFillColor(base);
    setPOverviewControllerBackgroundColor(surface);
    setPControlTintColor(accent);
}

void VLNBlueberryTheme::configureApperance() {
    VLNTheme::configureApperance();
    // Comes after the base call so that red is the value left in the shared proxy, whatever the
    // base call wrote there.
    ui::Appearance::shared().textView.tintColor = ui::Color::redColor();
}

void VLNBlueberryTheme::configureDockraApperance() {
    VLNTheme::configureDockraApperance();
    setDockraIconStyles(darkDockraStyles());
}
