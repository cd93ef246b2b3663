// The folder browser outside edit mode: listing, filtering and sorting,
// rows, choosing, listing failures, row updates from moves and copies, the
// selection bar.
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXFolderTitleView.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/Screen.hpp"

namespace browser_testing {
namespace {

// Puts a folder screen into a navigation controller and checks what the user would see and what
// the screen announces. Local storage tests write real files and let the screen list them.
// Scripted tests show the screen first, so that its listing stays pending until complete answers
// it with items or an error. Results are read from row titles, cells, bar buttons, the posted
// notifications and the selection held by the shared DXDockra. Because opening a screen posts a
// notification too, tests that count later ones clear the recorder after showing.
class DXFolderViewControllerTests : public BrowserTest {
protected:
    std::vector<std::string> postedNames() { return posted_->names(); }
    // Searches the loaded children, not the rows, and compares the stored name exactly. A name
    // that isn't listed gives an empty Id, so callers should ask only for files they know are
    // there.
    ns::Id childNamed(DXFolderViewController& screen, const char* name) {
        for (const auto& child : screen.pChildren())
            if (child.objectAs<DXItem>()->pName() == ns::String(name)) return child;
        return ns::Id();
    }
};

TEST_F(DXFolderViewControllerTests, ListsSortedAndFilteredWithTheInboxRule) {
    // The names are written out of order and in mixed case, so the expected order can't come from
    // the order of creation.
    for (const char* name : {"file10", "File2", "file9", ".DS_Store", "secret.txt", "Sub/Inbox/.keep"}) write(name, "x");
    makeFolder("Inbox");
    makeFolder("Sub/Inbox/deeper");
    // The hidden path is a start option, so the library is started with it before a screen lists
    // anything.
    startLibrary({{DXDockraOptionsKeyLocalStorageHiddenFilesPaths, ns::Id(ns::Array{ns::Id(ns::String(u"secret.txt"))})}});

    auto screen = show(localRoot());
    // Digits compare as numbers and case is ignored: 2, 9, 10, although plain text order would put
    // file10 before file9. Sub comes last by its letter, since folders are mixed in with the
    // files. The .DS_Store file and the hidden secret.txt are dropped.
    EXPECT_EQ(titles(*screen), (std::vector<std::string>{"File2", "file9", "file10", "Sub"}));  // the empty Inbox is gone
    // Comparing the whole list also proves that opening posts exactly one notification.
    EXPECT_EQ(postedNames(), std::vector<std::string>{"DXFolderViewControllerDidOpen"});
    EXPECT_FALSE(screen->pTitleView()->pActivityIndicator()->isAnimating());

    // An Inbox holding anything (a dot file counts) is listed; one below the root is an ordinary folder.
    write("Inbox/.pending", "x");
    // A second show lists again, so the file written in between is taken into account. Inbox then
    // sorts between file10 and Sub.
    EXPECT_EQ(titles(*show(localRoot())), (std::vector<std::string>{"File2", "file9", "file10", "Inbox", "Sub"}));
    // Built by hand because no row is tapped here. The path is relative to the local root and has
    // no leading slash.
    auto sub = std::make_shared<DXFolder>();
    sub->setPStorageType(DXStorageTypeLocal);
    sub->setPName(ns::String(u"Sub"));
    sub->setPPath(ns::String(u"Sub"));
    EXPECT_EQ(titles(*show(sub)), std::vector<std::string>{"Inbox"});
}

// An opened folder screen names the folders of its stack, which the library
// remembers; a screen that is no folder screen is skipped.
TEST_F(DXFolderViewControllerTests, AnOpenedScreenNamesTheFoldersOfItsStackToTheLibrary) {
    makeFolder("Work/Drafts");
    auto work = std::make_shared<DXFolder>();
    work->setPStorageType(DXStorageTypeLocal);
    work->setPName(ns::String(u"Work"));
    work->setPPath(ns::String(u"Work"));
    auto drafts = std::make_shared<DXFolder>();
    drafts->setPStorageType(DXStorageTypeLocal);
    drafts->setPName(ns::String(u"Drafts"));
    drafts->setPPath(ns::String(u"Work/Drafts"));
    // Reads back the paths of the hierarchy the library remembers, outermost folder first. A
    // folder without a path would show up as an empty string.
    auto stack = [] {
        std::vector<std::string> out;
        for (const auto& each : DXDockra::sharedKit()->pLastOpenedFolderHierarchy()) out.push_back(each->pPath().value_or(u"").UTF8String());
        return out;
    };
    // Builds the screen without presenting it, since the second folder has to be pushed onto the
    // stack that show has already made.
    auto screenOf = [](const DXFolderPtr& folder) {
        return DXFolderViewController::initWithFolder_andStoryboard(folder, DXBrowserInterfaces::mainStoryboard());
    };
    // The title's activity indicator stops once the listing is in, which makes it the sign that a
    // screen has opened.
    auto opened = [](const std::shared_ptr<DXFolderViewController>& screen) {
        return !screen->pTitleView()->pActivityIndicator()->isAnimating();
    };
    show(work);
    EXPECT_EQ(stack(), std::vector<std::string>{"Work"});
    navigation_->pushViewController_animated(std::make_shared<ui::ViewController>(), false);  // e.g. the recents
    auto second = screenOf(drafts);
    navigation_->pushViewController_animated(second, false);
    runUntilIdle();
    // Waits for the condition, with a limit, so a listing that never ends fails here and not as a
    // puzzling difference in the stack below.
    ASSERT_TRUE(runUntil([&] { return opened(second); }, 10.0));
    // The plain view controller between the two folder screens leaves no entry, not even an empty
    // one.
    EXPECT_EQ(stack(), (std::vector<std::string>{"Work", "Work/Drafts"}));
}

TEST_F(DXFolderViewControllerTests, RowsShowDetailsChecksStarsAndDisclosure) {
    auto sized = scriptedFile("sized.txt");
    // 1536 * 1024 is 1,572,864 bytes, which is 1.5 times 1024 * 1024. Units of a thousand would
    // give about 1.6 instead.
    sized->setPSizeInBytes(1536 * 1024);
    sized->setPModificationDate(ns::Date::dateWithTimeIntervalSince1970(0));
    auto unsized = scriptedFile("unsized.txt");
    // The same date as the sized file, so both rows share their date text and the test needn't
    // know its format.
    unsized->setPModificationDate(ns::Date::dateWithTimeIntervalSince1970(0));
    auto favourite = scriptedFile("starred.txt");
    auto folder = scriptedSubfolder("Folder");
    auto screen = show(scriptedFolder());
    // The star and the check are set in the library while the listing is still pending, so the
    // rows have to pick them up when they are built.
    DXDockra::sharedKit()->addFavouriteItem(ns::Id(favourite));
    DXDockra::sharedKit()->selectFile(sized);
    complete({ns::Id(sized), ns::Id(unsized), ns::Id(favourite), ns::Id(folder)});
    // Fixes the row numbers used below: 0 the folder, 1 the sized file, 2 the favourite, 3 the
    // file without a size.
    ASSERT_EQ(titles(*screen), (std::vector<std::string>{"Folder", "sized.txt", "starred.txt", "unsized.txt"}));

    // Fetches the row anew on each call, so a later check sees the cell as it is after an update.
    auto cellAt = [&](ns::Integer i) { return std::dynamic_pointer_cast<DXFolderViewControllerCell>(row(*screen, i)); };
    const std::string sizedDetail = cellAt(1)->detailTextLabel()->text()->UTF8String();
    const std::string unsizedDetail = cellAt(3)->detailTextLabel()->text()->UTF8String();
    // The sized row is the shared date text, then the size, then two spaces and a check mark for
    // the selected file.
    EXPECT_EQ(sizedDetail, unsizedDetail + " - 1.5 MB  \u2713");
    // Without a size the separator is left out as well, so no dangling dash remains.
    EXPECT_EQ(unsizedDetail.find(" - "), std::string::npos);
    EXPECT_FALSE(cellAt(1)->detailTextLabel()->isEnabled());
    EXPECT_EQ(cellAt(1)->imageName(), ns::String(u"FM_document"));
    EXPECT_EQ(cellAt(0)->imageName(), ns::String(u"FM_folder"));

    // No accessory for a plain file; a favourite file shows its star; a folder its disclosure image.
    EXPECT_EQ(cellAt(1)->accessoryView(), nullptr);
    // The cell keeps its own accessory object and installs it as the table's accessory view when
    // there is something to show, hence the comparison of the two.
    auto star = cellAt(2)->pAccessoryView();
    EXPECT_EQ(cellAt(2)->accessoryView(), star);
    EXPECT_FALSE(star->pFavouriteButton()->isHidden());
    EXPECT_TRUE(star->pFavouriteButton()->isSelected());
    EXPECT_TRUE(star->pDisclosureIndicatorImageView()->isHidden());
    auto disclosure = cellAt(0)->pAccessoryView();
    EXPECT_EQ(cellAt(0)->accessoryView(), disclosure);
    EXPECT_TRUE(disclosure->pFavouriteButton()->isHidden());
    EXPECT_FALSE(disclosure->pDisclosureIndicatorImageView()->isHidden());
    // The disclosure image takes no touches of its own.
    EXPECT_FALSE(disclosure->isUserInteractionEnabled());

    // Unselecting takes the mark away and keeps the chosen row highlighted.
    ASSERT_TRUE(driver().tapRow(screen->pTableView(), {0, 1}));
    // The library's selection and the table's highlighted row are separate things. This call
    // changes the first, and the pending row update must leave the second alone.
    DXDockra::sharedKit()->unselectFile(sized);
    runUntilIdle();
    EXPECT_EQ(cellAt(1)->detailTextLabel()->text()->UTF8String(), unsizedDetail + " - 1.5 MB");
    EXPECT_EQ(screen->pTableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
}

TEST_F(DXFolderViewControllerTests, ThreeTapsCycleTheNameHeadMiddleTailAndEachPostsTheFile) {
    write("a-rather-long-name-of-a-file.txt", "x");
    auto screen = show(localRoot());
    // Drops the notification of the opening, so the count of three below stands for the three
    // taps.
    posted_->clear();
    std::vector<ui::LineBreakMode> modes;
    for (int tap = 0; tap < 3; ++tap) {
        ASSERT_TRUE(driver().tapRow(screen->pTableView(), {0, 0}));
        // Read after each tap, because a tap on the row that is already chosen has to advance the
        // mode too.
        modes.push_back(row(*screen, 0)->textLabel()->lineBreakMode());
    }
    EXPECT_EQ(modes, (std::vector<ui::LineBreakMode>{ui::LineBreakByTruncatingHead, ui::LineBreakByTruncatingMiddle,
                                                      ui::LineBreakByTruncatingTail}));
    // Stops the test here if the count is wrong, since the next line reads the first entry.
    ASSERT_EQ(posted_->notifications().size(), 3u);
    auto chosen = posted_->notifications()[0].userInfo().objectForKey(DXFolderViewControllerDidSelectFileNotificationKeyFile).objectAs<DXFile>();
    // Compares pointers: the notification carries the very object the screen holds as its selected
    // file.
    EXPECT_EQ(chosen, screen->pSelectedFile());
    EXPECT_EQ(chosen->pName(), ns::String(u"a-rather-long-name-of-a-file.txt"));
    // A reload keeps the stored mode.
    ASSERT_TRUE(driver().tapRow(screen->pTableView(), {0, 0}));
    // The fourth tap wrapped from tail back to head. The reload sets the rows up again, so the
    // mode has to come from stored state and not from the old cell.
    screen->pTableView()->reloadData();
    EXPECT_EQ(row(*screen, 0)->textLabel()->lineBreakMode(), ui::LineBreakByTruncatingHead);
}

TEST_F(DXFolderViewControllerTests, AFolderTapPushesItsOwnScreen) {
    makeFolder("Notes");
    write("Notes/a.txt", "x");
    auto screen = show(localRoot());
    ASSERT_TRUE(driver().tapRow(screen->pTableView(), {0, 0}));
    advanceBy(1);
    // The cast gives null when the top controller is no folder screen, and the assertion below
    // stops before it is used.
    auto top = std::dynamic_pointer_cast<DXFolderViewController>(navigation_->topViewController());
    ASSERT_TRUE(top);
    // The tapped folder gets a new screen, and the first one stays below it for going back.
    EXPECT_NE(top, screen);
    EXPECT_EQ(top->pFolder()->pName(), ns::String(u"Notes"));
    EXPECT_EQ(titles(*top), std::vector<std::string>{"a.txt"});
    // The pushed screen is handed the same context object as the one it came from.
    EXPECT_EQ(top->pManagedObjectContext(), screen->pManagedObjectContext());
}

TEST_F(DXFolderViewControllerTests, ListingFailuresGoHomeTellOfAMissingFolderOrShowTheError) {
    struct Case {
        const char* name;
        ns::Integer code;
        // Copied into pGoHomeOnListingError, which decides whether an ordinary failure shows an
        // alert or leaves the folder.
        bool goHome;
        std::vector<std::string> posted;
        bool alert;
    };
    // A cancelled login goes home even without the flag and shows no alert. A missing folder is
    // announced in both settings, and the flag merely swaps the alert for going home. Other errors
    // follow the flag alone.
    const std::vector<Case> cases = {
        {"login cancelled", DXErrorCodeAuthorizationCancelled, false, {"DXFolderViewControllerDidPressHomeButtonNotification"}, false},
        {"missing", DXErrorCodeFolderDoesNotExist, false, {"DXFolderDoesNotExistNotification"}, true},
        {"missing, going home", DXErrorCodeFolderDoesNotExist, true,
         {"DXFolderDoesNotExistNotification", "DXFolderViewControllerDidPressHomeButtonNotification"}, false},
        {"other", DXErrorCodeUnknown, false, {}, true},
        {"other, going home", DXErrorCodeUnknown, true, {"DXFolderViewControllerDidPressHomeButtonNotification"}, false},
    };
    for (const auto& c : cases) {
        // Built by hand rather than with show, because the flag must be set before the screen
        // appears and requests its listing.
        auto screen = DXFolderViewController::initWithFolder_andStoryboard(scriptedFolder(), DXBrowserInterfaces::mainStoryboard());
        screen->setPGoHomeOnListingError(c.goHome);
        navigation_ = ui::NavigationController::initWithRootViewController(screen);
        showRoot(navigation_);
        runUntilIdle();
        EXPECT_EQ(screen->navigationItem()->rightBarButtonItems(), std::vector<ui::BarButtonItemPtr>{screen->pCancelButtonItem()})
            << c.name << ": only Cancel while listing";
        // Drops the opening notification, so the comparison covers just what the failure causes.
        posted_->clear();
        complete({}, NSError_Additions::dockraErrorWithCode_andMessage(c.code, u"failed"));
        EXPECT_EQ(postedNames(), c.posted) << c.name;
        // alertLine gives title, message and buttons parted by bars, and an empty string when no
        // alert is up.
        EXPECT_EQ(alertLine(), c.alert ? "Error|The folder could not be listed.|OK,Error Details" : "") << c.name;
        if (c.alert) {
            // With the alert up the listing is over, so the normal right buttons are back.
            EXPECT_EQ(screen->navigationItem()->rightBarButtonItems(), screen->pRightBarButtonItems()) << c.name;
            // Closes the alert so that it can't be taken for the next case's.
            answerAlert(0);
        }
        EXPECT_TRUE(screen->pChildren().empty());
        // A failed listing still counts as requested.
        EXPECT_TRUE(screen->pDidRequestFolderChildren());
    }
}

TEST_F(DXFolderViewControllerTests, EditAppearsOnlyOnceTheListingCompleted) {
    auto screen = show(scriptedFolder());
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->pHomeButtonItem());
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems(), std::vector<ui::BarButtonItemPtr>{screen->pCancelButtonItem()});
    // A successful listing without items. Edit depends on the listing having ended, not on there
    // being children.
    complete({});
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems(),
              (std::vector<ui::BarButtonItemPtr>{screen->pCancelButtonItem(), screen->pEditButtonItem()}));
    EXPECT_TRUE(titles(*screen).empty());
    EXPECT_EQ(screen->pTableView()->headerViewForSection(0), screen->pTitleView());
    EXPECT_EQ(screen->pTableView()->heightForHeaderInSection(0), 50);
    ASSERT_TRUE(driver().tapBarButtonItem(screen->pCancelButtonItem()));
    ASSERT_TRUE(driver().tapBarButtonItem(screen->pHomeButtonItem()));
    // Cancel and Home each post one notification here, in the order of the taps.
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"DXFolderViewControllerDidOpen", "DXFolderViewControllerDidCancelNotification",
                                                       "DXFolderViewControllerDidPressHomeButtonNotification"}));
}

TEST_F(DXFolderViewControllerTests, MovesAndCopiesUpdateTheSourceAndTheDestinationScreens) {
    auto source = show(scriptedFolder("/A"));
    auto moved = scriptedFile("m.txt");
    auto kept = scriptedFile("k.txt");
    complete({ns::Id(moved), ns::Id(kept)});
    // Keeps the first navigation controller alive, since the second show puts another one into
    // navigation_.
    auto sourceNavigation = navigation_;
    auto destination = show(scriptedFolder("/B"));
    auto same = scriptedFile("k.txt");
    complete({ns::Id(same)});

    // A separate object under the same name, as the file in the new folder is not the one that
    // left the old folder.
    auto arrived = scriptedFile("m.txt");
    ns::Dictionary info;
    info.setObject_forKey(ns::Id(moved), DXDidMoveFileNotificationKeyOldFile);
    info.setObject_forKey(ns::Id(arrived), DXDidMoveFileNotificationKeyNewFile);
    info.setObject_forKey(ns::Id(scriptedFolder("/B")), DXDidMoveFileNotificationKeyFolder);
    // Posted without a sender: the screens find out from the user info whether they are concerned.
    // The old file leaves /A and the new one enters /B in sorted position.
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXDidMoveFileNotification, ns::Id(), info);
    EXPECT_EQ(titles(*source), std::vector<std::string>{"k.txt"});
    EXPECT_EQ(titles(*destination), (std::vector<std::string>{"k.txt", "m.txt"}));
    // The arrival is a row insertion and not a reload of the table.
    EXPECT_EQ(destination->pTableView()->updates().back().kind, ui::TableView::Update::Kind::Insert);

    // A copy under the name of a listed file replaces that row.
    auto copy = scriptedFile("k.txt");
    ns::Dictionary copied;
    copied.setObject_forKey(ns::Id(kept), DXDidCopyFileNotificationKeyOldFile);
    copied.setObject_forKey(ns::Id(copy), DXDidCopyFileNotificationKeyNewFile);
    copied.setObject_forKey(ns::Id(scriptedFolder("/B")), DXDidCopyFileNotificationKeyFolder);
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXDidCopyFileNotification, ns::Id(), copied);
    EXPECT_EQ(titles(*destination), (std::vector<std::string>{"k.txt", "m.txt"}));
    // Names alone couldn't show the replacement, so this compares the object itself.
    EXPECT_EQ(destination->pChildren()[0].object(), copy);
    EXPECT_EQ(destination->pTableView()->updates().back().kind, ui::TableView::Update::Kind::ReloadRow);
    EXPECT_EQ(titles(*source), std::vector<std::string>{"k.txt"}) << "another folder's copy changes nothing here";
    // Neither table saw a row update that disagreed with its row count.
    EXPECT_EQ(source->pTableView()->inconsistencyCount() + destination->pTableView()->inconsistencyCount(), 0);
}

TEST_F(DXFolderViewControllerTests, TheSelectionBarFollowsTheSelectionAndTheOrientation) {
    write("a.txt", "x");
    auto screen = show(localRoot());
    EXPECT_TRUE(screen->pSelectionView()->isHidden());
    EXPECT_EQ(screen->pTableViewBottomMargin()->constant(), 0);
    // The library selects file objects, so the child is taken from the screen's own listing.
    auto file = childNamed(*screen, "a.txt").objectAs<DXFile>();
    DXDockra::sharedKit()->selectFile(file);
    runUntilIdle();
    EXPECT_FALSE(screen->pSelectionView()->isHidden());
    EXPECT_EQ(screen->pSelectionViewHeight()->constant(), 44);
    // The table's margin equals the bar's height, which keeps the bar from covering the last rows.
    EXPECT_EQ(screen->pTableViewBottomMargin()->constant(), 44);
    EXPECT_EQ(screen->pSelectedFilesLabel()->text(), ns::String(u"1 selected"));
    EXPECT_EQ(screen->pClearSelectionButton()->accessibilityLabel(), ns::String(u"Clear Selection"));

    driver().rotate(ui::InterfaceOrientation::LandscapeLeft);
    // Lets the rotation finish before the heights are read.
    advanceBy(1);
    EXPECT_EQ(screen->pSelectionViewHeight()->constant(), 32);
    EXPECT_EQ(screen->pTableViewBottomMargin()->constant(), 32);

    // The button empties the library's selection, and the bar then hides because of that change.
    // The margin returns to 0 although the device is still in landscape.
    ASSERT_TRUE(driver().tap(screen->pClearSelectionButton())) << driver().dumpHierarchy();
    runUntilIdle();
    EXPECT_TRUE(DXDockra::sharedKit()->pSelectedFiles().empty());
    EXPECT_TRUE(screen->pSelectionView()->isHidden());
    EXPECT_EQ(screen->pTableViewBottomMargin()->constant(), 0);
}

TEST_F(DXFolderViewControllerTests, HostileNamesAreShownDefusedAndKeptForOperations) {
    // U+202E turns the direction of the text after it, so the raw name would be drawn as
    // invoiceexe.txt and hide the real extension.
    const ns::String overridden(u"invoice\u202Etxt.exe");
    const ns::String controlled(u"line\nbreak\u0007");
    auto a = scriptedFile("x");
    a->setPName(overridden);
    auto b = scriptedFile("y");
    b->setPName(controlled);
    auto screen = show(scriptedFolder());
    complete({ns::Id(a), ns::Id(b)});
    const auto shown = titles(*screen);
    // The direction mark is removed, while the line break and the bell character each become
    // U+FFFD, written here as EF BF BD. The literal is split before "break" because the letter b
    // would otherwise be read as part of the hex escape.
    EXPECT_EQ(shown, (std::vector<std::string>{"invoicetxt.exe", "line\xEF\xBF\xBD" "break\xEF\xBF\xBD"}));
    ASSERT_TRUE(driver().tapRow(screen->pTableView(), {0, 0}));
    // The display text is for the row alone. The chosen file keeps its raw name, so operations
    // still reach the real file.
    EXPECT_EQ(screen->pSelectedFile()->pName(), overridden);
}

TEST_F(DXFolderViewControllerTests, TenThousandChildrenListWithoutMakingTenThousandCells) {
    ns::Array items;
    // Added from highest to lowest, so the listing has to reorder all of them.
    for (int i = 9999; i >= 0; --i) items.push_back(ns::Id(scriptedFile(ns::stringWithFormat("item %d", i).UTF8String().c_str())));
    auto screen = show(scriptedFolder());
    complete(items);
    auto table = screen->pTableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 10000);
    // Counting the rows has created no cells yet.
    EXPECT_TRUE(table->indexPathsForVisibleRows().empty());
    EXPECT_EQ(row(*screen, 0)->textLabel()->text(), ns::String(u"item 0"));
    EXPECT_EQ(row(*screen, 9999)->textLabel()->text(), ns::String(u"item 9999"));
    // Plain text order would put "item 10" in row 2, right after "item 1".
    EXPECT_EQ(row(*screen, 10)->textLabel()->text(), ns::String(u"item 10"));
    // Just the three rows asked for above have cells.
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 3u);
}

}  // namespace
}  // namespace browser_testing
