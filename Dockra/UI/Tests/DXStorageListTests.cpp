// The storage list: sections and rows, the order of the cloud storages,
// unlinking, the retired services, disabled storages, help pages and the
// choice of their language; and the favourites and recent-item lists over
// the library store.
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/Core/DXLocalizedString.hpp"
#include "Dockra/UI/DXFavouritesViewController.hpp"
#include "Dockra/UI/DXRecentItemsViewController.hpp"
#include "Dockra/UI/DXStorageHelpPages.hpp"
#include "Dockra/UI/DXStorageViewController.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/NavigationItem.hpp"

#include <gtest/gtest.h>

namespace browser_testing {
namespace {

using dockra::testing::ScriptedStorage;

// Holds six scripted cloud storages that SetUp creates closed. A test flips their open flags first
// and then calls showList, so the list is built from the state the test wants. The other helpers
// read whichever list showList built last.
class StorageListTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        for (const DXStorageType& type : {DXStorageTypeDropbox, DXStorageTypeGoogleDrive, DXStorageTypeOneDrive, DXStorageTypeICloud,
                                          DXStorageTypeICloudDrive, DXStorageTypeWebDAV}) {
            // One object per type. The factory below captures this pointer and hands out the same
            // object whatever options it gets, so a flag set through storage() is the state the
            // kit works with too.
            auto storage = std::make_shared<ScriptedStorage>();
            storage->open = false;
            // iCloud is opened at start and by the list: here it has no account.
            if (type == DXStorageTypeICloud)
                storage->openError = NSError_Additions::dockraErrorWithCode_andMessage(DXErrorCodeUnknown, u"no account");
            storages_[type] = storage;
            DXDockra::registerStorageFactory(type, [storage](const ns::Dictionary&) { return storage; });
        }
        // Runs after the factories are registered. Seven types go in, the local one and six cloud
        // ones, which is why the tests count six rows in section 2.
        start({DXStorageTypeLocal, DXStorageTypeDropbox, DXStorageTypeGoogleDrive, DXStorageTypeOneDrive, DXStorageTypeICloud,
               DXStorageTypeICloudDrive, DXStorageTypeWebDAV});
    }
    // Initialises the kit with exactly these types as supported. SetUp has already called it once,
    // so a test that calls it again replaces that set. With no types the option is still present,
    // as an empty array.
    void start(const std::vector<DXStorageType>& types) {
        ns::Array supported;
        for (const auto& type : types) supported.push_back(ns::Id(type));
        ns::Dictionary options;
        options.setObject_forKey(ns::Id(supported), DXDockraOptionsKeySupportedStorages);
        options.setObject_forKey(ns::Id(ns::String(u"Repository")), DXDockraOptionsKeyDatabaseFilesDirectory);
        DXDockra::initializeWithOptions(options);
    }
    // Builds a new controller on each call and replaces list_ and navigation_, so a list returned
    // earlier is no longer the one that cloudRows, rowOf and cell look at. Both properties are set
    // before the list goes on screen.
    std::shared_ptr<DXStorageViewController> showList(bool favouritesVisible = false, std::optional<ns::Array> disabled = ns::Array{}) {
        list_ = DXStorageViewController::initWithStyle(ui::TableViewStyle::Plain);
        list_->setPFavouriteAndRecentItemsVisible(favouritesVisible);
        list_->setPDisabledStorages(std::move(disabled));
        navigation_ = ui::NavigationController::initWithRootViewController(list_);
        showRoot(navigation_);
        runUntilIdle();
        return list_;
    }
    // Reads the types from the table's own rows in section 2, so the result shows the current
    // order on screen. The returned type is dereferenced unchecked: every row of that section must
    // have one.
    std::vector<DXStorageType> cloudRows() {
        std::vector<DXStorageType> types;
        auto table = list_->tableView();
        for (ns::Integer row = 0; row < table->numberOfRowsInSection(2); ++row) types.push_back(*list_->storageTypeForIndexPath({2, row}));
        return types;
    }
    // Works the row out afresh on each call, because unlinking moves rows. A type that is not
    // listed gives the row count: with six rows, 6, one past the last valid row.
    ns::Integer rowOf(const DXStorageType& type) {
        auto types = cloudRows();
        return static_cast<ns::Integer>(std::find(types.begin(), types.end(), type) - types.begin());
    }
    // Null when the row's cell is of another class, since the cast is dynamic.
    std::shared_ptr<DXStorageViewControllerCell> cell(ns::Integer section, ns::Integer row) {
        return std::dynamic_pointer_cast<DXStorageViewControllerCell>(list_->tableView()->displayRowAtIndexPath({section, row}));
    }
    // Meant for the six types registered in SetUp. For another type, such as the local one, the
    // map lookup would insert and return a null pointer.
    std::shared_ptr<ScriptedStorage> storage(const DXStorageType& type) { return storages_[type]; }

    // Shared with the factories' lambdas, not copied.
    std::map<DXStorageType, std::shared_ptr<ScriptedStorage>> storages_;
    std::shared_ptr<DXStorageViewController> list_;
};

// With the favourites rows hidden, section 0 stays as an empty section instead of going away, so
// the sections after it keep their indexes 1 and 2.
TEST_F(StorageListTest, SectionZeroIsEmptyButKeepsItsHeaderHeightWithoutTheFavouritesRows) {
    auto list = showList(false);
    auto table = list->tableView();
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->heightForHeaderInSection(0), 17);
    EXPECT_EQ(table->heightForHeaderInSection(1), 23);
    EXPECT_EQ(list->tableView_heightForRowAtIndexPath({1, 0}), 44);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(table->numberOfRowsInSection(2), 6);

    // This replaces list_, while the local list and table still refer to the first controller. The
    // checks below therefore go through list_ and cell().
    showList(true);
    EXPECT_EQ(list_->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(cell(0, 0)->reuseIdentifier(), ns::String(u"DXFavouriteCell"));
    EXPECT_EQ(cell(0, 1)->imageName(), ns::String(u"FM_recent"));
}

TEST_F(StorageListTest, TheCloudRowsComeFromTheFilteredListWhateverTheOptions) {
    // Without the local type, and with no types at all, the count is never "types minus one".
    start({DXStorageTypeDropbox, DXStorageTypeWebDAV});
    // Two types without the local one must give two rows; subtracting one for the local type would
    // give 1.
    EXPECT_EQ(showList()->tableView()->numberOfRowsInSection(2), 2);
    start({});
    // Subtracting one from no types would give -1 here, where 0 is expected.
    EXPECT_EQ(showList()->tableView()->numberOfRowsInSection(2), 0);
}

// Follows one unlink through its steps: edit mode, the delete tap, the row's slide, the closing of
// the storage, and the move of its row below the storages that are still open.
TEST_F(StorageListTest, OpenStoragesComeFirstAndAnUnlinkedOneSlidesToTheClosedOnes) {
    // Set before showList, so the list is first ordered with these two open.
    storage(DXStorageTypeWebDAV)->open = true;
    storage(DXStorageTypeDropbox)->open = true;
    auto list = showList();
    auto rows = cloudRows();
    // Stops the test before rows[0] and rows[1] are read from a list that is too short.
    ASSERT_GE(rows.size(), 2u);
    // Either order of the two open storages passes; what matters is that both come before the
    // closed ones.
    for (const auto& first : {rows[0], rows[1]}) EXPECT_TRUE(first == DXStorageTypeWebDAV || first == DXStorageTypeDropbox) << first.UTF8String();
    ASSERT_TRUE(list->pEditButton()->isEnabled());
    ASSERT_TRUE(driver().tapBarButtonItem(list->pEditButton()));
    EXPECT_EQ(list->pNavigationItem()->rightBarButtonItems(), (std::vector<ui::BarButtonItemPtr>{list->pDoneButton()}));
    EXPECT_EQ(list->tableView_titleForDeleteConfirmationButtonForRowAtIndexPath({2, 0}), ns::String(u"Sign Out"));

    // Taken before the deletion, because the row will have moved afterwards.
    const ns::Integer webdav = rowOf(DXStorageTypeWebDAV);
    ASSERT_TRUE(driver().deleteRow(list->tableView(), {2, webdav}));
    // The two steps bracket the moment of closing: still open at 0.3 seconds, closed at 0.3 + 0.15
    // = 0.45 seconds.
    advanceBy(0.3);
    EXPECT_TRUE(storage(DXStorageTypeWebDAV)->open) << "the storage closes after the row's slide";
    advanceBy(0.15);
    EXPECT_FALSE(storage(DXStorageTypeWebDAV)->open);
    // Dropbox is still open, so the closed WebDAV must now stand below it.
    EXPECT_GT(rowOf(DXStorageTypeWebDAV), rowOf(DXStorageTypeDropbox));
    const auto& updates = list->tableView()->updates();
    // Asks for a move among the recorded updates, so reloading the table into the same final order
    // would not pass.
    EXPECT_TRUE(std::any_of(updates.begin(), updates.end(), [](const auto& u) { return u.kind == ui::TableView::Update::Kind::Move; }));
    EXPECT_TRUE(list->tableView()->isEditing()) << "Dropbox is still open";

    // The last open one ends edit mode by itself and disables Edit.
    ASSERT_TRUE(driver().deleteRow(list->tableView(), {2, rowOf(DXStorageTypeDropbox)}));
    // The same total time as the two steps above, since the state in between does not matter this
    // time.
    advanceBy(0.45);
    EXPECT_FALSE(list->tableView()->isEditing());
    EXPECT_FALSE(list->pEditButton()->isEnabled());
}

// Three rows refuse for two different reasons: the iCloud rows although they are open, Dropbox
// because it is closed. Google Drive, open and not iCloud, is the one checked as editable.
TEST_F(StorageListTest, ICloudRowsAndClosedStoragesOfferNoUnlink) {
    storage(DXStorageTypeICloud)->open = true;
    storage(DXStorageTypeICloudDrive)->open = true;
    storage(DXStorageTypeGoogleDrive)->open = true;
    auto list = showList();
    // Google Drive alone accounts for this: once it is closed below, Edit is disabled although
    // both iCloud storages stay open.
    EXPECT_TRUE(list->pEditButton()->isEnabled());
    ASSERT_TRUE(driver().tapBarButtonItem(list->pEditButton()));
    EXPECT_FALSE(driver().deleteRow(list->tableView(), {2, rowOf(DXStorageTypeICloud)}));
    EXPECT_FALSE(driver().deleteRow(list->tableView(), {2, rowOf(DXStorageTypeICloudDrive)}));
    EXPECT_FALSE(driver().deleteRow(list->tableView(), {2, rowOf(DXStorageTypeDropbox)}));
    EXPECT_TRUE(list->tableView_canEditRowAtIndexPath({2, rowOf(DXStorageTypeGoogleDrive)}));

    storage(DXStorageTypeGoogleDrive)->open = false;
    // A new list is built, so the check does not depend on the old one noticing the changed flag.
    auto fresh = showList();
    EXPECT_FALSE(fresh->pEditButton()->isEnabled()) << "iCloud open alone enables no Edit";
}

// The notice belongs to a closed retired storage. Tapping a closed OneDrive or Google Drive raises
// an alert and leaves the navigation stack alone, while an open Google Drive pushes a screen as
// usual.
TEST_F(StorageListTest, RetiredServicesAnswerWithTheirNoticeAndItsInfoButtonPostsTheirPage) {
    auto list = showList();
    ASSERT_TRUE(driver().tapRow(list->tableView(), {2, rowOf(DXStorageTypeOneDrive)}));
    // The line has the form title|message|buttons, with the buttons joined by commas. The
    // comparison is exact, so the space after "More Info" counts.
    EXPECT_EQ(alertLine(), "OneDrive Is No Longer Offered|This app can no longer reach OneDrive itself. With the OneDrive app installed, its files can be opened through iCloud Drive.|OK,More Info ");
    // Created before the alert is answered, so it catches the notification that the answer posts.
    ns::testing::NotificationRecorder pages({DXOpenURLInWebViewNotification});
    // Buttons are answered by their place in the line above: 0 is OK, 1 is More Info.
    answerAlert(1);
    ASSERT_EQ(pages.names().size(), 1u);
    auto info = pages.notifications()[0].userInfo();
    EXPECT_EQ(info.objectForKey(u"fallbackURL").objectAs<ns::URL>()->absoluteString(),
              ns::String(u"https://www.velmora.org/apps/help/onedrive_eol.html"));
    EXPECT_EQ(info.objectForKey(u"presentingVC").objectAs<DXStorageViewController>(), list);

    ASSERT_TRUE(driver().tapRow(list->tableView(), {2, rowOf(DXStorageTypeGoogleDrive)}));
    // rfind with position 0 returns 0 just when the line starts with this text, so the title is
    // checked and the message is left open.
    EXPECT_EQ(alertLine().rfind("Google Drive Sign-In Is No Longer Offered|", 0), 0u) << alertLine();
    answerAlert(0);
    // One controller means the list is still alone on the stack: the tap pushed nothing.
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);

    // An open Google Drive is browsed.
    storage(DXStorageTypeGoogleDrive)->open = true;
    list = showList();
    ASSERT_TRUE(driver().tapRow(list->tableView(), {2, rowOf(DXStorageTypeGoogleDrive)}));
    runUntilIdle();
    EXPECT_FALSE(driver().topAlert());
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
}

// WebDAV is opened first, so its grey labels can come from the disabled list alone and not from
// its being closed.
TEST_F(StorageListTest, DisabledStoragesAreGreyedAndInertButKeepTheirInfoButton) {
    storage(DXStorageTypeWebDAV)->open = true;
    auto list = showList(false, ns::Array{ns::Id(DXStorageTypeWebDAV)});
    auto row = cell(2, rowOf(DXStorageTypeWebDAV));
    EXPECT_FALSE(row->textLabel()->isEnabled());
    EXPECT_FALSE(row->detailTextLabel()->isEnabled());
    EXPECT_FALSE(row->pSelectable());
    EXPECT_TRUE(row->accessoryView());
    // The driver does deliver the tap; that it has no effect shows in the stack, which still holds
    // one controller.
    ASSERT_TRUE(driver().tapRow(list->tableView(), {2, rowOf(DXStorageTypeWebDAV)}));
    runUntilIdle();
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    // A closed iCloud reads as not activated and cannot be chosen.
    auto icloud = cell(2, rowOf(DXStorageTypeICloud));
    // iCloud is not in the disabled array, so this row is grey because it is closed.
    EXPECT_EQ(icloud->detailTextLabel()->text(), DXLocalizedString(u"DX_iCloudNotActivated"));
    EXPECT_FALSE(icloud->textLabel()->isEnabled());
}

TEST_F(StorageListTest, InfoButtonsPostTheHelpPageAndEndEditMode) {
    // Edit is enabled only while a storage that can be unlinked is open, and this test has to
    // enter edit mode.
    storage(DXStorageTypeDropbox)->open = true;
    auto list = showList();
    ASSERT_TRUE(driver().tapBarButtonItem(list->pEditButton()));
    ns::testing::NotificationRecorder pages({DXOpenURLInWebViewNotification});
    // The accessory is a control whose touch is sent by hand. Another kind of view would make the
    // cast null, which the next line catches.
    auto info = std::dynamic_pointer_cast<ui::Control>(cell(2, rowOf(DXStorageTypeDropbox))->accessoryView());
    ASSERT_TRUE(info);
    info->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(list->tableView()->isEditing());
    ASSERT_EQ(pages.notifications().size(), 1u);
    // An info button's page is read under mainURL, whereas the page of the retired notice above is
    // under fallbackURL.
    EXPECT_EQ(pages.notifications()[0].userInfo().objectForKey(u"mainURL").objectAs<ns::URL>()->absoluteString(),
              ns::String(u"https://www.dropbox.com/tour"));
}

TEST_F(StorageListTest, CancelOnlyWhileTheListSpansTheWindow) {
    int cancels = 0;
    auto list = showList();
    // The handler writes to a local of this test through a reference.
    list->setDidCancelHandler([&cancels] { ++cancels; });
    ASSERT_TRUE(list->pCancelButton());
    ASSERT_TRUE(driver().tapBarButtonItem(list->pCancelButton()));
    EXPECT_EQ(cancels, 1);
    // Inside a popover the view is narrower than the window.
    list->view()->setFrame({{0, 0}, {320, 480}});
    // Posted after the frame is set, so what the list works out on this notification already sees
    // the width of 320. Cancel then goes and Edit is the one button left on the right.
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXTraitsCollectionDidChangeNotification, ns::Id(), {});
    EXPECT_FALSE(list->pCancelButton());
    EXPECT_EQ(list->pNavigationItem()->rightBarButtonItems(), (std::vector<ui::BarButtonItemPtr>{list->pEditButton()}));
}

TEST(DXStorageHelpPagesTest, BestLanguageFollowsThePreferredLanguages) {
    // One row of the table. localeForm picks which of the two language lists is searched, and a
    // best of nullopt means that no preferred language has a match.
    struct Case {
        std::vector<ns::String> preferred;
        bool localeForm;
        std::optional<ns::String> best;
    };
    // The region may differ from the one offered: de-AT finds "de", and fr-CA finds "fr_FR". That
    // case also has de-DE in second place, so the earlier preference wins. An unknown language and
    // an empty preference list both give nullopt.
    const std::vector<Case> cases = {
        {{u"de-AT", u"en-US"}, false, ns::String(u"de")},
        {{u"en"}, false, ns::String(u"en")},
        {{u"pt"}, true, ns::String(u"pt_BR")},
        {{u"zh-Hant"}, true, ns::String(u"zh_TW")},
        {{u"fr-CA", u"de-DE"}, true, ns::String(u"fr_FR")},
        {{u"xx"}, false, std::nullopt},
        {{}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        // The failure text names the first preferred language. The last case has none, so the
        // emptiness test keeps preferred[0] from being read there.
        EXPECT_EQ(DXStorageHelpPages::getBestLanguage(DXStorageHelpPages::getAppleServerBestLanguage(c.localeForm), c.preferred), c.best)
            << (c.preferred.empty() ? "" : c.preferred[0].UTF8String());
    }
    // Adding or dropping a language in either list changes these sizes and has to be matched here.
    EXPECT_EQ(DXStorageHelpPages::getAppleServerBestLanguage(true).size(), 18u);
    EXPECT_EQ(DXStorageHelpPages::getAppleServerBestLanguage(false).size(), 6u);
}

// ---- favourites and recent items -------------------------------------------------------------------

class LibraryListsTest : public StorageListTest {
protected:
    // Starts from a fresh storage list with the favourites rows shown and pushes a new List on it,
    // so there is a screen to go back to. Store items have to be added before the call if the
    // first display is to show them.
    template <class List> std::shared_ptr<List> push() {
        showList(true);
        auto list = std::make_shared<List>();
        navigation_->pushViewController_animated(list, false);
        runUntilIdle();
        return list;
    }
    // Overwrites just the display path and the name; the rest stays as scriptedFile made it.
    // "/Notes/Deep/b.txt" gets the name "b.txt".
    static DXFilePtr fileAt(const char* displayPath) {
        auto file = scriptedFile("x");
        file->setPHumanRedablePath(ns::String(displayPath));
        file->setPName(ns::String(displayPath).lastPathComponent());
        return file;
    }
    // Gives each row of section 0 as "text|detail". A label without text counts as empty, so the
    // bar is there in any case.
    std::vector<std::string> rows(DXTableViewController& list) {
        std::vector<std::string> out;
        auto table = list.tableView();
        for (ns::Integer i = 0; i < table->numberOfRowsInSection(0); ++i) {
            auto cell = table->displayRowAtIndexPath({0, i});
            out.push_back(cell->textLabel()->text().value_or(u"").UTF8String() + "|" +
                          cell->detailTextLabel()->text().value_or(u"").UTF8String());
        }
        return out;
    }
};

TEST_F(LibraryListsTest, AnEmptyStoreShowsOnlyTheHeaderAndDisablesEdit) {
    auto favourites = push<DXFavouritesViewController>();
    EXPECT_EQ(favourites->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(favourites->pEditButton()->isEnabled());
    EXPECT_EQ(favourites->tableView()->heightForHeaderInSection(0), 50);
    auto recent = push<DXRecentItemsViewController>();
    EXPECT_EQ(recent->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(LibraryListsTest, RecentRowsShowTheStorageAndParentAndClearEmptiesWithoutSaving) {
    auto kit = DXDockra::sharedKit();
    kit->addRecentItem(fileAt("/a.txt"));
    // Separates the times of the two additions, so that b.txt is clearly the newer one and is
    // expected first.
    advanceBy(1);
    kit->addRecentItem(fileAt("/Notes/Deep/b.txt"));
    auto recent = push<DXRecentItemsViewController>();
    const std::string box = kit->nameForStorageType(DXStorageTypeBox)->UTF8String();
    // b.txt lies in a folder and shows the storage's name with "/Notes/Deep"; a.txt lies at the
    // root and shows the name alone.
    EXPECT_EQ(rows(*recent), (std::vector<std::string>{"b.txt|" + box + ": /Notes/Deep", "a.txt|" + box}));
    ns::testing::NotificationRecorder chosen({DXRecentItemsViewControllerDidSelectFileNotification});
    // Row 1 is a.txt, the older item.
    ASSERT_TRUE(driver().tapRow(recent->tableView(), {0, 1}));
    ASSERT_EQ(chosen.notifications().size(), 1u);

    recent->onClearButtonTap(nullptr);
    runUntilIdle();
    EXPECT_EQ(recent->tableView()->numberOfRowsInSection(0), 0) << "the unsaved deletion already drops the rows";
    EXPECT_TRUE(kit->pManagedObjectContext()->hasChanges()) << "Clear does not save";
}

// A star turned off only marks its item. The marks are carried out together, by Done or by leaving
// the screen.
TEST_F(LibraryListsTest, StarsTurnedOffAreRemovedWithOneSaveWhenEditingEnds) {
    auto kit = DXDockra::sharedKit();
    kit->addFavouriteItem(ns::Id(fileAt("/a.txt")));
    kit->addFavouriteItem(ns::Id(fileAt("/b.txt")));
    kit->addFavouriteItem(ns::Id(scriptedSubfolder("Notes")));
    auto favourites = push<DXFavouritesViewController>();
    // Notes was added last but stands first, ahead of the files. Six characters cover the name and
    // the bar, so the detail text is left open.
    EXPECT_EQ(rows(*favourites).front().substr(0, 6), "Notes|");
    ASSERT_TRUE(driver().tapBarButtonItem(favourites->pEditButton()));
    int saves = 0;
    // Registered after the three additions and the tap on Edit, so their saves are not counted.
    auto observer = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        u"NSManagedObjectContextDidSaveNotification", ns::Id(), [&saves](const ns::Notification&) { ++saves; });
    // Fetches the row's cell anew for each touch and returns its editing accessory as a control.
    auto star = [&](ns::Integer row) {
        return std::dynamic_pointer_cast<ui::Control>(favourites->tableView()->displayRowAtIndexPath({0, row})->editingAccessoryView());
    };
    // Off and on again: nothing to remove.
    star(0)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    star(0)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    star(1)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // In edit mode a tap on the row marks it just as its star does. Rows 1 and 2 are now marked
    // and row 0 is not, so two go and 3 - 2 = 1 favourite remains after Done.
    ASSERT_TRUE(driver().tapRow(favourites->tableView(), {0, 2}));
    EXPECT_EQ(favourites->pFavouriteItemsToDelete().size(), 2u);
    ASSERT_TRUE(driver().tapBarButtonItem(favourites->pDoneButton()));
    runUntilIdle();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(kit->fetchFavouriteItems().size(), 1u);
    // The block refers to the local counter, so it must not outlive this test.
    ns::NotificationCenter::defaultCenter().removeObserver(observer);

    // Leaving while editing commits the marks.
    ASSERT_TRUE(driver().tapBarButtonItem(favourites->pEditButton()));
    // One favourite is left, so row 0 is that one, and no favourites may remain afterwards.
    star(0)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(driver().tapBackButton());
    // Lets the way back run its course before the store is read.
    advanceBy(1);
    EXPECT_TRUE(kit->fetchFavouriteItems().empty());
}

// A folder goes through the same notification as a file. The receiver gets the favourite's record
// and finds the folder in its pItem.
TEST_F(LibraryListsTest, AFavouriteFolderShowsTheDisclosureAndIsPostedLikeAFile) {
    DXDockra::sharedKit()->addFavouriteItem(ns::Id(scriptedSubfolder("Notes")));
    auto favourites = push<DXFavouritesViewController>();
    auto row = favourites->tableView()->displayRowAtIndexPath({0, 0});
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(row->accessoryView()));
    ns::testing::NotificationRecorder chosen({DXFavouritesViewControllerDidSelectFavouriteItemNotification});
    ASSERT_TRUE(driver().tapRow(favourites->tableView(), {0, 0}));
    ASSERT_EQ(chosen.notifications().size(), 1u);
    auto record = chosen.notifications()[0].userInfo().objectForKey(DXFavouritesViewControllerKeyFavouriteItem).objectAs<DXFavouriteItem>();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->pItem().objectAs<DXFolder>());
}

}  // namespace
}  // namespace browser_testing
