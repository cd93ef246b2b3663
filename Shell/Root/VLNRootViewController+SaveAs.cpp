// Save As: the save panel is handed the proposed name and a provider of the
// document's bytes for whichever storage the user picks, and the document is
// bound to the file the panel wrote. On a phone the panel comes up as a
// screen of its own; on a tablet it is the root's one popover, pointing at
// the Share button, or at the page's cell while the page overview is up.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/Window.hpp"
#include "Shell/Overview/VLNOverviewViewController.hpp"
#include "Shell/Root/VLNSavePanel.hpp"
#include "Shell/Themes/VLNPopoverBackgroundView.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

namespace {

// A touch beside the popover closes it without the panel's answer: that is
// the user's cancel, and the caller hears of it as one.
class SaveAsPopoverWatcher final : public ui::PopoverControllerDelegate {
public:
    explicit SaveAsPopoverWatcher(std::weak_ptr<VLNSavePanel> panel) : panel_(std::move(panel)) {}
    void popoverControllerDidDismissPopover(ui::PopoverController&) override {
        auto panel = panel_.lock();
        if (!panel || !panel->pCallback) return;
        auto callback = std::move(panel->pCallback);
        panel->pCallback = nullptr;
        callback(*panel, nullptr);
    }

private:
    std::weak_ptr<VLNSavePanel> panel_;
};

}  // namespace

void VLNRootViewController::saveDocument_withName_extension_completion(const VLNDocumentPtr& document, const ns::String& name,
                                                                       const std::optional<ns::String>& extension,
                                                                       SaveCompletion completion) {
    auto finishWith = std::make_shared<SaveCompletion>(std::move(completion));
    auto panel = document ? VLNSavePanel::make() : nullptr;
    if (!panel) {
        if (document) ns::Log("Save as: no save panel is available");
        ns::dispatchMain([finishWith] { ns::callOnceAndClear(*finishWith, DXFilePtr()); });
        return;
    }
    panel->setPFileName(name);
    panel->setPExtension(extension && !extension->isEmpty() ? *extension : ns::String(u"txt"));
    // Built anew at every request, from the text as it is then.
    panel->setPContentProvider([document](const ns::String& storageType) { return document->contentsForSavingToStorageType(storageType); });
    std::weak_ptr<VLNRootViewController> weak = self();
    // Filled in when the panel shows in the root's popover.
    auto shownIn = std::make_shared<std::weak_ptr<ui::PopoverController>>();
    panel->setPCallback([weak, document, finishWith, shownIn](VLNSavePanel& shown, const DXFilePtr& file) {
        auto root = weak.lock();
        if (file && root && !document->isDeleted()) {
            document->setPSourceFileName(file->pName());
            document->setPName(file->pName());
            if (auto remote = document->pRemoteDocument()) {
                remote->setPRemoteFile(file->copy());
                remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
                remote->setPRemoteStatusCheckDate(ns::Date::now());
                remote->setPDirty(false);
            }
            root->saveContext();
        }
        auto keep = std::static_pointer_cast<VLNSavePanel>(shown.shared_from_this());
        auto popover = shownIn->lock();
        if (popover) {
            // The root's popover goes at once, and the caller hears at once.
            if (root && root->pPopoverController == popover) root->dismissCurrentPopoverAnimated_withCompletion(true, nullptr);
            popover->dismissPopoverAnimated(true);
            if (root && root->pSavePanel == keep) root->pSavePanel = nullptr;
            ns::callOnceAndClear(*finishWith, file);
            return;
        }
        shown.dismissWithCompletion([weak, keep, file, finishWith] {
            if (auto owner = weak.lock(); owner && owner->pSavePanel == keep) owner->pSavePanel = nullptr;
            ns::callOnceAndClear(*finishWith, file);
        });
    });
    pSavePanel = panel;
    // While the page overview is up the root is presenting it and could not
    // present the panel as well: the overview presents it then.
    auto overview = pOverviewController;
    const bool overviewShown = overview && overview->isViewLoaded() && overview->view()->window();
    auto screen = UIDevice_NYXAdditions::isPadInterface() ? panel->viewController() : nullptr;
    if (!screen) {
        panel->presentFromViewController(overviewShown ? *overview : static_cast<ui::ViewController&>(*this));
        return;
    }
    dismissCurrentPopoverAnimated_withCompletion(true, nullptr);
    auto navigation = ui::NavigationController::initWithRootViewController(screen);
    auto popover = std::make_shared<ui::PopoverController>(navigation);
    VLNPopoverBackgroundView::installIn(*popover);
    popover->setPopoverContentSize(popoverPreferredContentSize());
    auto watcher = std::make_shared<SaveAsPopoverWatcher>(panel);
    popover->setDelegate(watcher);
    // The popover holds its delegate weakly: the watcher lives as long as the panel's answer is awaited.
    auto answer = std::move(panel->pCallback);
    panel->setPCallback([answer, watcher](VLNSavePanel& shown, const DXFilePtr& file) mutable {
        auto keep = std::move(answer);
        keep(shown, file);
    });
    *shownIn = popover;
    pPopoverController = popover;
    panel->setPPopoverController(popover);
    panel->setPPopoverControllerButtonItem(pShareButton);
    auto page = document->pPage();
    if (auto cells = std::dynamic_pointer_cast<VLNOverviewViewController>(overview); overviewShown && cells && page) {
        cells->presentPopoverController_forItemWithPage(popover, page);
        return;
    }
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(pShareButton ? pShareButton->frameInWindow() : ui::Rect{},
                                                                            view(), ui::PopoverArrowDirectionDown, true);
}
