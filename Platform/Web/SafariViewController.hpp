// The system's in-app Safari view: a screen that shows one web address in a
// web view of its own, with the system's Done button. The app only presents
// it and hears from it through its delegate: once the first page loaded (or
// failed), and when the user tapped Done (the screen then dismisses itself).
//
// Example:
//   auto safari = std::make_shared<wk::SafariViewController>(url);
//   safari->setDelegate(root);
//   safari->setModalPresentationStyle(ui::ModalPresentationStyle::PageSheet);
//   root->presentViewController_animated_completion(safari, true, nullptr);
#pragma once

#include "Platform/UI/ViewController.hpp"
#include "Platform/Web/WebView.hpp"

namespace wk {

class SafariViewController;

class SafariViewControllerDelegate {
public:
    virtual ~SafariViewControllerDelegate() = default;
    virtual void safariViewController_didCompleteInitialLoad(SafariViewController&, bool /*didLoadSuccessfully*/) {}
    virtual void safariViewControllerDidFinish(SafariViewController&) {}
};

class SafariViewController final : public ui::ViewController, public WebViewDelegate {
public:
    explicit SafariViewController(ns::URLPtr url) : url_(std::move(url)) {}
    ns::String className() const override { return u"SFSafariViewController"; }

    const ns::URLPtr& URL() const { return url_; }
    std::shared_ptr<SafariViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SafariViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // The web view the page shows in; made with the view.
    const std::shared_ptr<WebView>& webView() const { return webView_; }

    void loadView() override;
    void viewDidLoad() override;
    // The user's tap on Done: the screen goes, then the delegate hears of it.
    void tapDone();

    void webViewDidFinishLoad(WebView&) override { initialLoadEnded(true); }
    void webView_didFailLoadWithError(WebView&, const ns::ErrorPtr&) override { initialLoadEnded(false); }

private:
    void initialLoadEnded(bool loaded);

    ns::URLPtr url_;
    std::weak_ptr<SafariViewControllerDelegate> delegate_;
    std::shared_ptr<WebView> webView_;
    bool initialLoadReported_ = false;
};

}  // namespace wk
