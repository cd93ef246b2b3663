/*
 * Edits one metadata option of an export, with a control chosen by the option's kind. The working
 * value is the string pNewValue: viewDidLoad reads it from the record, showControlForKind puts it
 * into the control each time the view is about to appear, and the delegate and action methods
 * change it. It goes back into the record, and from there into the user defaults, when the view
 * disappears. Dates are the exception, stored from the picker itself, and the enabled flag of an
 * optional option is written to the record at once. The option and record must be set before the
 * view loads.
 */
#include "Formats/Print/VLNExportMetaDataDetailViewController.hpp"

#include "Formats/Share/ShareHost.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Text/DateFormatter.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Screen.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <algorithm>

namespace {

// Empty pieces are dropped, so a list that ends in a comma, as the check-mark choices build it,
// gives no extra item.
std::vector<ns::String> splitList(const ns::String& list) {
    return NSString_NYXAdditions::tokenizeTrimmedWithSeparator_allowEmpty(list, u",", false);
}

ns::String storedDay(const ns::Date& date) { return ns::DateFormatter::storageFormatterWithFormat(u"yyyy-MM-dd").stringFromDate(date); }

// Removes the choice together with the comma that separates it.
ns::String removingChoice(const ns::String& list, const ns::String& value) {
    // The order of the forms decides which comma goes. Taking b from "a,b,c" matches ",b" and
    // leaves "a,c"; taking a matches "a," and leaves "b,c"; a sole "a" matches the bare value and
    // leaves an empty list.
    for (const ns::String& form : {ns::String(u",").stringByAppendingString(value), value.stringByAppendingString(u","), value}) {
        ns::Range found = list.rangeOfString(form);
        if (found.location != ns::NotFound) return list.stringByReplacingCharactersInRange_withString(found, u"");
    }
    return list;
}

// The list holds the choice as a whole item (not "h1" inside "h10").
bool listHolds(const ns::String& list, const ns::String& value) {
    const auto items = splitList(list);
    return std::find(items.begin(), items.end(), value) != items.end();
}

}  // namespace

VLNExportMetaDataMultiSwitchCell::VLNExportMetaDataMultiSwitchCell()
    : ui::TableViewCell(cVLNExportMetaDataMultiSwitchCellIdentifier), pSwitch(std::make_shared<ui::Switch>()), pLabel(textLabel()) {
    setAccessoryView(pSwitch);
}

// ---- life cycle ---------------------------------------------------------------------------

void VLNExportMetaDataDetailViewController::loadView() {
    // The controls for all kinds are made here, whatever the option, and share the same place
    // below the enable row. showControlForKind later leaves one of them visible, so the other
    // methods can use any control without a null check.
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    pDescTextView = std::make_shared<ui::Label>();
    pEnableLabel = std::make_shared<ui::Label>();
    pEnableSwitch = std::make_shared<ui::Switch>();
    pEnableSwitch->setAccessibilityIdentifier(ns::String(u"enable"));
    pTextField = std::make_shared<ui::TextField>();
    pTextField->setAccessibilityIdentifier(ns::String(u"value"));
    pTextView = std::make_shared<ui::TextView>();
    pTextView->setAccessibilityIdentifier(ns::String(u"text"));
    pDatePicker = std::make_shared<ui::DatePicker>();
    pLanguagePicker = std::make_shared<ui::PickerView>();
    pImageViewContainer = std::make_shared<ui::View>();
    pImageView = std::make_shared<ui::ImageView>();
    pImagePickerButton = std::make_shared<ui::Button>();
    pImagePickerButton->setAccessibilityIdentifier(ns::String(u"pick-image"));
    pClearImageButton = std::make_shared<ui::Button>();
    pClearImageButton->setAccessibilityIdentifier(ns::String(u"clear-image"));
    // The picture and its two buttons sit in one container, so hiding the container hides all
    // three.
    pImageViewContainer->addSubview(pImageView);
    pImageViewContainer->addSubview(pImagePickerButton);
    pImageViewContainer->addSubview(pClearImageButton);
    pSingleOrMultiSelectView = std::make_shared<ui::View>();
    pTableForSingleOrMultiSelect = std::make_shared<ui::TableView>(ui::Screen::mainScreen().bounds(), ui::TableViewStyle::Plain);
    pSingleOrMultiSelectView->addSubview(pTableForSingleOrMultiSelect);

    // Description and enable row on top, the kind's control below them.
    const double width = root->bounds().size.width;
    const double height = root->bounds().size.height;
    // The enable label ends at 65 + 40 = 105, so the controls start just below it.
    const double top = 110;
    pDescTextView->setFrame({{10, 0}, {width - 20, 60}});
    pEnableLabel->setFrame({{10, 65}, {width - 90, 40}});
    pEnableSwitch->setFrame({{width - 70, 70}, {51, 31}});
    pTextField->setFrame({{10, top}, {width - 20, 40}});
    pTextView->setFrame({{10, top}, {width - 20, 200}});
    pDatePicker->setFrame({{0, top}, {width, 216}});
    pLanguagePicker->setFrame({{0, top}, {width, 216}});
    pImageViewContainer->setFrame({{0, top}, {width, 320}});
    pImageView->setFrame({{10, 0}, {width - 20, 240}});
    // The two buttons share the row: at a width of 320 the first spans 10 to 150 and the second
    // 170 to 310.
    pImagePickerButton->setFrame({{10, 260}, {width / 2 - 20, 44}});
    pClearImageButton->setFrame({{width / 2 + 10, 260}, {width / 2 - 20, 44}});
    pSingleOrMultiSelectView->setFrame({{0, top}, {width, height - top}});
    pTableForSingleOrMultiSelect->setFrame({{0, 0}, {width, height - top}});
    for (const ui::ViewPtr& view : std::vector<ui::ViewPtr>{pDescTextView, pEnableLabel, pEnableSwitch, pTextField, pTextView, pDatePicker,
                                                            pLanguagePicker, pImageViewContainer, pSingleOrMultiSelectView})
        root->addSubview(view);
    setView(root);
}

void VLNExportMetaDataDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    pEnableLabel->setText(ns::LocalizedString(u"VLN_expmeta_Lbl_Enable"));
    // The current theme first; the description's white page and black text stay in every theme.
    if (auto host = ShareHost::registeredHost()) host->applyThemeForView(*view());
    pTextField->setDelegate(selfAs<ui::TextFieldDelegate>());
    pTextView->setDelegate(selfAs<ui::TextViewDelegate>());
    pTextView->setBackgroundColor(ui::Color::whiteColor());
    pTextView->setTextColor(ui::Color::blackColor());
    pLanguagePicker->setDataSource(selfAs<ui::PickerViewDataSource>());
    pLanguagePicker->setDelegate(selfAs<ui::PickerViewDelegate>());
    pTableForSingleOrMultiSelect->setDataSource(selfAs<ui::TableViewDataSource>());
    pTableForSingleOrMultiSelect->setDelegate(selfAs<ui::TableViewDelegate>());

    // The action names must match the strings given to addTarget below and in the switch cells,
    // because the names are all that ties a control event to its method.
    registerAction<VLNExportMetaDataDetailViewController>(u"dateChanged:", &VLNExportMetaDataDetailViewController::dateChanged);
    registerAction<VLNExportMetaDataDetailViewController>(u"optionalSwitchChangedState:",
                                                          &VLNExportMetaDataDetailViewController::optionalSwitchChangedState);
    registerAction<VLNExportMetaDataDetailViewController>(u"tableCellSwitchChanged:", &VLNExportMetaDataDetailViewController::tableCellSwitchChanged);
    registerAction<VLNExportMetaDataDetailViewController>(u"imagePickerButtonTap:", &VLNExportMetaDataDetailViewController::imagePickerButtonTap);
    registerAction<VLNExportMetaDataDetailViewController>(u"clearImageButtonTap:", &VLNExportMetaDataDetailViewController::clearImageButtonTap);
    auto self = shared_from_this();
    pDatePicker->addTarget_action_forControlEvents(self, u"dateChanged:", ui::ControlEventValueChanged);
    pImagePickerButton->addTarget_action_forControlEvents(self, u"imagePickerButtonTap:", ui::ControlEventTouchUpInside);
    pClearImageButton->addTarget_action_forControlEvents(self, u"clearImageButtonTap:", ui::ControlEventTouchUpInside);

    pCellType = pMetaOption.type;
    // A value that is not a string, or a missing record, starts the editor with an empty string.
    pNewValue = pMetaData ? pMetaData->getMetaValueForKey(pMetaOption.storageKey).stringValue().value_or(u"") : ns::String();
    // The record keeps a language code; the editor works on it as it is.
    pDescTextView->setText(pMetaOption.description);

    if (pMetaOption.isOptional) {
        pEnableSwitch->setOn(pMetaData->isValueForKeyEnabled(pMetaOption.storageKey));
        // Called directly so that the record and the switch agree from the start. The view is not
        // in a window yet, so this does not open the keyboard; viewDidAppear does that.
        optionalSwitchChangedState(pEnableSwitch);
        pEnableSwitch->addTarget_action_forControlEvents(self, u"optionalSwitchChangedState:", ui::ControlEventValueChanged);
    } else {
        // An option that is not optional has nothing to switch, so the whole row is hidden and
        // turnEnableSwitchOn does nothing.
        pEnableLabel->setHidden(true);
        pEnableSwitch->setHidden(true);
    }
}

void VLNExportMetaDataDetailViewController::showControlForKind() {
    // Everything is hidden first, so each case has to show just its own control.
    for (const ui::ViewPtr& view : std::vector<ui::ViewPtr>{pTextField, pTextView, pDatePicker, pLanguagePicker, pImageViewContainer,
                                                            pSingleOrMultiSelectView})
        view->setHidden(true);
    auto host = ShareHost::registeredHost();
    switch (pCellType) {
    case VLNExportMetaDataOptionTypeText:
        pTextField->setText(pNewValue);
        pTextField->setPlaceholder(pMetaOption.placeholder);
        pTextField->setHidden(false);
        break;
    case VLNExportMetaDataOptionTypeLongText:
        pTextView->setText(pNewValue);
        pTextView->setHidden(false);
        break;
    case VLNExportMetaDataOptionTypeDate: {
        pDatePicker->setHidden(false);
        // The date is read from the record and not from pNewValue, which holds the day merely as
        // text once the picker has moved.
        const ns::Id stored = pMetaData->getMetaValueForKey(pMetaOption.storageKey);
        if (const ns::Date* date = stored.date()) {
            pDatePicker->setTimeIntervalSinceReferenceDate(date->timeIntervalSinceReferenceDate());
        } else {
            // No date yet: the option takes the picker's day at once.
            pDatePicker->setTimeIntervalSinceReferenceDate(ns::Date::now().timeIntervalSinceReferenceDate());
            // This fills pNewValue and also switches an optional option on, just as if the day had
            // been picked by hand.
            dateChanged(pDatePicker);
        }
        break;
    }
    case VLNExportMetaDataOptionTypeLanguage: {
        pLanguagePicker->setHidden(false);
        // The list must be filled and sorted before the reload and the search, since a row number
        // is an index into pLanguages.
        initializeLanguages();
        pLanguagePicker->reloadAllComponents();
        ns::String code = pNewValue;
        auto found = std::find(pLanguages.begin(), pLanguages.end(), code);
        // The stored code comes first, then the record's own language, and row 0 if neither is in
        // the list.
        if (found == pLanguages.end()) found = std::find(pLanguages.begin(), pLanguages.end(), pMetaData->getLanguageISOCode());
        pLanguagePicker->selectRow_inComponent_animated(found == pLanguages.end() ? 0 : found - pLanguages.begin(), 0, false);
        break;
    }
    case VLNExportMetaDataOptionTypeImage: {
        pImageViewContainer->setHidden(false);
        pImagePickerButton->setTitle_forState(ns::LocalizedString(u"VLN_expmeta_Btn_ImagePickerTitle"), ui::ControlStateNormal);
        pClearImageButton->setEnabled(false);
        // For a picture pNewValue is a file path. If it is empty or the file is gone, the button
        // keeps its title and clearing stays disabled.
        if (!pNewValue.isEmpty() && ns::FileManager::defaultManager().fileExistsAtPath(pNewValue)) {
            pImageView->setImage(ui::Image::imageWithContentsOfFile(pNewValue));
            pImagePickerButton->setTitle_forState(ns::String(), ui::ControlStateNormal);
            pClearImageButton->setEnabled(true);
        }
        break;
    }
    default:
        pSingleOrMultiSelectView->setHidden(false);
        // The choice kinds keep their rows in two comma lists paired by position: titles "A,B"
        // with values "a,b" make row 1 show B and store b. Empty pieces are dropped in splitting,
        // so an empty title or value would shift the pairs after it.
        pTableViewCellTitles = splitList(pMetaOption.placeholder);
        pTableViewValuesForCellTitles = splitList(pMetaOption.value.value_or(u""));
        if (host) pTableForSingleOrMultiSelect->setBackgroundColor(host->tableViewBackgroundColor());
        pTableForSingleOrMultiSelect->reloadData();
        break;
    }
}

void VLNExportMetaDataDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    showControlForKind();
}

void VLNExportMetaDataDetailViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The keyboard opens only now that the view is on screen, and not for an option that is
    // switched off.
    if (isSwitchedOff()) return;
    if (pCellType == VLNExportMetaDataOptionTypeText) pTextField->becomeFirstResponder();
    else if (pCellType == VLNExportMetaDataOptionTypeLongText) pTextView->becomeFirstResponder();
}

void VLNExportMetaDataDetailViewController::endEditingOfTextControls() {
    if (pTextField->isFirstResponder()) pTextField->resignFirstResponder();
    if (pTextView->isFirstResponder()) pTextView->resignFirstResponder();
    // The text is read from the control even if it was not being edited, so the value does not
    // hang on an end-of-editing call having come first.
    if (pCellType == VLNExportMetaDataOptionTypeText) pNewValue = pTextField->text();
    if (pCellType == VLNExportMetaDataOptionTypeLongText) pNewValue = pTextView->text();
}

void VLNExportMetaDataDetailViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // closing_ keeps the value from being stored a second time, and without a record there is
    // nowhere to store it.
    if (closing_ || !pMetaData) return;
    closing_ = true;
    endEditingOfTextControls();
    if (pMetaOption.shouldReturn) {
        // The option's own check can refuse the value; then nothing is stored here and the record
        // keeps its earlier value.
        if (!pMetaOption.shouldReturn(pNewValue)) return;
    } else if (pCellType == VLNExportMetaDataOptionTypeImage) {
        // This has to come before setMetaValue, because it writes the picture file and puts the
        // file's path into pNewValue.
        saveImage();
    }
    setMetaValue(pNewValue);
    pMetaData->saveMetaDataToUserDefaultsWithKey(pUserDefaultsStorageKey);
}

// ---- values -------------------------------------------------------------------------------

void VLNExportMetaDataDetailViewController::setMetaValue(const ns::String& value) {
    // For a date the argument is not used: the record gets a real date from the picker, not the
    // day text in pNewValue.
    if (pCellType == VLNExportMetaDataOptionTypeDate) {
        pMetaData->setDate(ns::Date::dateWithTimeIntervalSinceReferenceDate(pDatePicker->timeIntervalSinceReferenceDate()));
        return;
    }
    pMetaData->setMetaValue_forKey(ns::Id(value), pMetaOption.storageKey);
}

void VLNExportMetaDataDetailViewController::turnEnableSwitchOn() {
    // Any edit of an optional option switches it on through here. The early return also ends a
    // loop: the handler may focus the text control, whose begin-editing call comes back here and
    // finds the switch already on.
    if (!pMetaOption.isOptional || pEnableSwitch->isOn()) return;
    pEnableSwitch->setOn_animated(true, true);
    optionalSwitchChangedState(pEnableSwitch);
}

void VLNExportMetaDataDetailViewController::optionalSwitchChangedState(const ns::ObjectPtr&) {
    const bool on = pEnableSwitch->isOn();
    if (pCellType == VLNExportMetaDataOptionTypeText || pCellType == VLNExportMetaDataOptionTypeLongText) {
        auto editor = pCellType == VLNExportMetaDataOptionTypeText ? ui::ResponderPtr(pTextField) : ui::ResponderPtr(pTextView);
        // The window test keeps the keyboard down while the view is still loading. Switching off
        // closes the keyboard but leaves the typed text in place.
        if (on && isViewLoaded() && view()->window()) editor->becomeFirstResponder();
        else if (!on && editor->isFirstResponder()) editor->resignFirstResponder();
    }
    // The flag goes into the record right away, while the value waits for viewWillDisappear, where
    // both are saved to the user defaults.
    pMetaData->setEnabledForKey_andEnabled(pMetaOption.storageKey, on);
}

void VLNExportMetaDataDetailViewController::dateChanged(const ns::ObjectPtr&) {
    turnEnableSwitchOn();
    pNewValue = storedDay(ns::Date::dateWithTimeIntervalSinceReferenceDate(pDatePicker->timeIntervalSinceReferenceDate()));
}

// Turns a row into a change of pNewValue. Multiple choice follows `on`, the state of the row's
// switch; the other kinds ignore it and toggle by what the value already holds.
void VLNExportMetaDataDetailViewController::toggleChoiceAtRow(ns::Integer row, bool on) {
    if (row < 0 || row >= static_cast<ns::Integer>(pTableViewValuesForCellTitles.size())) return;
    const ns::String value = pTableViewValuesForCellTitles[static_cast<std::size_t>(row)];
    switch (pCellType) {
    case VLNExportMetaDataOptionTypeMultipleChoice:
        // Commas stand only between items here: an empty value becomes "a", and then "a,b".
        if (on) pNewValue = pNewValue.isEmpty() ? value : pNewValue.stringByAppendingString(u",").stringByAppendingString(value);
        else pNewValue = removingChoice(pNewValue, value);
        break;
    case VLNExportMetaDataOptionTypeCheckmarkChoices:
        turnEnableSwitchOn();
        // In this form every item carries its own comma: choosing a and then b gives "a,b,", and
        // choosing a again leaves "b,". The removal looks for the value with its comma, so the
        // trailing one must be kept.
        if (!listHolds(pNewValue, value)) pNewValue = pNewValue.stringByAppendingString(value).stringByAppendingString(u",");
        else pNewValue = pNewValue.stringByReplacingOccurrencesOfString_withString(value.stringByAppendingString(u","), u"");
        break;
    case VLNExportMetaDataOptionTypeSingleChoice:
        turnEnableSwitchOn();
        // Choosing the row that is already chosen clears the value; any other row replaces it.
        pNewValue = listHolds(pNewValue, value) ? ns::String() : value;
        break;
    default:
        break;
    }
}

void VLNExportMetaDataDetailViewController::tableCellSwitchChanged(const ns::ObjectPtr& sender) {
    auto control = std::dynamic_pointer_cast<ui::Switch>(sender);
    if (!control) return;
    // Tags are row + 1, so row 2 carries tag 3. A switch without a tag has 0 and gives row -1,
    // which toggleChoiceAtRow turns away.
    toggleChoiceAtRow(control->tag() - 1, control->isOn());
}

// ---- languages ----------------------------------------------------------------------------

void VLNExportMetaDataDetailViewController::initializeLanguages() {
    pLanguages = VLNExportMetaData::candidateLanguageCodes();
    const ns::Locale current = ns::Locale::currentLocale();
    auto name = [&current](const ns::String& code) { return current.localizedStringForLanguageCode(code).value_or(code); };
    // Rows are sorted by the name shown in the current locale, or by the code where there is no
    // name. Languages with equal names keep the order of the candidate list.
    std::stable_sort(pLanguages.begin(), pLanguages.end(), [&name](const ns::String& a, const ns::String& b) {
        return name(a).caseInsensitiveCompare(name(b)) == ns::OrderedAscending;
    });
}

ns::Integer VLNExportMetaDataDetailViewController::pickerView_numberOfRowsInComponent(ui::PickerView&, ns::Integer) {
    return static_cast<ns::Integer>(pLanguages.size());
}

std::optional<ns::String> VLNExportMetaDataDetailViewController::pickerView_titleForRow_forComponent(ui::PickerView&, ns::Integer row, ns::Integer) {
    if (row < 0 || row >= static_cast<ns::Integer>(pLanguages.size())) return std::nullopt;
    const ns::String& code = pLanguages[static_cast<std::size_t>(row)];
    return ns::Locale::currentLocale().localizedStringForLanguageCode(code).value_or(code);
}

void VLNExportMetaDataDetailViewController::pickerView_didSelectRow_inComponent(ui::PickerView&, ns::Integer row, ns::Integer) {
    if (row < 0 || row >= static_cast<ns::Integer>(pLanguages.size())) return;
    // The row is checked before this call, so a row outside the list neither changes the value nor
    // switches the option on.
    turnEnableSwitchOn();
    // The code is stored, so that the book's language does not depend on the
    // language the editor was used in; the list shows its name.
    pNewValue = pLanguages[static_cast<std::size_t>(row)];
}

// ---- text controls ------------------------------------------------------------------------

void VLNExportMetaDataDetailViewController::textFieldDidBeginEditing(ui::TextField&) { turnEnableSwitchOn(); }
void VLNExportMetaDataDetailViewController::textFieldDidEndEditing(ui::TextField& field) { pNewValue = field.text(); }

bool VLNExportMetaDataDetailViewController::textFieldShouldReturn(ui::TextField& field) {
    pNewValue = field.text();
    // pNewValue is handed to the check and then put back into the field, so the field shows
    // whatever the value is after a refusal, and the editor stays open.
    if (pMetaOption.shouldReturn && !pMetaOption.shouldReturn(pNewValue)) {
        field.setText(pNewValue);
        return false;
    }
    if (field.isFirstResponder()) field.resignFirstResponder();
    // Popping the view leads to viewWillDisappear, which runs the check again and does the actual
    // storing; nothing is written to the record here.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    return true;
}

void VLNExportMetaDataDetailViewController::textViewDidBeginEditing(ui::TextView&) { turnEnableSwitchOn(); }
void VLNExportMetaDataDetailViewController::textViewDidEndEditing(ui::TextView& view) { pNewValue = view.text(); }

// ---- choices ------------------------------------------------------------------------------

ns::Integer VLNExportMetaDataDetailViewController::tableView_numberOfRowsInSection(ui::TableView&, ns::Integer) {
    // The shorter list sets the number of rows, so no row lacks a title or a value.
    return static_cast<ns::Integer>(std::min(pTableViewCellTitles.size(), pTableViewValuesForCellTitles.size()));
}

ui::TableViewCellPtr VLNExportMetaDataDetailViewController::tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    const ns::String title = row < pTableViewCellTitles.size() ? ns::LocalizedString(pTableViewCellTitles[row]) : ns::String();
    // The chosen state is worked out from pNewValue for each cell, so reloading the table is
    // enough to show a change.
    const bool chosen = row < pTableViewValuesForCellTitles.size() && listHolds(pNewValue, pTableViewValuesForCellTitles[row]);
    ui::TableViewCellPtr cell;
    if (pCellType == VLNExportMetaDataOptionTypeMultipleChoice) {
        // Switch cells are made new and not taken from the reuse queue, so the tag and the action
        // set here belong to this row alone.
        auto switchCell = std::make_shared<VLNExportMetaDataMultiSwitchCell>();
        switchCell->pSwitch->setTag(indexPath.row + 1);
        switchCell->pSwitch->setOn(chosen);
        switchCell->pSwitch->setAccessibilityLabel(title);
        switchCell->pSwitch->addTarget_action_forControlEvents(shared_from_this(), u"tableCellSwitchChanged:", ui::ControlEventValueChanged);
        switchCell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell = switchCell;
    } else {
        cell = table.dequeueReusableCellWithIdentifier(cVLNSingleOrMultiSelectCellIdentifier);
        if (!cell) cell = std::make_shared<ui::TableViewCell>(cVLNSingleOrMultiSelectCellIdentifier);
        // Set in both cases, since a reused cell may still carry the check mark of another row.
        cell->setAccessoryType(chosen ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
    }
    cell->textLabel()->setText(title);
    cell->setAccessibilityLabel(title);
    if (auto host = ShareHost::registeredHost()) host->applyThemeForTableView_cellView(table, *cell);
    return cell;
}

void VLNExportMetaDataDetailViewController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath_animated(indexPath, true);
    // Multiple choice is changed by the row's switch alone; a tap on the row itself must not
    // change the value as well.
    if (pCellType == VLNExportMetaDataOptionTypeMultipleChoice) return;
    toggleChoiceAtRow(indexPath.row, true);
    // Only the rows' checkmarks change; their cells are made again from the value.
    table.reloadData();
}

// ---- cover picture ------------------------------------------------------------------------

ns::String VLNExportMetaDataDetailViewController::coverImageFolder() const {
    // The folder is named after the storage key, which keeps the pictures of different options
    // apart.
    return ns::Sandbox::documentsPath().stringByAppendingPathComponent(pMetaOption.storageKey);
}

void VLNExportMetaDataDetailViewController::imagePickerButtonTap(const ns::ObjectPtr&) {
    // The member keeps the picker alive while it is shown; both delegate callbacks drop it again.
    pImagePickerController = std::make_shared<svc::ImagePickerController>();
    pImagePickerController->setSourceType(svc::ImagePickerControllerSourceType::PhotoLibrary);
    pImagePickerController->setDelegate(selfAs<svc::ImagePickerControllerDelegate>());
    presentViewController_animated_completion(pImagePickerController, true, nullptr);
}

void VLNExportMetaDataDetailViewController::imagePickerController_didFinishPickingMediaWithInfo(svc::ImagePickerController& picker,
                                                                                                const ns::Dictionary& info) {
    auto image = info.objectForKey(svc::UIImagePickerControllerOriginalImage).objectAs<ui::Image>();
    if (!image) {
        ns::String path = info.objectForKey(svc::UIImagePickerControllerImageURL).stringValue().value_or(u"");
        if (path.hasPrefix(u"file://")) path = path.substringFromIndex(7);
        if (!path.isEmpty()) image = ui::Image::imageWithContentsOfFile(path);
    }
    picker.dismissViewControllerAnimated_completion(true, nullptr);
    // This may release the last reference to the picker, so `picker` must not be used after it.
    pImagePickerController.reset();
    if (!image) {
        // Not a picture: the cover stays as it was.
        ns::Log("### The picked item is no picture");
        return;
    }
    // An empty stored path is the sign for saveImage that a new picture waits to be written.
    // pNewValue keeps the old path meanwhile, so if writing fails, setMetaValue puts that path
    // back.
    if (!pMetaData->getMetaValueForKey(pMetaOption.storageKey).stringValue().value_or(u"").isEmpty())
        pMetaData->setMetaValue_forKey(ns::Id(ns::String()), pMetaOption.storageKey);
    turnEnableSwitchOn();
    pClearImageButton->setEnabled(true);
    pImageView->setImage(image);
    pImagePickerButton->setTitle_forState(ns::String(), ui::ControlStateNormal);
}

void VLNExportMetaDataDetailViewController::imagePickerControllerDidCancel(svc::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated_completion(true, nullptr);
    pImagePickerController.reset();
}

void VLNExportMetaDataDetailViewController::clearImageButtonTap(const ns::ObjectPtr&) {
    pClearImageButton->setEnabled(false);
    pImageView->setImage(nullptr);
    auto& files = ns::FileManager::defaultManager();
    // The file is deleted at once and not when the editor closes. The record still names it until
    // viewWillDisappear stores the empty value.
    if (!pNewValue.isEmpty() && files.fileExistsAtPath(pNewValue)) files.removeItemAtPath_error(pNewValue, nullptr);
    pNewValue = ns::String();
    pImagePickerButton->setTitle_forState(ns::LocalizedString(u"VLN_expmeta_Btn_ImagePickerTitle"), ui::ControlStateNormal);
}

void VLNExportMetaDataDetailViewController::saveImage() {
    const ns::String folder = coverImageFolder();
    if (!ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr)) return;
    auto picture = pImageView->image();
    // A path still in the record means that no new picture was picked, so the existing file is
    // kept and not encoded again. With no picture there is nothing to write, and pNewValue stays
    // as it is.
    if (!picture || !pMetaData->getMetaValueForKey(pMetaOption.storageKey).stringValue().value_or(u"").isEmpty()) return;
    auto png = picture->pngData();
    if (!png) return;
    // The file name is fixed, so a new picture replaces the earlier one in the option's folder.
    const ns::String path = folder.stringByAppendingPathComponent(cVLNExportMetaDataCoverImageName).stringByAppendingString(u".png");
    ns::ErrorPtr error;
    // The atomic write puts the file in place only once it is complete, so a failure does not
    // leave half a picture under this name.
    if (!png->writeToFile_options_error(path, ns::DataWritingAtomic, &error)) {
        ns::Log("### Writing the cover picture failed: %@", error ? error->localizedDescription() : ns::String());
        return;
    }
    // The path is taken over only after the write succeeded; each earlier return leaves the
    // previous value to be stored.
    pNewValue = path;
}
