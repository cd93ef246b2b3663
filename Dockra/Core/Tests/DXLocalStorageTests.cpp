/*
 * Runs the shared storage contract on the local storage, then tests what belongs to this storage
 * alone: paths relative to Documents, name rules, links, temporary files and the version check of
 * uploads. LocalHarness prepares the folders on disk and DXLocalStorageTest builds its storage
 * from it. A test usually wraps one operation in a closure that takes a request and a completion,
 * and run() gives back the result or error; tables hold one such closure per case. Many tests then
 * look at the disk through the file manager or std::filesystem, so the storage is not its own only
 * witness.
 */
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXLocalStorage.hpp"
#include "Dockra/Core/Testing/StorageContract.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/FileSizeLimit.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

using dockra::testing::RequestResult;
using dockra::testing::StorageContractTest;
using ns::Id;
using ns::String;

namespace {

// Name, path and display path are given separately and need not agree. Tests use this to pass
// Documents itself under spellings such as "" or ".".
DXFolderPtr localFolder(const char* name, const char* path, const char* display) {
    auto folder = std::make_shared<DXFolder>();
    folder->setPStorageType(DXStorageTypeLocal);
    folder->setPName(String(name));
    folder->setPPath(String(path));
    folder->setPHumanRedablePath(String(display));
    return folder;
}

// Supplies the contract tests with a ready storage, a folder to work in and a file that does not
// exist.
class LocalHarness final : public dockra::testing::StorageHarness {
public:
    // Creates the repository folder directly instead of calling openWithCompletion, so the storage
    // can be used without moving the clock. The Work folder is made too, because workingFolder()
    // only describes it.
    DXStoragePtr makeOpenStorage() override {
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(DXLocalStorage::userRepositoryPath(),
                                                                                                 true, nullptr);
        ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(
            ns::Sandbox::documentsPath().stringByAppendingPathComponent("Work"), true, nullptr);
        return std::make_shared<DXLocalStorage>();
    }
    DXFolderPtr workingFolder() override { return localFolder("Work", "Work", "/Work"); }
    // Points into the existing Work folder, so a lookup fails for the file and not for its folder.
    DXFilePtr missingFile() override {
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(DXStorageTypeLocal);
        file->setPName(String("missing.txt"));
        file->setPPath(String("Work/missing.txt"));
        return file;
    }
};

// The value is a factory and not a harness, so a new harness can be made whenever one is asked
// for.
INSTANTIATE_TEST_SUITE_P(Local, StorageContractTest,
                         ::testing::Values(dockra::testing::HarnessFactory([] { return std::make_unique<LocalHarness>(); })));

// What only the local storage promises: its folder layout, relative paths,
// listing order, and that nothing reaches outside Documents.
class DXLocalStorageTest : public StorageContractTest {
protected:
    // Calls PlatformTest::SetUp and passes over the one of StorageContractTest: the tests below
    // are TEST_F and have no parameter to take a harness factory from, so the harness is made
    // here. The sandbox has to be set up first, as makeOpenStorage creates folders inside it.
    void SetUp() override {
        PlatformTest::SetUp();
        harness_ = std::make_unique<LocalHarness>();
        storage_ = harness_->makeOpenStorage();
        folder_ = harness_->workingFolder();
    }
    static String documents(const char* relative) { return ns::Sandbox::documentsPath().stringByAppendingPathComponent(relative); }
};

TEST_F(DXLocalStorageTest, OpeningCreatesTheRepositoryAndReportsLater) {
    // The harness has already made this folder in SetUp. It is removed so that opening really has
    // something to create.
    ns::FileManager::defaultManager().removeItemAtPath_error(DXLocalStorage::userRepositoryPath(), nullptr);
    auto storage = std::make_shared<DXLocalStorage>();
    EXPECT_FALSE(storage->isOpen());
    int calls = 0;
    ns::ErrorPtr reported;
    storage->openWithCompletion([&](const DXStoragePtr& by, const ns::ErrorPtr& error) {
        EXPECT_EQ(by, storage);
        ++calls;
        reported = error;
    });
    // The completion must not run inside the call itself. It comes after 0.01 s: still nothing at
    // 0.009 s, then exactly one call once the last 0.001 s has passed.
    EXPECT_EQ(calls, 0);
    advanceBy(0.009);
    EXPECT_EQ(calls, 0);
    advanceBy(0.001);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(reported);
    EXPECT_TRUE(storage->isOpen());

    // Opening again finds the folder there: the file manager's error comes back.
    storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr& error) { reported = error; });
    advanceBy(0.01);
    // The first opening left this null, so an error here can only come from the second.
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->code(), ns::NSFileWriteFileExistsError);
    EXPECT_THROW(storage->close(), ns::Exception);
}

TEST_F(DXLocalStorageTest, ItemsCarryPathsRelativeToDocuments) {
    // An empty path stands for Documents itself. The folder's name, "On My Device", appears in no
    // path of the items inside it.
    auto root = localFolder("On My Device", "", "/");
    auto file = createFile(root, "top.txt", "t");
    EXPECT_EQ(file->pPath(), String("top.txt"));
    EXPECT_EQ(file->pHumanRedablePath(), String("/top.txt"));
    EXPECT_EQ(file->pStorageType(), DXStorageTypeLocal);
    auto notes = createFolder(folder_, "Notes");
    EXPECT_EQ(notes->pPath(), String("Work/Notes"));
    EXPECT_EQ(notes->pHumanRedablePath(), String("/Work/Notes"));
    auto inner = createFile(notes, "a.txt", "a");
    EXPECT_EQ(inner->pPath(), String("Work/Notes/a.txt"));
    EXPECT_EQ(inner->pHumanRedablePath(), String("/Work/Notes/a.txt"));
    EXPECT_FALSE(inner->pExtra());
    EXPECT_FALSE(inner->pParent());  // parents are the item layer's business

    // Listings are in name order and hide nothing.
    createFile(folder_, ".hidden", "");
    createFile(folder_, "b.txt", "");
    std::vector<String> names;
    for (const Id& item : list(folder_)) names.push_back(*item.objectAs<DXItem>()->pName());
    // Plain character order: "." sorts before "N" and capitals before small letters. An order that
    // ignored case would put b.txt before Notes.
    EXPECT_EQ(names, (std::vector<String>{".hidden", "Notes", "b.txt"}));

    struct stat info;
    ASSERT_EQ(::stat(documents("Work/Notes/a.txt").UTF8String().c_str(), &info), 0);
    // The mask leaves the permission bits alone: the owner may read and write, nobody else has
    // access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DXLocalStorageTest, HostileNamesAndPathsNeverReachOutsideDocuments) {
    // This file lies one level above Documents, where "../outside.txt" leads. Its contents are
    // compared at the end to show that no case touched it.
    ASSERT_TRUE(ns::Data::fromString("precious").writeToFile_atomically(String(sandboxHome()).stringByAppendingPathComponent("outside.txt"), true));
    // The link leads to the folder above Documents, so "Work/escape/outside.txt" reaches the same
    // file with no ".." in the path. Checking the text of a path would not notice it.
    ASSERT_EQ(::symlink(sandboxHome().c_str(), documents("Work/escape").UTF8String().c_str()), 0);
    auto outsideFile = std::make_shared<DXFile>();
    outsideFile->setPStorageType(DXStorageTypeLocal);
    outsideFile->setPName(String("outside.txt"));
    outsideFile->setPPath(String("../outside.txt"));
    auto linkedFile = outsideFile->copy();
    linkedFile->setPPath(String("Work/escape/outside.txt"));
    auto inside = createFile(folder_, "inside.txt", "i");
    // The length is given because the literal would otherwise end at its NUL. All three characters
    // have to reach the name check.
    const String nul(std::u16string(u"a\0b", 3));
    struct Case {
        const char* name;
        dockra::testing::RequestStart start;
    };
    // In every row r is the request and d the completion that run() waits for. The rows cover bad
    // names for new items, paths that leave Documents by ".." or by a link, target names that are
    // really paths, and Documents itself under several spellings.
    const Case cases[] = {
        {"create with ..", [&](DXStorageRequest& r, auto d) { r.createFileWithName_andData_inFolder_withCompletion("..", {}, folder_, std::move(d)); }},
        {"create with slash", [&](DXStorageRequest& r, auto d) { r.createFileWithName_andData_inFolder_withCompletion("../../x.txt", {}, folder_, std::move(d)); }},
        {"create with NUL", [&](DXStorageRequest& r, auto d) { r.createFileWithName_andData_inFolder_withCompletion(nul, {}, folder_, std::move(d)); }},
        {"create empty name", [&](DXStorageRequest& r, auto d) { r.createFileWithName_andData_inFolder_withCompletion("", {}, folder_, std::move(d)); }},
        {"folder named ..", [&](DXStorageRequest& r, auto d) { r.createFolderWithName_inFolder_withCompletion("..", folder_, std::move(d)); }},
        {"download outside", [&](DXStorageRequest& r, auto d) { r.downloadContentsForFile_withCompletion(outsideFile, std::move(d)); }},
        {"download through a link", [&](DXStorageRequest& r, auto d) { r.downloadContentsForFile_withCompletion(linkedFile, std::move(d)); }},
        {"upload outside", [&](DXStorageRequest& r, auto d) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), outsideFile, std::move(d)); }},
        {"delete outside", [&](DXStorageRequest& r, auto d) { r.deleteFile_withCompletion(outsideFile, std::move(d)); }},
        {"delete through a link", [&](DXStorageRequest& r, auto d) { r.deleteFile_withCompletion(linkedFile, std::move(d)); }},
        {"rename to a path", [&](DXStorageRequest& r, auto d) { r.renameFile_to_withCompletion(inside, "../../moved.txt", std::move(d)); }},
        {"copy out", [&](DXStorageRequest& r, auto d) { r.copyFile_toFolder_withName_completion(inside, folder_, "../../copy.txt", std::move(d)); }},
        {"delete Documents itself", [&](DXStorageRequest& r, auto d) { r.deleteFolder_withCompletion(localFolder("root", "", "/"), std::move(d)); }},
        // "." spellings of Documents are Documents: refused before anything is touched.
        {"delete .", [&](DXStorageRequest& r, auto d) { r.deleteFolder_withCompletion(localFolder(".", ".", "/."), std::move(d)); }},
        {"delete ./.", [&](DXStorageRequest& r, auto d) { r.deleteFolder_withCompletion(localFolder(".", "./.", "/."), std::move(d)); }},
        {"delete Work/. as a file", [&](DXStorageRequest& r, auto d) {
             // A copy is changed, here and in the rows below, because the original is downloaded
             // again at the end and needs its own path.
             auto dot = inside->copy();
             // Still Documents, with a slash at the end.
             dot->setPPath(String("./"));
             r.deleteFile_withCompletion(dot, std::move(d));
         }},
        {"rename .", [&](DXStorageRequest& r, auto d) { r.renameFolder_to_withCompletion(localFolder(".", ".", "/."), "gone", std::move(d)); }},
        {"move .", [&](DXStorageRequest& r, auto d) {
             auto dot = inside->copy();
             dot->setPPath(String("."));
             r.moveFile_toFolder_withName_completion(dot, folder_, "moved", std::move(d));
         }},
        {"upload over .", [&](DXStorageRequest& r, auto d) {
             auto dot = inside->copy();
             dot->setPPath(String("./."));
             r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), dot, std::move(d));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestResult result = run(c.start);
        ASSERT_TRUE(result.error);
        // Domain and code show that the storage itself refused. An error of the file system would
        // mean that the operation had been tried.
        EXPECT_EQ(result.error->domain(), DXDockraErrorDomain);
        EXPECT_EQ(result.error->code(), DXErrorCodeUnknown);
    }
    EXPECT_EQ(ns::Data::dataWithContentsOfFile_error(String(sandboxHome()).stringByAppendingPathComponent("outside.txt"), nullptr),
              ns::Data::fromString("precious"));
    EXPECT_EQ(download(inside), "i");
    EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(ns::Sandbox::documentsPath()));
    EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(DXLocalStorage::userRepositoryPath()));
    // The refused rename must not have changed the name in the file object either.
    EXPECT_EQ(inside->pName(), String("inside.txt"));
}

// A link the user made inside Documents leads to what it points at: one to
// the app's own data (or to Documents itself) reaches no more than the names
// of that data do. Every operation through it is refused, listings leave it
// out, and the store file stays as it was.
TEST_F(DXLocalStorageTest, LinksToTheAppsOwnDataAreRefusedAsTheDataItself) {
    // Lies in the folder that userRepositoryPath() names, which the links below lead to. Its bytes
    // are the witness that no operation got through.
    const String store = ns::Sandbox::documentsPath().stringByAppendingPathComponent("Repository/store.sqlite");
    ASSERT_TRUE(ns::Data::fromString("pages").writeToFile_atomically(store, true));
    // A relative link is resolved from the folder it lies in, so from Work "../Repository" is the
    // repository in Documents. R3 reaches the same folder by an absolute path.
    ASSERT_EQ(::symlink("../Repository", documents("Work/R2").UTF8String().c_str()), 0);
    ASSERT_EQ(::symlink(DXLocalStorage::userRepositoryPath().UTF8String().c_str(), documents("R3").UTF8String().c_str()), 0);
    // From Work, ".." is Documents itself. Through it the repository can be spelled
    // "Work/self/Repository".
    ASSERT_EQ(::symlink("..", documents("Work/self").UTF8String().c_str()), 0);
    auto inside = createFile(folder_, "inside.txt", "i");
    // The name is taken from the path, so the two agree as they would for a listed file.
    auto fileAt = [](const char* path) {
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(DXStorageTypeLocal);
        file->setPName(String(path).lastPathComponent());
        file->setPPath(String(path));
        return file;
    };
    struct Case {
        const char* name;
        dockra::testing::RequestStart start;
    };
    // Both ends of an operation are covered: the link can be part of the source, as in "copy out",
    // or of the target, as in "move in". Two rows name a link itself as the item to delete.
    const Case cases[] = {
        {"download", [&](DXStorageRequest& r, auto d) { r.downloadContentsForFile_withCompletion(fileAt("Work/R2/store.sqlite"), std::move(d)); }},
        {"info", [&](DXStorageRequest& r, auto d) { r.loadInfoForFile_withCompletion(fileAt("R3/store.sqlite"), std::move(d)); }},
        {"upload", [&](DXStorageRequest& r, auto d) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("evil"), fileAt("Work/R2/store.sqlite"), std::move(d)); }},
        {"upload through Documents", [&](DXStorageRequest& r, auto d) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("evil"), fileAt("Work/self/Repository/store.sqlite"), std::move(d)); }},
        {"create", [&](DXStorageRequest& r, auto d) { r.createFileWithName_andData_inFolder_withCompletion("store.sqlite", ns::Data::fromString("evil"), localFolder("R2", "Work/R2", "/Work/R2"), std::move(d)); }},
        {"create folder", [&](DXStorageRequest& r, auto d) { r.createFolderWithName_inFolder_withCompletion("sub", localFolder("R3", "R3", "/R3"), std::move(d)); }},
        {"list", [&](DXStorageRequest& r, auto d) { r.listFolder_withCompletion(localFolder("R2", "Work/R2", "/Work/R2"), std::move(d)); }},
        {"list through Documents", [&](DXStorageRequest& r, auto d) { r.listFolder_withCompletion(localFolder("Repository", "Work/self/Repository", "/"), std::move(d)); }},
        {"delete the file", [&](DXStorageRequest& r, auto d) { r.deleteFile_withCompletion(fileAt("Work/R2/store.sqlite"), std::move(d)); }},
        {"delete the link", [&](DXStorageRequest& r, auto d) { r.deleteFolder_withCompletion(localFolder("R3", "R3", "/R3"), std::move(d)); }},
        {"delete Documents", [&](DXStorageRequest& r, auto d) { r.deleteFolder_withCompletion(localFolder("self", "Work/self", "/Work/self"), std::move(d)); }},
        {"rename", [&](DXStorageRequest& r, auto d) { r.renameFile_to_withCompletion(fileAt("R3/store.sqlite"), "gone.sqlite", std::move(d)); }},
        {"copy out", [&](DXStorageRequest& r, auto d) { r.copyFile_toFolder_withName_completion(fileAt("Work/R2/store.sqlite"), folder_, "copy.sqlite", std::move(d)); }},
        {"move in", [&](DXStorageRequest& r, auto d) { r.moveFile_toFolder_withName_completion(inside, localFolder("R2", "Work/R2", "/Work/R2"), "store.sqlite", std::move(d)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestResult result = run(c.start);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code(), DXErrorCodeUnknown);
    }
    // Had one upload, creation or move got through, these bytes would differ or the file would be
    // gone.
    EXPECT_EQ(ns::Data::dataWithContentsOfFile_error(store, nullptr), ns::Data::fromString("pages"));
    std::vector<std::string> shown;
    for (const Id& child : list(folder_)) shown.push_back(child.objectAs<DXItem>()->pName()->UTF8String());
    // R2 is left out because it leads to the repository. The link self leads to Documents and is
    // listed, although the cases above that go through it are refused. R3 lies in Documents, not
    // in Work, so it would not show here in any case.
    EXPECT_EQ(shown, (std::vector<std::string>{"inside.txt", "self"}));
    // The refused move must have left its source in place.
    EXPECT_EQ(download(inside), "i");
}

// A name that is no UTF-8 is listed under an escaped name instead of being
// left out; no operation can name it, so it is reported as missing.
TEST_F(DXLocalStorageTest, NamesThatAreNoUTF8AreListedEscaped) {
    // The bytes FF and FE can never occur in UTF-8, while C3 A9 is a valid "é". The name mixes
    // both, so the test sees that only the bad bytes are escaped.
    const std::string bytes = documents("Work").UTF8String() + "/bad\xFF\xFE\xC3\xA9.txt";
    // Created with the system call, because a name in these bytes cannot go through the storage.
    // O_EXCL makes the call fail if the file is already there.
    const int fd = ::open(bytes.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    createFile(folder_, "good.txt", "g");
    auto children = list(folder_);
    ASSERT_EQ(children.size(), 2u);
    std::vector<std::string> names;
    for (const Id& child : children) names.push_back(child.objectAs<DXItem>()->pName()->UTF8String());
    // Each bad byte becomes four visible characters, a backslash, "x" and two hex digits, and the
    // "é" stays as it was.
    EXPECT_EQ(names, (std::vector<std::string>{"bad\\xFF\\xFE\xC3\xA9.txt", "good.txt"}));
    // The first child is the escaped one, as "b" sorts before "g". The escaped text is not the
    // name on disk, so looking it up finds no file.
    auto result = run([&](DXStorageRequest& r, auto d) { r.downloadContentsForFile_withCompletion(children[0].objectAs<DXFile>(), std::move(d)); });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), DXErrorCodeFileDoesNotExist);
}

// "Work/." names the folder Work: removing it removes Work, never Documents.
TEST_F(DXLocalStorageTest, ADotComponentNamesTheFolderItStandsIn) {
    auto notes = createFolder(folder_, "Notes");
    createFile(notes, "a.txt", "a");
    // The last component is a dot, so the path still means Notes. The folder is not empty: its
    // file has to go with it.
    auto result = run([&](DXStorageRequest& r, auto d) { r.deleteFolder_withCompletion(localFolder("Notes", "Work/Notes/.", "/Work/Notes"), std::move(d)); });
    EXPECT_FALSE(result.error);
    EXPECT_FALSE(ns::FileManager::defaultManager().fileExistsAtPath(documents("Work/Notes")));
    EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(documents("Work")));
}

// Names up to the file system's 255 bytes are stored (the temporary file of
// the write keeps a short name); longer ones get their own message.
TEST_F(DXLocalStorageTest, NamesUpToTheLongestLegalLengthAreStored) {
    // 251 letters and the 4 characters of ".txt" make exactly 255 bytes. The second name has one
    // letter more, 256 bytes, and is refused.
    const std::string longest(251, 'n');
    auto file = createFile(folder_, (longest + ".txt").c_str(), "long");
    ASSERT_TRUE(file);
    EXPECT_EQ(download(file), "long");
    auto result = run([&](DXStorageRequest& r, auto d) {
        r.createFileWithName_andData_inFolder_withCompletion(String(longest + "x.txt"), {}, folder_, std::move(d));
    });
    ASSERT_TRUE(result.error);
    // The message is checked, not only the failure, so that the user learns the name was too long.
    EXPECT_TRUE(result.error->localizedDescription().containsString("longer than the 255 bytes"));
}

// NFC and NFD spellings of one name are one file, stored in NFC.
TEST_F(DXLocalStorageTest, DecomposedSpellingsNameTheSameFile) {
    // The first name has "é" as one character, the second an "e" followed by a combining accent.
    // They look alike but differ in their bytes.
    createFile(folder_, "caf\u00e9.txt", "first");
    auto second = createFile(folder_, "cafe\u0301.txt", "second");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pName(), String(u"caf\u00e9.txt"));
    // One entry with the second contents: creating under the other spelling replaced the first
    // file instead of adding another beside it.
    EXPECT_EQ(list(folder_).size(), 1u);
    EXPECT_EQ(download(second), "second");
}

// A killed write leaves its temporary file: listings never show it, and
// opening the storage removes it once it is older than a day.
TEST_F(DXLocalStorageTest, TemporaryFilesOfKilledWritesAreHiddenAndSwept) {
    // Both names carry the prefix of temporary files and lie in Work, not directly in Documents,
    // so the sweep has to go down into folders to find them.
    const String fresh = documents("Work/.~atomic.fresh1");
    const String stale = documents("Work/.~atomic.stale1");
    // Written without the atomic option, so the bytes go straight to this name and no further
    // temporary file takes part.
    ASSERT_TRUE(ns::Data::fromString("partial").writeToFile_atomically(fresh, false));
    ASSERT_TRUE(ns::Data::fromString("partial").writeToFile_atomically(stale, false));
    // The pair is access time and modification time, both set 2 x 86400 = 172800 seconds back,
    // well past the limit of one day.
    const struct timespec twoDaysAgo[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.UTF8String().c_str(), twoDaysAgo, 0), 0);
    // Listings hide both whatever their age, although an ordinary name with a leading dot is
    // shown.
    EXPECT_TRUE(list(folder_).empty());
    DXLocalStorage::removeStaleTemporaryFiles();
    // A fresh one could belong to a write still under way, so only age decides what is removed.
    EXPECT_TRUE(ns::FileManager::defaultManager().fileExistsAtPath(fresh));
    EXPECT_FALSE(ns::FileManager::defaultManager().fileExistsAtPath(stale));
}

// A failed creation names its cause: a missing folder is the platform's file-not-found.
TEST_F(DXLocalStorageTest, AFailedCreationCarriesTheFileSystemError) {
    // The name is legal and only the folder is missing, so the storage's own checks pass and the
    // error comes from the file system.
    auto result = run([&](DXStorageRequest& r, auto d) {
        r.createFileWithName_andData_inFolder_withCompletion("x.txt", {}, localFolder("missing", "Work/missing", "/Work/missing"), std::move(d));
    });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(result.error->code(), ns::NSFileNoSuchFileError);
    // The message names the file that could not be made, so the error can be understood without
    // its code.
    EXPECT_TRUE(result.error->localizedDescription().containsString("x.txt"));
}

TEST_F(DXLocalStorageTest, OnlyAMissingFileIsReportedAsMissing) {
    // A folder now stands where the file object points. Something is there, so the answer must be
    // a read error and not that the file does not exist.
    createFolder(folder_, "dir.txt");
    auto notAFile = std::make_shared<DXFile>();
    notAFile->setPStorageType(DXStorageTypeLocal);
    notAFile->setPPath(String("Work/dir.txt"));
    auto result = run([&](DXStorageRequest& r, auto d) { r.downloadContentsForFile_withCompletion(notAFile, std::move(d)); });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(result.error->code(), ns::NSFileReadUnknownError);
}

// The file size limit makes the write fail halfway, as a full disk would.
TEST_F(DXLocalStorageTest, FailedUploadLeavesThePreviousContents) {
    auto file = createFile(folder_, "doc.txt", "saved text");
    // Declared outside the block, because the limit has to end before the checks while the result
    // has to outlive it.
    RequestResult result;
    {
        // The upload has 100000 bytes and the limit is 1024, so writing fails after it has begun.
        // The block ends the limit again, which leaves the checks below unaffected.
        ns::testing::FileSizeLimit limit(1024);
        result = run([&](DXStorageRequest& r, auto d) {
            r.uploadContents_forFile_withCompletion(ns::Data(std::vector<std::uint8_t>(100000, 'x')), file, std::move(d));
        });
    }
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), ns::NSFileWriteOutOfSpaceError);
    EXPECT_EQ(download(file), "saved text");
    // Still the 10 bytes of "saved text": a failed upload must not update the file object either.
    EXPECT_EQ(file->pSizeInBytes(), 10u);
}

// An upload writes only over the version its file object was read at:
// whatever another program did to the file since, its version stays and the
// upload fails with what the app asks the user about (code 12); nothing is
// written.
TEST_F(DXLocalStorageTest, AnUploadWritesOnlyOverTheVersionItRead) {
    const std::string onDisk = documents("Work/doc.txt").UTF8String();
    // Reads the file past the storage, so the check does not depend on the code under test.
    auto readBack = [&] {
        std::stringstream bytes;
        bytes << std::ifstream(onDisk, std::ios::binary).rdbuf();
        return bytes.str();
    };
    auto saveElsewhere = [&](const char* text) {
        // As an editor saves: a new file renamed over the old one.
        std::ofstream(onDisk + ".new") << text;
        // The stream above is a temporary that closes at the end of its statement, so the text is
        // complete on disk before the rename puts it in place.
        std::filesystem::rename(onDisk + ".new", onDisk);
    };
    struct Case {
        const char* name;
        // Runs between creating the file object and uploading through it, in the place of another
        // program.
        std::function<void(const DXFilePtr&)> meanwhile;
        bool fromLocalFile;
        ns::Integer code;
        const char* left;  // the file afterwards; nullptr: no file
    };
    // The rows differ in what gives the change away: another size, only another date, a change met
    // by an upload from a local file, and a file object without a date. The last one leaves the
    // disk alone, yet the upload is refused, since without a date it cannot be shown which version
    // was read.
    const Case cases[] = {
        {"another program saved a longer version", [&](const DXFilePtr&) { saveElsewhere("their longer version"); }, false,
         DXErrorCodeWriteFailed, "their longer version"},
        {"the same size written in place a moment later",
         [&](const DXFilePtr&) {
             // Writes 5 bytes over "saved" and leaves the rest, giving "THEIR text". It has 10
             // bytes like the original, so the size says nothing about the change.
             std::fstream(onDisk, std::ios::in | std::ios::out | std::ios::binary) << "THEIR";
             // Moves the date on by a second, so that it differs for certain even if both writes
             // fell into the same tick of the file system's clock.
             std::filesystem::last_write_time(onDisk, std::filesystem::last_write_time(onDisk) + std::chrono::seconds(1));
         },
         false, DXErrorCodeWriteFailed, "THEIR text"},
        {"from a local file, over a changed file", [&](const DXFilePtr&) { saveElsewhere("theirs"); }, true, DXErrorCodeWriteFailed,
         "theirs"},
        {"a file object that knows no date", [&](const DXFilePtr& file) { file->setPModificationDate(std::nullopt); }, false,
         DXErrorCodeWriteFailed, "saved text"},
    };
    const std::string local = ns::testing::homePath("mine.txt");
    std::ofstream(local) << "my edited text";
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto file = createFile(folder_, "doc.txt", "saved text");
        ASSERT_TRUE(file);
        each.meanwhile(file);
        // Taken after the other program's turn, because the last case clears the date there. A
        // refused upload must leave the object at the version it had; taking over the new date
        // would let a second try overwrite the other version.
        const auto dateBefore = file->pModificationDate();
        auto result = run([&](DXStorageRequest& r, auto done) {
            if (each.fromLocalFile) r.uploadContentsOfFile_forFile_withCompletion(String(local), file, std::move(done));
            else r.uploadContents_forFile_withCompletion(ns::Data::fromString("my edited text"), file, std::move(done));
        });
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code(), each.code);
        // The app recognises this failure by the helper and not by the code alone, so the two have
        // to agree.
        EXPECT_EQ(NSError_Additions::isFileChangedError(result.error), each.code == DXErrorCodeWriteFailed);
        if (each.code == DXErrorCodeWriteFailed) {
            EXPECT_EQ(result.error->localizedDescription(), String("File changed elsewhere: /Work/doc.txt"));
        }
        EXPECT_EQ(file->pModificationDate(), dateBefore);
        if (each.left) {
            EXPECT_EQ(readBack(), each.left);
        } else {
            EXPECT_FALSE(std::filesystem::exists(onDisk));
        }
        EXPECT_EQ(list(folder_).size(), each.left ? 1u : 0u) << "no temporary file stays";
        // The next case starts without the file and makes its own version of it.
        std::filesystem::remove(onDisk);
    }

    // Read again, the file takes the upload.
    auto file = createFile(folder_, "doc.txt", "saved text");
    saveElsewhere("their version");
    // Gives back a new file object that stands for the version now on disk. The upload goes
    // through that object, since the older one still holds the date from before the other
    // program's save.
    auto fresh = run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(file, std::move(done)); });
    ASSERT_FALSE(fresh.error);
    auto result = run([&](DXStorageRequest& r, auto done) {
        r.uploadContents_forFile_withCompletion(ns::Data::fromString("my edited text"), fresh.output.objectAs<DXFile>(), std::move(done));
    });
    EXPECT_FALSE(result.error);
    EXPECT_EQ(readBack(), "my edited text");
}

// The user's text is what an upload writes: a file removed since it was
// read is made again with it, from bytes or from a local file. Only a file
// whose folder is gone too reports it as missing (code 6).
TEST_F(DXLocalStorageTest, AnUploadToARemovedFileMakesItAgain) {
    const std::string local = ns::testing::homePath("mine.txt");
    std::ofstream(local) << "my text";
    // Both upload calls have to behave alike, so the same steps run once for each.
    for (bool fromLocalFile : {false, true}) {
        SCOPED_TRACE(fromLocalFile ? "from a local file" : "from bytes");
        auto file = createFile(folder_, "doc.txt", "saved text");
        ASSERT_TRUE(file);
        // Removed past the storage, so the file object still holds the date and size of a file
        // that no longer exists.
        std::filesystem::remove(documents("Work/doc.txt").UTF8String());
        auto result = run([&](DXStorageRequest& r, auto done) {
            if (fromLocalFile) r.uploadContentsOfFile_forFile_withCompletion(String(local), file, std::move(done));
            else r.uploadContents_forFile_withCompletion(ns::Data::fromString("my text"), file, std::move(done));
        });
        ASSERT_FALSE(result.error) << result.error->description().UTF8String();
        EXPECT_EQ(download(file), "my text");
        // "my text" has 7 bytes. The object started with the 10 of "saved text", so the upload has
        // brought it up to date.
        EXPECT_EQ(file->pSizeInBytes(), 7u);
        EXPECT_EQ(list(folder_).size(), 1u) << "no temporary file stays";
    }
    auto file = createFile(folder_, "doc.txt", "saved text");
    // This time the folder goes with the file. The upload may make a file again but not the
    // folders above it, which the last check confirms.
    std::filesystem::remove_all(documents("Work").UTF8String());
    auto result = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("my text"), file, std::move(done)); });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), DXErrorCodeFileDoesNotExist);
    EXPECT_FALSE(std::filesystem::exists(documents("Work").UTF8String()));
}

// Changes are made through folders opened one name at a time without
// following links, so that a folder swapped for a link between the check
// and the change is never followed: a path through a link, even to an
// ordinary folder of Documents, changes nothing (code 0, saying so), while
// reads through it still work. The link itself is an item like any other.
TEST_F(DXLocalStorageTest, ChangesNeverPassThroughALink) {
    auto real = createFolder(folder_, "Real");
    auto kept = createFile(real, "kept.txt", "k");
    auto outside = createFile(folder_, "loose.txt", "l");
    // The target is relative to Work, so Work/L leads to Work/Real. This is an ordinary folder, so
    // a refusal can only be due to the link.
    ASSERT_EQ(::symlink("Real", documents("Work/L").UTF8String().c_str()), 0);
    auto linked = localFolder("L", "Work/L", "/Work/L");
    // A second object for the same file on disk, reached by way of the link.
    auto throughLink = kept->copy();
    throughLink->setPPath(String("Work/L/kept.txt"));
    struct Case {
        const char* name;
        dockra::testing::RequestStart start;
    };
    // The link stands in the target for "create", "create folder" and "copy in", and in the source
    // for the others. In "copy in" the source is a plain file, so the target folder alone must be
    // enough for a refusal.
    const Case cases[] = {
        {"create", [&](DXStorageRequest& r, auto d) { r.createFileWithName_andData_inFolder_withCompletion("new.txt", ns::Data::fromString("x"), linked, std::move(d)); }},
        {"upload", [&](DXStorageRequest& r, auto d) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), throughLink, std::move(d)); }},
        {"delete", [&](DXStorageRequest& r, auto d) { r.deleteFile_withCompletion(throughLink, std::move(d)); }},
        {"rename", [&](DXStorageRequest& r, auto d) { r.renameFile_to_withCompletion(throughLink, "other.txt", std::move(d)); }},
        {"create folder", [&](DXStorageRequest& r, auto d) { r.createFolderWithName_inFolder_withCompletion("sub", linked, std::move(d)); }},
        {"copy in", [&](DXStorageRequest& r, auto d) { r.copyFile_toFolder_withName_completion(outside, linked, "copy.txt", std::move(d)); }},
        {"move out", [&](DXStorageRequest& r, auto d) { r.moveFile_toFolder_withName_completion(throughLink, folder_, "moved.txt", std::move(d)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestResult result = run(c.start);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code(), DXErrorCodeUnknown);
        // The code is shared with other refusals, so the text is what tells this cause apart.
        EXPECT_TRUE(result.error->localizedDescription().containsString("leads through a link")) << result.error->localizedDescription().UTF8String();
    }
    std::vector<std::string> inReal;
    for (const Id& child : list(real)) inReal.push_back(child.objectAs<DXItem>()->pName()->UTF8String());
    // No new.txt, sub or copy.txt has appeared, and kept.txt was neither renamed, moved nor
    // deleted.
    EXPECT_EQ(inReal, (std::vector<std::string>{"kept.txt"}));
    EXPECT_EQ(download(kept), "k");
    EXPECT_EQ(download(throughLink), "k") << "reads follow the link";
    EXPECT_EQ(list(linked).size(), 1u);
    // The link named as the item is the item: renamed and removed itself.
    auto link = localFolder("L", "Work/L", "/Work/L");
    // Here the link is the last part of the path and the folder holding it, Work, is a real one,
    // so nothing leads through a link. The next line deletes through the same object, which works
    // because the rename has updated its path to the new name.
    EXPECT_FALSE(run([&](DXStorageRequest& r, auto d) { r.renameFolder_to_withCompletion(link, "L2", std::move(d)); }).error);
    EXPECT_FALSE(run([&](DXStorageRequest& r, auto d) { r.deleteFolder_withCompletion(link, std::move(d)); }).error);
    // symlink_status looks at the link itself. A plain exists() would follow it, and would also
    // report a link whose target is gone as missing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(documents("Work/L2").UTF8String())));
    // Deleting the link must not go on into the folder it led to.
    EXPECT_EQ(download(kept), "k");
}

}  // namespace
