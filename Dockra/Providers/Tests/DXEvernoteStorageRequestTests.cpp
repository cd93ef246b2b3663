// The note storage's requests against the fake: notebooks and notes as
// folders and files, paging, contents, the ENML 2 check, copies, renames,
// moves, the trash, and cancel.
#include "Dockra/Providers/Tests/EvernoteTestSupport.hpp"

namespace dockra::testing {
namespace {

// Each test seeds the fake server, performs one or more operations through `run`, which hands its
// lambda a request and a completion and gives back the output and error, and then compares that
// result with what the fake recorded. A notebook's or note's guid serves as the item's path, while
// titles make up the readable path, so tests look up notes in the fake by an item's path. The
// fake's call list, call counts and offsets add up over a whole test; later expectations are
// therefore running totals or differences from a count taken earlier.
class DXEvernoteStorageRequestTest : public EvernoteTest {
protected:
    // The base fixture is set up first, since it provides the fake used here. Notebooks are added
    // in the order the root listing and `notebookNames` are expected to show them. Neither seeding
    // nor opening the storage leaves an entry in `fake.calls()`, which the rename and move test
    // relies on when it compares the complete call list.
    void SetUp() override {
        EvernoteTest::SetUp();
        notes = fake.addNotebook("Notes");
        work = fake.addNotebook("Work");
        makeOpenStorage();
    }
    // A result without an array gives an empty list, so a failed listing shows up as a mismatch of
    // names. Each element has to be a `DXItem`, as the cast is dereferenced unchecked; an item
    // without a name appears as an empty string.
    std::vector<std::string> names(const RequestResult& result) {
        std::vector<std::string> out;
        if (auto items = result.output.array()) {
            for (const ns::Id& item : *items) out.push_back(item.objectAs<DXItem>()->pName().value_or("").UTF8String());
        }
        return out;
    }
    // Guids of the two seeded notebooks, not their titles. They are passed to `notebook` and
    // `listedFile` and compared with item paths.
    std::string notes, work;
};

TEST_F(DXEvernoteStorageRequestTest, RootListsNotebooksAndNotebooksListNotesByTitle) {
    // "b" is added before "a", so the expected order a, b cannot come from the order of insertion.
    fake.addNote(notes, "b", DXEvernoteFakeServer::enml("two"));
    fake.addNote(notes, "a", DXEvernoteFakeServer::enml("one"));
    fake.addTrashedNote(notes, "gone");
    auto top = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(root(), done); });
    ASSERT_EQ(top.error, nullptr);
    EXPECT_EQ(names(top), (std::vector<std::string>{"Notes", "Work"}));
    auto folder = top.output.array()->objectAtIndex(0).objectAs<DXFolder>();
    ASSERT_TRUE(folder);
    // The path is the guid that later calls need, and the title only appears in the readable path.
    // Two notes or notebooks with one title therefore remain distinct items.
    EXPECT_EQ(folder->pPath(), ns::String(notes));
    EXPECT_EQ(folder->pHumanRedablePath(), ns::String("/Notes"));

    auto listed = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(folder, done); });
    ASSERT_EQ(listed.error, nullptr);
    EXPECT_EQ(names(listed), (std::vector<std::string>{"a", "b"})) << "by title, without the trashed note";
    auto a = listed.output.array()->objectAtIndex(0).objectAs<DXFile>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pHumanRedablePath(), ns::String("/Notes/a"));
    EXPECT_EQ(a->pStorageType(), DXStorageTypeEvernote);
    EXPECT_TRUE(a->pModificationDate().has_value());
    EXPECT_FALSE(a->pExtra().has_value()) << "a note without resources has no extras";
}

TEST_F(DXEvernoteStorageRequestTest, PagesGoOnToTheTotalAndStopAtAnEmptyPage) {
    // The titles go in backwards, so the sorted result also shows that the order holds across page
    // borders and not just within one page.
    for (const char* title : {"e", "d", "c", "b", "a"}) fake.addNote(work, title, DXEvernoteFakeServer::enml(title));
    // With at most two notes a page, five notes arrive as 2, 2 and 1. The offsets are 0, 2 and 4,
    // and no fourth call follows because the total of five has been reached.
    fake.setPageCap(2);
    auto listed = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(notebook(work, "Work"), done); });
    ASSERT_EQ(listed.error, nullptr);
    EXPECT_EQ(names(listed), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(fake.findOffsets(), (std::vector<int>{0, 2, 4}));

    // A total larger than what there is: the empty page after the last ends the listing.
    fake.setTotalNotesExcess(3);
    // The reported total is now 8 while only five notes exist. After 2, 2 and 1 notes the listing
    // still expects more, asks a fourth time and gets nothing, which has to end the loop or it
    // would ask forever. The offsets of both listings add up to 3 + 4.
    auto again = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(notebook(work, "Work"), done); });
    ASSERT_EQ(again.error, nullptr);
    EXPECT_EQ(names(again).size(), 5u);
    EXPECT_EQ(fake.findOffsets().size(), 3u + 4u);
}

TEST_F(DXEvernoteStorageRequestTest, SizesCountResourcesAndDownloadsReplaceTheExtras) {
    const std::string content = DXEvernoteFakeServer::enml("see <en-media hash=\"x\" type=\"image/png\"/>");
    // The size of a note is its text plus all its resources: the length of `content` and 1000 + 24
    // bytes here. The listing alone must supply this number, as nothing has been downloaded when
    // it is checked.
    fake.addNote(notes, "pic", content, {{"image/png", std::string(1000, 'p')}, {"application/pdf", std::string(24, 'd')}});
    auto file = listedFile(notes, "Notes", "pic");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->pSizeInBytes(), content.size() + 1024);
    // Puts an unrelated key into the extras before the download. It has to be gone afterwards,
    // which the count of one entry shows.
    file->setPExtra(ns::Dictionary{{"other", ns::Id("kept?")}});
    auto downloaded = run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(file, done); });
    ASSERT_EQ(downloaded.error, nullptr);
    ASSERT_TRUE(downloaded.output.data());
    EXPECT_EQ(std::string(downloaded.output.data()->asStringView()), content);
    ASSERT_TRUE(file->pExtra());
    EXPECT_EQ(file->pExtra()->count(), 1u) << "the resource list replaces the whole extras";
    auto resources = file->pExtra()->objectForKey(DXFileExtraKeyEvernoteResources).array();
    ASSERT_TRUE(resources);
    ASSERT_EQ(resources->count(), 2u);
    auto first = resources->objectAtIndex(0).dictionary();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectForKey("mime").stringValue(), ns::String("image/png"));
    // Resources keep the order in which the note holds them, so the first is the 1000 byte image,
    // with its bytes under "data" and its type under "mime".
    EXPECT_EQ(first->objectForKey("data").data()->length(), 1000);

    // Without resources the extras stay as they were.
    fake.addNote(notes, "plain", DXEvernoteFakeServer::enml("x"));
    auto plain = listedFile(notes, "Notes", "plain");
    // The counterpart to the case above: the same unrelated key survives a download when the note
    // has no resources, because there is no list to replace the extras with.
    plain->setPExtra(ns::Dictionary{{"other", ns::Id("kept")}});
    run([&](DXStorageRequest& r, auto done) { r.downloadContentsForFile_withCompletion(plain, done); });
    EXPECT_EQ(plain->pExtra()->objectForKey("other").stringValue(), ns::String("kept"));
}

TEST_F(DXEvernoteStorageRequestTest, ContentsThatAreNoENML2FailWithoutACall) {
    fake.addNote(notes, "a", DXEvernoteFakeServer::enml("one"));
    auto file = listedFile(notes, "Notes", "a");
    // Taken after `listedFile`, whose listing is itself a call. An unchanged count at the end then
    // means that the refused texts caused no traffic at all, not even a read of the note.
    const std::size_t before = fake.calls().size();
    const std::string valid = DXEvernoteFakeServer::enml("ok");
    // Each text fails in a different way: no markup at all, a declaration and document type that
    // still do not satisfy the check, a valid text cut off after 60 characters, and a valid text
    // with broken bytes at its end. The last one shows that looking at the beginning alone is not
    // enough.
    const std::vector<std::string> refused = {
        "plain text",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\"><en-note/>",
        valid.substr(0, 60),
        valid + "\xff\xfe",  // the prefix, then bytes that are no UTF-8
    };
    // Upload and create both take contents from the caller, so each text is tried on both; a check
    // in only one of them would leave the other open to the same input.
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        auto upload = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString(text), file, done); });
        EXPECT_EQ(codeOf(upload.error), DXErrorCodeOperationNotSupported);
        EXPECT_EQ(upload.error->localizedDescription(), ns::String("This is no ENML2!"));
        auto create = run([&](DXStorageRequest& r, auto done) {
            r.createFileWithName_andData_inFolder_withCompletion("n", ns::Data::fromString(text), notebook(notes, "Notes"), done);
        });
        EXPECT_EQ(codeOf(create.error), DXErrorCodeOperationNotSupported);
    }
    EXPECT_EQ(fake.calls().size(), before);
}

TEST_F(DXEvernoteStorageRequestTest, UploadAndCreateStoreTheText) {
    const std::string guid = fake.addNote(notes, "a", DXEvernoteFakeServer::enml("one"));
    auto file = listedFile(notes, "Notes", "a");
    // The two escaped bytes are one UTF-8 letter, a u with two dots. Comparing the stored content
    // with this string shows that text beyond ASCII arrives byte for byte.
    const std::string text = DXEvernoteFakeServer::enml("zwei \xc3\xbc");
    auto upload = run([&](DXStorageRequest& r, auto done) { r.uploadContents_forFile_withCompletion(ns::Data::fromString(text), file, done); });
    ASSERT_EQ(upload.error, nullptr);
    // This compares pointers: the caller's own object is handed back with its new values, so other
    // holders of that object see the update too.
    EXPECT_EQ(upload.output.objectAs<DXFile>(), file) << "the same file, updated in place";
    EXPECT_EQ(fake.note(guid)->content, text);
    // The fake keeps its time in milliseconds and the date counts in seconds, hence the factor
    // 1000. The file must carry the server's new time after an upload, not the one from the
    // listing.
    EXPECT_EQ(file->pModificationDate()->timeIntervalSince1970() * 1000, static_cast<double>(fake.note(guid)->updated));

    auto created = run([&](DXStorageRequest& r, auto done) {
        r.createFileWithName_andData_inFolder_withCompletion("new", ns::Data::fromString(text), notebook(work, "Work"), done);
    });
    ASSERT_EQ(created.error, nullptr);
    auto made = created.output.objectAs<DXFile>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->pHumanRedablePath(), ns::String("/Work/new"));
    // The new item's path is the guid assigned by the server, so it can be used directly to find
    // the note and check which notebook it landed in.
    EXPECT_EQ(fake.note(made->pPath()->UTF8String())->notebookGuid, work);
}

TEST_F(DXEvernoteStorageRequestTest, UploadOverANoteChangedOnTheServerIsRefused) {
    const std::string guid = fake.addNote(notes, "a", DXEvernoteFakeServer::enml("one"));
    auto file = listedFile(notes, "Notes", "a");
    // The order matters: the file object was listed before this change and so describes an older
    // state of the note. `touchNote` also replaces the contents, which lets the test see below
    // that the other device's text survived.
    fake.touchNote(guid);  // another device saved meanwhile
    auto upload = run([&](DXStorageRequest& r, auto done) {
        r.uploadContents_forFile_withCompletion(ns::Data::fromString(DXEvernoteFakeServer::enml("mine")), file, done);
    });
    EXPECT_EQ(codeOf(upload.error), DXErrorCodeWriteFailed);
    EXPECT_EQ(upload.error->localizedDescription(), ns::String("File changed on the server: /Notes/a"));
    EXPECT_EQ(fake.note(guid)->content, DXEvernoteFakeServer::enml("changed elsewhere"));
    // No update call means that the conflict is noticed before anything is written, rather than
    // repaired afterwards.
    EXPECT_EQ(fake.countCalls("updateNote"), 0u);
}

// A copy takes over the title of its source, so a copy under the same name needs just `copyNote`.
// A different name has to be set by an `updateNote` on the new note.
TEST_F(DXEvernoteStorageRequestTest, CopyUnderTheSameNameIsOneCallUnderAnotherTwo) {
    fake.addNote(notes, "a", DXEvernoteFakeServer::enml("one"));
    // A note titled "a" already exists in the target. The copy neither fails nor replaces it; the
    // listing at the end shows both.
    fake.addNote(work, "a", DXEvernoteFakeServer::enml("equal title elsewhere"));
    auto file = listedFile(notes, "Notes", "a");
    auto same = run([&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(file, notebook(work, "Work"), "a", done); });
    ASSERT_EQ(same.error, nullptr);
    EXPECT_EQ(fake.countCalls("copyNote"), 1u);
    EXPECT_EQ(fake.countCalls("updateNote"), 0u);
    EXPECT_EQ(same.output.objectAs<DXFile>()->pHumanRedablePath(), ns::String("/Work/a"));

    auto renamed = run([&](DXStorageRequest& r, auto done) { r.copyFile_toFolder_withName_completion(file, notebook(work, "Work"), "b", done); });
    ASSERT_EQ(renamed.error, nullptr);
    // These are running totals: the first copy counted 1 and 0, the second adds one call of each
    // kind, which gives 2 and 1.
    EXPECT_EQ(fake.countCalls("copyNote"), 2u);
    EXPECT_EQ(fake.countCalls("updateNote"), 1u);
    auto copy = renamed.output.objectAs<DXFile>();
    EXPECT_EQ(copy->pName(), ns::String("b"));
    // The name is checked on the returned item and on the server, since an item could show "b"
    // while the stored note still had the source's title.
    EXPECT_EQ(fake.note(copy->pPath()->UTF8String())->title, "b");
    auto listed = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(notebook(work, "Work"), done); });
    EXPECT_EQ(names(listed), (std::vector<std::string>{"a", "a", "b"})) << "notes with equal titles are all listed";
}

TEST_F(DXEvernoteStorageRequestTest, RenameAndMoveReadTheNoteFirst) {
    const std::string guid = fake.addNote(notes, "a", DXEvernoteFakeServer::enml("one"));
    auto file = listedFile(notes, "Notes", "a");
    auto renamed = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(file, "c", done); });
    ASSERT_EQ(renamed.error, nullptr);
    // A rename changes the file object that was passed in, so its name and readable path are right
    // without another listing.
    EXPECT_EQ(file->pName(), ns::String("c"));
    EXPECT_EQ(file->pHumanRedablePath(), ns::String("/Notes/c"));
    EXPECT_EQ(fake.note(guid)->title, "c");
    EXPECT_EQ(fake.note(guid)->content, DXEvernoteFakeServer::enml("one")) << "a rename keeps the contents";

    // Notebook and title change together in a single `updateNote`. The note keeps its guid, so
    // this is a true move and not a copy followed by a deletion.
    auto moved = run([&](DXStorageRequest& r, auto done) { r.moveFile_toFolder_withName_completion(file, notebook(work, "Work"), "d", done); });
    ASSERT_EQ(moved.error, nullptr);
    EXPECT_EQ(moved.output.objectAs<DXFile>()->pHumanRedablePath(), ns::String("/Work/d"));
    EXPECT_EQ(fake.note(guid)->notebookGuid, work);
    // The first entry is the listing done by `listedFile`; the two pairs belong to the rename and
    // the move. Each one fetches the note immediately before updating it.
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{"findNotes", "getNote", "updateNote", "getNote", "updateNote"}));
}

TEST_F(DXEvernoteStorageRequestTest, NotebooksAreMadeAtTheTopRenamedButNeverDeleted) {
    auto made = run([&](DXStorageRequest& r, auto done) { r.createFolderWithName_inFolder_withCompletion("Inner", notebook(notes, "Notes"), done); });
    ASSERT_EQ(made.error, nullptr);
    // Although a notebook was given as the parent, the new one stands beside the others: the
    // server's list of notebooks is flat.
    EXPECT_EQ(fake.notebookNames(), (std::vector<std::string>{"Notes", "Work", "Inner"}));
    auto folder = made.output.objectAs<DXFolder>();
    EXPECT_EQ(folder->pHumanRedablePath(), ns::String("/Notes/Inner")) << "the folder given only places the display path";

    auto renamed = run([&](DXStorageRequest& r, auto done) { r.renameFolder_to_withCompletion(notebook(work, "Work"), "Job", done); });
    ASSERT_EQ(renamed.error, nullptr);
    EXPECT_EQ(renamed.output.objectAs<DXFolder>()->pHumanRedablePath(), ns::String("/Job"));
    // Looking up the new title yields the old guid, so the rename kept the notebook and with it
    // the notes inside.
    EXPECT_EQ(fake.notebookGuid("Job"), work);

    // The count is taken after the create and rename above, so the comparison below covers the
    // refused deletion alone.
    const std::size_t before = fake.calls().size();
    auto removed = run([&](DXStorageRequest& r, auto done) { r.deleteFolder_withCompletion(notebook(notes, "Notes"), done); });
    EXPECT_EQ(codeOf(removed.error), DXErrorCodeOperationNotSupported);
    EXPECT_EQ(fake.calls().size(), before);
}

TEST_F(DXEvernoteStorageRequestTest, TrashAndFailuresReachTheCompletion) {
    const std::string guid = fake.addNote(notes, "a", DXEvernoteFakeServer::enml("one"));
    auto file = listedFile(notes, "Notes", "a");
    auto deleted = run([&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(file, done); });
    ASSERT_EQ(deleted.error, nullptr);
    // The note is still found in the fake and only carries a deletion time, so it was not removed
    // for good.
    EXPECT_TRUE(fake.note(guid)->deleted.has_value()) << "deleting moves the note to the trash";

    // A note in the trash does not exist for the storage.
    auto info = run([&](DXStorageRequest& r, auto done) { r.loadInfoForFile_withCompletion(file, done); });
    EXPECT_EQ(codeOf(info.error), DXErrorCodeFileDoesNotExist);
    auto renamed = run([&](DXStorageRequest& r, auto done) { r.renameFile_to_withCompletion(file, "b", done); });
    EXPECT_EQ(codeOf(renamed.error), DXErrorCodeFileDoesNotExist);

    // A failed deletion gives the file with the error; the item layer goes by the error.
    auto missing = file->copy();
    missing->setPPath(ns::String("no-such-guid"));
    auto failed = run([&](DXStorageRequest& r, auto done) { r.deleteFile_withCompletion(missing, done); });
    // The client's own error code comes through here, whereas loading or renaming a trashed note
    // above gives the storage's `DXErrorCodeFileDoesNotExist`. Code that handles missing notes has
    // to expect both.
    EXPECT_EQ(codeOf(failed.error), DXEvernoteClientErrorNotFound);
    EXPECT_EQ(failed.output.objectAs<DXFile>(), missing);
    bool succeeded = false;
    ns::ErrorPtr itemError;
    // The failed request above delivered an item together with its error. If the item layer took
    // that item as a sign of success, the success block would run here.
    missing->deleteWithSuccessBlock_andFailureBlock([&] { succeeded = true; }, [&](const ns::ErrorPtr& error) { itemError = error; });
    ASSERT_TRUE(runUntil([&] { return succeeded || itemError; }, 30.0));
    EXPECT_FALSE(succeeded);

    // The 7 seconds given to the fake must reappear in the error text, so that a user can learn
    // how long to wait.
    fake.failNextCallWithRateLimit(7);
    auto limited = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(root(), done); });
    ASSERT_NE(limited.error, nullptr);
    EXPECT_EQ(limited.error->code(), 19);
    EXPECT_NE(limited.error->localizedDescription().UTF8String().find("try again in 7 s"), std::string::npos);
}

TEST_F(DXEvernoteStorageRequestTest, CancelStartsNoFurtherPageAndPassesTheCancelledCallsFailure) {
    for (const char* title : {"a", "b", "c", "d"}) fake.addNote(work, title, DXEvernoteFakeServer::enml(title));
    // One note a page would take four calls for the four notes, which leaves pages that the cancel
    // can prevent. The delay keeps the first call unanswered long enough to be cancelled while
    // under way.
    fake.setPageCap(1);
    fake.delayNextCall(0.5);
    // The completion holds this by value through a shared pointer, so a late call still writes to
    // a live object even if an assertion has already ended the test.
    auto result = std::make_shared<RequestResult>();
    // The request is created by hand because it must be cancelled between its start and its
    // completion.
    DXStorageRequestPtr request = storage->createStorageRequest();
    request->listFolder_withCompletion(notebook(work, "Work"), [result](const DXStorageRequestPtr&, const ns::Id& output, const ns::ErrorPtr& error) {
        ++result->calls;
        result->output = output;
        result->error = error;
    });
    // Waiting until the server has received the request makes sure that a running call is
    // cancelled, not one that has yet to start.
    ASSERT_TRUE(fake.server().waitForRequestCount(1, 10.0));
    request->cancel();
    ASSERT_TRUE(runUntil([&] { return result->calls > 0; }, 30.0));
    // The condition is never true, so this keeps running for the whole second. A second completion
    // or a further page would have time to show up before the counts are checked.
    runUntil([] { return false; }, 1.0);
    EXPECT_EQ(result->calls, 1);
    ASSERT_NE(result->error, nullptr) << "the cancelled call's failure still comes, as the client reports it";
    EXPECT_EQ(result->error->code(), DXEvernoteClientErrorTransport);
    EXPECT_LE(fake.findOffsets().size(), 1u) << "no page after the cancel";
}

TEST_F(DXEvernoteStorageRequestTest, UnreadableRepliesAreErrors) {
    // The lengths are passed explicitly because the replies contain zero bytes; without them a
    // string made from the literal would end at the first one. The 17 bytes of the second reply
    // are 8 before the name and 9 of its 13 letters.
    const std::vector<std::string> replies = {
        "",
        std::string("\x80\x01\x00\x02\x00\x00\x00\x0dlistNotebooks", 17),  // ends in the header
        std::string("\x80\x01\x00\x02\x00\x00\x00\x0dlistNotebooks\x00\x00\x00\x00\x0f\x00\x00\x0c\x7f\xff\xff\xff", 25),  // count past the body
        std::string("\x80\x01\x00\x02\x00\x00\x00\x07getNote\x00\x00\x00\x00\x00", 20),  // another call's reply, holding no result
    };
    for (const std::string& reply : replies) {
        // The prepared answer serves one call only, so it is set anew for each round.
        fake.answerNextCallWith(reply);
        auto listed = run([&](DXStorageRequest& r, auto done) { r.listFolder_withCompletion(root(), done); });
        ASSERT_NE(listed.error, nullptr);
        EXPECT_EQ(listed.error->code(), DXEvernoteClientErrorUnreadable);
    }
}

}  // namespace
}  // namespace dockra::testing

namespace dockra::testing {
namespace {

// This test talks to a note store of its own, without a storage, as the reply limit is part of the
// settings given to its constructor.
TEST_F(DXEvernoteStorageRequestTest, RepliesPastTheSizeCapAreRefused) {
    // The cap is 64 MiB in use; a small one shows the same path without moving that much.
    DXEvernoteClientSettings settings;
    settings.maximumReplyLength = 4096;
    auto store = std::make_shared<DXEvernoteNoteStore>(fake.noteStoreUrl(), sec::SecretData(fake.options().authToken), settings);
    // The reply is twice the limit and would be unreadable as well. The transport code expected
    // below therefore tells that the size stopped it, not the attempt to parse it.
    fake.answerNextCallWith(std::string(8192, 'x'));
    ns::ErrorPtr failure;
    // A separate flag is needed since a null error would mean success and so cannot tell whether
    // the completion has run.
    bool done = false;
    store->listNotebooks([&](std::vector<DXEvernoteNotebook>, ns::ErrorPtr error) {
        failure = error;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }, 30.0));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->code(), DXEvernoteClientErrorTransport);
}

}  // namespace
}  // namespace dockra::testing
