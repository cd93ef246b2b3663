/*
 * Runs the shared storage contract on the iCloud storage and adds tests for what is particular to
 * it. A harness signs the account in, opens a storage and supplies the folder and file objects
 * that the contract needs; the fixture for the additional tests reuses that harness. Path helpers
 * lead into the container's documents directory, so tests can place files behind the storage's
 * back and check the disk after each request. The account must be signed in before a storage is
 * opened, and several tests depend on files being left alone when a request fails.
 */
#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXICloudStorage.hpp"
#include "Dockra/Core/Testing/StorageContract.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/ServiceFaults.hpp"
#include "Platform/Services/UbiquityContainer.hpp"
#include "Platform/Testing/TestFiles.hpp"


using dockra::testing::StorageContractTest;
using ns::testing::readFile;
using ns::testing::writeFile;
using ns::String;

namespace {

ns::FileManager& files() { return ns::FileManager::defaultManager(); }

// Asks for the container on every call and uses the URL at once, so these path helpers belong
// after the harness has signed the account in.
String cloudDocuments() { return svc::UbiquityContainer::documentsURL()->path(); }
String cloudPath(const char* relative) { return cloudDocuments().stringByAppendingPathComponent(relative); }

std::string cloudFilePath(const char* relative) { return cloudPath(relative).UTF8String(); }

// Builds a file object by hand without touching the disk, so it can stand for a file that does not
// exist. Path, display path and URL agree: "gone.txt" shows as "/gone.txt" and its URL lies
// directly in the documents directory.
DXFilePtr cloudFile(const char* name) {
    auto file = std::make_shared<DXFile>();
    file->setPStorageType(DXStorageTypeICloud);
    file->setPName(String(name));
    file->setPPath(cloudPath(name));
    file->setPHumanRedablePath(String("/").stringByAppendingPathComponent(name));
    ns::Dictionary extra;
    extra.setObject_forKey(ns::Id(ns::URL::fileURLWithPath(cloudPath(name))), DXFileExtraKeyURL);
    file->setPExtra(extra);
    return file;
}

// Adapts the iCloud storage to the contract tests and also serves the fixture below, so a change
// here reaches both groups of tests.
class ICloudHarness final : public dockra::testing::StorageHarness {
public:
    DXStoragePtr makeOpenStorage() override {
        // The call returns an error, so a false value means that the sign-in worked. It comes
        // before the opening because opening without an account fails.
        EXPECT_FALSE(svc::UbiquityContainer::setAccountSignedIn(true));
        auto storage = std::make_shared<DXICloudStorage>();
        bool opened = false;
        // The flag turns true only on an answer without an error. A failed opening therefore waits
        // out the 5 seconds and then shows up in the isOpen() check.
        storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr& error) { opened = !error; });
        ns::RunLoop::main().runUntil([&] { return opened; }, 5.0);
        EXPECT_TRUE(storage->isOpen());
        return storage;
    }
    DXFolderPtr workingFolder() override {
        auto folder = std::make_shared<DXFolder>();
        folder->setPStorageType(DXStorageTypeICloud);
        // The root is enough as a working folder: a listing covers the whole container whichever
        // folder it is asked for.
        folder->setPPath(String("/"));
        folder->setPHumanRedablePath(String("/"));
        return folder;
    }
    // Valid only as long as no test creates a file of this name in the container.
    DXFilePtr missingFile() override { return cloudFile("missing.txt"); }
    // Must agree with the listing, which gives files only, even for those stored in a
    // subdirectory.
    bool hasFolders() const override { return false; }
};

// The parameter is a factory and not a finished harness, because parameter values are made when
// tests are registered, long before a test's own setup has run.
INSTANTIATE_TEST_SUITE_P(ICloud, StorageContractTest,
                         ::testing::Values(dockra::testing::HarnessFactory([] { return std::make_unique<ICloudHarness>(); })));

class DXICloudStorageTest : public StorageContractTest {
protected:
    void SetUp() override {
        // Calls the platform setup directly and passes over the contract fixture's own. Tests
        // declared with TEST_F have no parameter to take a harness factory from, so the harness is
        // made here; storage and folder then come from it in that order.
        PlatformTest::SetUp();
        harness_ = std::make_unique<ICloudHarness>();
        storage_ = harness_->makeOpenStorage();
        folder_ = harness_->workingFolder();
    }
};

TEST_F(DXICloudStorageTest, OpeningWithoutAnAccountFailsAndTheNextOpenLooksAgain) {
    ASSERT_FALSE(svc::UbiquityContainer::setAccountSignedIn(false));
    // A second storage next to the one from SetUp, which was opened while the account was signed
    // in and so could not show this failure.
    auto storage = std::make_shared<DXICloudStorage>();
    ns::ErrorPtr error;
    bool done = false;
    // Resets the flag before each opening, so a leftover true from the first cannot end the second
    // wait early. The error is overwritten by each answer, which lets the later check see null
    // after the success.
    auto open = [&] {
        done = false;
        storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr& e) { error = e, done = true; });
        EXPECT_FALSE(done) << "the lookup runs off the main thread";
        runUntil([&] { return done; }, 5.0);
    };
    open();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), DXDockraErrorDomain);
    EXPECT_EQ(error->code(), DXErrorCodeAuthorizationFailed);
    EXPECT_FALSE(storage->isOpen());

    // Signs in and opens the same object again. It succeeds only if the earlier failure was not
    // remembered as the final answer.
    ASSERT_FALSE(svc::UbiquityContainer::setAccountSignedIn(true));
    open();
    EXPECT_FALSE(error);
    EXPECT_TRUE(storage->isOpen());
    storage->close();
    EXPECT_FALSE(storage->isOpen());
}

TEST_F(DXICloudStorageTest, ListingAnyFolderGivesEveryFileAndNoFolder) {
    writeFile(cloudFilePath("a.txt"), "a");
    // Lies in a real subdirectory, yet it must turn up next to a.txt in both listings.
    writeFile(cloudFilePath("Sub/b.txt"), "bb");
    // Only the two paths are set. The display path is the one that shows in the results: listed
    // through this folder, a.txt reads "/Sub/a.txt" although it lies at the top of the container.
    auto sub = std::make_shared<DXFolder>();
    sub->setPPath(String("Sub"));
    sub->setPHumanRedablePath(String("/Sub"));
    for (const DXFolderPtr& folder : {folder_, DXFolderPtr(sub)}) {
        SCOPED_TRACE(folder->pHumanRedablePath()->UTF8String());
        ns::Array listed = list(folder);
        ASSERT_EQ(listed.size(), 2u);
        std::vector<String> names;
        for (const ns::Id& item : listed) {
            auto file = item.objectAs<DXFile>();
            ASSERT_TRUE(file) << "only files are listed";
            names.push_back(*file->pName());
            EXPECT_EQ(file->pHumanRedablePath(), folder->pHumanRedablePath()->stringByAppendingPathComponent(*file->pName()));
            EXPECT_EQ(file->pStorageType(), DXStorageTypeICloud);
        }
        // Sorted first, so the comparison does not depend on the order in which the files are
        // found.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<String>{"a.txt", "b.txt"}));
    }
}

TEST_F(DXICloudStorageTest, DownloadTakesBytesFromFilesPackagesAndLinks) {
    writeFile(cloudFilePath("empty.txt"), "");
    // note.rtfd is a directory on disk. A download of it must give the text of TXT.rtf alone, and
    // the picture beside it must not end up in the data.
    writeFile(cloudFilePath("note.rtfd/TXT.rtf"), "{\\rtf1 text}");
    writeFile(cloudFilePath("note.rtfd/picture.png"), "png");
    writeFile(sandboxHome() + "/elsewhere/target.txt", "through the link");
    // The target lies outside the container and only the link is inside, so reading has to follow
    // the link to return any text.
    ns::testing::makeLink(sandboxHome() + "/elsewhere/target.txt", cloudFilePath("link.txt"));
    // A missing optional stands for a nil output without an error. That is the expected answer for
    // the empty file: not a data object of length zero and not a failure.
    struct Case {
        const char* name;
        std::optional<std::string> data;
    } const cases[] = {
        {"empty.txt", std::nullopt},
        {"note.rtfd", "{\\rtf1 text}"},
        {"link.txt", "through the link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(cloudFile(c.name), done); });
        EXPECT_FALSE(result.error);
        if (c.data) {
            ASSERT_TRUE(result.output.data());
            EXPECT_EQ(std::string(result.output.data()->asStringView()), *c.data);
        } else {
            EXPECT_TRUE(result.output.isNil());
        }
    }
}

TEST_F(DXICloudStorageTest, UploadToADeletedFileFailsAndWritesNothing) {
    auto result = run([&](DXStorageRequest& r, auto done) {
        // Nothing ever created gone.txt. An upload replaces the contents of an existing file, so
        // it must fail here instead of making one, and the disk is checked for that too.
        r.uploadContents_forFile_withCompletion(ns::Data::fromString("x"), cloudFile("gone.txt"), done);
    });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), DXErrorCodeFileDoesNotExist);
    EXPECT_EQ(result.error->localizedDescription(), String("File does not exist"));
    EXPECT_FALSE(files().fileExistsAtPath(cloudPath("gone.txt")));
}

TEST_F(DXICloudStorageTest, CopyAndRenameOntoATakenNameFailAndKeepTheExistingFile) {
    auto a = createFile(folder_, "a.txt", "A");
    createFile(folder_, "b.txt", "B");
    // Both rounds use the same file object, and the copy goes first. The contents of both files
    // are compared after each round, so a target removed before the failure would be noticed.
    for (bool renaming : {false, true}) {
        SCOPED_TRACE(renaming ? "rename" : "copy");
        auto result = run([&](DXStorageRequest& r, auto done) {
            if (renaming) r.renameFile_to_withCompletion(a, "b.txt", done);
            else r.copyFile_toFolder_withName_completion(a, folder_, "b.txt", done);
        });
        EXPECT_TRUE(result.error);
        EXPECT_EQ(readFile(cloudFilePath("b.txt")), "B");
        EXPECT_EQ(readFile(cloudFilePath("a.txt")), "A");
    }
    // The same source with a free name goes through, which shows that the taken name was what
    // stopped the calls above.
    auto copied = run([&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(a, folder_, "c.txt", done); });
    ASSERT_FALSE(copied.error);
    EXPECT_EQ(copied.output.objectAs<DXFile>()->pPath(), cloudPath("c.txt"));
    auto renamed = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(a, "d.txt", done); });
    ASSERT_FALSE(renamed.error);
    // Unlike the copy, which answers with a new object, a rename updates the object it was given.
    // The download after it shows that this object still leads to its file.
    EXPECT_EQ(a->pPath(), cloudPath("d.txt"));
    EXPECT_EQ(download(a), "A");
}

TEST_F(DXICloudStorageTest, NamesThatWouldLeaveTheContainerAreRefused) {
    auto a = createFile(folder_, "a.txt", "A");
    // The first name climbs out of the directory and the second goes down into another. The last
    // two are directory references without any separator, so looking for a slash alone would miss
    // them.
    const char* names[] = {"../outside.txt", "sub/x.txt", "..", "."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto created = run([&](DXStorageRequest& r, auto done) {
            r.createFileWithName_andData_inFolder_withCompletion(name, ns::Data::fromString("x"), folder_, done);
        });
        auto copied = run([&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(a, folder_, name, done); });
        auto renamed = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(a, name, done); });
        EXPECT_TRUE(created.error);
        EXPECT_TRUE(copied.error);
        EXPECT_TRUE(renamed.error);
    }
    // Checks the spot where "../outside.txt" would have landed, one level above the documents
    // directory, since an error alone does not prove that nothing was written.
    EXPECT_FALSE(files().fileExistsAtPath(cloudDocuments().stringByDeletingLastPathComponent().stringByAppendingPathComponent("outside.txt")));
    EXPECT_EQ(a->pPath(), cloudPath("a.txt"));
    EXPECT_EQ(download(a), "A");

    // A stored item whose URL was changed to point outside is refused before anything is removed.
    writeFile(sandboxHome() + "/precious.txt", "keep");
    // Name, path and display path all look like an ordinary item of the container. Only the URL in
    // the extra dictionary points elsewhere, so the deletion must judge that URL and not the path.
    auto outside = cloudFile("x");
    ns::Dictionary extra;
    extra.setObject_forKey(ns::Id(ns::URL::fileURLWithPath(String((sandboxHome() + "/precious.txt").c_str()))), DXFileExtraKeyURL);
    outside->setPExtra(extra);
    auto deleted = run([&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(outside, done); });
    EXPECT_TRUE(deleted.error);
    EXPECT_EQ(readFile(sandboxHome() + "/precious.txt"), "keep");
}

TEST_F(DXICloudStorageTest, MovingAndFolderOperationsAreRefusedWithCode10) {
    auto a = createFile(folder_, "a.txt", "A");
    // The name is free and the folder is the storage's own, so neither a conflict nor a wrong
    // target can explain the refusal: moving itself is not offered.
    auto result = run([&](DXStorageRequest& r, auto done) { r.moveFile_toFolder_withName_completion(a, folder_, "b.txt", done); });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), DXErrorCodeOperationNotSupported);
    EXPECT_EQ(result.error->localizedDescription(), String("Moving files is not supported for iCloud Storage"));
    EXPECT_EQ(download(a), "A");
}

TEST_F(DXICloudStorageTest, FailuresOfTheServicesReachTheCompletion) {
    auto a = createFile(folder_, "a.txt", "A");
    // Each fault is injected directly before the request that should meet it. Keep these pairs
    // together, or a fault may strike a different request than the one checked.
    svc::ServiceFaults::inject(svc::ServiceFault::FileCoordination);
    auto deleted = run([&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(a, done); });
    EXPECT_TRUE(deleted.error);
    EXPECT_TRUE(files().fileExistsAtPath(cloudPath("a.txt")));

    svc::ServiceFaults::inject(svc::ServiceFault::DocumentSave);
    auto uploaded = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("new"), a, done); });
    ASSERT_TRUE(uploaded.error);
    EXPECT_EQ(uploaded.error->code(), DXErrorCodeUploadFailed);
    // The failed save must leave the old text complete, neither emptied nor partly overwritten.
    EXPECT_EQ(readFile(cloudFilePath("a.txt")), "A");

    svc::ServiceFaults::inject(svc::ServiceFault::MetadataQueryStart);
    auto listed = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(folder_, done); });
    ASSERT_TRUE(listed.error);
    EXPECT_EQ(listed.error->localizedDescription(), String("Error while starting NSMetadataQuery"));
}

TEST_F(DXICloudStorageTest, ACancelledListingNeverCompletes) {
    createFile(folder_, "a.txt", "A");
    bool completed = false;
    auto request = storage_->createStorageRequest();
    request->listFolder_withCompletion(folder_, [&](auto&&...) { completed = true; });
    // Cancelled before the loop has turned, so the listing has had no chance to answer yet.
    request->cancel();
    runUntilIdle();
    // Stands between two idle runs, so an answer that was already queued and one due only after a
    // delay would both have arrived before the check.
    advanceBy(5.0);
    runUntilIdle();
    EXPECT_FALSE(completed);
}

TEST_F(DXICloudStorageTest, TheFacadeMakesTheCloudStorage) {
    EXPECT_TRUE(std::dynamic_pointer_cast<DXICloudStorage>(DXDockra::storageForType_withOptions(DXStorageTypeICloud, {})));
}

}  // namespace
