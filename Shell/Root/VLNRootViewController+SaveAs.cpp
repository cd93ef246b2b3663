// Save As: the save panel is handed the proposed name and a provider of the
// document's bytes for whichever storage the user picks, and the document is
// bound to the file the panel wrote.
#include "Shell/Root/VLNRootViewController.hpp"

#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/Root/VLNSavePanel.hpp"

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
    panel->setPCallback([weak, document, finishWith](VLNSavePanel& shown, const DXFilePtr& file) {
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
        shown.dismissWithCompletion([weak, keep, file, finishWith] {
            if (auto owner = weak.lock(); owner && owner->pSavePanel == keep) owner->pSavePanel = nullptr;
            ns::callOnceAndClear(*finishWith, file);
        });
    });
    pSavePanel = panel;
    // While the page overview is up the root is presenting it and could not
    // present the panel as well: the overview presents it then.
    auto overview = pOverviewController;
    if (overview && overview->isViewLoaded() && overview->view()->window()) {
        panel->presentFromViewController(*overview);
        return;
    }
    panel->presentFromViewController(*this);
}
