// Loads of the web view model: the request decision, reading, parsing,
// frames and the delegate calls; and the script bridge.
#include "Platform/Web/WebView.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Net/URLCache.hpp"
#include "Platform/Net/URLSession.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace wk {

namespace {

// The address is appended to the message; a null one is written as (none), so callers may pass
// whatever they have.
ns::ErrorPtr webError(WebKitErrorCode code, const std::string& message, const ns::URLPtr& url) {
    const std::string where = url ? url->absoluteString().UTF8String() : "(none)";
    return ns::Error::errorWithDomain_code_message(WebKitErrorDomain, code, ns::String(message + ": " + where));
}

std::string lowerExtension(const ns::URLPtr& url) {
    if (!url) return "";
    std::string extension = url->pathExtension().UTF8String();
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 can be where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Expects the extension in lower case and without its dot. The image type is simply put together,
// so jpg gives image/jpg; that suffices because documentFor looks at the prefix alone. Unknown and
// empty extensions give application/octet-stream.
std::string mimeTypeForExtension(const std::string& extension) {
    static const std::set<std::string> html = {"html", "htm", "xhtml", "xht", "shtml"};
    static const std::set<std::string> images = {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "tif", "tga", "webp", "svg"};
    static const std::set<std::string> text = {"txt", "text", "md", "csv", "log"};
    if (html.count(extension)) return "text/html";
    if (extension == "pdf") return "application/pdf";
    if (images.count(extension)) return "image/" + extension;
    if (text.count(extension)) return "text/plain";
    return "application/octet-stream";
}

// One HTTP client for every web view.
ns::URLSession& sharedSession() {
    // Made on the first network load and kept until the program ends.
    static ns::URLSession session;
    return session;
}

// The file URL with the fragment of `source` (a link to an element of a
// page), escaped once.
ns::URLPtr withFragmentOf(const ns::URLPtr& file, const std::string& source) {
    // A source without a hash, or with nothing after it, leaves the file URL as it is.
    const std::size_t hash = source.find('#');
    if (!file || hash == std::string::npos || hash + 1 == source.size()) return file;
    const ns::String raw(source.substr(hash + 1));
    // Decoding first keeps an escaped fragment from being escaped twice: %20 would otherwise
    // become %2520. Text that cannot be decoded is taken literally.
    const ns::String fragment = raw.stringByRemovingPercentEncoding().value_or(raw);
    auto escaped = fragment.stringByAddingPercentEncodingWithAllowedCharacters(ns::CharacterSet::URLFragmentAllowedCharacterSet());
    if (!escaped) return file;
    auto joined = ns::URL::URLWithString(file->absoluteString().stringByAppendingString(u"#").stringByAppendingString(*escaped));
    return joined ? joined : file;
}

// A frame's source against its page's address: absolute URLs stay, paths
// are taken against the page's folder (file pages) or its address.
ns::URLPtr resolve(const std::string& source, const ns::URLPtr& base) {
    // A colon counts as the end of a scheme only if it is not the first character and no slash
    // comes before it: javascript:alert(1) is absolute, while a/b:c is a path.
    const std::size_t colon = source.find(':');
    const std::size_t slash = source.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash) && colon > 0)
        return ns::URL::URLWithString(ns::String(source));
    // The query and the fragment are cut off here; for file pages withFragmentOf puts the fragment
    // back at the end.
    std::string path = source.substr(0, source.find_first_of("#?"));
    const ns::String decoded = ns::String(path).stringByRemovingPercentEncoding().value_or(ns::String(path));
    if (!base || !base->isFileURL()) {
        if (!base) return nullptr;
        std::string text = base->absoluteString().UTF8String();
        if (!path.empty() && path[0] == '/') {
            // The search starts behind the two slashes of the scheme, so it finds the slash that
            // ends the host. With no such slash the whole base is kept.
            const std::size_t hostEnd = text.find('/', text.find("//") + 2);
            return ns::URL::URLWithString(ns::String(text.substr(0, hostEnd) + path));
        }
        return ns::URL::URLWithString(ns::String(text.substr(0, text.rfind('/') + 1) + path));
    }
    // Uses the decoded path, since fileURLWithPath is given a plain path and not an escaped one.
    auto file = decoded.hasPrefix(u"/")
                    ? ns::URL::fileURLWithPath(decoded)
                    : ns::URL::fileURLWithPath(base->path().stringByDeletingLastPathComponent().stringByAppendingPathComponent(decoded));
    return withFragmentOf(file, source);
}

}  // namespace

WebView::WebView(const ui::Rect& frame) : ui::View(frame) {
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{{0, 0}, frame.size});
    scrollView_->setMaximumZoomScale(5.0);
}

const std::shared_ptr<ui::ScrollView>& WebView::scrollView() {
    // The constructor only makes the scroll view; it joins the view tree here, on first use.
    if (!scrollView_->superview()) addSubview(scrollView_);
    return scrollView_;
}

WebView::~WebView() { *alive_ = false; }

// The scroll view starts at 0, 0 because its frame is in this view's own coordinates. A new width
// can change the line breaks, so the page is measured again.
void WebView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    scrollView_->setFrame(ui::Rect{{0, 0}, frame.size});
    layout();
}

void WebView::layout() {
    // Before the first page has loaded there is nothing to measure.
    if (!document_) return;
    const double width = frame().size.width;
    const double height = document_->layoutAtWidth(width);
    scrollView()->setContentSize(ui::Size{width, height});
}

// ---- loading

void WebView::loadRequest(const ns::URLRequest& request) { startLoad(request, std::nullopt); }

// Passing the content along makes runLoad skip both the delegate's decision and the reading.
// Without a base the page gets about:blank as its address.
void WebView::loadHTMLString_baseURL(const ns::String& html, const ns::URLPtr& baseURL) {
    auto url = baseURL ? baseURL : ns::URL::URLWithString(u"about:blank");
    startLoad(ns::URLRequest(url), Content{html.UTF8String(), "text/html"});
}

void WebView::loadData_MIMEType_textEncodingName_baseURL(const ns::Data& data, const ns::String& mimeType,
                                                         const ns::String& textEncodingName, const ns::URLPtr& baseURL) {
    (void)textEncodingName;  // the model reads HTML as UTF-8 (with the page's own declaration)
    auto url = baseURL ? baseURL : ns::URL::URLWithString(u"about:blank");
    startLoad(ns::URLRequest(url), Content{std::string(data.asStringView()), mimeType.UTF8String()});
}

// Does nothing before the first load. After a file page has loaded, the kept content is empty, so
// the file is read again; other pages are shown from the bytes that finishMainLoad kept.
void WebView::reload() {
    if (request_) startLoad(*request_, lastContent_);
}

void WebView::stopLoading() {
    // A load still under way holds the old number and drops out at its next check, without telling
    // the delegate.
    ++generation_;
    loading_ = false;
}

// Sets the state at once but leaves the work to a block on the main run loop, so the delegate is
// not called before the caller's own code has gone on.
void WebView::startLoad(ns::URLRequest request, std::optional<Content> content) {
    // The newest load wins: if a second one starts before the loop turns, the first block holds 1,
    // finds 2 here and returns.
    const std::uint64_t generation = ++generation_;
    loading_ = true;
    // Copied before the request is moved into the block below.
    request_ = request;
    std::weak_ptr<bool> alive = alive_;
    ns::RunLoop::main().enqueueBlock([this, alive, generation, request = std::move(request), content = std::move(content)] {
        // Must come before any use of this: the view may be gone by the time the block runs.
        if (alive.expired()) return;
        runLoad(generation, request, content);
    });
}

// Takes one load from the delegate's decision to its content, which comes from the caller, the URL
// cache, the network or a file, and ends in finishMainLoad or failLoad. The generation is compared
// again after each delegate call, because the delegate may start or stop a load from inside it.
void WebView::runLoad(std::uint64_t generation, ns::URLRequest request, std::optional<Content> content) {
    if (generation != generation_) return;
    // Hold the view while its delegate runs: the owner may let it go.
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    if (auto owner = delegate(); owner && !content &&
                                 !owner->webView_shouldStartLoadWithRequest_navigationType(*this, request, NavigationType::Other)) {
        // If the delegate started another load while refusing this one, the flag belongs to that
        // load and must stay up.
        if (generation == generation_) loading_ = false;
        return;
    }
    if (generation != generation_) return;
    if (auto owner = delegate()) owner->webViewDidStartLoad(*this);
    if (generation != generation_) return;
    if (content) {
        finishMainLoad(generation, request, *content);
        return;
    }
    const ns::URLPtr& url = request.URL();
    // A null address or one without a scheme gives an empty string and goes on to readURL, which
    // turns it into an error.
    const std::string scheme = url && url->scheme() ? url->scheme()->lowercaseString().UTF8String() : "";
    if (scheme == "http" || scheme == "https") {
        if (!allowsNetworkLoads_) return failLoad(webError(WebKitErrorNetworkNotAllowed, "Network loads are not allowed", url));
        const std::string extension = lowerExtension(url);
        // A web address without an extension, such as a folder, is taken for HTML; the type comes
        // from the address and not from the answer's headers.
        const std::string mimeType = extension.empty() ? "text/html" : mimeTypeForExtension(extension);
        // A cached answer is shown right away, without a network task.
        if (auto cached = ns::URLCache::sharedURLCache().cachedResponseForRequest(request))
            return finishMainLoad(generation, request, Content{std::string(cached->data.asStringView()), mimeType});
        std::weak_ptr<bool> alive = alive_;
        auto task = sharedSession().dataTaskWithRequest_completionHandler(
            request, [this, alive, generation, request, mimeType](std::optional<ns::Data> body, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
                // The order of the two tests matters: generation_ is a member and may be read only
                // while the view exists.
                if (alive.expired() || generation != generation_) return;
                // No answer at all and status 400 or above count as failures; 399 still passes.
                if (!error && (!response || response->statusCode() >= 400))
                    error = webError(WebKitErrorNetworkFailed, "The server answered with an error", request.URL());
                if (error) return failLoad(error);
                // Stored after the error check, so failed answers do not get into the cache.
                if (body) ns::URLCache::sharedURLCache().storeCachedResponse_forRequest({response, *body}, request);
                finishMainLoad(generation, request, Content{body ? std::string(body->asStringView()) : std::string(), mimeType});
            });
        task->resume();
        return;
    }
    Content read;
    if (auto error = readURL(url, read)) return failLoad(error);
    finishMainLoad(generation, request, read);
}

// Reads what can be had without the network, for the page and its frames alike. Null means success
// with content filled in; otherwise the error is returned and content is left as it was. Web
// addresses are errors here, so a frame with an https source fails.
ns::ErrorPtr WebView::readURL(const ns::URLPtr& url, Content& content) const {
    if (!url || !url->scheme()) return webError(WebKitErrorCannotShowURL, "The address has no scheme", url);
    // Has to come before the file check, which about:blank would not pass.
    if (url->absoluteString() == u"about:blank") {
        content = Content{"", "text/html"};
        return nullptr;
    }
    if (!url->isFileURL()) return webError(WebKitErrorCannotShowURL, "The address cannot be shown", url);
    const ns::String path = url->path();
    ns::ErrorPtr error;
    bool directory = false;
    // A folder is treated like a missing file.
    if (!ns::FileManager::defaultManager().fileExistsAtPath_isDirectory(path, &directory) || directory)
        return webError(WebKitErrorFileDoesNotExist, "The file does not exist", url);
    auto data = ns::Data::dataWithContentsOfFile_error(path, &error);
    if (!data) return webError(WebKitErrorFileDoesNotExist, "The file cannot be read", url);
    content = Content{std::string(data->asStringView()), mimeTypeForExtension(lowerExtension(url))};
    return nullptr;
}

// Chooses the parser by MIME type. A null result comes with error set, for HTML or PDF that gave
// no document; other types become a resource holding the bytes.
WebDocumentPtr WebView::documentFor(const Content& content, const ns::URLPtr& url, ns::ErrorPtr& error) const {
    const std::string& mime = content.mimeType;
    // Tested before the text/ prefix below, which text/html would match as well.
    if (mime == "text/html" || mime == "application/xhtml+xml") {
        auto document = WebDocument::parseHTML(content.bytes, url);
        if (!document) error = webError(WebKitErrorPageTooLarge, "The page is too large", url);
        return document;
    }
    if (mime == "application/pdf") {
        auto document = WebDocument::parsePDF(content.bytes, url);
        if (!document) error = webError(WebKitErrorCannotParse, "The PDF cannot be read", url);
        return document;
    }
    if (mime.rfind("image/", 0) == 0) return WebDocument::resource(WebDocument::Kind::Image, content.bytes, url);
    if (mime.rfind("text/", 0) == 0) return WebDocument::resource(WebDocument::Kind::Text, content.bytes, url);
    return WebDocument::resource(WebDocument::Kind::Other, content.bytes, url);
}

// Shows the parsed page first and tells the delegate afterwards, so by the first call the frames
// are in place and the content size is set. On a parse failure document_ is untouched and the
// former page stays.
void WebView::finishMainLoad(std::uint64_t generation, const ns::URLRequest& request, const Content& content) {
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    ns::ErrorPtr error;
    auto document = documentFor(content, request.URL(), error);
    if (!document) return failLoad(error);
    // The bytes are kept for reload; a file page keeps none, as it can be read again.
    lastContent_ = request.URL() && request.URL()->isFileURL() ? std::nullopt : std::optional<Content>(content);
    document_ = document;
    std::size_t count = 0;
    std::vector<ns::ErrorPtr> outcomes;
    // Frames go before layout because their content adds to the page's height.
    loadFrames(document, 1, count, outcomes);
    layout();
    scrollView()->setContentOffset(ui::Point{0, 0});
    for (const auto& outcome : outcomes) {
        // A delegate call may have started another load or stopped this one; the remaining
        // outcomes are then dropped.
        if (generation != generation_) return;
        auto owner = delegate();
        if (!owner) continue;
        if (outcome) owner->webView_didFailLoadWithError(*this, outcome);
        else owner->webViewDidFinishLoad(*this);
    }
    if (generation != generation_) return;
    // Lowered just before the page's own finish: during the frames' calls the view still counts as
    // loading, during the last one it does not.
    loading_ = false;
    if (auto owner = delegate()) owner->webViewDidFinishLoad(*this);
}

// Goes depth first, so the outcomes of nested frames come before that of the frame holding them.
// The count is shared by all levels, while depth is 1 for the page's own frames.
void WebView::loadFrames(const WebDocumentPtr& document, std::size_t depth, std::size_t& count,
                         std::vector<ns::ErrorPtr>& outcomes) {
    // Ends the descent for a page that holds itself as a frame.
    if (depth > cFrameDepthLimit) return;
    for (const auto& element : document->elementsByTagName("iframe")) {
        // Frames without a source are counted too. Once over the limit, the callers' loops stop at
        // their next frame as well, since they share the count.
        if (++count > cFrameCountLimit) return;
        auto source = element->attribute("src");
        if (!source || source->empty()) continue;
        auto url = resolve(*source, document->url());
        ns::URLRequest frameRequest(url);
        // A source that gives no URL is not put to the delegate; readURL makes an error of it. A
        // refused frame leaves no outcome, so it is told neither as finished nor as failed.
        if (url) {
            if (auto owner = delegate();
                owner && !owner->webView_shouldStartLoadWithRequest_navigationType(*this, frameRequest, NavigationType::Other))
                continue;
        }
        Content read;
        ns::ErrorPtr error = readURL(url, read);
        WebDocumentPtr child = error ? nullptr : documentFor(read, url, error);
        if (child) {
            document->setFrameDocument(element, child);
            // The child carries its own address, so sources inside it are resolved against the
            // frame and not the outer page.
            loadFrames(child, depth + 1, count, outcomes);
        }
        // A null entry stands for a frame that finished.
        outcomes.push_back(error);
    }
}

void WebView::failLoad(const ns::ErrorPtr& error) {
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    // Lowered before the call, so a delegate that starts a new load from inside it does not have
    // that load's flag cleared.
    loading_ = false;
    if (auto owner = delegate()) owner->webView_didFailLoadWithError(*this, error);
}

// Links are taken against the given base, else the shown page's address. If neither gives a URL,
// the text is tried as it stands.
void WebView::followLink(const ns::String& href, const ns::URLPtr& base) {
    auto url = resolve(href.UTF8String(), base ? base : (document_ ? document_->url() : nullptr));
    if (!url) url = ns::URL::URLWithString(href);
    ns::URLRequest request(url);
    auto owner = delegate();
    // A refusal leaves the shown page and the loading state as they are.
    if (owner && !owner->webView_shouldStartLoadWithRequest_navigationType(*this, request, NavigationType::LinkClicked)) return;
    startLoad(request, std::nullopt);
}

// ---- scripts

void WebView::registerNativeFunction(const std::string& name, NativeFunction function) {
    // A second function under the same name replaces the first.
    functions_[name] = std::move(function);
}

// Runs no script: a call to a registered function goes to that function, document.height is
// answered from the layout, and the rest is recorded and looked up by its exact text.
ns::String WebView::stringByEvaluatingJavaScriptFromString(const ns::String& script) {
    const std::string text = script.UTF8String();
    if (auto call = parseScriptCall(text)) {
        if (auto function = functions_.find(call->first); function != functions_.end()) {
            NativeFunction run = function->second;  // may unregister itself
            return run(*this, call->second);
        }
    }
    if (text == "document.height") {
        // Rounded to a whole number, as in 76.8 giving 77.
        return ns::String(std::to_string(static_cast<long long>(std::lround(scrollView_->contentSize().height))));
    }
    recorded_.push_back(script);
    auto answer = answers_.find(script);
    return answer == answers_.end() ? ns::String() : answer->second;
}

}  // namespace wk
