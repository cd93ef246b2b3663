/*
 * Shows a declared list of metadata options as a grouped table and keeps their values in one
 * record. Options are collected by section in pMetaOptions, while values live in pMetaData under
 * each option's storage key, and a row's text is worked out from both whenever its cell is built.
 * Call cleanup first, then set the defaults key, then declare the options: cleanup replaces the
 * record, and declaring an option looks into the loaded record to decide about its default. The
 * detail screen and the export block get the same record pointer, so an edit made there shows when
 * the list reloads on its next appearance.
 */
#include "Formats/Print/VLNExportMetaDataViewController.hpp"

#include "Formats/Print/VLNExportMetaDataDetailViewController.hpp"
#include "Formats/Share/ShareHost.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

namespace {

// Shared by all lists in the process and not set back to true, so just the first one to appear
// gets the early button update in viewWillAppear.
bool firstProcessAppearance = true;

}  // namespace

// Both members point at the labels the Value1 style already provides, so setting their text needs
// no added subviews.
VLNExportMetaDataTableViewCell::VLNExportMetaDataTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Value1, cVLNExportMetaDataTableViewCellIdentifier),
      pLabel(textLabel()),
      pValue(detailTextLabel()) {}

void VLNExportMetaDataViewController::setPUserDefaultsStorageKey(const ns::String& key) {
    pUserDefaultsStorageKey_ = key;
    // Loading fills the record held at this moment. A cleanup after this call would throw the
    // loaded values away.
    loadMetaData();
}

void VLNExportMetaDataViewController::loadMetaData() { pMetaData->loadMetaDataFromUserDefaultsWithKey(pUserDefaultsStorageKey_); }

void VLNExportMetaDataViewController::cleanup() {
    // A new record is made instead of emptying the old one, so whoever still holds the old pointer
    // keeps its values. The defaults key stays set.
    pMetaData = std::make_shared<VLNExportMetaData>();
    pMetaOptions.clear();
}

std::optional<std::size_t> VLNExportMetaDataViewController::getSectionWithSectionLocalizeKey(const ns::String& sectionKey) const {
    // Sections are matched by translated name, not by key, so two keys with the same translation
    // end up in one section.
    const ns::String name = ns::LocalizedString(sectionKey);
    // The empty check must come first, because front() on an empty vector is undefined.
    for (std::size_t index = 0; index < pMetaOptions.size(); ++index)
        if (!pMetaOptions[index].empty() && pMetaOptions[index].front().sectionName == name) return index;
    return std::nullopt;
}

VLNExportMetaDataOption VLNExportMetaDataViewController::
    addMetaOptionWithLabelLocalizeKey_andDescriptionLocalizeKey_andPlaceholderLocalizeKey_andSectionLocalizeKey_andDefaultValue_andValue_andIsOptional_andStorageKey_andType_andShouldReturnBlock(
        const ns::String& labelKey, const ns::String& descriptionKey, const ns::String& placeholderKey, const ns::String& sectionKey,
        const std::optional<ns::String>& defaultValue, const std::optional<ns::String>& value, bool isOptional,
        const ns::String& storageKey, ns::UInteger type, VLNExportMetaDataShouldReturnBlock shouldReturn) {
    VLNExportMetaDataOption option;
    option.label = ns::LocalizedString(labelKey);
    option.description = ns::LocalizedString(descriptionKey);
    // An empty key means no placeholder and is not looked up.
    option.placeholder = placeholderKey.isEmpty() ? ns::String() : ns::LocalizedString(placeholderKey);
    option.sectionName = ns::LocalizedString(sectionKey);
    option.value = value;
    option.isOptional = isOptional;
    option.storageKey = storageKey;
    option.type = type;
    option.shouldReturn = std::move(shouldReturn);

    // Sections stand in the order of their first use. Declaring options for sections A, B and A
    // again gives two sections, with the third option as the second row of A.
    auto section = getSectionWithSectionLocalizeKey(sectionKey);
    if (!section) {
        pMetaOptions.emplace_back();
        section = pMetaOptions.size() - 1;
    }
    // The test asks whether a string is present, not whether it has text. A value of another kind,
    // such as a date, does not count as one.
    const bool holdsString = pMetaData->metaDataIsSetForKey(storageKey) && pMetaData->getMetaValueForKey(storageKey).stringValue();
    if (defaultValue && !holdsString) pMetaData->setMetaValue_forKey(ns::Id(*defaultValue), storageKey);
    // This runs after the default is stored, so a default path is checked for its file as well.
    if (type == VLNExportMetaDataOptionTypeImage) {
        const ns::String path = pMetaData->getMetaValueForKey(storageKey).stringValue().value_or(u"");
        if (path.isEmpty() || !ns::FileManager::defaultManager().fileExistsAtPath(path))
            pMetaData->setMetaValue_forKey(ns::Id(ns::String()), storageKey);
    }
    // The list and the caller each get their own copy. Changing the returned option does not
    // change the row.
    pMetaOptions[*section].push_back(option);
    return option;
}

VLNExportMetaDataViewController::RowValue VLNExportMetaDataViewController::rowValueForOption(const VLNExportMetaDataOption& option) const {
    RowValue row;
    const ns::Id stored = pMetaData->getMetaValueForKey(option.storageKey);
    // Dates get a fixed year-month-day form, whatever the user's region. Values that are neither
    // date nor string read as empty text.
    if (const ns::Date* date = stored.date()) row.text = ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd").stringFromDate(*date);
    else row.text = stored.stringValue().value_or(u"");
    // The record holds a language code, so a non-empty code is replaced by the display name the
    // record supplies.
    if (option.type == VLNExportMetaDataOptionTypeLanguage && !row.text.isEmpty()) row.text = pMetaData->getLanguageDisplayName();

    // This comes before the texts for choices and images, so a switched-off option reads as off
    // whatever its kind. The stored value is left alone and shows again once the option is
    // enabled.
    if (option.isOptional && !pMetaData->isValueForKeyEnabled(option.storageKey)) {
        row.text = ns::LocalizedString(u"VLN_Dialog_Off");
        row.dimmed = true;
        row.accessibilityHint = ns::LocalizedString(u"VLN_VO_expmeta_ValueOff_Label");
        return row;
    }
    // An empty value means that no choice is on. The row says off but is not dimmed, since the
    // option itself still counts.
    if (option.type == VLNExportMetaDataOptionTypeMultipleChoice && row.text.isEmpty()) row.text = ns::LocalizedString(u"VLN_Dialog_Off");
    // The path is never shown; it only decides between the two texts.
    if (option.type == VLNExportMetaDataOptionTypeImage)
        row.text = ns::LocalizedString(row.text.isEmpty() ? u"VLN_expmeta_Lbl_ImageIsNotSet" : u"VLN_expmeta_Lbl_ImageIsSet");
    row.accessibilityHint = ns::stringWithFormat("%@ %@", ns::LocalizedString(u"VLN_VO_expmeta_Value_Label"), row.text);
    return row;
}

void VLNExportMetaDataViewController::onExportButtonTap(const ns::ObjectPtr&) {
    // The caller checks the record; the editor only hands it over.
    if (pOnExportCompletionBlock) pOnExportCompletionBlock(pMetaData, *this);
}

void VLNExportMetaDataViewController::onCancelButtonTap(const ns::ObjectPtr&) {
    // The navigation controller is what was presented, so its presenter has to dismiss it. Without
    // a navigation controller or a presenter the tap does nothing, and the export block is not
    // called in any case.
    ui::ViewControllerPtr shown = navigationController();
    if (!shown) return;
    if (auto presenter = shown->presentingViewController()) presenter->dismissViewControllerAnimated_completion(true, nullptr);
}

void VLNExportMetaDataViewController::updateCancelButtonVisibility() {
    // The button is taken out of the bar rather than hidden, so the pointer in pCancelButton is
    // what allows it to be put back.
    if (UIView_NYXAdditions::pHasWindowWidth(*view())) navigationItem()->setLeftBarButtonItem(pCancelButton);
    else navigationItem()->setLeftBarButtonItem(nullptr);
}

void VLNExportMetaDataViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    // shared_from_this needs a shared_ptr owner, so the list has to be created with make_shared or
    // the like.
    auto self = shared_from_this();
    // The names registered here must match the action strings given to the buttons below,
    // including the colon.
    registerAction<VLNExportMetaDataViewController>(u"onExportButtonTap:", &VLNExportMetaDataViewController::onExportButtonTap);
    registerAction<VLNExportMetaDataViewController>(u"onCancelButtonTap:", &VLNExportMetaDataViewController::onCancelButtonTap);
    pExportButton = ui::BarButtonItem::initWithTitle_style_target_action(ns::LocalizedString(u"VLN_expmeta_Btn_Export"), ui::BarButtonItemStyle::Done,
                                                                        self, ns::String(u"onExportButtonTap:"));
    pCancelButton = ui::BarButtonItem::initWithBarButtonSystemItem_target_action(ui::BarButtonSystemItem::Cancel, self,
                                                                                 ns::String(u"onCancelButtonTap:"));
    // Only the export button is placed here. The cancel button waits for
    // updateCancelButtonVisibility, which needs it to exist already.
    navigationItem()->setRightBarButtonItem(pExportButton);
    if (auto host = ShareHost::registeredHost()) host->applyThemeForTableView(*tableView());
}

void VLNExportMetaDataViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    if (firstProcessAppearance) {
        firstProcessAppearance = false;
        updateCancelButtonVisibility();
    }
    // Coming back from a detail screen passes through here, and the reload makes the edited value
    // visible.
    tableView()->reloadData();
}

void VLNExportMetaDataViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // The width is tested again on every appearance, once the view is on screen, because the
    // earlier test ran only once per process.
    updateCancelButtonVisibility();
}

// The pointer leads into pMetaOptions, so it holds only until an option is added or cleanup runs.
// Indexes are checked while still signed, since -1 cast to size_t would become a huge number.
const VLNExportMetaDataOption* VLNExportMetaDataViewController::optionAt(const ui::IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<ns::Integer>(pMetaOptions.size())) return nullptr;
    const auto& section = pMetaOptions[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<ns::Integer>(section.size())) return nullptr;
    return &section[static_cast<std::size_t>(indexPath.row)];
}

ns::Integer VLNExportMetaDataViewController::tableView_numberOfRowsInSection(ui::TableView&, ns::Integer section) {
    if (section < 0 || section >= static_cast<ns::Integer>(pMetaOptions.size())) return 0;
    return static_cast<ns::Integer>(pMetaOptions[static_cast<std::size_t>(section)].size());
}

ui::TableViewCellPtr VLNExportMetaDataViewController::tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // class. A new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<VLNExportMetaDataTableViewCell>(table.dequeueReusableCellWithIdentifier(cVLNExportMetaDataTableViewCellIdentifier));
    if (!cell) cell = std::make_shared<VLNExportMetaDataTableViewCell>();
    const VLNExportMetaDataOption* option = optionAt(indexPath);
    if (!option) return cell;
    const RowValue row = rowValueForOption(*option);
    cell->pLabel->setText(option->label);
    cell->setAccessibilityLabel(option->label);
    cell->pValue->setText(row.text);
    cell->setAccessibilityHint(row.accessibilityHint);
    cell->setBackgroundColor(ui::Color::clearColor());
    auto host = ShareHost::registeredHost();
    // The theme goes on before the text colours below, so it cannot paint over the dimmed grey.
    if (host) host->applyThemeForTableView_cellView(table, *cell);
    ui::ColorPtr colour = row.dimmed ? UIColor_NYXAdditions::UIColorWithBrightnessByFactor(ui::Color::grayColor(), 1.3)
                                     : (host ? host->labelTextColor() : nullptr);
    // Both colours are set on every pass, so a reused cell does not keep the grey of a
    // switched-off row.
    cell->pLabel->setTextColor(colour);
    cell->pValue->setTextColor(colour);
    return cell;
}

std::optional<ns::String> VLNExportMetaDataViewController::tableView_titleForHeaderInSection(ui::TableView&, ns::Integer section) {
    if (section < 0 || section >= static_cast<ns::Integer>(pMetaOptions.size()) || pMetaOptions[static_cast<std::size_t>(section)].empty())
        return std::nullopt;
    // Any option of the section would do, since they were grouped by this very name.
    return pMetaOptions[static_cast<std::size_t>(section)].front().sectionName;
}

double VLNExportMetaDataViewController::tableView_heightForHeaderInSection(ui::TableView&, ns::Integer) { return 45; }

void VLNExportMetaDataViewController::tableView_willDisplayHeaderView_forSection(ui::TableView& table, ui::View& view, ns::Integer) {
    if (auto host = ShareHost::registeredHost()) host->applyThemeForTableView_sectionFooterView(table, view);
}

void VLNExportMetaDataViewController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath_animated(indexPath, true);
    const VLNExportMetaDataOption* option = optionAt(indexPath);
    // Kinds above 7 have no detail control, so a tap on them only deselects the row. Kind 7 still
    // opens the screen.
    if (!option || option->type > VLNExportMetaDataOptionTypeMultipleChoice) return;
    auto detail = std::make_shared<VLNExportMetaDataDetailViewController>();
    detail->pUserDefaultsStorageKey = pUserDefaultsStorageKey_;
    // The option is copied, so the detail screen does not depend on pMetaOptions staying
    // unchanged, while the record below is shared so that edits reach this list.
    detail->pMetaOption = *option;
    detail->pMetaData = pMetaData;
    detail->setTitle(option->label);
    if (auto navigation = navigationController()) navigation->pushViewController_animated(detail, true);
}
