// The in-app web browser for the storage library's help and information
// pages: a web view under a bar of Back, Next, Open in Safari and Done. With
// an alternative address it first probes the main one (VLNMainPageProbe)
// and shows the alternative when the main page does not answer 200. A load
// the system starts on its own towards the app store's web host means the
// link left the app: when no page load follows within 2 s the browser
// closes. Only http and https addresses are loaded.
//
// Example:
//   auto browser = std::make_shared<VLNWebBrowserViewController>();
//   browser->pURL = main;  browser->pAlternativeURL = fallback;
//   presenter->presentViewController_animated_completion(browser, true, nullptr);
#pragma once

#include "Platform/UI/Label.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/Web/WebView.hpp"
#include "Shell/Themes/VLNViewController.hpp"

#include <vector>

class VLNWebBrowserViewController : public VLNViewController, public wk::WebViewDelegate {
public:
    // Seconds after a store link before the browser decides it left the app.
    static constexpr double cAppStoreCheckDelay = 2.0;

    VLNWebBrowserViewController() = default;
    ~VLNWebBrowserViewController() override;
    ns::String className() const override { return u"VLNWebBrowserViewController"; }

    ns::URLPtr pURL;
    ns::URLPtr pAlternativeURL;
    std::shared_ptr<wk::WebView> pWebView;
    std::shared_ptr<ui::BarButtonItem> pBackButton, pNextButton, pSafariButton, pDoneButton;
    std::shared_ptr<ui::ActivityIndicatorView> pActivityIndicator;
    std::shared_ptr<ui::Toolbar> pToolbar;
    bool pLoadingHasStarted = false;
    bool pLoadDetectionHasStarted = false;
    // What the probe of the main address answered (HTTP status, 0 for no
    // answer); nil while none ran. A load that ended (finished or failed).
    std::optional<ns::Integer> pMainURLStatus;
    bool pPageLoadEnded = false;
    // The page shown after the last load that finished; nil before.
    ns::URLPtr shownURL() const { return pHistoryIndex_ >= 0 ? pHistory_[static_cast<std::size_t>(pHistoryIndex_)] : nullptr; }

    // The app store's web host the detection compares with (a build setting).
    static ns::String appStoreHost();
    static void setAppStoreHost(const ns::String& host);
    // Whether the address is one the browser loads (http or https).
    static bool isLoadableURL(const ns::URLPtr& url);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void onBackButtonTap(const ns::ObjectPtr& sender);
    void onNextButtonTap(const ns::ObjectPtr& sender);
    void onOpenInSafariButtonTap(const ns::ObjectPtr& sender);
    void onDoneButtonTap(const ns::ObjectPtr& sender);

    bool webView_shouldStartLoadWithRequest_navigationType(wk::WebView& view, const ns::URLRequest& request,
                                                           wk::NavigationType type) override;
    void webViewDidStartLoad(wk::WebView& view) override;
    void webViewDidFinishLoad(wk::WebView& view) override;
    void webView_didFailLoadWithError(wk::WebView& view, const ns::ErrorPtr& error) override;

    // The addresses of the pages shown, oldest first, and the one on screen.
    const std::vector<ns::URLPtr>& history() const { return pHistory_; }
    bool canGoBack() const { return pHistoryIndex_ > 0; }
    bool canGoForward() const { return pHistoryIndex_ + 1 < static_cast<long>(pHistory_.size()); }

private:
    std::shared_ptr<VLNWebBrowserViewController> self();
    void loadURL(const ns::URLPtr& url);
    void refreshHistoryButtons();
    void appStoreCheck();
    void close();

    std::vector<ns::URLPtr> pHistory_;
    long pHistoryIndex_ = -1;
    bool pMovingInHistory_ = false;
};
