// The read-only page of every document the converter did not turn into
// editable text: PDF files, notes, EPUB books, and any other file the web
// view can show (HTML, pictures, audio and video). It shows the document in
// a web view with the toolkit's scroll bar beside it; when the document
// cannot be shown, the info panel takes the page's place.
//
// Loading, first matching rule wins, the format being the format table's
// answer on the relative path and the bytes (DocumentFormat.hpp): a PDF as
// data; a note of the note service as an HTML string; an EPUB with a storage
// file as the book page (one anchor and one frame per chapter, written at the
// unpacked book's root); any other document from its local copy. While the page loads its own content, requests pass the
// request filter: audio and video files (18 extensions, compared lower-cased)
// and pictures (8 extensions) get a page of their own, and only file
// addresses inside the document's own folder or the book's folder are
// loaded: no network, no other folders. Documents' scripts never run: the
// book page's two functions (`centerContent`, `jumpToAnchor`) are native and
// take their arguments JSON-encoded; every value put into a page is
// HTML-escaped.
//
// Construction (the root controller):
//   auto page = VLNWebKitDocumentViewController::controllerForDocument(document, storedPage, root, context);
//   window->addSubview(page->view());                // loads the document
//   page->beginAppearanceTransition(true, false);  page->endAppearanceTransition();
#pragma once

#include "Editor/Pages/VLNDocumentInfoViewController.hpp"
#include "Editor/Pages/VLNDocumentViewController.hpp"
#include "Editor/Store/VLNPreviewBook.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/Web/WebView.hpp"

#include <cstdint>
#include <vector>

class NYXAlertView;
class NYXScrollbarViewController;

class VLNWebKitDocumentViewController : public VLNDocumentViewController,
                                        public wk::WebViewDelegate,
                                        public ui::ScrollViewDelegate {
public:
    // Delays of the steps after a load.
    static constexpr double cBorderRetryDelay = 0.025;
    static constexpr int cBorderMostRetries = 80;
    static constexpr double cBorderRevealDelay = 0.5;
    // The interface's heights of the path label.
    static constexpr double cPathLabelHeight = 20;

    static const std::vector<ns::String>& multimediaExtensions();
    static const std::vector<ns::String>& imageExtensions();

    VLNWebKitDocumentViewController() = default;
    ~VLNWebKitDocumentViewController() override;
    ns::String className() const override { return u"VLNWebKitDocumentViewController"; }

    // A preview page for the document (document, page and root set in that
    // order); the view loads, and with it the document, on first use.
    static std::shared_ptr<VLNWebKitDocumentViewController> controllerForDocument(const VLNDocumentPtr& document,
                                                                                  const VLNPagePtr& page,
                                                                                  const ns::ObjectPtr& root,
                                                                                  const cd::ContextPtr& context);

    // ---- fields
    bool pUseDocumentView = false;
    bool pManageScrollPosition = false;
    bool pFailedToPreviewDocument = false;
    bool pIsPDF = false;
    bool pIsEPUB = false;
    bool pIsOtherLocalRes = false;
    bool pIsMultimediaFile = false;
    std::weak_ptr<wk::WebView> pWebView;
    std::shared_ptr<NYXScrollbarViewController> pScrollbarViewController;
    std::shared_ptr<VLNDocumentInfoViewController> pDocumentInfoViewController;
    std::shared_ptr<ns::Timer> pScrollPositionRestoreTimer;
    std::shared_ptr<NYXAlertView> pProgessAlert;
    std::uint64_t pWebViewIframeCount = 0;
    std::vector<float> pScrollHistory;
    std::shared_ptr<ui::Button> pJumpBackButton;
    // The scroll bar's distance from the page's trailing edge.
    std::shared_ptr<ui::LayoutConstraint> pScrollbarTrailingConstraint;

    // pWebView while the page drives its web view (nil after a failed load).
    std::shared_ptr<wk::WebView> webView() const { return pWebView.lock(); }
    // The page's web view, also after a failed load cleared pWebView.
    std::shared_ptr<wk::WebView> pageWebView() const { return pageWebView_; }

    // The book being shown (its folder is removed by the root when the page closes).
    VLNPreviewBookPtr pBook;
    // The arguments of the last fit of a book (content width, font size).
    std::optional<std::pair<double, ns::String>> pLastBookFit;
    // How often the book was fitted since the page loaded.
    std::uint64_t pBookFitCount = 0;

    // ---- loading
    virtual void loadDocument();
    void ePubContentFitToWidth();
    void removeBlackBordersOnWebView(int attempt);
    void updateScrollbar();

    // ---- scroll state, history, links, rotation and theme
    // (VLNWebKitDocumentViewController+Navigation.cpp)
    static constexpr double cScrollPositionRestoreDelay = 0.3;
    static constexpr double cJumpBackButtonFontSize = 28;
    // The jump-back button's offset from the scroll bar's centre.
    static constexpr double cJumpBackButtonPhoneOffset = 9;
    static constexpr double cJumpBackButtonTabletOffset = 5;
    // Writes the visible size, the offset and the content size into the
    // document (when the page manages its scroll state).
    void saveCurrentScrollPosition();
    // Puts the saved state back 0.3 s later; a newer restore replaces a
    // pending one, so an older load's position never lands after a newer load.
    void restoreScrollPosition();
    void onScrollPositionRestoreTimer();
    void scrollViewDidScroll(ui::ScrollView& view) override;
    void onWebViewTap();
    bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer() const { return true; }
    void onJumpBackButtonTap();
    void updateViewConstraints();
    void viewWillTransitionToSize(const ui::Size& size) override;
    void handleViewDidRotate();
    void registerToNotificationCenter();
    void unregisterFromNotificationCenter();
    void onThemeDidChangeNotification();
    void applyCurrentThemeForScrollbar();
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The interface language is German (the localised "VLN_General_UILanguage" is "DE").
    static bool isGermanInterface();

    // ---- view life cycle and page operations
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void remoteDocumentWasChanged() override;
    std::shared_ptr<ui::Image> createThumbImage() override;
    ui::Size sizeForDrawingThumbImage() override;
    void drawThumbImageWithSize(const ui::Size& size) override;

    // ---- web view delegate
    bool webView_shouldStartLoadWithRequest_navigationType(wk::WebView& view, const ns::URLRequest& request,
                                                           wk::NavigationType type) override;
    void webViewDidStartLoad(wk::WebView&) override {}
    void webViewDidFinishLoad(wk::WebView& view) override;
    void webView_didFailLoadWithError(wk::WebView& view, const ns::ErrorPtr& error) override;

    // ---- the book page (VLNWebKitDocumentViewController+Book.cpp)
    // The page for the book's chapters; chapters outside the book's folder
    // are left out. Nil when no chapter remains or the writer gave no page.
    static std::optional<ns::String> bookPageHTML(const ns::String& emptyPage, const VLNPreviewBook& book,
                                                  std::vector<ns::String>* chapters = nullptr);
    // `jumpToAnchor` against the loaded book: "YES" when it scrolled.
    ns::String jumpToAnchor(const ns::String& anchorName, const std::optional<ns::String>& fragment);
    // `centerContent` against the loaded book: every chapter's pictures at
    // most the chapter's width, each chapter body `contentWidth` pixels wide
    // with the type-size adjustment off, and a style sheet setting every
    // text to `fontSize` pixels (left out when the size is no plain number).
    ns::String centerContent(double contentWidth, const ns::String& fontSize);
    // Sets one declaration of the element's style attribute, replacing the
    // property's earlier value.
    static void setStyleProperty(wk::DOMNode& element, const std::string& property, const std::string& value);
    // Text made safe inside an HTML attribute or element.
    static ns::String htmlEscaped(const ns::String& text);
    // Whether the path, resolved (symbolic links and ".." included), lies
    // inside the folder.
    static bool pathIsInsideFolder(const ns::String& path, const ns::String& folder);

protected:
    // Whether the request may load while the page loads its own content.
    virtual bool requestIsInsideDocumentFolders(const ns::URLPtr& url) const;
    // After pUseDocumentView is NO: links (the app decides; never loaded here).
    virtual bool shouldStartLinkRequest(wk::WebView& view, const ns::URLRequest& request, wk::NavigationType type);
    // Lays the page's views out for the page's size: the path label, the web
    // view, the scroll bar (at its trailing distance) and the info panel.
    void layoutPageViews(const ui::Size& size);
    // The web view, also after a failure cleared pWebView.
    std::shared_ptr<wk::WebView> pageWebView_;
    // The scroll bar's own container: a faded bar turns its parent's touches
    // off, so that parent must hold nothing but the bar.
    std::shared_ptr<ui::View> scrollbarContainer_;

private:
    std::shared_ptr<VLNWebKitDocumentViewController> self();
    std::shared_ptr<wk::WebViewDelegate> webDelegateSelf();
    void loadPDF(const ns::Data& bytes);
    void loadNote();
    void prepareBook();
    void bookPreparationFailed();
    void loadLocalCopy();
    void dismissProgressAlert();
    void registerBookFunctions(wk::WebView& view);
    void createJumpBackButton();
    void navigateToAnchor(const ns::String& link, wk::NavigationType type);
    // A link that is no special path and no book anchor leaves the page by
    // its scheme: the in-app browser, another app, or nowhere.
    void openLinkOutsideThePage(const ns::String& link, wk::NavigationType type);
    ns::ObjectPtr pThemeObserver;
};

using VLNWebKitDocumentViewControllerPtr = std::shared_ptr<VLNWebKitDocumentViewController>;
