/*
 * Puts a web view into the screen's view, starts the load once that view exists, and hands the
 * first load's outcome and the tap on Done to the delegate.
 */
#include "Platform/Web/SafariViewController.hpp"

namespace wk {

void SafariViewController::loadView() {
    ui::ViewController::loadView();
    webView_ = std::make_shared<WebView>(view()->bounds());
    webView_->setAllowsNetworkLoads(true);
    view()->addSubview(webView_);
}

void SafariViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    webView_->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
    if (url_) webView_->loadRequest(ns::URLRequest(url_));
}

void SafariViewController::initialLoadEnded(bool loaded) {
    // Later loads and frames end here too; raising the flag before the call keeps a nested call
    // from reporting twice.
    if (initialLoadReported_) return;
    initialLoadReported_ = true;
    if (auto listener = delegate()) listener->safariViewController_didCompleteInitialLoad(*this, loaded);
}

void SafariViewController::tapDone() {
    // A weak pointer, so the pending dismissal does not keep the screen alive.
    std::weak_ptr<SafariViewController> weak = std::static_pointer_cast<SafariViewController>(shared_from_this());
    dismissViewControllerAnimated_completion(true, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto listener = self->delegate()) listener->safariViewControllerDidFinish(*self);
    });
}

}  // namespace wk
