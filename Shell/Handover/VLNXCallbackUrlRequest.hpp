// What an incoming URL asks of the x-callback actions, read without side
// effects: the action, the parameters and the callback addresses. Query
// values are percent-decoded (a bad escape stays as written, bytes that are
// no UTF-8 become U+FFFD) and the first item of a name wins.
//
// Callback addresses come from another app and are opened by this one, so
// only absolute URLs of another app's scheme are kept: the app's own scheme
// would feed the app its own request again, and file:, data:, blob:,
// javascript:, vbscript: and their like would read or run something locally.
//
// Example:
//   auto request = VLNXCallbackUrlRequest::read(*url);
//   if (!request.isXCallbackURL) return NO;
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

#include <optional>
#include <vector>

// The URL scheme of the app.
inline const ns::String cVLNAppURLScheme = u"velmora";
// The longest "text" an action takes, in UTF-8 bytes.
inline constexpr std::size_t cVLNXCallbackTextLimit = 1024 * 1024;

struct VLNXCallbackUrlRequest {
    // The path, else the host, with "/" in front; nil when both are empty.
    std::optional<ns::String> action;
    bool isXCallbackURL = false;   // host "x-callback-url", or an action of the table
    bool isSupportedAction = false;
    std::optional<ns::String> sourceApp;  // "x-source"; nil when empty
    std::optional<ns::String> text;       // "text"; possibly empty
    bool textTooLong = false;             // "text" is over cVLNXCallbackTextLimit bytes
    bool ignoreSuccessURL = true;         // only "false"/"no" turn it off
    ns::URLPtr successURL;  // "x-success", when safe to open
    ns::URLPtr errorURL;    // "x-error", when safe to open
    ns::URLPtr cancelURL;   // "x-cancel" (never opened)
    // Callback values given but refused, for the log.
    std::vector<ns::String> refusedCallbacks;

    static VLNXCallbackUrlRequest read(const ns::URL& url);
    // The actions the app offers: "/create" and "/append".
    static bool isSupportedActionPath(const ns::String& action);
    // Whether a callback address may be opened (absolute, and not of the
    // app's own scheme nor of one that reads local files or runs a script).
    static bool isOpenableCallback(const ns::URL& url);
};
