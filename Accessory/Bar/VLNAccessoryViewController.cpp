// The bar's construction, its binding to the text view, the events the page
// forwards, and its services to panels and the app.
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Bar/VLNAccessoryRootServices.hpp"

#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"
#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/Keyboard.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Window.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"
#include "Accessory/Search/VLNAccessorySearchViewController.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <atomic>

namespace {

// The editor's accessory services, answered by the shared bar.
class VLNAccessoryEditorServices : public VLNAccessoryServices {
public:
    // The adapters hold no bar of their own. Each call looks up the shared instance and makes it
    // if there is none, which is why releaseInstance() must unregister them before it lets the bar
    // go.
    void textViewBecomesFirstResponder(VLNTextView& view) override {
        VLNAccessoryViewController::getInstance()->textViewBecomesFirstResponder(view);
    }
    void setupToolbarForTextView(VLNTextView& view) override {
        VLNAccessoryViewController::getInstance()->setupToolbarForTextView(view);
    }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& view) override {
        VLNAccessoryViewController::getInstance()->scrollViewDidEndScrollingAnimation(view);
    }
    bool updateROI() override { return VLNAccessoryViewController::getInstance()->updateROI(); }
};

// What the prediction menu asks of the shared bar.
class VLNAccessoryPredictionMenuBar : public VLNPredictionMenuBar {
public:
    bool hasMoreButton() const override { return VLNAccessoryViewController::getInstance()->hasMoreButton(); }
    bool isPopoverOpen() const override { return VLNAccessoryViewController::getInstance()->isPopoverOpen(); }
    void openDictionaryView() override { VLNAccessoryViewController::getInstance()->openDictionaryView(); }
};

}  // namespace

namespace {

// Whether the shared bar has been made in this process (VLNAccessoryRootServices.hpp).
std::atomic<bool> gBarMade{false};
// The shared bar while it lives, for its release (which must not make one).
std::weak_ptr<VLNAccessoryViewController> gSharedBar;

}  // namespace

// Answers without calling getInstance(), which would create the bar just by asking. The flag is
// never cleared, so it stays true after the bar is released.
bool VLNAccessoryRootServices::isBarMade() { return gBarMade; }

VLNAccessoryViewController::VLNAccessoryViewController() { gBarMade = true; }

// The observer blocks hold the bar weakly, so they don't keep it from getting here; removing the
// tokens takes the registrations out of the center. A sound ID of 0 means that no sound was loaded
// and there is nothing to dispose.
VLNAccessoryViewController::~VLNAccessoryViewController() {
    auto& center = ns::NotificationCenter::defaultCenter();
    for (auto& token : observers_) center.removeObserver(token);
    if (pSoundIDBeep != 0) ui::SystemSounds::disposeSystemSoundID(pSoundIDBeep);
}

std::shared_ptr<VLNAccessoryViewController> VLNAccessoryViewController::getInstance() {
    // The instance is the shared one before its set-up runs, so that code
    // run during the set-up reaches it.
    auto bar = ns::SharedInstance<VLNAccessoryViewController>::get();
    // The flag is raised before construct() runs, so a nested getInstance() during the set-up
    // returns this bar instead of starting a second set-up. The set-up can't move into the
    // constructor, because self() needs a shared_ptr that already owns the object.
    if (!bar->constructed_) {
        bar->constructed_ = true;
        gSharedBar = bar;
        bar->construct();
    }
    return bar;
}

// The two services are unregistered first: a call arriving through them later would make a new bar
// by way of getInstance(). The strong pointer taken for the cancel ends with its if statement, so
// it does not outlast the reset of the shared instance.
void VLNAccessoryViewController::releaseInstance() {
    VLNEditorServices::setAccessory(nullptr);
    VLNDictionaryPredictionMenu::setBar(nullptr);
    // Delayed work the bar scheduled on itself (the end of a rotation, a
    // second row's switch, the caret's scroll) holds it on the main loop:
    // dropped here, the bar goes now, while the sound table it hands its
    // beep back to still exists, not at the process's exit after it.
    if (auto bar = gSharedBar.lock()) ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget(bar);
    gSharedBar.reset();
    ns::SharedInstance<VLNAccessoryViewController>::reset();
}

// Only the adapters are made here. The bar itself comes into being with the first call through one
// of them, or with a direct getInstance().
void VLNAccessoryViewController::registerWithEditor() {
    VLNEditorServices::setAccessory(std::make_shared<VLNAccessoryEditorServices>());
    VLNDictionaryPredictionMenu::setBar(std::make_shared<VLNAccessoryPredictionMenuBar>());
}

// Valid only while a shared_ptr owns the bar, so neither the constructor nor the destructor may
// call it.
std::shared_ptr<VLNAccessoryViewController> VLNAccessoryViewController::self() {
    return std::static_pointer_cast<VLNAccessoryViewController>(shared_from_this());
}

// The order matters: the search row takes its width from the accessory view, so that view is made
// first, and observing starts last, so that notifications find a finished bar.
void VLNAccessoryViewController::construct() {
    pNextResponderIsSearchBar = pIsResizing = pReloadInputView = pAlertOnceSafety = pKeyboardIsMoving = false;
    // Starts at a full screen's height, far above the 100 limit for hardware keyboards, until
    // keyboard tracking supplies a measured value. With the full height still 0,
    // isExternalKeyboard() is false as well.
    pKeyboardHeight = UIScreen_NYXAdditions::rotatedScreenSize(true).height;
    pConstraintPushupRestoreValue = 0;
    pPushupActive = false;
    initAccessoryView();
    initAccessoryToolbarButtons();
    initAccessoryToolbar();
    initQuickControlsToolbar();
    initSearchToolbar();
    // A missing sound file is not an error: the ID stays 0 and beep() does nothing.
    if (auto path = ns::Bundle::mainBundle()->pathForResource_ofType(u"Beep", u"aiff")) {
        if (auto url = ns::URL::fileURLWithPath(*path)) ui::SystemSounds::createSystemSoundID(*url, &pSoundIDBeep);
    }
    observe();
}

void VLNAccessoryViewController::observe() {
    auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VLNAccessoryViewController> weak = self();
    // Registers one member function for one notification and keeps the token for the destructor.
    // The block captures the bar weakly; a strong capture would let the center keep the bar alive,
    // and the destructor that removes the observers would never run.
    auto on = [&](const ns::String& name, void (VLNAccessoryViewController::*method)(const ns::Notification&)) {
        observers_.push_back(center.addObserverForName_object_usingBlock(name, {}, [weak, method](const ns::Notification& n) {
            if (auto bar = weak.lock()) ((*bar).*method)(n);
        }));
    };
    on(VLNThemeManagerDidChangeThemeNotification, &VLNAccessoryViewController::onThemeDidChangeNotification);
    on(ui::UIKeyboardDidHideNotification, &VLNAccessoryViewController::keyboardDidHide);
    on(ui::UIKeyboardDidShowNotification, &VLNAccessoryViewController::keyboardDidShow);
    on(ui::UIKeyboardDidChangeFrameNotification, &VLNAccessoryViewController::keyboardDidChange);
    on(ui::UIKeyboardWillChangeFrameNotification, &VLNAccessoryViewController::keyboardWillChange);
    on(ui::UIKeyboardWillHideNotification, &VLNAccessoryViewController::keyboardWillHide);
    on(ui::UIKeyboardWillShowNotification, &VLNAccessoryViewController::keyboardWillShow);
    on(kAppSettingChanged, &VLNAccessoryViewController::settingDidChange);
    // The bar stands above the keyboard, outside every screen's children, so
    // the platform's warning does not travel down to it: it listens itself.
    on(ui::UIApplicationDidReceiveMemoryWarningNotification, &VLNAccessoryViewController::applicationDidReceiveMemoryWarning);
    pCanEndEditing = true;
    on(ui::ScrollViewWillBeginDraggingNotification, &VLNAccessoryViewController::keyboardCanDismiss);
}

// ---- binding and events ----------------------------------------------------------------------

void VLNAccessoryViewController::setTextView_andBottomLayoutConstraint_andConstraintRestoreValue(
    const std::shared_ptr<VLNTextView>& textView, const std::shared_ptr<ui::LayoutConstraint>& bottom, double restoreValue) {
    // The new view gets the bar and the open popover is closed while the members still hold the
    // previous view and constraint; only then are they replaced. Keep this order, so that the
    // closing works on the page the popover was opened for. A null view skips the installation but
    // still clears the binding.
    if (textView) setupToolbarForTextView(*textView);
    closeKeyboardPopover();
    pTextView = textView;
    if (pSearchViewController) pSearchViewController->setTextView(textView);
    pTextViewBottomLayoutConstraint = bottom;
    pConstraintRestoreValue = restoreValue;
}

void VLNAccessoryViewController::setupToolbarForTextView(VLNTextView& textView) {
    textView.setInputAccessoryView(pAccessoryView);
    // A view that is already first responder takes up a changed accessory view only when its input
    // views are reloaded.
    textView.reloadInputViews();
}

void VLNAccessoryViewController::textViewBecomesFirstResponder(VLNTextView& textView) {
    if (UIDevice_NYXAdditions::isPadInterface() && pDocumentViewController) pDocumentViewController->disableRootToolbar(true);
    // The language is recorded once, from the first keyboard in the device profile, and later
    // focus changes leave it alone. With an empty list it stays unset, and the next focus tries
    // again. The separator is changed on the way: "en-US" is stored as "en_US".
    if (pLastKeyboardLanguage) return;
    (void)textView;
    const auto& languages = ui::Device::profile().keyboardLanguages;
    if (languages.empty()) return;
    pLastKeyboardLanguage = languages.front().stringByReplacingOccurrencesOfString_withString(u"-", u"_");
}

// Gathers a burst of changes into one trigger. Each call cancels the pending one with the same
// panel, selector and view, and starts the 0.1 s wait again: changes at 0, 0.05 and 0.08 s give a
// single trigger at about 0.18 s. Text and selection triggers have different selectors, so neither
// cancels the other. With no panel open nothing is scheduled.
void VLNAccessoryViewController::scheduleTrigger(const ns::String& selector, VLNTextView& textView, bool selection) {
    auto panel = openPanel();
    if (!panel) return;
    auto& loop = ns::RunLoop::main();
    auto view = std::static_pointer_cast<VLNTextView>(textView.shared_from_this());
    const ns::Id argument(std::static_pointer_cast<ns::Object>(view));
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(panel, selector, argument);
    std::weak_ptr<VLNAccessoryChildViewController> weakPanel = panel;
    std::weak_ptr<VLNTextView> weakView = view;
    // The block holds the panel and the view weakly. If the panel is gone the trigger is dropped;
    // if only the view is gone the panel is called with null.
    loop.performAfterDelay(panel, selector, argument, cTriggerDelay, [weakPanel, weakView, selection] {
        auto target = weakPanel.lock();
        if (!target) return;
        if (selection) target->textViewDidChangeSelectionTrigger(weakView.lock());
        else target->textViewDidChangeTrigger(weakView.lock());
    });
}

void VLNAccessoryViewController::textViewDidChange(VLNTextView& textView) {
    scheduleTrigger(u"textViewDidChangeTrigger:", textView, false);
}

// Only the panel's part is delayed. The prediction menu and the quick controls are brought up to
// date at once, on every selection change.
void VLNAccessoryViewController::textViewDidChangeSelection(VLNTextView& textView) {
    scheduleTrigger(u"textViewDidChangeSelectionTrigger:", textView, true);
    VLNAccessoryEnvironment::current().updatePredictionMenu(textView);
    updateQuickControlUndoButton();
    updateQuickControlButtonsAccessibility();
}

// Only the cursor panel follows scrolling, and only while it is shown.
static std::shared_ptr<VLNAccessoryCursorViewController> scrollFollower(const VLNAccessoryViewController& bar,
                                                                        const ui::ScrollView& scrollView) {
    // Compared by address, so scroll events of views other than the bound text view are ignored.
    if (!bar.pTextView || &scrollView != bar.pTextView.get()) return nullptr;
    auto cursor = std::dynamic_pointer_cast<VLNAccessoryCursorViewController>(bar.pCursorViewController);
    return cursor && cursor->pVisible ? cursor : nullptr;
}

void VLNAccessoryViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto cursor = scrollFollower(*this, scrollView)) cursor->scrollViewDidScroll(scrollView);
}

void VLNAccessoryViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    if (auto cursor = scrollFollower(*this, scrollView)) cursor->scrollViewDidEndScrollingAnimation(scrollView);
}

// The result tells the caller whether an open panel took the update.
bool VLNAccessoryViewController::updateROI() {
    auto panel = openPanel();
    if (!panel) return false;
    panel->updateROI();
    return true;
}

// Closes the popover before calling the other overload, whose popover branch would otherwise
// return without ending the editing.
void VLNAccessoryViewController::closeKeyboard() {
    closeKeyboardPopover();
    closeKeyboard(nullptr);
}

void VLNAccessoryViewController::closeKeyboard(const ns::ObjectPtr&) {
    // With the search row up, focus may be in its field, so it is handed to the text view before
    // anything is closed.
    if (secondRow() == pSearchToolbar && pTextView) pTextView->becomeFirstResponder();
    // With a panel open, the call closes just the panel and editing goes on; a further call then
    // reaches finishEditing(). That last step is also skipped while keyboardCanDismiss() has it
    // blocked.
    if (pPopoverController) {
        closeKeyboardPopover();
        return;
    }
    if (pCanEndEditing && pDocumentViewController) pDocumentViewController->finishEditing();
}

// ---- services --------------------------------------------------------------------------------

void VLNAccessoryViewController::beep() {
    if (pSoundIDBeep != 0) ui::SystemSounds::playSystemSound(pSoundIDBeep);
}

void VLNAccessoryViewController::cursorBlink() {
    if (!pTextView) return;
    // VLNTextViewHighlightTypeCursor in orange, fading out.
    pTextView->showHighlight_withColor_atRange_clear_fadeOut(1, ui::Color::colorWithRed_green_blue_alpha(1.0, 0.5, 0.0, 1.0),
                                                             pTextView->selectedRange(), false, true);
}

bool VLNAccessoryViewController::presentSubviewController_needsKeyboard(const ui::ViewControllerPtr& controller,
                                                                        bool needsKeyboard) {
    if (!controller) return false;
    // Kept before the popover is closed, because the tablet branch below still needs the button
    // the panel was opened from as its anchor.
    const ui::BarButtonItemPtr panelButton = pPopoverButton;
    closeKeyboardPopover();
    // Here needsKeyboard means that the new screen needs it, so the page gives up its own editing
    // first.
    if (needsKeyboard && pDocumentViewController) pDocumentViewController->finishEditing();
    auto root = VLNRootViewController::sharedController();
    // The root screen is preferred; without one, the key window's root view controller takes its
    // place.
    ui::ViewControllerPtr presenter = root;
    if (!presenter)
        if (auto window = ui::Application::sharedApplication().keyWindow()) presenter = window->rootViewController();
    // By now the panel is closed and editing may have ended, but a failure here leaves an earlier
    // further screen as it was, since that is closed only below.
    if (!presenter || !presenter->view()) {
        ns::Log("presentSubviewController: no screen to present on");
        return false;
    }
    // Must come before the assignment, because closing also clears pSubviewController.
    closeSubviewController();
    pSubviewController = controller;
    if (ui::Device::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad) {
        // From the root's share button when the keyboard goes away, else from
        // the panel's button, on the side away from the keys.
        pSubPopoverController = std::make_shared<ui::PopoverController>(controller);
        if (needsKeyboard) {
            // Without a share button the popover is anchored to an empty rectangle instead of
            // being refused. The panel's button below is treated the same way.
            const ui::BarButtonItemPtr share = root ? root->pShareButton : nullptr;
            pSubPopoverController->presentPopoverFromRect_inView_permittedArrowDirections_animated(
                share ? share->frameInWindow() : ui::Rect{}, presenter->view(), ui::PopoverArrowDirectionDown, true);
        } else {
            pSubPopoverController->presentPopoverFromRect_inView_permittedArrowDirections_animated(
                panelButton ? panelButton->frameInWindow() : ui::Rect{}, presenter->view(),
                isExternalKeyboard() ? ui::PopoverArrowDirectionDown : ui::PopoverArrowDirectionUp, true);
        }
        return true;
    }
    // On this path pSubPopoverController stays null, which is how
    // presentSubviewControllerCleanup() later knows that it has a presented screen to dismiss and
    // not a popover.
    presenter->presentViewController_animated_completion(controller, true, nullptr);
    return true;
}

void VLNAccessoryViewController::presentSubviewControllerCleanup() {
    ns::Log("presentSubViewControllerCleanup");
    // The headless sheet answers without leaving the screen itself.
    if (pSubviewController && !pSubPopoverController && pSubviewController->presentingViewController())
        pSubviewController->dismissViewControllerAnimated_completion(true, nullptr);
    // Runs after the dismissal above, which still needs pSubviewController. Closing by itself
    // takes down only a popover and then forgets both pointers.
    closeSubviewController();
    // Editing is resumed only if the text view lost the focus, so a page that is still being
    // edited is not started again.
    if (pTextView && !pTextView->isFirstResponder() && pDocumentViewController) pDocumentViewController->beginEditing();
}

void VLNAccessoryViewController::closeSubviewController() {
    if (pSubPopoverController) pSubPopoverController->dismissPopoverAnimated(false);
    pSubPopoverController = nullptr;
    pSubviewController = nullptr;
}

bool VLNAccessoryViewController::usesMoreButton() const { return !UIDevice_NYXAdditions::isPhonePlus(); }

void VLNAccessoryViewController::repairBlackKeyboard() {
    ns::Log("repairBlackKeyboard: nothing to repair");
}

void VLNAccessoryViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
    // The panel on show has to survive; the others can go, since they are made again on first use.
    // With none open this is null, and every slot in the list is emptied. The list holds the
    // addresses of the members, so the assignment clears the members themselves and not copies.
    auto open = openPanel();
    for (auto* slot : {&pSelectionViewController, &pCursorViewController, &pDictionaryViewController, &pEUCViewController,
                       &pInfoViewController, &pStyleViewController, &pMagicViewController, &pMoreViewController,
                       &pSpecialCharsViewController, &pBracketViewController, &pSpeechViewController})
        if (*slot != open) *slot = nullptr;
    VLNAccessoryEnvironment::current().dictionaryHandleMemoryWarning();
}

void VLNAccessoryViewController::applicationDidReceiveMemoryWarning(const ns::Notification&) { didReceiveMemoryWarning(); }

void VLNAccessoryViewController::onThemeDidChangeNotification(const ns::Notification&) {
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    ui::ColorPtr tint = theme ? theme->pToolbarTintColor() : nullptr;
    // The list copies the pointers, not the toolbars, so the tint reaches the rows in use. A row
    // may not have been made, hence the null test. Without a current theme the tint is set to
    // null.
    for (auto& toolbar : {pToolbar, pQuickControlsToolbar, pSearchToolbar})
        if (toolbar) toolbar->setTintColor(tint);
    pReloadInputView = true;
}

// The notification's object carries the setting's key; an object without a string value is
// ignored. A key beginning with the language prefix drops the bracket panel, so its next use makes
// a fresh one.
void VLNAccessoryViewController::settingDidChange(const ns::Notification& notification) {
    auto key = notification.object().stringValue();
    if (key && key->hasPrefix(u"VLN_Settings_Lang")) invalidateBracketViewContoller();
}

// While another view is being dragged, closeKeyboard() must not end the editing. The guard matters
// only when the text view has the focus, and dragging the text view itself does not raise it.
void VLNAccessoryViewController::keyboardCanDismiss(const ns::Notification& notification) {
    if (!pTextView || !pTextView->isFirstResponder()) return;
    if (notification.object().object() == std::static_pointer_cast<ns::Object>(pTextView)) return;
    pCanEndEditing = false;
    auto& loop = ns::RunLoop::main();
    // Each new drag starts the wait again, so the block ends 1.75 s after the last one: drags
    // beginning at 0 and 1 s keep it up until 2.75 s. The work is filed under a token of its own,
    // so cancelling it leaves the bar's other delayed calls alone.
    loop.cancelPreviousPerformRequestsWithTarget(dragGuardToken_);
    std::weak_ptr<VLNAccessoryViewController> weak = self();
    loop.performAfterDelay(dragGuardToken_, u"keyboardCanDismissFinished", {}, cDragGuard, [weak] {
        if (auto bar = weak.lock()) bar->keyboardCanDismissFinished();
    });
}

void VLNAccessoryViewController::keyboardCanDismissFinished() { pCanEndEditing = true; }

// Without a page, or with a page that has no view, there is nothing to lay out.
void VLNAccessoryViewController::layoutPage() {
    if (!pDocumentViewController) return;
    if (auto view = pDocumentViewController->view()) view->layoutIfNeeded();
}

void VLNAccessoryViewController::animateConstraint(double constant, double duration) {
    if (!pTextViewBottomLayoutConstraint) return;
    // The block captures its own shared pointer, so it goes on changing the constraint it was
    // started for, even if the bar is bound to another text view meanwhile.
    auto constraint = pTextViewBottomLayoutConstraint;
    ui::View::animateWithDuration_animations(duration, [constraint, constant] { constraint->setConstant(constant); });
}
