// The open-in menu of a file, headless. Presenting it offers the receiving
// applications that open the file (see ReceivingApplications); with none it
// shows nothing and answers false. The user (a test or the host) then picks
// an application or closes the menu, and the delegate hears, in the
// platform's order:
//   pick:  willBeginSendingToApplication, didDismissOpenInMenu, then in a
//          later run-loop turn didEndSendingToApplication
//   close: didDismissOpenInMenu
#pragma once

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/UI/Geometry.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ui {
class View;
}

namespace svc {

class DocumentInteractionController;

class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionController_willBeginSendingToApplication(
        DocumentInteractionController& controller, const std::optional<ns::String>& application) {
        (void)controller, (void)application;
    }
    virtual void documentInteractionController_didEndSendingToApplication(
        DocumentInteractionController& controller, const std::optional<ns::String>& application) {
        (void)controller, (void)application;
    }
    virtual void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController& controller) {
        (void)controller;
    }
};

class DocumentInteractionController : public ns::Object {
public:
    explicit DocumentInteractionController(ns::URLPtr url) : url_(std::move(url)) {}
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(const ns::URLPtr& url) {
        return std::make_shared<DocumentInteractionController>(url);
    }

    const ns::URLPtr& URL() const { return url_; }
    void setURL(const ns::URLPtr& url) { url_ = url; }
    std::shared_ptr<DocumentInteractionControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DocumentInteractionControllerDelegate>& delegate) { delegate_ = delegate; }

    // Shows the menu anchored at `rect` in `view`. False, and nothing shown,
    // when no registered application opens the file or there is no view.
    bool presentOpenInMenuFromRect_inView_animated(const ui::Rect& rect, const std::shared_ptr<ui::View>& view,
                                                   bool animated);
    // Takes the menu away without telling the delegate (the app's own call).
    void dismissMenuAnimated(bool animated);

    // While the menu is shown: what it offers and where it is anchored.
    bool isMenuVisible() const { return menuVisible_; }
    const std::vector<ns::String>& offeredApplications() const { return offered_; }
    ui::Rect menuRect() const { return menuRect_; }
    bool menuWasAnimated() const { return menuAnimated_; }

    // The user's answers. False, and nothing happens, when the menu is not
    // shown (or, for a pick, does not offer that application).
    bool chooseApplication(const ns::String& identifier);
    bool closeMenu();

    ns::String className() const override { return u"UIDocumentInteractionController"; }

private:
    ns::URLPtr url_;
    std::weak_ptr<DocumentInteractionControllerDelegate> delegate_;
    bool menuVisible_ = false;
    bool menuAnimated_ = false;
    std::vector<ns::String> offered_;
    ui::Rect menuRect_;
};

}  // namespace svc
