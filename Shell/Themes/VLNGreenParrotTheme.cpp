// The green parrot theme's values and its red caret.
#include "Shell/Themes/VLNGreenParrotTheme.hpp"

#include "Platform/UI/Appearance.hpp"
#include "Shell/Themes/VLNThemeColors.hpp"

using namespace VLNThemeColors;

// Stores a look made of three greens, light, middle and dark, with near-black text on the light
// one and near-white on the dark bars. The navigation bar background and the table separators are
// copied from properties set earlier in the constructor, so those lines cannot move up. Both
// configure methods let the base theme do its work first, then override the text view tint and the
// Dockra icon styles.
VLNGreenParrotTheme::VLNGreenParrotTheme() {
    // The lightest of the three at (185, 222, 185), so text on it is white(10); forest at (41, 86,
    // 42) takes white(240) instead.
    auto leaf = hex(u"#b9deb9");
    auto grass = hex(u"#428a43");
    auto forest = hex(u"#29562a");
    setPBackgroundTileImageTileVisibleNighthawk(true);
    setPTextViewTextColor(white(10));
    setPTextViewTextHighlightColor(forest);
    setPTextViewBackgroundColor(leaf);
    setPTextViewKeyboardApperance(1);
    setPLabelTextColor(white(10));
    setPNavigationBarStyle(1);
    setPNavigationBarBarTintColor(forest);
    setPNavigationBarTintColor(white(240));
    // Copies forest through the getter, so a new bar tint above carries over to the background by
    // itself.
    setPNavigationBarBackgroundColor(pNavigationBarBarTintColor());
    setPNavigationBarTitleTextColor(white(240));
    setPToolbarStyle(1);
    setPToolbarTranslucent(false);
    setPToolbarBarTintColor(forest);
    setPToolbarTintColor(white(240));
    setPToolbarBarFakeTintColor(white(240));
    setPMainBackgroundViewColor(grass);
    setPPageViewControllerBackgroundColor(grass);
    setPTableViewBackgroundColor(grass);
    setPTableViewPlainBackgroundColor(leaf);
    // Resolves to grass, the middle green, which stands out as a line between the leaf-coloured
    // cells.
    setPTableViewSeparatorColor(pTableViewBackgroundColor());
    setPTableViewSectionHeaderTextColor(white(10));
    setPTableViewSectionFooterTextColor(white(10));
    setPTableViewCellTextColor(white(10));
    setPTableViewCellTextHighlitedColor(forest);
    setPTableViewCellTextSelectedColor(white(240));
    setPTableViewCellDetailTextColor(white(10));
    setPTableViewCellDetailTextHighlitedColor(forest);
    setPTableViewCellBackgroundColor(leaf);
    setPTableViewCellTintColor(white(10));
    setPTableViewCellSelectedColor(whiteFraction(0.85, 0.85));
    setPPopoveBackgroundViewBackgroundColor(leaf);
    setPPopoveBackgroundViewArrowImageName(ns::String(u"po_arrow"));
    setPPopoverBackgroundViewArrowTintColor(leaf);
    setPStatusBarStyle(VLNStatusBarStyleLightContent);
    setPSwitchOnTintColor(grass);
    setPKeyboardAccessoryPopoverBackgroundColor(grass);
    setPKeyboardAccessoryPopoverTintColor(white(240));
    setPPrintViewBackgroundColor(leaf);
    setPPrintViewTintColor(white(10));
    setPScrollbarLightOutlineColor(whiteFraction(0.9, 0.6));
    setPScrollbarDarkOutlineColor(grass);
    // The track is grass at 30 percent while the thumb below is the same green in full, so the
    // thumb stands out.
    setPScrollbarFillColor(grass->colorWithAlphaComponent(0.3));
    setPScrollbarThumbFillColor(grass);
    setPOverviewControllerBackgroundColor(leaf);
    setPControlTintColor(white(240));
}

void VLNGreenParrotTheme::configureApperance() {
    VLNTheme::configureApperance();
    // Must follow the base call, or a tint written there would replace the red.
    ui::Appearance::shared().textView.tintColor = ui::Color::redColor();
}

void VLNGreenParrotTheme::configureDockraApperance() {
    VLNTheme::configureDockraApperance();
    // Keyboard value 1 repeats the constructor's text view setting, so the two should change
    // together.
    setDockraIconStyles({.keyboardApperance = 1, .activityIndicatorViewStyle = 2, .fileIconStyle = 1,
                         .fileIconHighlitedStyle = 1, .folderIconStyle = 2, .folderIconHighlitedStyle = 1,
                         .bottomToolbarLabelTextColor = ui::Color::lightTextColor()});
}
