// The web view model: a view with a scroll view that loads a request, an
// HTML string or data, keeps the parsed document (frames as child
// documents), tells its delegate about every load, and answers page scripts
// from functions its owner registers natively. There is no HTML engine and
// no script ever runs.
//
// Loads run on the main run loop, one turn after they were asked for:
// the delegate decides on the main request and on every frame (navigation
// type Other) and on every link the driver taps (LinkClicked); a refused
// request ends silently, as on the platform. File URLs are read; a missing
// file, a URL without a scheme (such as "thisshallfail"), a page above the
// size cap, a javascript: or data: URL, or an http(s) URL while the owner
// has not allowed network loads, fail with an error record
// (webView_didFailLoadWithError). Allowed http(s) loads go through the
// platform's HTTP client, answered from the shared URL cache when it keeps
// the address (and kept there after a 200). webViewDidFinishLoad comes once per frame that
// loaded, then once for the page; a failed frame tells didFail instead.
//
// Scripts: stringByEvaluatingJavaScriptFromString answers a call of a
// registered function, written `name(arg, …)` or `window.name(arg, …)` with
// JSON arguments, by calling it; "document.height" answers the content
// height; every other script is recorded and answered from the answer table
// (default "").
//
// Example:
//   auto web = std::make_shared<wk::WebView>(ui::Rect{{0, 0}, {320, 480}});
//   web->setDelegate(page);
//   web->registerNativeFunction("jumpToAnchor", [](wk::WebView& view, const wk::ScriptArguments& args) { … });
//   web->loadRequest(ns::URLRequest(ns::URL::fileURLWithPath(path)));
//   wk::WebViewDriver::finishPendingLoads(*web);
#pragma once

#include "Platform/Net/URLRequest.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Platform/Web/Document/ScriptCall.hpp"
#include "Platform/Web/Document/WebDocument.hpp"

#include <functional>
#include <map>

namespace wk {

// The platform's navigation types.
enum class NavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

inline const ns::String WebKitErrorDomain = u"WebKitErrorDomain";
enum WebKitErrorCode : ns::Integer {
    WebKitErrorCannotShowURL = 101,       // no scheme, an unknown scheme, javascript: or data:
    WebKitErrorFileDoesNotExist = 102,    // a file URL whose file cannot be read
    WebKitErrorPageTooLarge = 103,        // above the size cap
    WebKitErrorNetworkNotAllowed = 104,   // http(s) while the owner allows no network loads
    WebKitErrorCannotParse = 105,         // data the model cannot read (a broken PDF)
    WebKitErrorNetworkFailed = 106,       // the HTTP client failed or answered an error status
};

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webView_shouldStartLoadWithRequest_navigationType(WebView&, const ns::URLRequest&, NavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webView_didFailLoadWithError(WebView&, const ns::ErrorPtr&) {}
};

using NativeFunction = std::function<ns::String(WebView&, const ScriptArguments&)>;

class WebView : public ui::View {
public:
    static constexpr std::size_t cFrameDepthLimit = 3;
    static constexpr std::size_t cFrameCountLimit = 1000;

    explicit WebView(const ui::Rect& frame);
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }
    // Shown inside the web view from the first time it is asked for (a view
    // cannot take subviews while it is being made).
    const std::shared_ptr<ui::ScrollView>& scrollView();
    void setFrame(const ui::Rect& frame) override;
    void didMoveToSuperview() override { scrollView(); }

    // ---- loading
    void loadRequest(const ns::URLRequest& request);
    void loadHTMLString_baseURL(const ns::String& html, const ns::URLPtr& baseURL);
    void loadData_MIMEType_textEncodingName_baseURL(const ns::Data& data, const ns::String& mimeType,
                                                     const ns::String& textEncodingName, const ns::URLPtr& baseURL);
    // The request of the page shown or being loaded (nil before the first load).
    const std::optional<ns::URLRequest>& request() const { return request_; }
    bool isLoading() const { return loading_; }
    void reload();
    void stopLoading();

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool value) { scalesPageToFit_ = value; }
    bool suppressesIncrementalRendering() const { return suppressesIncrementalRendering_; }
    void setSuppressesIncrementalRendering(bool value) { suppressesIncrementalRendering_ = value; }
    // Off by default; the start page turns it on.
    bool allowsNetworkLoads() const { return allowsNetworkLoads_; }
    void setAllowsNetworkLoads(bool value) { allowsNetworkLoads_ = value; }

    // The document shown (nil before the first finished load).
    const WebDocumentPtr& document() const { return document_; }

    // ---- scripts
    void registerNativeFunction(const std::string& name, NativeFunction function);
    void removeNativeFunction(const std::string& name) { functions_.erase(name); }
    ns::String stringByEvaluatingJavaScriptFromString(const ns::String& script);
    // Scripts the model could not answer from a native function, in order.
    const std::vector<ns::String>& recordedScripts() const { return recorded_; }
    void setAnswerForScript(const ns::String& script, const ns::String& answer) { answers_[script] = answer; }

    // ---- input (the driver's path)
    // A tap on a link of the shown page: the delegate decides (LinkClicked);
    // an allowed link loads as a new page. A relative link is taken against
    // `base` (the document that holds it), else the page's address.
    void followLink(const ns::String& href, const ns::URLPtr& base = nullptr);

private:
    struct Content {
        std::string bytes;
        std::string mimeType;  // "" means: by the URL's extension
    };
    void startLoad(ns::URLRequest request, std::optional<Content> content);
    void runLoad(std::uint64_t generation, ns::URLRequest request, std::optional<Content> content);
    void finishMainLoad(std::uint64_t generation, const ns::URLRequest& request, const Content& content);
    void failLoad(const ns::ErrorPtr& error);
    // Reads a file URL; a failure is an error record.
    ns::ErrorPtr readURL(const ns::URLPtr& url, Content& content) const;
    WebDocumentPtr documentFor(const Content& content, const ns::URLPtr& url, ns::ErrorPtr& error) const;
    void loadFrames(const WebDocumentPtr& document, std::size_t depth, std::size_t& count,
                    std::vector<ns::ErrorPtr>& outcomes);
    void layout();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::optional<ns::URLRequest> request_;
    std::optional<Content> lastContent_;
    WebDocumentPtr document_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    bool suppressesIncrementalRendering_ = false;
    bool allowsNetworkLoads_ = false;
    std::uint64_t generation_ = 0;
    std::map<std::string, NativeFunction> functions_;
    std::map<ns::String, ns::String> answers_;
    std::vector<ns::String> recorded_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

using WebViewPtr = std::shared_ptr<WebView>;

}  // namespace wk
