// The app's hooks on the settings screen: the Done rule, rows in their own
// face, the pane summaries, the passcode check and per-language web pages.
#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Root/VLNSettingsScreen.hpp"
#include "Shell/Root/VLNSettingsValueListController.hpp"
#include "Shell/Tests/ShellTestSupport.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

namespace {

// Checks what the app adds to the generic settings list: the Done button, fonts and summaries in
// rows, the passcode question before a pane, and web page names. Tests open the screen, put it in
// the window when size or navigation matters, and read the button from the navigation item or
// build a row's cell from the schema. Lock state and defaults are often changed after opening,
// because cells are built anew on each request and must show the current values.
class SettingsHooksTests : public shell::testing::ShellTest {
protected:
    // Needed where a test reads frames or pushes a pane; openSettingsScreen on its own does not
    // make the screen the window's root.
    void showScreen() {
        showRoot(screen.navigationController);
        runUntilIdle();
    }
    bool doneShown() const { return screen.list->navigationItem()->rightBarButtonItem() != nullptr; }
    // The specifier is dereferenced unchecked, so the key must be in the root list's schema, not
    // only in a pane's.
    ui::SettingsCell cell(const ns::String& key) {
        return screen.list->cellForSpecifier(*screen.list->schema().specifierForKey(key));
    }
};

TEST_F(SettingsHooksTests, DoneOnAPhoneAndItEndsTheSettings) {
    openSettingsScreen();
    showScreen();
    ASSERT_TRUE(doneShown());
    auto done = screen.list->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(done->systemItem(), ui::BarButtonSystemItem::Done);
    EXPECT_EQ(screen.list->title(), ns::String(u"Settings"));
    auto root = std::make_shared<ui::ViewController>();
    // A new root takes the window, which frees the settings to be presented on it; Done needs
    // something to be dismissed from.
    showRoot(root);
    root->presentViewController_animated_completion(screen.navigationController, false, nullptr);
    advanceBy(ui::cTransitionDuration);
    // The tap goes through the test driver, so it also proves that the button can be reached and
    // is wired up.
    EXPECT_TRUE(driver().tapBarButtonItem(done));
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SettingsHooksTests, NoDoneInATabletPopoverUntilTheSettingsFillTheWindow) {
    useProfile(ui::DeviceProfile::tablet());
    openSettingsScreen();
    showScreen();
    // As narrow as a popover: no Done, a tap outside closes it.
    auto narrow = screen.list->view()->frame();
    narrow.size.width = 320;
    screen.list->view()->setFrame(narrow);
    // Changing the frame does not reconsider the button by itself, so the rule is run by hand
    // here.
    screen.list->updateDoneButton();
    EXPECT_FALSE(doneShown());
    // The window was resized so that the settings fill it: the next size or style change adds Done.
    auto full = narrow;
    full.size.width = window().frame().size.width;
    screen.list->view()->setFrame(full);
    // The settings now fill the window, yet the button is still missing: only the notification
    // below makes the rule run again.
    EXPECT_FALSE(doneShown());
    ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNTraitsCollectionDidChangeNotification);
    EXPECT_TRUE(doneShown());
}

TEST_F(SettingsHooksTests, TheTabletsPopoverLaysTheListOutAtItsOwnSizeSoItShowsNoDone) {
    useProfile(ui::DeviceProfile::tablet());
    openSettingsScreen();
    auto root = std::make_shared<ui::ViewController>();
    showRoot(root);
    auto popover = std::make_shared<ui::PopoverController>(screen.navigationController);
    // The size comes from the root controller, so the test follows the app's own popover size
    // instead of a fixed number.
    const ui::Size size = VLNRootViewController::popoverPreferredContentSize();
    popover->setPopoverContentSize(size);
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(ui::MakeRect(500, 1300, 40, 44), root->view(),
                                                                             ui::PopoverArrowDirectionDown, true);
    runUntilIdle();
    // The list must take the popover's size. Laid out as wide as the window, it would count as
    // filling it and show Done.
    EXPECT_EQ(screen.list->view()->frame().size, size);
    EXPECT_FALSE(doneShown());
    // A size or style change keeps it so while the popover is what it fills.
    ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNTraitsCollectionDidChangeNotification);
    EXPECT_FALSE(doneShown());
}

TEST_F(SettingsHooksTests, FontRowsShowEachFaceInItself) {
    openSettingsScreen();
    // Written straight to the defaults after opening: the cell must read the value when it is
    // built.
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(u"Avenir-Roman"), VLN_Settings_FontFace);
    auto face = cell(VLN_Settings_FontFace);
    ASSERT_TRUE(face.detailFont);
    EXPECT_EQ(face.detailFont->fontName(), ns::String(u"Avenir-Roman"));
    EXPECT_EQ(face.detailFont->pointSize(), VLNSettingsListController::cBodyPointSize);
    EXPECT_EQ(face.detailText, ns::String(u"Avenir-Roman"));
    // A name no installed font has: the platform's default label font.
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(u"NoSuchFont-Regular"), VLN_Settings_FontFace);
    EXPECT_EQ(cell(VLN_Settings_FontFace).detailFont, nullptr);
    // Other value rows use the system font.
    auto theme = cell(VLN_Settings_ColorTheme);
    ASSERT_TRUE(theme.detailFont);
    EXPECT_EQ(theme.detailFont->familyName(), ui::FontCatalog::cSystemFontFamilyName);

    // Built directly on the specifier instead of pushed, which is enough because only its cells
    // are read.
    VLNSettingsValueListController extended(screen.list, *screen.list->schema().specifierForKey(VLN_Settings_FontFaceExtended));
    for (const auto& row : extended.cells()) {
        SCOPED_TRACE(row.title.UTF8String());
        ASSERT_TRUE(row.detailFont);
        // The row's title doubles as the font name to look up. Only the resolved names are
        // compared, so the 17 points are not part of the check.
        EXPECT_EQ(row.detailFont->fontName(), ui::Font::fontWithName_size(row.title, 17)->fontName());
    }
}

TEST_F(SettingsHooksTests, PaneRowsSummariseThePasscodeAndTheLanguages) {
    openSettingsScreen();
    EXPECT_EQ(cell(VLN_Settings_Passcode).detailText, ns::String(u"Off"));
    lock->activated = true;
    EXPECT_EQ(cell(VLN_Settings_Passcode).detailText, ns::String(u"On"));  // read again at every redraw
    // The count of languages switched on: one at the start, two once French is added below.
    EXPECT_EQ(cell(VLN_Settings_Language).detailText, ns::String(u"1"));
    ASSERT_FALSE(screen.list->setSettingValue_forKey(ns::Id(true), u"VLN_Settings_Lang_FR"));
    EXPECT_EQ(cell(VLN_Settings_Language).detailText, ns::String(u"2"));
}

TEST_F(SettingsHooksTests, PasscodePaneAsksForThePasscodeFirst) {
    openSettingsScreen();
    showScreen();
    lock->activated = true;
    // Selecting succeeds even though the pane is held back; the refusal shows only in the
    // navigation stack.
    ASSERT_TRUE(screen.list->selectRowWithKey(VLN_Settings_Passcode));
    advanceBy(ui::cTransitionDuration);
    EXPECT_EQ(screen.navigationController->topViewController(), screen.list);  // not pushed
    ASSERT_TRUE(lock->askedPane);
    // The selection is cleared when the lock steps in, so the row does not stay marked for a pane
    // that never opened.
    EXPECT_FALSE(screen.list->selectedKey());

    // With no passcode there is nothing to ask, so the same row now pushes its pane.
    lock->activated = false;
    ASSERT_TRUE(screen.list->selectRowWithKey(VLN_Settings_Passcode));
    advanceBy(ui::cTransitionDuration);
    EXPECT_NE(screen.navigationController->topViewController(), screen.list);
}

TEST_F(SettingsHooksTests, WebPagesAreNamedThroughTheStringTable) {
    openSettingsScreen();
    ASSERT_TRUE(screen.list->selectRowWithKey(u"VLN_Settings_Help"));
    // The row's page resolves to the English file, so the name depends on the language of the
    // string table.
    EXPECT_EQ(screen.list->openedWebPage(), ns::String(u"Help-en.html"));
}

}  // namespace

namespace {

// Takes over showScreen and cell from the hooks fixture under a suite name of its own.
class SettingsThemeTests : public SettingsHooksTests {};

TEST_F(SettingsThemeTests, ListsTakeTheThemeColoursAndTheShownOneFollowsAChange) {
    openSettingsScreen();
    auto delegate = std::make_shared<VLNAppDelegate>();
    // Themes are set up before the screen is shown, so the lists find a current theme when they
    // first take their colours.
    delegate->initializeThemes();
    showScreen();
    auto manager = VLNThemeManager::sharedManager();
    // Kept past the theme change below, to show that the hidden list still wears the old colours.
    auto blueberry = manager->currentTheme();
    EXPECT_EQ(screen.list->view()->backgroundColor(), blueberry->pTableViewBackgroundColor());
    auto row = cell(VLN_Settings_ColorTheme);
    EXPECT_EQ(row.textColor, blueberry->pTableViewCellTextColor());
    EXPECT_EQ(row.detailTextColor, blueberry->pTableViewCellDetailTextColor());
    EXPECT_EQ(row.backgroundColor, blueberry->pTableViewCellBackgroundColor());

    // Pushes the value list over the root list, which gives one shown and one hidden list for the
    // theme change.
    ASSERT_TRUE(screen.list->selectRowWithKey(VLN_Settings_ColorTheme));
    advanceBy(1.0);
    auto values = std::dynamic_pointer_cast<VLNSettingsValueListController>(screen.navigationController->topViewController());
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->view()->backgroundColor(), blueberry->pTableViewBackgroundColor());

    // The assertion also guards the comparison: if the theme did not change, old and new colours
    // could not be told apart.
    ASSERT_TRUE(manager->useThemeWithID(VLNThemeIDGreenParrot));
    auto parrot = manager->currentTheme();
    EXPECT_EQ(values->view()->backgroundColor(), parrot->pTableViewBackgroundColor()) << "the shown list at once";
    EXPECT_EQ(values->cells().front().textColor, parrot->pTableViewCellTextColor());
    EXPECT_EQ(screen.list->view()->backgroundColor(), blueberry->pTableViewBackgroundColor()) << "the hidden one waits";

    // Popping makes the root list appear again, and that is the moment it takes the new theme's
    // colours.
    screen.navigationController->popViewControllerAnimated(false);
    advanceBy(1.0);
    EXPECT_EQ(screen.list->view()->backgroundColor(), parrot->pTableViewBackgroundColor()) << "until it shows again";
}

}  // namespace
