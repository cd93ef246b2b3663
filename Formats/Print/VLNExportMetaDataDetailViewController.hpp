// The export metadata editor's detail screen: one option with its
// description, an enable switch for optional options and the control of its
// kind (text field, text view, date picker, language picker, cover picture,
// or a table of choices). The edited value goes into the list's record, and
// the record is saved, when the screen closes; a cover picture is written as
// a PNG file at the same moment.
//
// Views carry accessibility identifiers for scripted sessions: "enable" (the
// switch), "value" (the text field), "text" (the text view), "pick-image",
// "clear-image"; choice rows are titled by their localised titles.
#pragma once

#include "Formats/Print/VLNExportMetaDataViewController.hpp"
#include "Platform/Services/Controllers/ImagePickerController.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/PickerView.hpp"
#include "Platform/UI/TextField.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/ValueControls.hpp"

// A choice row of kind 7: its title and switch.
class VLNExportMetaDataMultiSwitchCell : public ui::TableViewCell {
public:
    VLNExportMetaDataMultiSwitchCell();
    std::shared_ptr<ui::Switch> pSwitch;
    std::shared_ptr<ui::Label> pLabel;
};

inline const ns::String cVLNExportMetaDataMultiSwitchCellIdentifier = u"VLNExportMetaDataMultiSwitchCell";
inline const ns::String cVLNSingleOrMultiSelectCellIdentifier = u"VLNSingleOrMultiSelectCell";
// The cover picture's file, in Documents/<storage key>/.
inline const ns::String cVLNExportMetaDataCoverImageName = u"EPUBCoverImage";

class VLNExportMetaDataDetailViewController : public ui::ViewController,
                                              public ui::TextFieldDelegate,
                                              public ui::TextViewDelegate,
                                              public ui::PickerViewDataSource,
                                              public ui::PickerViewDelegate,
                                              public ui::TableViewDataSource,
                                              public ui::TableViewDelegate,
                                              public svc::ImagePickerControllerDelegate {
public:
    ns::String className() const override { return u"VLNExportMetaDataDetailViewController"; }

    VLNExportMetaDataOption pMetaOption;
    VLNExportMetaDataPtr pMetaData;
    ns::String pUserDefaultsStorageKey;
    ns::UInteger pCellType = VLNExportMetaDataOptionTypeText;
    ns::String pNewValue;
    std::vector<ns::String> pLanguages;
    std::vector<ns::String> pTableViewCellTitles;
    std::vector<ns::String> pTableViewValuesForCellTitles;
    std::shared_ptr<svc::ImagePickerController> pImagePickerController;

    // ---- views
    std::shared_ptr<ui::Label> pDescTextView;
    std::shared_ptr<ui::Label> pEnableLabel;
    std::shared_ptr<ui::Switch> pEnableSwitch;
    std::shared_ptr<ui::TextField> pTextField;
    std::shared_ptr<ui::TextView> pTextView;
    std::shared_ptr<ui::DatePicker> pDatePicker;
    std::shared_ptr<ui::PickerView> pLanguagePicker;
    ui::ViewPtr pImageViewContainer;
    std::shared_ptr<ui::ImageView> pImageView;
    std::shared_ptr<ui::Button> pImagePickerButton;
    std::shared_ptr<ui::Button> pClearImageButton;
    ui::ViewPtr pSingleOrMultiSelectView;
    std::shared_ptr<ui::TableView> pTableForSingleOrMultiSelect;

    // ---- operations
    // Kind 2 stores the picker's date whatever the value; the others store the value.
    void setMetaValue(const ns::String& value);
    // Writes the shown picture as Documents/<key>/EPUBCoverImage.png when the
    // record holds no path yet; pNewValue becomes the file's path.
    void saveImage();
    void dateChanged(const ns::ObjectPtr& sender);
    void turnEnableSwitchOn();
    void optionalSwitchChangedState(const ns::ObjectPtr& sender);
    void tableCellSwitchChanged(const ns::ObjectPtr& sender);
    void initializeLanguages();
    void imagePickerButtonTap(const ns::ObjectPtr& sender);
    void clearImageButtonTap(const ns::ObjectPtr& sender);
    // The choice rules of kinds 5 to 7 on pNewValue (row: the choice's index).
    void toggleChoiceAtRow(ns::Integer row, bool on);
    // The folder of the cover picture: Documents/<storage key>.
    ns::String coverImageFolder() const;

    // ---- life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- delegates
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    ns::Integer pickerView_numberOfRowsInComponent(ui::PickerView&, ns::Integer) override;
    std::optional<ns::String> pickerView_titleForRow_forComponent(ui::PickerView&, ns::Integer row, ns::Integer) override;
    void pickerView_didSelectRow_inComponent(ui::PickerView&, ns::Integer row, ns::Integer) override;
    ns::Integer tableView_numberOfRowsInSection(ui::TableView&, ns::Integer) override;
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void imagePickerController_didFinishPickingMediaWithInfo(svc::ImagePickerController& picker, const ns::Dictionary& info) override;
    void imagePickerControllerDidCancel(svc::ImagePickerController& picker) override;

private:
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    bool isSwitchedOff() const { return pMetaOption.isOptional && !pEnableSwitch->isOn(); }
    void showControlForKind();
    void endEditingOfTextControls();
    bool closing_ = false;
};
