// The WebDAV storage against a real Apache with mod_dav on loopback: the
// storage contract, the connection test, awkward names, versions.
#include "Dockra/Providers/Tests/WebDAVTestSupport.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "Platform/Testing/Net/TestCertificateAuthority.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using dockra::testing::RequestResult;
using dockra::testing::StorageContractTest;
using dockra::testing::runWebDAVRequest;
using dockra::testing::webDAVFile;
using dockra::testing::webDAVFolder;
using ns::testing::ApacheDavServer;

namespace {

const char* const cPassword = "fixture-dav-password";

class ApacheHarness final : public dockra::testing::StorageHarness {
public:
    DXStoragePtr makeOpenStorage() override {
        if (!ApacheDavServer::isAvailable()) return nullptr;
        apache_ = std::make_unique<ApacheDavServer>(ns::testing::homePath("apache"), ApacheDavServer::Options{});
        if (!apache_->isRunning()) return nullptr;
        storage_ = dockra::testing::makeOpenWebDAVStorage(apache_->url("/dav/"), "ann", cPassword);
        auto made = dockra::testing::runRequest(*storage_, [](DXStorageRequest& r, auto done) {
            r.createFolderWithName_inFolder_withCompletion("work", webDAVFolder("/dav/", "/"), std::move(done));
        });
        EXPECT_FALSE(made.error);
        return storage_;
    }
    DXFolderPtr workingFolder() override { return webDAVFolder("/dav/work", "/work"); }
    DXFilePtr missingFile() override { return webDAVFile("/dav/work/missing.txt", "/work/missing.txt"); }
    bool createsExclusively() const override { return true; }

private:
    std::unique_ptr<ApacheDavServer> apache_;
    DXStoragePtr storage_;
};

INSTANTIATE_TEST_SUITE_P(WebDAV, StorageContractTest,
                         ::testing::Values(dockra::testing::HarnessFactory([] { return std::make_unique<ApacheHarness>(); })));

class DXWebDAVApacheTest : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (!ApacheDavServer::isAvailable()) GTEST_SKIP() << "apache2 is not installed";
    }

    void start(ApacheDavServer::Options options = {}) {
        apache_ = std::make_unique<ApacheDavServer>(ns::testing::homePath("apache"), options);
        ASSERT_TRUE(apache_->isRunning()) << apache_->errorLog();
    }

    ns::ErrorPtr connect(const std::shared_ptr<DXWebDAVStorage>& storage, const std::string& server, const char* password) {
        bool done = false;
        ns::ErrorPtr result;
        DXWebDAVConnectionTest::start(storage, server, "ann", sec::SecretData(password), [&](const ns::ErrorPtr& error) {
            result = error;
            done = true;
        });
        EXPECT_FALSE(done) << "the completion ran inside the call";
        EXPECT_TRUE(runUntil([&] { return done; }, 120));
        return result;
    }

    RequestResult run(DXStorage& storage, const dockra::testing::RequestStart& start) {
        return runWebDAVRequest(storage, start);
    }

    std::unique_ptr<ApacheDavServer> apache_;
};

TEST_F(DXWebDAVApacheTest, ConnectionTestStoresOnlyATestedAccount) {
    start();
    auto keychain = std::make_shared<sec::MemoryKeychainStore>();
    auto storage = dockra::testing::makeWebDAVStorage(keychain);
    ns::ErrorPtr refused = connect(storage, apache_->url("/dav/"), "wrong-password");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), 401);
    EXPECT_FALSE(storage->isOpen());
    EXPECT_TRUE(keychain->readItems().items.empty());

    ns::ErrorPtr withUser = connect(storage, "http://ann:" + std::string(cPassword) + "@127.0.0.1:" + std::to_string(apache_->port()) + "/dav/", cPassword);
    ASSERT_TRUE(withUser);
    EXPECT_EQ(withUser->code(), 0);

    EXPECT_FALSE(connect(storage, apache_->url("/dav/"), cPassword));
    EXPECT_TRUE(storage->isOpen());
    EXPECT_EQ(storage->fetchStoredHost(), apache_->url("/dav/"));
    EXPECT_EQ(storage->pRootFolderPath(), ns::String("/dav/"));
    EXPECT_EQ(storage->pBasePath(), ns::String("http://127.0.0.1:" + std::to_string(apache_->port())));
    for (const auto& line : log().lines()) EXPECT_EQ(line.find(cPassword), std::string::npos) << line;
}

TEST_F(DXWebDAVApacheTest, AwkwardNamesAreListedAsTheyAreAndReadBack) {
    start();
    auto storage = dockra::testing::makeOpenWebDAVStorage(apache_->url("/dav/"), "ann", cPassword);
    auto root = webDAVFolder("/", "/");
    const std::vector<std::string> files = {"with space.txt", "%41.txt", "% .txt", "hash#.txt", "what?.txt",
                                            "caf\xC3\xA9.txt", "cafe\xCC\x81.txt", ".hidden.txt"};
    for (const std::string& name : files) {
        auto made = run(*storage, [&](DXStorageRequest& r, auto done) {
            r.createFileWithName_andData_inFolder_withCompletion(ns::String(name), ns::Data::fromString(name), webDAVFolder("/dav/", "/"),
                                                                 std::move(done));
        });
        ASSERT_FALSE(made.error) << name << ": " << made.error->localizedDescription().UTF8String();
    }
    for (const char* folder : {"Empty", "Nested"}) {
        ASSERT_FALSE(run(*storage, [&](DXStorageRequest& r, auto done) {
                         r.createFolderWithName_inFolder_withCompletion(folder, webDAVFolder("/dav/", "/"), std::move(done));
                     }).error);
    }
    ASSERT_FALSE(run(*storage, [&](DXStorageRequest& r, auto done) {
                     r.createFolderWithName_inFolder_withCompletion("Inner", webDAVFolder("/dav/Nested", "/Nested"), std::move(done));
                 }).error);

    auto listed = run(*storage, [&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(root, std::move(done)); });
    ASSERT_FALSE(listed.error);
    EXPECT_EQ(root->pPath(), ns::String("/dav/"));  // the account's real root, on the folder itself
    std::map<std::string, ns::Id> byName;
    for (const ns::Id& item : *listed.output.array()) byName[item.objectAs<DXItem>()->pName()->UTF8String()] = item;
    EXPECT_EQ(byName.size(), files.size() - 1 + 2);  // no hidden file; two folders
    EXPECT_FALSE(byName.count(".hidden.txt"));
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ASSERT_TRUE(byName.count(files[i]));
        auto file = byName[files[i]].objectAs<DXFile>();
        ASSERT_TRUE(file);
        EXPECT_EQ(file->pPath(), ns::String("/dav/" + files[i]));
        EXPECT_EQ(file->pHumanRedablePath(), ns::String("/" + files[i]));
        EXPECT_EQ(file->pSizeInBytes(), files[i].size());
        EXPECT_TRUE(file->pModificationDate());
        auto read = run(*storage, [&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, std::move(done)); });
        ASSERT_TRUE(read.output.data());
        EXPECT_EQ(read.output.data()->asStringView(), files[i]);
    }
    auto nested = byName["Nested"].objectAs<DXFolder>();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->pPath(), ns::String("/dav/Nested"));
    auto inner = run(*storage, [&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(nested, std::move(done)); });
    ASSERT_EQ(inner.output.array()->size(), 1u);
    EXPECT_EQ(inner.output.array()->front().objectAs<DXFolder>()->pPath(), ns::String("/dav/Nested/Inner"));
    auto empty = run(*storage, [&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(byName["Empty"].objectAs<DXFolder>(), std::move(done)); });
    EXPECT_FALSE(empty.error);
    EXPECT_TRUE(empty.output.array()->empty());
}

TEST_F(DXWebDAVApacheTest, SavesInQuickSuccessionPassAndAChangeByAnotherClientIsRefused) {
    start();
    auto storage = dockra::testing::makeOpenWebDAVStorage(apache_->url("/dav/"), "ann", cPassword);
    auto created = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("a.txt", ns::Data::fromString("one"), webDAVFolder("/dav/", "/"), std::move(done));
    });
    auto file = created.output.objectAs<DXFile>();
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->pExtra()->objectForKey(DXWebDAVStorageExtraKeyETag).stringValue());
    auto upload = [&](const DXFilePtr& target, const char* text) {
        return run(*storage, [&](DXStorageRequest& r, auto done) {
            r.uploadContents_forFile_withCompletion(ns::Data::fromString(text), target, std::move(done));
        });
    };
    // Within one second the server's tags are weak; saving again must not look like a conflict.
    for (const char* text : {"two", "three!", "four"}) {
        auto saved = upload(file, text);
        ASSERT_FALSE(saved.error) << text << ": " << saved.error->localizedDescription().UTF8String();
    }
    // Another client changes the file; this one's next save is refused and nothing is written.
    auto other = dockra::testing::makeOpenWebDAVStorage(apache_->url("/dav/"), "ann", cPassword);
    auto theirs = webDAVFile("/dav/a.txt", "/a.txt");
    ASSERT_FALSE(run(*other, [&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(theirs, std::move(done)); }).error);
    auto fresh = run(*other, [&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(theirs, std::move(done)); });
    ASSERT_FALSE(upload(fresh.output.objectAs<DXFile>(), "their change, longer").error);
    auto refused = upload(file, "mine");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), DXDockraErrorDomain);
    EXPECT_EQ(refused.error->code(), DXErrorCodeWriteFailed);
    EXPECT_EQ(refused.error->localizedDescription(), ns::String("File changed on the server: /a.txt"));
    EXPECT_EQ(ns::testing::readFile(apache_->davFolder() + "/a.txt"), "their change, longer");
    // No upload over the file went without a condition the server checks: a
    // strong If-Match, or (over a weak tag) the token of a lock taken before
    // the version was read, so a write by another client between our check
    // and our PUT is refused by the server too.
    // Apache logs a request once its answer is out: the last lines may come a moment later.
    auto count = [&](const std::string& start) {
        std::istringstream lines(apache_->requestLog());
        int found = 0;
        for (std::string line; std::getline(lines, line);) found += line.starts_with(start);
        return found;
    };
    for (int attempt = 0; attempt < 100 && count("LOCK /dav/a.txt 200 ") != count("UNLOCK /dav/a.txt 204 "); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Every lock taken was released.
    EXPECT_EQ(count("LOCK /dav/a.txt 200 "), count("UNLOCK /dav/a.txt 204 ")) << apache_->requestLog();
    std::istringstream requests(apache_->requestLog());
    int overwrites = 0, underLock = 0;
    for (std::string line; std::getline(requests, line);) {
        // A request turned away for its credentials (401) never reached the file and is sent again with them.
        if (line.find(" 401 ") != std::string::npos) continue;
        // A creation (201) overwrites nothing.
        if (!line.starts_with("PUT /dav/a.txt ") || line.find(" 201 ") != std::string::npos) continue;
        ++overwrites;
        if (line.find("if=(<opaquelocktoken:") != std::string::npos) {
            ++underLock;
            continue;
        }
        // A strong tag: a header there, without the weak marker.
        EXPECT_EQ(line.find("if-match=-"), std::string::npos) << line;
        EXPECT_EQ(line.find("W/"), std::string::npos) << line;
    }
    EXPECT_EQ(overwrites, 4);
    // The saves within a second of the last write (ours, three times in a row) went under a lock.
    EXPECT_GE(underLock, 3) << apache_->requestLog();
}

// Another client holds a lock on the file: a save over a weak tag (refused
// at our LOCK) and one over a strong tag (refused at the PUT) both say so,
// and the file keeps the other client's text. Once it unlocks, a save passes.
TEST_F(DXWebDAVApacheTest, AFileLockedByAnotherClientIsReportedAndKept) {
    start();
    auto storage = dockra::testing::makeOpenWebDAVStorage(apache_->url("/dav/"), "ann", cPassword);
    auto created = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("l.txt", ns::Data::fromString("theirs"), webDAVFolder("/dav/", "/"), std::move(done));
    });
    ASSERT_TRUE(created.output.objectAs<DXFile>());
    const std::string weakTag = dx_webdav::storedTagOf(*created.output.objectAs<DXFile>()).value_or("");
    ASSERT_TRUE(dx_webdav::isWeakTag(weakTag));
    // The same file written a minute ago: its tag is strong.
    const std::string served = apache_->davFolder() + "/l.txt";
    std::filesystem::last_write_time(served, std::filesystem::last_write_time(served) - std::chrono::minutes(1));
    auto info = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.loadInfoForFile_withCompletion(created.output.objectAs<DXFile>(), std::move(done));
    });
    auto file = info.output.objectAs<DXFile>();
    ASSERT_TRUE(file);
    const std::string strongTag = dx_webdav::storedTagOf(*file).value_or("");
    ASSERT_FALSE(dx_webdav::isWeakTag(strongTag)) << strongTag;
    auto other = std::make_shared<ns::WebDAVClient>(ns::URL::URLWithString(ns::String(apache_->url("/dav/"))), "ann", cPassword);
    ns::WebDAVResult locked;
    bool answered = false;
    other->lock("/dav/l.txt", 60, "another client", [&](ns::WebDAVResult result, ns::ErrorPtr error) {
        EXPECT_FALSE(error);
        locked = std::move(result);
        answered = true;
    });
    ASSERT_TRUE(runUntil([&] { return answered; }, 120));
    ASSERT_TRUE(locked.lockToken);
    // A weak tag kept (the server's own within the second of a write, here
    // made up from the strong one) goes through our LOCK; a strong one through the PUT.
    for (const std::string& kept : {"W/" + strongTag, strongTag}) {
        SCOPED_TRACE(kept);
        dx_webdav::storeTag(file, kept);
        auto refused = run(*storage, [&](DXStorageRequest& r, auto done) {
            r.uploadContents_forFile_withCompletion(ns::Data::fromString("mine"), file, std::move(done));
        });
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->code(), DXErrorCodeWriteFailed);
        EXPECT_EQ(refused.error->localizedDescription(), ns::String("File locked on the server by another client: /l.txt"));
        EXPECT_EQ(ns::testing::readFile(apache_->davFolder() + "/l.txt"), "theirs");
    }
    answered = false;
    other->unlock("/dav/l.txt", *locked.lockToken, [&](ns::WebDAVResult, ns::ErrorPtr error) {
        EXPECT_FALSE(error);
        answered = true;
    });
    ASSERT_TRUE(runUntil([&] { return answered; }, 120));
    dx_webdav::storeTag(file, "W/" + strongTag);
    auto saved = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.uploadContents_forFile_withCompletion(ns::Data::fromString("mine"), file, std::move(done));
    });
    ASSERT_FALSE(saved.error) << saved.error->localizedDescription().UTF8String();
    EXPECT_EQ(ns::testing::readFile(apache_->davFolder() + "/l.txt"), "mine");
}

TEST_F(DXWebDAVApacheTest, DigestAndHTTPSWithTheTestAuthority) {
    ns::testing::TestCertificateAuthority authority(ns::testing::homePath("ca"));
    ASSERT_TRUE(authority.isValid());
    auto certificate = authority.issueServerCertificate("dav", {"IP:127.0.0.1"});
    ApacheDavServer::Options options;
    options.authentication = ns::testing::DavAuthentication::Digest;
    options.certificateFile = certificate.certificateFile;
    options.keyFile = certificate.keyFile;
    start(options);
    const std::string server = apache_->url("/dav/");
    ASSERT_EQ(server.rfind("https://", 0), 0u);

    auto untrusted = dockra::testing::makeWebDAVStorage(std::make_shared<sec::MemoryKeychainStore>());
    EXPECT_TRUE(connect(untrusted, server, cPassword));
    EXPECT_FALSE(untrusted->isOpen());

    auto storage = dockra::testing::makeWebDAVStorage(std::make_shared<sec::MemoryKeychainStore>(), authority.certificateFile());
    ASSERT_FALSE(connect(storage, server, cPassword));
    auto made = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("d.txt", ns::Data::fromString("digest"), webDAVFolder("/dav/", "/"), std::move(done));
    });
    ASSERT_FALSE(made.error);
    auto read = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.downloadContentsForFile_withCompletion(made.output.objectAs<DXFile>(), std::move(done));
    });
    EXPECT_EQ(read.output.data()->asStringView(), "digest");
}

// The process's peak resident memory (VmHWM) in bytes, after setting the
// peak back to what is resident now where the kernel allows it, so that what
// follows is measured on its own.
std::int64_t residentPeakBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

std::int64_t resetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return residentPeakBytes();
}

// The file's bytes at a few places, marked before the transfer.
std::string bytesAt(const std::string& path, const std::vector<std::uintmax_t>& offsets) {
    std::ifstream in(path, std::ios::binary);
    std::string found;
    for (std::uintmax_t offset : offsets) {
        char piece[8] = {};
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(piece, sizeof piece);
        found.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    return found;
}

// A 256 MB file goes down to a path and up from it (new, and over itself
// with its version) while the process grows by far less than the file:
// the body streams through files, never whole through memory.
TEST_F(DXWebDAVApacheTest, ALargeFileGoesDownAndUpThroughFilesInBoundedMemory) {
    start();
    auto storage = dockra::testing::makeOpenWebDAVStorage(apache_->url("/dav/"), "ann", cPassword);
    const std::uintmax_t size = 256ull << 20;
    const std::int64_t bound = 64ll << 20;
    const std::vector<std::uintmax_t> offsets = {0, size / 2, size - 8};
    const std::string served = apache_->davFolder() + "/big.bin";
    {
        std::ofstream out(served, std::ios::binary);
        for (std::uintmax_t offset : offsets) {
            out.seekp(static_cast<std::streamoff>(offset));
            out << "m@" << offset % 1000000;
        }
    }
    std::filesystem::resize_file(served, size);  // sparse between the marks
    const std::string marks = bytesAt(served, offsets);
    const std::string local = ns::testing::homePath("big.bin");

    std::int64_t before = resetResidentPeak();
    auto down = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.downloadContentsForFile_toPath_withCompletion(webDAVFile("/dav/big.bin", "/big.bin"), ns::String(local), std::move(done));
    });
    const std::int64_t downGrowth = residentPeakBytes() - before;
    ASSERT_FALSE(down.error) << down.error->localizedDescription().UTF8String();
    EXPECT_EQ(down.output.stringValue(), ns::String(local));
    EXPECT_EQ(std::filesystem::file_size(local), size);
    EXPECT_EQ(bytesAt(local, offsets), marks);
    EXPECT_LT(downGrowth, bound) << "the download grew the process by " << (downGrowth >> 20) << " MB";

    before = resetResidentPeak();
    auto made = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andContentsOfFile_inFolder_withCompletion("up.bin", ns::String(local), webDAVFolder("/dav/", "/"),
                                                                       std::move(done));
    });
    const std::int64_t upGrowth = residentPeakBytes() - before;
    ASSERT_FALSE(made.error) << made.error->localizedDescription().UTF8String();
    EXPECT_EQ(std::filesystem::file_size(apache_->davFolder() + "/up.bin"), size);
    EXPECT_EQ(bytesAt(apache_->davFolder() + "/up.bin", offsets), marks);
    EXPECT_LT(upGrowth, bound) << "the upload grew the process by " << (upGrowth >> 20) << " MB";

    before = resetResidentPeak();
    auto over = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.uploadContentsOfFile_forFile_withCompletion(ns::String(local), made.output.objectAs<DXFile>(), std::move(done));
    });
    const std::int64_t overGrowth = residentPeakBytes() - before;
    ASSERT_FALSE(over.error) << over.error->localizedDescription().UTF8String();
    EXPECT_EQ(std::filesystem::file_size(apache_->davFolder() + "/up.bin"), size);
    EXPECT_LT(overGrowth, bound) << "the upload over the file grew the process by " << (overGrowth >> 20) << " MB";

    auto missing = run(*storage, [&](DXStorageRequest& r, auto done) {
        r.uploadContentsOfFile_forFile_withCompletion(ns::String(local + ".none"), made.output.objectAs<DXFile>(), std::move(done));
    });
    ASSERT_TRUE(missing.error) << "a local file that cannot be read fails before any request";
    EXPECT_EQ(std::filesystem::file_size(apache_->davFolder() + "/up.bin"), size);
}

}  // namespace
