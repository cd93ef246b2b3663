/*
 * Checks how pages are ordered, found and given thumbnails, using a real managed object context
 * and real image files. Pages are ordered by a signed index in which -1 marks the blank page and
 * ordinary pages count up from 0, so inserting has to keep the numbers free of gaps. A thumbnail
 * is a file on disk plus a relative name stored on the page, and the later tests follow how the
 * two change together when saving, copying, deleting or failing.
 */
#include "Platform/Testing/TestData.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Tests/EditorStoreFixture.hpp"
#include "Platform/Graphics/ImageContext.hpp"

#include <limits>

namespace {

class VLNPageTest : public EditorStoreTest {
protected:
    // Gives null when the picture is missing or cannot be decoded.
    static ui::ImagePtr picture() {
        auto bytes = ns::Data::dataWithContentsOfFile_error((TEST_DATA_DIR + "/thumbnail_4x3.png"), nullptr);
        return bytes ? ui::Image::imageWithData(*bytes) : nullptr;
    }
};

TEST_F(VLNPageTest, AppendingAfterOnlyTheBlankPageMakesPageZero) {
    auto blank = page(-1);
    EXPECT_EQ(VLNPage::fetchFirstPageFromManagedObjectContext(context), blank);
    EXPECT_EQ(VLNPage::fetchLastPageFromManagedObjectContext(context), blank);
    // The new index is the last one plus one: -1 + 1 gives 0, and the next call gives 0 + 1 = 1.
    // The blank page needs no special case.
    EXPECT_EQ(VLNPage::insertNextPageIntoManagedObjectContext(context)->pIndex(), 0);
    EXPECT_EQ(VLNPage::insertNextPageIntoManagedObjectContext(context)->pIndex(), 1);
    EXPECT_EQ(indexes(), (std::vector<ns::Integer>{-1, 0, 1}));
}

TEST_F(VLNPageTest, InsertingAfterAPageMovesTheFollowingPagesUp) {
    std::vector<VLNPagePtr> pages;
    // Pages are created out of order, so a position in the vector is not an index: pages[4] has
    // index 2 and pages[0] has index 4. Inserting after index 2 gives the new page 3 and moves 3
    // to 4 and 4 to 5, while 0 and 1 stay.
    for (int index : {4, 0, 3, 1, 2}) pages.push_back(page(index));
    auto inserted = VLNPage::insertAfterPage_intoManagedObjectContext(pages[4], context);
    EXPECT_EQ(inserted->pIndex(), 3);
    EXPECT_EQ(inserted->pDocument(), nullptr);
    EXPECT_EQ(pages[0]->pIndex(), 5);
    EXPECT_EQ(pages[2]->pIndex(), 4);
    EXPECT_EQ(pages[1]->pIndex(), 0);
    EXPECT_EQ(pages[3]->pIndex(), 1);
    EXPECT_EQ(indexes(), (std::vector<ns::Integer>{0, 1, 2, 3, 4, 5}));
}

TEST_F(VLNPageTest, IndexLookupReadsTheUnsignedIndexAsThirtyTwoBits) {
    auto zero = page(0);
    page(1);
    // The largest unsigned value has all bits set, so its lower 32 bits read as a signed number
    // are -1. It finds nothing until a page with index -1 exists.
    const ns::UInteger belowZero = std::numeric_limits<ns::UInteger>::max();
    EXPECT_EQ(VLNPage::fetchPageWithIndex_fromManagedObjectContext(belowZero, context), nullptr);
    auto blank = page(-1);
    EXPECT_EQ(VLNPage::fetchPageWithIndex_fromManagedObjectContext(belowZero, context), blank);
    // Adding one wraps around to 0. The next value is 2 to the power of 32, whose lower 32 bits
    // are also 0, so both find page zero.
    EXPECT_EQ(VLNPage::fetchPageWithIndex_fromManagedObjectContext(belowZero + 1, context), zero);
    EXPECT_EQ(VLNPage::fetchPageWithIndex_fromManagedObjectContext(0x1'0000'0000ULL, context), zero);
    EXPECT_EQ(VLNPage::fetchPageWithIndex_fromManagedObjectContext(7, context), nullptr);
}

TEST_F(VLNPageTest, FindsThePageOfAFileDocumentAndTheCurrentPage) {
    // Two local pages show the same file, at indexes 3 and 1, and the lower index must win. The
    // Dropbox page at index 0 has the same path but another storage, so it must not match.
    pageWithFile(3, localFile("notes/a.txt"));
    auto lower = pageWithFile(1, localFile("notes/a.txt"));
    pageWithFile(0, localFile("notes/a.txt", DXStorageTypeDropbox));
    page(2);
    ASSERT_TRUE(save());
    context->reset();  // fetched again from the store
    auto found = VLNPage::fetchPageForRemoeFile_fromManagedObjectContext(localFile("notes/a.txt"), context);
    ASSERT_TRUE(found);
    // Compared by index because the reset detached the page objects made earlier.
    EXPECT_EQ(found->pIndex(), 1);
    EXPECT_EQ(VLNPage::fetchPageForRemoeFile_fromManagedObjectContext(localFile("notes/b.txt"), context), nullptr);
    EXPECT_EQ(VLNPage::fetchPageWithDocument_fromManagedObjectContext(found->pDocument(), context), found);

    EXPECT_EQ(VLNPage::fetchCurrentPageFromManagedObjectContext(context), nullptr);
    auto application = VLNApplication::insertIntoManagedObjectContext(context);
    // Setting one side of the relationship is enough: the page answers with the application as
    // well, and page 2 stays without one.
    application->setPCurrentPage(found);
    EXPECT_EQ(VLNApplication::fetchFromManagedObjectContext(context), application);
    EXPECT_EQ(VLNPage::fetchCurrentPageFromManagedObjectContext(context), found);
    EXPECT_EQ(found->pApplication(), application);
    EXPECT_EQ(VLNPage::fetchPageWithIndex_fromManagedObjectContext(2, context)->pApplication(), nullptr);
}

// A null context is permitted input, and the calls answer null for it instead of failing.
TEST_F(VLNPageTest, EveryClassOperationAnswersNilWithoutAContext) {
    const cd::ContextPtr none;
    EXPECT_FALSE(VLNPage::insertNextPageIntoManagedObjectContext(none));
    EXPECT_FALSE(VLNPage::fetchAllFromManagedObjectContext(none));
    EXPECT_FALSE(VLNPage::fetchPageWithIndex_fromManagedObjectContext(0, none));
    EXPECT_FALSE(VLNPage::fetchCurrentPageFromManagedObjectContext(none));
    EXPECT_FALSE(VLNApplication::fetchFromManagedObjectContext(none));
}

TEST_F(VLNPageTest, AFailedFetchOfAllPagesIsLogged) {
    page(0);
    // Armed only after the page was made, so the failure hits the fetch under test. The answer is
    // null and not an empty list, which lets a caller tell a failed fetch from a store without
    // pages.
    cd::testing::failNextFetch(cd::storeError(cd::NSSQLiteError, u"disk I/O error"));
    EXPECT_FALSE(VLNPage::fetchAllFromManagedObjectContext(context));
    EXPECT_EQ(log().lines(), (std::vector<std::string>{"Error while executing fetch request: disk I/O error"}));
}

TEST_F(VLNPageTest, StartPageIsTheFirstPageWhileTheShellEnablesIt) {
    auto first = page(0), second = page(1);
    EXPECT_FALSE(first->pIsStartPage());
    // The provider is set on the class, not on a page. Until it answers true, even page 0 is no
    // start page.
    VLNPage::setStartPageEnabledProvider([] { return true; });
    EXPECT_TRUE(first->pIsStartPage());
    EXPECT_FALSE(second->pIsStartPage());
    EXPECT_TRUE(page(-1)->pIsEmptyPage());
}

TEST_F(VLNPageTest, ThumbnailIsWrittenInPlaceAndCopiesGetTheirOwnFile) {
    auto image = picture();
    ASSERT_TRUE(image);
    auto one = page(0), two = page(1);
    EXPECT_EQ(one->pThumbImagePath(), VLNPage::thumbnailsFolderPath());  // no name yet: the folder itself
    one->saveThumbImage(image);
    const auto name = one->pThumbImageRelativePath();
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->hasSuffix(u".png"));
    // The last 4 characters are the ".png" checked above.
    EXPECT_EQ(name->length(), 36 + 4);
    // A second save reuses the name, so the folder still holds a single file and no old picture is
    // left over.
    one->saveThumbImage(image);
    EXPECT_EQ(one->pThumbImageRelativePath(), name);
    EXPECT_EQ(files().contentsOfDirectoryAtPath_error(VLNPage::thumbnailsFolderPath(), nullptr)->size(), 1u);

    // The copy needs a file of its own. If both pages shared one, deleting the first page's
    // thumbnail below would take away the second's too.
    two->copyThumbnailFromPage(one);
    ASSERT_TRUE(two->pHasThumbImage());
    EXPECT_NE(two->pThumbImageRelativePath(), name);
    one->deleteThumbImage();
    EXPECT_FALSE(one->pThumbImageRelativePath());
    EXPECT_TRUE(two->pHasThumbImage());
    auto loaded = two->loadThumbImage();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pixelWidth(), image->pixelWidth());
    EXPECT_TRUE(log().lines().empty());
}

TEST_F(VLNPageTest, ThumbnailThatIsNoImageLoadsAsNil) {
    auto one = page(0);
    EXPECT_EQ(one->loadThumbImage(), nullptr);  // no name
    one->setPThumbImageRelativePath(ns::String(u"broken.png"));
    EXPECT_EQ(one->loadThumbImage(), nullptr);  // no file
    write(one->pThumbImagePath(), "not a picture");
    EXPECT_EQ(one->loadThumbImage(), nullptr);
    // The signature is that of a real PNG but the data after it is not, so recognising the format
    // by its first bytes is not enough to load it.
    write(one->pThumbImagePath(), std::string("\x89PNG\r\n\x1a\n", 8) + "cut short");
    EXPECT_EQ(one->loadThumbImage(), nullptr);
}

TEST_F(VLNPageTest, FailedThumbnailWriteClearsTheNameAndKeepsNoPartialFile) {
    auto one = page(0);
    one->saveThumbImage(picture());
    // The path is taken now because the failed save below clears the name it is built from.
    const ns::String path = one->pThumbImagePath();
    // A folder where the picture should go makes the rename fail.
    files().removeItemAtPath_error(path, nullptr);
    // Creating a folder named x inside also creates the folder at the picture's own path, so the
    // blocking folder is not empty.
    files().createDirectoryAtPath_withIntermediateDirectories_error(path.stringByAppendingPathComponent("x"), true, nullptr);
    one->saveThumbImage(picture());
    EXPECT_FALSE(one->pThumbImageRelativePath());
    auto left = files().contentsOfDirectoryAtPath_error(VLNPage::thumbnailsFolderPath(), nullptr);
    EXPECT_EQ(left->size(), 1u) << "only the blocking folder, no temporary file";
}

TEST_F(VLNPageTest, DeletingAMissingThumbnailKeepsItsName) {
    auto one = page(0);
    one->setPThumbImageRelativePath(ns::String(u"gone.png"));
    // The name is cleared only when a file was really removed; here there is none, so the page
    // keeps it.
    one->deleteThumbImage();
    EXPECT_EQ(one->pThumbImageRelativePath(), ns::String(u"gone.png"));
}

}  // namespace
