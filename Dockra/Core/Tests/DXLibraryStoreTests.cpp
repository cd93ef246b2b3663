/*
 * Exercises recents, favourites, selection and the stack of opened folders against a real store
 * file in the sandbox's Documents. The fixture starts one kit per test and records each
 * notification about changed selected files in posted. Tests change the lists by calling the kit
 * or by posting the notifications a file browser would send, then read them back as plain path
 * strings. Dropping the kit and calling start() again plays a relaunch, so what is read after that
 * has to come from the store. Entries are ordered by date or index, so tests move the clock
 * forward between two recents whose order matters.
 */
#include "Platform/Testing/TestData.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <gtest/gtest.h>

using ns::Id;
using ns::String;

namespace {

// Takes the name from the path, "/Work/a.txt" giving "a.txt". Items compare by storage, name and
// path, so two made from the same arguments are equal although they are different objects.
template <class Item> std::shared_ptr<Item> storedItem(const DXStorageType& type, const char* path) {
    auto made = std::make_shared<Item>();
    made->setPStorageType(type);
    made->setPPath(String(path));
    made->setPName(String(path).lastPathComponent());
    return made;
}
DXFilePtr storedFile(const char* path, const DXStorageType& type = DXStorageTypeLocal) { return storedItem<DXFile>(type, path); }
DXFolderPtr storedFolder(const char* path, const DXStorageType& type = DXStorageTypeLocal) { return storedItem<DXFolder>(type, path); }

std::vector<std::string> paths(const std::vector<Id>& items) {
    std::vector<std::string> out;
    for (const Id& each : items) {
        auto stored = each.objectAs<DXItem>();
        out.push_back(stored && stored->pPath() ? stored->pPath()->UTF8String() : "<none>");
    }
    return out;
}

class DXLibraryStoreTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The bundle path and the option constants are set before start(), so the kit is created
        // with both in place.
        ns::Bundle::setMainBundlePath(String(TEST_DATA_DIR + "/MainBundle"));
        DXDockra::initializeOptionsConstants();
        kit = start();
        // The block holds a bare pointer to the fixture, so it must be removed before the fixture
        // goes; TearDown does that.
        observer = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            DXDidChangeSelectedFilesNotification, {}, [this](const ns::Notification& n) {
                auto changed = n.userInfo().objectForKey(DXDidChangeSelectedFilesNotificationKeyChangedFiles).array();
                // A notification without the list is recorded as "<nil>", which keeps it apart
                // from one that carries an empty list.
                posted.push_back(changed ? paths(std::vector<Id>(changed->begin(), changed->end())) : std::vector<std::string>{"<nil>"});
            });
    }
    // Undoes SetUp backwards: first the observer, so nothing sent while the kit goes is recorded,
    // then the kit, and the platform's sandbox last.
    void TearDown() override {
        ns::NotificationCenter::defaultCenter().removeObserver(observer);
        kit.reset();
        PlatformTest::TearDown();
    }
    // Options are handed over first, then the shared kit is fetched. Tests that restart reset
    // their own kit before calling this, so the old one is let go before the new one opens the
    // store.
    static DXDockraPtr start(const ns::Dictionary& options = {}) {
        DXDockra::initializeWithOptions(options);
        return DXDockra::sharedKit();
    }
    // Keeps the order in which the kit returns its entries, so comparisons check the sorting as
    // well as the contents.
    std::vector<std::string> recents() const {
        std::vector<Id> items;
        for (const auto& entry : kit->fetchRecentItems()) items.push_back(entry->pItem());
        return paths(items);
    }
    std::vector<std::string> favourites() const {
        std::vector<Id> items;
        for (const auto& entry : kit->fetchFavouriteItems()) items.push_back(entry->pItem());
        return paths(items);
    }
    std::vector<std::string> selection() const { return paths(std::vector<Id>(kit->pSelectedFiles().begin(), kit->pSelectedFiles().end())); }
    static void post(const String& name, ns::Dictionary info) {
        ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(name, {}, info);
    }

    DXDockraPtr kit;
    ns::ObjectPtr observer;
    // One inner list for each notification, oldest first.
    std::vector<std::vector<std::string>> posted;
};

TEST_F(DXLibraryStoreTest, StoreIsTheDockraFileInDocumentsOrTheConfiguredFolder) {
    EXPECT_TRUE(kit->pCoreDataInitialized());
    EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(ns::Sandbox::documentsPath().stringByAppendingPathComponent("Dockra.sqlite")));

    // The configured folder is made beforehand, because the kit does not create it: the next test
    // shows that a missing folder leaves the store closed. "Data" is taken relative to Documents.
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(
        ns::Sandbox::documentsPath().stringByAppendingPathComponent("Data"), true, nullptr);
    kit.reset();
    kit = start(ns::Dictionary{{DXDockraOptionsKeyDatabaseFilesDirectory, Id("Data")}});
    EXPECT_TRUE(kit->pCoreDataInitialized());
    EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(ns::Sandbox::documentsPath().stringByAppendingPathComponent("Data/Dockra.sqlite")));
}

TEST_F(DXLibraryStoreTest, StoreThatCannotBeOpenedIsNotInitialisedAndTheLibraryKeepsWorking) {
    kit.reset();
    // Starts capturing before the kit does, since the message is logged while the store is being
    // opened.
    ns::testing::LogCapture log;
    kit = start(ns::Dictionary{{DXDockraOptionsKeyDatabaseFilesDirectory, Id("Missing")}});
    EXPECT_FALSE(kit->pCoreDataInitialized());
    bool logged = false;
    // Looks for the message anywhere in a line and in any line, so a prefix or other log output
    // does not matter.
    for (const auto& line : log.lines()) logged |= line.find("Exception while creating NSPersistentStoreCoordinator: Error while adding persistent store:") != std::string::npos;
    EXPECT_TRUE(logged);

    kit->addRecentItem(storedFile("/a.txt"));  // no store: nothing kept, nothing raised
    EXPECT_EQ(kit->addFavouriteItem(Id(storedFile("/a.txt"))), nullptr);
    EXPECT_TRUE(recents().empty());

    // Once the app has made the folder, a rebuild opens the store.
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(
        ns::Sandbox::documentsPath().stringByAppendingPathComponent("Missing"), true, nullptr);
    // Retries on the same kit, without a restart, and recents work from then on.
    kit->initializeCoreData();
    EXPECT_TRUE(kit->pCoreDataInitialized());
    kit->addRecentItem(storedFile("/a.txt"));
    EXPECT_EQ(recents(), (std::vector<std::string>{"/a.txt"}));
}

TEST_F(DXLibraryStoreTest, RecordingAFileAgainKeepsOneEntryWithTheLaterDate) {
    kit->addRecentItem(storedFile("/a.txt"));
    // Without the steps the entries could share a date and their order would be open. Here a.txt
    // is recorded at 0 s, b.txt at 5 s and a.txt again at 10 s, so a.txt moves to the front and
    // its first entry is gone.
    advanceBy(5.0);
    kit->addRecentItem(storedFile("/b.txt"));
    advanceBy(5.0);
    kit->addRecentItem(storedFile("/a.txt"));
    auto entries = kit->fetchRecentItems();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(recents(), (std::vector<std::string>{"/a.txt", "/b.txt"}));
    EXPECT_GT(*entries[0]->pDate(), *entries[1]->pDate());
}

TEST_F(DXLibraryStoreTest, SameFileInOtherLetterCaseIsOneEntryOnlyOnDropbox) {
    struct Case {
        const char* name;
        const DXStorageType* type;
        size_t entries;
    };
    const Case cases[] = {{"dropbox", &DXStorageTypeDropbox, 1}, {"local", &DXStorageTypeLocal, 2}, {"box", &DXStorageTypeBox, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one kit, so the entries left by the case before are removed first;
        // otherwise the counts would add up.
        for (const auto& entry : kit->fetchRecentItems()) kit->removeRecentItem(entry);
        kit->addRecentItem(storedFile("/Notes/Plan.txt", *c.type));
        advanceBy(1.0);
        // Name and path differ from the first file in letter case only. Dropbox takes them for one
        // file and keeps a single entry, the other two storages keep both.
        kit->addRecentItem(storedFile("/notes/plan.TXT", *c.type));
        EXPECT_EQ(kit->fetchRecentItems().size(), c.entries);
    }
}

TEST_F(DXLibraryStoreTest, RecentsKeepTheNewestHundred) {
    // One more than the limit: f0 to f100 are 101 files, so f0, the oldest, is dropped, f100 comes
    // first and f1 last.
    for (int i = 0; i < 101; ++i) {
        kit->addRecentItem(storedFile(ns::stringWithFormat("/f%d.txt", i).UTF8String().c_str()));
        advanceBy(1.0);
    }
    auto now = recents();
    // Must stop the test on failure, since front() and back() below need a list that is not empty.
    ASSERT_EQ(now.size(), 100u);
    EXPECT_EQ(now.front(), "/f100.txt");
    EXPECT_EQ(now.back(), "/f1.txt");
    // The trimmed list was saved: a fresh facade reads the same.
    kit.reset();
    kit = start();
    EXPECT_EQ(recents(), now);
}

TEST_F(DXLibraryStoreTest, RemovingARecentEntryFetchedAfterARestartDeletesIt) {
    kit->addRecentItem(storedFile("/a.txt"));
    kit->addRecentItem(storedFile("/b.txt"));
    kit.reset();
    kit = start();
    // Fetched and removed without reading: the entries are unloaded faults.
    for (const auto& entry : kit->fetchRecentItems()) kit->removeRecentItem(entry);
    // Nothing may be logged while unloaded entries are removed. The streamed front() is evaluated
    // only if the check fails, and then there is at least one line.
    EXPECT_TRUE(log().lines().empty()) << log().lines().front();
    // Saved explicitly before the restart, so that the next kit reads the deletion from the store.
    ASSERT_TRUE(kit->pManagedObjectContext()->save(nullptr));
    kit.reset();
    kit = start();
    EXPECT_TRUE(recents().empty());
}

TEST_F(DXLibraryStoreTest, FavouritesListTheNewestFirstAndSurviveARestart) {
    kit->addFavouriteItem(Id(storedFolder("/Work")));
    kit->addFavouriteItem(Id(storedFile("/Work/a.txt")));
    kit->addFavouriteItem(Id(storedFile("/b.txt")));
    auto entries = kit->fetchFavouriteItems();
    ASSERT_EQ(entries.size(), 3u);
    // The index counts up from 0 as favourites are added, so the newest of three has 2 and the
    // list runs from high to low.
    EXPECT_EQ(entries[0]->pIndex(), 2u);
    // This file is a favourite already. After the restart it must appear once in each list, which
    // shows that the two are stored apart.
    kit->addRecentItem(storedFile("/b.txt"));

    kit.reset();
    kit = start();
    EXPECT_EQ(favourites(), (std::vector<std::string>{"/b.txt", "/Work/a.txt", "/Work"}));
    EXPECT_EQ(recents(), (std::vector<std::string>{"/b.txt"}));
    // Selection and folder stack start empty with every launch.
    EXPECT_TRUE(kit->pSelectedFiles().empty());
    EXPECT_TRUE(kit->pLastOpenedFolderHierarchy().empty());
}

TEST_F(DXLibraryStoreTest, ItemsOfDifferentKindsAreNeverEqual) {
    struct Case {
        const char* name;
        Id a, b;
        bool equal;
    };
    // File and folder are tried in both orders, so the kind of either side counts. Two equal
    // strings are still not equal here, as neither is an item.
    const Case cases[] = {
        {"file and folder of the same path", Id(storedFile("/x")), Id(storedFolder("/x")), false},
        {"folder and file of the same path", Id(storedFolder("/x")), Id(storedFile("/x")), false},
        {"equal files", Id(storedFile("/x")), Id(storedFile("/x")), true},
        {"equal folders", Id(storedFolder("/x")), Id(storedFolder("/x")), true},
        {"not an item", Id("x"), Id("x"), false},
        {"nil", Id(), Id(storedFile("/x")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DXDockra::fileOrFolderItem_isEqualToFileOrFolderItem(c.a, c.b), c.equal);
    }
}

TEST_F(DXLibraryStoreTest, SelectionPostsTheChangedFiles) {
    // Each call gets a newly made object, so the kit has to find a selected file by its storage,
    // name and path, not by its pointer.
    kit->selectFile(storedFile("/a.txt"));
    kit->selectFile(storedFile("/b.txt"));
    kit->selectFile(storedFile("/a.txt"));   // already selected: nothing
    kit->unselectFile(storedFile("/c.txt")); // not selected: nothing
    EXPECT_TRUE(kit->isFileSelected(storedFile("/a.txt")));
    EXPECT_EQ(selection(), (std::vector<std::string>{"/a.txt", "/b.txt"}));
    kit->unselectFile(storedFile("/a.txt"));
    kit->unselectAllFiles();
    kit->unselectAllFiles();  // an empty selection still tells its observers
    using V = std::vector<std::string>;
    // Seven calls give five notifications: a.txt and b.txt selected, a.txt unselected, b.txt
    // dropped by the first unselectAllFiles, and an empty list from the second. The repeated
    // selection and the unknown file add none.
    EXPECT_EQ(posted, (std::vector<V>{V{"/a.txt"}, V{"/b.txt"}, V{"/a.txt"}, V{"/b.txt"}, V{}}));
    EXPECT_TRUE(kit->pSelectedFiles().empty());
}

TEST_F(DXLibraryStoreTest, BrowserChangesKeepRecentsFavouritesAndSelectionRight) {
    using V = std::vector<std::string>;
    // The three lists are the expected state after the notification; posted holds only what the
    // notification itself caused.
    struct Case {
        const char* name;
        String notification;
        ns::Dictionary info;
        V recents, favourites, selection;
        std::vector<V> posted;
    };
    // Before each case recents are b, a; favourites b, a, Work; the selection a, b. Deleting a
    // file takes it out of all three and posts the change. Renaming or moving one replaces it in
    // recents and favourites at the same position, while the selection keeps the old path and
    // nothing is posted. A folder that is deleted or gone loses its own favourite only:
    // /Work/a.txt stays in every list.
    const Case cases[] = {
        {"file deleted", DXDidDeleteFileNotification, {{DXDidDeleteFileNotificationKeyFile, Id(storedFile("/Work/a.txt"))}},
         V{"/b.txt"}, V{"/b.txt", "/Work"}, V{"/b.txt"}, {V{"/Work/a.txt"}}},
        {"file renamed", DXDidRenameFileNotification,
         {{DXDidRenameFileNotificationKeyOldFile, Id(storedFile("/Work/a.txt"))}, {DXDidRenameFileNotificationKeyNewFile, Id(storedFile("/Work/c.txt"))}},
         V{"/b.txt", "/Work/c.txt"}, V{"/b.txt", "/Work/c.txt", "/Work"}, V{"/Work/a.txt", "/b.txt"}, {}},
        {"file moved", DXDidMoveFileNotification,
         {{DXDidMoveFileNotificationKeyOldFile, Id(storedFile("/b.txt"))}, {DXDidMoveFileNotificationKeyNewFile, Id(storedFile("/Work/b.txt"))}},
         V{"/Work/b.txt", "/Work/a.txt"}, V{"/Work/b.txt", "/Work/a.txt", "/Work"}, V{"/Work/a.txt", "/b.txt"}, {}},
        {"folder deleted", DXDidDeleteFolderNotification, {{DXDidDeleteFolderNotificationKeyFolder, Id(storedFolder("/Work"))}},
         V{"/b.txt", "/Work/a.txt"}, V{"/b.txt", "/Work/a.txt"}, V{"/Work/a.txt", "/b.txt"}, {}},
        {"folder gone", DXFolderDoesNotExistNotification, {{DXFolderDoesNotExistNotificationKeyFolder, Id(storedFolder("/Work"))}},
         V{"/b.txt", "/Work/a.txt"}, V{"/b.txt", "/Work/a.txt"}, V{"/Work/a.txt", "/b.txt"}, {}},
        // Items inside a renamed folder keep their old paths.
        {"folder renamed", DXDidRenameFolderNotification,
         {{DXDidRenameFolderNotificationKeyOldFolder, Id(storedFolder("/Work"))}, {DXDidRenameFolderNotificationKeyNewFolder, Id(storedFolder("/Job"))}},
         V{"/b.txt", "/Work/a.txt"}, V{"/b.txt", "/Work/a.txt", "/Job"}, V{"/Work/a.txt", "/b.txt"}, {}},
        {"notification without items", DXDidDeleteFileNotification, {},
         V{"/b.txt", "/Work/a.txt"}, V{"/b.txt", "/Work/a.txt", "/Work"}, V{"/Work/a.txt", "/b.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kit is let go before its store file is deleted, and the next start then begins with
        // an empty store. Without this each case would inherit the lists of the one before.
        kit.reset();
        ns::FileManager::defaultManager().removeItemAtPath_error(ns::Sandbox::documentsPath().stringByAppendingPathComponent("Dockra.sqlite"), nullptr);
        kit = start();
        ASSERT_TRUE(kit->pCoreDataInitialized());
        kit->addFavouriteItem(Id(storedFolder("/Work")));
        kit->addFavouriteItem(Id(storedFile("/Work/a.txt")));
        kit->addFavouriteItem(Id(storedFile("/b.txt")));
        kit->addRecentItem(storedFile("/Work/a.txt"));
        // Puts b.txt later than a.txt, which fixes the order of recents that the table expects.
        advanceBy(1.0);
        kit->addRecentItem(storedFile("/b.txt"));
        kit->selectFile(storedFile("/Work/a.txt"));
        kit->selectFile(storedFile("/b.txt"));
        // Selecting the two files above posted two notifications of its own; they are dropped so
        // that only those of the case remain.
        posted.clear();

        // The lists are read right after posting, with no step of the clock: the kit has to react
        // while the notification is being delivered.
        post(c.notification, c.info);
        EXPECT_EQ(recents(), c.recents);
        EXPECT_EQ(favourites(), c.favourites);
        EXPECT_EQ(selection(), c.selection);
        EXPECT_EQ(posted, c.posted);
    }
}

}  // namespace

TEST_F(DXLibraryStoreTest, AnOpenedFolderScreenRemembersTheFoldersOfItsStack) {
    // Passing no value leaves the key out altogether, which is a different message from an empty
    // array of folders.
    auto didOpen = [](std::optional<ns::Array> folders) {
        // A plain string takes the place of the screen; only the folder list is under test.
        ns::Dictionary info{{DXNotificationKeyViewController, Id(ns::String(u"screen"))}};
        if (folders) info.setObject_forKey(Id(*folders), DXNotificationKeyFolderHierarchy);
        ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(DXFolderViewControllerDidOpen, {}, info);
    };
    auto stack = [&] {
        std::vector<std::string> out;
        for (const auto& each : kit->pLastOpenedFolderHierarchy()) out.push_back(each->pPath()->UTF8String());
        return out;
    };

    // The folders the screen names, bottom first; anything else is skipped.
    didOpen(ns::Array{Id(storedFolder("/Work")), Id(storedFile("/Work/a.txt")), Id(storedFolder("/Work/Drafts"))});
    EXPECT_EQ(stack(), (std::vector<std::string>{"/Work", "/Work/Drafts"}));
    // The new stack replaces the old one: Drafts is gone, and /Work is not added a second time.
    didOpen(ns::Array{Id(storedFolder("/Work"))});
    EXPECT_EQ(stack(), (std::vector<std::string>{"/Work"}));
    // A screen in no stack names none: nothing changes.
    didOpen(std::nullopt);
    EXPECT_EQ(stack(), (std::vector<std::string>{"/Work"}));
}
