// The headless document picker: the user's pick or cancel, told to the
// delegate after the picker has gone.
#include "Platform/Services/Controllers/DocumentPickerViewController.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"

namespace svc {

// The shared path of a pick and a cancel. A true answer means only that the dismissal was started;
// `tell` runs later, from its completion.
bool DocumentPickerViewController::dismissThenTell(
    ns::Block<void(DocumentPickerDelegate&, DocumentPickerViewController&)> tell) {
    if (!presentingViewController() || isBeingDismissed()) return false;
    auto self = std::static_pointer_cast<DocumentPickerViewController>(shared_from_this());
    // Capturing `self` keeps the picker alive until the dismissal ends. The delegate is looked up
    // only then, so one that has gone in the meantime is not told.
    dismissViewControllerAnimated_completion(true, [self, tell] {
        if (auto d = self->delegate()) tell(*d, *self);
    });
    return true;
}

bool DocumentPickerViewController::pickDocumentsAtURLs(const std::vector<ns::URLPtr>& picked) {
    // dismissThenTell checks the same, but an export or move would have touched the disk by then.
    if (!presentingViewController() || isBeingDismissed()) return false;
    // In the other modes, or with no files to hand over, this list reaches the delegate as picked,
    // even when empty.
    std::vector<ns::URLPtr> urls = picked;
    const bool handsOver = mode_ == DocumentPickerMode::ExportToService || mode_ == DocumentPickerMode::MoveToService;
    if (handsOver && !urls_.empty()) {
        // The pick names the destination folder; an existing file there is never replaced.
        auto& files = ns::FileManager::defaultManager();
        bool isDirectory = false;
        if (picked.size() != 1 || !picked.front() || !files.fileExistsAtPath_isDirectory(picked.front()->path(), &isDirectory) || !isDirectory)
            return false;
        urls.clear();
        for (const auto& source : urls_) {
            // The file keeps its name: /a/Letter.txt handed over to the folder /b becomes
            // /b/Letter.txt, which is also the URL the delegate gets.
            const ns::String target = picked.front()->path().stringByAppendingPathComponent(source->lastPathComponent());
            if (files.fileExistsAtPath(target)) return false;
            ns::ErrorPtr error;
            const bool placed = mode_ == DocumentPickerMode::MoveToService ? files.moveItemAtPath_toPath_error(source->path(), target, &error)
                                                                         : files.copyItemAtPath_toPath_error(source->path(), target, &error);
            if (!placed) return false;
            urls.push_back(ns::URL::fileURLWithPath(target));
        }
    }
    // The URLs are captured by value because the block outlives this call.
    return dismissThenTell([urls](DocumentPickerDelegate& d, DocumentPickerViewController& picker) {
        d.documentPicker_didPickDocumentsAtURLs(picker, urls);
    });
}

bool DocumentPickerViewController::cancel() {
    return dismissThenTell([](DocumentPickerDelegate& d, DocumentPickerViewController& picker) {
        d.documentPickerWasCancelled(picker);
    });
}

}  // namespace svc
