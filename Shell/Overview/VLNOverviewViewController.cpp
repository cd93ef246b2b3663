// The overview's screen: its set-up, the grid's data and cells, the store's
// changes reaching the grid, and the sizes by device.
#include "Shell/Overview/VLNOverviewViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Layer.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Screen.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/Data/NSManagedObject+NXAdditions.hpp"
#include "Toolkit/NYXNibLocalizer.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

namespace {

// Marks the page in the first slot, and the current page outside edit mode. The divisor is written
// 255.0 because 122 / 255 in integers would be 0.
ui::ColorPtr selectionBlue() { return ui::Color::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1); }
// Marks the page in the second slot, so that the two sides of a comparison can be told apart.
ui::ColorPtr selectionOrange() { return ui::Color::colorWithRed_green_blue_alpha(1, 122 / 255.0, 0, 1); }
constexpr double cSelectedBorderWidth = 3;

// Null when there is no theme manager; callers check for it before reading a colour.
std::shared_ptr<VLNTheme> currentTheme() {
    auto manager = VLNThemeManager::sharedManager();
    return manager ? manager->currentTheme() : nullptr;
}

}  // namespace

VLNOverviewViewController::VLNOverviewViewController() = default;

// A repeating timer would go on firing after the overview is gone, and queued reads would still
// run for nobody. Either member can be null: the view may never have loaded, and viewDidDisappear
// clears the timer.
VLNOverviewViewController::~VLNOverviewViewController() {
    if (pBatchReloadingTimer) pBatchReloadingTimer->invalidate();
    if (pLoadingThumbsOperationQueue) pLoadingThumbsOperationQueue->cancelAllOperations();
}

// Works only once a shared pointer owns the object, so it cannot be called from the constructor.
// The set-up that hands out self() therefore sits in viewDidLoad.
std::shared_ptr<VLNOverviewViewController> VLNOverviewViewController::self() {
    return std::static_pointer_cast<VLNOverviewViewController>(shared_from_this());
}

// ---- life cycle

void VLNOverviewViewController::loadView() {
    // The layout is made first because the grid is built on it. The two exist together from here
    // on, so code that has checked the grid may use the layout.
    pLayout = std::make_shared<ui::ReorderableFlowLayout>();
    pCollectionView = std::make_shared<ui::CollectionView>(ui::Screen::mainScreen().bounds(), pLayout);
    setView(pCollectionView);
}

void VLNOverviewViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The titles given to the buttons are localisation keys, which the localizer below replaces.
    // Each action string has to match a name registered further down, colon included.
    pEditButton = ui::BarButtonItem::initWithTitle_style_target_action(u"VLN_OView_Button_Edit", ui::BarButtonItemStyle::Plain, self(),
                                                                      ns::String(u"onEditButtonTap:"));
    pDoneButton = ui::BarButtonItem::initWithTitle_style_target_action(u"VLN_OView_Button_Done", ui::BarButtonItemStyle::Done, self(),
                                                                      ns::String(u"onDoneButtonTap:"));
    pCloseButton = ui::BarButtonItem::initWithTitle_style_target_action(u"VLN_OView_Button_Close", ui::BarButtonItemStyle::Plain, self(),
                                                                       ns::String(u"onCloseButtonTap:"));
    pCompareButton = ui::BarButtonItem::initWithTitle_style_target_action(u"VLN_OView_Button_Compare", ui::BarButtonItemStyle::Plain,
                                                                         self(), ns::String(u"onCompareButtonTap:"));
    pChangesButton = ui::BarButtonItem::initWithTitle_style_target_action(u"VLN_OView_Button_Changes", ui::BarButtonItemStyle::Plain,
                                                                         self(), ns::String(u"onChangesButtonTap:"));
    pCopyButton = ui::BarButtonItem::initWithTitle_style_target_action(u"VLN_OView_Button_Copy", ui::BarButtonItemStyle::Plain, self(),
                                                                      ns::String(u"onCopyButtonTap:"));
    // Ties each selector string to its method. A button whose string is missing here, or spelled
    // differently, has no method to reach.
    registerAction(u"onEditButtonTap:", &VLNOverviewViewController::onEditButtonTap);
    registerAction(u"onDoneButtonTap:", &VLNOverviewViewController::onDoneButtonTap);
    registerAction(u"onCloseButtonTap:", &VLNOverviewViewController::onCloseButtonTap);
    registerAction(u"onCompareButtonTap:", &VLNOverviewViewController::onCompareButtonTap);
    registerAction(u"onChangesButtonTap:", &VLNOverviewViewController::onChangesButtonTap);
    registerAction(u"onCopyButtonTap:", &VLNOverviewViewController::onCopyButtonTap);
    navigationItem()->setTitle(ns::String(u"VLN_OView_Title"));

    pLocalizer = std::make_shared<NYXNibLocalizer>();
    // The buttons for edit mode are listed too, although they are not on the bar yet: setEditing
    // swaps them in later without localising anything.
    pLocalizer->pBarButtonItems = {pEditButton, pDoneButton, pCloseButton, pCompareButton, pChangesButton, pCopyButton};
    pLocalizer->pNavigationItems = {navigationItem()};
    // Runs after the title and the button lists are set, since it works on what they hold at this
    // moment.
    pLocalizer->localize();
    // The same pair of buttons that setEditing(false) puts back.
    navigationItem()->setLeftBarButtonItem(pEditButton);
    navigationItem()->setRightBarButtonItem(pCloseButton);

    if (auto theme = currentTheme()) pCollectionView->setBackgroundColor(theme->pOverviewControllerBackgroundColor());
    pLayout->sectionInset = sectionInsetForCurrentDevice();
    pLayout->itemSize = pItemSize;
    // Must come before the first reload. The data source dequeues by this identifier and casts the
    // result to this cell class without a check.
    pCollectionView->registerCellClass_forCellWithReuseIdentifier([] { return VLNOverviewViewControllerCell::make(); },
                                                                  cCellIdentifier);
    pCollectionView->setDataSource(self());
    pCollectionView->setDelegate(self());
    pLayout->setDataSource(self());
    pLayout->setDelegate(self());

    // The queue has to exist before cells are configured, as loadThumbImageForPage_atIndexPath
    // returns without loading when there is none.
    pLoadingThumbsOperationQueue = std::make_shared<ns::OperationQueue>();
    pLoadingThumbsOperationQueue->setName(u"org.velmora.pindle.overview.thumbnails");
    // The timer's block holds the overview weakly; a strong reference would let the repeating
    // timer keep it alive.
    std::weak_ptr<VLNOverviewViewController> weak = self();
    pBatchReloadingTimer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(cBatchReloadInterval, true, [weak](ns::Timer&) {
        if (auto overview = weak.lock()) overview->batchReloadTick();
    });
    // The pages are fetched before the reload, because the grid takes its item count from the
    // fetched objects.
    createFetchedResultsController();
    pCollectionView->reloadData();
}

// Without a context no controller is made, and the screen stays usable but empty: the item count
// is then 0 and the page lookups return nothing.
void VLNOverviewViewController::createFetchedResultsController() {
    if (!pManagedObjectContext_) {
        ns::Log("Overview Controller failed to create Fetched Results Controller - the Managed Object Context is nil");
        return;
    }
    // Sorting by pIndex makes the row order the page order. Pages with a negative pIndex are left
    // out, so they have no row and indexPathForPage does not find them.
    auto request = VLNPage::fetchRequestWithPredicateFormat_arguments_sortDescriptorKey_ascending(
        u"pIndex >= %@", ns::Array{ns::Id(ns::Integer{0})}, u"pIndex", true);
    pFetchedResultsController = cd::FetchedResultsController::initWithFetchRequest_managedObjectContext(request, pManagedObjectContext_);
    pFetchedResultsController->setDelegate(self());
    ns::ErrorPtr error;
    // A failed fetch is logged and the controller is kept; the error object may be missing, hence
    // the second message.
    if (!pFetchedResultsController->performFetch(&error)) {
        if (error)
            ns::Log("Error while performing %@ entity fetch: %@", VLNPage::entityName(), error->localizedDescription());
        else
            ns::Log("Unknown error while performing %@ entity fetch", VLNPage::entityName());
    }
}

void VLNOverviewViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The root controller learns of the overview once it is on screen; viewDidDisappear takes the
    // entry back.
    if (auto root = pRootViewController()) root->pOverviewController = self();
}

void VLNOverviewViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (pLoadingThumbsOperationQueue) pLoadingThumbsOperationQueue->cancelAllOperations();
    // The member is emptied as the timer is stopped, so the destructor does not stop it a second
    // time.
    if (auto timer = std::exchange(pBatchReloadingTimer, nullptr)) timer->invalidate();
    // The entry is cleared only if it still names this overview; another one may have registered
    // itself in the meantime.
    if (auto root = pRootViewController(); root && root->pOverviewController.get() == this) root->pOverviewController = nullptr;
}

// Layout passes repeat, for instance after a size change, but the grid should jump to the current
// page once and then leave the user's scroll position alone. The flag is set before scrolling, so
// a layout pass caused by the scroll does not start another. It is also set when there is no
// current page.
void VLNOverviewViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    if (pDidInitiallyScrollToCurrentPage) return;
    pDidInitiallyScrollToCurrentPage = true;
    auto current = VLNPage::fetchCurrentPageFromManagedObjectContext(pManagedObjectContext_);
    if (auto path = indexPathForPage(current))
        pCollectionView->scrollToItemAtIndexPath_atScrollPosition_animated(*path, ui::CollectionViewScrollPosition::CenteredVertically, false);
}

void VLNOverviewViewController::traitCollectionDidChange(const ui::TraitCollection& previous) {
    ui::ViewController::traitCollectionDidChange(previous);
    if (auto root = pRootViewController()) root->postTraitCollectionDidChange(previous);
}

// The order is hide, resize, show again. The popover's anchor is computed from the item frames, so
// it must be asked for after the grid has its new frame; an earlier answer would point at the old
// position.
void VLNOverviewViewController::viewWillTransitionToSize(const ui::Size& size) {
    ui::ViewController::viewWillTransitionToSize(size);
    if (pPopoverController && pPopoverController->isPopoverVisible()) {
        pPopoverController->dismissPopoverAnimated(false);
        pPresentPopoverControllerAfterInterfaceRotation = true;
    }
    if (pCollectionView) pCollectionView->setFrame(ui::MakeRect(0, 0, size.width, size.height));
    // A popover that was not visible leaves the flag unset and is not brought up by a size change.
    if (pPresentPopoverControllerAfterInterfaceRotation && pPopoverController) {
        pPresentPopoverControllerAfterInterfaceRotation = false;
        pPopoverController->presentPopoverFromRect_inView_permittedArrowDirections_animated(popoverRectForPage(pPopoverPage), pCollectionView,
                                                                                          ui::PopoverArrowDirectionAny, true);
    }
}

// ---- the fetched pages

std::vector<VLNPagePtr> VLNOverviewViewController::fetchedPages() const {
    // The result is a separate list, so it stays as it was when the caller fetches again. The
    // reordering code depends on this: it changes indexes and then refetches.
    std::vector<VLNPagePtr> pages;
    if (!pFetchedResultsController) return pages;
    for (const auto& object : pFetchedResultsController->fetchedObjects())
        if (auto page = std::dynamic_pointer_cast<VLNPage>(object)) pages.push_back(page);
    return pages;
}

// Gives null for a row outside the fetched pages instead of failing. didLoadThumbImage relies on
// that when a page disappears while its thumbnail is being read.
VLNPagePtr VLNOverviewViewController::pageAtIndexPath(const ui::IndexPath& indexPath) const {
    if (!pFetchedResultsController || indexPath.section != 0 || indexPath.row < 0) return nullptr;
    const auto& objects = pFetchedResultsController->fetchedObjects();
    if (static_cast<std::size_t>(indexPath.row) >= objects.size()) return nullptr;
    return std::dynamic_pointer_cast<VLNPage>(objects[static_cast<std::size_t>(indexPath.row)]);
}

// Searches by identity, and the row returned is the position in the fetched list, not the page's
// pIndex. The two can differ when the indexes have gaps: pages with indexes 0, 2, 5 sit at rows 0,
// 1, 2.
std::optional<ui::IndexPath> VLNOverviewViewController::indexPathForPage(const VLNPagePtr& page) const {
    if (!page || !pFetchedResultsController) return std::nullopt;
    const auto& objects = pFetchedResultsController->fetchedObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i] == page) return ui::IndexPath{0, static_cast<ns::Integer>(i)};
    return std::nullopt;
}

// ---- sizes

ui::EdgeInsets VLNOverviewViewController::sectionInsetForCurrentDevice() {
    // The portrait width is used, so turning the device does not change the inset. Phones from 375
    // up to but not including 414 get 15 at the sides; 320 and 414 get 5, and so do tablets.
    const double width = UIScreen_NYXAdditions::devicePortraitScreenSize(true).width;
    const bool midSizePhone = UIDevice_NYXAdditions::isPhoneInterface() && width >= 375 && width < 414;
    const double side = midSizePhone ? 15 : 5;
    return {10, side, 10, side};
}

// On the larger phones both sides shrink by the same factor, which keeps the proportions: 100 by
// 120 would become 85 by 102.
ui::Size VLNOverviewViewController::itemSizeForCurrentDevice() const {
    if (!UIDevice_NYXAdditions::isPhonePlus()) return pItemSize;
    return {pItemSize.width * 0.85, pItemSize.height * 0.85};
}

// ---- grid data source and delegate

ns::Integer VLNOverviewViewController::numberOfSectionsInCollectionView(ui::CollectionView&) { return 1; }

// Read straight from the fetched objects. Any insertion or deletion announced to the grid must
// therefore already be in that list.
ns::Integer VLNOverviewViewController::collectionView_numberOfItemsInSection(ui::CollectionView&, ns::Integer section) {
    if (section != 0 || !pFetchedResultsController) return 0;
    return static_cast<ns::Integer>(pFetchedResultsController->fetchedObjects().size());
}

std::optional<ui::Size> VLNOverviewViewController::collectionView_sizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) {
    return itemSizeForCurrentDevice();
}

ui::CollectionViewCellPtr VLNOverviewViewController::collectionView_cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                           const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<VLNOverviewViewControllerCell>(
        view.dequeueReusableCellWithReuseIdentifier_forIndexPath(cCellIdentifier, indexPath));
    // If the page has gone, the cell is returned as it was dequeued, as the grid needs a cell in
    // any case.
    if (auto page = pageAtIndexPath(indexPath)) configureCell_withPage(*cell, page, indexPath);
    return cell;
}

// Cells are reused, so each branch sets the opposite state as well: what one page shows or hides
// must not remain when the cell moves on to another page. A new visual property needs a value in
// both branches.
void VLNOverviewViewController::configureCell_withPage(VLNOverviewViewControllerCell& cell, const VLNPagePtr& page,
                                                       const ui::IndexPath& indexPath) {
    // The thumbnail, or the placeholder.
    if (page->pHasThumbImage()) {
        // Three states follow: image in the cache, image still being read (spinner), and no
        // thumbnail at all (placeholder).
        cell.pDefaultPreviewView->setHidden(true);
        const ns::String path = page->pThumbImageRelativePath().value_or(ns::String());
        auto cached = pThumbImagesForPages.find(path);
        if (cached != pThumbImagesForPages.end()) {
            cell.pImageView->setImage(cached->second);
            cell.pActivityIndicatorView->stopAnimating();
        } else {
            cell.pImageView->setImage(nullptr);
            // The list holds paths already being read. Scrolling an item out and back in therefore
            // starts one read, not two.
            if (std::find(pLoadingThumbsRelativePaths.begin(), pLoadingThumbsRelativePaths.end(), path) == pLoadingThumbsRelativePaths.end())
                loadThumbImageForPage_atIndexPath(page, indexPath);
            // The spinner runs until the loaded image causes a reload of this item, which comes
            // back here and finds the image in the cache.
            cell.pActivityIndicatorView->startAnimating();
        }
    } else {
        cell.pImageView->setImage(nullptr);
        cell.pDefaultPreviewView->setHidden(false);
        cell.pActivityIndicatorView->stopAnimating();
    }

    // Title and subtitle.
    ns::String title, subtitle;
    // The start page has fixed texts and its document is not consulted.
    if (page->pIsStartPage()) {
        title = ns::LocalizedString(u"VLN_OView_StartPage_Title");
        subtitle = ns::LocalizedString(u"VLN_OView_StartPage_Subtitle");
    } else {
        auto document = page->pDocument();
        title = document ? document->pDisplayName() : ns::String();
        auto remote = document ? document->pRemoteDocument() : nullptr;
        auto file = remote ? remote->pRemoteFile() : nullptr;
        std::optional<ns::String> storage;
        if (file) storage = DXDockra::sharedKit()->shortNameForStorageType(file->pStorageType().value_or(ns::String()));
        // No remote document means unsaved. A remote document whose file is missing, or whose
        // storage type has no short name, gets an empty subtitle, so it is not mistaken for an
        // unsaved one.
        subtitle = remote ? storage.value_or(ns::String()) : ns::LocalizedString(u"VLN_General_Unsaved");
    }
    cell.pTextLabel->setText(title);
    cell.pDetailTextLabel->setText(subtitle);

    // Borders, shadow and the close button.
    auto theme = currentTheme();
    cell.pTextLabel->setTextColor(theme ? theme->pTableViewCellTextColor() : nullptr);
    cell.pDetailTextLabel->setTextColor(theme ? theme->pTableViewCellDetailTextColor() : nullptr);
    auto layer = cell.pContainerView->layer();
    layer->setBorderColor(selectionBlue());
    // Outside edit mode both slots are empty, as setEditing clears them, so neither flag is set
    // there.
    const bool isFirst = pCompareFirstPage == page, isSecond = pCompareSecondPage == page;
    // The page that has an application attached is taken as the current one.
    const bool isCurrent = page->pApplication() != nullptr;
    bool marked = false;
    // In edit mode the border stands for the selection alone, so the current page loses its mark
    // until editing ends. The close button is hidden as well, which leaves a tap on the cell one
    // meaning: select or deselect.
    if (pIsEditing) {
        cell.pCloseButton->setHidden(true);
        if (isFirst || isSecond) {
            layer->setBorderColor(isFirst ? selectionBlue() : selectionOrange());
            marked = true;
        }
    } else {
        cell.pCloseButton->setHidden(false);
        marked = isCurrent;
    }
    // Width 0 removes the border, so the blue set above does not show on unmarked cells.
    layer->setBorderWidth(marked ? cSelectedBorderWidth : 0);
    // A marked cell has its shadow centred behind the border; the others cast it 3 to the right
    // and 3 down.
    if (marked) cell.setShadowOffsetX_andY(0, 0);
    else cell.setShadowOffsetX_andY(3, 3);

    // The close button closes the page of whatever item the cell shows then.
    std::weak_ptr<VLNOverviewViewController> weak = self();
    // The callback receives the cell and not the index path of this moment, because insertions,
    // deletions and moves would make a stored path point at another page. The weak reference keeps
    // the cell from holding on to the overview.
    cell.setCloseButtonCallback([weak](VLNOverviewViewControllerCell& tapped) {
        if (auto overview = weak.lock()) overview->closePageForCell(tapped);
    });

    // Accessibility.
    cell.pCloseButton->setAccessibilityLabel(
        ns::stringWithFormat("%@ . %@ . %@", ns::LocalizedString(u"VLN_VO_OverviewCloseDocumentButton"), title, subtitle));
    // Spoken as, for example, "Notes . Unsaved", followed by the selection state in edit mode or
    // by the mark for the current page. The border colours alone would tell VoiceOver users
    // nothing.
    ns::String label = ns::stringWithFormat("%@ . %@", title, subtitle);
    if (pIsEditing)
        label = ns::stringWithFormat("%@ . %@", label,
                                     ns::LocalizedString(isFirst || isSecond ? u"VLN_VO_OverviewDocumentSelected" : u"VLN_VO_OverviewDocumentNotSelected"));
    else if (isCurrent)
        label = ns::stringWithFormat("%@ . %@", label, ns::LocalizedString(u"VLN_VO_OverviewCurrentDocument"));
    cell.pContainerView->setIsAccessibilityElement(true);
    cell.pContainerView->setAccessibilityLabel(label);
}

void VLNOverviewViewController::collectionView_didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto page = pageAtIndexPath(indexPath);
    if (!page) return;
    if (pIsEditing) {
        selectPageInEditMode(page);
        return;
    }
    // The completion runs when the overview may already be gone, so it captures the root
    // controller weakly and not the overview. The page is held strongly, which keeps it available
    // until the scroll.
    std::weak_ptr<VLNRootViewController> root = pRootViewController_;
    // Scrolling waits for the dismissal to finish, so the page movement happens in view.
    dismissViewControllerAnimated_completion(true, [root, page] {
        if (auto shown = root.lock()) shown->manuallyScrollToPage(page, true);
    });
}

// ---- store changes, one by one as they come

void VLNOverviewViewController::controller_didChangeObject_atIndex_forChangeType_newIndex(cd::FetchedResultsController&,
                                                                                       const cd::ManagedObjectPtr&,
                                                                                       std::optional<ns::Integer> index,
                                                                                       cd::FetchedResultsChangeType type,
                                                                                       std::optional<ns::Integer> newIndex) {
    // Before the view is loaded there is nothing to update; the first reload takes its items from
    // the fetched list.
    if (!pCollectionView) return;
    switch (type) {
    // An insertion carries just the new position and a deletion just the old one, so each case
    // reads the index that belongs to its type.
    case cd::FetchedResultsChangeType::Insert: pCollectionView->insertItemsAtIndexPaths({{0, *newIndex}}); break;
    case cd::FetchedResultsChangeType::Delete:
        adjustPendingReloadsForDeletedIndexPath({0, *index});
        pCollectionView->deleteItemsAtIndexPaths({{0, *index}});
        break;
    case cd::FetchedResultsChangeType::Move:
        // The grid already shows a dragged page where the finger left it.
        if (!pIsDragging) pCollectionView->moveItemAtIndexPath_toIndexPath({0, *index}, {0, *newIndex});
        break;
    // Updates are gathered and delayed instead of being applied at once, so a run of changes to
    // one page does not rebuild its cell each time.
    case cd::FetchedResultsChangeType::Update: scheduleReloadWithoutAnimationForIndexPath({0, *newIndex}); break;
    }
}

// Nothing is left for the end of a report: insertions, deletions and moves have been passed to the
// grid already, and updates wait for their own delayed reload.
void VLNOverviewViewController::controllerDidChangeContent(cd::FetchedResultsController&) {}
