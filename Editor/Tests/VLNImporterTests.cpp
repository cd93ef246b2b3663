/*
 * Runs the two importers and the page data source against real files in the temporary Documents
 * folder. The local files importer copies matching files into Repository, while the rapid memory
 * importer turns fixed file names into pages through the registered converter factory. That second
 * import finishes asynchronously, so its tests go through a helper that turns the run loop and
 * counts completions. Both record that they have run, and the tests check that record along with
 * the results.
 */
#include "Editor/Store/VLNLocalFilesImporter.hpp"
#include "Editor/Store/VLNPageViewControllerDataSource.hpp"
#include "Editor/Store/VLNRapidMemoryImporter.hpp"
#include "Editor/Tests/EditorStoreFixture.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"

namespace {

class VLNImporterTest : public EditorStoreTest {};

TEST_F(VLNImporterTest, LocalFilesImportCopiesPlainTextAndPdfFilesOnly) {
    // The upper-case extension shows that the match ignores case and that the copy keeps the name
    // as it was.
    write(documents("a.TXT"), "a");
    write(documents("b.pdf"), "b");
    write(documents("d.rtf"), "d");
    write(documents("c.txt/inside.txt"), "folder named like a file");
    write(documents("Repository/e.txt"), "already there");
    // The same name already exists in Repository, so this newer file must not replace it.
    write(documents("e.txt"), "newer");
    VLNLocalFilesImporter importer;
    EXPECT_FALSE(importer.localFilesAlreadyImported());
    ASSERT_TRUE(importer.importLocalFiles());
    EXPECT_TRUE(importer.localFilesAlreadyImported());
    EXPECT_EQ(listing(documents("Repository")), (std::vector<std::string>{"a.TXT", "b.pdf", "e.txt"}));
    EXPECT_EQ(read(documents("Repository/e.txt")), "already there");
}

class VLNRapidMemoryImporterTest : public EditorStoreTest {
protected:
    // Runs the import and turns the loop until its completion; how often it came.
    int import() {
        int completions = 0;
        // The completion captures a local by reference, so it must run before this method returns.
        // The importer is not kept past this statement, so an import still running has to hold on
        // to what it needs.
        VLNRapidMemoryImporter::initWithManagedObjectContext(context)->importRapidMemoryWithCompletion([&] { ++completions; });
        // Stops waiting after 10 seconds. If the completion never comes, the method returns 0 and
        // the caller's check for 1 fails.
        runUntil([&] { return completions > 0; }, 10.0);
        // Runs the work still queued, so a completion called twice would be counted as 2.
        runUntilIdle();
        return completions;
    }
};

TEST_F(VLNRapidMemoryImporterTest, ImportsTheFixedFilesAsPagesInNameOrder) {
    // An existing page at index 0 makes the imported ones continue at 1 and 2.
    page(0);
    ASSERT_TRUE(save());
    // Written in reverse, so the expected order has to come from the names and not from the order
    // of creation.
    write(documents("zv_text_2.txt"), "second");
    write(documents("zv_text_1.txt"), "first");
    write(documents("zv_text_9.txt"), "not one of them");
    EXPECT_EQ(import(), 1);
    auto pages = VLNPage::fetchAllFromManagedObjectContext(context).value();
    ASSERT_EQ(pages.size(), 3u);
    // Filled by the fixture's factory in call order, so it shows the order of import as well as
    // the bytes.
    EXPECT_EQ(imported, (std::vector<std::string>{"first", "second"}));
    for (int index : {1, 2}) {
        auto document = pages[index]->pDocument();
        ASSERT_TRUE(document);
        EXPECT_EQ(pages[index]->pIndex(), index);
        EXPECT_EQ(document->pContents()->asStringView(), index == 1 ? "first" : "second");
        EXPECT_EQ(document->pRemoteDocument()->pRemoteStatus(), VLNRemoteDocumentStatusNotModified);
        EXPECT_FALSE(document->pRemoteDocument()->pDirty());
        EXPECT_TRUE(document->pIsEditable());
    }
    // The import must have saved its own changes, since the test does not save after it.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->boolForKey(cVLNRapidMemoryImporterDidImportKey));
    EXPECT_EQ(import(), 1) << "a second run only completes";
    EXPECT_EQ(VLNPage::fetchAllFromManagedObjectContext(context)->size(), 3u);
}

TEST_F(VLNRapidMemoryImporterTest, AFailedDownloadTakesEverythingBackOut) {
    write(documents("zv_text_1.txt"), "first");
    write(documents("zv_text_2.txt"), "second");
    // The second file disappears after the listing, while the first is being imported.
    VLNTextConverting::registerFactory([](const std::optional<ns::Data>&, const VLNDocumentPtr&, VLNTextConverting::Completion completion) {
        // The factory is called for the first file when both names are already listed, so the
        // second download fails with one page under way. files() and documents() are static, so
        // the lambda needs no capture.
        files().removeItemAtPath_error(documents("zv_text_2.txt"), nullptr);
        auto converter = RecordingConverter::withText("first");
        ns::dispatchMain([converter, completion] { completion(converter); });
        return converter;
    });
    // The completion comes exactly once after a failure too.
    EXPECT_EQ(import(), 1);
    // The first file was read without trouble, but its page, document and remote document must go
    // as well: the import is all or nothing.
    EXPECT_TRUE(VLNPage::fetchAllFromManagedObjectContext(context)->empty());
    EXPECT_TRUE(VLNDocument::fetchAllFromManagedObjectContext(context)->empty());
    EXPECT_TRUE(VLNRemoteDocument::fetchAllFromManagedObjectContext(context)->empty());
    // Read as an object because boolForKey could not tell an unset key from a stored false. With
    // the key unset, the import does not count as done.
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey(cVLNRapidMemoryImporterDidImportKey).isNil());
    // Only the start of the line is compared, because the rest depends on the error.
    EXPECT_TRUE(log().lines().back().starts_with("Error while importing rapid memory files: "));
}

TEST_F(VLNImporterTest, PageDataSourceAnswersNoNeighbours) {
    auto source = VLNPageViewControllerDataSource::initWithManagedObjectContext(context);
    EXPECT_EQ(source->pManagedObjectContext(), context);
    EXPECT_EQ(source->pageViewController_viewControllerBeforeViewController(nullptr, nullptr), nullptr);
    EXPECT_EQ(source->pageViewController_viewControllerAfterViewController(nullptr, nullptr), nullptr);
}

}  // namespace
