// The bar's view of a real text page: editing ends and begins on the page,
// and the statistics panel's dates are those of the linked storage file.
#include "Accessory/Bar/VLNAccessoryDocumentPage.hpp"

#include "Editor/Pages/Testing/PagesFixture.hpp"

#include <gtest/gtest.h>

namespace {

class DocumentPageTests : public PagesTest {};

TEST_F(DocumentPageTests, DatesComeFromTheLinkedFileAndAPageOfItsOwnHasNone) {
    auto linked = show(storedPage("Dear Sir", "dear.txt"));
    auto dates = VLNAccessoryDocumentPage::pageFor(linked.get())->linkedFileDates();
    ASSERT_TRUE(dates);
    ASSERT_TRUE(dates->modified);
    ASSERT_TRUE(linked->pDocument->pModificationDate());
    EXPECT_EQ(dates->modified->timeIntervalSince1970(), linked->pDocument->pModificationDate()->timeIntervalSince1970());
    EXPECT_EQ(dates->created.has_value(), linked->pDocument->pCreationDate().has_value());
    page->view()->removeFromSuperview();

    auto own = show(storedPage("Notes"));
    EXPECT_FALSE(VLNAccessoryDocumentPage(own).linkedFileDates());
    EXPECT_FALSE(VLNAccessoryDocumentPage::pageFor(nullptr));

    // A page that went away answers as a page of its own.
    std::shared_ptr<VLNTextDocumentViewController> gone = std::make_shared<VLNTextDocumentViewController>();
    VLNAccessoryDocumentPage orphan(gone);
    gone.reset();
    EXPECT_FALSE(orphan.linkedFileDates());
}

TEST_F(DocumentPageTests, EditingEndsAndBeginsOnThePage) {
    auto shown = show(storedPage("Some text", "text.txt"));
    VLNAccessoryDocumentPage bound(shown);
    bound.beginEditing();
    advance(0.5);
    EXPECT_TRUE(shown->pTextView->isFirstResponder());
    EXPECT_EQ(bound.view(), shown->view());
    bound.finishEditing();
    advance(0.5);
    EXPECT_FALSE(shown->pTextView->isFirstResponder());
    EXPECT_FALSE(shown->pIsEditing);
}

}  // namespace
