// The page overview over the root screen's store: reordering by drag (the
// start page stays), edit mode's selection and the buttons it enables, Copy
// and its debounce, closing from a cell, a page's popover at its cell in the
// scrolled grid, the thumbnail batches, the insets by device, and Compare and
// Changes from the selected pages to their alerts and the change page.
#include "Shell/Tests/RootFixture.hpp"

#include "Editor/Store/VLNApplication.hpp"
#include "Platform/Foundation/Runtime/OperationQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/TestData.hpp"
#include "Platform/UI/Layer.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Shell/Overview/VLNOverviewViewController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <gtest/gtest.h>

namespace {

class OverviewTest : public RootTest {
protected:
    // Alerts left open by a test are dismissed and the fixture's own reference to the overview is
    // dropped before the base class tears down, so neither outlives the root screen's fixture.
    void TearDown() override {
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) alert->dismissAnimated(false);
        overview.reset();
        settle();
        RootTest::TearDown();
    }
    // The start page and one text page per name, in that order.
    // An empty text gives an empty untitled page.
    void openTexts(const std::vector<std::string>& texts) {
        // Settling after each page keeps the order of the pages equal to the order of the names,
        // which the item numbers in the tests rely on.
        for (const auto& each : texts) {
            if (each.empty()) root->showNewPageWithDocument(root->createUntitledDocument(), nullptr);
            else root->openNewPageWithTextContent(ns::String(each));
            settle();
        }
    }
    // Opens the overview and waits out its presentation before taking the pointer from the root.
    // Call it after the pages are made; a failed ASSERT in here leaves only this helper, not the
    // test.
    void showOverview() {
        root->showOverviewViewController(nullptr);
        settle();
        advance(1.0);
        overview = std::dynamic_pointer_cast<VLNOverviewViewController>(root->pOverviewController);
        ASSERT_TRUE(overview);
        // As with a zero budget in any diff, the outcome then does not depend on how fast the
        // machine is.
        overview->pDiffOptions.timeBudget = std::chrono::seconds(0);
        settleThumbnails();
    }
    // The thumbnails are read on a queue of real threads: a late one would
    // add an animated batch to whatever a test counts next.
    void settleThumbnails() {
        // The order matters: once the operations are finished, settle can deliver the last of
        // their results, and only then do the batch ticks below empty the animated list for good.
        // The queue may not exist, hence the check.
        if (overview->pLoadingThumbsOperationQueue) overview->pLoadingThumbsOperationQueue->waitUntilAllOperationsAreFinished();
        settle();
        while (!overview->pIndexPathsToReloadAnimated.empty()) advance(VLNOverviewViewController::cBatchReloadInterval);
    }
    // Moves the clock and then lets the work that came due run. Tests that need to look between
    // two moments call advanceBy on its own.
    void advance(double seconds) {
        advanceBy(seconds);
        settle();
    }
    // The first text of each grid item's document ("start" for the start page).
    std::vector<std::string> grid() {
        // Reads the fetched pages, not the cells, so it shows the order in the store even for
        // items that are scrolled out of view.
        std::vector<std::string> out;
        for (const auto& each : overview->fetchedPages()) {
            if (each->pIsStartPage()) {
                out.push_back("start");
                continue;
            }
            auto contents = each->pDocument()->pContents();
            // The bytes carry no terminator, so the length is passed along. A document without
            // contents gives "", the same as an empty text.
            out.push_back(contents ? std::string(reinterpret_cast<const char*>(contents->bytes()), contents->length()) : "");
        }
        return out;
    }
    std::vector<long> indices() {
        std::vector<long> out;
        // A page without an index shows up as -9, which cannot be mistaken for a position in the
        // grid.
        for (const auto& each : overview->fetchedPages()) out.push_back(each->pIndex().value_or(-9));
        return out;
    }
    void tapItem(ns::Integer item) {
        // Items count from the start page at 0, so item 1 is the first page a test opened.
        overview->pCollectionView->tapItemAtIndexPath({0, item});
        settle();
    }
    std::vector<std::string> alertTitles() {
        std::vector<std::string> out;
        for (const auto& shown : NYXAlertView::visibleAlertViews())
            if (auto alert = std::dynamic_pointer_cast<NYXAlertView>(shown)) out.push_back(alert->title().value_or(ns::String()).UTF8String());
        // The titles are in the order of the visible alerts; alerts of another type are skipped by
        // the cast.
        return out;
    }
    // Expected titles go through the same lookup as the screen's, so the tests hold in whatever
    // language the bundle resolves to.
    static std::string localized(const char16_t* key) { return ns::LocalizedString(key).UTF8String(); }
    // A page whose document holds bytes and no editable text.
    VLNPagePtr binaryPage(const std::optional<std::string>& bytes) {
        auto stored = VLNPage::insertIntoManagedObjectContext(context);
        // The new page is already part of the fetch, so the count less one is the last position:
        // with the start page and three texts before it, 5 - 1 = 4.
        stored->setPIndex(static_cast<ns::Integer>(VLNPage::fetchAllFromManagedObjectContext(context)->size()) - 1);
        auto document = root->createDocument();
        // Without bytes the contents stay unset, which is a different case from contents of length
        // zero.
        if (bytes) document->setPContents(ns::Data::fromString(*bytes));
        stored->setPDocument(document);
        context->save(nullptr);
        settle();
        return stored;
    }

    // Null until showOverview has run, so a test must call that before it touches this.
    VLNOverviewViewControllerPtr overview;
};

TEST_F(OverviewTest, DraggingMovesThePageAndThePagesBetweenByOne) {
    openTexts({"A", "B", "C", "D", "E"});
    showOverview();
    ASSERT_EQ(grid(), (std::vector<std::string>{"start", "A", "B", "C", "D", "E"}));
    ASSERT_EQ(indices(), (std::vector<long>{0, 1, 2, 3, 4, 5}));

    // D goes from item 4 to item 1, and A, B and C each move up by one to 2, 3 and 4. E lies
    // outside the range and keeps its place.
    EXPECT_TRUE(overview->movePageAtItem_toItem(4, 1));
    settle();
    EXPECT_EQ(grid(), (std::vector<std::string>{"start", "D", "A", "B", "C", "E"}));
    // The indices are renumbered with the move, so they stay 0 to 5 without gaps or duplicates.
    EXPECT_EQ(indices(), (std::vector<long>{0, 1, 2, 3, 4, 5}));

    // The opposite direction: D goes back to 4 and the pages between move down by one, which
    // restores the first order.
    EXPECT_TRUE(overview->movePageAtItem_toItem(1, 4));
    settle();
    EXPECT_EQ(grid(), (std::vector<std::string>{"start", "A", "B", "C", "D", "E"}));

    // The start page is neither picked up nor a place to drop onto.
    EXPECT_FALSE(overview->movePageAtItem_toItem(0, 2));
    EXPECT_FALSE(overview->movePageAtItem_toItem(2, 0));
    // A refused move must not leave the drag flag set, because store moves are not passed on to
    // the grid while it is.
    EXPECT_FALSE(overview->pIsDragging);
    EXPECT_EQ(grid(), (std::vector<std::string>{"start", "A", "B", "C", "D", "E"}));
}

TEST_F(OverviewTest, AStoreMoveDuringADragLeavesTheDraggedGridAlone) {
    openTexts({"A", "B"});
    showOverview();
    auto countMoves = [&] {
        int moves = 0;
        // Each comparison adds 0 or 1, so the sum is the number of recorded moves among all kinds
        // of updates.
        for (const auto& update : overview->pCollectionView->updates()) moves += update.kind == ui::CollectionView::UpdateKind::Move;
        return moves;
    };
    // Exchanges the indices of items 1 and 2 in the store directly, without going through the
    // overview's own move method. Both old values are read before either is written.
    auto swap = [&] {
        auto pages = overview->fetchedPages();
        const auto a = pages[1]->pIndex().value_or(0), b = pages[2]->pIndex().value_or(0);
        pages[1]->setPIndex(b);
        pages[2]->setPIndex(a);
        context->processPendingChanges();
        context->save(nullptr);
    };
    // Drops the updates recorded while the overview opened, so that only those caused by the swaps
    // are counted.
    overview->pCollectionView->clearUpdates();
    overview->pIsDragging = true;
    swap();
    EXPECT_EQ(countMoves(), 0);
    overview->pIsDragging = false;
    swap();
    // Exchanging two neighbours takes a single move: once one page has passed the other, both are
    // in place.
    EXPECT_EQ(countMoves(), 1);
}

TEST_F(OverviewTest, SelectionKeepsAtMostTwoPagesAndEnablesTheButtons) {
    openTexts({"A", "B", "C"});
    // This page lands at item 4, after the start page and the three texts.
    binaryPage(std::string("%PDF-1.4 \xE2\xE3"));
    showOverview();
    overview->pDoneButton->performTap();  // not in edit mode yet: nothing happens
    overview->pEditButton->performTap();
    ASSERT_TRUE(overview->pIsEditing);
    tapItem(0);  // the start page is never selected
    EXPECT_FALSE(overview->pCompareFirstPage);

    tapItem(1);
    EXPECT_TRUE(overview->pCopyButton->isEnabled());
    EXPECT_FALSE(overview->pCompareButton->isEnabled());
    tapItem(2);
    // Two text pages allow both Compare and Changes, while Copy needs exactly one selected page.
    EXPECT_TRUE(overview->pCompareButton->isEnabled());
    EXPECT_TRUE(overview->pChangesButton->isEnabled());
    EXPECT_FALSE(overview->pCopyButton->isEnabled());  // two pages
    tapItem(3);                                           // a third replaces the second
    EXPECT_EQ(overview->pCompareSecondPage, overview->pageAtIndexPath({0, 3}));
    tapItem(1);  // the first selected page clears only the first selection
    // The second selection is not promoted to first. It stays in its own slot, and as the only
    // page selected it is enough for Copy.
    EXPECT_FALSE(overview->pCompareFirstPage);
    EXPECT_EQ(overview->pCompareSecondPage, overview->pageAtIndexPath({0, 3}));
    EXPECT_TRUE(overview->pCopyButton->isEnabled());

    // Item 3 is the second selection at this point, so the tap clears it. Both slots are then
    // empty and item 4 becomes the first.
    tapItem(3);
    tapItem(4);  // one page, not editable: no copy, no changes
    EXPECT_FALSE(overview->pCopyButton->isEnabled());
    tapItem(1);
    EXPECT_TRUE(overview->pCompareButton->isEnabled());
    // Compare also takes a page without editable text, but Changes needs such text on both sides.
    EXPECT_FALSE(overview->pChangesButton->isEnabled());

    // The frames show the selection: blue for the first, orange for the second.
    auto first = std::static_pointer_cast<VLNOverviewViewControllerCell>(overview->pCollectionView->cellForItemAtIndexPath({0, 4}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pContainerView->layer()->borderWidth(), 3);
    // A cell hides its close button in edit mode, where a tap is meant to select the page.
    EXPECT_TRUE(first->pCloseButton->isHidden());
    // Done ends the edit mode and clears the selection with it.
    overview->pDoneButton->performTap();
    EXPECT_FALSE(overview->pIsEditing);
    EXPECT_FALSE(overview->pCompareFirstPage);
}

TEST_F(OverviewTest, CopyPutsACopyAfterTheSourceAndIgnoresASecondTapWithinTheDebounce) {
    openTexts({"A", "B"});
    showOverview();
    overview->setEditing(true);
    tapItem(1);
    ASSERT_TRUE(overview->pCopyButton->isEnabled());
    overview->pCopyButton->performTap();
    settle();
    // The copy goes in at item 2, right behind its source, and B moves from 2 to 3.
    EXPECT_EQ(grid(), (std::vector<std::string>{"start", "A", "A", "B"}));
    EXPECT_EQ(indices(), (std::vector<long>{0, 1, 2, 3}));
    // Checks the grid's own item count too, since it has to agree with the fetched pages after the
    // insertion.
    EXPECT_EQ(overview->pCollectionView->numberOfItemsInSection(0), 4);
    auto copy = overview->pageAtIndexPath({0, 2})->pDocument();
    EXPECT_TRUE(copy->pIsEditable());
    // The copy needs a document of its own; if the two pages shared one, editing either would
    // change both.
    EXPECT_NE(copy, overview->pageAtIndexPath({0, 1})->pDocument());

    // About 0.3 s after the first copy a tap is still ignored. A further 0.5 s makes it about 0.8
    // s, and the next tap copies again. The page stays selected throughout, so nothing has to be
    // tapped anew.
    advanceBy(0.3);
    overview->pCopyButton->performTap();
    settle();
    EXPECT_EQ(grid().size(), 4u);
    advanceBy(0.5);
    overview->pCopyButton->performTap();
    settle();
    EXPECT_EQ(grid().size(), 5u);
}

TEST_F(OverviewTest, TheCloseButtonOfACellClosesItsPageThroughTheRoot) {
    // The empty text makes the first page an untitled one, so closing is tried on a page without
    // any typed text.
    openTexts({"", "B"});
    showOverview();
    ASSERT_EQ(grid(), (std::vector<std::string>{"start", "", "B"}));
    auto cell = std::static_pointer_cast<VLNOverviewViewControllerCell>(overview->pCollectionView->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    // The event goes to the button itself; a tap on the item would open the page instead.
    cell->pCloseButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(grid(), (std::vector<std::string>{"start", "B"}));
    EXPECT_EQ(overview->pCollectionView->numberOfItemsInSection(0), 2);
}

TEST_F(OverviewTest, APagesPopoverPointsAtItsCellWhereTheScrolledGridShowsIt) {
    // Two columns on the phone: seven pages are taller than the screen.
    openTexts({"A", "B", "C", "D", "E", "F", "G"});
    showOverview();
    auto grid = overview->pCollectionView;
    // The grid is first laid out at the top, so the scroll that follows always starts from the
    // same place.
    grid->setContentOffset({0, 0});
    grid->layoutIfNeeded();
    grid->setContentOffset({0, 230});
    // The layout after scrolling brings up the cells of the newly visible part; the cell for item
    // 5 is asked for only after it.
    grid->layoutIfNeeded();
    // Item 5 is the sixth page when the start page is counted, so it is the one with the text "E".
    const VLNPagePtr sixth = overview->fetchedPages().at(5);
    auto cell = grid->cellForItemAtIndexPath({0, 5});
    ASSERT_TRUE(cell);
    // A null target view converts to window coordinates, the ones the popover's anchor is compared
    // in.
    const ui::Rect onScreen = cell->convertRect_toView(cell->bounds(), nullptr);
    // The cell's frame counts from the grid's content; on screen it is higher by the scrolled distance.
    ASSERT_EQ(onScreen.minY(), cell->frame().minY() - 230);
    auto popover = std::make_shared<ui::PopoverController>(std::make_shared<ui::ViewController>());
    popover->setPopoverContentSize({200, 100});
    overview->presentPopoverController_forItemWithPage(popover, sixth);
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->placedAnchorRect(), onScreen);
    const ui::Rect shown = popover->view()->frame();
    // The popover may open on either side of the cell. An arrow pointing up means it hangs below,
    // so its top edge meets the cell's bottom edge; otherwise its bottom edge meets the cell's
    // top.
    if (popover->popoverArrowDirection() == ui::PopoverArrowDirectionUp) EXPECT_EQ(shown.minY(), onScreen.maxY());
    else EXPECT_EQ(shown.maxY(), onScreen.minY());
    popover->dismissPopoverAnimated(false);
}

TEST_F(OverviewTest, TappingAPageOutsideEditModeGoesThereAndDismisses) {
    openTexts({"A", "B"});
    showOverview();
    tapItem(1);
    advance(1.0);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(root->currentPage()->pIndex(), 1);
    // The root lets go of the overview when it is dismissed, so the next opening starts with a new
    // one.
    EXPECT_FALSE(root->pOverviewController);
}

TEST_F(OverviewTest, ThumbnailsArriveInBatchesOfSevenAndALateOneForAGonePageIsOnlyCached) {
    openTexts({"A"});
    showOverview();
    overview->pCollectionView->clearUpdates();
    // The entries are pushed straight into the list and repeat items 0 and 1, so the batches count
    // entries and not distinct items: 20 gives 7, 7 and 6.
    for (int i = 0; i < 20; ++i) overview->pIndexPathsToReloadAnimated.push_back({0, i % 2});
    std::vector<std::size_t> batches;
    // Three ticks are enough for 20 entries. The other three show that an empty list causes no
    // further reload.
    for (int tick = 0; tick < 6; ++tick) {
        advanceBy(VLNOverviewViewController::cBatchReloadInterval);
        ns::RunLoop::main().runUntilIdle();
    }
    for (const auto& update : overview->pCollectionView->updates())
        if (update.kind == ui::CollectionView::UpdateKind::Reload) batches.push_back(update.indexPaths.size());
    EXPECT_EQ(batches, (std::vector<std::size_t>{7, 7, 6}));

    auto image = ui::Image::imageWithContentsOfFile(ns::String(TEST_DATA_DIR + "/Resources/BasicAppIcon180.png"));
    ASSERT_TRUE(image);
    overview->pLoadingThumbsRelativePaths.push_back(u"gone.png");
    // The grid has only items 0 and 1, so item 9 stands for a page that is gone. The image goes
    // into the cache, but the path stays in the loading list and no reload is queued.
    overview->didLoadThumbImage_fromPath_forPageWithIndexPath(image, u"gone.png", {0, 9});
    EXPECT_EQ(overview->pThumbImagesForPages.count(u"gone.png"), 1u);
    EXPECT_EQ(overview->pLoadingThumbsRelativePaths, std::vector<ns::String>{u"gone.png"});
    EXPECT_TRUE(overview->pIndexPathsToReloadAnimated.empty());
    // A page still there: the path leaves the list and its visible item waits for the next tick.
    overview->pLoadingThumbsRelativePaths.push_back(u"here.png");
    overview->didLoadThumbImage_fromPath_forPageWithIndexPath(image, u"here.png", {0, 1});
    EXPECT_EQ(overview->pLoadingThumbsRelativePaths, std::vector<ns::String>{u"gone.png"});
    EXPECT_EQ(overview->pIndexPathsToReloadAnimated, (std::vector<ui::IndexPath>{{0, 1}}));
}

TEST_F(OverviewTest, StoreUpdatesAreReloadedTogetherAfterTheLastOneAndADeletionDropsAPendingLaterItem) {
    openTexts({"A", "B", "C"});
    showOverview();
    // Starts the wait with item 3. The requests 0.2 s later start it afresh, and the repeated item
    // 3 is listed once.
    overview->scheduleReloadWithoutAnimationForIndexPath({0, 3});
    advanceBy(0.2);
    ns::RunLoop::main().runUntilIdle();
    overview->scheduleReloadWithoutAnimationForIndexPath({0, 1});
    overview->scheduleReloadWithoutAnimationForIndexPath({0, 3});
    EXPECT_EQ(overview->pIndexPathsToReloadNotAnimated, (std::vector<ui::IndexPath>{{0, 1}, {0, 3}}));
    // Deleting item 2 makes every later position stale, so the entry for 3 is dropped. Item 1
    // comes before the deleted one and remains valid.
    overview->adjustPendingReloadsForDeletedIndexPath({0, 2});
    EXPECT_EQ(overview->pIndexPathsToReloadNotAnimated, (std::vector<ui::IndexPath>{{0, 1}}));
    overview->pCollectionView->clearUpdates();
    // This is 0.4 s after the first request but only 0.2 s after the last, so a wait counted from
    // the first would already have reloaded.
    advanceBy(0.2);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(overview->pCollectionView->updates().empty());  // 0.3 s after the last request, not the first
    // Now 0.35 s have passed since the last request, and the reload comes as one update.
    advanceBy(0.15);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(overview->pCollectionView->updates().size(), 1u);
    EXPECT_FALSE(overview->pCollectionView->updates()[0].animated);
    EXPECT_TRUE(overview->pIndexPathsToReloadNotAnimated.empty());
}

TEST_F(OverviewTest, InsetsAndItemSizeFollowThePhonesWidth) {
    struct Case {
        const char* name;
        ui::DeviceProfile profile;
        double side;
        double scale;
    };
    // Only the portrait width differs between these phones, so any change in the result comes from
    // the width. The switch lies between 413 and 414, where the side inset drops from 15 to 5 and
    // the items shrink to 0.85.
    auto phoneOfWidth = [](double width) {
        auto profile = ui::DeviceProfile::phone();
        profile.portraitScreenSize.width = width;
        return profile;
    };
    const Case cases[] = {
        {"small phone", phoneOfWidth(320), 5, 1.0},
        {"375 phone", phoneOfWidth(375), 15, 1.0},
        {"413 phone", phoneOfWidth(413), 15, 1.0},
        {"414 phone", phoneOfWidth(414), 5, 0.85},
        {"tablet", ui::DeviceProfile::tablet(), 5, 1.0},
    };
    // This controller is never put on screen; it is only asked for sizes.
    VLNOverviewViewController sizes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile has to be in place first, because both the inset and the item size are
        // worked out for the current device at the time of the call.
        useProfile(c.profile);
        const auto inset = VLNOverviewViewController::sectionInsetForCurrentDevice();
        EXPECT_EQ(inset, (ui::EdgeInsets{10, c.side, 10, c.side}));
        EXPECT_DOUBLE_EQ(sizes.itemSizeForCurrentDevice().width, sizes.pItemSize.width * c.scale);
    }
}

TEST_F(OverviewTest, CompareOfEqualTextsShowsTheEqualAlertAndOpensNoPage) {
    openTexts({"same words", "same words"});
    showOverview();
    overview->setEditing(true);
    tapItem(1);
    tapItem(2);
    overview->pCompareButton->performTap();
    // Changes is tapped without waiting for the first alert to go, so the same title is expected
    // twice, once for each button.
    overview->pChangesButton->performTap();
    settle();
    EXPECT_EQ(alertTitles(), (std::vector<std::string>{localized(u"VLN_OView_Title_DocumentsEqual"), localized(u"VLN_OView_Title_DocumentsEqual")}));
    // The start page and the two texts make 3, so neither button added a page.
    EXPECT_EQ(grid().size(), 3u);
}

TEST_F(OverviewTest, ChangesOpenTheMarkedUpTextOnANewPage) {
    openTexts({"keep a{b} keep", "keep c keep"});
    showOverview();
    overview->setEditing(true);
    tapItem(1);
    tapItem(2);
    overview->pChangesButton->performTap();
    advance(1.0);
    // The new page's text is imported away from the main thread.
    EXPECT_TRUE(await([&] { return VLNPage::fetchAllFromManagedObjectContext(context)->size() == 4; }));
    advance(1.0);
    // Opening the change page also dismisses the overview, and the new page becomes the current
    // one.
    EXPECT_FALSE(root->presentedViewController());
    auto pages = VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{});
    ASSERT_EQ(pages.size(), 4u);
    auto shown = root->currentPage()->pDocument();
    auto contents = shown->pContents();
    ASSERT_TRUE(contents);
    const std::string markup(reinterpret_cast<const char*>(contents->bytes()), contents->length());
    // The page holds the whole markup: the unchanged words around the change, the old run, the new
    // run and, on the last line, the marker.
    EXPECT_EQ(markup, "keep {blue#{-a\\{b\\}-}#}{green#{_c_}#} keep\n" + cZVMarkdownTag.UTF8String());
    EXPECT_TRUE(shown->pIsEditable());
    EXPECT_TRUE(alertTitles().empty());
}

TEST_F(OverviewTest, LongMarkupWaitsBehindAnAlertThatTheNextPageUpdateTakesDown) {
    // The limit is inclusive: 99327 characters open without the alert and 99328 already need it.
    EXPECT_FALSE(VLNOverviewViewController::needsWaitingAlertForMarkup(ns::String(std::u16string(99327, u'a'))));
    EXPECT_TRUE(VLNOverviewViewController::needsWaitingAlertForMarkup(ns::String(std::u16string(99328, u'a'))));
    // The root takes the alert down once the next page is in place and the store saved.
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(ns::LocalizedString(u"VLN_Dialog_Wait"),
                                                                                        std::nullopt, std::nullopt, {});
    // The alert is handed to the root by hand, so the test does not need a markup long enough to
    // bring it up.
    root->pProgressOnUpdatePageViewController = alert;
    alert->show();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{localized(u"VLN_Dialog_Wait")});
    openTexts({"next"});
    advance(1.0);
    EXPECT_TRUE(alertTitles().empty());
    // The root must also forget the alert, or a later page update would still find one to take
    // down.
    EXPECT_FALSE(root->pProgressOnUpdatePageViewController);
}

TEST_F(OverviewTest, DocumentsWithoutTextAreComparedByTheirBytesAndNeverCalledEqualWithoutContents) {
    // The two contents have the same length and differ only in the last word, so comparing their
    // sizes alone could not tell them apart.
    binaryPage(std::string("%PDF-1.4 \xE2\xE3\xCF\xD3 first"));
    binaryPage(std::string("%PDF-1.4 \xE2\xE3\xCF\xD3 other"));
    binaryPage(std::nullopt);
    showOverview();
    overview->setEditing(true);
    tapItem(1);
    tapItem(2);
    overview->pCompareButton->performTap();
    settle();
    // The result is optional, so its presence is asserted before the kind is read through it.
    ASSERT_TRUE(overview->pLastComparison);
    EXPECT_EQ(overview->pLastComparison->kind, VLNPageComparison::Outcome::Kind::Different);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{localized(u"VLN_OView_Title_DocumentsNotEqual")});
    tapItem(3);  // replaces the second: a page without contents
    overview->pCompareButton->performTap();
    settle();
    EXPECT_EQ(overview->pLastComparison->kind, VLNPageComparison::Outcome::Kind::NotComparable);
    // The alert from the first comparison may still be open, so only the latest title is looked
    // at.
    EXPECT_EQ(alertTitles().back(), localized(u"VLN_OView_Title_DocumentsNotComparable"));
}

}  // namespace
