// The theme on single tables, their headers, footers and cells, on accessory
// toolbars and on the accessory popover's images.
#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/TableView.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeImages.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIImage+NYXAdditions.hpp"

#include <typeinfo>

// Puts the theme's stored colours on live views. Colouring a table also reloads it, so its rows
// are displayed anew and the table screen's delegate calls pass each cell, header and footer
// through the methods here. The toolbar and popover methods work alone, on the object they are
// given.
void VLNTheme::applyThemeForTableView(ui::TableView& tableView) {
    bool plain = tableView.style() == ui::TableViewStyle::Plain;
    // Plain and grouped tables have separate backgrounds, and the style alone decides which is
    // used.
    tableView.setBackgroundColor(plain ? pTableViewPlainBackgroundColor_ : pTableViewBackgroundColor_);
    tableView.setSeparatorColor(pTableViewSeparatorColor_);
    tableView.reloadData();
    tableView.setNeedsDisplay();
}

namespace {

void colourHeaderFooter(ui::View& view, const ui::ColorPtr& textColor) {
    // Custom header views of other classes fail the cast and keep their own colours.
    auto* headerFooter = dynamic_cast<ui::TableViewHeaderFooterView*>(&view);
    if (!headerFooter) return;
    headerFooter->textLabel()->setTextColor(textColor);
    // Clearing the background's colour lets the table's themed background show behind the text.
    if (auto background = headerFooter->backgroundView()) background->setBackgroundColor(nullptr);
}

}  // namespace

void VLNTheme::applyThemeForTableView_sectionHeaderView(ui::TableView* tableView, ui::View& view) {
    (void)tableView;
    colourHeaderFooter(view, pTableViewSectionHeaderTextColor_);
}

void VLNTheme::applyThemeForTableView_sectionFooterView(ui::TableView* tableView, ui::View& view) {
    (void)tableView;
    colourHeaderFooter(view, pTableViewSectionFooterTextColor_);
}

void VLNTheme::applyThemeForTableView_cellView(ui::TableView* tableView, ui::TableViewCell& cell) {
    (void)tableView;
    cell.textLabel()->setTextColor(pTableViewCellTextColor_);
    cell.textLabel()->setHighlightedTextColor(pTableViewCellTextHighlitedColor_);
    cell.detailTextLabel()->setTextColor(pTableViewCellDetailTextColor_);
    cell.detailTextLabel()->setHighlightedTextColor(pTableViewCellDetailTextHighlitedColor_);
    cell.setBackgroundColor(pTableViewCellBackgroundColor_);
    cell.setTintColor(pTableViewCellTintColor_);
    // Older systems stop here and keep the platform's own disclosure arrow and selection
    // background.
    if (!UIDevice_NYXAdditions::isIOS13OrNewer()) return;

    if (cell.accessoryType() == ui::TableViewCellAccessoryType::DisclosureIndicator) {
        // The theme looks up its own ID, so the tint follows the theme doing the colouring. Sepia
        // and green parrot get a dark grey arrow; the others pass null, naming no tint.
        auto themeID = VLNThemeManager::sharedManager()->getThemeID(this);
        bool tinted = themeID == VLNThemeIDSepia || themeID == VLNThemeIDGreenParrot;
        cell.setAccessoryView(VLNThemeImages::disclosureIndicatorImageView(tinted ? ui::Color::darkGrayColor() : nullptr));
    } else if (auto accessory = cell.accessoryView(); accessory && typeid(*accessory) == typeid(ui::ImageView)) {
        // An earlier theme's disclosure image; custom accessories of other classes stay.
        cell.setAccessoryView(nullptr);
    }
    // Each cell needs its own view, because a view can have just one superview.
    auto selected = std::make_shared<ui::View>();
    selected->setBackgroundColor(pTableViewCellSelectedColor_);
    cell.setSelectedBackgroundView(selected);
}

void VLNTheme::applyThemeForKeyboardAccessoryBackgroundToolbar(ui::Toolbar& toolbar) {
    toolbar.setBarTintColor(pKeyboardAccessoryPopoverBackgroundColor_);
    toolbar.setTintColor(pKeyboardAccessoryPopoverTintColor_);
    toolbar.setTranslucent(false);
}

void VLNTheme::applyThemeForPopoverContainerViewProperties(VLNPopoverContainerViewProperties& properties) {
    // A theme without this colour leaves the images as they are.
    if (!pKeyboardAccessoryPopoverBackgroundColor_) return;
    // The list holds pointers so that each tinted copy replaces the image in the caller's
    // properties; null images are skipped.
    for (auto* image : {&properties.upArrowImage, &properties.downArrowImage, &properties.leftArrowImage,
                        &properties.rightArrowImage, &properties.backgroundImage}) {
        if (*image) *image = UIImage_NYXAdditions::imageWithTintColor_ZorvToolkit(**image, pKeyboardAccessoryPopoverBackgroundColor_);
    }
}
