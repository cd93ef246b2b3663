// The export metadata editor's list: a generic option editor over a book
// metadata record. The caller declares the options (label, description,
// placeholder, section, default, choices, optional flag, storage key,
// kind); the list shows them by section with their current values, a tap
// opens the detail screen of the option (which saves the record when it
// closes), and the export button hands the record to the caller.
//
// Example (as the share menu sets it up):
//   auto editor = std::make_shared<VLNExportMetaDataViewController>();
//   editor->cleanup();
//   editor->setPUserDefaultsStorageKey(cVLN_ExportMetaDataUserDefaultsKey);
//   editor->addMetaOptionWithLabelLocalizeKey_...(u"VLN_expmeta_Lbl_Title", …, VLNExportMetaDataOptionTypeText, nullptr);
//   navigation->pushViewController_animated(editor, true);
#pragma once

#include "Formats/EPUB/VLNExportMetaData.hpp"
#include "Platform/UI/TableViewController.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The kinds of options, and the control each gets on the detail screen.
enum VLNExportMetaDataOptionType : ns::UInteger {
    VLNExportMetaDataOptionTypeText = 0,             // single-line text field
    VLNExportMetaDataOptionTypeLongText = 1,         // multi-line text view
    VLNExportMetaDataOptionTypeDate = 2,             // date picker
    VLNExportMetaDataOptionTypeLanguage = 3,         // language picker; the record keeps the code
    VLNExportMetaDataOptionTypeImage = 4,            // cover picture; the record keeps its path
    VLNExportMetaDataOptionTypeSingleChoice = 5,     // one checkmark
    VLNExportMetaDataOptionTypeCheckmarkChoices = 6, // a checkmark each; "v1,v2,"
    VLNExportMetaDataOptionTypeMultipleChoice = 7,   // a switch each; "v1,v2"
};

inline const ns::String cVLNExportMetaDataTableViewCellIdentifier = u"VLNExportMetaDataTableViewCell";
inline const ns::String cVLNExportMetaDataDetailViewControllerIdentifier = u"VLNExportMetaDataDetailViewController";

// Whether the value may be taken (the detail screen asks on Return and when it closes).
using VLNExportMetaDataShouldReturnBlock = std::function<bool(const ns::String& text)>;

// One declared option, with its texts already localised.
struct VLNExportMetaDataOption {
    ns::String label;                // also the accessibility label
    ns::String description;          // shown above the control
    ns::String placeholder;          // kinds 5 to 7: the comma-separated title keys
    ns::String sectionName;
    std::optional<ns::String> value; // kinds 5 to 7: the comma-separated choice values
    bool isOptional = false;         // has an enable switch and counts only while on
    ns::String storageKey;           // the record key (also the cover picture's folder)
    ns::UInteger type = VLNExportMetaDataOptionTypeText;
    VLNExportMetaDataShouldReturnBlock shouldReturn;
};

// A row of the list: the option's label and its value.
class VLNExportMetaDataTableViewCell : public ui::TableViewCell {
public:
    VLNExportMetaDataTableViewCell();
    std::shared_ptr<ui::Label> pLabel;
    std::shared_ptr<ui::Label> pValue;
};

class VLNExportMetaDataViewController : public ui::TableViewController {
public:
    using ExportCompletion = std::function<void(const VLNExportMetaDataPtr& metaData, VLNExportMetaDataViewController& list)>;

    VLNExportMetaDataViewController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}
    ns::String className() const override { return u"VLNExportMetaDataViewController"; }

    ExportCompletion pOnExportCompletionBlock;
    std::vector<std::vector<VLNExportMetaDataOption>> pMetaOptions;
    VLNExportMetaDataPtr pMetaData = std::make_shared<VLNExportMetaData>();
    ui::BarButtonItemPtr pExportButton;
    ui::BarButtonItemPtr pCancelButton;

    const ns::String& pUserDefaultsStorageKey() const { return pUserDefaultsStorageKey_; }
    // Stores the key and loads the record from it.
    void setPUserDefaultsStorageKey(const ns::String& key);
    void loadMetaData();
    // A new empty record and no options.
    void cleanup();

    // Declares an option (keys are localised here) and returns a copy of it.
    // A default is stored only when the record holds no string for the key;
    // a cover whose file is gone is reset to an empty path.
    VLNExportMetaDataOption addMetaOptionWithLabelLocalizeKey_andDescriptionLocalizeKey_andPlaceholderLocalizeKey_andSectionLocalizeKey_andDefaultValue_andValue_andIsOptional_andStorageKey_andType_andShouldReturnBlock(
        const ns::String& labelKey, const ns::String& descriptionKey, const ns::String& placeholderKey, const ns::String& sectionKey,
        const std::optional<ns::String>& defaultValue, const std::optional<ns::String>& value, bool isOptional,
        const ns::String& storageKey, ns::UInteger type, VLNExportMetaDataShouldReturnBlock shouldReturn);
    // The index of the section whose options carry the key's localised name; nil when none.
    std::optional<std::size_t> getSectionWithSectionLocalizeKey(const ns::String& sectionKey) const;

    // What the row of an option shows: its value text, whether it is drawn
    // dimmed (an optional option switched off) and its accessibility hint.
    struct RowValue {
        ns::String text;
        bool dimmed = false;
        ns::String accessibilityHint;
    };
    RowValue rowValueForOption(const VLNExportMetaDataOption& option) const;

    void onExportButtonTap(const ns::ObjectPtr& sender);
    void onCancelButtonTap(const ns::ObjectPtr& sender);
    void updateCancelButtonVisibility();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    ns::Integer numberOfSectionsInTableView(ui::TableView&) override { return static_cast<ns::Integer>(pMetaOptions.size()); }
    ns::Integer tableView_numberOfRowsInSection(ui::TableView& table, ns::Integer section) override;
    ui::TableViewCellPtr tableView_cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<ns::String> tableView_titleForHeaderInSection(ui::TableView& table, ns::Integer section) override;
    double tableView_heightForHeaderInSection(ui::TableView& table, ns::Integer section) override;
    void tableView_willDisplayHeaderView_forSection(ui::TableView& table, ui::View& view, ns::Integer section) override;
    void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    const VLNExportMetaDataOption* optionAt(const ui::IndexPath& indexPath) const;
    ns::String pUserDefaultsStorageKey_;
};
