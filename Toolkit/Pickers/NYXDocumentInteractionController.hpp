// The open-in menu that reports through one completion: the identifier of
// the application that received the file, or nil at once when no menu could
// be shown. Closing the menu without a choice calls nothing; the completion
// is then dropped at clean-up. In light mode on system 13 and newer the
// navigation bar tint is black while the menu is up.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Services/Controllers/DocumentInteractionController.hpp"
#include "Platform/Text/Color.hpp"

#include <optional>

namespace ui {
class ViewController;
}

class NYXDocumentInteractionController : public svc::DocumentInteractionController,
                                         public svc::DocumentInteractionControllerDelegate {
public:
    using Completion =
        ns::Block<void(NYXDocumentInteractionController& controller, const std::optional<ns::String>& appIdentifier)>;

    explicit NYXDocumentInteractionController(ns::URLPtr url) : svc::DocumentInteractionController(std::move(url)) {}
    static std::shared_ptr<NYXDocumentInteractionController> interactionControllerWithURL(const ns::URLPtr& url) {
        return std::make_shared<NYXDocumentInteractionController>(url);
    }

    Completion pCompletion;
    bool pAnimate = false;
    std::optional<ns::String> pAppIdentifier;
    ui::ColorPtr pNaviTint;
    bool pFix = false;

    void presentOnViewController_animated_withCompletion(const std::shared_ptr<ui::ViewController>& controller,
                                                         bool animated, Completion completion);

    void documentInteractionController_willBeginSendingToApplication(
        svc::DocumentInteractionController& controller, const std::optional<ns::String>& application) override;
    void documentInteractionController_didEndSendingToApplication(
        svc::DocumentInteractionController& controller, const std::optional<ns::String>& application) override;
    void documentInteractionControllerDidDismissOpenInMenu(svc::DocumentInteractionController& controller) override;

    // Calls the completion (if any) with the identifier, then cleans up.
    void documentInteractionControllerCompletion(const std::optional<ns::String>& appIdentifier);
    // Drops the completion without calling it and lets go of the delegate link.
    void documentInteractionControllerCleanup();

    ns::String className() const override { return u"NYXDocumentInteractionController"; }

private:
    void restoreNavigationBarTint();
};
