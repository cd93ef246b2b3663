// The settings screen model: hidden rows, the change broadcast, value lists,
// child panes, button rows and the end of the screen.
#include "Platform/UI/Settings/SettingsListController.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/Settings/SettingsValueListController.hpp"
#include "Platform/UI/TableView.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Platform/UI/Testing/UITest.hpp"

namespace {

// `tapped` holds copies of the keys, so the record does not depend on the life of the rows passed
// in. `ended` counts instead of flagging, so a second end call would show.
struct RecordingSettingsDelegate : ui::SettingsListControllerDelegate {
    void settingsViewControllerDidEnd(ui::SettingsListController&) override { ++ended; }
    void settingsViewController_buttonTappedForSpecifier(ui::SettingsListController&, const ui::SettingsSpecifier& row) override {
        tapped.push_back(row.key);
    }
    int ended = 0;
    std::vector<ns::String> tapped;
};

// Puts the list read from the test data's Root schema inside a navigation controller, since value
// lists and child panes are found as its top controller. The tests rely on the order and the
// defaults of the rows in that schema.
class SettingsListControllerTests : public ui::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ns::ErrorPtr error;
        list = ui::SettingsListController::controllerWithFile_inFolder(u"Root", ns::String(TEST_DATA_DIR + "/Settings"), &error);
        ASSERT_TRUE(list);
        // Set before any child pane opens, as a child is expected to have the same delegate.
        list->setDelegate(delegate);
        navigation = ui::NavigationController::initWithRootViewController(list);
        showRoot(navigation);
    }

    std::vector<ns::String> visibleKeys() const {
        std::vector<ns::String> keys;
        // Group headers are specifiers too, so their keys are in the result along with those of
        // the rows.
        for (const auto* row : list->visibleSpecifiers()) keys.push_back(row->key);
        return keys;
    }

    std::shared_ptr<RecordingSettingsDelegate> delegate = std::make_shared<RecordingSettingsDelegate>();
    ui::SettingsListControllerPtr list;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(SettingsListControllerTests, HiddenGroupHidesItsSectionAndHiddenRowsGo) {
    EXPECT_EQ(list->title(), ns::String(u"Settings"));
    // Hiding a group's key hides the rows below it as well, while hiding "Flag" removes that one
    // row and leaves its group.
    list->setHiddenKeys_animated({u"GroupB", u"Flag"}, true);
    EXPECT_EQ(visibleKeys(), (std::vector<ns::String>{u"GroupA", u"Theme", u"Version"}));
    EXPECT_TRUE(list->hiddenKeysWereAnimated());
    // "Press" was not named itself but belongs to the hidden group. It is refused all the same,
    // and the delegate hears nothing.
    EXPECT_FALSE(list->selectRowWithKey(u"Press"));  // hidden rows take no taps
    EXPECT_TRUE(delegate->tapped.empty());
}

TEST_F(SettingsListControllerTests, EveryChangeIsStoredAndBroadcastWithItsKey) {
    // Made before the tap, so that it is listening when the change is posted.
    ns::testing::NotificationRecorder changes({ui::kAppSettingChanged});
    ASSERT_TRUE(list->selectRowWithKey(u"Flag"));  // default YES: the tap switches it off
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->boolForKey(u"Flag"));
    ASSERT_EQ(changes.notifications().size(), 1u);
    const auto& note = changes.notifications()[0];
    // The changed key travels twice: as the notification's object, and as the one entry of its
    // user info, where it maps to the new value. A listener can read that value without asking the
    // defaults.
    EXPECT_EQ(note.object(), ns::Id(u"Flag"));
    EXPECT_EQ(note.userInfo().objectForKey(u"Flag"), ns::Id(false));
    EXPECT_EQ(note.userInfo().count(), 1);
}

TEST_F(SettingsListControllerTests, RefusedValuesStoreAndPostNothing) {
    ns::testing::NotificationRecorder changes({ui::kAppSettingChanged});
    struct Case {
        ns::Id value;
        ns::String key;
        ui::SettingsValueErrorCode code;
    };
    // Each case breaks one rule: a line break in the key, an empty key, a string one character
    // over the limit, and an array as the value.
    const Case cases[] = {
        {ns::Id(u"x"), u"Bad\nKey", ui::SettingsValueInvalidKeyError},
        {ns::Id(u""), u"", ui::SettingsValueInvalidKeyError},
        {ns::Id(ns::String(std::string(ui::SettingsListController::cMaximumValueSize + 1, 'a'))), u"Big", ui::SettingsValueTooLargeError},
        {ns::Id(ns::Array{ns::Id(1)}), u"List", ui::SettingsValueWrongKindError},
    };
    for (const auto& c : cases) {
        // The result is the error itself, so null means success, the reverse of the bool calls
        // elsewhere in these tests.
        auto error = list->setSettingValue_forKey(c.value, c.key);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        // Looks in the defaults and not in the list, to show that the refusal leaves nothing
        // stored.
        EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey(c.key).isNil());
    }
    // Has to stand before the accepted value below, which is a change of its own.
    EXPECT_TRUE(changes.empty());
    // The limit itself is allowed: `cMaximumValueSize` characters pass, and one more is too large.
    EXPECT_FALSE(list->setSettingValue_forKey(ns::Id(ns::String(std::string(ui::SettingsListController::cMaximumValueSize, 'a'))), u"Big"));
}

TEST_F(SettingsListControllerTests, ValueListShowsTheChoicesAndStoresThePickedOne) {
    auto cells = list->visibleCells();
    auto theme = std::find_if(cells.begin(), cells.end(), [](const auto& c) { return c.key == ns::String(u"Theme"); });
    // The iterator is read next, so the test has to stop here if the row is absent.
    ASSERT_NE(theme, cells.end());
    EXPECT_EQ(theme->detailText, ns::String(u"Light colours"));  // the default 3, through the string table

    ASSERT_TRUE(list->selectRowWithKey(u"Theme"));
    // Opening the value list is a transition. Once it has run, the value list is the navigation's
    // top controller.
    advanceBy(ui::cTransitionDuration);
    auto values = std::dynamic_pointer_cast<ui::SettingsValueListController>(navigation->topViewController());
    ASSERT_TRUE(values);
    auto choices = values->cells();
    ASSERT_EQ(choices.size(), 2u);
    // The default is 3 and its title stands first, so the mark is on index 0: it follows the
    // value, not the value taken as a position.
    EXPECT_TRUE(choices[0].isChecked);
    EXPECT_EQ(choices[1].title, ns::String(u"Dark colours"));

    // Made after the value list was opened, so the count at the end covers the picks alone.
    ns::testing::NotificationRecorder changes({ui::kAppSettingChanged});
    // With two choices, index 2 is just past the end. It is refused without a post, which the
    // final count of one confirms.
    EXPECT_FALSE(values->selectValueAtIndex(2));
    ASSERT_TRUE(values->selectValueAtIndex(1));
    advanceBy(ui::cTransitionDuration);
    // A pick closes the value list by itself; the test does not pop it.
    EXPECT_EQ(navigation->topViewController(), list);
    // This is the value of the chosen entry, which happens to equal its index here.
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->integerForKey(u"Theme"), 1);
    EXPECT_EQ(changes.notifications().size(), 1u);
}

// The list as a user sees it: a section per shown group, rows drawn from the
// settings, taps and switches changing them, hidden groups gone from the table.
TEST_F(SettingsListControllerTests, TableShowsGroupsAsSectionsAndTakesTapsAndSwitches) {
    auto table = list->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->titleForHeaderInSection(0), ns::String(u"Group A"));
    // Groups become sections and are not counted as rows: 3 + 4 rows and 2 groups make the nine
    // specifiers of the Root schema.
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);
    auto theme = table->displayRowAtIndexPath({0, 1});
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->textLabel()->text(), ns::String(u"Theme title"));
    EXPECT_EQ(theme->detailTextLabel()->text(), ns::String(u"Light colours"));
    EXPECT_EQ(theme->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);

    // The flag's switch shows its value and flips it; a tap on its row flips it back.
    auto flag = std::dynamic_pointer_cast<ui::Switch>(table->displayRowAtIndexPath({0, 0})->accessoryView());
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->isOn());
    flag->performTap();
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->boolForKey(u"Flag"));
    // The row is asked for again, so this checks what the table now draws and not the state of the
    // switch just tapped.
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::Switch>(table->displayRowAtIndexPath({0, 0})->accessoryView())->isOn());
    ASSERT_TRUE(table->tapRowAtIndexPath({0, 0}));
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->boolForKey(u"Flag"));

    // A value list's row picks its choice; back on the list the row shows it.
    ASSERT_TRUE(table->tapRowAtIndexPath({0, 1}));
    advanceBy(ui::cTransitionDuration);
    auto values = std::dynamic_pointer_cast<ui::SettingsValueListController>(navigation->topViewController());
    ASSERT_TRUE(values);
    // The first choice carries the mark because the default is still in force.
    EXPECT_EQ(values->tableView()->displayRowAtIndexPath({0, 0})->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    ASSERT_TRUE(values->tableView()->tapRowAtIndexPath({0, 1}));
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(navigation->topViewController(), list);
    // Same table as before the pick: the row must take up the new value without a new list being
    // made.
    EXPECT_EQ(table->displayRowAtIndexPath({0, 1})->detailTextLabel()->text(), ns::String(u"Dark colours"));

    list->setHiddenKeys_animated({u"GroupA"}, false);
    // With the first group hidden the sections are renumbered, so Group B answers at index 0.
    ASSERT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->titleForHeaderInSection(0), ns::String(u"Group B"));
}

TEST_F(SettingsListControllerTests, PanesPagesButtonsAndTheEnd) {
    ASSERT_TRUE(list->selectRowWithKey(u"Pane"));
    advanceBy(ui::cTransitionDuration);
    auto child = std::dynamic_pointer_cast<ui::SettingsListController>(navigation->topViewController());
    ASSERT_TRUE(child);
    // A child pane has the same class as its parent, so without this check the cast could have
    // found the parent still on top.
    EXPECT_NE(child, list);
    EXPECT_EQ(child->schema().specifiers().size(), 1u);
    EXPECT_EQ(child->delegate(), delegate);

    // The pane is still open, but the key is looked up in `list`, so the parent's rows can be
    // selected without going back.
    ASSERT_TRUE(list->selectRowWithKey(u"Help"));
    EXPECT_EQ(list->openedWebPage(), ns::String(u"HelpPage"));
    ASSERT_TRUE(list->selectRowWithKey(u"Press"));
    // Three rows were selected and one key recorded: the pane and the web page are handled by the
    // list, and the button goes to the delegate.
    EXPECT_EQ(delegate->tapped, (std::vector<ns::String>{u"Press"}));
    list->dismiss();
    EXPECT_EQ(delegate->ended, 1);
}

}  // namespace
