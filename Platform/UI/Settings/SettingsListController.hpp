// The settings screen: a list of the rows of one settings schema (the root
// list and each child pane), reading and writing the standard user defaults.
// Its view is a grouped table: each group of the schema starts a section
// titled by it, a tap on a row acts as selectRowWithKey, and a toggle's
// switch flips the setting.
// The app adds its behaviour through a delegate (Done, button rows) and by
// subclassing the hooks below (cells, child panes, web pages).
//
// Every change the user makes (a toggle, a slider, a text field, a choice in
// a value list) is stored in the user defaults and broadcast as
// "kAppSettingChanged" on the default centre, with the key as the object and
// a user info of one entry, key -> new value.
//
// Example:
//   ns::ErrorPtr error;
//   auto list = ui::SettingsListController::controllerWithFile_inFolder(u"Root", settingsFolder, &error);
//   list->setDelegate(myDelegate);
//   list->setHiddenKeys_animated({u"VLN_Settings_DarkTheme"}, false);
//   list->selectRowWithKey(u"VLN_Settings_ColorTheme");   // pushes the value list
#pragma once

#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Settings/SettingsSchema.hpp"
#include "Platform/UI/TableViewController.hpp"

#include <set>

namespace ns {
class UserDefaults;
}

namespace ui {

inline const ns::String kAppSettingChanged = u"kAppSettingChanged";

inline const ns::String SettingsValueErrorDomain = u"SettingsValueErrorDomain";
enum SettingsValueErrorCode : ns::Integer {
    SettingsValueInvalidKeyError = 1,  // empty, too long, or with control characters
    SettingsValueTooLargeError = 2,    // larger than cMaximumValueSize
    SettingsValueWrongKindError = 3,   // not a number or text
};

class SettingsListController;
class SettingsValueListController;

class SettingsListControllerDelegate {
public:
    virtual ~SettingsListControllerDelegate() = default;
    // The dismiss step ran (the user tapped Done).
    virtual void settingsViewControllerDidEnd(SettingsListController& sender) = 0;
    // A button row was tapped; its specifier's key names it.
    virtual void settingsViewController_buttonTappedForSpecifier(SettingsListController& sender,
                                                                 const SettingsSpecifier& specifier) {
        (void)sender;
        (void)specifier;
    }
};

// One row as the screen shows it.
struct SettingsCell {
    ns::String key;
    SettingsRowType type = SettingsRowType::Group;
    ns::String title;       // through the schema's string table
    ns::String detailText;  // multi-value: the title of the current value; title value: the value
    FontPtr detailFont;     // nil: the platform's default label font
    bool isOn = false;      // toggles
    bool isChecked = false; // value-list rows: the current value
    // Colours of the row; nil: the platform's default.
    ColorPtr textColor;
    ColorPtr detailTextColor;
    ColorPtr backgroundColor;
    ColorPtr tintColor;
};

class SettingsListController : public TableViewController {
public:
    // Values larger than this (as text) are refused: a setting is never a document.
    static constexpr std::size_t cMaximumValueSize = 64 * 1024;

    // `folder` holds the schema files and their string tables ("<language>.lproj/<table>.json").
    SettingsListController(std::shared_ptr<const SettingsSchema> schema, ns::String folder);
    // Nil and the schema's error when the file cannot be read.
    static std::shared_ptr<SettingsListController> controllerWithFile_inFolder(const ns::String& name,
                                                                               const ns::String& folder,
                                                                               ns::ErrorPtr* error);

    const SettingsSchema& schema() const { return *schema_; }
    const ns::String& folder() const { return folder_; }
    std::shared_ptr<SettingsListControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SettingsListControllerDelegate>& delegate) { delegate_ = delegate; }
    bool showPrivacySettings() const { return showPrivacySettings_; }
    void setShowPrivacySettings(bool show) { showPrivacySettings_ = show; }

    // ---- hidden rows: a hidden group hides its whole section; child panes follow
    void setHiddenKeys_animated(const std::set<ns::String>& keys, bool animated);
    const std::set<ns::String>& hiddenKeys() const { return hiddenKeys_; }
    bool hiddenKeysWereAnimated() const { return hiddenKeysAnimated_; }
    bool isRowShownForKey(const ns::String& key) const;
    std::vector<const SettingsSpecifier*> visibleSpecifiers() const;

    // ---- values
    // The stored value, else the row's default, else nil.
    ns::Id valueForSpecifier(const SettingsSpecifier& specifier) const;
    // A change as the user makes it: checked, stored, then broadcast. Nil on
    // success, else why it was refused (nothing stored, nothing posted).
    ns::ErrorPtr setSettingValue_forKey(const ns::Id& value, const ns::String& key);
    // The text of a key in the schema's string table (the key itself when missing).
    ns::String localizedString(const ns::String& key) const;

    // ---- rows as shown
    SettingsCell cellForSpecifier(const SettingsSpecifier& specifier);
    std::vector<SettingsCell> visibleCells();
    // Redraws every row, here and in the child panes opened from here; counts the reloads.
    void reloadData();
    ns::Integer reloadCount() const { return reloadCount_; }

    // ---- taps. Toggles flip, value rows open their value list, child panes
    // and web pages open, button rows go to the delegate. NO for an unknown or hidden row.
    bool selectRowWithKey(const ns::String& key);
    // The rows of the last tap that a hook kept from opening stay selected until this.
    void deselectRow() { selectedKey_.reset(); }
    std::optional<ns::String> selectedKey() const { return selectedKey_; }
    // The last web page opened (its file name after webPageFileName), or nil.
    std::optional<ns::String> openedWebPage() const { return openedWebPage_; }

    // The dismiss step: saves the defaults and tells the delegate that the settings ended.
    void dismiss();

    // ---- the table: one section per shown group (rows before the first group in a section of their own)
    void viewWillAppear(bool animated) override;
    ns::Integer numberOfSectionsInTableView(TableView&) override;
    ns::Integer tableView_numberOfRowsInSection(TableView&, ns::Integer section) override;
    TableViewCellPtr tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    std::optional<ns::String> tableView_titleForHeaderInSection(TableView&, ns::Integer section) override;
    void tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    // The shown row at the index path; nil outside the rows.
    const SettingsSpecifier* specifierAtIndexPath(const IndexPath& indexPath) const;

protected:
    // Hooks for the app, called as the rows are made and opened.
    virtual void configureCell(SettingsCell& cell, const SettingsSpecifier& specifier) {
        (void)cell;
        (void)specifier;
    }
    // The list of a child pane; the same class by default, so child panes get the same hooks.
    virtual std::shared_ptr<SettingsListController> makeChildListController(std::shared_ptr<const SettingsSchema> schema);
    virtual std::shared_ptr<SettingsValueListController> makeValueListController(const SettingsSpecifier& specifier);
    // Shows a child pane: pushed on the navigation controller.
    virtual void openChildPane(const std::shared_ptr<SettingsListController>& child, const SettingsSpecifier& specifier);
    // The file name of a web page row.
    virtual ns::String webPageFileName(const SettingsSpecifier& specifier) { return specifier.file; }

    void pushOnNavigationController(const ViewControllerPtr& controller);

private:
    struct Section {
        const SettingsSpecifier* group = nullptr;  // nil: the rows before the first group
        std::vector<const SettingsSpecifier*> rows;
    };
    std::vector<Section> sections() const;
    // Shows the rows and values as they now are, when the table exists.
    void reloadTable();

    std::shared_ptr<const SettingsSchema> schema_;
    ns::String folder_;
    std::weak_ptr<SettingsListControllerDelegate> delegate_;
    bool showPrivacySettings_ = true;
    std::set<ns::String> hiddenKeys_;
    bool hiddenKeysAnimated_ = false;
    ns::Integer reloadCount_ = 0;
    std::optional<ns::String> selectedKey_;
    std::optional<ns::String> openedWebPage_;
    std::vector<std::weak_ptr<SettingsListController>> children_;  // child panes opened from here
};

using SettingsListControllerPtr = std::shared_ptr<SettingsListController>;

}  // namespace ui
