// Edit mode and its selection of one or two pages, copying a page, dragging
// pages into a new order, closing a page from its cell, and the popover
// anchored on a page's cell.
#include "Shell/Overview/VLNOverviewViewController.hpp"

#include "Formats/Converters/VLNTextConverter.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Screen.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

namespace {

// An empty date counts as not recent, so the first use passes. The comparison is strict: with a
// limit of 1 second, a use 0.9 s ago is recent and one exactly 1 s ago is not.
bool usedWithin(const std::optional<ns::Date>& date, double seconds) {
    return date && ns::Date::now().timeIntervalSinceDate(*date) < seconds;
}

// The popover's anchor when the page has no item: a 180 x 210 rectangle at the top centre.
constexpr double cFallbackAnchorWidth = 180, cFallbackAnchorHeight = 210, cFallbackAnchorTop = 10;

}  // namespace

// ---- navigation-bar actions

void VLNOverviewViewController::onCloseButtonTap(const ns::ObjectPtr&) { dismissViewControllerAnimated_completion(true, nullptr); }
void VLNOverviewViewController::onEditButtonTap(const ns::ObjectPtr&) { setEditing(true); }
void VLNOverviewViewController::onDoneButtonTap(const ns::ObjectPtr&) { setEditing(false); }
void VLNOverviewViewController::onCompareButtonTap(const ns::ObjectPtr&) { executeCompare(); }
void VLNOverviewViewController::onChangesButtonTap(const ns::ObjectPtr&) { executeChanges(); }

// A tap that comes too soon returns before the date is written, so ignored taps do not lengthen
// the waiting time. The date is set before the copy starts, which measures the interval from tap
// to tap and not from the end of the copy.
void VLNOverviewViewController::onCopyButtonTap(const ns::ObjectPtr&) {
    if (usedWithin(pCopyButtonsLastUsageDate, cCopyDebounce)) return;
    pCopyButtonsLastUsageDate = ns::Date::now();
    copySelectedPage();
}

// ---- edit mode and selection

void VLNOverviewViewController::setEditing(bool editing) {
    // The mode and the selection change before the reload below, because configureCell_withPage
    // reads them to choose borders, close buttons and accessibility labels. Both entering and
    // leaving edit mode start from an empty selection.
    pIsEditing = editing;
    pCompareFirstPage = nullptr;
    pCompareSecondPage = nullptr;
    if (editing) {
        navigationItem()->setLeftBarButtonItems({pCompareButton, pChangesButton, pCopyButton});
        navigationItem()->setRightBarButtonItem(pDoneButton);
        // The selection was just cleared, so this disables compare, changes and copy until pages
        // are picked.
        updateButtons();
    } else {
        navigationItem()->setLeftBarButtonItem(pEditButton);
        navigationItem()->setRightBarButtonItem(pCloseButton);
    }
    if (pCollectionView) pCollectionView->reloadData();
}

// The two slots fill in order and a second tap on a selected page frees its slot. Tapping A, B, A
// leaves the first slot empty and B in the second; tapping C then fills the first slot again. With
// A and B both selected, tapping C replaces B and keeps A. The start page cannot be selected.
void VLNOverviewViewController::selectPageInEditMode(const VLNPagePtr& page) {
    if (!page || page->pIsStartPage()) return;
    if (!pCompareFirstPage) {
        // The first slot can be empty while the second is taken. Without this test, tapping the
        // page in the second slot would put the same page in both.
        if (page == pCompareSecondPage) pCompareSecondPage = nullptr;
        else pCompareFirstPage = page;
    } else if (page == pCompareFirstPage) {
        pCompareFirstPage = nullptr;
    } else if (page == pCompareSecondPage) {
        pCompareSecondPage = nullptr;
    } else {
        pCompareSecondPage = page;
    }
    updateButtons();
    if (pCollectionView) pCollectionView->reloadData();
}

void VLNOverviewViewController::updateButtons() {
    // The buttons are created in viewDidLoad; before that there is nothing to enable.
    if (!pCompareButton) return;
    const bool both = pCompareFirstPage && pCompareSecondPage;
    // A page without a document or a converter counts as not styled, so it disables the changes
    // button instead of being dereferenced.
    auto styled = [](const VLNPagePtr& page) {
        auto document = page ? page->pDocument() : nullptr;
        auto converter = document ? document->pTextConverter() : nullptr;
        return converter && converter->pContentType() == VLNContentTypeStyledText;
    };
    pCompareButton->setEnabled(both);
    pChangesButton->setEnabled(both && styled(pCompareFirstPage) && styled(pCompareSecondPage));
    pCopyButton->setEnabled(copySourceDocument() != nullptr);
}

// Copy needs exactly one selected page, in either slot, whose document is editable. Anything else
// gives null, which both disables the button in updateButtons and stops copySelectedPage.
VLNDocumentPtr VLNOverviewViewController::copySourceDocument() const {
    const bool one = (pCompareFirstPage != nullptr) != (pCompareSecondPage != nullptr);
    if (!one) return nullptr;
    auto page = pCompareFirstPage ? pCompareFirstPage : pCompareSecondPage;
    auto document = page->pDocument();
    return document && document->pIsEditable() ? document : nullptr;
}

// ---- copy

void VLNOverviewViewController::copySelectedPage() {
    auto source = copySourceDocument();
    auto root = pRootViewController();
    if (!source || !root || !pFetchedResultsController) return;
    // copySourceDocument has already proved that exactly one slot is filled, so this picks the
    // page the source document belongs to.
    auto sourcePage = pCompareFirstPage ? pCompareFirstPage : pCompareSecondPage;
    // The row is taken before the new page exists; the insertion further down counts from this
    // position.
    auto sourcePath = indexPathForPage(sourcePage);
    if (!sourcePath) return;
    // The grid takes the new page itself; the store's report of it must not add it twice.
    pFetchedResultsController->setDelegate(nullptr);
    // From here to the line that restores the delegate there is no early return. One added in
    // between would leave the grid deaf to later store changes.
    auto document = root->createUntitledDocument();
    document->setPContents(source->pContents());
    if (auto converter = std::dynamic_pointer_cast<VLNTextConverter>(source->pTextConverter()))
        document->setPTextConverter(converter->copyWithZone());
    else
        ns::Log("Overview: the copied page's text converter cannot be copied; it is imported again when shown");
    document->setPSourceFileName(source->pSourceFileName());
    document->saveLocalCopy();
    auto page = VLNPage::insertAfterPage_intoManagedObjectContext(sourcePage, pManagedObjectContext_);
    page->copyThumbnailFromPage(sourcePage);
    page->setPDocument(document);
    ns::ErrorPtr error;
    // The fetch comes before the insertion because the grid's item count is read from the fetched
    // objects. The count has to include the new page when the grid is told of one more item.
    pFetchedResultsController->performFetch(&error);
    // The copy goes directly behind its source: a source at row 2 puts the new item at row 3.
    if (pCollectionView) pCollectionView->insertItemsAtIndexPaths({{0, sourcePath->row + 1}});
    root->updatePageControl();
    pFetchedResultsController->setDelegate(self());
}

// ---- closing a page from its cell

void VLNOverviewViewController::closePageForCell(VLNOverviewViewControllerCell& cell) {
    if (!pCollectionView) return;
    auto path = pCollectionView->indexPathForCell(cell);
    auto page = path ? pageAtIndexPath(*path) : nullptr;
    auto root = pRootViewController();
    if (page && root) root->deletePage_animated(page, false);
}

// ---- reordering

bool VLNOverviewViewController::collectionView_canMoveItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto page = pageAtIndexPath(indexPath);
    return page && !page->pIsStartPage();
}

// The target is judged by the page now sitting there, so no page can be dropped onto the start
// page's place.
bool VLNOverviewViewController::collectionView_itemAtIndexPath_canMoveToIndexPath(ui::CollectionView&, const ui::IndexPath&,
                                                                                 const ui::IndexPath& to) {
    auto page = pageAtIndexPath(to);
    return page && !page->pIsStartPage();
}

// While this flag is set, controller_didChangeObject skips Move reports, as the layout has already
// put the item in place.
void VLNOverviewViewController::collectionView_layout_willBeginDraggingItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) {
    pIsDragging = true;
}

void VLNOverviewViewController::collectionView_layout_didEndDraggingItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) {
    pIsDragging = false;
}

void VLNOverviewViewController::collectionView_itemAtIndexPath_didMoveToIndexPath(ui::CollectionView&, const ui::IndexPath& from,
                                                                                 const ui::IndexPath& to) {
    // The moved page and the pages it passes come from the grid's own list:
    // the invisible blank page is no neighbour of any visible page.
    const std::vector<VLNPagePtr> pages = fetchedPages();
    // A negative row turns into a huge unsigned number and is rejected by the range test on the
    // next line.
    const auto a = static_cast<std::size_t>(from.row), b = static_cast<std::size_t>(to.row);
    if (a >= pages.size() || b >= pages.size() || a == b) return;
    // The target's index is read before the loops, which change that very page's index.
    const ns::Integer targetIndex = pages[b]->pIndex().value_or(0);
    // Moving forward, the passed pages make room by going up one. With indexes 0, 1, 2, 3 and a
    // move from row 3 to row 1, the pages at rows 1 and 2 become 2 and 3, and the moved page takes
    // 1.
    if (b < a) {
        for (std::size_t i = b; i < a; ++i) pages[i]->setPIndex(pages[i]->pIndex().value_or(0) + 1);
    } else {
        // Moving backward, the passed pages close the gap by going down one. From row 1 to row 3,
        // the pages at rows 2 and 3 become 1 and 2, and the moved page takes 3.
        for (std::size_t i = a + 1; i <= b; ++i) pages[i]->setPIndex(pages[i]->pIndex().value_or(0) - 1);
    }
    pages[a]->setPIndex(targetIndex);
    // The grid already shows the new order: the list follows it now, so the
    // store's report at the end of the turn finds nothing moved.
    ns::ErrorPtr error;
    if (pFetchedResultsController) pFetchedResultsController->performFetch(&error);
    if (auto root = pRootViewController()) root->reloadPageViewController();
}

// Runs a whole drag from code through the layout's own begin, drag and end steps. If the drag
// cannot begin, nothing needs ending; once begun, it is ended whether or not the item moved.
bool VLNOverviewViewController::movePageAtItem_toItem(ns::Integer from, ns::Integer to) {
    if (!pCollectionView || !pLayout->beginDraggingItemAtIndexPath(*pCollectionView, {0, from})) return false;
    const bool moved = pLayout->dragToIndexPath(*pCollectionView, {0, to});
    pLayout->endDragging(*pCollectionView);
    return moved;
}

// ---- the popover on a page's cell (tablet)

ui::Rect VLNOverviewViewController::popoverRectForPage(const VLNPagePtr& page) const {
    auto path = indexPathForPage(page);
    if (path && pCollectionView)
        if (auto frame = pCollectionView->layoutAttributesFrameForItemAtIndexPath(*path)) return *frame;
    // The fallback is centred by its own half width: on a frame 768 wide, x is 384 - 90 = 294.
    const double width = ui::Screen::mainScreen().applicationFrame().width();
    return ui::MakeRect(width / 2 - cFallbackAnchorWidth / 2, cFallbackAnchorTop, cFallbackAnchorWidth, cFallbackAnchorHeight);
}

void VLNOverviewViewController::presentPopoverController_forItemWithPage(const std::shared_ptr<ui::PopoverController>& popover,
                                                                         const VLNPagePtr& page) {
    // Popover and page are both kept so that viewWillTransitionToSize can show the popover again
    // on the same page after the size changes.
    pPopoverController = popover;
    pPopoverPage = page;
    if (popover)
        popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(popoverRectForPage(page), pCollectionView,
                                                                                ui::PopoverArrowDirectionAny, true);
}

// The popover stays stored after it is dismissed, which is why viewWillTransitionToSize tests its
// visibility and not just its presence.
void VLNOverviewViewController::dismissPopoverController() {
    if (pPopoverController) pPopoverController->dismissPopoverAnimated(true);
}
