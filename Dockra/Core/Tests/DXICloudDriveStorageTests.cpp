/*
 * Checks the iCloud Drive storage against ordinary files in a sandbox directory that carries the
 * container's name. The fixture writes one letter, wraps its path in a file object with a URL and
 * an optional bookmark, and runs each request to its result. An upload that is meant to succeed
 * needs a file object whose information was loaded first, because the modification date read there
 * is the version the upload compares with the disk. The tests look at the answer and then at the
 * disk, so a refused operation that still touched the letter would show.
 */
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXICloudDriveStorage.hpp"
#include "Dockra/Core/Testing/StorageContract.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/Bookmarks.hpp"
#include "Platform/Services/SecurityScopedAccess.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <filesystem>
#include <functional>

using ns::String;

namespace {

// Holds the drive directory and one storage for a test. Tests count the entries of Letters, so
// anything added to the common setup there changes their expected numbers.
class DXICloudDriveStorageTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The last directory name matters: display paths are cut at it. Under a directory of
        // another name the letter would show as "/June.txt" instead of "/Letters/June.txt".
        drive_ = sandboxHome() + "/Drive/com~apple~CloudDocs";
        std::filesystem::create_directories(drive_ + "/Letters");
        write("Letters/June.txt", "dear june");
    }
    void write(const std::string& relative, const std::string& contents) { ns::testing::writeFile(drive_ + "/" + relative, contents); }
    std::string read(const std::string& relative) { return ns::testing::readFile(drive_ + "/" + relative); }
    ns::URLPtr url(const std::string& relative) { return ns::URL::fileURLWithPath(String((drive_ + "/" + relative).c_str())); }

    // A picked file as the open panel makes it: its URL and, when asked, a bookmark of it.
    DXFilePtr picked(const std::string& relative, bool bookmark) {
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(DXStorageTypeICloudDrive);
        file->setPName(url(relative)->lastPathComponent());
        // "dear june" is 9 bytes long, so 42 cannot come from the disk. A test that still finds 42
        // after loading knows that the picked size was kept.
        file->setPSizeInBytes(42);
        ns::Dictionary extra;
        // The URL is stored with or without a bookmark. It is the only lead to the file when no
        // bookmark was made, and the one left when a bookmark cannot be resolved.
        extra.setObject_forKey(ns::Id(url(relative)), DXFileExtraKeyURL);
        if (bookmark) {
            auto data = svc::URL_Bookmarks::bookmarkDataWithOptions_includingResourceValuesForKeys_relativeToURL_error(
                *url(relative), svc::NSURLBookmarkCreationWithSecurityScope, {}, nullptr, nullptr);
            EXPECT_TRUE(data);
            extra.setObject_forKey(ns::Id(*data), DXFileExtraKeyBookmark);
        }
        file->setPExtra(extra);
        return file;
    }

    // The start function receives a fresh request and the completion to pass on; what that
    // completion was given comes back as the output and error of the result.
    dockra::testing::RequestResult run(const dockra::testing::RequestStart& start) { return dockra::testing::runRequest(*storage_, start); }
    // The file with its information read, as the open panel hands a picked file on.
    DXFilePtr loaded(const DXFilePtr& file) {
        // The error is dropped here, so callers assert the returned pointer before they use it.
        return run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(file, done); }).output.objectAs<DXFile>();
    }

    std::string drive_;
    DXStoragePtr storage_ = std::make_shared<DXICloudDriveStorage>();
};

TEST_F(DXICloudDriveStorageTest, InformationReadsTheFileAndKeepsItsSize) {
    // picked() sets neither a display path nor a modification date, so the values checked below
    // must have been filled in by the loading.
    auto result = run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(picked("Letters/June.txt", true), done); });
    ASSERT_FALSE(result.error);
    auto file = result.output.objectAs<DXFile>();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->pName(), String("June.txt"));
    EXPECT_EQ(file->pHumanRedablePath(), String("/Letters/June.txt"));
    EXPECT_EQ(file->pSizeInBytes(), 42u);
    EXPECT_TRUE(file->pModificationDate());

    std::filesystem::remove(drive_ + "/Letters/June.txt");
    // Picked without a bookmark this time, so the stored URL alone leads to the removed file and
    // the loading has to report that nothing is there.
    auto gone = run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(picked("Letters/June.txt", false), done); });
    ASSERT_TRUE(gone.error);
    EXPECT_EQ(gone.error->code(), DXErrorCodeFileDoesNotExist);
}

TEST_F(DXICloudDriveStorageTest, DownloadAndUploadGoThroughTheFile) {
    // Loading first gives the file object its modification date. Without a date the upload further
    // down would be refused as a changed file.
    auto file = loaded(picked("Letters/June.txt", true));
    ASSERT_TRUE(file);
    auto downloaded = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, done); });
    ASSERT_FALSE(downloaded.error);
    EXPECT_EQ(std::string(downloaded.output.data()->asStringView()), "dear june");

    auto uploaded = run([&](DXStorageRequest& r, auto done) {
        r.uploadContents_forFile_withCompletion(ns::Data::fromString("dear july"), file, done);
    });
    ASSERT_FALSE(uploaded.error);
    // Compares pointers: the upload answers with the very object it was given, not with a new one
    // describing the same file.
    EXPECT_EQ(uploaded.output.objectAs<DXFile>(), file);
    EXPECT_EQ(read("Letters/June.txt"), "dear july");
    // Counted after a load, a download and an upload through a security-scoped bookmark, so a
    // grant kept by one of the three would leave the total above zero.
    EXPECT_EQ(svc::SecurityScopedAccess::totalOpenGrantCount(), 0) << "every grant is given back";

    // This object was never loaded and has no date, yet the expected code is the one for a missing
    // file. A missing file is thus reported ahead of a version conflict, and the upload must not
    // create the file anew.
    auto missing = picked("Letters/June.txt", false);
    std::filesystem::remove(drive_ + "/Letters/June.txt");
    auto toGone = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), missing, done); });
    ASSERT_TRUE(toGone.error);
    EXPECT_EQ(toGone.error->code(), DXErrorCodeFileDoesNotExist);
    EXPECT_FALSE(std::filesystem::exists(drive_ + "/Letters/June.txt"));
}

// An upload writes only over the version it read: what another program
// saved in the meantime stays, and the upload fails with code 12.
TEST_F(DXICloudDriveStorageTest, AnUploadWritesOnlyOverTheVersionItRead) {
    // One way to lose the match between object and disk: meanwhile runs after the loading and
    // before the upload, and left is the text that must be on disk once the upload was refused.
    struct Case {
        const char* name;
        std::function<void(DXFile&)> meanwhile;
        const char* left;
    };
    const Case cases[] = {
        {"another program saved the file",
         [&](DXFile&) {
             // Saves under a second name and renames it over the letter, so the path leads to a
             // different file afterwards. The rename also uses up June.new, which keeps the
             // directory at one entry for the count below.
             write("Letters/June.new", "their june");
             std::filesystem::rename(drive_ + "/Letters/June.new", drive_ + "/Letters/June.txt");
         },
         "their june"},
        {"a file object that knows no date", [](DXFile& file) { file.setPModificationDate(std::nullopt); }, "dear june"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Puts the original text back before loading, since the first round leaves "their june"
        // behind and the second expects "dear june".
        write("Letters/June.txt", "dear june");
        auto file = loaded(picked("Letters/June.txt", true));
        ASSERT_TRUE(file);
        each.meanwhile(*file);
        auto refused = run([&](DXStorageRequest& r, auto done) {
            r.uploadContents_forFile_withCompletion(ns::Data::fromString("dear july"), file, done);
        });
        ASSERT_TRUE(refused.error);
        EXPECT_TRUE(NSError_Additions::isFileChangedError(refused.error)) << refused.error->description().UTF8String();
        EXPECT_EQ(refused.error->localizedDescription(), String("File changed elsewhere: /Letters/June.txt"));
        EXPECT_EQ(read("Letters/June.txt"), each.left);
        // A default-constructed directory iterator marks the end, so the distance is the number of
        // entries. June.txt alone gives 1; a leftover temporary file would make it 2.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive_ + "/Letters"), std::filesystem::directory_iterator()), 1)
            << "no temporary file stays";
    }
}

TEST_F(DXICloudDriveStorageTest, RefusedAccessGivesItsCode) {
    // Set before the requests start, so both meet the refusal while the letter itself exists and
    // could be read.
    svc::SecurityScopedAccess::denyAllAccess(true);
    auto file = picked("Letters/June.txt", false);
    // The file object has no modification date, yet the upload must answer with the access code
    // and not as a changed file: access is settled before versions are compared.
    for (bool uploading : {false, true}) {
        SCOPED_TRACE(uploading ? "upload" : "download");
        auto result = run([&](DXStorageRequest& r, auto done) {
            if (uploading) r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), file, done);
            else r.downloadContentsForFile_withCompletion(file, done);
        });
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code(), DXErrorCodeSecurityScopedResourceAccess);
    }
    EXPECT_EQ(read("Letters/June.txt"), "dear june");
}

TEST_F(DXICloudDriveStorageTest, AStaleBookmarkIsRenewedAndABrokenOneFallsBackToTheURL) {
    auto file = picked("Letters/June.txt", true);
    // Copies the bookmark bytes now, because the download below replaces the entry in the file
    // object and the old value is needed for the comparison.
    const ns::Data before = *file->pExtra()->objectForKey(DXFileExtraKeyBookmark).data();
    // Moved in iCloud Drive: the bookmark still finds the file but is stale.
    std::filesystem::rename(drive_ + "/Letters/June.txt", drive_ + "/Letters/July.txt");
    // The stored URL still names June.txt, which is gone at this moment. Getting the text at all
    // proves that the bookmark was followed to July.txt.
    auto result = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, done); });
    ASSERT_FALSE(result.error);
    EXPECT_EQ(std::string(result.output.data()->asStringView()), "dear june");
    const ns::Id after = file->pExtra()->objectForKey(DXFileExtraKeyBookmark);
    ASSERT_TRUE(after.data());
    EXPECT_FALSE(*after.data() == before);
    // Starts as true so that the check below passes only if resolving the renewed bookmark really
    // sets it to false.
    bool stale = true;
    auto found = svc::URL_Bookmarks::URLByResolvingBookmarkData_options_relativeToURL_bookmarkDataIsStale_error(*after.data(), 0, nullptr,
                                                                                                             &stale, nullptr);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lastPathComponent(), String("July.txt"));
    EXPECT_FALSE(stale);

    // The two names now hold different texts: July.txt "dear june" and June.txt "at the stored
    // URL". The text that comes back tells which lead was followed, and it also shows that
    // renewing the bookmark left the URL entry at June.txt.
    write("Letters/June.txt", "at the stored URL");
    // Edits a copy of the dictionary and sets it back whole, so the URL entry stays next to the
    // unusable bookmark.
    ns::Dictionary broken = *file->pExtra();
    broken.setObject_forKey(ns::Id(ns::Data::fromString("no bookmark")), DXFileExtraKeyBookmark);
    file->setPExtra(broken);
    auto fallback = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, done); });
    ASSERT_FALSE(fallback.error);
    EXPECT_EQ(std::string(fallback.output.data()->asStringView()), "at the stored URL");
}

TEST_F(DXICloudDriveStorageTest, EveryOtherOperationFailsWithItsName) {
    auto file = picked("Letters/June.txt", false);
    // Left without path, name or storage type: the refusals below are expected whatever folder is
    // passed.
    auto folder = std::make_shared<DXFolder>();
    // The name serves twice, as the trace label and as the start of the expected message: "List
    // folder" must give "List folder operation is not supported for iCloud Drive storage".
    struct Case {
        const char* name;
        dockra::testing::RequestStart start;
    } const cases[] = {
        {"List folder", [&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(folder, done); }},
        {"Create file", [&](DXStorageRequest& r, auto done) { r.createFileWithName_andData_inFolder_withCompletion("a", {}, folder, done); }},
        {"Rename file", [&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(file, "b", done); }},
        {"Delete file", [&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(file, done); }},
        {"Copy file", [&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(file, folder, "c", done); }},
        {"Move file", [&](DXStorageRequest& r, auto done) { r.moveFile_toFolder_withName_completion(file, folder, "d", done); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run(c.start);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code(), DXErrorCodeOperationNotSupported);
        EXPECT_EQ(result.error->localizedDescription(),
                  ns::stringWithFormat("%@ operation is not supported for iCloud Drive storage", String(c.name)));
    }
    // Rename, delete and move were among the refused calls, so the letter must still be under its
    // old name with its old text.
    EXPECT_EQ(read("Letters/June.txt"), "dear june");
}

TEST_F(DXICloudDriveStorageTest, NoCompletionArrivesAfterCancel) {
    bool completed = false;
    auto request = storage_->createStorageRequest();
    // Started directly on a request instead of through run(), because the test needs the request
    // in hand to cancel it before the loop has turned.
    request->downloadContentsForFile_withCompletion(picked("Letters/June.txt", false), [&](auto&&...) { completed = true; });
    request->cancel();
    // The open goes on in the background after the cancel; let it end so its
    // answer reaches the loop (and is dropped) within this test.
    runUntil([] { return ns::RunLoop::main().backgroundWork() == 0; }, 5.0);
    // The background work has ended by now, but its answer may still be queued on the main loop.
    // Running the loop empty gives a wrongly kept completion its chance to fire while completed
    // still exists.
    runUntilIdle();
    EXPECT_FALSE(completed);
}

TEST_F(DXICloudDriveStorageTest, DisplayPathsInsideAndOutsideTheDriveContainer) {
    // Three kinds of path: one below the container keeps everything after it, the container itself
    // becomes "/", and one outside keeps only its last component, so "/tmp/elsewhere/Notes.txt"
    // reads "/Notes.txt".
    struct Case {
        const char* path;
        const char* display;
    } const cases[] = {
        {"/m/Mobile Documents/com~apple~CloudDocs/Letters/June.txt", "/Letters/June.txt"},
        {"/m/Mobile Documents/com~apple~CloudDocs", "/"},
        {"/tmp/elsewhere/Notes.txt", "/Notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DXICloudDriveStorageRequest::humanReadablePathForURL(*ns::URL::fileURLWithPath(String(c.path))), String(c.display));
    }
    // The cast gives null for any other class, so this also pins which storage the facade makes
    // for the type.
    EXPECT_TRUE(std::dynamic_pointer_cast<DXICloudDriveStorage>(DXDockra::storageForType_withOptions(DXStorageTypeICloudDrive, {})));
}

}  // namespace
