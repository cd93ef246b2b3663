// The base of every page controller of the page view: the page and document
// it shows, the path label with the document's location, the resting value
// of the bottom constraint that follows the keyboard, a status check of the
// linked storage file whenever the app becomes active, the page thumbnail
// made when the page disappears, and the clearing of its references when the
// store deletes its page or document. A plain instance is the empty page: it
// has no path label and no bottom constraint.
#pragma once

#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Platform/UI/ViewController.hpp"

#include <memory>

class NYXNotificationObserver;

namespace ui {
class Image;
}

// The page's location line: truncated in the middle, at the tail or at the
// head as the user taps through, highlighted while its button is held.
class VLNPathLabel final : public ui::Label {
public:
    using ui::Label::Label;
    ui::LineBreakMode pLineBreakMode = ui::LineBreakByTruncatingMiddle;
    bool pHighlighted = false;
};

class VLNDocumentViewController : public ui::ViewController {
public:
    VLNDocumentViewController() = default;
    ~VLNDocumentViewController() override;
    ns::String className() const override { return u"VLNDocumentViewController"; }

    // ---- set by the root right after creation (document, page, root)
    // The root owns its page controllers (pager and cache), so a page only
    // looks back at it: a strong link here kept every root alive.
    std::weak_ptr<ns::Object> pRootViewController;
    VLNPagePtr pPage;
    VLNDocumentPtr pDocument;
    cd::ContextPtr pManagedObjectContext;

    // ---- outlets of the page's interface; nil on the empty page
    std::weak_ptr<VLNPathLabel> pPathLabel;
    std::shared_ptr<ui::LayoutConstraint> pBottomLayoutConstraint;
    // The bottom constraint's constant when the view was loaded (0 without one).
    double pBottomConstraintInitialValue = 0;
    // Observes did-become-active and the context's changes while on screen.
    std::shared_ptr<NYXNotificationObserver> pNotificationObserver;

    // ---- meant to be overridden
    // A status check found the linked file modified; nothing here.
    virtual void remoteDocumentWasChanged() {}
    // The thumbnail (nil when none can be made).
    virtual std::shared_ptr<ui::Image> createThumbImage();
    // The drawing area: a square of the view's width in portrait (height in
    // landscape) minus 4 points.
    virtual ui::Size sizeForDrawingThumbImage();
    // Draws the page into the current image context.
    virtual void drawThumbImageWithSize(const ui::Size& size);
    // "<storage short name>: <display path>" of the linked file, else the document's display name.
    virtual void updatePathLabel();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- operations
    // Asks the linked file's storage whether it changed (never opening a
    // closed storage); "modified" calls remoteDocumentWasChanged.
    void checkRemoteDocumentStatus();
    // "VLN_Sync_ErrorTitle" / "VLN_Sync_ErrorMsg" with "VLN_Dialog_OK".
    void showSynchronizationErrorAlert();
    // Stores the thumbnail of the page, or deletes a stale one when none can be made.
    void createAndSaveThumbImage();
    // 0.35 on a tablet interface, else 0.7.
    static double thumbImageScale();
    // The linked file's last path component, else the localised "VLN_General_Untitled".
    ns::String getFilename() const;

    // ---- path label actions
    // Middle -> tail -> head -> middle.
    void togglePathLabelLineBreakMode();
    void onPathLabelTapGesture() { togglePathLabelLineBreakMode(); }
    void onPathLabelButtonTouchDown();
    void onPathLabelButtonTouchUpInside();
    void onPathLabelButtonTouchCancel();

    // Clears pDocument and pPage when the store deleted them.
    void processDeletedObjectsAfterManagedObjectContextChange(const ns::Dictionary& userInfo);
    void destroyNotificationObserver();

protected:
    template <class T>
    std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
};

using VLNDocumentViewControllerPtr = std::shared_ptr<VLNDocumentViewController>;
