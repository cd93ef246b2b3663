// Whether a web page answers: one HEAD request (a GET when the HEAD fails
// or answers anything but 200), only the status code counts. Bodies are
// never kept (a GET body past 64 KiB ends the transfer; its status still
// counts), a server silent for 10 s counts as unreachable, and redirects
// are followed. The answer comes on the main run loop, never inside the call.
//
// Example:
//   VLNMainPageProbe::probe(url, [](ns::Integer status, const ns::ErrorPtr& error) { … });
#pragma once

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"

namespace VLNMainPageProbe {

inline constexpr double cTimeout = 10.0;
inline constexpr long long cBodyCap = 64 * 1024;
// Redirects the probe follows before it counts the page as unreachable.
inline constexpr int cRedirectLimit = 5;

// The HTTP status (0 when none came) and the transfer's error, if any.
using Completion = ns::Block<void(ns::Integer status, const ns::ErrorPtr& error)>;
void probe(const ns::URLPtr& url, Completion completion);
// Seconds of silence before a probe gives up (cTimeout unless changed);
// tests shorten it. Probes already running keep theirs.
void setTimeout(double seconds);

}  // namespace VLNMainPageProbe
