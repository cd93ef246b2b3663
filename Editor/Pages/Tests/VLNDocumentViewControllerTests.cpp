// The base page: the empty page, the path label and its line-break toggle,
// the thumbnail size, and a page whose document the store deleted.
#include "Editor/Pages/Testing/PagesFixture.hpp"

#include "Platform/UI/Screen.hpp"

namespace {

// Uses open() from the base fixture where a test needs a page with a document, and a bare
// VLNDocumentViewController where the base class's own answers are checked.
class BasePageTest : public PagesTest {};

TEST_F(BasePageTest, TheEmptyPageHasNoLabelNoConstraintAndIgnoresLabelActions) {
    // Made without a page or a document. The calls below have to do nothing rather than fail,
    // although the path label's weak pointer is expired.
    auto empty = std::make_shared<VLNDocumentViewController>();
    window().addSubview(empty->view());
    empty->beginAppearanceTransition(true, false);
    empty->endAppearanceTransition();
    EXPECT_TRUE(empty->pPathLabel.expired());
    EXPECT_EQ(empty->pBottomConstraintInitialValue, 0.0);
    empty->updatePathLabel();
    empty->onPathLabelButtonTouchDown();
    empty->onPathLabelButtonTouchUpInside();
    empty->onPathLabelTapGesture();
    empty->createAndSaveThumbImage();  // no page, no document: nothing
    empty->beginAppearanceTransition(false, false);
    empty->endAppearanceTransition();
    EXPECT_FALSE(empty->pNotificationObserver);
}

TEST_F(BasePageTest, ThePathLabelNamesTheDocumentOrItsStorageFile) {
    open("local text");
    page->pDocument->setPName(ns::String("Notes"));
    page->updatePathLabel();
    EXPECT_EQ(page->pPathLabel.lock()->text().value_or(u""), ns::String("Notes"));
    // The file name does not come from the document's name: without a storage file it is the
    // localized "untitled", even while the label says Notes.
    EXPECT_EQ(page->getFilename(), ns::LocalizedString(u"VLN_General_Untitled"));
    // The first page leaves the window before open() shows the next one.
    page->view()->removeFromSuperview();
    open("stored text", "folder/b.txt");
    const ns::String text = page->pPathLabel.lock()->text().value_or(u"");
    // Only the end is compared, because the storage's name in front of the colon depends on the
    // language.
    EXPECT_TRUE(text.hasSuffix(u": /folder/b.txt")) << text.UTF8String();
    EXPECT_EQ(page->getFilename(), ns::String("b.txt"));
}

TEST_F(BasePageTest, ThreeTapsOnThePathLabelGoTailHeadMiddle) {
    open("text");
    auto label = page->pPathLabel.lock();
    ASSERT_EQ(label->pLineBreakMode, ui::LineBreakByTruncatingMiddle);
    std::vector<ui::LineBreakMode> seen;
    // The gesture and the button's touch up inside both move the mode one step on, so mixing them
    // still walks the single cycle middle, tail, head, middle.
    page->onPathLabelTapGesture();
    seen.push_back(label->pLineBreakMode);
    page->onPathLabelButtonTouchDown();
    EXPECT_TRUE(label->pHighlighted);
    page->onPathLabelButtonTouchUpInside();
    EXPECT_FALSE(label->pHighlighted);
    seen.push_back(label->pLineBreakMode);
    page->onPathLabelTapGesture();
    seen.push_back(label->pLineBreakMode);
    EXPECT_EQ(seen, (std::vector<ui::LineBreakMode>{ui::LineBreakByTruncatingTail, ui::LineBreakByTruncatingHead,
                                                    ui::LineBreakByTruncatingMiddle}));
    // A cancelled touch takes the highlight away but must not move the mode on, so it stays at
    // middle.
    page->onPathLabelButtonTouchDown();
    page->onPathLabelButtonTouchCancel();
    EXPECT_FALSE(label->pHighlighted);
    EXPECT_EQ(label->pLineBreakMode, ui::LineBreakByTruncatingMiddle);
}

TEST_F(BasePageTest, TheBaseThumbnailIsASquareOfTheSideThatFacesUp) {
    auto base = std::make_shared<VLNDocumentViewController>();
    base->setView(std::make_shared<ui::View>(ui::Rect{{0, 0}, {300, 500}}));
    // The side is 4 points less than the view's width in portrait, 300 - 4 = 296, and than its
    // height in landscape, 500 - 4 = 496. The view keeps its size throughout; only the screen's
    // orientation changes.
    EXPECT_EQ(base->sizeForDrawingThumbImage().width, 296);
    EXPECT_EQ(base->sizeForDrawingThumbImage().height, 296);
    ui::Screen::mainScreen().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(base->sizeForDrawingThumbImage().width, 496);
    EXPECT_EQ(base->sizeForDrawingThumbImage().height, 496);
    // The screen is shared by the whole process, so portrait is put back for the tests that
    // follow. A failed EXPECT does not end the test, so this line is still reached.
    ui::Screen::mainScreen().setOrientation(ui::InterfaceOrientation::Portrait);
}

TEST_F(BasePageTest, APageWhoseDocumentWasDeletedKeepsRunningWithoutIt) {
    open("soon gone", "gone.txt");
    // Holds the stored page, so that it can still be examined and deleted after the controller has
    // let go of it.
    auto stored = page->pPage;
    context->deleteObject(page->pDocument);
    // The checks wait until the context has processed the deletion and the main run loop has gone
    // idle; the page drops its reference in the course of these two steps.
    context->processPendingChanges();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(page->pDocument);
    EXPECT_TRUE(page->pPage) << "only the deleted object is let go";
    page->createAndSaveThumbImage();
    // With its document gone the page stores no thumbnail, although it still has the stored page
    // to put one in.
    EXPECT_FALSE(stored->pHasThumbImage());
    context->deleteObject(stored);
    context->processPendingChanges();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(page->pPage);
}

TEST_F(BasePageTest, DisappearingStoresTheThumbnailAndStopsObserving) {
    open("some words", "t.txt");
    // Makes the last check meaningful: the observer is there while the page is on screen and gone
    // after it disappears.
    ASSERT_TRUE(page->pNotificationObserver);
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    EXPECT_TRUE(page->pPage->pHasThumbImage());
    EXPECT_FALSE(page->pNotificationObserver);
}

}  // namespace
