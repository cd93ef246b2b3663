// What the root screen shows besides the pages: the start page's closing
// and return after seven days, the notice of the phone edition on a tablet,
// the share menu and the settings (a 420 x 700 popover on a tablet, one
// popover at a time), clearing the screen before outside flows act, the
// in-app Safari view with the keyboard's return, and the in-app browser for
// the storage library's pages.
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Root/VLNRootPopover.hpp"
#include "Shell/Root/VLNSettingsScreen.hpp"
#include "Shell/Services/VLNWebBrowserViewController.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/Store/VLNApplication.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/Window.hpp"
#include "Platform/Web/SafariViewController.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Themes/VLNPopoverBackgroundView.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

namespace {

// Posted by the storage library's panels (which live above the shell) for a help page.
const ns::String cOpenURLInWebViewNotification = u"DXOpenURLInWebViewNotification";
// The date of the last closing. The key's absence also has a meaning: it marks the start page as
// enabled.
const ns::String cStartPageCloseDate = u"VLNUserDefaultsKeyStartPageCloseDate";
const ns::String cPindleRunningOnIPadCount = u"VLNUserDefaultsKeyPindleRunningOnIPadCount";
constexpr double cStartPageReturnsAfter = 604800;  // seven days
constexpr double cRetryInterval = 0.5;
// A request that keeps meeting the app lock is tried 11 times in all: once at the call, then after
// each of 10 waits of 0.5 s, so it is given up after about 5 seconds.
constexpr int cRetries = 10;
constexpr double cKeyboardBackDelay = 0.75;

// The Safari view's delegate: the root, through a weak reference.
class SafariDelegate final : public wk::SafariViewControllerDelegate {
public:
    explicit SafariDelegate(std::weak_ptr<VLNRootViewController> root) : root_(std::move(root)) {}
    void safariViewController_didCompleteInitialLoad(wk::SafariViewController&, bool loaded) override {
        if (auto root = root_.lock()) root->safariViewController_didCompleteInitialLoad(loaded);
    }
    void safariViewControllerDidFinish(wk::SafariViewController&) override {
        if (auto root = root_.lock()) root->safariViewControllerDidFinish();
    }

private:
    // Weak because the root keeps this delegate in pSafariDelegate_; a strong pointer back would
    // make a cycle, and neither would be freed.
    std::weak_ptr<VLNRootViewController> root_;
};

}  // namespace

// ---- start page

bool VLNRootViewController::startPageEnabledInSettings() {
    // Whether a value is stored decides, not how old it is. An expired closing date still reads as
    // disabled until restoreClosedStartPage removes it.
    return ns::UserDefaults::standardUserDefaults()->objectForKey(cStartPageCloseDate).isNil();
}

void VLNRootViewController::checkStartPageEnabled() { pStartPageEnabled = startPageEnabledInSettings(); }

bool VLNRootViewController::canRestoreClosedStartPage() const {
    // date() returns a pointer, so the stored value is held in a local that outlives its use
    // below.
    const ns::Id stored = ns::UserDefaults::standardUserDefaults()->objectForKey(cStartPageCloseDate);
    const ns::Date* closed = stored.date();
    // Without a stored date there is nothing to bring back, so the answer is false. A page closed
    // on the 1st at 10:00 may return from the 8th at 10:00, that moment included. A clock set back
    // before the closing gives a negative interval and so false.
    return closed && ns::Date::now().timeIntervalSinceDate(*closed) >= cStartPageReturnsAfter;
}

void VLNRootViewController::restoreClosedStartPage() {
    auto current = currentPage();
    // An empty page already on screen becomes the start page itself, so no second empty page is
    // added.
    if (current && current->pIsEmptyPage()) {
        current->setPIndex(0);
    } else {
        // The existing pages move up before the new one is inserted. That leaves index 0 free and
        // keeps the new page out of the shift.
        incrementIndexForAllPages();
        auto page = VLNPage::insertIntoManagedObjectContext(pManagedObjectContext());
        page->setPIndex(0);
        page->setPDocument(createDocument());
    }
    pStartPageEnabled = true;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Removing the date has to go with setting the flag: with the date left in place,
    // checkStartPageEnabled would turn the start page off again and canRestoreClosedStartPage
    // would still say yes.
    defaults->removeObjectForKey(cStartPageCloseDate);
    defaults->synchronize();
}

void VLNRootViewController::handleStartPageClosed() {
    pStartPageEnabled = false;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Sets the flag and the date together, the reverse of restoreClosedStartPage. A later closing
    // overwrites the date, so the seven days count from the latest one.
    defaults->setObject_forKey(ns::Id(ns::Date::now()), cStartPageCloseDate);
    defaults->synchronize();
}

// ---- the phone edition on a tablet

void VLNRootViewController::handleRunningPindleOnIPad() {
    // Both tests are needed: a phone interface alone is an ordinary phone, and a tablet alone may
    // run the tablet interface. The alert does not depend on the stored count, which is raised
    // after it is shown.
    if (!UIDevice_NYXAdditions::isPhoneInterface() || !UIDevice_NYXAdditions::isPadDevice()) return;
    showRunningPindleOnIPadAlert();
    incrementNumberOfPindelRunsOnIPad();
}

void VLNRootViewController::showRunningPindleOnIPadAlert() {
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_PindleOnPad_Title"), ns::LocalizedString(u"VLN_PindleOnPad_Message"), std::nullopt,
        {ns::LocalizedString(u"VLN_PindleOnPad_Button_iPadVersion")});
    // The button index is ignored because the alert has a single button and no cancel button.
    alert->showWithCompletion([](ns::Object&, ns::Integer) {
        // The publisher's page on the store's web host (a build setting).
        auto link = ns::URL::URLWithString(ns::String::stringWithFormat("https://%@/developer/velmora", VLNWebBrowserViewController::appStoreHost()));
        // The host comes from a setting, so the assembled text may not form a URL; then nothing is
        // opened.
        if (link) ui::OpenURLService::shared().openURL(link);
    });
}

void VLNRootViewController::incrementNumberOfPindelRunsOnIPad() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setInteger_forKey(static_cast<ns::Integer>(numberOfPindleRunsOnIPad() + 1), cPindleRunningOnIPadCount);
    defaults->synchronize();
}

ns::UInteger VLNRootViewController::numberOfPindleRunsOnIPad() {
    const ns::Integer count = ns::UserDefaults::standardUserDefaults()->integerForKey(cPindleRunningOnIPadCount);
    // A missing key reads as 0 and a negative value is clamped to 0, since the cast would turn -1
    // into a huge unsigned number. A stored -3 thus becomes 1 at the next increment.
    return count > 0 ? static_cast<ns::UInteger>(count) : 0;
}

// ---- clearing the screen

void VLNRootViewController::dismissPresentedViewControllerAndPopoversWithCompletion(DismissCompletion completion) {
    // Borrows completion by reference, so it serves only the paths that answer before this method
    // returns. The animated dismissal at the end outlives the call and carries its own copy.
    auto finish = [&completion](bool dismissed) {
        if (completion) ns::callOnceAndClear(completion, dismissed);
    };
    // Tested before anything is closed: when an alert is up, the popover and any presented screen
    // stay as they are and the caller hears false.
    if (!NYXAlertView::visibleAlertViews().empty()) {
        ns::Log("Could not dismiss presented ViewController or Popovers - there is a NYXAlertView instance that is visible");
        finish(false);
        return;
    }
    // The field is emptied before the dismissal starts, so code that runs during it finds no
    // current popover. With nothing else presented the caller hears true at once, without waiting
    // for the animation.
    if (auto popover = std::exchange(pPopoverController, nullptr)) popover->dismissPopoverAnimated(true);
    if (!presentedViewController()) {
        finish(true);
        return;
    }
    // The lock only matters once a presented screen has to go. By now the popover is already
    // closed, so false does not mean that nothing changed.
    if (VLNLockScreenController::getInstance()->isLocked()) {
        ns::Log("Could not dismiss presented ViewController or Popovers  - the App is locked with Passcode");
        finish(false);
        return;
    }
    // Here the answer comes after the dismissal has finished, so the caller can present something
    // new from its completion.
    dismissViewControllerAnimated_completion(true, [completion]() mutable {
        if (completion) ns::callOnceAndClear(completion, true);
    });
}

void VLNRootViewController::dismissPresentedViewControllerAndPerform_retryCount(std::function<void()> operation,
                                                                               std::optional<int> retries) {
    std::weak_ptr<VLNRootViewController> weak = self();
    // An empty retries marks a fresh request; the delayed calls below pass the number left. The
    // operation runs only after a true answer, and is dropped if the root is gone by then.
    dismissPresentedViewControllerAndPopoversWithCompletion([weak, operation, retries](bool dismissed) {
        auto root = weak.lock();
        if (!root) return;
        if (dismissed) {
            if (operation) operation();
            return;
        }
        // Only the app lock is worth waiting for; a visible alert drops the request.
        if (!VLNLockScreenController::getInstance()->isLocked()) return;
        // A fresh request gets 10, and each further attempt one less. The attempt that arrives
        // with 1 computes 0 and gives up instead of scheduling another.
        const int next = retries ? *retries - 1 : cRetries;
        if (next < 1) {
            ns::Log("dismissPresentedViewControllerAndPerform: Giving up the operation!");
            return;
        }
        // Each retry goes through the whole clearing again, so a popover opened during the wait is
        // closed as well, and an alert that appeared meanwhile ends the request.
        ns::RunLoop::main().performAfterDelay(root, u"dismissPresentedViewControllerAndPerform:withObject:retryCount:", ns::Id(),
                                              cRetryInterval, [weak, operation, next] {
                                                  if (auto again = weak.lock())
                                                      again->dismissPresentedViewControllerAndPerform_retryCount(operation, next);
                                              });
    });
}

void VLNRootViewController::dismissCurrentPopoverAnimated_withCompletion(bool animated, ns::Block<void()> completion) {
    auto popover = std::exchange(pPopoverController, nullptr);
    // With no popover the completion is not called; a caller that depends on it must test
    // pPopoverController first. Otherwise it runs as soon as the dismissal has been started, not
    // when the animation ends.
    if (!popover) return;
    popover->dismissPopoverAnimated(animated);
    if (completion) completion();
}

void VLNRootViewController::dismissPopoverOrViewController_withCompletion(const ui::ViewControllerPtr& controller,
                                                                          ns::Block<void()> completion) {
    // The popover takes precedence: when there is one, the controller is left alone and the
    // completion runs at once. Without a popover the completion is passed to the controller's
    // dismissal, and with neither it is not run.
    if (pPopoverController) {
        dismissCurrentPopoverAnimated_withCompletion(true, nullptr);
        if (completion) completion();
        return;
    }
    if (controller) controller->dismissViewControllerAnimated_completion(true, std::move(completion));
}

// ---- presented screens

std::shared_ptr<ui::PopoverController> VLNShowRootPopover(VLNRootViewController& root, const ui::ViewControllerPtr& content,
                                                          const std::shared_ptr<ui::BarButtonItem>& button,
                                                          const std::function<void(const std::shared_ptr<ui::PopoverController>&)>& handOver) {
    auto popover = std::make_shared<ui::PopoverController>(content);
    // The arrow in the theme's colour.
    VLNPopoverBackgroundView::installIn(*popover);
    popover->setPopoverContentSize(VLNRootViewController::popoverPreferredContentSize());
    // Gives the caller the popover before it is on screen, for setup that cannot wait for the
    // return value.
    if (handOver) handOver(popover);
    // The arrow points down, so the popover stands above its button. Without a button the anchor
    // is an empty rectangle at the view's origin.
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(button ? button->frameInWindow() : ui::Rect{}, root.view(),
                                                                            ui::PopoverArrowDirectionDown, true);
    return popover;
}

void VLNRootViewController::openShareMenuWithView(ns::UInteger mode) {
    // Paired with didUsePopoverButton at the end: a refused tap leaves here and is not counted as
    // a use.
    if (!canUserPopoverButton()) return;
    auto menu = std::make_shared<VLNShareViewController>();
    auto navigation = ui::NavigationController::initWithRootViewController(menu);
    // The menu also opens with no text document on screen; these three fields then keep their
    // initial values.
    if (auto text = pCurrentTextDocumentViewController()) {
        menu->pTextView = text->pTextView;
        menu->pDocument = text->pDocument;
        menu->pDocumentViewController = text;
    }
    menu->pManagedObjectContext = pManagedObjectContext();
    menu->pPresentViewOnOpen = mode;
    if (UIDevice_NYXAdditions::isPadInterface()) {
        // The old popover has to go before the field is overwritten, or it would stay on screen
        // with the root no longer able to dismiss it. It goes without animation because the next
        // one is shown immediately.
        if (pPopoverController) dismissCurrentPopoverAnimated_withCompletion(false, nullptr);
        pPopoverController = VLNShowRootPopover(*this, navigation, pShareButton);
        menu->pPopoverController = pPopoverController;
        menu->pPopoverControllerButtonItem = pShareButton;
    } else {
        presentViewController_animated_completion(navigation, true, nullptr);
    }
    didUsePopoverButton();
}

void VLNRootViewController::showSettingsScreen() {
    ns::ErrorPtr error;
    auto presentation = VLNSettingsScreen::makePresentation(&error);
    if (!presentation) {
        ns::Log("The settings screen cannot be shown: %@", error ? error->localizedDescription() : ns::String(u"(null)"));
        return;
    }
    // Set only after the presentation was made, so a failure leaves the earlier controller in
    // place.
    pSettingsController = presentation->settingsController;
    if (UIDevice_NYXAdditions::isPadInterface()) {
        // A popover that is still in the field but no longer on screen needs no dismissal; the
        // assignment below simply replaces it.
        if (pPopoverController && pPopoverController->isPopoverVisible()) dismissCurrentPopoverAnimated_withCompletion(false, nullptr);
        pPopoverController = VLNShowRootPopover(*this, presentation->navigationController, pSettingsButton);
    } else {
        presentViewController_animated_completion(presentation->navigationController, true, nullptr);
    }
}

// ---- the Safari view

void VLNRootViewController::showSafariControllerWithURL_alternativeURL_reopenKeyboard(const ns::URLPtr& url, const ns::URLPtr& alternative,
                                                                                    bool reopenKeyboard) {
    pSafariURL = url;
    pSafariAlternativeURL = alternative;
    // Cleared before any early return, so a keyboard request left from an earlier page cannot take
    // effect after this one.
    pSafariIsOpeningKeyboard = false;
    if (!pSafariURL) return;
    if (!VLNWebBrowserViewController::isLoadableURL(pSafariURL)) {
        ns::Log("Safari: refusing a URL that is not http or https: %@", pSafariURL->absoluteString());
        pSafariURL = nullptr;
        return;
    }
    // The keyboard comes back only if it was in use: with reopenKeyboard true but no editing under
    // way, the flag stays false.
    if (pIsEditing) pSafariIsOpeningKeyboard = reopenKeyboard;
    auto safari = std::make_shared<wk::SafariViewController>(pSafariURL);
    // The member keeps the delegate alive after this method returns, while the Safari view is
    // still up. Each showing replaces the previous delegate.
    pSafariDelegate_ = std::make_shared<SafariDelegate>(self());
    safari->setDelegate(pSafariDelegate_);
    safari->setModalPresentationStyle(ui::ModalPresentationStyle::PageSheet);
    presentViewController_animated_completion(safari, true, nullptr);
}

void VLNRootViewController::showWebBrowserViewControllerWithURL(const ns::URLPtr& url) {
    showSafariControllerWithURL_alternativeURL_reopenKeyboard(url, nullptr, true);
}

void VLNRootViewController::safariViewController_didCompleteInitialLoad(bool loaded) {
    // The address can be null here, since safariViewControllerDidFinish clears it.
    ns::Log("Safari: Loaded = %@ (url: '%@')", ns::String(loaded ? u"YES" : u"NO"),
            pSafariURL ? pSafariURL->absoluteString() : ns::String(u"(null)"));
}

void VLNRootViewController::safariViewControllerDidFinish() {
    if (pSafariIsOpeningKeyboard) {
        // Cleared before the wait, so one closing brings the keyboard back once.
        pSafariIsOpeningKeyboard = false;
        std::weak_ptr<VLNRootViewController> weak = self();
        ns::RunLoop::main().performAfterDelay(self(), u"beginEditing", ns::Id(), cKeyboardBackDelay, [weak] {
            auto root = weak.lock();
            if (!root) return;
            // The document is looked up after the delay, so editing begins in whichever text page
            // is current then, and not at all if there is none.
            if (auto text = root->pCurrentTextDocumentViewController()) text->beginEditing();
        });
    }
    pSafariURL = nullptr;
}

// ---- the in-app browser

void VLNRootViewController::registerWebBrowserObserver() {
    // The notification centre holds the block for as long as it is registered; a strong pointer in
    // it would keep the root alive too.
    std::weak_ptr<VLNRootViewController> weak = self();
    pWebBrowserObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        cOpenURLInWebViewNotification, ns::Id(), [weak](const ns::Notification& notification) {
            auto root = weak.lock();
            if (!root) return;
            const auto& info = notification.userInfo();
            root->showWebBrowserWithURL_fallbackURL_presentingViewController(info.objectForKey(u"mainURL").objectAs<ns::URL>(),
                                                                            info.objectForKey(u"fallbackURL").objectAs<ns::URL>(),
                                                                            info.objectForKey(u"presentingVC").objectAs<ui::ViewController>());
        });
}

void VLNRootViewController::showWebBrowserWithURL_fallbackURL_presentingViewController(const ns::URLPtr& main, const ns::URLPtr& fallback,
                                                                                       const ui::ViewControllerPtr& presenting) {
    // The address may be null, because it is read from a notification. It is refused before any
    // popover is closed, so a bad request leaves the screen unchanged.
    if (!VLNWebBrowserViewController::isLoadableURL(main)) {
        ns::Log("VLNWebBrowserViewController refuses to load URL = %@ (only http and https are loaded)",
                main ? main->absoluteString() : ns::String(u"(null)"));
        return;
    }
    auto browser = std::make_shared<VLNWebBrowserViewController>();
    browser->pURL = main;
    browser->pAlternativeURL = fallback;
    ui::ViewControllerPtr presenter = self();
    if (UIDevice_NYXAdditions::isPadInterface()) {
        // On a tablet the root presents and the given controller is passed over, as it may belong
        // to the popover being closed here.
        if (pPopoverController) dismissCurrentPopoverAnimated_withCompletion(true, nullptr);
    } else if (presenting) {
        presenter = presenting;
    }
    // The presenter may already show a screen (the storage panel): the browser goes on top of it.
    while (presenter->presentedViewController()) presenter = presenter->presentedViewController();
    // A controller that already presents another cannot present a second one, so the browser is
    // shown from the last controller in the chain.
    presenter->presentViewController_animated_completion(browser, true, nullptr);
}

// ---- view life cycle

void VLNRootViewController::viewDidAppear(bool animated) {
    // This also runs when a full-screen view that covered the root goes away, so each step below
    // must bear being repeated.
    VLNViewController::viewDidAppear(animated);
    configureToolbar();
    if (UIDevice_NYXAdditions::isPhoneInterface()) notifyVelmoraNeedsAttention(false);
    if (auto shown = pCurrentDocumentViewController()) updatePageViewControllerWithViewController(shown, ui::PageDirection::Forward, false, nullptr);
}
