/*
 * Works a web view from outside. A tap searches the shown page, then its nested frames, for a link
 * whose target equals the given text, and passes it to followLink with the holding document's URL,
 * so a relative link resolves against its own frame. Waiting turns the main run loop, where the
 * loads run.
 */
#include "Platform/Web/WebViewDriver.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"

#include <functional>

namespace wk::WebViewDriver {

namespace {

// The document (page or frame) that holds the link.
WebDocumentPtr documentWithLink(const WebDocumentPtr& document, const std::string& href, int depth = 0) {
    // The page is depth 0, so with a limit of 3 the search still enters frames at depth 3 and
    // stops at 4.
    if (!document || depth > static_cast<int>(WebView::cFrameDepthLimit)) return nullptr;
    for (const auto& target : document->linkTargets())
        if (target == href) return document;
    for (const auto& [element, child] : document->frames())
        if (auto found = documentWithLink(child, href, depth + 1)) return found;
    return nullptr;
}

}  // namespace

bool tapLink(WebView& view, const ns::String& href) {
    auto holder = documentWithLink(view.document(), href.UTF8String());
    if (!holder) return false;
    view.followLink(href, holder->url());
    return true;
}

bool finishPendingLoads(WebView& view, double seconds) {
    auto& loop = ns::RunLoop::main();
    loop.runUntil([&view] { return !view.isLoading(); }, seconds);
    return !view.isLoading();
}

}  // namespace wk::WebViewDriver
