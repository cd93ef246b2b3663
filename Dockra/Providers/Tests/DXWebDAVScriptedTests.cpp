// The WebDAV requests against a scripted server: what a real server rarely
// does on purpose (unreadable listings, confirmations that disagree with
// the write, failures of the confirmation) and the library's error codes.
#include "Dockra/Providers/Tests/WebDAVTestSupport.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVConnectionTest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVVersions.hpp"
#include "Platform/Testing/Net/LoopbackServer.hpp"
#include "Platform/Testing/Net/ScriptedDavServer.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <condition_variable>
#include <mutex>

using dockra::testing::RequestResult;
using dockra::testing::runWebDAVRequest;
using dockra::testing::webDAVFile;
using dockra::testing::webDAVFolder;
using ns::testing::LoopbackResponse;

namespace {

// Builds the XML body of a PROPFIND answer with one response element per href. A trailing slash
// makes an entry a folder, and other hrefs become files of 4 bytes. The hrefs must not be empty,
// because back() on an empty string is undefined. The tag goes in exactly as given, so the caller
// supplies the quotes and, for a weak tag, the W/ prefix.
std::string multistatus(const std::vector<std::string>& hrefs, const std::string& etag = "\"e1\"") {
    std::string body = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
    for (const std::string& href : hrefs) {
        const bool folder = href.back() == '/';
        // Two fixed values here are expected further down: the length 4 is the size checked after
        // uploading "data", and the date is the one an upload over a weak tag must send back as
        // If-Unmodified-Since. Changing either one means changing those checks too.
        body += "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" +
                (folder ? "<D:resourcetype><D:collection/></D:resourcetype>" : "<D:resourcetype/><D:getcontentlength>4</D:getcontentlength>") +
                "<D:getlastmodified>Mon, 14 Dec 2026 18:00:00 GMT</D:getlastmodified><D:getetag>" + etag + "</D:getetag>"
                "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    }
    return body + "</D:multistatus>";
}

// Wraps the body in a 207 answer with the default strong tag. Cases that need another tag or
// status put their response together from multistatus themselves.
LoopbackResponse listing(const std::vector<std::string>& hrefs) { return {207, {{"Content-Type", "application/xml"}}, multistatus(hrefs)}; }

// googletest builds a new fixture for each test, so scripted answers, recorded requests and
// changes to the file do not carry over from one test to the next. Tests that need a clean request
// log for every case create their own server and storage inside the loop instead.
class DXWebDAVScriptedTest : public ns::testing::PlatformTest {
protected:
    // Must stay declared before the storage, whose initializer asks the server for its URL.
    // Members are destroyed in reverse order, so the storage also goes away while the server still
    // exists.
    ns::testing::ScriptedDavServer server;
    std::shared_ptr<DXWebDAVStorage> storage = dockra::testing::makeOpenWebDAVStorage(server.url("/dav/"), "ann", "fixture-dav-password");
    DXFolderPtr root = webDAVFolder("/dav/", "/");
    // The first argument is the path on the server, the second the path shown to people. A rename
    // changes both in this same object, so a test that renames needs a new file for its next case.
    DXFilePtr file = webDAVFile("/dav/a.txt", "/a.txt");

    RequestResult run(const dockra::testing::RequestStart& start) { return runWebDAVRequest(*storage, start); }
};

// Two kinds of unreadable answer are tried: a web page with status 200 instead of 207, and a 207
// whose XML breaks off inside an href. Both must end in an error with no output, so that neither
// passes for an empty or a partial folder.
TEST_F(DXWebDAVScriptedTest, AnUnreadableListingIsAnErrorAndFailsTheConnectionTest) {
    server.serve("PROPFIND", "/dav/", {200, {{"Content-Type", "text/html"}}, "<html>portal</html>"});
    server.serve("PROPFIND", "/dav/sub", {207, {}, "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/dav/sub/x"});
    for (const char* path : {"/dav/", "/dav/sub"}) {
        SCOPED_TRACE(path);
        auto result = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(webDAVFolder(path, "/x"), std::move(done)); });
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), DXDockraErrorDomain);
        EXPECT_EQ(result.error->code(), DXErrorCodeUnknown);
        EXPECT_TRUE(result.output.isNil());
    }
    // The connection test gets a storage that has not been opened, with its own in-memory
    // keychain, so the closed state checked at the end owes nothing to the fixture's open storage.
    // The answers scripted above still apply to it.
    auto fresh = dockra::testing::makeWebDAVStorage(std::make_shared<sec::MemoryKeychainStore>());
    ns::ErrorPtr tested;
    // A separate flag marks the end of the test, because a null error would look the same as a
    // completion that has not arrived yet.
    bool done = false;
    DXWebDAVConnectionTest::start(fresh, server.url("/dav/"), "ann", sec::SecretData("pw"), [&](const ns::ErrorPtr& error) {
        tested = error;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }, 120));
    ASSERT_TRUE(tested);
    EXPECT_FALSE(fresh->isOpen());
}

// The same HTTP status can mean different things: a 404 becomes the file code for a download but
// the folder code for a listing or a folder deletion. For a PUT that creates a file, 412 means the
// name is taken and 409 means the parent folder is missing.
TEST_F(DXWebDAVScriptedTest, MissingItemsGiveTheLibraryCodes) {
    server.serve("GET", "/dav/a.txt", {404, {}, ""});
    server.serve("PROPFIND", "/dav/gone", {404, {}, ""});
    server.serve("DELETE", "/dav/gone", {404, {}, ""});
    server.serve("PUT", "/dav/a.txt", {412, {}, ""});
    server.serve("PUT", "/dav/nowhere/b.txt", {409, {}, ""});
    struct Case {
        const char* name;
        dockra::testing::RequestStart start;
        ns::Integer code;
    };
    const Case cases[] = {
        {"download", [&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, std::move(done)); },
         DXErrorCodeFileDoesNotExist},
        {"listing", [&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(webDAVFolder("/dav/gone", "/gone"), std::move(done)); },
         DXErrorCodeFolderDoesNotExist},
        {"folder deletion", [&](DXStorageRequest& r, auto done) { r.deleteFolder_withCompletion(webDAVFolder("/dav/gone", "/gone"), std::move(done)); },
         DXErrorCodeFolderDoesNotExist},
        {"create over an existing file",
         [&](DXStorageRequest& r, auto done) {
             r.createFileWithName_andData_inFolder_withCompletion("a.txt", ns::Data::fromString("x"), root, std::move(done));
         },
         DXErrorCodeCopyDestinationExists},
        {"create in a missing folder",
         [&](DXStorageRequest& r, auto done) {
             r.createFileWithName_andData_inFolder_withCompletion("b.txt", ns::Data::fromString("x"), webDAVFolder("/dav/nowhere", "/nowhere"),
                                                                  std::move(done));
         },
         DXErrorCodeFolderDoesNotExist},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run(c.start);
        // Each request must report exactly once, so a second completion after the error would fail
        // the case as well.
        EXPECT_EQ(result.calls, 1);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), DXDockraErrorDomain);
        EXPECT_EQ(result.error->code(), c.code);
    }
    // Index 3 is the PUT of "create over an existing file": GET, PROPFIND and DELETE come before
    // it as 0, 1 and 2. This holds while the first three cases send one request each and keep
    // their order. The header asks the server to refuse the PUT if the name exists, which is what
    // gives the 412 its meaning.
    EXPECT_EQ(server.requests().at(3).header("If-None-Match"), "*");
}

// After the server accepts a write, a PROPFIND checks the outcome. An answer that contradicts the
// write turns it into an error: a deleted file still listed, or an uploaded one answered with 404.
// An answer that settles nothing, such as 500 or 503, leaves the write reported as done. For a
// deletion, 404 is the wanted confirmation.
TEST_F(DXWebDAVScriptedTest, ConfirmationsDecideWhatAWriteReports) {
    server.serve("DELETE", "/dav/a.txt", {204, {}, ""});
    server.serve("PUT", "/dav/a.txt", {204, {}, ""});
    server.serve("MOVE", "/dav/a.txt", {201, {}, ""});
    struct Case {
        const char* name;
        LoopbackResponse confirmation;
        // The path the PROPFIND goes to after the write. For the rename this is the new path,
        // /dav/b.txt, while the MOVE itself is scripted on the old one.
        const char* confirmedPath;
        dockra::testing::RequestStart start;
        std::optional<ns::Integer> code;  // nil: success
    };
    const Case cases[] = {
        {"deleted and gone", {404, {}, ""}, "/dav/a.txt",
         [&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(file, std::move(done)); }, std::nullopt},
        {"deleted but still listed", listing({"/dav/a.txt"}), "/dav/a.txt",
         [&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(file, std::move(done)); }, DXErrorCodeOperationNotSupported},
        {"uploaded but not found", {404, {}, ""}, "/dav/a.txt",
         [&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("data"), file, std::move(done)); },
         DXErrorCodeOperationNotSupported},
        {"uploaded, confirmation failed otherwise", {500, {}, ""}, "/dav/a.txt",
         [&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString("data"), file, std::move(done)); },
         std::nullopt},
        {"renamed, confirmation failed otherwise", {503, {}, ""}, "/dav/b.txt",
         [&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(file, "b.txt", std::move(done)); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambdas reach the file through the fixture, so they use the object assigned here and
        // not the one that existed when the table was built.
        file = webDAVFile("/dav/a.txt", "/a.txt");
        // Gives the file a known date, so that the final check for a missing date shows it was
        // cleared rather than never set.
        file->setPModificationDate(ns::Date::now());
        // Several cases script the same path, so the answer set here has to take over from that of
        // the case before.
        server.serve("PROPFIND", c.confirmedPath, c.confirmation);
        auto result = run(c.start);
        EXPECT_EQ(result.calls, 1);
        if (c.code) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code(), *c.code);
            continue;
        }
        // googletest evaluates the streamed message only when the assertion fails, so the error is
        // not null where it is dereferenced.
        ASSERT_FALSE(result.error) << result.error->localizedDescription().UTF8String();
        // A successful write hands back the very object the caller passed in, not a new one.
        EXPECT_EQ(result.output.objectAs<DXFile>(), file);
    }
    // The failed confirmations of the successful writes leave the date unknown, the rename done.
    EXPECT_EQ(file->pPath(), ns::String("/dav/b.txt"));
    // Only the file of the last case is left to look at here, so the rename has to stay last in
    // the table.
    EXPECT_EQ(file->pHumanRedablePath(), ns::String("/b.txt"));
    EXPECT_FALSE(file->pModificationDate());
}

TEST_F(DXWebDAVScriptedTest, AFirstCancelDuringTheConfirmationIsIgnoredASecondSilences) {
    // The server holds each confirmation until the test has cancelled, so
    // the cancel lands inside the confirmation however loaded the machine is.
    // Shared with the server's thread, which may still be leaving the handler when the test ends.
    struct Gate {
        // Guards the released flag, which the test sets and the server's handler reads on another
        // thread.
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
    };
    auto gate = std::make_shared<Gate>();
    server.serve("PUT", "/dav/a.txt", {204, {}, ""});
    // The wait checks the flag under the mutex, so a release that comes before the handler starts
    // waiting is not lost. If no release comes, the listing goes out after 30 seconds anyway and
    // the server does not hang.
    server.handle("PROPFIND", "/dav/a.txt", [gate](const ns::testing::RecordedRequest&) {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->released; });
        return listing({"/dav/a.txt"});
    });
    auto release = [gate] {
        std::lock_guard lock(gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    };
    for (int cancels : {1, 2}) {
        SCOPED_TRACE(cancels);
        {
            // Closes the gate again before the next upload starts. Otherwise the second round
            // would find it open from the first, and the confirmation could finish before the
            // cancels.
            std::lock_guard lock(gate->mutex);
            gate->released = false;
        }
        auto request = std::static_pointer_cast<DXWebDAVStorageRequest>(storage->createStorageRequest());
        int calls = 0;
        ns::ErrorPtr error;
        request->uploadContents_forFile_withCompletion(ns::Data::fromString("data"), file,
                                                       [&](const DXStorageRequestPtr&, const ns::Id&, const ns::ErrorPtr& e) {
                                                           ++calls;
                                                           error = e;
                                                       });
        // The request stops being cancellable once the PUT is through and the confirmation has
        // begun, which is the moment this waits for. Watching the call count as well ends the wait
        // early if the upload completes too soon.
        const bool confirming = runUntil([&] { return !request->pCanCancel() || calls > 0; }, 120);
        // The assertions below leave the test when they fail, so the gate is opened first.
        // Otherwise the handler would sit in its wait for up to 30 seconds.
        if (!confirming || calls > 0) release();
        ASSERT_TRUE(confirming);
        ASSERT_EQ(calls, 0);
        // All cancels are made while the gate is closed, so none of them can arrive after the
        // confirmation has ended.
        for (int i = 0; i < cancels; ++i) request->cancel();
        release();
        if (cancels == 1) {
            ASSERT_TRUE(runUntil([&] { return calls > 0; }, 120));
            EXPECT_FALSE(error);
            // The length given by the confirming listing, which is also the length of "data".
            EXPECT_EQ(file->pSizeInBytes(), 4u);
        } else {
            EXPECT_TRUE(request->pIsCancelled());
            // Gives a wrong completion one second to show up. The wait is expected to run out, so
            // its result is not checked.
            runUntil([&] { return calls > 0; }, 1.0);
            EXPECT_EQ(calls, 0);
        }
    }
}

// A server whose tags stay weak (a proxy that rewrites them, a file system
// without fine times): the upload over a file read with a weak tag is never
// sent blind. It goes with the date the last read gave, so another client's
// write in between fails it; a tag that changed stops it before any PUT.
TEST_F(DXWebDAVScriptedTest, UploadsOverAWeakTagAreGuardedByTheServersDate) {
    struct Case {
        const char* name;
        const char* serverTag;
        int putStatus;
        bool conflict;
    };
    // The file was read with W/"e1" in all cases. In the first, the tag still matches and the PUT
    // succeeds. In the second it matches too, but the PUT is answered with 412, as if the date had
    // moved on. In the third the server shows W/"e2", so the scripted 204 must go unused; a PUT
    // sent by mistake would succeed and show up as a missing conflict.
    const Case cases[] = {
        {"the tag stays weak and nobody wrote", "W/\"e1\"", 204, false},
        {"the tag stays weak, another client wrote just before the PUT", "W/\"e1\"", 412, true},
        {"the tag changed since it was read", "W/\"e2\"", 204, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps the recorded requests apart, so the count of PUTs below
        // covers one upload.
        ns::testing::ScriptedDavServer weakServer;
        auto weakStorage = dockra::testing::makeOpenWebDAVStorage(weakServer.url("/dav/"), "ann", "fixture-dav-password");
        weakServer.serve("PROPFIND", "/dav/a.txt", {207, {{"Content-Type", "application/xml"}}, multistatus({"/dav/a.txt"}, c.serverTag)});
        weakServer.serve("PUT", "/dav/a.txt", {c.putStatus, {}, ""});
        auto weakFile = webDAVFile("/dav/a.txt", "/a.txt");
        // Gives the file the version it counts as having been read with. The upload compares the
        // server's current tag against this one.
        dx_webdav::storeTag(weakFile, "W/\"e1\"");
        auto result = runWebDAVRequest(*weakStorage, [&](DXStorageRequest& r, auto done) {
            r.uploadContents_forFile_withCompletion(ns::Data::fromString("mine"), weakFile, std::move(done));
        });
        EXPECT_EQ(result.calls, 1);
        std::vector<ns::testing::RecordedRequest> puts;
        for (const auto& request : weakServer.requests())
            if (request.method == "PUT") puts.push_back(request);
        // The branch looks at the tag and not at the conflict flag, because the second case is a
        // conflict that is found only through its PUT.
        if (std::string(c.serverTag) != "W/\"e1\"") {
            EXPECT_TRUE(puts.empty()) << "a changed tag is a conflict before any write";
        } else {
            ASSERT_EQ(puts.size(), 1u);
            EXPECT_EQ(puts[0].header("If-Match"), std::nullopt) << "a weak tag never matches If-Match";
            // The test gives the file no date of its own, so this value has to come from the
            // server's listing.
            EXPECT_EQ(puts[0].header("If-Unmodified-Since"), "Mon, 14 Dec 2026 18:00:00 GMT");
        }
        if (c.conflict) {
            ASSERT_TRUE(result.error);
            // A refused PUT and a changed tag end in the same code, so callers see one kind of
            // conflict.
            EXPECT_EQ(result.error->code(), DXErrorCodeWriteFailed);
        } else {
            EXPECT_FALSE(result.error);
        }
    }
}

// Over a weak tag the file is locked, read once and written with the lock's
// token; every way out releases the lock. A file locked by another client is
// refused before any write; a server without locks, or whose answer to LOCK
// cannot be read, gets the wait for a strong tag (here strong at once).
TEST_F(DXWebDAVScriptedTest, UploadsOverAWeakTagTakeALockAndReleaseItOnEveryWayOut) {
    const std::string token = "opaquelocktoken:5e1f-77";
    const std::string granted = "<?xml version=\"1.0\"?><D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock><D:locktoken><D:href>" +
                                token + "</D:href></D:locktoken></D:activelock></D:lockdiscovery></D:prop>";
    // The header carries the token in angle brackets, the XML body carries it bare. Having both
    // lets a case spoil the body while the header still names the lock.
    const ns::testing::HeaderList tokenHeader{{"Lock-Token", "<" + token + ">"}, {"Content-Type", "application/xml"}};
    struct Case {
        const char* name;
        LoopbackResponse lock;
        const char* serverTag;  // what PROPFIND gives
        int propfindStatus;
        int putStatus;
        // Compared as a whole, so an extra, missing or misplaced request fails the case.
        std::vector<std::string> requests;  // methods, in order
        // An empty string stands for an error whose code and text are left open. A text must match
        // exactly and also requires the write-failed code.
        std::optional<std::string> error;   // the completion's message, nil for success
    };
    // The PROPFIND before the PUT is the read that compares versions, and the one after it is the
    // confirmation, which comes after the UNLOCK and is left out when the PUT fails. An unreadable
    // LOCK answer with a Lock-Token header is followed by an UNLOCK at once, since the server may
    // hold that lock. Without the header there is no token to release, so no UNLOCK follows.
    const Case cases[] = {
        {"the same version under the lock", {200, tokenHeader, granted}, "W/\"e1\"", 207, 204,
         {"LOCK", "PROPFIND", "PUT", "UNLOCK", "PROPFIND"}, std::nullopt},
        {"the tag turned strong with the same value", {200, tokenHeader, granted}, "\"e1\"", 207, 204,
         {"LOCK", "PROPFIND", "PUT", "UNLOCK", "PROPFIND"}, std::nullopt},
        {"another client wrote before the lock", {200, tokenHeader, granted}, "W/\"e2\"", 207, 204,
         {"LOCK", "PROPFIND", "UNLOCK"}, "File changed on the server: /a.txt"},
        {"the read under the lock fails", {200, tokenHeader, granted}, "W/\"e1\"", 500, 204, {"LOCK", "PROPFIND", "UNLOCK"}, ""},
        {"the upload fails", {200, tokenHeader, granted}, "W/\"e1\"", 207, 507, {"LOCK", "PROPFIND", "PUT", "UNLOCK"}, ""},
        {"another client holds a lock", {423, {}, ""}, "W/\"e1\"", 207, 204, {"LOCK"},
         "File locked on the server by another client: /a.txt"},
        {"a server without locks", {405, {}, ""}, "\"e1\"", 207, 204, {"LOCK", "PROPFIND", "PUT", "PROPFIND"}, std::nullopt},
        {"an answer to LOCK that cannot be read", {200, tokenHeader, "<html>locked</html>"}, "\"e1\"", 207, 204,
         {"LOCK", "UNLOCK", "PROPFIND", "PUT", "PROPFIND"}, std::nullopt},
        {"an answer to LOCK that names no lock", {200, {}, "<html>locked</html>"}, "\"e1\"", 207, 204,
         {"LOCK", "PROPFIND", "PUT", "PROPFIND"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::testing::ScriptedDavServer lockServer;
        auto lockStorage = dockra::testing::makeOpenWebDAVStorage(lockServer.url("/dav/"), "ann", "fixture-dav-password");
        lockServer.serve("LOCK", "/dav/a.txt", c.lock);
        // The same answer serves both the read before the PUT and the confirmation after it. With
        // any status but 207 the body is empty.
        lockServer.serve("PROPFIND", "/dav/a.txt",
                         {c.propfindStatus, {{"Content-Type", "application/xml"}}, c.propfindStatus == 207 ? multistatus({"/dav/a.txt"}, c.serverTag) : ""});
        lockServer.serve("PUT", "/dav/a.txt", {c.putStatus, {}, ""});
        lockServer.serve("UNLOCK", "/dav/a.txt", {204, {}, ""});
        auto weakFile = webDAVFile("/dav/a.txt", "/a.txt");
        dx_webdav::storeTag(weakFile, "W/\"e1\"");
        auto result = runWebDAVRequest(*lockStorage, [&](DXStorageRequest& r, auto done) {
            r.uploadContents_forFile_withCompletion(ns::Data::fromString("mine"), weakFile, std::move(done));
        });
        EXPECT_EQ(result.calls, 1);
        std::vector<std::string> methods;
        for (const auto& request : lockServer.requests()) {
            methods.push_back(request.method);
            // True when the lock was really obtained: status 200, a token header and the readable
            // body. The unreadable answer also has the status and the header, so comparing the
            // body is what tells it apart.
            if (request.method == "PUT" && c.lock.status == 200 && !c.lock.headers.empty() && c.lock.body == granted) {
                // The parentheses and angle brackets are the If header's form for a lock token.
                // This holds even where the tag has turned strong: under a lock the token guards
                // the write, not If-Match.
                EXPECT_EQ(request.header("If"), "(<" + token + ">)");
                EXPECT_EQ(request.header("If-Match"), std::nullopt) << "a weak tag never matches If-Match";
            } else if (request.method == "PUT") {
                EXPECT_EQ(request.header("If"), std::nullopt);
                // The file was read with W/"e1" and the server now shows the strong "e1". The
                // values agree, so the upload can use the strong form as its condition.
                EXPECT_EQ(request.header("If-Match"), "\"e1\"");
            }
            if (request.method == "UNLOCK") {
                EXPECT_EQ(request.header("Lock-Token"), "<" + token + ">");
            }
        }
        EXPECT_EQ(methods, c.requests);
        if (!c.error) {
            EXPECT_FALSE(result.error) << result.error->localizedDescription().UTF8String();
        } else {
            ASSERT_TRUE(result.error);
            if (!c.error->empty()) {
                EXPECT_EQ(result.error->code(), DXErrorCodeWriteFailed);
                EXPECT_EQ(result.error->localizedDescription(), ns::String(*c.error));
            }
        }
    }
}

// A download to a path is all or nothing: the path gets the whole body, or
// keeps what it held when the transfer is cut, refused, cancelled or stopped
// past the file's listed size, and no partial file stays beside it or in the
// working folder.
TEST_F(DXWebDAVScriptedTest, ADownloadToAPathLandsWholeOrLeavesThePathAsItWas) {
    struct Case {
        const char* name;
        ns::testing::LoopbackFault fault;
        bool cancel;
        bool whole;
        // Left unset, the file has no listed size to hold the transfer against.
        std::optional<ns::UInteger> listedSize = std::nullopt;
    };
    // A listed size is not a strict limit: the body has 262144 bytes, and a listing of 256000
    // still lets it through, 6144 bytes over. A listing of 5 bytes stops the download, both when
    // the body runs on without end and when the answer merely announces too much.
    const Case cases[] = {
        {"the whole body", ns::testing::LoopbackFault::None, false, true},
        {"the whole body, a little more than the listing said", ns::testing::LoopbackFault::None, false, true, 250 * 1024},
        {"the connection closes halfway", ns::testing::LoopbackFault::CloseMidBody, false, false},
        {"the server announces more than it sends", ns::testing::LoopbackFault::LyingContentLength, false, false},
        {"the server refuses (404)", ns::testing::LoopbackFault::None, false, false},
        {"the download is cancelled mid-way", ns::testing::LoopbackFault::Stall, true, false},
        {"the listing says 5 bytes and the body never ends", ns::testing::LoopbackFault::EndlessBody, false, false, 5},
        {"the listing says 5 bytes and the answer announces more", ns::testing::LoopbackFault::None, false, false, 5},
    };
    const std::string body(256 * 1024, 'b');
    const std::string folder = ns::testing::homePath("downloads");
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ns::testing::LoopbackServer loopback;
        auto loopStorage = dockra::testing::makeOpenWebDAVStorage(loopback.url("/dav/"), "ann", "fixture-dav-password");
        // The refusal is chosen by the "404" in the case's name, so renaming that case changes
        // what it tests. No GET is scripted for it.
        const bool refused = std::string(c.name).find("404") != std::string::npos;
        if (!refused) loopback.serve("GET", "/dav/a.bin", {200, {}, body});
        if (c.fault != ns::testing::LoopbackFault::None) loopback.setFault("/dav/a.bin", c.fault, 0, {}, body);
        const std::string target = folder + "/a.bin";
        // Puts the old content back for every case. The temporary stream closes at the end of the
        // statement, so the text is on disk before the download starts.
        std::ofstream(target, std::ios::trunc) << "what was there";

        // The request is made by hand instead of through runWebDAVRequest, so that the test can
        // cancel it midway. The completion fills in the same result fields.
        auto request = loopStorage->createStorageRequest();
        RequestResult result;
        auto listed = webDAVFile("/dav/a.bin", "/a.bin");
        listed->setPSizeInBytes(c.listedSize);
        request->downloadContentsForFile_toPath_withCompletion(
            listed, ns::String(target),
            [&](const DXStorageRequestPtr&, const ns::Id& output, const ns::ErrorPtr& error) {
                result.completed = true;
                ++result.calls;
                result.output = output;
                result.error = error;
            });
        if (c.cancel) {
            // The cancel must hit a running transfer, so the test first waits until the server has
            // seen the request.
            ASSERT_TRUE(loopback.waitForRequestCount(1, 30));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a few bytes are in the file by now
            runUntilIdle();
            request->cancel();
            runUntil([&] { return result.completed; }, 1.0);
            EXPECT_FALSE(result.completed) << "a cancelled request reports nothing";
        } else {
            ASSERT_TRUE(runUntil([&] { return result.completed; }, 120));
            EXPECT_EQ(result.calls, 1);
        }
        std::stringstream held;
        held << std::ifstream(target, std::ios::binary).rdbuf();
        if (c.whole) {
            EXPECT_FALSE(result.error);
            EXPECT_EQ(result.output.stringValue(), ns::String(target));
            EXPECT_EQ(held.str(), body);
        } else {
            // A cancelled request reports nothing, so there is no error to expect, but the output
            // and the old content are still checked below.
            if (!c.cancel) {
                EXPECT_TRUE(result.error);
            }
            // An unset size compares unequal to 5, so this covers just the two cases with the
            // short listing. Both must give the same message.
            if (c.listedSize == ns::UInteger{5}) {
                ASSERT_TRUE(result.error);
                EXPECT_EQ(result.error->localizedDescription(),
                          ns::String("The server sent more than the 5 bytes its listing gives for /a.bin; the download was stopped"));
            }
            EXPECT_TRUE(result.output.isNil());
            EXPECT_EQ(held.str(), "what was there");
        }
        // Neither beside the target nor in the working folder is anything left
        // of the transfer, once the network thread has let go of it.
        auto leftOver = [&] {
            std::vector<std::string> left;
            for (const auto& dir : {folder, std::string(ns::Sandbox::temporaryPath().UTF8String())}) {
                std::error_code ignored;
                for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
                    if (entry.path() != target) left.push_back(entry.path().filename().string());
            }
            return left;
        };
        // Polls for up to 5 seconds, 100 times 50 milliseconds, and stops as soon as nothing is
        // left. The list is then read once more, so the check reports the final state.
        for (int wait = 0; wait < 100 && !leftOver().empty(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto left = leftOver();
        EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << (left.empty() ? "" : left.front());
    }
}

}  // namespace
