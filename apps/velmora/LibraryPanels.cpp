// The library's panels as the root screen's open and save panels.
#include "apps/velmora/LibraryPanels.hpp"

#include "Dockra/UI/DXDockra+Panels.hpp"
#include "Dockra/UI/DXPanelSteps.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Shell/Root/VLNOpenPanel.hpp"
#include "Shell/Root/VLNSavePanel.hpp"

namespace velmora {

namespace {

// Hands the completion to the main queue instead of calling it inside the dismiss call. The lambda
// is mutable because the captured block is cleared as it is called.
void completeLater(ns::Block<void()> completion) {
    ns::dispatchMain([completion = std::move(completion)]() mutable { ns::callOnceAndClear(completion); });
}

// The open panel in a navigation controller presented by the root screen.
class LibraryOpenPanel final : public VLNOpenPanel {
public:
    ns::String className() const override { return u"LibraryOpenPanel"; }

    void presentFromViewController(ui::ViewController& presenter) override {
        auto panel = DXDockra_Panels::openFileViewController();
        panel->setPInitialViewControllerType(pInitialViewControllerType);
        // The panel's callbacks hold this object weakly. It owns `navigation_`, which holds the
        // panel, which holds the callbacks, so a strong pointer here would close a ring and none
        // of them would be freed.
        std::weak_ptr<LibraryOpenPanel> weak = std::static_pointer_cast<LibraryOpenPanel>(shared_from_this());
        panel->setPCallback([weak](DXOpenFileViewController&, const DXFilePtr& file, const std::optional<ns::Data>& contents,
                                   const ns::Dictionary& attributes) {
            // The lock keeps this object alive until the callback returns; a result that comes
            // after the object is gone is dropped.
            auto me = weak.lock();
            if (!me || !me->pCallback) return;
            auto callback = me->pCallback;  // the root may let go of this panel while it handles the result
            callback(*me, file, contents, attributes.objectForKey(DXOpenFileAttributeKeyMode).integerValue(),
                     attributes.objectForKey(DXOpenFileAttributeKeyContext).integerValue());
        });
        // Answers yes when this object is gone or has no callback of its own, so contents are
        // downloaded unless the owner says otherwise.
        panel->setPShouldDownloadContentsCallback([weak](const DXFilePtr& file) {
            auto me = weak.lock();
            return !me || !me->pShouldDownloadContentsCallback || me->pShouldDownloadContentsCallback(file);
        });
        // Kept so that dismissWithCompletion has something to dismiss; the presenter is not
        // remembered.
        navigation_ = ui::NavigationController::initWithRootViewController(panel);
        presenter.presentViewController_animated_completion(navigation_, true, {});
    }

    void dismissWithCompletion(ns::Block<void()> completion) override {
        // Moved out first, so a second dismiss finds null and goes the short way below.
        auto navigation = std::move(navigation_);
        // With nothing on screen, either never presented or already gone, there is no dismissal to
        // wait for, yet the completion still has to run.
        if (!navigation || !navigation->presentingViewController()) return completeLater(std::move(completion));
        navigation->dismissViewControllerAnimated_completion(true, std::move(completion));
    }

private:
    std::shared_ptr<ui::NavigationController> navigation_;
};

// The save panel; the library's entry point dismisses it before it reports.
class LibrarySavePanel final : public VLNSavePanel {
public:
    ns::String className() const override { return u"LibrarySavePanel"; }

    void presentFromViewController(ui::ViewController& presenter) override {
        auto screen = std::static_pointer_cast<ui::ViewController>(presenter.shared_from_this());
        std::weak_ptr<LibrarySavePanel> weak = std::static_pointer_cast<LibrarySavePanel>(shared_from_this());
        // The provider is copied into the request, so contents can still be made if this panel
        // object is released meanwhile. Without a provider the request gets nullopt for every
        // type.
        auto provider = pContentProvider;
        DXDockra_Panels::SaveRequest request{pFileName, pExtension,
                                             [provider](const DXStorageType& type) { return provider ? provider(type) : std::nullopt; },
                                             {}};
        // The panel is held weakly here as well: the request does not keep it alive, and a result
        // for a released panel is dropped.
        DXDockra_Panels::presentSavePanel(screen, std::move(request), [weak](const std::optional<DXDockra_Panels::SavedFile>& saved) {
            auto me = weak.lock();
            if (!me || !me->pCallback) return;
            // Unlike the open panel, this one reports once: the callback is moved out before the
            // call, so a second result finds none. The assignment below is needed because a
            // moved-from function need not be empty.
            auto callback = std::move(me->pCallback);
            me->pCallback = nullptr;
            // An empty `saved` reaches the callback as a null file.
            callback(*me, saved ? saved->file : nullptr);
        });
    }

    // This class keeps no controller to take down, so only the completion is left to run, deferred
    // as in the open panel.
    void dismissWithCompletion(ns::Block<void()> completion) override { completeLater(std::move(completion)); }
};

}  // namespace

// Has to run before an open or save panel is asked for through the shell's classes. Each maker
// builds a new panel on each call, so callbacks and file names do not carry over from one use to
// the next.
void registerLibraryPanels() {
    VLNOpenPanel::registerMaker([] { return std::make_shared<LibraryOpenPanel>(); });
    VLNSavePanel::registerMaker([] { return std::make_shared<LibrarySavePanel>(); });
    DXPanelSteps::registerStepVerbs();
}

}  // namespace velmora
