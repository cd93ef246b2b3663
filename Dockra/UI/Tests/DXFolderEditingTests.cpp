// The folder browser's edit mode: rename, new folder, delete, favourites and
// where folders can be made, on the local storage and a scripted one.
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/UI/DXBrowserInterfaces.hpp"
#include "Dockra/UI/DXFolderViewControllerCell.hpp"
#include "Dockra/UI/Tests/BrowserTest.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/AlertView.hpp"
#include "Platform/UI/NavigationItem.hpp"

namespace browser_testing {
namespace {

// Drives a shown folder screen through its edit mode with taps and alert answers, then checks the
// row titles, the alert text, the posted notifications and the storage. Tests on the local root
// write real files first and look at the disk afterwards, while scripted ones hold each request
// until complete() answers it. A test shows the screen, lets its listing arrive and enters edit
// mode. Where notifications matter, it clears posted_ just before the action, so that earlier ones
// are not counted. Prompts act only after a pause, so the clock has to be advanced before the
// outcome can be read.
class DXFolderEditingTests : public BrowserTest {
protected:
    // Takes a path relative to the documents folder and is true for files and folders alike, so it
    // cannot tell which kind is there.
    static bool exists(const char* relative) { return ns::FileManager::defaultManager().fileExistsAtPath(documents(relative)); }

    // Taps the row in edit mode and answers the rename prompt; then the 0.5 s pause.
    void rename(DXFolderViewController& screen, const char* from, const char* typed) {
        // The row is looked up by title on each call because an earlier rename may have moved it;
        // a missing title gives -1.
        const ns::Integer index = rowNamed(screen, from);
        // A fatal assertion leaves only this helper. The calling test goes on, so its own
        // expectations then fail too.
        ASSERT_GE(index, 0) << from;
        ASSERT_TRUE(driver().tapRow(screen.pTableView(), {0, index}));
        answerPrompt(typed);
        advanceBy(DXFolderViewController::cPromptDelay);
        runUntilIdle();
    }
    std::string initialRenameText(DXFolderViewController& screen, const char* name) {
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(driver().tapRow(screen.pTableView(), {0, rowNamed(screen, name)}));
        // The text has to be read before the answer below closes the prompt.
        std::string text = promptText();
        answerAlert(0);
        return text;
    }
    std::vector<ns::UInteger> favouriteIndexes() {
        std::vector<ns::UInteger> indexes;
        // A favourite without an index is listed as 999, which makes the comparison fail visibly
        // instead of reading an empty optional.
        for (auto& favourite : DXDockra::sharedKit()->fetchFavouriteItems()) indexes.push_back(favourite->pIndex().value_or(999));
        // Sorted so that the order in which the favourites are fetched does not matter.
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    // Sends the touch straight to the star button of the row's editing accessory. The title must
    // be listed and its row must be a DXFolderViewControllerCell. Tapping a second time takes the
    // favourite away again.
    void tapStar(DXFolderViewController& screen, const char* name) {
        auto cell = std::dynamic_pointer_cast<DXFolderViewControllerCell>(row(screen, rowNamed(screen, name)));
        cell->pEditingAccessoryView()->pFavouriteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
};

TEST_F(DXFolderEditingTests, RenamingAFileKeepsItsExtension) {
    struct Case {
        const char* file;
        const char* typed;
        const char* result;
    };
    // The typed text gets the old extension unless it already ends in it, compared with case:
    // "summary.TXT" does not end in ".txt" and becomes "summary.TXT.txt". Only the last part
    // counts as the extension, so "archive.tar.gz" passes on just ".gz". A name without an
    // extension is taken as typed.
    const std::vector<Case> cases = {
        {"report.txt", "summary", "summary.txt"},
        {"report.txt", "summary.txt", "summary.txt"},
        {"report.txt", "summary.TXT", "summary.TXT.txt"},
        {"notes", "plans", "plans"},
        {"archive.tar.gz", "backup", "backup.gz"},
    };
    for (const auto& c : cases) {
        write(c.file, "x");
        auto screen = show(localRoot());
        edit(*screen);
        rename(*screen, c.file, c.typed);
        EXPECT_EQ(titles(*screen), std::vector<std::string>{c.result}) << c.file << " + " << c.typed;
        EXPECT_TRUE(exists(c.result)) << c.result;
        // The renamed file is removed so that the next case lists a single title. The first two
        // cases also end in the same name, which would otherwise be taken.
        ns::FileManager::defaultManager().removeItemAtPath_error(documents(c.result), nullptr);
    }
    // The prompt offers the name without its extension; a note of the note service keeps its whole name.
    write("report.txt", "x");
    auto screen = show(localRoot());
    edit(*screen);
    EXPECT_EQ(initialRenameText(*screen, "report.txt"), "report");
    auto note = scriptedFile("Minutes.txt", DXStorageTypeEvernote);
    // The screen shows the local root, yet the note's rule applies: the choice follows the file
    // passed in, not the folder on screen. "Agenda" therefore gets no ".txt".
    EXPECT_EQ(screen->finalNameForRenamingFile_toNewName(note, u"Agenda"), ns::String(u"Agenda"));
}

TEST_F(DXFolderEditingTests, ARenamedFileMovesToItsSortedPlaceAndTheOldNameIsPosted) {
    for (const char* name : {"b.txt", "c.txt", "d.txt"}) write(name, "x");
    auto screen = show(localRoot());
    edit(*screen);
    posted_->clear();
    // Drops the updates recorded while the listing loaded, leaving those of the rename.
    screen->pTableView()->clearUpdates();
    rename(*screen, "b.txt", "z");
    EXPECT_EQ(titles(*screen), (std::vector<std::string>{"c.txt", "d.txt", "z.txt"}));
    const auto& updates = screen->pTableView()->updates();
    // Guards the size() - 2 below, which would wrap around on an unsigned count with fewer than
    // two updates.
    ASSERT_GE(updates.size(), 2u);
    EXPECT_EQ(updates[updates.size() - 2].kind, ui::TableView::Update::Kind::Move);
    EXPECT_EQ(updates[updates.size() - 2].indexPath, (ui::IndexPath{0, 0}));
    // The target row is counted with the moved row already taken out: without b.txt the rows are
    // c.txt and d.txt, so z.txt lands at 2. The scroll comes after the move, as it has to aim at
    // the new place.
    EXPECT_EQ(updates[updates.size() - 2].to, (ui::IndexPath{0, 2}));
    EXPECT_EQ(updates.back().kind, ui::TableView::Update::Kind::Scroll);
    ASSERT_EQ(posted_->names(), std::vector<std::string>{"DXDidRenameFileNotification"});
    const auto& info = posted_->notifications()[0].userInfo();
    // The old file must still carry the name it had before the rename, so listeners can find what
    // they stored under it.
    EXPECT_EQ(info.objectForKey(DXDidRenameFileNotificationKeyOldFile).objectAs<DXFile>()->pName(), ns::String(u"b.txt"));
    // The new file is the same object that the screen now lists, not merely one with an equal
    // name.
    EXPECT_EQ(info.objectForKey(DXDidRenameFileNotificationKeyNewFile).object(), screen->pChildren()[2].object());
    EXPECT_EQ(screen->pTableView()->inconsistencyCount(), 0);
    // The busy alert goes away with a transition, so it is gone only once that time has passed.
    advanceBy(ui::cAlertTransitionDuration);
    EXPECT_EQ(alertLine(), "") << "the busy alert is gone";
}

TEST_F(DXFolderEditingTests, AFolderKeepsItsPlaceAfterARename) {
    makeFolder("Alpha");
    makeFolder("Beta");
    auto screen = show(localRoot());
    edit(*screen);
    posted_->clear();
    rename(*screen, "Alpha", "Zulu");
    // Unlike a file, the folder is not sorted again: "Zulu" stays in row 0 ahead of "Beta".
    EXPECT_EQ(titles(*screen), (std::vector<std::string>{"Zulu", "Beta"}));
    EXPECT_TRUE(exists("Zulu"));
    EXPECT_EQ(posted_->names(), std::vector<std::string>{"DXDidRenameFolderNotification"});
}

TEST_F(DXFolderEditingTests, ATakenNameOfEitherKindShowsTheExistsAlertAndThePromptAgain) {
    write("report.txt", "x");
    write("notes", "x");
    makeFolder("Archive");
    auto screen = show(localRoot());
    edit(*screen);
    struct Case {
        const char* item;
        const char* typed;
        const char* alert;
    };
    // The alert names the kind of the item that already holds the name, not of the one being
    // renamed. In the first case "report" gets its extension back first, becomes "report.txt" and
    // so meets the file itself.
    const std::vector<Case> cases = {
        {"report.txt", "report", "|A file named “report.txt” already exists.|OK"},   // its own name
        {"Archive", "Archive", "|A folder named “Archive” already exists.|OK"},       // its own name
        {"notes", "Archive", "|A folder named “Archive” already exists.|OK"},        // a file onto a folder
        {"Archive", "notes", "|A file named “notes” already exists.|OK"},            // a folder onto a file
    };
    for (const auto& c : cases) {
        rename(*screen, c.item, c.typed);
        EXPECT_EQ(alertLine(), c.alert) << c.item << " -> " << c.typed;
        answerAlert(0);
        // Two buttons tell the returned prompt from the exists alert, which has only OK.
        EXPECT_EQ(driver().topAlert()->buttonTitles.size(), 2u) << "the rename prompt comes again";
        // Closes the prompt so that the next case starts without an alert.
        answerAlert(0);
    }
    EXPECT_TRUE(exists("notes") && exists("Archive") && exists("report.txt"));
    EXPECT_EQ(titles(*screen), (std::vector<std::string>{"Archive", "notes", "report.txt"}));
}

TEST_F(DXFolderEditingTests, NewFolderProposesAFreeNumberedNameAndRefusesTakenNames) {
    makeFolder("New Folder");
    makeFolder("New Folder 1");
    makeFolder("New Folder 3");
    write("New Folder 2", "a file does not count");
    auto screen = show(localRoot());
    // The lowest free number is proposed: the plain name, 1 and 3 are folders, which leaves 2. The
    // file of that name is ignored here, though it is refused once the name is entered.
    EXPECT_EQ(screen->nameForCreatingNewFolder(), ns::String(u"New Folder 2"));
    edit(*screen);
    ASSERT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->pNewFolderButtonItem());

    // The file's name is refused too; the flow starts again with a fresh proposal.
    ASSERT_TRUE(driver().tapBarButtonItem(screen->pNewFolderButtonItem()));
    EXPECT_EQ(alertLine(), "New Folder|Enter a name for the folder.|Cancel,Create");
    EXPECT_EQ(promptText(), "New Folder 2");
    answerPrompt("New Folder 2");
    advanceBy(DXFolderViewController::cPromptDelay);
    EXPECT_EQ(alertLine(), "|A file named “New Folder 2” already exists.|OK");
    answerAlert(0);
    // The proposal is worked out anew but comes to the same name, because the file still does not
    // count.
    EXPECT_EQ(promptText(), "New Folder 2");
    answerPrompt("Fresh");
    advanceBy(DXFolderViewController::cPromptDelay);
    runUntilIdle();
    EXPECT_TRUE(exists("Fresh"));
    // The folder is on disk before its row is shown, so code that looks for the row must wait for
    // cNewRowDelay as well.
    EXPECT_EQ(rowNamed(*screen, "Fresh"), -1) << "the row comes after a pause";
    advanceBy(DXFolderViewController::cNewRowDelay);
    EXPECT_GE(rowNamed(*screen, "Fresh"), 0);
    EXPECT_EQ(screen->pTableView()->updates().back().kind, ui::TableView::Update::Kind::Scroll);
}

TEST_F(DXFolderEditingTests, WithEveryNumberTakenTheProposalIsThePlainText) {
    ns::Array folders{ns::Id(scriptedSubfolder("New Folder"))};
    // Numbers 1 to 1023 are taken along with the plain name. The search stops there: 1024 is not
    // proposed, and the plain text comes back although a folder already has it. Scripted folders
    // spare the disk over a thousand real ones.
    for (int i = 1; i <= 1023; ++i) folders.push_back(ns::Id(scriptedSubfolder(ns::stringWithFormat("New Folder %d", i).UTF8String().c_str())));
    auto screen = show(scriptedFolder());
    complete(folders);
    EXPECT_EQ(screen->nameForCreatingNewFolder(), ns::String(u"New Folder"));
}

TEST_F(DXFolderEditingTests, CancellingTheBusyAlertOfADeleteChangesNothing) {
    auto file = scriptedFile("a.txt");
    auto screen = show(scriptedFolder());
    complete({ns::Id(file)});
    edit(*screen);
    posted_->clear();
    ASSERT_TRUE(driver().deleteRow(screen->pTableView(), {0, 0}));
    runUntilIdle();
    EXPECT_EQ(alertLine(), "Deleting File|a.txt|Cancel");
    // The delete request is left unanswered, which keeps the busy alert up, and is held here so
    // that its cancel count can be read after the alert is answered.
    auto request = lastRequest();
    EXPECT_EQ(request->call.operation, ns::String(u"delete"));
    answerAlert(0);
    EXPECT_EQ(request->cancels, 1);
    EXPECT_EQ(titles(*screen), std::vector<std::string>{"a.txt"});
    // The screen must let go of the progress alert on cancel, and the row stays because nothing
    // was confirmed as deleted.
    EXPECT_EQ(screen->pProgressAlertView(), nullptr);
    EXPECT_TRUE(posted_->empty());
}

TEST_F(DXFolderEditingTests, FailuresShowTheirOperationsAlerts) {
    struct Case {
        const char* name;
        ns::Integer code;
        bool folderCreation;
        const char* alert;
    };
    // The same not-supported code reads differently by operation. A delete gets its own sentence
    // and no details button, while creating a folder falls back to the general creation text with
    // Error Details.
    const std::vector<Case> cases = {
        {"delete not supported", DXErrorCodeOperationNotSupported, false, "Error|This storage cannot do that.|OK"},
        {"delete failed", DXErrorCodeUnknown, false, "Error|The file could not be deleted.|OK,Error Details"},
        {"creation not supported", DXErrorCodeOperationNotSupported, true,
         "Error|The folder could not be created.|OK,Error Details"},
    };
    for (const auto& c : cases) {
        auto screen = show(scriptedFolder());
        complete({ns::Id(scriptedFile("a.txt"))});
        edit(*screen);
        if (c.folderCreation) {
            ASSERT_TRUE(driver().tapBarButtonItem(screen->pNewFolderButtonItem()));
            answerPrompt("Docs");
            // The creation request goes out only after the prompt's pause, so complete() below
            // would have nothing to answer without this step.
            advanceBy(DXFolderViewController::cPromptDelay);
        } else {
            ASSERT_TRUE(driver().deleteRow(screen->pTableView(), {0, 0}));
        }
        runUntilIdle();
        complete({}, NSError_Additions::dockraErrorWithCode_andMessage(c.code, u"refused"));
        EXPECT_EQ(alertLine(), c.alert) << c.name;
        answerAlert(0);
        // A refused operation leaves the list as it was, with neither a row removed nor "Docs"
        // added.
        EXPECT_EQ(titles(*screen), std::vector<std::string>{"a.txt"}) << c.name;
    }
}

TEST_F(DXFolderEditingTests, DeletingRemovesTheRowAndPostsTheItem) {
    write("a.txt", "x");
    makeFolder("Old");
    auto screen = show(localRoot());
    edit(*screen);
    posted_->clear();
    ASSERT_TRUE(driver().deleteRow(screen->pTableView(), {0, rowNamed(*screen, "a.txt")}));
    runUntilIdle();
    // Looked up again, since the first delete may have shifted the rows.
    ASSERT_TRUE(driver().deleteRow(screen->pTableView(), {0, rowNamed(*screen, "Old")}));
    runUntilIdle();
    EXPECT_TRUE(titles(*screen).empty());
    EXPECT_FALSE(exists("a.txt") || exists("Old"));
    EXPECT_EQ(posted_->names(), (std::vector<std::string>{"DXDidDeleteFileNotification", "DXDidDeleteFolderNotification"}));
    EXPECT_EQ(screen->pTableView()->inconsistencyCount(), 0);
}

TEST_F(DXFolderEditingTests, FavouriteIndexesAreNeverRenumbered) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) write(name, "x");
    auto screen = show(localRoot());
    edit(*screen);
    tapStar(*screen, "a.txt");
    EXPECT_EQ(favouriteIndexes(), std::vector<ns::UInteger>{0});
    tapStar(*screen, "b.txt");
    tapStar(*screen, "c.txt");
    tapStar(*screen, "b.txt");
    // The stars gave a, b and c the indexes 0, 1 and 2. Taking b away leaves a gap and c keeps its
    // 2.
    EXPECT_EQ(favouriteIndexes(), (std::vector<ns::UInteger>{0, 2}));
    tapStar(*screen, "d.txt");
    // The next index is one above the highest in use, 2 + 1 = 3. Counting the two favourites would
    // give 2 and clash with c.txt, and the gap at 1 is not filled.
    EXPECT_EQ(favouriteIndexes(), (std::vector<ns::UInteger>{0, 2, 3}));

    // The star shows outside edit mode for a favourite file only.
    ASSERT_TRUE(driver().tapBarButtonItem(screen->pDoneButtonItem()));
    auto cell = row(*screen, rowNamed(*screen, "a.txt"));
    EXPECT_NE(cell->accessoryView(), nullptr);
    // b.txt was starred and then unstarred, so it must show no star.
    EXPECT_EQ(row(*screen, rowNamed(*screen, "b.txt"))->accessoryView(), nullptr);
}

TEST_F(DXFolderEditingTests, EditModeUnchoosesTheFileAndOffersAddWhereFoldersCanBeMade) {
    write("a.txt", "x");
    auto screen = show(localRoot());
    ASSERT_TRUE(driver().tapRow(screen->pTableView(), {0, 0}));
    // A chosen file's title is cut at the head, and losing the choice brings back the cut at the
    // tail; the line break mode thus shows the state of the row.
    EXPECT_EQ(row(*screen, 0)->textLabel()->lineBreakMode(), ui::LineBreakByTruncatingHead);
    posted_->clear();
    edit(*screen);
    EXPECT_EQ(posted_->names(), std::vector<std::string>{"DXFolderViewControllerDidUnselectFileNotification"});
    EXPECT_EQ(screen->pSelectedFile(), nullptr);
    EXPECT_EQ(row(*screen, 0)->textLabel()->lineBreakMode(), ui::LineBreakByTruncatingTail);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems(), std::vector<ui::BarButtonItemPtr>{screen->pDoneButtonItem()});
    EXPECT_TRUE(navigation_->isToolbarHidden());
    ASSERT_TRUE(driver().tapBarButtonItem(screen->pDoneButtonItem()));
    // Leaving edit mode does not bring the earlier choice back.
    EXPECT_EQ(screen->pSelectedFile(), nullptr);
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->pHomeButtonItem());
    EXPECT_FALSE(navigation_->isToolbarHidden());

    struct Case {
        const char* name;
        DXFolderPtr folder;
        bool add;
    };
    auto notebook = scriptedSubfolder("Notebook", DXStorageTypeEvernote);
    // Within the note service the answer depends on the level: folders can be made at its root but
    // not inside a notebook. The cloud container refuses them even at its root.
    const std::vector<Case> cases = {
        {"note service root", scriptedFolder("", DXStorageTypeEvernote), true},
        {"notebook", notebook, false},
        {"cloud container", scriptedFolder("/", DXStorageTypeICloud), false},
        {"Box", scriptedFolder("/", DXStorageTypeBox), true},
        {"local", localRoot(), true},
    };
    for (const auto& c : cases) {
        // These controllers are created but not shown, so the answer cannot depend on a loaded
        // listing.
        auto other = DXFolderViewController::initWithFolder_andStoryboard(c.folder, DXBrowserInterfaces::mainStoryboard());
        EXPECT_EQ(other->storageSupportsFoldersCreation(), c.add) << c.name;
    }
    // Restarting the library with this option turns off what the "local" case above expects, so it
    // has to come after the loop.
    startLibrary({{DXDockraOptionsKeyDisableLocalFoldersCreating, ns::Id(true)}});
    EXPECT_FALSE(DXFolderViewController::initWithFolder_andStoryboard(localRoot(), DXBrowserInterfaces::mainStoryboard())
                     ->storageSupportsFoldersCreation());
}

TEST_F(DXFolderEditingTests, NotebooksHaveNoDeleteControl) {
    auto screen = show(scriptedFolder("", DXStorageTypeEvernote));
    complete({ns::Id(scriptedSubfolder("Notebook", DXStorageTypeEvernote)), ns::Id(scriptedFile("Zeta", DXStorageTypeEvernote))});
    edit(*screen);
    // The rule goes by row, not by screen: the notebook in row 0 has no delete control, while the
    // note in row 1 keeps its own.
    EXPECT_EQ(screen->pTableView()->editingStyleForRowAtIndexPath({0, 0}), ui::TableViewCellEditingStyle::None);
    EXPECT_FALSE(screen->pTableView()->shouldIndentWhileEditingRowAtIndexPath({0, 0}));
    EXPECT_FALSE(driver().deleteRow(screen->pTableView(), {0, 0}));
    EXPECT_EQ(screen->pTableView()->editingStyleForRowAtIndexPath({0, 1}), ui::TableViewCellEditingStyle::Delete);
    // The root still offers a new folder, although the notebooks listed in it cannot be deleted.
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->pNewFolderButtonItem());
}

}  // namespace
}  // namespace browser_testing
