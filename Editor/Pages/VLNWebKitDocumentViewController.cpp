// The preview page: set-up, the loading rules by kind of document, the
// request filter while loading, the end and the failure of a load, the
// border removal, thumbnails and the reload after the linked file changed.
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Formats/Extraction/DocumentFormat.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageContext.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/GestureRecognizer.hpp"
#include "Platform/UI/ViewRendering.hpp"
#include "Platform/UI/Screen.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarViewController.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

#include <algorithm>

namespace {

// Drives one web view through loading, filtering, revealing and reloading a document. viewDidLoad
// sets the delegates and calls loadDocument, which raises pUseDocumentView and picks a loader.
// While that flag is up, requests go through the loading filter; a finished load lowers it and
// starts the delayed reveal. A failed load clears the weak pWebView and shows the info panel
// instead, so later steps that go through webView() find nothing and stop. When the linked file
// changes, the new contents are stored first and loadDocument then runs again.
constexpr double kScrollbarWidth = 14;

// Compares exactly, so the caller lower-cases the extension first and the lists hold lower-case
// entries without a dot. An empty extension matches neither list.
bool hasExtension(const std::vector<ns::String>& list, const ns::String& extension) {
    return std::find(list.begin(), list.end(), extension) != list.end();
}

}  // namespace

// A match makes the request filter cancel the request and load a page with a video element in its
// place, for sound files as well as films.
const std::vector<ns::String>& VLNWebKitDocumentViewController::multimediaExtensions() {
    static const std::vector<ns::String> list = {u"mpe", u"mpeg", u"mpg", u"avi", u"mov", u"qt", u"mp4", u"aac", u"au",
                                                 u"snd", u"m4a", u"mid", u"midi", u"aif", u"aifc", u"aiff", u"mp3", u"wav"};
    return list;
}

const std::vector<ns::String>& VLNWebKitDocumentViewController::imageExtensions() {
    static const std::vector<ns::String> list = {u"png", u"jpg", u"jpeg", u"bmp", u"gif", u"tiff", u"tif", u"tga"};
    return list;
}

// The run loop and the notification centre can outlive the page, so its pending timer and its
// theme registration are ended here.
VLNWebKitDocumentViewController::~VLNWebKitDocumentViewController() {
    if (pScrollPositionRestoreTimer) pScrollPositionRestoreTimer->invalidate();
    if (pThemeObserver) ns::NotificationCenter::defaultCenter().removeObserver(pThemeObserver);
}

// Works only while a shared_ptr owns the page: shared_from_this throws in a constructor, in the
// destructor or for an object on the stack. Hence controllerForDocument builds with make_shared.
std::shared_ptr<VLNWebKitDocumentViewController> VLNWebKitDocumentViewController::self() {
    return std::static_pointer_cast<VLNWebKitDocumentViewController>(shared_from_this());
}

// The result points at the delegate base inside the page but shares the page's own reference
// count, so no second owner comes into being that would delete the object twice.
std::shared_ptr<wk::WebViewDelegate> VLNWebKitDocumentViewController::webDelegateSelf() {
    auto me = self();
    return std::shared_ptr<wk::WebViewDelegate>(me, static_cast<wk::WebViewDelegate*>(me.get()));
}

// Sets the fields before anything asks for the view, because loadView copies the root and the
// document into the info panel and viewDidLoad starts loading the document.
std::shared_ptr<VLNWebKitDocumentViewController> VLNWebKitDocumentViewController::controllerForDocument(
    const VLNDocumentPtr& document, const VLNPagePtr& page, const ns::ObjectPtr& root, const cd::ContextPtr& context) {
    auto controller = std::make_shared<VLNWebKitDocumentViewController>();
    controller->pManagedObjectContext = context;
    controller->pDocument = document;
    controller->pPage = page;
    controller->pRootViewController = root;
    return controller;
}

// ---- set-up

void VLNWebKitDocumentViewController::loadView() {
    // The page as its interface lays it out: the location line on top, the
    // web view below it with the scroll bar along its right edge, and the
    // info panel over the same area, hidden.
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    auto root = std::make_shared<ui::View>(bounds);
    auto label = std::make_shared<VLNPathLabel>(ui::Rect{{0, 0}, {bounds.size.width, cPathLabelHeight}});
    // The height of 0 is a placeholder; layoutPageViews at the end of loadView gives the web view
    // its real frame.
    pageWebView_ = std::make_shared<wk::WebView>(ui::Rect{{0, cPathLabelHeight}, {bounds.size.width, 0}});
    root->addSubview(label);
    root->addSubview(pageWebView_);
    pPathLabel = label;
    // Two references to one web view: pageWebView_ keeps it for the page's lifetime, while
    // pWebView is weak and is cleared after a failed load to stop the steps that use it.
    pWebView = pageWebView_;
    pBottomLayoutConstraint = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        pageWebView_, ui::LayoutAttribute::Bottom, ui::LayoutRelation::Equal, root, ui::LayoutAttribute::Bottom, 1.0, 0.0);

    // The embedded scroll bar and info panel.
    pScrollbarViewController = std::make_shared<NYXScrollbarViewController>();
    addChildViewController(pScrollbarViewController);
    auto bar = pScrollbarViewController->view();
    // In a strip of its own: were the page the bar's parent, a faded bar
    // would leave the whole page deaf to the finger.
    scrollbarContainer_ = std::make_shared<ui::View>(ui::Rect{});
    scrollbarContainer_->addSubview(bar);
    root->addSubview(scrollbarContainer_);
    pScrollbarTrailingConstraint = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
        root, ui::LayoutAttribute::Trailing, ui::LayoutRelation::Equal, scrollbarContainer_, ui::LayoutAttribute::Trailing, 1.0, 0.0);
    pDocumentInfoViewController = std::make_shared<VLNDocumentInfoViewController>();
    // The panel gets its root and document before its view is first asked for below, so both are
    // there when that view is built.
    pDocumentInfoViewController->pRootViewController = pRootViewController;
    pDocumentInfoViewController->pDocument = pDocument;
    addChildViewController(pDocumentInfoViewController);
    auto info = pDocumentInfoViewController->view();
    info->setHidden(true);
    root->addSubview(info);
    // Must come before the layout call, which returns at once while the page has no view.
    setView(root);
    layoutPageViews(bounds.size);
}

// Sets frames by arithmetic from the given size. For a page of 400 by 700 the content starts at y
// 20 and is 680 high; with a trailing distance of 0 the bar's strip starts at x 386 (400 - 14),
// with a distance of 10 at 376. A page lower than the path label gives a content height of 0, not
// a negative one.
void VLNWebKitDocumentViewController::layoutPageViews(const ui::Size& size) {
    if (!isViewLoaded()) return;
    const ui::Rect content{{0, cPathLabelHeight}, {size.width, std::max(0.0, size.height - cPathLabelHeight)}};
    if (auto label = pPathLabel.lock()) label->setFrame(ui::Rect{{0, 0}, {size.width, cPathLabelHeight}});
    if (pageWebView_) pageWebView_->setFrame(content);
    const double trailing = pScrollbarTrailingConstraint ? pScrollbarTrailingConstraint->constant() : 0;
    if (scrollbarContainer_) {
        scrollbarContainer_->setFrame(
            ui::Rect{{content.size.width - kScrollbarWidth - trailing, content.origin.y}, {kScrollbarWidth, content.size.height}});
        // The bar fills its strip, so it takes the strip's bounds, whose origin is the strip's own
        // corner, and not its frame within the page.
        if (pScrollbarViewController) pScrollbarViewController->view()->setFrame(scrollbarContainer_->bounds());
    }
    if (pDocumentInfoViewController && pDocumentInfoViewController->isViewLoaded())
        pDocumentInfoViewController->view()->setFrame(content);
}

// Connects the delegates, the scroll bar and the tap before loadDocument, which comes last so that
// the first request already meets the filter and the end of the load is reported to this page.
void VLNWebKitDocumentViewController::viewDidLoad() {
    VLNDocumentViewController::viewDidLoad();
    pManageScrollPosition = true;
    auto web = webView();
    web->setDelegate(webDelegateSelf());
    auto me = self();
    web->scrollView()->setDelegate(std::shared_ptr<ui::ScrollViewDelegate>(me, static_cast<ui::ScrollViewDelegate*>(me.get())));
    // Stays hidden while loading; webViewDidFinishLoad and the border removal decide when it is
    // shown.
    web->setHidden(true);
    // The callbacks below are kept by objects the page itself owns. A strong reference in them
    // would close a ring and the page would never be destroyed.
    std::weak_ptr<VLNWebKitDocumentViewController> weak = me;
    pScrollbarViewController->setDidChangeCallback([weak](NYXScrollbarViewController& bar) {
        auto page = weak.lock();
        auto view = page ? page->webView() : nullptr;
        if (!view) return;
        // Only the vertical offset follows the bar; the horizontal one is read back and kept, so
        // dragging the bar does not move a zoomed page sideways.
        view->scrollView()->setContentOffset(ui::Point{view->scrollView()->contentOffset().x, bar.pCurrentPosition()});
    });
    pScrollHistory.clear();
    web->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto page = weak.lock()) page->onWebViewTap();
    }));
    createJumpBackButton();
    loadDocument();
}

void VLNWebKitDocumentViewController::viewDidAppear(bool animated) {
    VLNDocumentViewController::viewDidAppear(animated);
    checkRemoteDocumentStatus();
}

// The opposite direction to the bar's callback: it carries the web view's offset, visible height
// and content height to the bar. After a failed load webView() is nil and the bar is left as it
// is.
void VLNWebKitDocumentViewController::updateScrollbar() {
    auto web = webView();
    if (!web || !pScrollbarViewController) return;
    pScrollbarViewController->setCurrentPosition_pageHeight_totalDocumentHeight(
        web->scrollView()->contentOffset().y, web->frame().size.height, web->scrollView()->contentSize().height);
}

// ---- loading by kind of document

void VLNWebKitDocumentViewController::loadDocument() {
    // Raised again for every load, also a reload after the page was shown; otherwise the request
    // would be handled as a tapped link by shouldStartLinkRequest.
    pUseDocumentView = true;
    if (!pDocument) return;
    auto remote = pDocument->pRemoteDocument();
    auto file = remote ? remote->pRemoteFile() : nullptr;
    const auto relative = pDocument->pRelativePath();
    // The format table decides on the name and the bytes, as every other
    // reader of the document does: a PDF under another name is still one, and
    // a name that lies does not make a PDF. The bytes are the document's
    // contents, else its local copy, read once; the text rows are not needed.
    std::optional<ns::Data> bytes = pDocument->pContents();
    if (!bytes && relative) {
        if (auto path = pDocument->pPath()) bytes = ns::Data::dataWithContentsOfFile_error(*path, nullptr);
    }
    // A document without a relative path has no name to decide on and counts as text, so it can
    // only become a note or load from its local copy.
    const formats::DocumentFormat format =
        relative ? formats::decideDocumentFormat(*relative, bytes.value_or(ns::Data()), formats::DocumentFormatRows::WithoutText).format
                 : formats::DocumentFormat::Text;
    if (format == formats::DocumentFormat::PDF) return loadPDF(*bytes);
    // Tested after the PDF rule, so a note's linked file whose bytes are a PDF is still shown as a
    // PDF.
    if (file && file->pStorageType() == std::optional<ns::String>(DXStorageTypeEvernote)) return loadNote();
    if (remote && format == formats::DocumentFormat::EPUB) return prepareBook();
    loadLocalCopy();
}

// Hands over the bytes with a fixed MIME type, so the document's file name plays no part in how
// the web view reads them.
void VLNWebKitDocumentViewController::loadPDF(const ns::Data& bytes) {
    pIsPDF = true;
    auto web = webView();
    if (!web) return;
    web->loadData_MIMEType_textEncodingName_baseURL(bytes, u"application/pdf", u"utf-8",
                                                    ns::URL::fileURLWithPath(ns::Bundle::mainBundle()->resourcePath()));
}

// Shows the contents as they are stored; remoteDocumentWasChanged has already turned a downloaded
// note into HTML before storing it. Without contents, or with bytes that are not UTF-8, nothing is
// loaded.
void VLNWebKitDocumentViewController::loadNote() {
    auto bytes = pDocument->pContents();
    auto web = webView();
    if (!bytes || !web) return;
    auto html = ns::String::stringWithData_encoding(*bytes, ns::UTF8StringEncoding);
    if (!html) return;
    web->loadHTMLString_baseURL(*html, nullptr);
}

void VLNWebKitDocumentViewController::loadLocalCopy() {
    auto path = pDocument->pPath();
    auto web = webView();
    if (!path || !web) return;
    // Set before the request, since the filter reads it to refuse addresses that are not existing
    // files.
    pIsOtherLocalRes = true;
    web->loadRequest(ns::URLRequest(ns::URL::fileURLWithPath(*path)));
}

// ---- requests while loading

bool VLNWebKitDocumentViewController::requestIsInsideDocumentFolders(const ns::URLPtr& url) const {
    if (!url || !url->isFileURL()) return false;
    const ns::String path = url->path();
    // An empty folder name is refused before the path test, so a document or book without a folder
    // admits nothing.
    auto inside = [&path](const ns::String& folder) { return !folder.isEmpty() && pathIsInsideFolder(path, folder); };
    if (pDocument) {
        if (auto local = pDocument->pPath(); local && inside(local->stringByDeletingLastPathComponent())) return true;
    }
    return pBook && inside(pBook->pLocationFolder);
}

bool VLNWebKitDocumentViewController::webView_shouldStartLoadWithRequest_navigationType(wk::WebView& view,
                                                                                          const ns::URLRequest& request,
                                                                                          wk::NavigationType type) {
    // Once a load has finished, requests are links and take another route; the rules below hold
    // only for the page's own content.
    if (!pUseDocumentView) return shouldStartLinkRequest(view, request, type);
    const ns::URLPtr& url = request.URL();
    const ns::String text = url ? url->absoluteString() : ns::String();
    // For a local copy, an address that is not an existing file is refused before the extension
    // rules, so no player or picture page is built for it. about:blank is let through here and
    // again further down.
    if (pIsOtherLocalRes && text != u"about:blank" &&
        !(url && url->isFileURL() && ns::FileManager::defaultManager().fileExistsAtPath(url->path())))
        return false;
    const ns::String extension = url ? url->pathExtension().lowercaseString() : ns::String();
    // Returning false cancels the original request; the page loaded in its place shows the file
    // through an element whose source is the same address.
    if (hasExtension(multimediaExtensions(), extension)) {
        pIsMultimediaFile = true;
        view.setScalesPageToFit(false);
        if (pScrollbarViewController) pScrollbarViewController->setPScrollbarHidden(true);
        view.setBackgroundColor(ui::Color::blackColor());
        view.loadHTMLString_baseURL(
            ns::String("<html style=\"background-color:black; height:100%\"><head></head><body style=\"margin:0; "
                       "background-color:black; height:100%\"> <video src=\"" +
                       htmlEscaped(text).UTF8String() +
                       "\" width=100% height=100% controls autoplay preload=\"auto\">This format is not supported!</video> </body></html>"),
            nullptr);
        return false;
    }
    // Like the player page, but with a clear background and the picture stretched to the full
    // width; the scroll bar stays, as a tall picture can run past the visible height.
    if (hasExtension(imageExtensions(), extension)) {
        view.setOpaque(false);
        view.setBackgroundColor(ui::Color::clearColor());
        view.loadHTMLString_baseURL(
            ns::String("<!DOCTYPE html><html style=\"background-color:transparent; height:100%\"><head></head><body "
                       "style=\"margin:0; background-color:transparent; height:100%;\"><img src=\"" +
                       htmlEscaped(text).UTF8String() + "\" alt=\"This format is not supported!\" width=100%> </body></html>"),
            nullptr);
        return false;
    }
    // Only the document's own folders while loading: no network, no other
    // files of the app. An address without a scheme goes on to fail.
    if (!url || !url->scheme() || text == u"about:blank") return true;
    if (requestIsInsideDocumentFolders(url)) return true;
    ns::Log("Refused to load while previewing: %@", ns::Id(text));
    return false;
}

// ---- end and failure of a load

void VLNWebKitDocumentViewController::webViewDidFinishLoad(wk::WebView& view) {
    // For a book, pWebViewIframeCount holds the loads still expected before the last one. With a
    // count of 2, the first two calls lower it to 1 and 0, and the third closes the progress alert
    // and fits the chapters to the width.
    if (pIsEPUB) {
        if (pWebViewIframeCount > 0) {
            --pWebViewIframeCount;
        } else {
            dismissProgressAlert();
            ePubContentFitToWidth();
        }
    }
    // A page that already failed stays on its info panel.
    if (pFailedToPreviewDocument) return;
    view.setHidden(false);
    // From here on requests count as links, until loadDocument raises the flag again.
    pUseDocumentView = false;
    removeBlackBordersOnWebView(0);
}

// Switches the page to its info panel. The failed flag stops a later finish from revealing the web
// view, and clearing pWebView makes a reveal that is already waiting give up.
void VLNWebKitDocumentViewController::webView_didFailLoadWithError(wk::WebView& view, const ns::ErrorPtr& error) {
    ns::Log("Failed to load: %@", ns::Id(error ? error->description() : ns::String(u"(no error)")));
    if (pIsEPUB) {
        if (pWebViewIframeCount > 0) --pWebViewIframeCount;
        else dismissProgressAlert();
    }
    view.setSuppressesIncrementalRendering(false);
    if (pDocumentInfoViewController && pDocumentInfoViewController->isViewLoaded())
        pDocumentInfoViewController->view()->setHidden(false);
    if (pScrollbarViewController) pScrollbarViewController->setPScrollbarHidden(true);
    pFailedToPreviewDocument = true;
    pWebView.reset();
    // Also covers a book whose count was still above 0, where the branch above only counted down.
    // If the alert is already gone, the call returns at once.
    dismissProgressAlert();
}

void VLNWebKitDocumentViewController::dismissProgressAlert() {
    if (!pProgessAlert) return;
    // The field is emptied before the dismissal, so a call arriving meanwhile finds no alert and
    // does not dismiss it twice.
    auto alert = std::move(pProgessAlert);
    pProgessAlert.reset();
    // An alert the user already dismissed is on its way out: its completion
    // still has to tell of the cancel.
    const auto& shown = NYXAlertView::getShownAlertViewsList();
    if (std::find(shown.begin(), shown.end(), std::static_pointer_cast<ns::Object>(alert)) != shown.end())
        alert->dismissAnimated(true);
}

// Hides the web view, waits, clears the background of the view and its subviews, then shows it and
// restores the scroll position. The restore comes last, once the content is visible again.
void VLNWebKitDocumentViewController::removeBlackBordersOnWebView(int attempt) {
    auto& loop = ns::RunLoop::main();
    std::weak_ptr<VLNWebKitDocumentViewController> weak = self();
    auto web = webView();
    if (!web) {
        // Without a web view it tries again every 0.025 s. Attempts 0 to 80 each schedule another,
        // and attempt 81 gives up, after about 2 seconds.
        if (attempt <= cBorderMostRetries)
            loop.performAfterDelay(self(), u"removeBlackBordersOnWebView:", ns::Id(static_cast<ns::Integer>(attempt + 1)),
                                   cBorderRetryDelay, [weak, attempt] {
                                       if (auto page = weak.lock()) page->removeBlackBordersOnWebView(attempt + 1);
                                   });
        return;
    }
    web->setHidden(true);
    loop.performAfterDelay(self(), u"revealWebView", ns::Id(), cBorderRevealDelay, [weak] {
        // The page may have closed or the load failed during the 0.5 s wait, so both are looked up
        // anew; the completion below does the same.
        auto page = weak.lock();
        auto view = page ? page->webView() : nullptr;
        if (!view) return;
        UIView_NYXAdditions::callBlockRecursively_completion(
            view, [](const ui::ViewPtr& each) { each->setBackgroundColor(ui::Color::clearColor()); },
            [weak](const ui::ViewPtr&) {
                auto shown = weak.lock();
                auto again = shown ? shown->webView() : nullptr;
                if (!again) return;
                again->setHidden(false);
                shown->restoreScrollPosition();
            });
    });
}

// ---- thumbnails

std::shared_ptr<ui::Image> VLNWebKitDocumentViewController::createThumbImage() {
    if (pFailedToPreviewDocument) return nullptr;
    const bool barWasHidden = !pScrollbarViewController || pScrollbarViewController->view()->isHidden();
    if (!barWasHidden) pScrollbarViewController->view()->setHidden(true);
    auto label = pPathLabel.lock();
    if (label) label->setHidden(true);
    auto image = VLNDocumentViewController::createThumbImage();
    if (!barWasHidden) pScrollbarViewController->view()->setHidden(false);
    if (label) label->setHidden(false);
    return image;
}

// A square with the web view's width in portrait and its height in landscape: 400 by 680 gives 400
// by 400, and 700 by 380 gives 380 by 380.
ui::Size VLNWebKitDocumentViewController::sizeForDrawingThumbImage() {
    auto web = pageWebView_;
    if (!web) return ui::Size{0, 0};
    const ui::Size size = web->frame().size;
    const double side = UIScreen_NYXAdditions::isPortraitOrientation() ? size.width : size.height;
    return ui::Size{side, side};
}

// Draws the web view at full size, shifted so that the square cuts out a part. In landscape, 700
// wide into 380 gives dx -160, which trims both sides equally. In portrait, 680 high into 400
// gives dy -140 for a film, centring it, and 0 for other documents, which show their top.
void VLNWebKitDocumentViewController::drawThumbImageWithSize(const ui::Size& size) {
    auto* context = ui::GraphicsGetCurrentContext();
    auto web = pageWebView_;
    if (!context || !web) return;
    const ui::Rect bounds = web->bounds();
    // The border removal leaves the views with clear backgrounds, so the white lies beneath them
    // in the picture.
    context->setFillColor(*ui::Color::whiteColor());
    context->fillRect(bounds);
    const double dx = (size.width - bounds.size.width) / 2;
    const double dy = pIsMultimediaFile ? (size.height - bounds.size.height) / 2 : 0;
    if (auto picture = ui::ImageFromView(*web, thumbImageScale()))
        picture->drawInRect(ui::Rect{{bounds.origin.x + dx, bounds.origin.y + dy}, bounds.size});
}

// ---- the linked file changed

void VLNWebKitDocumentViewController::remoteDocumentWasChanged() {
    auto remote = pDocument ? pDocument->pRemoteDocument() : nullptr;
    auto file = remote ? remote->pRemoteFile() : nullptr;
    if (!file) return;
    std::weak_ptr<VLNWebKitDocumentViewController> weak = self();
    file->loadInfoWithCompletion([weak, remote](const DXFilePtr& fresh, const ns::ErrorPtr& error) {
        auto page = weak.lock();
        if (!page) return;
        if (error || !fresh) return page->showSynchronizationErrorAlert();
        fresh->downloadContentsWithSuccessBlock_andFailureBlock(
            [weak, remote, fresh](const ns::Data& bytes) {
                auto downloaded = weak.lock();
                if (!downloaded || !downloaded->pDocument) return;
                // Shared by both routes, directly for ordinary files and after the conversion for
                // notes. It looks the page up again because the conversion can finish after the
                // page has closed.
                auto store = [weak, remote, fresh](const ns::Data& contents) {
                    auto shown = weak.lock();
                    if (!shown || !shown->pDocument) return;
                    remote->setPRemoteFile(fresh);
                    remote->setPRemoteStatus(VLNRemoteDocumentStatusNotModified);
                    remote->setPRemoteStatusCheckDate(ns::Date::now());
                    // The order matters: the contents are set before the local copy is saved, and
                    // loadDocument comes last because it reads the contents, or else the local
                    // copy, to choose the format.
                    shown->pDocument->setPContents(contents);
                    shown->pDocument->saveLocalCopy();
                    shown->loadDocument();
                };
                if (fresh->pStorageType() != std::optional<ns::String>(DXStorageTypeEvernote)) return store(bytes);
                // A note is shown as its HTML page, with the pictures the download brought along.
                auto enml = ns::String::stringWithData_encoding(bytes, ns::UTF8StringEncoding);
                if (!enml) return downloaded->showSynchronizationErrorAlert();
                DXDockra::sharedKit()->convertENML_forEvernoteFile_withCompletion(
                    *enml, fresh, [weak, store](const std::optional<ns::String>& html, const ns::ErrorPtr& failure) {
                        auto converted = weak.lock();
                        if (!converted) return;
                        if (failure || !html) return converted->showSynchronizationErrorAlert();
                        store(ns::Data::fromString(html->UTF8String()));
                    });
            },
            [weak](const ns::ErrorPtr&) {
                if (auto failed = weak.lock()) failed->showSynchronizationErrorAlert();
            });
    });
}
