// The settings list: visible rows, values, cells and taps.
#include "Platform/UI/Settings/SettingsListController.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Settings/SettingsTableCells.hpp"
#include "Platform/UI/Settings/SettingsValueListController.hpp"

namespace ui {

namespace {

ns::ErrorPtr valueError(SettingsValueErrorCode code, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(SettingsValueErrorDomain, code, message);
}

}  // namespace

// The schema must not be null, since it is read at once. The title lookup needs both schema_ and
// folder_, which the initialiser list has filled by then.
SettingsListController::SettingsListController(std::shared_ptr<const SettingsSchema> schema, ns::String folder)
    : TableViewController(TableViewStyle::Grouped), schema_(std::move(schema)), folder_(std::move(folder)) {
    if (schema_->title().length() > 0) setTitle(localizedString(schema_->title()));
}

// Gives null when the schema cannot be loaded; the caller's error pointer goes straight to the
// loader.
std::shared_ptr<SettingsListController> SettingsListController::controllerWithFile_inFolder(const ns::String& name,
                                                                                           const ns::String& folder,
                                                                                           ns::ErrorPtr* error) {
    auto schema = SettingsSchema::schemaNamed_inFolder(name, folder, error);
    if (!schema) return nullptr;
    return std::make_shared<SettingsListController>(std::move(schema), folder);
}

// Replaces the whole set instead of adding to it, so an empty set shows every row again. Child
// panes that are still alive get the same set and pass it on to their own children.
void SettingsListController::setHiddenKeys_animated(const std::set<ns::String>& keys, bool animated) {
    hiddenKeys_ = keys;
    hiddenKeysAnimated_ = animated;
    ++reloadCount_;
    reloadTable();
    // Child panes show rows of the same settings, so they follow.
    for (const auto& weak : children_)
        if (auto child = weak.lock()) child->setHiddenKeys_animated(keys, animated);
}

// A hidden group hides all rows up to the next group, which decides afresh; a hidden key on a
// plain row hides just that row. With groups A and B holding a1 and b1, hiding A leaves B and b1.
// The pointers lead into schema_, so they stay good as long as the controller holds it.
std::vector<const SettingsSpecifier*> SettingsListController::visibleSpecifiers() const {
    std::vector<const SettingsSpecifier*> shown;
    bool sectionHidden = false;
    for (const auto& row : schema_->specifiers()) {
        if (row.isGroup()) sectionHidden = hiddenKeys_.count(row.key) > 0;
        if (sectionHidden || hiddenKeys_.count(row.key)) continue;
        shown.push_back(&row);
    }
    return shown;
}

bool SettingsListController::isRowShownForKey(const ns::String& key) const {
    for (const auto* row : visibleSpecifiers())
        if (row->key == key) return true;
    return false;
}

// The stored value wins. The schema's default is only a fallback for reading and is not written to
// the defaults.
ns::Id SettingsListController::valueForSpecifier(const SettingsSpecifier& specifier) const {
    auto stored = ns::UserDefaults::standardUserDefaults()->objectForKey(specifier.key);
    return stored.isNil() ? specifier.defaultValue : stored;
}

// All checks come before the write, so a rejected value is neither stored nor announced. Returns
// null on success.
ns::ErrorPtr SettingsListController::setSettingValue_forKey(const ns::Id& value, const ns::String& key) {
    if (!SettingsSchema::isValidKey(key)) return valueError(SettingsValueInvalidKeyError, u"a setting's key is empty, too long or holds control characters");
    if (!value.isNumber() && !value.string()) return valueError(SettingsValueWrongKindError, u"a setting's value must be a number or text");
    // The limit counts UTF-8 bytes, not characters: an accented letter such as é takes two.
    if (auto text = value.string(); text && text->UTF8String().size() > cMaximumValueSize)
        return valueError(SettingsValueTooLargeError, u"a setting's value may not be larger than 64 KiB");
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(value, key);
    // Posted after the value is stored, so a listener that reads the defaults finds the new one.
    // The key is the notification's object, and the user info maps it to the value.
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(kAppSettingChanged, ns::Id(key),
                                                                                 ns::Dictionary{{key, value}});
    reloadTable();
    return nullptr;
}

// Without a bundle at the folder the key itself is shown, so a schema may hold plain text in place
// of string keys.
ns::String SettingsListController::localizedString(const ns::String& key) const {
    if (key.length() == 0) return key;
    auto bundle = ns::Bundle::bundleWithPath(folder_);
    return bundle ? bundle->localizedStringForKey_value_table(key, std::nullopt, schema_->stringsTable()) : key;
}

// Builds a new description of the row from the present value on each call, so a table reload is
// enough to show a change.
SettingsCell SettingsListController::cellForSpecifier(const SettingsSpecifier& specifier) {
    SettingsCell cell;
    cell.key = specifier.key;
    cell.type = specifier.type;
    cell.title = localizedString(specifier.title);
    auto value = valueForSpecifier(specifier);
    switch (specifier.type) {
    case SettingsRowType::Toggle:
        cell.isOn = value.boolValue();
        break;
    case SettingsRowType::MultiValue:
        // A value that matches none of the choices leaves the detail text empty. The index found
        // among the values is used on titles, so the two lists must run in parallel.
        if (auto index = specifier.indexOfValue(value)) cell.detailText = localizedString(specifier.titles[*index]);
        break;
    case SettingsRowType::TitleValue:
    case SettingsRowType::TextField:
        // Text is shown as it is; a number goes through its description.
        if (!value.isNil()) cell.detailText = value.string() ? *value.string() : value.description();
        break;
    default:
        break;
    }
    // Runs last, when the standard fields are already filled in.
    configureCell(cell, specifier);
    return cell;
}

std::vector<SettingsCell> SettingsListController::visibleCells() {
    std::vector<SettingsCell> cells;
    for (const auto* row : visibleSpecifiers()) cells.push_back(cellForSpecifier(*row));
    return cells;
}

// Unlike reloadTable, this also reaches the open child panes.
void SettingsListController::reloadData() {
    ++reloadCount_;
    reloadTable();
    for (const auto& weak : children_)
        if (auto child = weak.lock()) child->reloadData();
}

// Does what a tap on the row does. Returns false for a key that is unknown, hidden or a group's,
// and for a child pane whose schema cannot be loaded.
bool SettingsListController::selectRowWithKey(const ns::String& key) {
    const SettingsSpecifier* row = nullptr;
    // The loop does not stop at a match, so of several shown rows with one key the last is taken.
    for (const auto* shown : visibleSpecifiers())
        if (shown->key == key && !shown->isGroup()) row = shown;
    if (!row) return false;
    selectedKey_ = key;
    switch (row->type) {
    case SettingsRowType::Toggle:
        // Negates the value in effect, default included: a switch that was never set and defaults
        // to on is stored as off.
        setSettingValue_forKey(ns::Id(!valueForSpecifier(*row).boolValue()), key);
        deselectRow();
        break;
    case SettingsRowType::MultiValue:
        pushOnNavigationController(makeValueListController(*row));
        deselectRow();
        break;
    case SettingsRowType::ChildPane: {
        ns::ErrorPtr error;
        auto schema = SettingsSchema::schemaNamed_inFolder(row->file, folder_, &error);
        if (!schema) {
            ns::Log(u"Settings pane '%@' cannot be opened: %@", row->file, error->localizedDescription());
            deselectRow();
            return false;
        }
        auto child = makeChildListController(std::move(schema));
        // Drops the entries of closed panes first, so opening panes again and again does not make
        // the list grow.
        std::erase_if(children_, [](const auto& weak) { return weak.expired(); });
        children_.push_back(child);
        openChildPane(child, *row);
        break;
    }
    case SettingsRowType::WebPage:
        openedWebPage_ = webPageFileName(*row);
        deselectRow();
        break;
    case SettingsRowType::Button: {
        // Deselected before the delegate is called, so the row is back to normal whatever the
        // delegate does next, such as closing the list.
        deselectRow();
        if (auto target = delegate()) target->settingsViewController_buttonTappedForSpecifier(*this, *row);
        break;
    }
    default:
        deselectRow();
        break;
    }
    return true;
}

void SettingsListController::dismiss() {
    // Synchronised before the delegate is told, since it may tear the list down in response.
    ns::UserDefaults::standardUserDefaults()->synchronize();
    if (auto target = delegate()) target->settingsViewControllerDidEnd(*this);
}

// ---- the table

std::vector<SettingsListController::Section> SettingsListController::sections() const {
    std::vector<Section> shown;
    for (const auto* row : visibleSpecifiers()) {
        if (row->isGroup()) {
            shown.push_back({row, {}});
            continue;
        }
        // Rows ahead of the first group get a section without a group. The rows x, group G, y give
        // two sections: one with no group holding x, and G holding y. A group with no rows still
        // makes an empty section.
        if (shown.empty()) shown.push_back({});
        shown.back().rows.push_back(row);
    }
    return shown;
}

// Returns null for a path outside the present sections. The section list is a local, but the
// result points into the schema and so outlives it.
const SettingsSpecifier* SettingsListController::specifierAtIndexPath(const IndexPath& indexPath) const {
    const auto shown = sections();
    // The test for a negative index must come before the cast, which would turn -1 into a huge
    // unsigned number.
    if (indexPath.section < 0 || indexPath.section >= static_cast<ns::Integer>(shown.size())) return nullptr;
    const auto& rows = shown[static_cast<std::size_t>(indexPath.section)].rows;
    if (indexPath.row < 0 || indexPath.row >= static_cast<ns::Integer>(rows.size())) return nullptr;
    return rows[static_cast<std::size_t>(indexPath.row)];
}

void SettingsListController::reloadTable() {
    // Called before the view is loaded too, as when makeChildListController sets the hidden keys
    // of a new child; there is no table to refresh then.
    if (isViewLoaded()) tableView()->reloadData();
}

void SettingsListController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // A value list may have changed a value since the list was last shown.
    reloadTable();
}

// The table's callbacks each rebuild the sections from the hidden keys, so a change of those keys
// must be followed by a reload or the table's counts go stale.
ns::Integer SettingsListController::numberOfSectionsInTableView(TableView&) { return static_cast<ns::Integer>(sections().size()); }

ns::Integer SettingsListController::tableView_numberOfRowsInSection(TableView&, ns::Integer section) {
    const auto shown = sections();
    if (section < 0 || section >= static_cast<ns::Integer>(shown.size())) return 0;
    return static_cast<ns::Integer>(shown[static_cast<std::size_t>(section)].rows.size());
}

std::optional<ns::String> SettingsListController::tableView_titleForHeaderInSection(TableView&, ns::Integer section) {
    const auto shown = sections();
    // A section made for rows without a group has no header, and neither does a group whose title
    // is empty.
    if (section < 0 || section >= static_cast<ns::Integer>(shown.size()) || !shown[static_cast<std::size_t>(section)].group) return std::nullopt;
    const ns::String title = localizedString(shown[static_cast<std::size_t>(section)].group->title);
    if (title.length() == 0) return std::nullopt;
    return title;
}

TableViewCellPtr SettingsListController::tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    const auto* row = specifierAtIndexPath(indexPath);
    if (!row) return nullptr;
    auto cell = SettingsTableCells::dequeueCell(table);
    const SettingsCell shown = cellForSpecifier(*row);
    SettingsTableCells::fill(*cell, shown);
    if (row->type == SettingsRowType::Toggle) {
        // The row's switch flips the setting as a tap on the row does.
        std::weak_ptr<SettingsListController> weak = std::static_pointer_cast<SettingsListController>(shared_from_this());
        // The switch's block holds its own copy of the key and a weak pointer to the controller. A
        // strong one would let the controller's own table keep it alive. The block stores the
        // state the switch reports instead of negating the current value.
        const ns::String key = row->key;
        cell->setAccessoryView(SettingsTableCells::toggleSwitch(shown, [weak, key](bool on) {
            if (auto self = weak.lock()) self->setSettingValue_forKey(ns::Id(on), key);
        }));
    } else if (row->type == SettingsRowType::MultiValue || row->type == SettingsRowType::ChildPane || row->type == SettingsRowType::WebPage) {
        // The arrow marks rows that lead to something further: a list of choices, another pane or
        // a page.
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    }
    return cell;
}

void SettingsListController::tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    table.deselectRowAtIndexPath_animated(indexPath, true);
    // The path is turned into a key, so a tap and a direct call to selectRowWithKey take the same
    // route. A path that no longer matches a row does nothing.
    if (const auto* row = specifierAtIndexPath(indexPath)) selectRowWithKey(row->key);
}

// The child takes over the folder, the delegate and the hidden keys as they are now. Later changes
// to the hidden keys reach it through children_, where selectRowWithKey records it; a later change
// of delegate is not passed on here.
std::shared_ptr<SettingsListController> SettingsListController::makeChildListController(
    std::shared_ptr<const SettingsSchema> schema) {
    auto child = std::make_shared<SettingsListController>(std::move(schema), folder_);
    child->setDelegate(delegate());
    child->setHiddenKeys_animated(hiddenKeys_, false);
    return child;
}

std::shared_ptr<SettingsValueListController> SettingsListController::makeValueListController(const SettingsSpecifier& specifier) {
    // Needs a controller already owned by a shared_ptr, so this cannot be called while one is
    // being constructed.
    auto self = std::static_pointer_cast<SettingsListController>(shared_from_this());
    return std::make_shared<SettingsValueListController>(self, specifier);
}

void SettingsListController::openChildPane(const std::shared_ptr<SettingsListController>& child, const SettingsSpecifier&) {
    pushOnNavigationController(child);
    deselectRow();
}

void SettingsListController::pushOnNavigationController(const ViewControllerPtr& controller) {
    // Outside a navigation controller nothing is pushed, yet selectRowWithKey still reports the
    // row as handled.
    if (auto navigation = navigationController()) navigation->pushViewController_animated(controller, true);
}

}  // namespace ui
