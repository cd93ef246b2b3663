// The keyboard accessory bar: one process-wide object that supplies the
// input accessory view of the document's text view (a container of one or
// two toolbar rows), owns the bar's buttons and the panels they open in a
// popover over the keyboard, follows the keyboard (docked, undocked,
// external, floating) and is the hub through which the text page, the root
// screen and the panels meet.
//
// Sources: VLNAccessoryViewController.cpp (construction, binding, events,
// services), +Layout.cpp (buttons, item lists by width, second rows, the
// More panel's actions), +Popovers.cpp (openers, open and close, reopen,
// resize, push-up), +Keyboard.cpp (keyboard tracking), +QuickControls.cpp
// (the pad's quick-controls row and the auto-repeat of its held control).
//
// Example (a text page showing a document):
//   auto bar = VLNAccessoryViewController::getInstance();
//   bar->setDocumentViewController(page);
//   bar->setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(textView, bottom, 0);
//   bar->openCursorView(bar->pCursorViewButton);   // the cursor panel over the keyboard
#pragma once

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"
#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Accessory/Popover/VLNPopoverController.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Platform/UI/SystemSound.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>
#include <vector>

class VLNDictionaryDelegate;
class VLNTextView;
class VLNAccessorySearchViewController;
class VLNAccessoryDictionaryViewController;

namespace ns {
class Notification;
class Timer;
}

namespace ui {
class Control;
class ScrollView;
}

// The bar's container view: a plain view with no behaviour of its own.
class VLNUIDebugView : public ui::View {
public:
    using View::View;
    ns::String className() const override { return u"VLNUIDebugView"; }
};

class VLNAccessoryViewController : public ui::ViewController, public ui::PopoverControllerDelegate {
public:
    // One toolbar row's height; the container is one or two rows high.
    static constexpr double cRowHeight = 44;
    // Panel triggers wait this long after the last change.
    static constexpr double cTriggerDelay = 0.1;
    // Ending editing stays blocked this long after another view starts dragging.
    static constexpr double cDragGuard = 1.75;
    // A keyboard lower than this (without the bar) is a hardware keyboard's.
    static constexpr double cExternalKeyboardHeight = 100;
    // The reopen after a size transition, and the end of the transition state.
    static constexpr double cReopenDelay = 0.01;
    static constexpr double cResizeCleanupDelay = 1.0;
    // The push-up leaves this much below the popover.
    static constexpr double cPushupMargin = 54;
    // Second rows move the text's bottom edge by a row, or this little with an external keyboard.
    static constexpr double cExternalRowShift = 5;
    static constexpr double cRowAnimationDuration = 0.25;
    // Widths from which the wide button lists apply.
    static constexpr double cWidePadWidth = 600;
    static constexpr double cWidePhoneWidth = 480;
    // The wide pad bar: edge spaces and the gap's share of the width.
    static constexpr double cEdgeWidth = 30;
    static constexpr double cGapDivisor = 26;

    VLNAccessoryViewController();
    ~VLNAccessoryViewController() override;
    static std::shared_ptr<VLNAccessoryViewController> getInstance();
    // Lets the shared bar go while the services it unregisters from still
    // exist; a host calls it before it exits (static destruction order is
    // not ours to choose).
    static void releaseInstance();
    // Makes the bar the editor's accessory (VLNEditorServices): the text
    // view then reports first-responder changes and installs the bar.
    static void registerWithEditor();
    ns::String className() const override { return u"VLNAccessoryViewController"; }

    // ---- binding to the page
    std::shared_ptr<VLNTextView> pTextView;
    std::shared_ptr<VLNAccessoryTextPage> pDocumentViewController;
    std::shared_ptr<ui::LayoutConstraint> pTextViewBottomLayoutConstraint;
    double pConstraintRestoreValue = 0;
    double pConstraintPushupRestoreValue = 0;
    // A push-up is in force (its saved constant may be 0).
    bool pPushupActive = false;

    // ---- views and buttons
    std::shared_ptr<VLNUIDebugView> pAccessoryView;
    std::shared_ptr<ui::Toolbar> pToolbar, pSearchToolbar, pQuickControlsToolbar;
    std::vector<ui::BarButtonItemPtr> pQuickControlsLandscape;
    ui::BarButtonItemPtr pQuickControlsToolbarButton, pMoreButton, pSearchToolbarButton, pInfoViewButton,
        pDictionaryViewButton, pMagicViewButton, pEditViewButton, pSelectionViewButton, pCursorViewButton, pCloseButton;

    // ---- panels (made on first use)
    VLNAccessoryChildViewControllerPtr pSelectionViewController, pCursorViewController, pDictionaryViewController,
        pEUCViewController, pInfoViewController, pStyleViewController, pMagicViewController, pMoreViewController,
        pSpecialCharsViewController, pBracketViewController, pSpeechViewController;

    // ---- popover state
    std::shared_ptr<VLNPopoverController> pPopoverController;
    ui::BarButtonItemPtr pPopoverButton;
    ui::BarButtonItemPtr pPopoverButtonForReopen;
    VLNAccessoryChildViewControllerPtr pAccessoryForReopen;
    // A panel's further screen (the quick share's sheet) while it is up, and
    // on the tablet the popover around it.
    ui::ViewControllerPtr pSubviewController;
    std::shared_ptr<ui::PopoverController> pSubPopoverController;

    // ---- keyboard state
    double pKeyboardFullHeight = 0;
    double pKeyboardHeight = 0;
    double pKeyboardOffset = 0;
    bool pLastExternalKeyboardState = false;
    bool pKeyboardIsMoving = false;
    bool pIsResizing = false;

    // ---- other state
    bool pNextResponderIsSearchBar = false;
    bool pCanEndEditing = true;
    bool pReloadInputView = false;
    bool pAlertOnceSafety = false;
    ui::SystemSoundID pSoundIDBeep = 0;
    std::optional<ns::String> pLastKeyboardLanguage;

    // ---- binding and events (VLNAccessoryViewController.cpp)
    void setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(const std::shared_ptr<VLNTextView>& textView,
                                                                        const std::shared_ptr<ui::LayoutConstraint>& bottom,
                                                                        double restoreValue);
    void setDocumentViewController(const std::shared_ptr<VLNAccessoryTextPage>& page) { pDocumentViewController = page; }
    void setupToolbarForTextView(VLNTextView& textView);
    void textViewBecomesFirstResponder(VLNTextView& textView);
    void textViewDidChange(VLNTextView& textView);
    void textViewDidChangeSelection(VLNTextView& textView);
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView);
    bool updateROI();
    bool canEndEditing() const { return pCanEndEditing; }
    void closeKeyboard();
    void closeKeyboard(const ns::ObjectPtr& sender);

    // ---- the bar as a lookup delegate (VLNAccessoryLookupDelegate.cpp):
    // results go to the dictionary panel while it is shown, else nowhere.
    // Kept apart from the bar's own header because the editor declares
    // lookup types of its own under the dictionary's names.
    static std::shared_ptr<VLNDictionaryDelegate> lookupDelegate();

    // ---- services
    void beep();
    void cursorBlink();
    // Shows the screen over the root screen (in a popover on the tablet); NO,
    // with nothing shown, when no screen is there to present it on.
    bool presentSubviewController_needsKeyboard(const ui::ViewControllerPtr& controller, bool needsKeyboard);
    // Takes away a further screen still up and gives the page the keyboard back.
    void presentSubviewControllerCleanup();
    void closeSubviewController();
    void invalidateBracketViewContoller() { pBracketViewController = nullptr; }
    std::shared_ptr<VLNUIDebugView> accessoryView() const { return pAccessoryView; }
    bool usesMoreButton() const;
    void keyboardInteraction(const ns::ObjectPtr&) {}
    void appGoesToBackground() { closeKeyboardPopover(); }
    // A blank keyboard cannot happen headless; logged and left alone.
    void repairBlackKeyboard();
    void didReceiveMemoryWarning() override;
    void onThemeDidChangeNotification(const ns::Notification& notification);
    void applicationDidReceiveMemoryWarning(const ns::Notification& notification);
    void settingDidChange(const ns::Notification& notification);
    void keyboardCanDismiss(const ns::Notification& notification);
    void keyboardCanDismissFinished();
    // The search key commands of a hardware keyboard (+Search.cpp); NO for
    // anything else, and without Command or a search controller.
    bool searchToolbarKeyCommandExec(const ns::ObjectPtr& keyCommand);

    // ---- layout (+Layout.cpp)
    void initAccessoryView();
    void initAccessoryToolbarButtons();
    void initAccessoryToolbar();
    std::vector<ui::BarButtonItemPtr> getAccessoryToolbarButtonsForWidth(double width) const;
    void updateToolbarForWidth(double width);
    bool hasMoreButton() const;
    void showToolbarIOS12OrNewer_duration(const std::shared_ptr<ui::Toolbar>& toolbar, double duration);
    void hideToolbarIOS12OrNewer_duration(const std::shared_ptr<ui::Toolbar>& toolbar, double duration);
    // The second row shown now (search or quick controls), or nil.
    std::shared_ptr<ui::Toolbar> secondRow() const;
    // The rows themselves come with the search and quick-control Parts; the
    // bar shows and hides them as second rows already.
    void toggleSearchToolbar(const ns::ObjectPtr& sender);
    void toggleQuickControls(const ns::ObjectPtr& sender);
    void showQuickControls(bool show);
    void showQuickControlsDelayed() { showQuickControls(true); }
    void hideSearchToolbar();

    // ---- the search row (+Search.cpp)
    // The user default that records the one-time replace hint, and its value.
    static constexpr const char16_t* cReplaceIsNewKey = u"VLN_Settings_ReplaceIsNew";
    // Switching from one second row to the other shows the second this much later.
    static constexpr double cSecondRowSwitchDelay = 0.3;
    std::shared_ptr<VLNAccessorySearchViewController> pSearchViewController;
    bool useSearchToolbar() const { return true; }
    void initSearchToolbar();
    bool isSearchToolbarVisible() const;
    void showSearchToolbar(bool show);
    void showSearchToolbarDelayed() { showSearchToolbar(true); }
    void updateSearchBarForSize(const ui::Size& size);

    // ---- the pad's quick controls (+QuickControls.cpp)
    // The bar's own repeat state: a held quick control and a held panel
    // button never share a timer.
    std::shared_ptr<ns::Timer> pButtonRepeatTimer;
    double pButtonRepeatInterval = VLNAccessoryChildViewController::cRepeatFirstInterval;
    // Makes the row on the pad (elsewhere it stays empty and is never shown).
    void initQuickControlsToolbar();
    void updateQuickControlsForSize(const ui::Size& size);
    bool isQuickControlsVisible() const;
    // The control is a bar item or a custom view's control; its tag says
    // which panel carries it out, opened and closed unseen.
    void executeQuickControl(const ns::ObjectPtr& control);
    void updateQuickControlUndoButton();
    void updateQuickControlButtonsAccessibility();
    ui::BarButtonItemPtr quickControlsToolbarButtonItemWithTag(ns::Integer tag) const;
    void accButtonRepeatDown(const std::shared_ptr<ui::Control>& control);
    void accButtonRepeatAnyUp(const std::shared_ptr<ui::Control>& control);
    void accButtonRepeatDo(const std::shared_ptr<ui::Control>& control);
    void accButtonRepeatCancel();
    void accButtonRepeatStart(const std::shared_ptr<ui::Control>& control);
    void accButtonRepeatTrigger(ns::Timer& timer, const std::shared_ptr<ui::Control>& control);

    // ---- panel popovers (+Popovers.cpp)
    void openCursorView(const ns::ObjectPtr& sender);
    void openSelectionView(const ns::ObjectPtr& sender);
    void openMagicView(const ns::ObjectPtr& sender);
    void openStyleView(const ns::ObjectPtr& sender);
    void openMoreView(const ns::ObjectPtr& sender);
    void openInfoView(const ns::ObjectPtr& sender);
    void openInfoView();
    void openDictionaryView(const ns::ObjectPtr& sender);
    void openDictionaryView();
    // The bar's dictionary panel, made on first use as its button makes it;
    // it renders the dictionary's page whether or not it is open.
    std::shared_ptr<VLNAccessoryDictionaryViewController> dictionaryPanel();
    void openBracketView();
    void openEUCView();
    void openSpecialCharsView();
    void openSpeechView();
    void openKeyboardPopoverWith_onButton(const VLNAccessoryChildViewControllerPtr& panel, const ui::BarButtonItemPtr& button);
    void closeKeyboardPopover();
    void controllerCloseCleanup(const VLNAccessoryChildViewControllerPtr& panel);
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
    void closeKeyboardPopoverAndPrepareForReopen();
    void reopenKeyboardPopover();
    void resizeKeyboardPopover(const ui::Size& size);
    void pushup();
    double pushupValue() const;
    void restorePushup();
    bool isPopoverOpen() const { return pPopoverController || pAccessoryForReopen; }
    bool isDictionaryOpen() const;
    bool isPopoverArrowDown() const;
    ui::PopoverContainerViewProperties improveContainerViewProperties(ui::PopoverContainerViewProperties properties);
    void willTransitionToSize(const ui::Size& size);
    void didTransitionToSize(const ui::Size& size);
    void didResizeCleanup() { pIsResizing = false; }
    // The panel shown in the popover, or nil.
    VLNAccessoryChildViewControllerPtr openPanel() const;

    // ---- keyboard tracking (+Keyboard.cpp)
    bool isExternalKeyboard() const { return pKeyboardHeight < cExternalKeyboardHeight && pKeyboardFullHeight > 0; }
    bool isUndockedKeyboard() const { return pKeyboardOffset > 0; }
    bool isKeyboardMoving() const { return pKeyboardIsMoving; }
    void keyboardWillShow(const ns::Notification& notification);
    void keyboardWillHide(const ns::Notification& notification);
    void keyboardDidShow(const ns::Notification& notification);
    void keyboardDidHide(const ns::Notification& notification);
    void keyboardWillChange(const ns::Notification& notification);
    void keyboardDidChange(const ns::Notification& notification);
    void addSafeAreaToKeyboardAccessory();
    void scrollAfterKeyboardAnimation();
    // The bottom constraint's constant that ends the text at the docked
    // keyboard's top (never below the resting value), and moving it there.
    double keyboardTopConstraintValue() const;
    void followKeyboardTop();

private:
    void construct();
    void observe();
    // The panel of that class, made on first use.
    VLNAccessoryChildViewControllerPtr& panel(VLNAccessoryChildViewControllerPtr& slot, const ns::String& nibName,
                                              const ns::String& usageName);
    // Schedules a trigger on the open panel 0.1 s from now, replacing one pending.
    void scheduleTrigger(const ns::String& selector, VLNTextView& textView, bool selection);
    void layoutPage();
    void animateConstraint(double constant, double duration);
    // Replaces the container by one of that many rows holding the main
    // toolbar (and the second row under it).
    void replaceContainer(int rows, const std::shared_ptr<ui::Toolbar>& second);
    std::shared_ptr<VLNAccessoryViewController> self();
    std::vector<ns::ObjectPtr> observers_;
    bool constructed_ = false;
    ns::ObjectPtr dragGuardToken_ = std::make_shared<ns::Object>();
};
