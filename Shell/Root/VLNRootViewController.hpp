// The app's one main screen: the user's pages, one at a time, in a page view
// controller, with the page dots below. The page model lives in the document
// store (VLNApplication's current page, VLNPage indices 0..n-1, the invisible
// blank page -1); each page on screen is the page controller its document
// asks for (VLNPageControllerFactory). This file holds the frame, the page
// model and the one update path (VLNRootViewController.cpp), navigation and
// the state watchdog (+Navigation.cpp), the cache of page controllers
// (+Cache.cpp) and the opening of documents (+Opening.cpp); writing storage
// documents back (+Saving.cpp), following files the storage library changed
// (+RemoteChanges.cpp) and Save As through the save panel (+SaveAs.cpp);
// closing pages (+Closing.cpp) and the crash backup (+Crash.cpp).
//
// Example (the app's start, as the delegate's window shows it):
//   auto root = std::make_shared<VLNRootViewController>();
//   window->setRootViewController(root);     // viewDidLoad: tryToInitialize
//   root->handleOpenFile(file, bytes, DXOpenFileModeEditOriginalFile, DXOpenFileContextNone);
#pragma once

#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNDocumentViewController.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/UI/AccessibilityScroll.hpp"
#include "Platform/UI/DropInteraction.hpp"
#include "Platform/UI/PageViewController.hpp"
#include "Shell/Themes/VLNViewController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VLNTextDocumentViewController;
class VLNRemoteDocument;
class NYXAlertView;
class DXFolder;
class NYXNotificationObserver;
class VLNOpenPanel;
class VLNSavePanel;
class VLNSettingsController;
class VLNWebBrowserViewController;
namespace ui {
class BarButtonItem;
class KeyCommand;
class PopoverController;
class Toolbar;
}  // namespace ui
namespace wk {
class SafariViewControllerDelegate;
}

// How the open panel asks to open a file.
enum VLNOpenFileMode : ns::Integer {
    VLNOpenFileModeNone = 0,
    VLNOpenFileModeUnknown = 1,  // picked through the iCloud Drive picker: ask
    VLNOpenFileModeEditOriginalFile = 2,
    VLNOpenFileModeCopy = 3,
    VLNOpenFileModePreview = 4,
    VLNOpenFileModeImport = 5,
};

class VLNRootViewController : public VLNViewController,
                              public ui::PageViewControllerDataSource,
                              public ui::PageViewControllerDelegate,
                              public ui::AccessibilityScrolling,
                              public ui::DropInteractionDelegate {
public:
    using PageCompletion = ns::Block<void(const VLNDocumentViewControllerPtr& controller, bool finished)>;

    VLNRootViewController() = default;
    ~VLNRootViewController() override;
    ns::String className() const override { return u"VLNRootViewController"; }
    // The application delegate's root.
    static std::shared_ptr<VLNRootViewController> sharedController();

    // ---- parts of the screen
    ui::PageViewControllerPtr pPageViewController;
    std::shared_ptr<ui::PageControl> pPageControl;

    // ---- state
    bool pStartPageEnabled = false;
    bool pIsEditing = false;
    bool pIsInitialized = false;
    bool pPageViewControllerEnabled = true;
    std::optional<ns::Date> pPageControlButtonsLastUsageDate;
    std::vector<VLNDocumentViewControllerPtr> pPageViewControllerCache;
    std::shared_ptr<ns::Timer> pInvalidStateDetectingTimer;
    unsigned pInvalidStateDetectingTimerRunCount = 0;

    // ---- life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillTransitionToSize(const ui::Size& size) override;
    void traitCollectionDidChange(const ui::TraitCollection& previous) override;
    void didReceiveMemoryWarning() override;
    void tryToInitialize() { tryToInitializeCalledFromAlert(false); }
    void tryToInitializeCalledFromAlert(bool fromAlert);
    void initialize();
    void initializeApplicationIfNeeded();
    void initializePageViewController();

    // ---- page model
    VLNDocumentPtr createDocument();
    VLNDocumentPtr createUntitledDocument();
    VLNPagePtr currentPage() const;
    VLNPagePtr createNewPage();
    VLNPagePtr createNewEmptyPage();
    VLNPagePtr transformCurrentBlankPageIntoNewEmptyPage();
    VLNPagePtr createInvisibleBlankPage();
    VLNPagePtr createNewPageAtTheEndWithDocument(const VLNDocumentPtr& document);
    void incrementIndexForAllPagesFollowingCurrentPage();
    void incrementIndexForAllPages();
    void updatePageIndicesAfterPageWasDeleted();

    // ---- showing pages: everything reaches the pager through updatePageViewController
    void showPage(const VLNPagePtr& page, const VLNDocumentPtr& document, ui::PageDirection direction, bool animated,
                  PageCompletion completion);
    void showNewPageWithDocument(const VLNDocumentPtr& document, PageCompletion completion);
    void showBlankPageWithDirection(ui::PageDirection direction, bool animated);
    void updatePageViewControllerWithViewController(const VLNDocumentViewControllerPtr& controller, ui::PageDirection direction,
                                                    bool animated, PageCompletion completion);
    void reloadPageViewController();
    void enableUserInteraction();
    VLNDocumentViewControllerPtr createViewControllerWithDocument_andPage(const VLNDocumentPtr& document, const VLNPagePtr& page);
    VLNDocumentViewControllerPtr pCurrentDocumentViewController() const;
    std::shared_ptr<VLNTextDocumentViewController> pCurrentTextDocumentViewController() const;
    bool isCurrentTextDocument() const { return pCurrentTextDocumentViewController() != nullptr; }
    bool isNoPageOpenIgnoreStartPage();
    void handleDocumentViewControllerDidBeginEditingCallback(VLNTextDocumentViewController& page);
    void handleDocumentViewControllerDidFinishEditingCallback(VLNTextDocumentViewController& page);
    // A folder was renamed: open files below it point into the new folder.
    void handleFolderRenamed(const std::shared_ptr<DXFolder>& oldFolder, const std::shared_ptr<DXFolder>& newFolder);
    // Asks the moved file's storage (without opening it) for the file's
    // information and keeps its modification date in the document's record.
    void equalizeModificationDateOfFile_forRemoteDocument(const DXFilePtr& file, const std::shared_ptr<VLNRemoteDocument>& remote);

    // ---- navigation and the state watchdog (+Navigation.cpp)
    ui::ViewControllerPtr pageViewController_viewControllerBeforeViewController(ui::PageViewController& pager,
                                                                                const ui::ViewControllerPtr& controller) override;
    ui::ViewControllerPtr pageViewController_viewControllerAfterViewController(ui::PageViewController& pager,
                                                                               const ui::ViewControllerPtr& controller) override;
    void pageViewController_willTransitionToViewControllers(ui::PageViewController& pager,
                                                            const std::vector<ui::ViewControllerPtr>& pending) override;
    void pageViewController_didFinishAnimating_previousViewControllers_transitionCompleted(
        ui::PageViewController& pager, bool finished, const std::vector<ui::ViewControllerPtr>& previous, bool completed) override;
    void updatePageControl();
    void manuallyScrollToPage(const VLNPagePtr& page, bool animated = true);
    void manuallyScrollToPageWithIndex(ns::Integer index, ui::PageDirection direction, bool animated);
    // The neighbour by index; the caller makes sure it exists.
    void manuallyScrollToNextPageAnimated(bool animated);
    void manuallyScrollToPreviousPageAnimated(bool animated);
    // The page control's action: the page of its (new) current dot.
    void onPageControlValueChanged(const ns::ObjectPtr& sender);
    // VoiceOver's three-finger scroll: right shows the previous page, left
    // the next; NO while editing, at the first or last page, or any other way.
    bool accessibilityScroll(ui::AccessibilityScrollDirection direction) override;
    void showPageFromCurrent(ns::Integer offset);
    void enablePageViewController();
    void disablePageViewController();
    void updatePageViewControllerScrollViewBehavior();
    void scheduleInvalidStateDetectingTimerAfterDelay(double delay);
    void scheduleInvalidStateDetectingTimer();
    void unscheduleInvalidStateDetectingTimer();
    void validatePageViewControllerState();

    // ---- drops over the pages (+Drop.cpp)
    // The root's view carries a drop interaction (added by initialize) that
    // considers every drop session and never takes one: while a drag hovers
    // over the pages they do not turn; the text view underneath takes the drop.
    void addDropInteraction();
    bool dropInteraction_canHandleSession(ui::DropInteraction&, ui::DropSession&) override;
    void dropInteraction_sessionDidEnter(ui::DropInteraction&, ui::DropSession&) override;
    ui::DropProposal dropInteraction_sessionDidUpdate(ui::DropInteraction&, ui::DropSession&) override;
    void dropInteraction_sessionDidExit(ui::DropInteraction&, ui::DropSession&) override;
    void dropInteraction_sessionDidEnd(ui::DropInteraction&, ui::DropSession&) override;

    // ---- cache of page controllers (+Cache.cpp)
    void cacheDocumentViewController(const VLNDocumentViewControllerPtr& controller);
    VLNDocumentViewControllerPtr cachedDocumentViewControllerForDocument(const VLNDocumentPtr& document);
    VLNDocumentViewControllerPtr cachedDocumentViewControllerForPage(const VLNPagePtr& page);
    void clearPageViewControllerCacheForPage(const VLNPagePtr& page);
    void clearPageViewControllerCacheForDocument(const VLNDocumentPtr& document);
    void clearPageViewControllerCache() { pPageViewControllerCache.clear(); }
    void validateCachedDocumentViewControllers();

    // ---- opening documents (+Opening.cpp)
    // The open panel's result: no file (cancelled), a file without contents
    // (already open: slide to its page) or a file with its bytes.
    void handleOpenFile(const DXFilePtr& file, const std::optional<ns::Data>& contents, ns::Integer mode, ns::Integer openContext);
    // The page showing the file (same storage and the same normalised path), if any.
    VLNPagePtr pageShowingFile(const DXFilePtr& file);
    void openDocumentWithMode(const DXFilePtr& file, const ns::Data& contents, ns::Integer mode);
    void createRemoteDocumentWithFile_forDocument(const DXFilePtr& file, const VLNDocumentPtr& document);
    void tryRestoringAttributesForDocument(const VLNDocumentPtr& document);
    void openNewPageWithDocument(const VLNDocumentPtr& document, ns::Integer mode, PageCompletion completion = nullptr);
    void openNewPageWithDocumentFinalize(const VLNDocumentPtr& document, PageCompletion completion);
    void handleImportSuccessfulForDocument(const VLNDocumentPtr& document);
    // An imported document stands alone: unbound from the file it came from
    // (a save never writes its text over a Word or HTML file), named as the
    // next untitled document of the store, its backup copy written again.
    static void detachImportedDocument(const VLNDocumentPtr& document, const cd::ContextPtr& context, bool startPageEnabled);
    void openNewPageWithTextContent(const std::optional<ns::String>& text, PageCompletion completion = nullptr);
    void showCouldNotOpenFileAlert();
    // A note of the note service shown as a preview: its markup becomes an
    // HTML page with its pictures (the facade's conversion), then the page.
    void convertEvernoteDocumentToHTMLDocument(const VLNDocumentPtr& document);
    ns::String uniqueUntitledDocumentName();
    // The next "Untitled N" among the local documents on the store's pages.
    static ns::String uniqueUntitledDocumentNameInContext(const cd::ContextPtr& context, bool startPageEnabled);
    static bool canEditFileWithExtension(const ns::String& extension);
    static bool canImportFileWithExtension(const ns::String& extension);
    static bool canEditFile(const DXFile& file);
    static bool canImportFile(const DXFile& file);
    // A file handed over by another app (+HandedOverFiles.cpp): YES once the
    // file in Documents/Inbox was copied into Documents and its page is on the way.
    bool openURL_fromApp_withAnnotation(const ns::URLPtr& url, const ns::String& sourceApplication, const ns::Id& annotation);

    // ---- the open panel (+OpenPanel.cpp)
    // Present the storage library's open panel (VLNOpenPanel's registered
    // maker) on its storage list, favourites or recent files; a chosen file
    // opens on a new page through handleOpenFile. Without a maker nothing is shown.
    void showOpenFileViewController();
    void showFavouritesViewController();
    void showRecentItemsViewController();
    void showOpenFileViewControllerWithInitialViewControllerType(ns::Integer type);
    void handleOpenFileViewController_didOpenFile_withContents_attributes(VLNOpenPanel& panel, const DXFilePtr& file,
                                                                          const std::optional<ns::Data>& contents, ns::Integer mode,
                                                                          ns::Integer openContext);
    // Takes the open panel off the screen first when one is up, then runs `then`
    // (at once when none is up).
    void dismissOpenPanelThen(std::function<void()> then);
    // The panel on screen, kept until its dismissal.
    std::shared_ptr<VLNOpenPanel> pOpenPanel;

    // ---- saving and uploading storage documents (+Saving.cpp)
    // Finishing editing (handleDocumentViewControllerDidFinishEditingCallback)
    // checks a dirty document's file and uploads, hands a changed file to the
    // text page or tells of a deleted one; nothing is shown for a page that
    // is no longer current when the check ends.
    // The deleted-file alert (0.5 s later): Close, Save As or Cancel; text pages only.
    void handleDeletedDocumentWithDocumentViewController(VLNDocumentViewController& page);
    // Save As of the page's document under its source name and extension;
    // the page's path label follows on success.
    void saveDocumentWithDocumentViewController(VLNDocumentViewController& page);
    // Starts again only the uploads that are in flight (not every dirty document).
    void uploadContentsForAllOpenAndDirtyRemoteDocuments();

    // ---- remote file changes and the notifications (+RemoteChanges.cpp)
    std::shared_ptr<NYXNotificationObserver> pNotificationObserver;
    void registerToNotificationCenter();
    void updateOpenDocumentsAfterRemoteFileWasDeleted(const DXFilePtr& file);
    void updateOpenDocumentsAfterRemoteFile_wasMovedTo(const DXFilePtr& oldFile, const DXFilePtr& newFile);
    // Other pages on the file close, unless their text is not uploaded yet:
    // those stay open and are marked modified, so the conflict flow decides.
    void updateOpenDocumentsAfterRemoteFileWasOverwritten(const DXFilePtr& file);
    void removeICloudDriveItemsFromRecent();

    // ---- save as (+SaveAs.cpp)
    // Presents the save panel with the name and extension ("txt" when none)
    // and binds the document to the written file. The completion (main run
    // loop, never inside the call) gets the file, or nil when nothing was saved.
    using SaveCompletion = ns::Block<void(const DXFilePtr& file)>;
    void saveDocument_withName_extension_completion(const VLNDocumentPtr& document, const ns::String& name,
                                                    const std::optional<ns::String>& extension, SaveCompletion completion);
    // The panel on screen, kept until its dismissal.
    std::shared_ptr<VLNSavePanel> pSavePanel;

    // ---- toolbar and buttons (+Toolbar.cpp)
    // The bottom bar's eight buttons, made with the view; their order is the bar's.
    std::shared_ptr<ui::Toolbar> pToolbar;
    std::shared_ptr<ui::BarButtonItem> pAddPageButton, pOpenButton, pShareButton, pClosePageButton, pSettingsButton,
        pEditButton, pLockButton, pOverviewButton;
    // The bar's buttons without spaces, taken at the first layout and kept.
    std::vector<std::shared_ptr<ui::BarButtonItem>> pFullSizeToolbarItems;
    std::optional<ns::Date> pPopoverButtonsLastUsageDate;
    void setupToolbar();
    void onAddPageButtonTap(const ns::ObjectPtr& sender);
    void onOpenButtonTap(const ns::ObjectPtr& sender);
    void onShareButtonTap(const ns::ObjectPtr& sender);
    void onRemovePageButtonTap(const ns::ObjectPtr& sender);
    void onSettingsButtonTap(const ns::ObjectPtr& sender);
    void onEditDocumentButtonTap(const ns::ObjectPtr& sender);
    void onLockButtonTap(const ns::ObjectPtr& sender);
    void showOverviewViewController(const ns::ObjectPtr& sender);
    bool canUserPopoverButton() const;
    void didUsePopoverButton();
    void handleLockButtonTap();
    void updateButtons();
    void disableToolbar(bool disable);
    void configureToolbar();
    ui::Size getActualSize() const;
    void updateToolbarForWidth_animated(double width, bool animated);
    // Closes the current page (the close button and Command-W).
    void closePage(const VLNPagePtr& page);

    // ---- key commands, sizes and traits (+KeyCommands.cpp)
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    static std::shared_ptr<ui::KeyCommand> keyCommandWithInput_modifierFlags_action_discoverabilityTitle(
        const ns::String& input, ns::Integer flags, const ns::String& action, const ns::String& title);
    // Whether the presented controller (or the first child of a presented
    // container) has this class name; NO when nothing is presented.
    bool presentedViewControllerIsKindOfClass(const ns::String& className) const;
    void keyCommandRootExec(const ns::ObjectPtr& command);
    void keyCommandTextViewExec(const ns::ObjectPtr& command);
    void willTransitionToSize(const ui::Size& size);
    void didTransitionToSize(const ui::Size& size);
    void postTraitCollectionDidChange(const std::optional<ui::TraitCollection>& previous);

    // ---- start page, presentations and the Safari view (+Presentations.cpp)
    // The one popover the root owns at a time (tablet interface).
    std::shared_ptr<ui::PopoverController> pPopoverController;
    std::shared_ptr<VLNSettingsController> pSettingsController;
    ui::ViewControllerPtr pOverviewController;
    // A waiting alert to dismiss once the next page update has finished and the store is saved.
    std::shared_ptr<NYXAlertView> pProgressOnUpdatePageViewController;
    ns::URLPtr pSafariURL;
    ns::URLPtr pSafariAlternativeURL;
    bool pSafariIsOpeningKeyboard = false;
    void checkStartPageEnabled();
    // Whether the first page is the start page: it is until the user closes it.
    static bool startPageEnabledInSettings();
    bool canRestoreClosedStartPage() const;
    void restoreClosedStartPage();
    void handleStartPageClosed();
    void handleRunningPindleOnIPad();
    void showRunningPindleOnIPadAlert();
    void incrementNumberOfPindelRunsOnIPad();
    static ns::UInteger numberOfPindleRunsOnIPad();
    using DismissCompletion = ns::Block<void(bool dismissed)>;
    void dismissPresentedViewControllerAndPopoversWithCompletion(DismissCompletion completion);
    // Clears the screen, then runs the operation; while the app lock is up
    // it tries again every 0.5 s, 10 times (nil retries: the first try).
    void dismissPresentedViewControllerAndPerform_retryCount(std::function<void()> operation, std::optional<int> retries);
    void dismissCurrentPopoverAnimated_withCompletion(bool animated, ns::Block<void()> completion);
    void dismissPopoverOrViewController_withCompletion(const ui::ViewControllerPtr& controller, ns::Block<void()> completion);
    static ui::Size popoverPreferredContentSize() { return {420, 700}; }
    static ui::Size popoverPrintPreviewPreferredContentSize() { return {600, 700}; }
    void openShareMenuWithView(ns::UInteger mode);
    void showSettingsScreen();
    void showSafariControllerWithURL_alternativeURL_reopenKeyboard(const ns::URLPtr& url, const ns::URLPtr& alternative,
                                                                 bool reopenKeyboard);
    void showWebBrowserViewControllerWithURL(const ns::URLPtr& url);
    void safariViewController_didCompleteInitialLoad(bool loaded);
    void safariViewControllerDidFinish();
    // DXOpenURLInWebViewNotification: the in-app browser for the main URL with its fallback.
    void showWebBrowserWithURL_fallbackURL_presentingViewController(const ns::URLPtr& main, const ns::URLPtr& fallback,
                                                                    const ui::ViewControllerPtr& presenting);
    void registerWebBrowserObserver();
    void viewDidAppear(bool animated) override;
    // ---- the widget records in the app group (+Widgets.cpp)
    // On becoming active: remembers which documents the placed widgets show.
    void collectWidgets();
    // On resigning active: writes the document list (text pages with a
    // backup path, a name and a plain text, in page order) and their texts,
    // then reloads every widget timeline.
    void updateZeredezWidgetData();
    // ---- closing pages and closed documents (+Closing.cpp)
    // Closes the page, asking first when its text exists nowhere else yet:
    // a dirty storage document waits for its upload or offers Retry, Save
    // As, Discard (and Info); an untitled editable text asks whether to save.
    void deletePage_animated(const VLNPagePtr& page, bool animated);
    // The waiting alert or, with nothing in flight, the answer to what the
    // last save found: a file changed elsewhere gets its page's question,
    // any other failure the save-error alert.
    void handleClosingDirtyRemoteDocument(const VLNDocumentPtr& document);
    // Checks the file and uploads the changes as the end of editing does,
    // under the waiting alert; the page closes when the upload succeeds.
    void saveDirtyRemoteDocumentBeforeClosing(const VLNDocumentPtr& document);
    // The text page's changed-file question for the document's page; NO
    // when no text page of it is at hand to ask.
    bool askAboutChangedFileOfDocument(const VLNDocumentPtr& document);
    void showSavingDocumentAlertForDocument(const VLNDocumentPtr& document);
    void showSaveErrorAlertForDocument(const VLNDocumentPtr& document);
    void handleClosingNotSavedDocument(const VLNDocumentPtr& document);
    // Closes without questions and shows the neighbour (the left one, the
    // new first page, or the blank page).
    void finalizeDeletingPage_animated(const VLNPagePtr& page, bool animated);
    // A storage document stays as a closed document (recent item, no
    // contents, no backup copy); any other goes with its remote document.
    // The pages are numbered again; the caller saves the store.
    void deletePageEntity_andKeepDocumentIfPossible(const VLNPagePtr& page, bool keep);
    // Keeps the newest cClosedDocumentsLimit closed documents; the caller's next save writes it.
    void deleteOldClosedDocuments();
    // The page's unpacked book folder (1 s later), or with nil every unpacked book.
    void cleanUpTempFolderWithPage(const VLNPagePtr& page);
    static constexpr std::size_t cClosedDocumentsLimit = 100;
    bool pWaitingForSaveAlertVisible = false;

    // ---- saves that fail (+SaveFailures.cpp)
    // The document store's save, or a storage's refusal of a file's new
    // contents, failed: the alert says where and why, and that the text
    // stays on its page for the next save. One such alert at a time.
    void showNotSavedAlertForStorageType_error(const ns::String& storageType, const ns::ErrorPtr& error);
    void showNotSavedAlertForDocument_error(const VLNDocumentPtr& document, const ns::ErrorPtr& error);
    // Follows the text pages' refused store saves.
    void registerSaveFailureObserver();

    // ---- crash backup of the current text (+Crash.cpp)
    // Writes the current text page's text to Documents/backup_<date>.txt and
    // records the path; without an editable page it only logs.
    void dumpCurrentDocumentContentsAfterCrash();
    bool lastSessionDidCrash();
    // The one-button announcement; its dismissal forgets the recorded path.
    void handleLastSessionCrash();
    // Renews the prepared copy the fatal-signal path writes: now, or 0.25 s
    // after the last call.
    void refreshCrashSnapshot();
    void scheduleCrashSnapshotRefresh();
    // A page whose stored text cannot be read (the store lost the pieces its
    // content object was kept in) says so once per run, naming the damage,
    // and offers the backup copy, which holds the text as last saved
    // (VLNRootViewController+Damaged.cpp).
    void alertIfShownDocumentIsUnreadable();
    // The document's text read again from its backup copy, through the
    // import as opening a file reads it, and its page shown with it.
    void restoreDocumentFromBackupCopy(const VLNDocumentPtr& document);
    std::vector<std::weak_ptr<VLNDocument>> pUnreadableDocumentsAlerted;
    void notifyVelmoraDidChange() override;

private:
    ns::ObjectPtr pWebBrowserObserver_;
    std::shared_ptr<wk::SafariViewControllerDelegate> pSafariDelegate_;
    std::shared_ptr<VLNRootViewController> self();
    void adoptPage(const VLNDocumentViewControllerPtr& controller);
    void saveContext();
    void applyPageMargins();

    ns::ObjectPtr pRenameObserver_;
    ns::ObjectPtr pStoreSaveFailedObserver_;
    std::weak_ptr<NYXAlertView> pNotSavedAlert_;
    std::shared_ptr<ns::Object> pUserInteractionToken_;
};

using VLNRootViewControllerPtr = std::shared_ptr<VLNRootViewController>;
