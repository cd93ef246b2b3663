// The theme on a screen's view groups, group by group in a fixed order.
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/TableView.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeData.hpp"

namespace {

// Colours the views a screen has listed in its theme data from the fields of one theme record. One
// call walks the groups in a fixed order, and each group has its own method that can also be
// called alone. The vectors go through a shared loop that skips null entries and hands the
// callback a reference, so the callbacks need no null check; the three tile views are tested one
// by one. Nothing is stored here: the views take the values, and a nil colour in the record is
// passed on to them as nil.
template <class List, class Apply>
void forEach(const List& list, Apply apply) {
    for (const auto& element : list) {
        if (element) apply(*element);
    }
}

}  // namespace

// The order matters when a view is listed in more than one group, because the later group
// overwrites what the earlier one set. A view in both pTextViewsFooters and pBackgroundViews first
// gets pTextViewBackgroundColor_ and ends with pMainBackgroundViewColor_.
void VLNTheme::applyThemeWithThemeData(const VLNThemeData& data) {
    applyThemeForTextViewsWithThemeData(data);
    applyThemeForTextFieldsWithThemeData(data);
    applyThemeForTextViewsFootersWithThemeData(data);
    applyThemeForPageViewControllersWithData(data);
    applyThemeForPageViewControllerBackgroundViewsWithThemeData(data);
    applyThemeForLabelsWithData(data);
    applyThemeForTableViewsWithThemeData(data);
    applyThemeForPrintViewControllerViewsWithThemeData(data);
    applyThemeForKeyboardAccessoryBackgroundToolbarsWithThemeData(data);
    applyThemeForKeyboardAccessoryWebViewsWithThemeData(data);
    applyThemeForKeyboardAccessoryBackgroundViewsWithThemeData(data);
    applyThemeForBackgroundTileImageViewsWithThemeData(data);
    applyThemeForControlsWithThemeData(data);
    applyThemeForDatePickersWithThemeData(data);
}

void VLNTheme::applyThemeForTextViewsWithThemeData(const VLNThemeData& data) {
    forEach(data.pTextViews, [&](ui::TextView& view) {
        // The record keeps the style as a plain integer so that it fits the property list; the
        // cast turns it back into the platform's enum, 1 giving the dark keyboard.
        view.setKeyboardAppearance(static_cast<ui::KeyboardAppearance>(pTextViewKeyboardApperance_));
        view.setBackgroundColor(pTextViewBackgroundColor_);
    });
}

// Text fields have no properties of their own in this step: they share the text views' keyboard
// style, and their background is white under every theme.
void VLNTheme::applyThemeForTextFieldsWithThemeData(const VLNThemeData& data) {
    forEach(data.pTextFields, [&](ui::TextField& field) {
        field.setKeyboardAppearance(static_cast<ui::KeyboardAppearance>(pTextViewKeyboardApperance_));
        field.setBackgroundColor(ui::Color::whiteColor());
    });
}

void VLNTheme::applyThemeForTextViewsFootersWithThemeData(const VLNThemeData& data) {
    // Footers take the same colour as the text views themselves, so the two look like one surface.
    forEach(data.pTextViewsFooters, [&](ui::View& view) { view.setBackgroundColor(pTextViewBackgroundColor_); });
}

void VLNTheme::applyThemeForPageViewControllersWithData(const VLNThemeData& data) {
    forEach(data.pBackgroundViews, [&](ui::View& view) { view.setBackgroundColor(pMainBackgroundViewColor_); });
}

void VLNTheme::applyThemeForPageViewControllerBackgroundViewsWithThemeData(const VLNThemeData& data) {
    forEach(data.pPageViewControllerBackgroundViews,
            [&](ui::View& view) { view.setBackgroundColor(pPageViewControllerBackgroundColor_); });
}

void VLNTheme::applyThemeForLabelsWithData(const VLNThemeData& data) {
    forEach(data.pLabels, [&](ui::Label& label) { label.setTextColor(pLabelTextColor_); });
}

void VLNTheme::applyThemeForTableViewsWithThemeData(const VLNThemeData& data) {
    // The group uses the single-table method, so a table listed here and one themed on request get
    // the same treatment, including the reload.
    forEach(data.pTableViews, [&](ui::TableView& table) { applyThemeForTableView(table); });
}

void VLNTheme::applyThemeForPrintViewControllerViewsWithThemeData(const VLNThemeData& data) {
    forEach(data.pPrintViewControllerViews, [&](ui::View& view) {
        view.setBackgroundColor(pPrintViewBackgroundColor_);
        view.setTintColor(pPrintViewTintColor_);
    });
}

void VLNTheme::applyThemeForKeyboardAccessoryBackgroundToolbarsWithThemeData(const VLNThemeData& data) {
    forEach(data.pKeyboardAccessoryBackgroundToolbars,
            [&](ui::Toolbar& toolbar) { applyThemeForKeyboardAccessoryBackgroundToolbar(toolbar); });
}

void VLNTheme::applyThemeForKeyboardAccessoryWebViewsWithThemeData(const VLNThemeData& data) {
    forEach(data.pKeyboardAccessoryWebViews, [&](ui::View& view) {
        view.setBackgroundColor(pKeyboardAccessoryPopoverBackgroundColor_);
        // A view marked opaque promises to fill its whole area. With the mark off, a background
        // colour with alpha blends with what lies behind the web view.
        view.setOpaque(false);
    });
}

void VLNTheme::applyThemeForKeyboardAccessoryBackgroundViewsWithThemeData(const VLNThemeData& data) {
    forEach(data.pKeyboardAccessoryBackgroundViews, [&](ui::View& view) {
        view.setBackgroundColor(pKeyboardAccessoryPopoverBackgroundColor_);
        view.setTintColor(pKeyboardAccessoryPopoverTintColor_);
    });
}

// The record says whether a tile is visible while the view asks whether it is hidden, so each flag
// is inverted. A bare record has all three flags NO, which gives setHidden(true) for each of the
// three tiles.
void VLNTheme::applyThemeForBackgroundTileImageViewsWithThemeData(const VLNThemeData& data) {
    // The fourth tile view keeps what its screen gave it.
    if (data.pBackgroundTileImageViewSnowball) data.pBackgroundTileImageViewSnowball->setHidden(!pBackgroundTileImageTileVisibleSnowball_);
    if (data.pBackgroundTileImageViewSepia) data.pBackgroundTileImageViewSepia->setHidden(!pBackgroundTileImageTileVisibleSepia_);
    if (data.pBackgroundTileImageViewNighthawk) data.pBackgroundTileImageViewNighthawk->setHidden(!pBackgroundTileImageTileVisibleNighthawk_);
}

void VLNTheme::applyThemeForControlsWithThemeData(const VLNThemeData& data) {
    // Only the tint is set here, whatever kind of control is listed.
    forEach(data.pControls, [&](ui::Control& control) { control.setTintColor(pControlTintColor_); });
}

void VLNTheme::applyThemeForDatePickersWithThemeData(const VLNThemeData& data) {
    forEach(data.pDatePickers, [&](ui::DatePicker& picker) {
        // Date pickers borrow the label text colour and the print view background, so a change to
        // either property in a theme also changes the pickers.
        picker.setTextColor(pLabelTextColor_);
        picker.setBackgroundColor(pPrintViewBackgroundColor_);
    });
}
