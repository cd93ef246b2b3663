// The base page controller: path label, bottom constraint, status check,
// thumbnail and the handling of deleted store objects.
#include "Editor/Pages/VLNDocumentViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/ViewRendering.hpp"
#include "Toolkit/Additions/NYXNotificationObserver.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

// Document, linked document and file may each be null here: the empty page has no document, and
// processDeletedObjectsAfterManagedObjectContextChange can clear pDocument while the page is still
// on screen.
VLNDocumentViewController::~VLNDocumentViewController() {
    // Downloads and information loads started for this page stop; an upload of its text goes on.
    auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr;
    auto file = remote ? remote->pRemoteFile() : nullptr;
    if (file) file->cancelAllRequestsExceptForContentsUpload();
}

void VLNDocumentViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Read at load, so whatever constant the constraint has at that moment counts as its resting
    // value.
    pBottomConstraintInitialValue = pBottomLayoutConstraint ? pBottomLayoutConstraint->constant() : 0.0;
}

void VLNDocumentViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Refreshed on every appearance, since the link or the path may have changed while the page
    // was off screen. The call is virtual, so a page with its own label text gets its override run
    // here.
    updatePathLabel();
}

void VLNDocumentViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The page owns the observer, so a block holding a strong pointer to the page would close a
    // cycle and the destructor, which cancels the file's requests, would not run.
    auto weak = weakSelf<VLNDocumentViewController>();
    pNotificationObserver = std::make_shared<NYXNotificationObserver>();
    pNotificationObserver->observeNotificationName_withBlock(ui::UIApplicationDidBecomeActiveNotification, [weak](const ns::Notification&) {
        if (auto me = weak.lock()) me->checkRemoteDocumentStatus();
    });
    // The object filter keeps out changes of other contexts. A page without a context registers
    // nothing here and so does not clear its references by this route.
    if (pManagedObjectContext)
        pNotificationObserver->observeNotificationName_forObject_withBlock(
            cd::NSManagedObjectContextObjectsDidChangeNotification, ns::Id(pManagedObjectContext), [weak](const ns::Notification& note) {
                if (auto me = weak.lock()) me->processDeletedObjectsAfterManagedObjectContextChange(note.userInfo());
            });
}

void VLNDocumentViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Done in will-disappear because the thumbnail is rendered from the live view. It is stored
    // before the page services hear that the page is leaving.
    createAndSaveThumbImage();
    VLNPageServicesRegistry::shared().documentViewControllerWillDisappear(*this);
}

void VLNDocumentViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    destroyNotificationObserver();
}

void VLNDocumentViewController::destroyNotificationObserver() { pNotificationObserver.reset(); }

void VLNDocumentViewController::updatePathLabel() {
    auto label = pPathLabel.lock();
    if (!label || !pDocument) return;
    auto remote = pDocument->pRemoteDocument();
    auto file = remote ? remote->pRemoteFile() : nullptr;
    // The display name stands in whenever there is no linked document or it has no file.
    if (!file) {
        label->setText(pDocument->pDisplayName());
        return;
    }
    std::optional<ns::String> shortName;
    if (file->pStorageType()) shortName = DXDockra::sharedKit()->shortNameForStorageType(*file->pStorageType());
    label->setText(ns::stringWithFormat("%@: %@", ns::Id(shortName.value_or(u"")), ns::Id(file->pHumanRedablePath().value_or(u""))));
}

void VLNDocumentViewController::togglePathLabelLineBreakMode() {
    auto label = pPathLabel.lock();
    if (!label) return;
    switch (label->pLineBreakMode) {
    case ui::LineBreakByTruncatingMiddle: label->pLineBreakMode = ui::LineBreakByTruncatingTail; break;
    case ui::LineBreakByTruncatingTail: label->pLineBreakMode = ui::LineBreakByTruncatingHead; break;
    // Takes the head mode and also any mode not in the cycle, so the next tap always lands on a
    // known one.
    default: label->pLineBreakMode = ui::LineBreakByTruncatingMiddle; break;
    }
    // The mode is a plain field whose assignment triggers no redraw, so the label must be asked
    // for one.
    label->setNeedsDisplay();
}

void VLNDocumentViewController::onPathLabelButtonTouchDown() {
    if (auto label = pPathLabel.lock()) label->pHighlighted = true;
}

void VLNDocumentViewController::onPathLabelButtonTouchUpInside() {
    togglePathLabelLineBreakMode();
    if (auto label = pPathLabel.lock()) label->pHighlighted = false;
}

// Ends the highlight like a finished tap, but leaves the truncation as it was.
void VLNDocumentViewController::onPathLabelButtonTouchCancel() {
    if (auto label = pPathLabel.lock()) label->pHighlighted = false;
}

void VLNDocumentViewController::checkRemoteDocumentStatus() {
    auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr;
    if (!remote) return;
    auto weak = weakSelf<VLNDocumentViewController>();
    // The block holds the linked document strongly, so its status can be read even if pDocument
    // has been cleared meanwhile, but the page only weakly, so a slow check does not keep a closed
    // page alive.
    remote->checkRemoteStatusAndAllowStorageOpening_withCompletion(false, [weak, remote] {
        auto me = weak.lock();
        if (me && remote->pRemoteStatus() == VLNRemoteDocumentStatusModified) me->remoteDocumentWasChanged();
    });
}

void VLNDocumentViewController::showSynchronizationErrorAlert() {
    NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::LocalizedString(u"VLN_Sync_ErrorTitle"), ns::LocalizedString(u"VLN_Sync_ErrorMsg"), ns::LocalizedString(u"VLN_Dialog_OK"))
        ->show();
}

double VLNDocumentViewController::thumbImageScale() { return UIDevice_NYXAdditions::isPadInterface() ? 0.35 : 0.7; }

ns::String VLNDocumentViewController::getFilename() const {
    auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr;
    auto file = remote ? remote->pRemoteFile() : nullptr;
    if (file && file->pHumanRedablePath()) return file->pHumanRedablePath()->lastPathComponent();
    return ns::LocalizedString(u"VLN_General_Untitled");
}

void VLNDocumentViewController::createAndSaveThumbImage() {
    // Both references are cleared when the store deletes their objects, so a page deleted while on
    // screen writes no thumbnail when it leaves.
    if (!pPage || !pDocument) return;
    auto image = createThumbImage();
    if (image)
        pPage->saveThumbImage(image);
    else if (pPage->pHasThumbImage())
        pPage->deleteThumbImage();
}

ui::Size VLNDocumentViewController::sizeForDrawingThumbImage() {
    const ui::Rect bounds = view()->bounds();
    // A 320 by 480 view in portrait gives 320 - 4 = 316; turned to 480 by 320 it takes the height
    // and gives 316 again, so the thumbnail keeps its size across rotation. A side of 4 points or
    // less gives zero or a negative size, which createThumbImage turns into no image.
    const double side = (UIScreen_NYXAdditions::isPortraitOrientation() ? bounds.size.width : bounds.size.height) - 4;
    return ui::Size{side, side};
}

std::shared_ptr<ui::Image> VLNDocumentViewController::createThumbImage() {
    const ui::Size size = sizeForDrawingThumbImage();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // Begin and end must stay paired, and the image has to be fetched before the end call, which
    // removes the context. The scale shrinks the bitmap: 316 points at 0.7 make about 221 pixels a
    // side.
    ui::GraphicsBeginImageContextWithOptions(size, true, thumbImageScale());
    drawThumbImageWithSize(size);
    auto image = ui::GraphicsGetImageFromCurrentImageContext();
    ui::GraphicsEndImageContext();
    return image;
}

void VLNDocumentViewController::drawThumbImageWithSize(const ui::Size&) {
    auto* context = ui::GraphicsGetCurrentContext();
    if (!context) return;
    const ui::Rect bounds = view()->bounds();
    context->setFillColor(*ui::Color::whiteColor());
    // Fills and draws over the whole view, not the square passed in; the context clips the rest,
    // so a 320 by 480 view keeps its top left 316 points. The white shows through where the view
    // is transparent, and is all that is left when the view gives no picture.
    context->fillRect(bounds);
    if (auto picture = ui::ImageFromView(*view(), thumbImageScale())) picture->drawInRect(bounds);
}

void VLNDocumentViewController::processDeletedObjectsAfterManagedObjectContextChange(const ns::Dictionary& userInfo) {
    auto deleted = userInfo.objectForKey(cd::NSDeletedObjectsKey).array();
    if (!deleted || deleted->empty()) return;
    for (const ns::Id& object : *deleted) {
        auto item = object.object();
        // Compares object identity, not content. The loop runs on after a match because one change
        // can delete both the document and the page.
        if (pDocument && item.get() == pDocument.get()) pDocument.reset();
        if (pPage && item.get() == pPage.get()) pPage.reset();
    }
}
