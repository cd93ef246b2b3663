/*
 * Runs two file movers against real files: one takes the user's items out of the Repository folder
 * into the documents folder above it, the other takes the SQLite store files the opposite way.
 * Each test lays out files, runs a mover and then checks the disk, the mover's success flag and
 * often its log. A move of user items settles the new names, so it has to run before open
 * documents, favourites and recents are re-pointed. The store tests fill databases with rows and
 * open them again at their new place, because a file that merely exists there proves nothing about
 * its contents.
 */
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Editor/Store/VLNCoreDataFilesMover.hpp"
#include "Editor/Store/VLNLocalStorageFilesMover.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Tests/EditorStoreFixture.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace {

class VLNLocalStorageFilesMoverTest : public EditorStoreTest {
protected:
    // An empty argument gives the folder itself, without a trailing slash; "Drafts/one.txt" gives
    // Repository/Drafts/one.txt under the documents folder.
    static ns::String repository(const std::string& relative = "") {
        return relative.empty() ? documents("Repository") : documents("Repository/" + relative);
    }
    // The contents are no database. That is enough here, because these tests only look at which
    // names stay behind.
    void writeStoreFiles() {
        for (const ns::String& name : VLNStoreFiles::allFileNames()) write(repository(name.UTF8String()), "store");
    }
    VLNLocalStorageFilesMover mover;
};

// Covers three naming outcomes at once. Report.txt finds both Report.txt and Report 1.txt taken
// and becomes Report 2.txt, with the number before the extension. Notes has no extension and
// becomes Notes 1. Drafts is free and keeps its name.
TEST_F(VLNLocalStorageFilesMoverTest, MovesUserItemsUnderFreeNamesAndLeavesTheStores) {
    writeStoreFiles();
    write(repository("Report.txt"), "moved report");
    write(repository("Notes"), "moved notes");
    write(repository("Drafts/one.txt"), "draft");
    write(documents("Report.txt"), "a");
    write(documents("Report 1.txt"), "b");
    write(documents("Notes"), "c");
    EXPECT_FALSE(mover.localStorageFilesMovedSuccessfuly());
    // Planning moves nothing, so the plan can be taken here and compared with the real result at
    // the end. It has three entries, not four or more: the Drafts folder counts as one item and
    // the store files are left out.
    auto planned = mover.plannedMoves();
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->size(), 3u);

    ASSERT_TRUE(mover.moveLocalStorageFiles());
    EXPECT_TRUE(mover.localStorageFilesMovedSuccessfuly());
    EXPECT_EQ(read(documents("Report 2.txt")), "moved report");
    EXPECT_EQ(read(documents("Notes 1")), "moved notes");
    EXPECT_EQ(read(documents("Drafts/one.txt")), "draft");
    EXPECT_EQ(listing(repository()), (std::vector<std::string>{"Dockra.sqlite", "Dockra.sqlite-shm", "Dockra.sqlite-wal",
                                                                "VelmoraPindle.sqlite", "VelmoraPindle.sqlite-shm",
                                                                "VelmoraPindle.sqlite-wal"}));
    ASSERT_EQ(mover.pDestinationPath().size(), 3u);
    // Each pair holds the full source path and the full destination path. Drafts was written after
    // the other two items but comes first, so the order does not follow the order of writing.
    EXPECT_EQ(mover.pDestinationPath()[0], std::pair(repository("Drafts"), documents("Drafts")));
    // The plan made before the move must match what was done, including the numbers picked for
    // taken names.
    EXPECT_EQ(planned, mover.pDestinationPath());
}

TEST_F(VLNLocalStorageFilesMoverTest, AFileIsNeverLeftInTheHiddenFolder) {
    write(repository("a.txt"), "mine");
    write(documents("a.txt"), "x");
    // Together with a.txt this takes every name up to "a 99.txt", so the first free one is "a
    // 100.txt". A search that gave up after two digits would leave the user's file behind in
    // Repository.
    for (int number = 1; number <= 99; ++number) write(documents("a " + std::to_string(number) + ".txt"), "x");
    ASSERT_TRUE(mover.moveLocalStorageFiles());
    EXPECT_EQ(read(documents("a 100.txt")), "mine");
    EXPECT_TRUE(listing(repository()).empty());
}

TEST_F(VLNLocalStorageFilesMoverTest, AnUnreadableRepositoryLeavesTheFlagUnset) {
    // With the folder gone its contents cannot be listed, and that counts as a failed move, unlike
    // a folder that is there but empty.
    files().removeItemAtPath_error(repository(), nullptr);
    EXPECT_FALSE(mover.moveLocalStorageFiles());
    EXPECT_FALSE(mover.localStorageFilesMovedSuccessfuly());
    // Only the start of the message is compared, letter by letter, so it has to follow the mover's
    // own text exactly. What comes after the colon is the error's description and is left open.
    EXPECT_TRUE(log().lines().back().starts_with("Error while listing contents fo the Repository directory: "));
}

TEST_F(VLNLocalStorageFilesMoverTest, RepointsWholePathComponentsOnly) {
    // Both items clash with names in the documents folder. The Notes folder becomes "Notes 1", and
    // "Notes 2.txt" becomes "Notes 2 1.txt": a new number is added after the whole stem, and the 2
    // already there is not counted up.
    write(repository("Notes/a.txt"), "x");
    write(repository("Notes 2.txt"), "x");
    write(documents("Notes/b.txt"), "x");
    write(documents("Notes 2.txt"), "x");
    ASSERT_TRUE(mover.moveLocalStorageFiles());
    // "Repository/Notes" is also the beginning of "Repository/Notes 2.txt" and
    // "Repository/Notesbook.txt". Replacing by plain text prefix would turn them into "Notes 1
    // 2.txt" and "Notes 1book.txt". A leading slash is accepted and does not appear in the result.
    // Repository must be the first component, and the folder itself has no new path.
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {"Repository/Notes", "Notes 1"},
        {"Repository/Notes/a.txt", "Notes 1/a.txt"},
        {"/Repository/Notes 2.txt", "Notes 2 1.txt"},
        {"Repository/Notes 2.txt", "Notes 2 1.txt"},
        {"Repository/Notesbook.txt", std::nullopt},
        {"Other/Repository/Notes", std::nullopt},
        {"Repository", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        auto moved = mover.movedPathForItemPath(ns::String(path));
        // Both sides become optional strings, so that texts are compared and not pointers, and "no
        // new path" can be compared in the same way.
        EXPECT_EQ(moved ? std::optional<std::string>(moved->UTF8String()) : std::nullopt,
                  expected ? std::optional<std::string>(*expected) : std::nullopt);
    }
}

TEST_F(VLNLocalStorageFilesMoverTest, RepointsOpenDocumentsFavouritesAndRecents) {
    write(repository("Report.txt"), "x");
    write(repository("Letters/May.txt"), "x");
    write(documents("Report.txt"), "x");
    write(documents("Report 1.txt"), "x");
    // The same path is opened from two storages. Only the local one names a file that moved; the
    // Dropbox page must keep its path.
    auto local = pageWithFile(0, localFile("Repository/Report.txt"));
    auto remote = pageWithFile(1, localFile("Repository/Report.txt", DXStorageTypeDropbox));
    // Saved before the move, so the check for pending changes further down concerns the
    // re-pointing alone.
    ASSERT_TRUE(save());
    auto kit = DXDockra::sharedKit();
    ASSERT_TRUE(kit->pCoreDataInitialized());
    auto folder = std::make_shared<DXFolder>();
    folder->setPStorageType(DXStorageTypeLocal);
    folder->setPPath(ns::String(u"Repository/Letters"));
    folder->setPName(ns::String(u"Letters"));
    // The favourite is the moved folder itself, while the recent item is a file inside it. This
    // covers both an exact match and a path below a moved item.
    kit->addFavouriteItem(ns::Id(folder));
    kit->addRecentItem(localFile("Repository/Letters/May.txt"));

    // Report 2.txt is the expected name because Report.txt and Report 1.txt are taken, and it is
    // settled by this move. The three updates therefore have to follow it.
    ASSERT_TRUE(mover.moveLocalStorageFiles());
    mover.updateOpenLocalDocumentsWithManagedObjectContext(context);
    mover.updateRecentItems();
    mover.updateFavouriteItems();

    auto moved = local->pDocument()->pRemoteDocument()->pRemoteFile();
    EXPECT_EQ(moved->pPath(), ns::String(u"Report 2.txt"));
    EXPECT_EQ(moved->pName(), ns::String(u"Report 2.txt"));
    // The readable path starts with a slash while the stored path does not, so the two have to be
    // updated separately.
    EXPECT_EQ(moved->pHumanRedablePath(), ns::String(u"/Report 2.txt"));
    EXPECT_EQ(remote->pDocument()->pRemoteDocument()->pRemoteFile()->pPath(), ns::String(u"Repository/Report.txt"));
    EXPECT_FALSE(context->hasChanges()) << "the re-pointing is saved";
    EXPECT_EQ(kit->fetchFavouriteItems().front()->pItem().objectAs<DXFolder>()->pPath(), ns::String(u"Letters"));
    EXPECT_EQ(kit->fetchRecentItems().front()->pItem().objectAs<DXFile>()->pPath(), ns::String(u"Letters/May.txt"));
    const auto lines = log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Updating open document path: Repository/Report.txt => Report 2.txt"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Updating Favourite local file path from 'Repository/Letters' to 'Letters'"),
              lines.end());
}

// Stores of a small model, made and filled by SQLite itself.
class VLNCoreDataFilesMoverTest : public EditorStoreTest {
protected:
    void SetUp() override {
        EditorStoreTest::SetUp();
        // The library keeps its own store elsewhere, so the test owns both store names.
        files().createDirectoryAtPath_withIntermediateDirectories_error(documents("Library store"), true, nullptr);
        DXDockra::initializeWithOptions({{DXDockraOptionsKeyDatabaseFilesDirectory, ns::Id(u"Library store")}});
        // Errors are dropped on purpose: a name without a file is already in the state the tests
        // need.
        for (const ns::String& name : VLNStoreFiles::allFileNames()) files().removeItemAtPath_error(documents(name.UTF8String()), nullptr);
    }
    // The mover is never handed this model, so a move has to work without knowing which entities a
    // store holds.
    static cd::ManagedObjectModelPtr rowModel() {
        return cd::ManagedObjectModel::modelWithJSON(R"({"entities":[{"name":"Row","attributes":[{"name":"text","type":"string"}]}]})");
    }
    // Opens (creating) the store at the path; the connection stays open while the result lives.
    static cd::PersistentStoreCoordinatorPtr openStore(const ns::String& path) {
        auto coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(rowModel());
        ns::ErrorPtr error;
        auto store = coordinator->addPersistentStoreWithType_configuration_URL_options_error(cd::NSSQLiteStoreType, std::nullopt, path,
                                                                                             {}, &error);
        // A failure to open is recorded here with the store's own error text, and the caller then
        // gets null in place of a coordinator.
        EXPECT_TRUE(store) << (error ? error->description().UTF8String() : "");
        return store ? coordinator : nullptr;
    }
    // When the coordinator is a temporary, as in addRow(openStore(path), "kept"), the connection
    // ends with that statement. A test that needs a live store must keep the coordinator in a
    // variable. The assertion on the save leaves only this helper, not the calling test.
    static void addRow(const cd::PersistentStoreCoordinatorPtr& coordinator, const char* text) {
        auto rows = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
        rows->setPersistentStoreCoordinator(coordinator);
        cd::EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext(u"Row", rows)->setValue_forKey(ns::Id(text), u"text");
        ns::ErrorPtr error;
        ASSERT_TRUE(rows->save(&error));
    }
    // Opening creates a missing store, so a path without a file gives an empty list, whereas a
    // file that is no database gives the marker text. Comparing with the expected rows catches
    // both.
    static std::vector<std::string> rowsAt(const ns::String& path) {
        auto coordinator = openStore(path);
        if (!coordinator) return {"<does not open>"};
        auto rows = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
        rows->setPersistentStoreCoordinator(coordinator);
        std::vector<std::string> texts;
        for (const auto& row : rows->executeFetchRequest_error(cd::FetchRequest(u"Row"), nullptr).value_or(std::vector<cd::ManagedObjectPtr>{}))
            texts.push_back(row->stringForKey(u"text").value_or(ns::String()).UTF8String());
        return texts;
    }
    static ns::String inDocuments(const char* name) { return documents(name); }
    static ns::String inRepository(const char* name) { return documents(std::string("Repository/") + name); }

    VLNCoreDataFilesMover mover;
};

TEST_F(VLNCoreDataFilesMoverTest, MovesLiveWalStoresWhole) {
    // Both coordinators are kept in variables so that the connections stay open during the move,
    // with the rows just added still depending on the write-ahead log.
    auto pages = openStore(inDocuments("VelmoraPindle.sqlite"));
    auto library = openStore(inDocuments("Dockra.sqlite"));
    addRow(pages, "page one");
    addRow(library, "recent one");
    // Guards the point of the test: without a -wal file on disk, copying the main file alone would
    // pass as well.
    ASSERT_TRUE(files().fileExistsAtPath(inDocuments("VelmoraPindle.sqlite-wal")));

    ASSERT_TRUE(mover.moveCoreDataFilesToRepositoryDirectory());
    // The old connections are closed before the moved stores are opened, so the rows read below
    // come from the files in Repository alone.
    pages.reset();
    library.reset();
    EXPECT_TRUE(mover.coreDataFilesMovedSuccessfuly());
    for (const ns::String& name : VLNStoreFiles::allFileNames()) EXPECT_FALSE(files().fileExistsAtPath(documents(name.UTF8String())));
    EXPECT_EQ(rowsAt(inRepository("VelmoraPindle.sqlite")), std::vector<std::string>{"page one"});
    EXPECT_EQ(rowsAt(inRepository("Dockra.sqlite")), std::vector<std::string>{"recent one"});
}

TEST_F(VLNCoreDataFilesMoverTest, AStoreWithOnlyItsMainFileMoves) {
    // The connection closes at the end of this statement, and SQLite then folds the log into the
    // main file. That is why the row survives the removal of the two companion files below.
    addRow(openStore(inDocuments("VelmoraPindle.sqlite")), "kept");
    for (const char* companion : {"VelmoraPindle.sqlite-wal", "VelmoraPindle.sqlite-shm"})
        files().removeItemAtPath_error(inDocuments(companion), nullptr);
    ASSERT_TRUE(mover.moveCoreDataFilesToRepositoryDirectory());
    EXPECT_EQ(rowsAt(inRepository("VelmoraPindle.sqlite")), std::vector<std::string>{"kept"});
    EXPECT_FALSE(files().fileExistsAtPath(inDocuments("VelmoraPindle.sqlite")));
}

TEST_F(VLNCoreDataFilesMoverTest, StaleFilesOfAnEarlierAttemptAreReplaced) {
    // Repository starts with a valid store of other rows, a -wal file that does not belong to it
    // and an unfinished -moving copy. All three have to give way: a foreign log left beside the
    // new main file could spoil it, and "stale" must not show up among the moved rows.
    addRow(openStore(inRepository("VelmoraPindle.sqlite")), "stale");
    write(inRepository("VelmoraPindle.sqlite-wal"), "journal of another store");
    write(inRepository("VelmoraPindle.sqlite-moving"), "half a copy");
    auto fresh = openStore(inDocuments("VelmoraPindle.sqlite"));
    addRow(fresh, "fresh");
    addRow(fresh, "fresher");
    ASSERT_TRUE(mover.moveCoreDataFilesToRepositoryDirectory());
    fresh.reset();
    EXPECT_EQ(rowsAt(inRepository("VelmoraPindle.sqlite")), (std::vector<std::string>{"fresh", "fresher"}));
    EXPECT_FALSE(files().fileExistsAtPath(inRepository("VelmoraPindle.sqlite-moving")));
}

// Having no store in the documents folder counts as success, so the flag is set, and a store
// already in Repository is neither replaced nor emptied.
TEST_F(VLNCoreDataFilesMoverTest, NothingToMoveSetsTheFlag) {
    addRow(openStore(inRepository("Dockra.sqlite")), "already here");
    ASSERT_TRUE(mover.moveCoreDataFilesToRepositoryDirectory());
    EXPECT_TRUE(mover.coreDataFilesMovedSuccessfuly());
    EXPECT_EQ(rowsAt(inRepository("Dockra.sqlite")), std::vector<std::string>{"already here"});
    EXPECT_TRUE(mover.plannedMoves().empty());
}

// The move is all or nothing. One store is sound and the other is 4096 bytes without an SQLite
// header, and both must stay where they were, with the bad file kept byte for byte.
TEST_F(VLNCoreDataFilesMoverTest, ADamagedStoreIsNotMovedAndNothingIsDeleted) {
    addRow(openStore(inDocuments("Dockra.sqlite")), "fine");
    write(inDocuments("VelmoraPindle.sqlite"), std::string(4096, 'x'));
    EXPECT_FALSE(mover.moveCoreDataFilesToRepositoryDirectory());
    EXPECT_FALSE(mover.coreDataFilesMovedSuccessfuly());
    EXPECT_EQ(read(inDocuments("VelmoraPindle.sqlite")), std::string(4096, 'x'));
    EXPECT_EQ(rowsAt(inDocuments("Dockra.sqlite")), std::vector<std::string>{"fine"});
    EXPECT_TRUE(listing(documents("Repository")).empty()) << "no staged copy is left";
    EXPECT_EQ(log().lines().back(), "Warning: Could not copy all required CoreData files to the Repository directory. Operation failed.");
}

}  // namespace
