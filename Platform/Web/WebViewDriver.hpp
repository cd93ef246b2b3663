// How tests and the host work a web view: tap one of its links, and turn the
// run loop until its loads are at rest.
//
// Example:
//   wk::WebViewDriver::finishPendingLoads(*web);
//   wk::WebViewDriver::tapLink(*web, u"chapter2.html#intro");
#pragma once

#include "Platform/Web/WebView.hpp"

namespace wk::WebViewDriver {

// A tap on the link: the delegate decides with the navigation type "link
// clicked"; an allowed link loads. False when the page has no such link.
bool tapLink(WebView& view, const ns::String& href);
// Turns the main run loop (and its delayed calls, up to `seconds` of clock)
// until the view is no longer loading; false when it still is.
bool finishPendingLoads(WebView& view, double seconds = 30.0);

}  // namespace wk::WebViewDriver
