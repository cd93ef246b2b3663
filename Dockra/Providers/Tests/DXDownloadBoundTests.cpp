// Downloads of the WebDAV and ownCloud storages stop at the size the
// listing gave the file (plus a quarter and a small margin): a server whose
// body never ends, or that announces more than the listing said, gets a
// clear error, and neither a partial file nor a changed target stays.
#include "Dockra/Providers/Tests/OwnCloudTestSupport.hpp"
#include "Dockra/Providers/Tests/WebDAVTestSupport.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using dockra::testing::RequestResult;
using ns::testing::LoopbackFault;

// Runs real downloads from a loopback server through the WebDAV and ownCloud storages and checks
// where they stop. Each entry of the table below knows how to make an open account for a server
// and a file as its listing would give it; the tests set the file's listed size, run one download
// request and look at the result, the target and the temporary folders. One test has the listed
// size as the bound, the other the download limit from the user defaults. The server's answer and
// its fault are set up before the account is made, and each run gets a server of its own.
struct Storage {
    // Used only in the trace text, to tell which storage a failure belongs to.
    const char* name;
    // The storage for a server at this origin, and its file /a.bin as the listing gave it.
    std::function<std::shared_ptr<DXStorage>(const ns::testing::LoopbackServer&)> make;
    const char* path;     // the file's provider path: what the server is asked for
    // Gets the provider path and gives the file the display path /a.bin, which is the name the
    // error messages use for both storages.
    std::function<DXFilePtr(const char* path)> file;
};

// The two differ in how the account address becomes the request path: WebDAV asks directly below
// /dav/, while ownCloud is given /cloud/ and asks below /cloud/remote.php/webdav/. The path must
// match what the storage requests, or the server has no answer set for it.
const Storage cStorages[] = {
    {"WebDAV",
     [](const ns::testing::LoopbackServer& server) {
         return dockra::testing::makeOpenWebDAVStorage(server.url("/dav/"), "ann", "fixture-dav-password");
     },
     "/dav/a.bin", [](const char* path) { return dockra::testing::webDAVFile(path, "/a.bin"); }},
    {"ownCloud",
     [](const ns::testing::LoopbackServer& server) {
         return dockra::testing::makeOpenOwnCloudStorage(server.url("/cloud/"), "fixture-dav-password");
     },
     "/cloud/remote.php/webdav/a.bin", [](const char* path) { return dockra::testing::ownCloudFile(path, "/a.bin"); }},
};

class DXDownloadBoundTest : public ns::testing::PlatformTest {
protected:
    // What the transfers left in the app's tmp folders and beside the target.
    static std::vector<std::string> leftOver(const std::string& folder, const std::string& target) {
        // Looks in the target's folder and in both temporary folders. If two of these are the same
        // folder a file is listed twice, which does no harm as callers only ask whether the list
        // is empty.
        std::vector<std::string> left;
        for (const std::string& dir : {folder, std::string(ns::Sandbox::temporaryPath().UTF8String()),
                                       std::string(ns::FileManager::defaultManager().temporaryDirectory().UTF8String())}) {
            // With an error code the iterator does not throw for a folder that is missing; it is
            // simply empty, so such a folder counts as having nothing left over.
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
                if (entry.path() != target && entry.is_regular_file()) left.push_back(entry.path().filename().string());
        }
        return left;
    }
};

// Two storages, three cases and two ways to download give twelve runs. The trace names the
// combination, as the expectations are shared by all of them.
TEST_F(DXDownloadBoundTest, ADownloadStopsPastTheListedSizeAndLeavesNothing) {
    struct Case {
        const char* name;
        LoopbackFault fault;
        // The size the listing claims, which need not be what the server sends.
        ns::UInteger listedSize;
        // True if the download is expected to succeed with the full body, false if it must be
        // stopped.
        bool whole;
    };
    // The body is 262,144 bytes. A listed size of 256,000 plus a quarter allows at least 320,000,
    // so the last case passes although the file has grown; 5 bytes plus a quarter and a small
    // margin is far too little, so the first two are stopped.
    const Case cases[] = {
        {"the listing says 5 bytes and the body never ends", LoopbackFault::EndlessBody, 5, false},
        {"the listing says 5 bytes and the answer announces 256 KiB", LoopbackFault::None, 5, false},
        {"the body is a little longer than the listing said", LoopbackFault::None, 250 * 1024, true},
    };
    const std::string body(256 * 1024, 'b');
    const std::string folder = ns::testing::homePath("downloads");
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/a.bin";
    for (const Storage& storage : cStorages) {
        for (const Case& c : cases) {
            for (const bool toPath : {true, false}) {
                SCOPED_TRACE(std::string(storage.name) + ": " + c.name + (toPath ? ", to a path" : ", in memory"));
                ns::testing::LoopbackServer server;
                server.serve("GET", storage.path, {200, {}, body});
                // The plain answer is always set, and the fault is added for the same path only
                // where the case asks for one.
                if (c.fault != LoopbackFault::None) server.setFault(storage.path, c.fault, 0, {}, body);
                auto account = storage.make(server);
                DXFilePtr file = storage.file(storage.path);
                file->setPSizeInBytes(c.listedSize);
                // Written anew for every run, because a successful download to the path in an
                // earlier run has replaced it. After a stopped download this text must still be
                // there, which shows that the target is not touched before the transfer is
                // complete.
                ns::testing::writeFile(target, "what was there");

                RequestResult result = dockra::testing::runWebDAVRequest(*account, [&](DXStorageRequest& request, auto done) {
                    if (toPath) request.downloadContentsForFile_toPath_withCompletion(file, ns::String(target), std::move(done));
                    else request.downloadContentsForFile_withCompletion(file, std::move(done));
                });
                // A fatal check leaves the whole test, so the remaining combinations are not run
                // after it fails.
                ASSERT_TRUE(result.completed);
                // Stopping a transfer can end it from two sides, by the bound and by the broken
                // connection; the caller must still hear of it once.
                EXPECT_EQ(result.calls, 1);
                if (c.whole) {
                    // The message after << is evaluated only when the check fails, so a null error
                    // is not dereferenced on success.
                    ASSERT_FALSE(result.error) << result.error->localizedDescription().UTF8String();
                    // The content is compared in full, so a download cut at the listed 256,000
                    // bytes would fail here even without an error.
                    EXPECT_EQ(toPath ? ns::testing::readFile(target) : std::string(result.output.data()->asStringView()), body);
                } else {
                    ASSERT_TRUE(result.error);
                    EXPECT_EQ(result.error->code(), DXErrorCodeUnknown);
                    EXPECT_EQ(result.error->localizedDescription(),
                              ns::String("The server sent more than the 5 bytes its listing gives for /a.bin; the download was stopped"));
                    // The in-memory download must not hand over the bytes that came before the
                    // stop.
                    EXPECT_TRUE(result.output.isNil());
                    EXPECT_EQ(ns::testing::readFile(target), "what was there");
                }
                // The network thread lets go of a stopped transfer's file a moment after the report.
                for (int wait = 0; wait < 100 && !leftOver(folder, target).empty(); ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The loop above waits at most 100 times 50 ms, five seconds in all, and ends as
                // soon as the folders are clear; this last look decides.
                const auto left = leftOver(folder, target);
                EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << (left.empty() ? "" : left.front());
            }
        }
    }
}

// Covers the downloads for which the listed size gives no useful bound, with the limit set to 1 MB
// so that an endless body reaches it quickly.
TEST_F(DXDownloadBoundTest, ADownloadWithoutAListedSizeStopsAtTheDownloadLimit) {
    // The setting of every storage's downloads, set low; a file listed
    // without a size, or with one past the limit, stops there.
    ns::UserDefaults::standardUserDefaults()->setObject_forKey(ns::Id(ns::Integer(1)), DXDownloadLimit::cSettingKey);
    const std::string folder = ns::testing::homePath("downloads");
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/a.bin";
    for (const Storage& storage : cStorages) {
        // 0 stands for a file listed without a size. 64 shifted by 20 is 67,108,864 bytes, far
        // above the 1 MB limit, so the limit must win over the larger bound that the listing would
        // allow.
        for (const ns::UInteger listedSize : {ns::UInteger(0), ns::UInteger(64) << 20}) {
            SCOPED_TRACE(std::string(storage.name) + ", listed size " + std::to_string(listedSize));
            ns::testing::LoopbackServer server;
            server.serve("GET", storage.path, {200, {}, "x"});
            server.setFault(storage.path, LoopbackFault::EndlessBody, 0, {}, std::string(64 * 1024, 'b'));
            auto account = storage.make(server);
            DXFilePtr file = storage.file(storage.path);
            // For 0 the setter is not called at all, so the file stays as a listing without a size
            // leaves it.
            if (listedSize > 0) file->setPSizeInBytes(listedSize);
            RequestResult result = dockra::testing::runWebDAVRequest(*account, [&](DXStorageRequest& request, auto done) {
                request.downloadContentsForFile_toPath_withCompletion(file, ns::String(target), std::move(done));
            });
            ASSERT_TRUE(result.completed);
            ASSERT_TRUE(result.error);
            // The wording differs from the error for the listed size, so this also shows which of
            // the two bounds ended the download.
            EXPECT_EQ(result.error->localizedDescription(),
                      ns::String("The download of /a.bin was stopped at the download limit of 1 MB (the setting "
                                 "VLN_Settings_NetDownloadLimitMB); nothing was kept"));
            // This test writes nothing to the target beforehand, so a file there could only be a
            // partial download.
            EXPECT_FALSE(std::filesystem::exists(target));
        }
    }
    // The standard defaults are shared state, and a limit left at 1 MB would also stop larger
    // downloads elsewhere.
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey(DXDownloadLimit::cSettingKey);
}

}  // namespace
