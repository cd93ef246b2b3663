// The ownCloud storage against a real Apache with mod_dav on loopback, in
// the "/cloud/remote.php/webdav/" layout, over HTTPS with the test
// authority and Basic: the storage contract, the connection test, names,
// what replaces and what never does.
#include "Dockra/Providers/OwnCloud/DXOwnCloudConnectionTest.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorageRequest.hpp"
#include "Dockra/Providers/Tests/OwnCloudTestSupport.hpp"
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "Platform/Testing/Net/TestCertificateAuthority.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using dockra::testing::ownCloudFile;
using dockra::testing::ownCloudFolder;
using dockra::testing::RequestResult;
using dockra::testing::StorageContractTest;
using ns::testing::ApacheDavServer;

namespace {

// These tests check the client from both ends: requests go through the storage, while files are
// prepared and inspected directly in the folder that Apache serves. OwnCloudServer starts the
// authority and then the server with a certificate from it. ApacheHarness uses it to run the
// shared contract suite, and DXOwnCloudApacheTest uses it for behaviour particular to this
// storage. Server paths begin with "/cloud/remote.php/webdav", and each item also carries a
// readable path that begins at "/".
const char* const cPassword = "fixture-dav-password";

// An HTTPS Apache with the test authority; the storage trusts that authority.
struct OwnCloudServer {
    // Members are destroyed in reverse order, so Apache goes before the authority that issued its
    // certificate.
    std::unique_ptr<ns::testing::TestCertificateAuthority> authority;
    std::unique_ptr<ApacheDavServer> apache;

    // Returns false with apache still null if the authority is not valid, so a caller must check
    // the pointer before it asks for the error log.
    bool start() {
        authority = std::make_unique<ns::testing::TestCertificateAuthority>(ns::testing::homePath("ca"));
        if (!authority->isValid()) return false;
        // The certificate has to name the loopback address, because a TLS client compares it with
        // the host in the URL.
        auto certificate = authority->issueServerCertificate("cloud", {"IP:127.0.0.1"});
        // No password is set here, so cPassword must match the one the server helper accepts.
        ApacheDavServer::Options options;
        options.certificateFile = certificate.certificateFile;
        options.keyFile = certificate.keyFile;
        apache = std::make_unique<ApacheDavServer>(ns::testing::homePath("apache"), options);
        return apache->isRunning();
    }
    // This is the address a user would enter; the storage adds "remote.php/webdav" to it by
    // itself.
    std::string server() const { return apache->url("/cloud/"); }
};

class ApacheHarness final : public dockra::testing::StorageHarness {
public:
    // Returns null if Apache is not installed or does not start. The "work" folder is made through
    // the storage's own request, so the contract cases start with a folder of their own below the
    // root. If that request fails, the failure is recorded but the storage is still returned.
    DXStoragePtr makeOpenStorage() override {
        if (!ApacheDavServer::isAvailable() || !server_.start()) return nullptr;
        storage_ = dockra::testing::makeOpenOwnCloudStorage(server_.server(), cPassword, server_.authority->certificateFile());
        auto made = dockra::testing::runWebDAVRequest(*storage_, [](DXStorageRequest& r, auto done) {
            r.createFolderWithName_inFolder_withCompletion("work", ownCloudFolder("/cloud/remote.php/webdav", "/"), std::move(done));
        });
        EXPECT_FALSE(made.error);
        return storage_;
    }
    DXFolderPtr workingFolder() override { return ownCloudFolder("/cloud/remote.php/webdav/work", "/work"); }
    DXFilePtr missingFile() override { return ownCloudFile("/cloud/remote.php/webdav/work/missing.txt", "/work/missing.txt"); }
    // These two answers tell the contract suite what to expect, and they must agree with the tests
    // below: a create onto an existing name fails, while a copy or move replaces the target.
    bool createsExclusively() const override { return true; }
    bool copiesAndMovesReplace() const override { return true; }

private:
    OwnCloudServer server_;
    DXStoragePtr storage_;
};

INSTANTIATE_TEST_SUITE_P(OwnCloud, StorageContractTest,
                         ::testing::Values(dockra::testing::HarnessFactory([] { return std::make_unique<ApacheHarness>(); })));

// GoogleTest builds a new fixture for each test, so each one starts its own server and gets a
// storage that is already open.
class DXOwnCloudApacheTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (!ApacheDavServer::isAvailable()) GTEST_SKIP() << "apache2 is not installed";
        // A fatal failure in SetUp, like the skip above, keeps the test body from running, so the
        // tests can use storage_ without checking it.
        ASSERT_TRUE(server_.start()) << (server_.apache ? server_.apache->errorLog() : "no authority");
        storage_ = dockra::testing::makeOpenOwnCloudStorage(server_.server(), cPassword, server_.authority->certificateFile());
    }

    RequestResult run(const dockra::testing::RequestStart& start) { return dockra::testing::runWebDAVRequest(*storage_, start); }
    // Gives the place on disk behind a name in the WebDAV root, so a test can set up or verify a
    // file without relying on the client under test.
    std::string onDisk(const std::string& name) const { return server_.apache->cloudFolder() + "/" + name; }

    OwnCloudServer server_;
    std::shared_ptr<DXOwnCloudStorage> storage_;
    DXFolderPtr root_ = ownCloudFolder("/cloud/remote.php/webdav", "/");
};

TEST_F(DXOwnCloudApacheTest, TheConnectionTestStoresOnlyATestedAccount) {
    auto fresh = dockra::testing::makeOwnCloudStorage(server_.authority->certificateFile());
    // Starts one connection test and waits for its end. The callback writes to locals by
    // reference, so connect must not return before the callback has run; hence the wait of up to
    // 120 seconds.
    auto connect = [&](const char* password) {
        ns::ErrorPtr result;
        bool done = false;
        DXOwnCloudConnectionTest::start(fresh, server_.server(), "ann", sec::SecretData(password), [&](const ns::ErrorPtr& error) {
            result = error;
            done = true;
        });
        // The result must not be delivered inside start, not even for a quick failure.
        EXPECT_FALSE(done);
        EXPECT_TRUE(runUntil([&] { return done; }, 120));
        return result;
    };
    // The wrong password goes first, on the same storage, to show that a 401 leaves it closed and
    // does not hinder the correct attempt that follows.
    ns::ErrorPtr wrong = connect("wrong");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->code(), 401);
    EXPECT_FALSE(fresh->isOpen());
    EXPECT_FALSE(connect(cPassword));
    EXPECT_TRUE(fresh->isOpen());
    EXPECT_EQ(fresh->fetchStoredHost(), server_.server());
    // The root is derived from the server address and has no slash at the end: ".../cloud/"
    // becomes "/cloud/remote.php/webdav".
    EXPECT_EQ(fresh->pRootFolderPath(), ns::String("/cloud/remote.php/webdav"));
    // This storage is made without the authority's certificate file. Address, user and password
    // are the same as in the successful attempt, so only the certificate can cause the refusal.
    auto untrusted = dockra::testing::makeOwnCloudStorage();
    bool done = false;
    ns::ErrorPtr refused;
    DXOwnCloudConnectionTest::start(untrusted, server_.server(), "ann", sec::SecretData(cPassword), [&](const ns::ErrorPtr& error) {
        refused = error;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }, 120));
    EXPECT_TRUE(refused) << "a certificate of an unknown authority is refused";
}

TEST_F(DXOwnCloudApacheTest, ListingDropsTheFolderItselfAndDecodesNamesOnce) {
    std::filesystem::create_directories(onDisk("sub"));
    ns::testing::writeFile(onDisk("a b.txt"), "twelve bytes");
    // The percent sign is part of the name on disk. It travels as "p%2520q.txt"; decoding once
    // gives "p%20q.txt", while decoding twice would give "p q.txt".
    ns::testing::writeFile(onDisk("p%20q.txt"), "x");
    auto result = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(root_, std::move(done)); });
    ASSERT_FALSE(result.error);
    std::map<std::string, ns::Id> byName;
    for (const ns::Id& item : *result.output.array()) byName[item.objectAs<DXItem>()->pName()->UTF8String()] = item;
    // A WebDAV listing of depth 1 also reports the folder itself, which would show up here as a
    // fourth entry.
    ASSERT_EQ(byName.size(), 3u);
    auto sub = byName["sub"].objectAs<DXFolder>();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->pPath(), ns::String("/cloud/remote.php/webdav/sub"));
    EXPECT_EQ(sub->pHumanRedablePath(), ns::String("/sub"));
    auto spaced = byName["a b.txt"].objectAs<DXFile>();
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->pPath(), ns::String("/cloud/remote.php/webdav/a b.txt"));
    EXPECT_EQ(spaced->pSizeInBytes(), 12u);
    // 1.7e9 seconds falls in late 2023, so a date that was lost or read as one near 1970 fails
    // here.
    EXPECT_GT(spaced->pModificationDate()->timeIntervalSince1970(), 1.7e9);
    ASSERT_TRUE(byName["p%20q.txt"].objectAs<DXFile>()) << "a name with a percent sign is decoded once, not twice";
}

TEST_F(DXOwnCloudApacheTest, PercentSpaceNamesColonsBeforeAnyRequestAndCreateNeverReplaces) {
    // The name combines a percent sign, a space and a colon. Creating a file accepts the colon,
    // unlike the rename and the folder creation further down.
    auto created = run([&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("p% q:r.txt", ns::Data::fromString("one"), root_, std::move(done));
    });
    ASSERT_FALSE(created.error);
    DXFilePtr file = created.output.objectAs<DXFile>();
    EXPECT_EQ(file->pPath(), ns::String("/cloud/remote.php/webdav/p% q:r.txt"));
    EXPECT_EQ(ns::testing::readFile(onDisk("p% q:r.txt")), "one");
    auto again = run([&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("p% q:r.txt", ns::Data::fromString("two"), root_, std::move(done));
    });
    ASSERT_TRUE(again.error);
    // A create onto a taken name reports the same code as a copy, and the first content must
    // survive.
    EXPECT_EQ(again.error->code(), DXErrorCodeCopyDestinationExists);
    EXPECT_EQ(ns::testing::readFile(onDisk("p% q:r.txt")), "one");

    auto colon = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(file, "x:y.txt", std::move(done)); });
    ASSERT_TRUE(colon.error);
    EXPECT_EQ(colon.error->domain(), ns::OwnCloudErrorDomain);
    // Rename and folder creation report a colon with different codes, so the two cases cannot
    // share one expectation.
    EXPECT_EQ(colon.error->code(), ns::OwnCloudErrorCodeForbiddenCharactersInDestination);
    auto folder = run([&](DXStorageRequest& r, auto done) { r.createFolderWithName_inFolder_withCompletion("a:b", root_, std::move(done)); });
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->code(), ns::OwnCloudErrorCodeForbiddenCharacters);
    EXPECT_FALSE(std::filesystem::exists(onDisk("a:b")));
}

TEST_F(DXOwnCloudApacheTest, RenameNeverReplacesButCopyAndMoveDo) {
    std::filesystem::create_directories(onDisk("Archive"));
    ns::testing::writeFile(onDisk("Archive/kept.txt"), "kept");
    ns::testing::writeFile(onDisk("notes"), "notes");
    ns::testing::writeFile(onDisk("a.txt"), "source");
    ns::testing::writeFile(onDisk("b.txt"), "old target");
    ns::testing::writeFile(onDisk("c.txt"), "moved");
    auto notes = ownCloudFile("/cloud/remote.php/webdav/notes", "/notes");
    // The target is an existing folder with a file in it. A WebDAV MOVE that overwrites would
    // delete the whole folder first, which is why kept.txt is checked afterwards.
    auto renamed = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(notes, "Archive", std::move(done)); });
    ASSERT_TRUE(renamed.error);
    EXPECT_EQ(renamed.error->code(), DXErrorCodeMoveDestinationExists);
    EXPECT_EQ(ns::testing::readFile(onDisk("Archive/kept.txt")), "kept");
    // A failed rename must leave the file object as it was, or it would point to a name that is
    // not its own.
    EXPECT_EQ(notes->pName(), ns::String("notes"));

    // The content of b.txt shows each step: "old target" becomes "source" after the copy and
    // "moved" after the move, which also removes c.txt.
    auto copied = run([&](DXStorageRequest& r, auto done) {
        r.copyFile_toFolder_withName_completion(ownCloudFile("/cloud/remote.php/webdav/a.txt", "/a.txt"), root_, "b.txt", std::move(done));
    });
    ASSERT_FALSE(copied.error);
    EXPECT_EQ(ns::testing::readFile(onDisk("b.txt")), "source");
    EXPECT_EQ(copied.output.objectAs<DXFile>()->pPath(), ns::String("/cloud/remote.php/webdav/b.txt"));
    auto moved = run([&](DXStorageRequest& r, auto done) {
        r.moveFile_toFolder_withName_completion(ownCloudFile("/cloud/remote.php/webdav/c.txt", "/c.txt"), root_, "b.txt", std::move(done));
    });
    ASSERT_FALSE(moved.error);
    EXPECT_EQ(ns::testing::readFile(onDisk("b.txt")), "moved");
    EXPECT_FALSE(std::filesystem::exists(onDisk("c.txt")));

    // Although copies may replace, a copy of a file onto itself is refused with a code of its own.
    auto onto = run([&](DXStorageRequest& r, auto done) {
        r.copyFile_toFolder_withName_completion(ownCloudFile("/cloud/remote.php/webdav/b.txt", "/b.txt"), root_, "b.txt", std::move(done));
    });
    ASSERT_TRUE(onto.error);
    EXPECT_EQ(onto.error->code(), ns::OwnCloudErrorCodeSameSourceAndDestination);
}

TEST_F(DXOwnCloudApacheTest, UploadKeepsTheObjectWithTheNewDateAndInfoOnAGoneFileIs6) {
    ns::testing::writeFile(onDisk("u.txt"), "before");
    // The file is set back 48 hours so that the date after the upload is clearly newer; the check
    // below asks for more than one hour.
    std::filesystem::last_write_time(onDisk("u.txt"), std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    auto listed = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(root_, std::move(done)); });
    ASSERT_FALSE(listed.error);
    // The first entry is enough because u.txt is the only file in the folder.
    DXFilePtr file = listed.output.array()->at(0).objectAs<DXFile>();
    ASSERT_TRUE(file);
    const double old = file->pModificationDate()->timeIntervalSince1970();
    auto uploaded = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("after!"), file, std::move(done)); });
    ASSERT_FALSE(uploaded.error) << uploaded.error->localizedDescription().UTF8String();
    // The upload must return the very object it was given, updated in place, so other holders of
    // it see the new date as well.
    EXPECT_EQ(uploaded.output.objectAs<DXFile>(), file);
    EXPECT_GT(file->pModificationDate()->timeIntervalSince1970(), old + 3600);
    EXPECT_EQ(ns::testing::readFile(onDisk("u.txt")), "after!");

    // The file is removed behind the client's back, so the file object still looks valid and only
    // the server can tell that it is gone.
    std::filesystem::remove(onDisk("u.txt"));
    auto info = run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(file, std::move(done)); });
    ASSERT_TRUE(info.error);
    EXPECT_EQ(info.error->code(), DXErrorCodeFileDoesNotExist);
}

TEST_F(DXOwnCloudApacheTest, QuickSavesCarryAStrongTagAndAnotherClientsWriteIsRefused) {
    ns::testing::writeFile(onDisk("w.txt"), "one");
    // Lists the root with the given storage and takes the only entry. Each storage gets a DXFile
    // of its own, so one client's save does not refresh what the other one knows.
    auto firstFile = [&](const std::shared_ptr<DXOwnCloudStorage>& storage) {
        auto listed = dockra::testing::runWebDAVRequest(*storage, [&](DXStorageRequest& r, auto done) {
            r.listFolder_withCompletion(root_, std::move(done));
        });
        EXPECT_FALSE(listed.error);
        return listed.error ? nullptr : listed.output.array()->at(0).objectAs<DXFile>();
    };
    auto upload = [&](const std::shared_ptr<DXOwnCloudStorage>& storage, const DXFilePtr& file, const char* text) {
        return dockra::testing::runWebDAVRequest(*storage, [&](DXStorageRequest& r, auto done) {
            r.uploadContents_forFile_withCompletion(ns::Data::fromString(text), file, std::move(done));
        });
    };
    DXFilePtr mine = firstFile(storage_);
    // Apache marks a tag as weak while the file has only just been changed, and If-Match never
    // matches a weak tag. Two saves in quick succession therefore work only if the client obtains
    // a strong tag before the second.
    ASSERT_TRUE(mine);
    // The second save starts from the weak tag the first one brought back.
    for (const char* text : {"two", "three"}) ASSERT_FALSE(upload(storage_, mine, text).error) << text;
    // Another client reads and writes the same length within the second; our next save must not replace it.
    auto other = dockra::testing::makeOpenOwnCloudStorage(server_.server(), cPassword, server_.authority->certificateFile());
    DXFilePtr theirs = firstFile(other);
    ASSERT_TRUE(theirs);
    ASSERT_FALSE(upload(other, theirs, "THREE").error);
    // The object still holds what this client learned after saving "three", so this save starts
    // from an outdated state and has to fail.
    auto refused = upload(storage_, mine, "mine!");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), DXErrorCodeWriteFailed);
    EXPECT_EQ(ns::testing::readFile(onDisk("w.txt")), "THREE");
    std::istringstream requests(server_.apache->requestLog());
    int puts = 0;
    for (std::string line; std::getline(requests, line);) {
        // The space after the name ends the path, so only requests for exactly this file count.
        if (!line.starts_with("PUT /cloud/remote.php/webdav/w.txt ")) continue;
        ++puts;
        // A strong tag: a header there, without the weak marker.
        EXPECT_EQ(line.find("if-match=-"), std::string::npos) << line;
        EXPECT_EQ(line.find("W/"), std::string::npos) << line;
    }
    // Four saves were tried but only three PUTs are expected: "two", "three" and "THREE". The
    // refused "mine!" must end before a PUT is sent.
    EXPECT_EQ(puts, 3);
}

}  // namespace
