// The page overview: every visible page of the app as a grid of thumbnails
// with a title and a subtitle. A tap goes to the page; the close button of a
// cell closes its page through the root's closing flow; pages are dragged
// into a new order (the start page stays first); in edit mode one or two
// pages are selected to copy a page, compare two pages or see the changes
// between them.
//
// The grid follows the store through a fetched-results controller over the
// pages with an index of 0 or more. Thumbnails load on an operation queue and
// reach the grid at most 7 items per 0.2 s tick; store updates are reloaded
// together 0.3 s after the last one.
//
// This file holds the screen (VLNOverviewViewController.cpp); thumbnails and
// reloads (+Thumbnails.cpp); edit mode, selection, copy, reordering, closing
// and the popover (+Editing.cpp); Compare and Changes (+Comparison.cpp).
//
// Example (as the root presents it):
//   auto overview = std::make_shared<VLNOverviewViewController>();
//   overview->setPManagedObjectContext(context);
//   overview->setPRootViewController(root);
//   root->presentViewController_animated_completion(ui::NavigationController::initWithRootViewController(overview), true, nullptr);
#pragma once

#include "Editor/Store/VLNPage.hpp"
#include "Platform/Data/FetchedResultsController.hpp"
#include "Platform/Foundation/Runtime/OperationQueue.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/UI/ReorderableFlowLayout.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Shell/Overview/VLNOverviewViewControllerCell.hpp"
#include "Shell/Comparison/VLNPageComparison.hpp"

#include <map>
#include <optional>
#include <vector>

class NYXNibLocalizer;
class VLNRootViewController;
namespace ui {
class Image;
class PopoverController;
}  // namespace ui

class VLNOverviewViewController final : public ui::ViewController,
                                        public ui::CollectionViewDataSource,
                                        public ui::CollectionViewDelegate,
                                        public ui::ReorderableFlowLayoutDataSource,
                                        public ui::ReorderableFlowLayoutDelegate,
                                        public cd::FetchedResultsControllerDelegate {
public:
    static constexpr double cBatchReloadInterval = 0.2;
    static constexpr std::size_t cBatchReloadLimit = 7;
    static constexpr double cReloadDebounce = 0.3;
    static constexpr double cCopyDebounce = 0.45;
    static constexpr double cOpenPageDelay = 0.2;
    // Change pages of 97 KiB of markup or more show the waiting alert.
    static constexpr ns::Integer cWaitingAlertKilobytes = 97;
    inline static const ns::String cCellIdentifier = u"VLNPageCell";

    VLNOverviewViewController();
    ~VLNOverviewViewController() override;
    ns::String className() const override { return u"VLNOverviewViewController"; }

    // ---- set by the root before it presents the overview
    std::shared_ptr<VLNRootViewController> pRootViewController() const { return pRootViewController_.lock(); }
    void setPRootViewController(const std::shared_ptr<VLNRootViewController>& root) { pRootViewController_ = root; }
    const cd::ContextPtr& pManagedObjectContext() const { return pManagedObjectContext_; }
    void setPManagedObjectContext(const cd::ContextPtr& context) { pManagedObjectContext_ = context; }

    // ---- the screen's parts and state
    ui::Size pItemSize{150, 200};
    ui::BarButtonItemPtr pEditButton, pCompareButton, pChangesButton, pCopyButton, pDoneButton, pCloseButton;
    std::shared_ptr<NYXNibLocalizer> pLocalizer;
    cd::FetchedResultsControllerPtr pFetchedResultsController;
    ui::CollectionViewPtr pCollectionView;
    ui::ReorderableFlowLayoutPtr pLayout;
    bool pIsDragging = false;
    bool pIsEditing = false;
    std::vector<ui::IndexPath> pIndexPathsToReloadNotAnimated;
    std::vector<ui::IndexPath> pIndexPathsToReloadAnimated;
    std::shared_ptr<ui::PopoverController> pPopoverController;
    bool pPresentPopoverControllerAfterInterfaceRotation = false;
    VLNPagePtr pPopoverPage;
    bool pDidInitiallyScrollToCurrentPage = false;
    VLNPagePtr pCompareFirstPage, pCompareSecondPage;
    std::shared_ptr<ns::OperationQueue> pLoadingThumbsOperationQueue;
    std::map<ns::String, std::shared_ptr<ui::Image>> pThumbImagesForPages;
    std::vector<ns::String> pLoadingThumbsRelativePaths;
    std::shared_ptr<ns::Timer> pBatchReloadingTimer;
    std::optional<ns::Date> pCopyButtonsLastUsageDate;

    // ---- life cycle (VLNOverviewViewController.cpp)
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void traitCollectionDidChange(const ui::TraitCollection& previous) override;
    void viewWillTransitionToSize(const ui::Size& size) override;
    void createFetchedResultsController();
    // The visible pages in grid order (empty without a fetch).
    std::vector<VLNPagePtr> fetchedPages() const;
    VLNPagePtr pageAtIndexPath(const ui::IndexPath& indexPath) const;
    std::optional<ui::IndexPath> indexPathForPage(const VLNPagePtr& page) const;

    // The grid's section inset for the device: 15 points at the sides on a
    // phone of portrait width 375 to 413, else 5; 10 above and below.
    static ui::EdgeInsets sectionInsetForCurrentDevice();
    // The base size, scaled by 0.85 on a phone of portrait width 414 or more.
    ui::Size itemSizeForCurrentDevice() const;

    // ---- grid data source and delegate
    ns::Integer numberOfSectionsInCollectionView(ui::CollectionView& view) override;
    ns::Integer collectionView_numberOfItemsInSection(ui::CollectionView& view, ns::Integer section) override;
    ui::CollectionViewCellPtr collectionView_cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> collectionView_sizeForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    void collectionView_didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    void configureCell_withPage(VLNOverviewViewControllerCell& cell, const VLNPagePtr& page, const ui::IndexPath& indexPath);

    // ---- store changes
    void controller_didChangeObject_atIndex_forChangeType_newIndex(cd::FetchedResultsController& controller,
                                                                   const cd::ManagedObjectPtr& object, std::optional<ns::Integer> index,
                                                                   cd::FetchedResultsChangeType type,
                                                                   std::optional<ns::Integer> newIndex) override;
    void controllerDidChangeContent(cd::FetchedResultsController& controller) override;

    // ---- thumbnails and reloads (+Thumbnails.cpp)
    void loadThumbImageForPage_atIndexPath(const VLNPagePtr& page, const ui::IndexPath& indexPath);
    void didLoadThumbImage_fromPath_forPageWithIndexPath(const std::shared_ptr<ui::Image>& image, const ns::String& relativePath,
                                                         const ui::IndexPath& indexPath);
    // One tick of the animated batch reload: the first 7 waiting items.
    void batchReloadTick();
    void scheduleReloadWithoutAnimationForIndexPath(const ui::IndexPath& indexPath);
    void reloadDataWithoutAnimations();
    void adjustPendingReloadsForDeletedIndexPath(const ui::IndexPath& indexPath);

    // ---- edit mode, selection, copy, reordering, closing (+Editing.cpp)
    void onCloseButtonTap(const ns::ObjectPtr& sender);
    void onEditButtonTap(const ns::ObjectPtr& sender);
    void onDoneButtonTap(const ns::ObjectPtr& sender);
    void onCompareButtonTap(const ns::ObjectPtr& sender);
    void onChangesButtonTap(const ns::ObjectPtr& sender);
    void onCopyButtonTap(const ns::ObjectPtr& sender);
    void setEditing(bool editing);
    void selectPageInEditMode(const VLNPagePtr& page);
    void updateButtons();
    // The document to copy: the one selected page's, when it is editable.
    VLNDocumentPtr copySourceDocument() const;
    void copySelectedPage();
    void closePageForCell(VLNOverviewViewControllerCell& cell);
    bool collectionView_canMoveItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    bool collectionView_itemAtIndexPath_canMoveToIndexPath(ui::CollectionView& view, const ui::IndexPath& from,
                                                           const ui::IndexPath& to) override;
    void collectionView_itemAtIndexPath_didMoveToIndexPath(ui::CollectionView& view, const ui::IndexPath& from,
                                                           const ui::IndexPath& to) override;
    void collectionView_layout_willBeginDraggingItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    void collectionView_layout_didEndDraggingItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    // The page's new place by grid items; NO when the start page is involved or an item is missing.
    bool movePageAtItem_toItem(ns::Integer from, ns::Integer to);
    void presentPopoverController_forItemWithPage(const std::shared_ptr<ui::PopoverController>& popover, const VLNPagePtr& page);
    void dismissPopoverController();
    // The anchor of the popover: the page's item frame, or a 180 x 210 rectangle at the top centre.
    ui::Rect popoverRectForPage(const VLNPagePtr& page) const;

    // ---- Compare and Changes (+Comparison.cpp)
    void executeCompare();
    void executeChanges();
    void doTextCompareWithFirstText_andSecondText_trimUnchangedText(const std::optional<ns::String>& first,
                                                                   const std::optional<ns::String>& second, bool trim);
    void doPercentageCompareWithFirstText_andSecondText(const std::optional<ns::String>& first, const std::optional<ns::String>& second);
    void showComparedDocumentsEqualAlert();
    void showComparedDocumentsNotEqualAlertWithPercentDifference(double fraction);
    void showComparedDocumentsNotComparableAlert();
    // Whether a change page of this markup is long enough (97 KiB) to show the waiting alert while it opens.
    static bool needsWaitingAlertForMarkup(const ns::String& markup) { return markup.length() / 1024 >= cWaitingAlertKilobytes; }
    // Dismisses the overview, then (0.2 s later, after the waiting alert for long markup) opens the change page.
    void openNewPageWithDiffOutput(const ns::String& markup);
    void openNewPageWithMarkdown(const ns::String& markup);
    // A new untitled document holding the markup (with its backup copy), opened by the root on a new page.
    static void openNewPageWithMarkdown_forRoot(const ns::String& markup, const std::shared_ptr<VLNRootViewController>& root);
    // What the last Compare or Changes found (the host prints it).
    std::optional<VLNPageComparison::Outcome> pLastComparison;
    // The diff's options; tests drop the time budget for deterministic lists.
    NYXTextDiff::Options pDiffOptions;

private:
    std::shared_ptr<VLNOverviewViewController> self();
    void showOutcome(const VLNPageComparison::Outcome& outcome);

    std::weak_ptr<VLNRootViewController> pRootViewController_;
    cd::ContextPtr pManagedObjectContext_;
};

using VLNOverviewViewControllerPtr = std::shared_ptr<VLNOverviewViewController>;
