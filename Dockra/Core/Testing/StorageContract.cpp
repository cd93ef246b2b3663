/*
 * Runs one set of behaviour checks against whatever storage a harness factory supplies. The
 * fixture builds the harness, the open storage and the working folder; each operation then goes
 * through runRequest, which makes a fresh request, turns the main loop until the completion
 * arrives and hands back what it delivered. The helpers for creating, listing and downloading sit
 * on top of that, so the tests compare plain values. The harness's answers about folders,
 * exclusive creation and replacing copies choose which part of a test applies.
 */
#include "Dockra/Core/Testing/StorageContract.hpp"

#include "Platform/Testing/TestFiles.hpp"

#include <fstream>
#include <sstream>

using ns::Id;
using ns::String;

namespace dockra::testing {

void StorageContractTest::SetUp() {
    PlatformTest::SetUp();
    // The parameter is a factory, so the second pair of parentheses calls it and each test gets
    // its own harness. The storage is opened before the working folder is asked for, so a harness
    // may create that folder in the storage.
    harness_ = GetParam()();
    storage_ = harness_->makeOpenStorage();
    folder_ = harness_->workingFolder();
}

RequestResult runRequest(DXStorage& storage, const RequestStart& start) {
    // The result is shared with the completion instead of living on the stack, because a
    // completion that misses the wait below can still run after this function has returned. The
    // caller receives a copy that such a late call cannot change.
    auto result = std::make_shared<RequestResult>();
    DXStorageRequestPtr request = storage.createStorageRequest();
    // Capturing the request keeps it alive until the completion is released, and lets the check
    // inside require that the storage passes back the very request that was started.
    start(*request, [result, request](const DXStorageRequestPtr& by, const Id& output, const ns::ErrorPtr& error) {
        EXPECT_EQ(by, request);
        result->completed = true;
        ++result->calls;
        result->output = output;
        result->error = error;
    });
    // This must stand before the loop is turned: afterwards a completion run inside the call and
    // one delivered later would look the same.
    EXPECT_FALSE(result->completed) << "the completion ran inside the call";
    ns::RunLoop::main().runUntil([&] { return result->completed; }, 5.0);
    // One more pass lets a second, already queued completion run, which raises the count to 2 and
    // fails the check below. A completion that never came leaves it at 0, and that check is what
    // reports it, since the error is still null then.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(result->calls, 1);
    return *result;
}

DXFilePtr StorageContractTest::createFile(const DXFolderPtr& folder, const char* name, std::string_view contents) {
    auto result = run([&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion(name, ns::Data::fromString(contents), folder, std::move(done));
    });
    // The ASSERT macros return without a value, so a function that returns one has to use EXPECT.
    // The message is evaluated only on failure, so a null error is not dereferenced.
    EXPECT_FALSE(result.error) << result.error->description().UTF8String();
    return result.output.objectAs<DXFile>();
}

DXFolderPtr StorageContractTest::createFolder(const DXFolderPtr& folder, const char* name) {
    auto result = run([&](DXStorageRequest& r, auto done) { r.createFolderWithName_inFolder_withCompletion(name, folder, std::move(done)); });
    EXPECT_FALSE(result.error) << result.error->description().UTF8String();
    return result.output.objectAs<DXFolder>();
}

ns::Array StorageContractTest::list(const DXFolderPtr& folder) {
    auto result = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(folder, std::move(done)); });
    EXPECT_FALSE(result.error);
    // Output that is not an array reads as an empty list, so a failed listing is told from an
    // empty folder by the check above.
    return result.output.array() ? *result.output.array() : ns::Array();
}

std::string StorageContractTest::download(const DXFilePtr& file) {
    auto result = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, std::move(done)); });
    // The error is not checked here: without data the placeholder text comes back, and the
    // caller's comparison with the expected contents fails and shows it.
    return result.output.data() ? std::string(result.output.data()->asStringView()) : std::string("<error>");
}

namespace {

// Sorting takes the storage's listing order out of the comparison. Capitals come before small
// letters, so Sub stands before a.txt in the expected lists. Each entry must be a DXItem, because
// the cast result is dereferenced at once.
std::vector<String> namesOf(const ns::Array& items) {
    std::vector<String> names;
    for (const Id& item : items) names.push_back(item.objectAs<DXItem>()->pName().value_or("?"));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(StorageContractTest, CreatedFilesAndFoldersAreListedAndRead) {
    if (!harness_->hasFolders()) GTEST_SKIP() << "the storage has no folders";
    EXPECT_TRUE(list(folder_).empty());
    auto file = createFile(folder_, "a.txt", "alpha");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->pName(), String("a.txt"));
    EXPECT_EQ(file->pSizeInBytes(), 5u);
    EXPECT_TRUE(file->pModificationDate());
    auto sub = createFolder(folder_, "Sub");
    ASSERT_TRUE(sub);
    createFile(sub, "inner.txt", "i");

    ns::Array children = list(folder_);
    EXPECT_EQ(namesOf(children), (std::vector<String>{"Sub", "a.txt"}));
    for (const Id& child : children) EXPECT_TRUE(child.objectAs<DXItem>()->pPath());
    EXPECT_EQ(download(file), "alpha");
    // A listing goes one level deep: inner.txt appears here and was absent from the parent's list
    // above.
    EXPECT_EQ(namesOf(list(sub)), std::vector<String>{"inner.txt"});
}

TEST_P(StorageContractTest, CreatingOverAnExistingNameReplacesOrRefuses) {
    auto first = createFile(folder_, "a.txt", "first");
    // An exclusive storage must refuse, keep the old contents and add no second entry. The test
    // then ends, as the rest is for storages that replace.
    if (harness_->createsExclusively()) {
        auto refused = run([&](DXStorageRequest& r, auto done) {
            r.createFileWithName_andData_inFolder_withCompletion("a.txt", ns::Data::fromString("second!"), folder_, std::move(done));
        });
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->code(), DXErrorCodeCopyDestinationExists);
        EXPECT_EQ(download(first), "first");
        EXPECT_EQ(list(folder_).size(), 1u);
        return;
    }
    auto second = createFile(folder_, "a.txt", "second!");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pSizeInBytes(), 7u);
    EXPECT_EQ(download(second), "second!");
    EXPECT_EQ(list(folder_).size(), 1u);
}

TEST_P(StorageContractTest, UploadUpdatesTheSameFileObject) {
    auto file = createFile(folder_, "a.txt", "old");
    auto result = run([&](DXStorageRequest& r, auto done) {
        r.uploadContents_forFile_withCompletion(ns::Data::fromString("new contents"), file, std::move(done));
    });
    ASSERT_FALSE(result.error);
    // The upload must answer with the item it was given and update it in place: its size goes from
    // the 3 bytes of the old text to 12.
    EXPECT_EQ(result.output.objectAs<DXFile>(), file);
    EXPECT_EQ(file->pSizeInBytes(), 12u);
    EXPECT_EQ(download(file), "new contents");

    auto info = run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(file, std::move(done)); });
    ASSERT_FALSE(info.error);
    EXPECT_EQ(info.output.objectAs<DXFile>()->pSizeInBytes(), 12u);
}

// The file-based transfers answer as their in-memory forms do: a download
// to a path leaves the whole file there or, failing, the path as it was; an
// upload or a creation from a local file gives the storage its bytes, and a
// local file that cannot be read fails without touching the storage.
TEST_P(StorageContractTest, FilesGoDownToAPathAndUpFromALocalFile) {
    auto file = createFile(folder_, "a.txt", "alpha");
    ASSERT_TRUE(file);
    // Both targets start with the same old text, so the good download shows that a file already
    // there is replaced, and the failing one that it is left alone.
    const std::string got = ns::testing::homePath("got.txt"), kept = ns::testing::homePath("kept.txt");
    // The stream is a temporary, closed at the end of the statement, so the bytes are written out
    // before a storage looks at the path.
    std::ofstream(got) << "what was there";
    std::ofstream(kept) << "what was there";
    auto readLocal = [](const std::string& path) {
        std::stringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        return bytes.str();
    };

    auto down = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_toPath_withCompletion(file, String(got), std::move(done)); });
    ASSERT_FALSE(down.error) << down.error->description().UTF8String();
    EXPECT_EQ(down.output.stringValue(), String(got));
    EXPECT_EQ(readLocal(got), "alpha");
    auto missing = run([&](DXStorageRequest& r, auto done) {
        r.downloadContentsForFile_toPath_withCompletion(harness_->missingFile(), String(kept), std::move(done));
    });
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code(), DXErrorCodeFileDoesNotExist);
    EXPECT_EQ(readLocal(kept), "what was there");

    const std::string local = ns::testing::homePath("local.txt");
    std::ofstream(local) << "new contents";
    auto up = run([&](DXStorageRequest& r, auto done) { r.uploadContentsOfFile_forFile_withCompletion(String(local), file, std::move(done)); });
    ASSERT_FALSE(up.error) << up.error->description().UTF8String();
    EXPECT_EQ(up.output.objectAs<DXFile>(), file);
    EXPECT_EQ(file->pSizeInBytes(), 12u);
    EXPECT_EQ(download(file), "new contents");
    auto made = run([&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andContentsOfFile_inFolder_withCompletion("b.txt", String(local), folder_, std::move(done));
    });
    ASSERT_FALSE(made.error) << made.error->description().UTF8String();
    ASSERT_TRUE(made.output.objectAs<DXFile>());
    EXPECT_EQ(download(made.output.objectAs<DXFile>()), "new contents");

    // The count is 2 by now, a.txt and b.txt, and neither refused creation may raise it.
    const std::size_t listed = list(folder_).size();
    for (const std::string& unreadable : {local + ".none", ns::testing::homePath("")}) {
        SCOPED_TRACE(unreadable);
        auto refused = run([&](DXStorageRequest& r, auto done) {
            r.createFileWithName_andContentsOfFile_inFolder_withCompletion("c.txt", String(unreadable), folder_, std::move(done));
        });
        EXPECT_TRUE(refused.error);
        EXPECT_TRUE(refused.output.isNil());
    }
    EXPECT_EQ(list(folder_).size(), listed);
    EXPECT_EQ(download(file), "new contents");
}

TEST_P(StorageContractTest, MissingItemsReportTheirCodes) {
    auto missing = harness_->missingFile();
    struct Case {
        const char* name;
        RequestStart start;
        ns::Integer code;
    };
    // Stays null for a storage without folders, and the listing case below is then left out.
    // Otherwise the folder is made and deleted again, so the item is well formed but names
    // something that no longer exists.
    DXFolderPtr gone;
    if (harness_->hasFolders()) {
        gone = createFolder(folder_, "Gone");
        run([&](DXStorageRequest& r, auto done) { r.deleteFolder_withCompletion(gone, std::move(done)); });
    }
    std::vector<Case> cases = {
        {"download", [&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(missing, std::move(done)); },
         DXErrorCodeFileDoesNotExist},
        {"information", [&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(missing, std::move(done)); },
         DXErrorCodeFileDoesNotExist},
    };
    if (gone) {
        cases.push_back({"listing a deleted folder",
                         [&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(gone, std::move(done)); },
                         DXErrorCodeFolderDoesNotExist});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run(c.start);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), DXDockraErrorDomain);
        EXPECT_EQ(result.error->code(), c.code);
        EXPECT_TRUE(result.output.isNil());
    }
}

TEST_P(StorageContractTest, CopyAndMoveNeverOverwrite) {
    if (!harness_->hasFolders()) GTEST_SKIP() << "the storage has no folders";
    auto a = createFile(folder_, "a.txt", "A");
    auto b = createFile(folder_, "b.txt", "B");
    struct Case {
        const char* name;
        bool moving;
        const char* target;
        ns::Integer code;
    };
    // Each attempt must fail, which is why one a.txt can serve all three rows. Copying a file onto
    // itself counts as an existing target and gives the copy code.
    const Case cases[] = {
        {"copy onto another file", false, "b.txt", DXErrorCodeCopyDestinationExists},
        {"copy onto itself", false, "a.txt", DXErrorCodeCopyDestinationExists},
        {"move onto another file", true, "b.txt", DXErrorCodeMoveDestinationExists},
    };
    if (harness_->copiesAndMovesReplace()) {
        // Its callers ask before and keep a backup: onto another file the copy
        // replaces it, onto itself it still fails and loses nothing.
        auto over = run([&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(a, folder_, "b.txt", std::move(done)); });
        ASSERT_FALSE(over.error);
        EXPECT_EQ(download(b), "A");
        auto itself = run([&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(a, folder_, "a.txt", std::move(done)); });
        EXPECT_TRUE(itself.error);
        EXPECT_EQ(download(a), "A");
    } else {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto result = run([&](DXStorageRequest& r, auto done) {
                if (c.moving) r.moveFile_toFolder_withName_completion(a, folder_, c.target, std::move(done));
                else r.copyFile_toFolder_withName_completion(a, folder_, c.target, std::move(done));
            });
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code(), c.code);
        }
        EXPECT_EQ(download(a), "A");
        EXPECT_EQ(download(b), "B");
    }

    // Both branches arrive here with a.txt holding A and a b.txt in the folder. The contents of
    // b.txt are A after a replacing copy and B otherwise, so what follows checks the moved file by
    // name only.
    auto sub = createFolder(folder_, "Sub");
    auto copied = run([&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(a, sub, "c.txt", std::move(done)); });
    ASSERT_FALSE(copied.error);
    auto copy = copied.output.objectAs<DXFile>();
    EXPECT_EQ(copy->pName(), String("c.txt"));
    EXPECT_EQ(download(copy), "A");
    auto moved = run([&](DXStorageRequest& r, auto done) { r.moveFile_toFolder_withName_completion(b, sub, "b.txt", std::move(done)); });
    ASSERT_FALSE(moved.error);
    // The copy leaves its source behind and the move does not: a.txt stays in the working folder,
    // b.txt is found only in Sub.
    EXPECT_EQ(namesOf(list(sub)), (std::vector<String>{"b.txt", "c.txt"}));
    EXPECT_EQ(namesOf(list(folder_)), (std::vector<String>{"Sub", "a.txt"}));
}

TEST_P(StorageContractTest, RenameKeepsTheFolderPartOfBothPaths) {
    if (!harness_->hasFolders()) GTEST_SKIP() << "the storage has no folders";
    auto sub = createFolder(folder_, "A");
    auto file = createFile(sub, "b.txt", "b");
    const String folderDisplay = sub->pHumanRedablePath().value_or("");
    auto result = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(file, "c.txt", std::move(done)); });
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.output.objectAs<DXFile>(), file);
    EXPECT_EQ(file->pName(), String("c.txt"));
    // The readable path is the folder's own with the new name put after it, so a folder shown as
    // /A gives /A/c.txt.
    EXPECT_EQ(file->pHumanRedablePath(), folderDisplay.stringByAppendingPathComponent("c.txt"));
    // Reading through the same item shows that it still leads to the file after the rename, not
    // just that its name changed.
    EXPECT_EQ(download(file), "b");

    auto renamed = run([&](DXStorageRequest& r, auto done) { r.renameFolder_to_withCompletion(sub, "B", std::move(done)); });
    ASSERT_FALSE(renamed.error);
    EXPECT_EQ(sub->pName(), String("B"));
    EXPECT_EQ(namesOf(list(folder_)), std::vector<String>{"B"});
}

TEST_P(StorageContractTest, DeletingAFolderRemovesEverythingInIt) {
    if (!harness_->hasFolders()) GTEST_SKIP() << "the storage has no folders";
    auto sub = createFolder(folder_, "Sub");
    // Sub holds a folder that itself holds a file, so a storage that can only remove empty folders
    // must clear the inner levels first.
    auto deeper = createFolder(sub, "Deeper");
    createFile(deeper, "x.txt", "x");
    auto file = createFile(folder_, "keep.txt", "k");
    auto result = run([&](DXStorageRequest& r, auto done) { r.deleteFolder_withCompletion(sub, std::move(done)); });
    EXPECT_FALSE(result.error);
    EXPECT_EQ(namesOf(list(folder_)), std::vector<String>{"keep.txt"});
    auto deleted = run([&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(file, std::move(done)); });
    EXPECT_FALSE(deleted.error);
    EXPECT_TRUE(list(folder_).empty());
}

}  // namespace

}  // namespace dockra::testing
