// The library's panels as the root screen's open and save panels.
#include "App/LibraryPanels.hpp"

#include "Dockra/UI/DXDockra+Panels.hpp"
#include "Dockra/UI/DXPanelSteps.hpp"
#include "Formats/Share/SavePanelProvider.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Shell/Root/VLNOpenPanel.hpp"
#include "Shell/Root/VLNSavePanel.hpp"

namespace velmora {

namespace {

// Fits the storage library's file panels to the panel interfaces of the root screen and the share
// menu. The root's makers produce a new adapter for each panel; the adapter builds the library's
// controller when first asked for it, gives it the root's values and passes its result to the
// root's callback. A save panel can also be presented directly, without that controller. Results
// reach an adapter through a weak pointer and are dropped once it is gone. Completion blocks go
// through the main queue and are cleared as they are called.
void completeLater(ns::Block<void()> completion) {
    ns::dispatchMain([completion = std::move(completion)]() mutable { ns::callOnceAndClear(completion); });
}

// The library's open panel, which the root screen shows in its navigation
// controller (a popover on a tablet).
class LibraryOpenPanel final : public VLNOpenPanel {
public:
    ns::String className() const override { return u"LibraryOpenPanel"; }

    std::shared_ptr<ui::ViewController> viewController() override {
        // Later calls get the same controller. The initial controller type is read only when it is
        // built, so it must be set before the first call.
        if (panel_) return panel_;
        panel_ = DXDockra_Panels::openFileViewController();
        panel_->setPInitialViewControllerType(pInitialViewControllerType);
        // Weak, because this adapter owns the controller and the controller holds the callbacks; a
        // strong pointer in them would keep both alive for good. It also means the adapter itself
        // must be held by a shared pointer, as the maker does.
        std::weak_ptr<LibraryOpenPanel> weak = std::static_pointer_cast<LibraryOpenPanel>(shared_from_this());
        panel_->setPCallback([weak](DXOpenFileViewController&, const DXFilePtr& file, const std::optional<ns::Data>& contents,
                                    const ns::Dictionary& attributes) {
            auto me = weak.lock();
            if (!me || !me->pCallback) return;
            // Copied and not moved out as in the save panel, so this panel can report more than
            // once.
            auto callback = me->pCallback;  // the root may let go of this panel while it handles the result
            callback(*me, file, contents, attributes.objectForKey(DXOpenFileAttributeKeyMode).integerValue(),
                     attributes.objectForKey(DXOpenFileAttributeKeyContext).integerValue());
        });
        panel_->setPShouldDownloadContentsCallback([weak](const DXFilePtr& file) {
            auto me = weak.lock();
            // Contents are downloaded unless the root's callback says no; a missing callback or a
            // panel already gone counts as yes.
            return !me || !me->pShouldDownloadContentsCallback || me->pShouldDownloadContentsCallback(file);
        });
        return panel_;
    }

    void setPPopoverController(const std::shared_ptr<ui::PopoverController>& popover) override {
        VLNOpenPanel::setPPopoverController(popover);
        // Before viewController has built the controller, only the base class gets the popover,
        // and building does not hand it over later. Set the popover and its button after that
        // call.
        if (panel_) panel_->setPPopoverController(popover);
    }

    void setPPopoverControllerButtonItem(const std::shared_ptr<ui::BarButtonItem>& item) override {
        VLNOpenPanel::setPPopoverControllerButtonItem(item);
        if (panel_) panel_->setPPopoverControllerButtonItem(item);
    }

private:
    // Nil until the first call of viewController.
    std::shared_ptr<DXOpenFileViewController> panel_;
};

// The save panel; the library's entry point dismisses it before it reports.
class LibrarySavePanel final : public VLNSavePanel {
public:
    ns::String className() const override { return u"LibrarySavePanel"; }

    void presentFromViewController(ui::ViewController& presenter) override {
        auto screen = std::static_pointer_cast<ui::ViewController>(presenter.shared_from_this());
        std::weak_ptr<LibrarySavePanel> weak = std::static_pointer_cast<LibrarySavePanel>(shared_from_this());
        // The closure keeps its own copy, so the library can still ask for the contents after this
        // adapter is gone. With no provider it answers nil, as an empty function must not be
        // called.
        auto provider = pContentProvider;
        DXDockra_Panels::SaveRequest request{pFileName, pExtension,
                                             [provider](const DXStorageType& type) { return provider ? provider(type) : std::nullopt; },
                                             {}};
        // A panel that ends without a saved file still reports, with nil as the file.
        DXDockra_Panels::presentSavePanel(screen, std::move(request), [weak](const std::optional<DXDockra_Panels::SavedFile>& saved) {
            auto me = weak.lock();
            if (!me || !me->pCallback) return;
            // Taken out before the call, so a save is reported once only, and the root may set a
            // new callback or let go of this panel while it handles the result.
            auto callback = std::move(me->pCallback);
            // A function that was moved from is not sure to be empty, so it is cleared for the
            // test above to hold on a second report.
            me->pCallback = nullptr;
            callback(*me, saved ? saved->file : nullptr);
        });
    }

    // Takes nothing off the screen itself; it only runs the completion, after the current call has
    // returned to the main queue.
    void dismissWithCompletion(ns::Block<void()> completion) override { completeLater(std::move(completion)); }

    // The library's panel itself, for the tablet's popover: the root takes it off the screen.
    std::shared_ptr<ui::ViewController> viewController() override {
        // The file name, extension and content provider are copied into the controller on the
        // first call; changes made to them afterwards do not reach it.
        if (panel_) return panel_;
        panel_ = DXDockra_Panels::saveFileViewController();
        panel_->setPFileName(pFileName);
        panel_->setPExtension(pExtension);
        auto provider = pContentProvider;
        panel_->setPContentProvider([provider](const DXStorageType& type) { return provider ? provider(type) : std::nullopt; });
        std::weak_ptr<LibrarySavePanel> weak = std::static_pointer_cast<LibrarySavePanel>(shared_from_this());
        panel_->setPCallback([weak](DXSaveFileViewController&, const DXFilePtr& file) {
            auto me = weak.lock();
            if (!me || !me->pCallback) return;
            // The same single report as in presentFromViewController. Both ways use the one
            // callback, so whichever reports first uses it up.
            auto callback = std::move(me->pCallback);
            me->pCallback = nullptr;
            callback(*me, file);
        });
        return panel_;
    }

    void setPPopoverController(const std::shared_ptr<ui::PopoverController>& popover) override {
        VLNSavePanel::setPPopoverController(popover);
        // As with the open panel, the popover reaches the controller only once viewController has
        // built it.
        if (panel_) panel_->setPPopoverController(popover);
    }

    void setPPopoverControllerButtonItem(const std::shared_ptr<ui::BarButtonItem>& item) override {
        VLNSavePanel::setPPopoverControllerButtonItem(item);
        if (panel_) panel_->setPPopoverControllerButtonItem(item);
    }

private:
    // Stays nil when the panel is shown by presentFromViewController, which does not use it.
    std::shared_ptr<DXSaveFileViewController> panel_;
};

// The library's save panel for the share menu's Save As and export.
class LibrarySavePanelProvider final : public SavePanelProvider {
public:
    // Keeps no state between requests: each gets a new controller, so one provider object can
    // serve them all.
    ui::ViewControllerPtr saveFileViewControllerWithRequest(SavePanelRequest request) override {
        auto panel = DXDockra_Panels::saveFileViewController();
        panel->setPFileName(request.fileName);
        panel->setPExtension(request.extension);
        ns::Array disabled;
        for (const auto& type : request.disabledStorages) disabled.push_back(ns::Id(type));
        panel->setPDisabledStorages(std::move(disabled));
        // Moved into the closure, which outlives the request; the request itself ends with this
        // call.
        auto contents = std::move(request.contentProvider);
        panel->setPContentProvider([contents](const DXStorageType& type) { return contents ? contents(type) : std::nullopt; });
        auto callback = std::move(request.callback);
        // The finished controller comes in as an argument. Capturing the panel here instead would
        // make it hold itself through its own callback.
        panel->setPCallback([callback](DXSaveFileViewController& done, const DXFilePtr& file) {
            if (callback) callback(std::static_pointer_cast<ui::ViewController>(done.shared_from_this()), file);
        });
        // The request holds the popover and its button weakly, so either may be nil by now.
        panel->setPPopoverController(request.popoverController.lock());
        panel->setPPopoverControllerButtonItem(request.popoverControllerButtonItem.lock());
        return panel;
    }
};

}  // namespace

void registerLibraryPanels() {
    // The share menu gets one provider object for all requests, while the two makers below create
    // a new panel each time, because those panels keep a callback and a controller of their own.
    SavePanelProvider::registerProvider(std::make_shared<LibrarySavePanelProvider>());
    VLNOpenPanel::registerMaker([] { return std::make_shared<LibraryOpenPanel>(); });
    VLNSavePanel::registerMaker([] { return std::make_shared<LibrarySavePanel>(); });
    // Adds the panels' own step verbs, so this function belongs before
    // AppSteps::registerStepVerbs, which is to come after the other subsystems' verbs.
    DXPanelSteps::registerStepVerbs();
}

}  // namespace velmora
