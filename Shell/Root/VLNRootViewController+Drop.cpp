// The root's own drop interaction: a drag that hovers over the pages stops
// page swiping until it leaves or ends, and the root proposes to take
// nothing, so that the editor's text view underneath receives the drop.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Platform/Foundation/Values/Log.hpp"

void VLNRootViewController::addDropInteraction() {
    auto root = view();
    auto interaction = std::make_shared<ui::DropInteraction>(std::static_pointer_cast<VLNRootViewController>(shared_from_this()));
    root->addInteraction(interaction);
    ns::Log("### root.%@ (%p) gets a drop handler.", root->className(), static_cast<const void*>(root.get()));
}

bool VLNRootViewController::dropInteraction_canHandleSession(ui::DropInteraction&, ui::DropSession&) { return true; }

void VLNRootViewController::dropInteraction_sessionDidEnter(ui::DropInteraction&, ui::DropSession&) { disablePageViewController(); }

ui::DropProposal VLNRootViewController::dropInteraction_sessionDidUpdate(ui::DropInteraction&, ui::DropSession&) {
    return {ui::DropOperation::Cancel};
}

void VLNRootViewController::dropInteraction_sessionDidExit(ui::DropInteraction&, ui::DropSession&) { enablePageViewController(); }

void VLNRootViewController::dropInteraction_sessionDidEnd(ui::DropInteraction&, ui::DropSession&) { enablePageViewController(); }
