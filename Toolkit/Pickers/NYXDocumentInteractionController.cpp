// The open-in menu with a completion: anchor, navigation bar tint fix, and
// the one call when a receiving application has taken the file.
#include "Toolkit/Pickers/NYXDocumentInteractionController.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Device.hpp"
#include "Platform/UI/NavigationBar.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

namespace {

// The menu's anchor: the bottom centre on a tablet (where it is a popover),
// the whole application frame elsewhere.
ui::Rect menuAnchor() {
    auto frame = ui::Screen::mainScreen().applicationFrame();
    if (ui::Device::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad)
        return ui::MakeRect(frame.width() / 2 - 20, frame.height() - 40, 40, 40);
    return frame;
}

}  // namespace

void NYXDocumentInteractionController::presentOnViewController_animated_withCompletion(
    const std::shared_ptr<ui::ViewController>& controller, bool animated, Completion completion) {
    pFix = false;
    if (UIDevice_NYXAdditions::isIOS13OrNewer() && !UIScreen_NYXAdditions::isDarkModeOnViewController(controller.get())) {
        // The light-mode menu takes the bar tint for its buttons; black keeps them readable.
        ns::Log(u"iOS 13 Fix AN!");
        pFix = true;
        auto appearance = ui::NavigationBar::appearance();
        pNaviTint = appearance->tintColor();
        appearance->setTintColor(ui::Color::blackColor());
    }
    auto self = std::static_pointer_cast<NYXDocumentInteractionController>(shared_from_this());
    pCompletion = std::move(completion);
    setDelegate(self);
    pAnimate = animated;

    auto view = controller ? controller->view() : nullptr;
    if (!presentOpenInMenuFromRect_inView_animated(menuAnchor(), view, true)) {
        // No menu means no dismissal to restore the tint at, so restore it here.
        if (pFix) restoreNavigationBarTint();
        documentInteractionControllerCompletion(std::nullopt);
    }
}

void NYXDocumentInteractionController::documentInteractionController_willBeginSendingToApplication(
    svc::DocumentInteractionController& controller, const std::optional<ns::String>& application) {
    (void)controller;
    pAppIdentifier = application;
}

void NYXDocumentInteractionController::documentInteractionController_didEndSendingToApplication(
    svc::DocumentInteractionController& controller, const std::optional<ns::String>& application) {
    (void)controller, (void)application;
    documentInteractionControllerCompletion(pAppIdentifier);
    pAppIdentifier.reset();
}

void NYXDocumentInteractionController::documentInteractionControllerDidDismissOpenInMenu(
    svc::DocumentInteractionController& controller) {
    (void)controller;
    if (pFix && UIDevice_NYXAdditions::isIOS13OrNewer()) restoreNavigationBarTint();
}

void NYXDocumentInteractionController::restoreNavigationBarTint() {
    ui::NavigationBar::appearance()->setTintColor(pNaviTint);
    ns::Log(u"iOS 13 Fix AUS!");
}

void NYXDocumentInteractionController::documentInteractionControllerCompletion(
    const std::optional<ns::String>& appIdentifier) {
    auto keepAlive = shared_from_this();  // the completion may drop the caller's last reference
    ns::callOnceAndClear(pCompletion, *this, appIdentifier);
    documentInteractionControllerCleanup();
}

void NYXDocumentInteractionController::documentInteractionControllerCleanup() {
    ns::Log(u"DocController cleaned up!");
    pCompletion = nullptr;
    setDelegate(nullptr);
}
