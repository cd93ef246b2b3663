// The document picker, headless: made with the document types it offers and
// a mode. The user (a test or the host) picks files or cancels; the picker
// dismisses itself and, once the dismissal has finished, tells its delegate.
// In the export and move modes the picker carries the files to hand over;
// the user's pick is then the destination folder, the files are copied
// (export) or moved (move) into it, and the delegate gets their new URLs.
#pragma once

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>
#include <vector>

namespace svc {

enum class DocumentPickerMode { Import = 0, Open = 1, ExportToService = 2, MoveToService = 3 };

class DocumentPickerViewController;

class DocumentPickerDelegate {
public:
    virtual ~DocumentPickerDelegate() = default;
    virtual void documentPicker_didPickDocumentsAtURLs(DocumentPickerViewController& picker,
                                                       const std::vector<ns::URLPtr>& urls) = 0;
    virtual void documentPickerWasCancelled(DocumentPickerViewController& picker) = 0;
};

class DocumentPickerViewController : public ui::ViewController {
public:
    DocumentPickerViewController(std::vector<ns::String> documentTypes, DocumentPickerMode mode)
        : documentTypes_(std::move(documentTypes)), mode_(mode) {}

    const std::vector<ns::String>& documentTypes() const { return documentTypes_; }
    DocumentPickerMode documentPickerMode() const { return mode_; }
    std::shared_ptr<DocumentPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DocumentPickerDelegate>& delegate) { delegate_ = delegate; }

    // The files an export or move hands over.
    const std::vector<ns::URLPtr>& URLs() const { return urls_; }
    void setURLs(std::vector<ns::URLPtr> urls) { urls_ = std::move(urls); }

    // The user's answers. False, and nothing happens, unless the picker is on
    // screen (presented and not being dismissed). An export or move whose
    // files cannot be placed into the picked folder also answers false and
    // the picker stays up.
    bool pickDocumentsAtURLs(const std::vector<ns::URLPtr>& urls);
    bool cancel();

    ns::String className() const override { return u"UIDocumentPickerViewController"; }

private:
    // Dismisses the picker animated, then runs `tell` with the delegate (if any).
    bool dismissThenTell(ns::Block<void(DocumentPickerDelegate&, DocumentPickerViewController&)> tell);

    std::vector<ns::String> documentTypes_;
    DocumentPickerMode mode_;
    std::vector<ns::URLPtr> urls_;
    std::weak_ptr<DocumentPickerDelegate> delegate_;
};

}  // namespace svc
