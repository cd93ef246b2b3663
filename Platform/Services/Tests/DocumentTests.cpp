/*
 * Opens, saves and closes documents against real files in the test's home folder and compares what
 * ends up in memory, on disk and in the document's state. BytesDocument stands between the two
 * sides: it hands its contents to a save and keeps what a load or an error passes to it. The
 * fixture starts an operation and then turns the loop until the completion answers, because an
 * answer inside the starting call counts as a failure. An injected fault is used up by one
 * operation, so it is set right before the call it should hit.
 */
#include "Platform/Services/Document.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/FileWrapper.hpp"
#include "Platform/Services/ServiceFaults.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <filesystem>
#include <vector>

namespace svc {
namespace {

using ns::testing::homePath;
using ns::testing::urlAt;
using ns::testing::readFile;
using ns::testing::writeFile;

// A document that keeps whatever it is handed and saves what it is given.
class BytesDocument : public Document {
public:
    using Document::Document;
    // The error pointer stays untouched even when contents is nil, so a save with nothing to write
    // has to notice that and fail by itself.
    ns::Id contentsForType_error(const ns::String&, ns::ErrorPtr*) override { return contents; }
    // Takes data for a plain file and a FileWrapper for a package or a link without looking at it.
    // It cannot fail, so an open that answers false here failed before or outside the load.
    bool loadFromContents_ofType_error(const ns::Id& loaded, const ns::String& type, ns::ErrorPtr*) override {
        contents = loaded;
        loadedType = type;
        return true;
    }
    // Does not call the base method, so lastError() and the state flags the tests check must be
    // set without help from this handler.
    void handleError_userInteractionPermitted(const ns::ErrorPtr& error, bool) override { handled.push_back(error); }

    // Works in both directions: an open replaces it and the next save writes it. It stays nil
    // until a load succeeds or a test sets it.
    ns::Id contents;
    ns::String loadedType;
    std::vector<ns::ErrorPtr> handled;
};

class DocumentTests : public ns::testing::PlatformTest {
protected:
    // Runs the loop until the completion has answered; the answer, or nullopt when it never came.
    std::optional<bool> finish(const std::function<void(ns::Block<void(bool)>)>& start) {
        // Three outcomes stay apart: true, false, and no answer at all. A test that compares with
        // false therefore does not pass when the completion is lost.
        std::optional<bool> answer;
        start([&answer](bool success) { answer = success; });
        EXPECT_EQ(answer, std::nullopt) << "completed inside the call";
        // The completion needs the loop to turn, so blocking here without running it would wait in
        // vain. The limit keeps a lost completion from hanging the whole run.
        runUntil([&] { return answer.has_value(); }, 10.0);
        return answer;
    }
    std::optional<bool> open(const std::shared_ptr<Document>& document) {
        return finish([&](auto done) { document->openWithCompletionHandler(done); });
    }
    // The target is given separately from the document's own URL, relative to the home folder. The
    // document need not have been opened first.
    std::optional<bool> save(const std::shared_ptr<Document>& document, const std::string& where, DocumentSaveOperation operation) {
        return finish([&](auto done) { document->saveToURL_forSaveOperation_completionHandler(urlAt(where), operation, done); });
    }
};

TEST_F(DocumentTests, OpeningHandsOverDataForAFileAndAWrapperForAPackageOrALink) {
    writeFile(homePath("Plain.txt"), "hello");
    writeFile(homePath("Letter.rtfd/TXT.rtf"), "{\\rtf1 x}");
    ns::testing::makeLink(homePath("Plain.txt"), homePath("Alias.txt"));

    auto plain = std::make_shared<BytesDocument>(urlAt("Plain.txt"));
    EXPECT_EQ(plain->documentState(), UIDocumentStateClosed);
    ASSERT_EQ(open(plain), true);
    // data() is null when the contents hold something other than data, so this also proves that a
    // plain file did not arrive as a wrapper.
    ASSERT_NE(plain->contents.data(), nullptr);
    EXPECT_EQ(plain->contents.data()->asStringView(), "hello");
    EXPECT_EQ(plain->loadedType, ns::String("txt"));
    EXPECT_EQ(plain->documentState(), UIDocumentStateNormal);
    EXPECT_TRUE(plain->fileModificationDate().has_value());

    auto package = std::make_shared<BytesDocument>(urlAt("Letter.rtfd"));
    ASSERT_EQ(open(package), true);
    auto wrapper = package->contents.objectAs<FileWrapper>();
    ASSERT_NE(wrapper, nullptr);
    ASSERT_TRUE(wrapper->isDirectory());
    EXPECT_EQ(wrapper->fileWrappers().at("TXT.rtf")->regularFileContents()->asStringView(), "{\\rtf1 x}");

    // The link itself is opened, not its target. Had it been followed, the contents would be the
    // data "hello" and the cast to FileWrapper would give null.
    auto alias = std::make_shared<BytesDocument>(urlAt("Alias.txt"));
    ASSERT_EQ(open(alias), true);
    auto link = alias->contents.objectAs<FileWrapper>();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->isSymbolicLink());
    EXPECT_EQ(link->symbolicLinkDestinationURL()->path(), ns::String(homePath("Plain.txt")));
}

TEST_F(DocumentTests, OpeningAMissingFileFailsWithTheReadErrorPassedToHandleError) {
    auto document = std::make_shared<BytesDocument>(urlAt("Gone.txt"));
    ASSERT_EQ(open(document), false);
    ASSERT_EQ(document->handled.size(), 1u);
    EXPECT_EQ(document->handled[0]->code(), ns::NSFileReadNoSuchFileError);
    // Both must be the same error object, not merely one with an equal code.
    EXPECT_EQ(document->lastError(), document->handled[0]);
    EXPECT_EQ(document->documentState(), UIDocumentStateClosed);
}

TEST_F(DocumentTests, SavingForCreatingOrOverwritingOnlyWritesWhereThatMakesSense) {
    // The code is compared in failing rows alone, so the 0 in the others is a filler. "<missing>"
    // is what readFile answers for an absent file; in the last row it proves that the refused
    // overwrite did not create Note.txt.
    struct Case {
        const char* label;
        bool fileExists;
        DocumentSaveOperation operation;
        bool succeeds;
        ns::Integer code;
        const char* fileAfter;
    } cases[] = {
        {"create a new file", false, DocumentSaveOperation::ForCreating, true, 0, "new"},
        {"create over an existing file", true, DocumentSaveOperation::ForCreating, false, ns::NSFileWriteFileExistsError, "old"},
        {"overwrite an existing file", true, DocumentSaveOperation::ForOverwriting, true, 0, "new"},
        {"overwrite a file deleted meanwhile", false, DocumentSaveOperation::ForOverwriting, false, ns::NSFileNoSuchFileError,
         "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rows share one path. The third row leaves "new" behind, and without this removal the
        // fourth would find a file to overwrite and succeed.
        std::filesystem::remove(homePath("Note.txt"));
        if (c.fileExists) writeFile(homePath("Note.txt"), "old");
        // A fresh document for each row keeps an earlier row's lastError and error state out of
        // the checks.
        auto document = std::make_shared<BytesDocument>(urlAt("Note.txt"));
        document->contents = ns::Id(ns::Data::fromString("new"));
        EXPECT_EQ(save(document, "Note.txt", c.operation), c.succeeds);
        EXPECT_EQ(readFile(homePath("Note.txt")), c.fileAfter);
        if (!c.succeeds) {
            ASSERT_NE(document->lastError(), nullptr);
            EXPECT_EQ(document->lastError()->code(), c.code);
            // The state is a set of flags, so the bit is masked out instead of compared whole;
            // this document was never opened and may carry other flags too.
            EXPECT_TRUE(document->documentState() & UIDocumentStateSavingError);
        }
    }
}

TEST_F(DocumentTests, SavingDataThroughALinkKeepsTheLinkAndUpdatesItsFile) {
    writeFile(homePath("Drive/Real.txt"), "old");
    ns::testing::makeLink(homePath("Drive/Real.txt"), homePath("Alias.txt"));
    auto document = std::make_shared<BytesDocument>(urlAt("Alias.txt"));
    document->contents = ns::Id(ns::Data::fromString("new"));
    ASSERT_EQ(save(document, "Alias.txt", DocumentSaveOperation::ForOverwriting), true);
    // Both checks are needed. Putting a new file in place of Alias.txt would turn the link into a
    // regular file and leave Drive/Real.txt at "old".
    EXPECT_TRUE(std::filesystem::is_symlink(homePath("Alias.txt")));
    EXPECT_EQ(readFile(homePath("Drive/Real.txt")), "new");
}

TEST_F(DocumentTests, SavingAWrapperReplacesThePackage) {
    writeFile(homePath("Letter.rtfd/TXT.rtf"), "old");
    writeFile(homePath("Letter.rtfd/stale.png"), "old picture");
    auto document = std::make_shared<BytesDocument>(urlAt("Letter.rtfd"));
    // The wrapper lists TXT.rtf but not stale.png. The package must end up with exactly what the
    // wrapper holds, so a save that merged into the old folder would leave the picture behind.
    document->contents = ns::Id(FileWrapper::initDirectoryWithFileWrappers(
        {{"TXT.rtf", FileWrapper::initRegularFileWithContents(ns::Data::fromString("new"))}}));
    ASSERT_EQ(save(document, "Letter.rtfd", DocumentSaveOperation::ForOverwriting), true);
    EXPECT_EQ(readFile(homePath("Letter.rtfd/TXT.rtf")), "new");
    EXPECT_FALSE(std::filesystem::exists(homePath("Letter.rtfd/stale.png")));
}

TEST_F(DocumentTests, ScriptedFaultsAndMissingContentsFailWithoutTouchingTheFile) {
    writeFile(homePath("Note.txt"), "old");
    auto document = std::make_shared<BytesDocument>(urlAt("Note.txt"));

    // No error is supplied here, so the document reports the general read error. The save fault
    // further down passes its own error and must get that very object back.
    ServiceFaults::inject(ServiceFault::DocumentOpen);
    EXPECT_EQ(open(document), false);
    EXPECT_EQ(document->lastError()->code(), ns::NSFileReadUnknownError);

    // The open failed before loading anything, so contents is still nil at this point.
    EXPECT_EQ(save(document, "Note.txt", DocumentSaveOperation::ForOverwriting), false) << "nil contents";
    EXPECT_EQ(readFile(homePath("Note.txt")), "old");

    document->contents = ns::Id(ns::Data::fromString("new"));
    auto full = ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, ns::NSFileWriteOutOfSpaceError, "full");
    ServiceFaults::inject(ServiceFault::DocumentSave, full);
    EXPECT_EQ(save(document, "Note.txt", DocumentSaveOperation::ForOverwriting), false);
    EXPECT_EQ(document->lastError(), full);
    EXPECT_EQ(readFile(homePath("Note.txt")), "old");

    // Repeats the failed call unchanged. Its success shows that the fault hit one save and that
    // the earlier failures left the document usable.
    EXPECT_EQ(save(document, "Note.txt", DocumentSaveOperation::ForOverwriting), true) << "the fault was used up";
    EXPECT_EQ(readFile(homePath("Note.txt")), "new");
}

TEST_F(DocumentTests, OperationsRunInOrderAndADroppedDocumentStillFinishesItsSave) {
    writeFile(homePath("Note.txt"), "old");
    auto document = std::make_shared<BytesDocument>(urlAt("Note.txt"));
    std::vector<std::string> order;
    // A shared_ptr captured by the handler could keep the document alive by itself and spoil the
    // lifetime check below. The raw pointer is valid because the handler runs while the operation
    // still holds the document.
    BytesDocument* raw = document.get();
    document->openWithCompletionHandler([&order, raw](bool ok) {
        order.push_back(ok ? "opened" : "open failed");
        raw->contents = ns::Id(ns::Data::fromString("new"));  // the save below starts only after this
    });
    // Queued before the open has finished. If it asked for the contents right away, it would write
    // nil or the loaded "old" instead of the "new" set by the open's completion.
    document->saveToURL_forSaveOperation_completionHandler(urlAt("Note.txt"), DocumentSaveOperation::ForOverwriting,
                                                           [&](bool ok) { order.push_back(ok ? "saved" : "save failed"); });
    document->closeWithCompletionHandler(nullptr);  // closing without waiting
    std::weak_ptr<BytesDocument> weak = document;
    // Drops the test's last strong reference while open, save and close are still pending, so from
    // here on the operations alone own the document.
    document.reset();
    EXPECT_FALSE(weak.expired()) << "a running operation keeps its document";
    // Expiry is the end signal: the document goes away once the last pending operation lets go of
    // it, and by then both completions must have been recorded.
    runUntil([&] { return weak.expired(); }, 10.0);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(order, (std::vector<std::string>{"opened", "saved"}));
    EXPECT_EQ(readFile(homePath("Note.txt")), "new");
}

}  // namespace
}  // namespace svc
