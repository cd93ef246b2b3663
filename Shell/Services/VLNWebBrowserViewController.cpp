// The in-app web browser: probe, loading feedback, history and the store link check.
#include "Shell/Services/VLNWebBrowserViewController.hpp"
#include "Shell/Services/VLNMainPageProbe.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/OpenURLService.hpp"

namespace {

// Shows web pages under a toolbar and keeps its own list of visited addresses. viewDidLoad picks
// the address, directly or after a probe, and every load goes through loadURL, which lets only
// http and https pass. The web view's delegate calls then drive the rest: a finished load updates
// the history and the buttons, a failed one only ends the loading state. pMovingInHistory_ links
// the Back and Next taps to the finish call, so that moving through the list does not add to it. A
// separate delayed check closes the browser when a store address leads to no page load.
constexpr double cToolbarHeight = 44;

ns::String& storeHost() {
    // A single value shared by all browsers, created on first use; setAppStoreHost changes it for
    // those already open too.
    static ns::String host = u"apps.store.example";
    return host;
}

ns::String describe(const ns::URLPtr& url) { return url ? url->absoluteString() : ns::String(u"(null)"); }

}  // namespace

VLNWebBrowserViewController::~VLNWebBrowserViewController() = default;

std::shared_ptr<VLNWebBrowserViewController> VLNWebBrowserViewController::self() {
    // Needs the browser to be owned by a shared_ptr already, so it must not be called from the
    // constructor.
    return std::static_pointer_cast<VLNWebBrowserViewController>(shared_from_this());
}

ns::String VLNWebBrowserViewController::appStoreHost() { return storeHost(); }

void VLNWebBrowserViewController::setAppStoreHost(const ns::String& host) { storeHost() = host; }

bool VLNWebBrowserViewController::isLoadableURL(const ns::URLPtr& url) {
    if (!url || !url->scheme()) return false;
    const ns::String scheme = url->scheme()->lowercaseString();
    return (scheme == u"http" || scheme == u"https") && url->host() && !url->host()->isEmpty();
}

void VLNWebBrowserViewController::loadView() {
    VLNViewController::loadView();
    const ui::Rect bounds = view()->bounds();
    pToolbar = std::make_shared<ui::Toolbar>();
    pToolbar->setFrame({{0, 0}, {bounds.size.width, cToolbarHeight}});
    view()->addSubview(pToolbar);
    pWebView = std::make_shared<wk::WebView>(ui::Rect{{0, cToolbarHeight}, {bounds.size.width, bounds.size.height - cToolbarHeight}});
    pWebView->setAllowsNetworkLoads(true);
    view()->addSubview(pWebView);
    pActivityIndicator = std::make_shared<ui::ActivityIndicatorView>();
    view()->addSubview(pActivityIndicator);
    const ToolbarButton<VLNWebBrowserViewController> buttons[] = {
        {&pBackButton, u"Back", u"onBackButtonTap:", &VLNWebBrowserViewController::onBackButtonTap},
        {&pNextButton, u"Next", u"onNextButtonTap:", &VLNWebBrowserViewController::onNextButtonTap},
        {&pSafariButton, u"Open in Safari", u"onOpenInSafariButtonTap:", &VLNWebBrowserViewController::onOpenInSafariButtonTap},
        {&pDoneButton, u"Done", u"onDoneButtonTap:", &VLNWebBrowserViewController::onDoneButtonTap},
    };
    // The browser's buttons stand apart, a flexible space between each two.
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    for (auto& item : makeToolbarButtons(buttons)) {
        // A space goes in before each button but the first, so four buttons give seven items.
        if (!items.empty()) items.push_back(ui::BarButtonItem::flexibleSpace());
        items.push_back(std::move(item));
    }
    pToolbar->setItems(items);
    // Nothing has been shown yet, so there is no history to move through. The button members are
    // filled while the items are made, so this has to come after.
    pBackButton->setEnabled(false);
    pNextButton->setEnabled(false);
}

void VLNWebBrowserViewController::viewDidLoad() {
    VLNViewController::viewDidLoad();
    pLoadDetectionHasStarted = false;
    // pURL must be set before the view loads; without it nothing is loaded, even when an
    // alternative is given.
    if (!pURL) return;
    pWebView->setDelegate(std::static_pointer_cast<wk::WebViewDelegate>(self()));
    if (!pAlternativeURL) {
        ns::Log("VLNWebBrowserViewController load request with URL = %@", describe(pURL));
        loadURL(pURL);
        return;
    }
    ns::Log("VLNWebBrowserViewController execute data task with URL = %@", describe(pURL));
    // An address that loadURL would refuse is not probed; the alternative is loaded at once and
    // pMainURLStatus stays nil.
    if (!isLoadableURL(pURL)) {
        ns::Log("VLNWebBrowserViewController load request with alternative URL = %@", describe(pAlternativeURL));
        loadURL(pAlternativeURL);
        return;
    }
    // The probe may answer after the browser is gone, so the callback holds it weakly and then
    // does nothing.
    std::weak_ptr<VLNWebBrowserViewController> weak = self();
    VLNMainPageProbe::probe(pURL, [weak](ns::Integer status, const ns::ErrorPtr& error) {
        auto browser = weak.lock();
        if (!browser) return;
        browser->pMainURLStatus = status;
        // Only exactly 200 counts as success; a 204 or a 404 leads to the alternative just as an
        // error does.
        if (error || status != 200) {
            ns::Log("VLNWebBrowserViewController failed to execute data task, HTTP Status Code: %ld, error: %@", status,
                    error ? error->localizedDescription() : ns::String(u"(null)"));
            ns::Log("VLNWebBrowserViewController load request with alternative URL = %@", describe(browser->pAlternativeURL));
            browser->loadURL(browser->pAlternativeURL);
            return;
        }
        browser->loadURL(browser->pURL);
    });
}

void VLNWebBrowserViewController::loadURL(const ns::URLPtr& url) {
    pPageLoadEnded = false;
    if (!isLoadableURL(url)) {
        // A refused address brings no delegate call, so the load is marked as ended here;
        // otherwise it would look as if it were still running.
        pPageLoadEnded = true;
        ns::Log("VLNWebBrowserViewController refuses to load URL = %@ (only http and https are loaded)", describe(url));
        return;
    }
    pWebView->loadRequest(ns::URLRequest(url));
}

void VLNWebBrowserViewController::viewDidDisappear(bool animated) {
    VLNViewController::viewDidDisappear(animated);
    ns::Log("VLNWebBrowserViewController viewDidDisappear");
}

// ---- buttons

void VLNWebBrowserViewController::onBackButtonTap(const ns::ObjectPtr&) {
    if (canGoBack()) {
        // The index moves before the load, and the flag tells webViewDidFinishLoad that this page
        // is already in the list.
        --pHistoryIndex_;
        pMovingInHistory_ = true;
        loadURL(pHistory_[static_cast<std::size_t>(pHistoryIndex_)]);
    }
    refreshHistoryButtons();
}

void VLNWebBrowserViewController::onNextButtonTap(const ns::ObjectPtr&) {
    if (canGoForward()) {
        ++pHistoryIndex_;
        pMovingInHistory_ = true;
        loadURL(pHistory_[static_cast<std::size_t>(pHistoryIndex_)]);
    }
    refreshHistoryButtons();
}

void VLNWebBrowserViewController::onOpenInSafariButtonTap(const ns::ObjectPtr&) {
    const auto& request = pWebView->request();
    auto url = request ? request->URL() : nullptr;
    // The browser closes only when the system accepted the address; otherwise the page stays on
    // screen.
    if (url && ui::OpenURLService::shared().openURL(url)) close();
}

void VLNWebBrowserViewController::onDoneButtonTap(const ns::ObjectPtr&) { close(); }

void VLNWebBrowserViewController::close() { dismissViewControllerAnimated_completion(true, nullptr); }

void VLNWebBrowserViewController::refreshHistoryButtons() {
    pBackButton->setEnabled(canGoBack());
    pNextButton->setEnabled(canGoForward());
}

// ---- web view

bool VLNWebBrowserViewController::webView_shouldStartLoadWithRequest_navigationType(wk::WebView&, const ns::URLRequest& request,
                                                                                     wk::NavigationType type) {
    auto url = request.URL();
    // Only loads of type Other towards the store host arm the check; the host is tested for null
    // before it is compared. Every path returns true, so this method never blocks a load.
    if (type != wk::NavigationType::Other || !url || !url->host() || *url->host() != appStoreHost()) return true;
    auto& loop = ns::RunLoop::main();
    if (pLoadDetectionHasStarted) {
        // A further store load restarts the wait: with loads at 0 s and 1.5 s the check runs at
        // 3.5 s. Target, selector and object must match those given to performAfterDelay below, or
        // the old check would still fire.
        loop.cancelPreviousPerformRequestsWithTarget_selector_object(self(), u"appStoreCheck", ns::Id());
    } else {
        pLoadDetectionHasStarted = true;
        // Cleared only when a detection begins, so that a page load started earlier does not
        // count, while one started between two store loads still does.
        pLoadingHasStarted = false;
    }
    std::weak_ptr<VLNWebBrowserViewController> weak = self();
    loop.performAfterDelay(self(), u"appStoreCheck", ns::Id(), cAppStoreCheckDelay, [weak] {
        if (auto browser = weak.lock()) browser->appStoreCheck();
    });
    return true;
}

void VLNWebBrowserViewController::appStoreCheck() {
    pLoadDetectionHasStarted = false;
    // webViewDidStartLoad has set this if a page began to load after the detection started; then
    // the browser stays open.
    if (pLoadingHasStarted) return;
    pActivityIndicator->stopAnimating();
    close();
}

void VLNWebBrowserViewController::webViewDidStartLoad(wk::WebView&) {
    pLoadingHasStarted = true;
    pActivityIndicator->startAnimating();
    pSafariButton->setEnabled(false);
}

void VLNWebBrowserViewController::webViewDidFinishLoad(wk::WebView& view) {
    pActivityIndicator->stopAnimating();
    auto url = view.request() ? view.request()->URL() : nullptr;
    // An address equal to the current entry, as after a reload, is not added again. The index is
    // -1 while the list is empty, so it is checked before it is used.
    if (url && !pMovingInHistory_ && (pHistory_.empty() || pHistoryIndex_ < 0 ||
                                      pHistory_[static_cast<std::size_t>(pHistoryIndex_)]->absoluteString() != url->absoluteString())) {
        // Drops the entries ahead of the current one before adding: with A, B, C and the index on
        // A, finishing D leaves A, D and index 1. On an empty list this resizes to 0.
        pHistory_.resize(static_cast<std::size_t>(pHistoryIndex_ + 1));
        pHistory_.push_back(url);
        pHistoryIndex_ = static_cast<long>(pHistory_.size()) - 1;
    }
    pMovingInHistory_ = false;
    pPageLoadEnded = true;
    refreshHistoryButtons();
    pSafariButton->setEnabled(true);
}

void VLNWebBrowserViewController::webView_didFailLoadWithError(wk::WebView&, const ns::ErrorPtr& error) {
    ns::Log("VLNWebBrowserViewController failed to load request with error: %@",
            error ? error->localizedDescription() : ns::String(u"(null)"));
    // The flag is cleared on failure too, or the next page to finish would be taken for a history
    // move and left out of the list.
    pMovingInHistory_ = false;
    pPageLoadEnded = true;
    pActivityIndicator->stopAnimating();
    refreshHistoryButtons();
}
