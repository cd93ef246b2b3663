// The root screen's frame: start, page model and the one path by which a
// page controller reaches the pager.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Dockra/Core/DXNotifications.hpp"
#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNTextConverting.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Application.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/App/VLNCrashBackup.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Services/VLNRecommendationController.hpp"
#include "Shell/Root/VLNPageControllerFactory.hpp"
#include "Shell/Root/VLNSettingsListController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"

#include <exception>

namespace {

const ns::String cStartPageCloseDateKey = u"VLNUserDefaultsKeyStartPageCloseDate";
// Touches are blocked during a page change; this is how long after the latest change a timer gives
// them back, should nothing else have done so.
constexpr double cUserInteractionSafetyNet = 2.0;
constexpr double cPageControlHeight = 37;

// A page bound to a file of the iCloud Drive picker without unsaved changes,
// read without loading the page's document (its text with it): every page is
// asked at start, and only these few are touched. The small remote document
// is loaded, so that its file, unarchived here, is not unarchived again by
// the next reader (the system search reads every one when the app resigns).
bool isCleanICloudDrivePage(const VLNPage& page) {
    // Each step yields null when its link is missing, so a page without a document, a remote
    // document or a file ends as false at the check below.
    auto document = page.peekValueForKey(u"pDocument").objectAs<cd::ManagedObject>();
    auto remote = document ? document->peekValueForKey(u"pRemoteDocument").objectAs<cd::ManagedObject>() : nullptr;
    auto file = remote ? remote->valueForKey(u"pRemoteFile").objectAs<DXFile>() : nullptr;
    if (!file || file->pStorageType() != DXStorageTypeICloudDrive) return false;
    // A flag that was never set counts as clean, the same as false.
    const ns::Id dirty = remote->peekValueForKey(u"pDirty");
    return dirty.isNil() || !dirty.boolValue();
}

}  // namespace

// The observer blocks hold the root weakly and do nothing once it is gone, but they would stay
// registered with the center if they were not removed here. Both observers are still empty if the
// root never got as far as initialize.
VLNRootViewController::~VLNRootViewController() {
    if (pRenameObserver_) ns::NotificationCenter::defaultCenter().removeObserver(pRenameObserver_);
    if (pStoreSaveFailedObserver_) ns::NotificationCenter::defaultCenter().removeObserver(pStoreSaveFailedObserver_);
    if (pInvalidStateDetectingTimer) pInvalidStateDetectingTimer->invalidate();
}

// The result is null while there is no delegate or it is of another type, so callers have to check
// it.
std::shared_ptr<VLNRootViewController> VLNRootViewController::sharedController() {
    auto delegate = std::dynamic_pointer_cast<VLNAppDelegate>(ui::Application::sharedApplication().delegate());
    return delegate ? delegate->pRootViewController() : nullptr;
}

// shared_from_this needs a living shared owner: calling this in the constructor or the destructor
// would throw.
std::shared_ptr<VLNRootViewController> VLNRootViewController::self() {
    return std::static_pointer_cast<VLNRootViewController>(shared_from_this());
}

// ---- life cycle

void VLNRootViewController::loadView() {
    // The views are added from back to front: pager, dots, toolbar. setupToolbar has to run before
    // the dots get their frame, because that frame is measured from the bar.
    ui::ViewController::loadView();
    pPageViewController = std::make_shared<ui::PageViewController>();
    pPageViewControllerEnabled = true;
    addChildViewController(pPageViewController);
    auto pagerView = pPageViewController->view();
    pagerView->setFrame(view()->bounds());
    view()->addSubview(pagerView);
    pPageControl = std::make_shared<ui::PageControl>();
    pPageControl->setAccessibilityIdentifier(u"pageControl");
    view()->addSubview(pPageControl);
    registerAction(u"onPageControlValueChanged:", &VLNRootViewController::onPageControlValueChanged);
    // The action name must match the one registered in the line above, since the control finds the
    // method by it.
    pPageControl->addTarget_action_forControlEvents(shared_from_this(), u"onPageControlValueChanged:", ui::ControlEventValueChanged);
    setupToolbar();
    // The dots stand just above the toolbar, across the screen.
    const ui::Rect bounds = view()->bounds();
    // In a view 800 points high the bar starts at 756, and the dots, 37 high, start at 719.
    const ui::Rect bar = pToolbar->frame();
    pPageControl->setFrame({{0, bar.origin.y - cPageControlHeight}, {bounds.size.width, cPageControlHeight}});
}

void VLNRootViewController::viewDidLoad() {
    VLNViewController::viewDidLoad();
    pPageControl->setHidden(true);
    if (auto delegate = pAppDelegate()) delegate->useCurrentSettingsColorTheme();
    tryToInitialize();
    // Whoever follows the traits (the share menu, the settings) reads them once the screen exists.
    ns::NotificationCenter::defaultCenter().postNotificationName_object(VLNTraitsCollectionDidChangeNotification, ns::Id(self()));
}

// Controllers in the cache are not on screen, but createViewControllerWithDocument_andPage hands
// them out again without rebuilding them; skipped here, they would return with the old margins. A
// controller that is both shown and cached is simply updated twice.
void VLNRootViewController::applyPageMargins() {
    for (const auto& controller : pPageViewController ? pPageViewController->viewControllers() : std::vector<ui::ViewControllerPtr>{})
        if (auto text = std::dynamic_pointer_cast<VLNTextDocumentViewController>(controller)) text->updateTextMarginWithUserSettings();
    for (const auto& cached : pPageViewControllerCache)
        if (auto text = std::dynamic_pointer_cast<VLNTextDocumentViewController>(cached)) text->updateTextMarginWithUserSettings();
}

void VLNRootViewController::viewWillTransitionToSize(const ui::Size& size) {
    // The toolbar is laid out for the new width before the transition ends.
    std::weak_ptr<VLNRootViewController> weak = self();
    // The step after the transition is timed by a delay as long as the transition itself. It is
    // scheduled first, while the steps below run at once with the new size.
    ns::RunLoop::main().performAfterDelay(self(), u"didTransitionToSize:", ns::Id(), ui::cTransitionDuration, [weak, size] {
        if (auto root = weak.lock()) root->didTransitionToSize(size);
    });
    willTransitionToSize(size);
    VLNViewController::viewWillTransitionToSize(size);
    applyPageMargins();
}

void VLNRootViewController::traitCollectionDidChange(const ui::TraitCollection& previous) {
    VLNViewController::traitCollectionDidChange(previous);
    // The theme is applied again only when light and dark have switched. The margins below are
    // refreshed in both cases, since other traits may have changed.
    if (traitCollection().userInterfaceStyle != previous.userInterfaceStyle) {
        ns::Log("### TRAITCOLLECTION.USERINTERFACESTYLE DID CHANGED");
        if (auto delegate = pAppDelegate()) delegate->useCurrentSettingsColorTheme();
    } else {
        ns::Log("### TRAITCOLLECTION.USERINTERFACESTYLE DID NOT CHANGED");
    }
    applyPageMargins();
    postTraitCollectionDidChange(previous);
}

void VLNRootViewController::didReceiveMemoryWarning() {
    // Dropped controllers are not lost for good: the next request for their document finds no
    // cached one and builds a new one. The controller on screen is still held by the pager.
    clearPageViewControllerCache();
    VLNViewController::didReceiveMemoryWarning();
}

void VLNRootViewController::tryToInitializeCalledFromAlert(bool fromAlert) {
    (void)fromAlert;
    // Without a context there is no store to read pages from, so nothing is initialized. Closing
    // the alert runs this method again, and the alert keeps returning until a context exists.
    if (!pManagedObjectContext()) {
        auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
            ns::LocalizedString(u"VLN_CD_InitError_Title"), ns::LocalizedString(u"VLN_CD_InitError_Message"),
            ns::LocalizedString(u"VLN_CD_TryAgain_Button"));
        std::weak_ptr<VLNRootViewController> weak = self();
        alert->showWithCompletion([weak](ns::Object&, ns::Integer) {
            if (auto root = weak.lock()) root->tryToInitializeCalledFromAlert(true);
        });
        return;
    }
    // The flag keeps a second call from registering the observers and building the first page
    // again.
    if (!pIsInitialized) initialize();
}

// The order matters. The application record with its current page has to exist before the pager is
// set up, and the start page setting has to be known before the first controller is chosen,
// because createViewControllerWithDocument_andPage passes it to kindForPage.
void VLNRootViewController::initialize() {
    initializeApplicationIfNeeded();
    checkStartPageEnabled();
    if (canRestoreClosedStartPage()) restoreClosedStartPage();
    handleRunningPindleOnIPad();
    std::weak_ptr<VLNRootViewController> weak = self();
    // The provider is stored beyond this call, so it holds the root weakly; once the root is gone
    // it answers that there is no start page.
    VLNPage::setStartPageEnabledProvider([weak] {
        auto root = weak.lock();
        return root && root->pStartPageEnabled;
    });
    // The first page shown must get a newly built controller, not one cached before this point.
    pPageViewControllerCache.clear();
    initializePageViewController();
    VLNLockScreenController::getInstance()->setMainViewContoller(self());
    VLNRecommendationController::getInstance()->setMainViewContoller(self());
    // Without this, documents in a renamed folder would keep pointing at the old path;
    // handleFolderRenamed rewrites them.
    pRenameObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        DXDidRenameFolderNotification, ns::Id(), [weak](const ns::Notification& notification) {
            auto root = weak.lock();
            if (!root) return;
            root->handleFolderRenamed(notification.userInfo().objectForKey(DXDidRenameFolderNotificationKeyOldFolder).objectAs<DXFolder>(),
                                      notification.userInfo().objectForKey(DXDidRenameFolderNotificationKeyNewFolder).objectAs<DXFolder>());
        });
    registerToNotificationCenter();
    registerSaveFailureObserver();
    registerWebBrowserObserver();
    removeICloudDriveItemsFromRecent();
    cleanUpTempFolderWithPage(nullptr);
    VLNCrashBackup::adoptRecordedPath();
    if (lastSessionDidCrash()) handleLastSessionCrash();
    addDropInteraction();
    // Set last, so that a run broken off by an exception does not count as done.
    pIsInitialized = true;
}

// Afterwards one application record exists and has a current page, which
// initializePageViewController relies on. An empty store gets an ordinary page at index 0 with an
// empty document; a record that lost its current page gets the first stored page, or a blank one
// at -1 if there is none.
void VLNRootViewController::initializeApplicationIfNeeded() {
    auto context = pManagedObjectContext();
    auto application = VLNApplication::fetchFromManagedObjectContext(context);
    if (!application) {
        auto document = createDocument();
        auto page = VLNPage::insertIntoManagedObjectContext(context);
        page->setPIndex(0);
        page->setPDocument(document);
        application = VLNApplication::insertIntoManagedObjectContext(context);
        application->setPCurrentPage(page);
        return;
    }
    // The usual case on a later start: nothing is created or changed.
    if (application->pCurrentPage()) return;
    ns::Log("Warning: VLNApplication exists but the pCurrentPage property is nil - will try to reslove from this situation by fetching an existing page.");
    auto page = VLNPage::fetchFirstPageFromManagedObjectContext(context);
    if (!page) {
        page = createInvisibleBlankPage();
        page->setPDocument(createDocument());
    }
    application->setPCurrentPage(page);
}

void VLNRootViewController::initializePageViewController() {
    auto context = pManagedObjectContext();
    // The loop runs over a fetched list, so deleting a page inside it does not disturb the
    // iteration.
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{})) {
        // This check reads without loading the document and drops nearly all other pages early;
        // only what passes is loaded and checked again through the real accessors.
        if (!isCleanICloudDrivePage(*page)) continue;
        auto document = page->pDocument();
        auto remote = document ? document->pRemoteDocument() : nullptr;
        auto file = remote ? remote->pRemoteFile() : nullptr;
        // Files picked through the iCloud Drive picker are not reopened unless they hold unsaved changes.
        if (file && file->pStorageType() == DXStorageTypeICloudDrive && !remote->pDirty()) {
            // Read before the deletion, after which the page can no longer be asked whether it was
            // the current one.
            const bool wasCurrent = page->pApplication() != nullptr;
            // Closed as the user closes a page: the document stays as a closed
            // document, so opening the file again restores its selection and scroll position.
            deletePageEntity_andKeepDocumentIfPossible(page, true);
            if (wasCurrent) {
                // If the closed page was the only one, a blank page at index -1 takes its place,
                // so that a current page exists when it is shown below.
                auto replacement = VLNPage::fetchFirstPageFromManagedObjectContext(context);
                if (!replacement) {
                    replacement = createInvisibleBlankPage();
                    replacement->setPDocument(createDocument());
                }
                // The record is used without a null check: initializeApplicationIfNeeded must have
                // run before.
                VLNApplication::fetchFromManagedObjectContext(context)->setPCurrentPage(replacement);
            }
        }
    }
    // Both are set before the first page is shown, so the pager can already ask for its
    // neighbours.
    pPageViewController->setDataSource(self());
    pPageViewController->setDelegate(self());
    auto page = currentPage();
    if (page) showPage(page, page->pDocument(), ui::PageDirection::Forward, false, nullptr);
}

// ---- page model

VLNDocumentPtr VLNRootViewController::createDocument() { return VLNDocument::insertIntoManagedObjectContext(pManagedObjectContext()); }

// The source name is what the save dialog's name is taken from in sourceNameAndExtension, so a new
// page is offered for saving under the same name it shows.
VLNDocumentPtr VLNRootViewController::createUntitledDocument() {
    auto document = createDocument();
    const ns::String name = uniqueUntitledDocumentName();
    document->setPName(name);
    document->setPSourceFileName(name);
    return document;
}

// The current page is read from the stored application record, not from the pager. showPage writes
// the record first, so during a page change this is already the new page while the old one may
// still be on screen.
VLNPagePtr VLNRootViewController::currentPage() const {
    auto context = const_cast<VLNRootViewController*>(this)->pManagedObjectContext();
    auto application = VLNApplication::fetchFromManagedObjectContext(context);
    return application ? application->pCurrentPage() : nullptr;
}

// A blank page standing in for "nothing open" is reused instead of being left behind next to the
// new one.
VLNPagePtr VLNRootViewController::createNewPage() {
    auto current = currentPage();
    if (current && current->pIsEmptyPage()) return transformCurrentBlankPageIntoNewEmptyPage();
    return createNewEmptyPage();
}

// The new page goes right after the current one. With pages 0, 1, 2 and 1 current, page 2 becomes
// 3 and the new page gets 2. With no current page, or a blank one at -1, all others move up and
// the new page gets 0. The shift comes before the insert, so the new page is not shifted itself.
VLNPagePtr VLNRootViewController::createNewEmptyPage() {
    auto current = currentPage();
    const ns::Integer index = current ? current->pIndex().value_or(0) : -1;
    incrementIndexForAllPagesFollowingCurrentPage();
    auto page = VLNPage::insertIntoManagedObjectContext(pManagedObjectContext());
    page->setPIndex(index + 1);
    return page;
}

// There must be a current page: both createNewPage and createNewPageAtTheEndWithDocument check for
// a blank one before calling. Moving it from -1 to 0 turns it into an ordinary page.
VLNPagePtr VLNRootViewController::transformCurrentBlankPageIntoNewEmptyPage() {
    auto page = currentPage();
    page->setPIndex(0);
    return page;
}

// Index -1 keeps the page out of the numbering that starts at 0. It comes without a document,
// which the caller has to add or leave to showPage.
VLNPagePtr VLNRootViewController::createInvisibleBlankPage() {
    auto page = VLNPage::insertIntoManagedObjectContext(pManagedObjectContext());
    page->setPIndex(-1);
    return page;
}

VLNPagePtr VLNRootViewController::createNewPageAtTheEndWithDocument(const VLNDocumentPtr& document) {
    auto current = currentPage();
    if (current && current->pIsEmptyPage()) {
        auto page = transformCurrentBlankPageIntoNewEmptyPage();
        page->setPDocument(document);
        // The reused blank page is the current one, so the pager has to swap its controller now;
        // in the other case below, the page is added behind the last one and the screen stays as
        // it is.
        updatePageViewControllerWithViewController(createViewControllerWithDocument_andPage(document, page), ui::PageDirection::Reverse,
                                                   false, nullptr);
        return page;
    }
    auto context = pManagedObjectContext();
    auto page = VLNPage::insertAfterPage_intoManagedObjectContext(VLNPage::fetchLastPageFromManagedObjectContext(context), context);
    page->setPDocument(document);
    return page;
}

void VLNRootViewController::incrementIndexForAllPagesFollowingCurrentPage() {
    auto current = currentPage();
    const ns::Integer index = current ? current->pIndex().value_or(0) : -1;
    // Only indices strictly greater move, so the current page keeps its own.
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{}))
        if (page->pIndex().value_or(0) > index) page->setPIndex(page->pIndex().value_or(0) + 1);
}

// This leaves index 0 free for a page to be put in front. A blank page is not spared: its -1
// becomes 0.
void VLNRootViewController::incrementIndexForAllPages() {
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{}))
        page->setPIndex(page->pIndex().value_or(0) + 1);
}

// Closes the gaps a deletion leaves: indices 0, 2, 3 become 0, 1, 2 in the order of the fetch.
// Blank pages and pages already marked deleted take no number.
void VLNRootViewController::updatePageIndicesAfterPageWasDeleted() {
    ns::Integer next = 0;
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        if (page->isDeleted() || page->pIsEmptyPage()) continue;
        // Pages that already have the right number are not written, so they do not become changed
        // records. A page without an index differs from every number and gets one.
        if (page->pIndex() != next) page->setPIndex(next);
        ++next;
    }
}

bool VLNRootViewController::isNoPageOpenIgnoreStartPage() {
    auto pages = VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{});
    auto current = currentPage();
    ns::Integer count = static_cast<ns::Integer>(pages.size());
    // The start page or a blank current page is not an open document and is taken off once. A
    // start page alone gives 1 - 1 = 0, nothing open; a start page and one document give 1.
    if (pStartPageEnabled || (current && current->pIsEmptyPage())) --count;
    return count <= 0;
}

// ---- showing pages

void VLNRootViewController::showPage(const VLNPagePtr& page, const VLNDocumentPtr& document, ui::PageDirection direction, bool animated,
                                     PageCompletion completion) {
    auto application = VLNApplication::fetchFromManagedObjectContext(pManagedObjectContext());
    // The model is changed before the pager, so that updateButtons and the save in the pager's
    // completion already work with the new page.
    if (application) application->setPCurrentPage(page);
    page->setPDocument(document);
    updatePageViewControllerWithViewController(createViewControllerWithDocument_andPage(document, page), direction, animated,
                                               std::move(completion));
}

void VLNRootViewController::showNewPageWithDocument(const VLNDocumentPtr& document, PageCompletion completion) {
    showPage(createNewPage(), document, ui::PageDirection::Forward, true, std::move(completion));
}

void VLNRootViewController::showBlankPageWithDirection(ui::PageDirection direction, bool animated) {
    auto page = createInvisibleBlankPage();
    showPage(page, createDocument(), direction, animated, nullptr);
}

// The completion is called twice: with false before the pager changes and with true after. If an
// animated change throws, the retry begins from the top, so the false call can come a second time
// and a caller must be able to bear that.
void VLNRootViewController::updatePageViewControllerWithViewController(const VLNDocumentViewControllerPtr& controller,
                                                                       ui::PageDirection direction, bool animated, PageCompletion completion) {
    // Taken before the change, because the finishing call below has to name the controllers that
    // were left.
    auto previous = pPageViewController->viewControllers();
    if (completion) completion(controller, false);
    // A page view controller tells its delegate only about swipes by the user, not about pages set
    // in code. The root therefore makes this call itself, and the matching one for the finish in
    // the completion below.
    pageViewController_willTransitionToViewControllers(*pPageViewController, {controller});
    view()->setUserInteractionEnabled(false);
    auto& loop = ns::RunLoop::main();
    std::weak_ptr<VLNRootViewController> weak = self();
    // A timer left from an earlier change would give touches back in the middle of this one. With
    // changes at 0 s and 1.5 s, the timer fires at 3.5 s, not at 2 s.
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(self(), u"enableUserInteraction", ns::Id());
    loop.performAfterDelay(self(), u"enableUserInteraction", ns::Id(), cUserInteractionSafetyNet, [weak] {
        if (auto root = weak.lock()) root->enableUserInteraction();
    });
    try {
        pPageViewController->setViewControllers_direction_animated_completion(
            {controller}, direction, animated, [weak, controller, previous, completion](bool) {
                auto root = weak.lock();
                // If the root is gone by now, the second call of the completion is left out along
                // with everything else.
                if (!root) return;
                root->updatePageControl();
                root->updateButtons();
                // The new current page is written to the store here, after the pager has taken it.
                root->saveContext();
                // The member is emptied as the progress is taken out, so a following page change
                // does not dismiss the same one again.
                if (auto progress = std::exchange(root->pProgressOnUpdatePageViewController, nullptr)) progress->dismissAnimated(true);
                root->pageViewController_didFinishAnimating_previousViewControllers_transitionCompleted(*root->pPageViewController, true,
                                                                                                       previous, true);
                if (completion) completion(controller, true);
            });
    } catch (const std::exception& e) {
        ns::Log("Exception while updating the UIPageViewController: %s", e.what());
        // Only an animated change is tried again, and then without animation, so a second failure
        // cannot start an endless series. The retry is dispatched to run after this failed call
        // has returned; touches come back through the timer set above.
        if (animated)
            ns::dispatchMain([weak, controller, direction, completion] {
                if (auto root = weak.lock()) root->updatePageViewControllerWithViewController(controller, direction, false, completion);
            });
    }
}

// Setting the same controller again makes the pager forget the neighbours it holds and ask its
// data source anew, for instance after pages were added or removed.
void VLNRootViewController::reloadPageViewController() {
    auto shown = pCurrentDocumentViewController();
    if (shown) updatePageViewControllerWithViewController(shown, ui::PageDirection::Forward, false, nullptr);
}

void VLNRootViewController::enableUserInteraction() {
    // The timer may fire while no view is loaded, and asking for view() would load one.
    if (isViewLoaded()) view()->setUserInteractionEnabled(true);
}

VLNDocumentViewControllerPtr VLNRootViewController::createViewControllerWithDocument_andPage(const VLNDocumentPtr& document,
                                                                                             const VLNPagePtr& page) {
    // A cached controller is reused with its state; only a document without one goes through the
    // choice of kind below.
    VLNDocumentViewControllerPtr controller = cachedDocumentViewControllerForDocument(document);
    if (!controller) {
        auto documentPage = document ? document->pPage() : nullptr;
        // The index of the document's own page wins over that of the page passed in. Together with
        // the start page setting and the content type it decides the kind, so the index has to be
        // right before this is called.
        const ns::Integer index = documentPage ? documentPage->pIndex().value_or(0) : page->pIndex().value_or(0);
        auto converter = document ? document->pTextConverter() : nullptr;
        const auto kind = VLNPageControllerFactory::kindForPage(index, pStartPageEnabled,
                                                                converter ? converter->pContentType() : VLNContentTypeNone);
        if (kind == VLNPageControllerFactory::Kind::Empty) {
            controller = VLNPageControllerFactory::createEmptyPageViewController();
        } else if (kind == VLNPageControllerFactory::Kind::Start) {
            controller = VLNPageControllerFactory::createStartPageViewController();
        } else {
            if (kind == VLNPageControllerFactory::Kind::Text) {
                controller = VLNPageControllerFactory::createTextDocumentViewController();
                if (auto text = std::dynamic_pointer_cast<VLNTextDocumentViewController>(controller)) {
                    // The root holds the controller through the pager and its cache. A strong
                    // reference back from the callbacks would keep both alive for good.
                    std::weak_ptr<VLNRootViewController> weak = self();
                    text->pDidBeginEditingCallback = [weak](VLNTextDocumentViewController& editing) {
                        if (auto root = weak.lock()) root->handleDocumentViewControllerDidBeginEditingCallback(editing);
                    };
                    text->pDidFinishEditingCallback = [weak](VLNTextDocumentViewController& editing) {
                        if (auto root = weak.lock()) root->handleDocumentViewControllerDidFinishEditingCallback(editing);
                    };
                }
            } else {
                controller = VLNPageControllerFactory::createWebKitDocumentViewController();
            }
        }
    }
    // These are set on cached controllers too, since a cached one may now belong to another page
    // than when it was built.
    controller->pDocument = document;
    controller->pPage = page;
    controller->pRootViewController = shared_from_this();
    controller->pManagedObjectContext = pManagedObjectContext();
    return controller;
}

// This is the page on screen, whereas currentPage is the stored one; the two can differ during a
// change. Null before loadView and while the pager is empty.
VLNDocumentViewControllerPtr VLNRootViewController::pCurrentDocumentViewController() const {
    if (!pPageViewController) return nullptr;
    auto shown = pPageViewController->viewControllers();
    return shown.empty() ? nullptr : std::dynamic_pointer_cast<VLNDocumentViewController>(shown.front());
}

// Null when the page shown is not a text page, which is how updateButtons decides on the Edit
// button.
std::shared_ptr<VLNTextDocumentViewController> VLNRootViewController::pCurrentTextDocumentViewController() const {
    return std::dynamic_pointer_cast<VLNTextDocumentViewController>(pCurrentDocumentViewController());
}

void VLNRootViewController::handleDocumentViewControllerDidBeginEditingCallback(VLNTextDocumentViewController& page) {
    (void)page;
    // Stays set until handleDocumentViewControllerDidFinishEditingCallback clears it; meanwhile
    // onOpenButtonTap refuses to open files.
    pIsEditing = true;
    // The keyboard comes up over the page: a menu or panel of the root would stand in its way.
    if (pPopoverController) dismissCurrentPopoverAnimated_withCompletion(true, nullptr);
}

void VLNRootViewController::equalizeModificationDateOfFile_forRemoteDocument(const DXFilePtr& file,
                                                                             const std::shared_ptr<VLNRemoteDocument>& remote) {
    std::weak_ptr<VLNRootViewController> weak = self();
    // The storage is not opened for this: a closed one leaves the record as it is.
    file->loadInfoAndOpenStorageIfNeeded_withCompletion(false, [weak, file, remote](const DXFilePtr& loaded, const ns::ErrorPtr&) {
        auto root = weak.lock();
        // The answer comes later, when the document may already be deleted. A failed load or a
        // file without a date changes nothing.
        if (!root || !loaded || !loaded->pModificationDate() || remote->isDeleted()) return;
        ns::Log("Equalizing file. Remote: %@ Local: %@", loaded->pModificationDate()->description(),
                file->pModificationDate() ? file->pModificationDate()->description() : ns::String(u"(null)"));
        // The stored date is what the next save compares with: the moved file's own keeps it from seeing a change.
        file->setPModificationDate(loaded->pModificationDate());
        // The date was changed in the file object itself; setting the file again hands the change
        // to the record, so that the save below includes it.
        remote->setPRemoteFile(file);
        root->saveContext();
    });
}

void VLNRootViewController::handleFolderRenamed(const std::shared_ptr<DXFolder>& oldFolder, const std::shared_ptr<DXFolder>& newFolder) {
    // Without both paths the new ones cannot be built, so the records stay as they are.
    if (!oldFolder || !newFolder || !oldFolder->pPath() || !newFolder->pPath()) return;
    const ns::String oldPath = *oldFolder->pPath();
    // The slash keeps out folders whose names merely begin alike: renaming "/Notes" touches
    // "/Notes/a.txt" but not "/Notes2/a.txt".
    const ns::String prefix = oldPath.stringByAppendingString(u"/");
    bool changed = false;
    for (const auto& page : VLNPage::fetchAllFromManagedObjectContext(pManagedObjectContext()).value_or(std::vector<VLNPagePtr>{})) {
        auto document = page->pDocument();
        auto remote = document ? document->pRemoteDocument() : nullptr;
        auto file = remote ? remote->pRemoteFile() : nullptr;
        // The storage is compared as well, since two storages can hold the same path.
        if (!file || !file->pPath() || file->pStorageType() != oldFolder->pStorageType() || !file->pPath()->hasPrefix(prefix)) continue;
        file->setPParent(newFolder);
        // The cut is made at the length of the old path without its slash, so the slash stays with
        // the rest: for "/Work" renamed to "/Jobs", "/Work/2023/a.txt" loses 5 characters and
        // becomes "/Jobs/2023/a.txt".
        file->setPPath(newFolder->pPath()->stringByAppendingString(file->pPath()->substringFromIndex(oldPath.length())));
        // The readable path is rebuilt the same way, but only if the file and both folders have
        // one; otherwise it keeps its old value.
        if (file->pHumanRedablePath() && oldFolder->pHumanRedablePath() && newFolder->pHumanRedablePath())
            file->setPHumanRedablePath(newFolder->pHumanRedablePath()->stringByAppendingString(
                file->pHumanRedablePath()->substringFromIndex(oldFolder->pHumanRedablePath()->length())));
        remote->setPRemoteFile(file);
        // The end of editing checks and uploads only documents marked dirty, so this one takes
        // part the next time.
        remote->setPDirty(true);
        ns::Log("*** Related file moved to: %@ (Remote status: %@)", file->pHumanRedablePath().value_or(ns::String()),
                stringFromRemoteDocumentStatus(remote->pRemoteStatus()));
        // This asks the storage and saves on its own when the answer arrives. The save after the
        // loop does not wait for it and stores the new paths right away.
        equalizeModificationDateOfFile_forRemoteDocument(file, remote);
        changed = true;
    }
    // If no open page has a file in the renamed folder, there is nothing to save or redraw.
    if (!changed) return;
    saveContext();
    if (auto shown = pCurrentDocumentViewController()) shown->updatePathLabel();
}
