// The run of a parsed command's work, shared by the app, the lean program
// and the quick program: the home made ready and the main run loop turned.
#pragma once

#include "apps/velmora/Host.hpp"

#include <optional>

namespace velmora {

// Makes the home the context names (the default home when none) ready for a
// command: resolved to an absolute path, its folders made and private, what
// killed commands left in its tmp removed, the log routed there. The failure
// status, after the error line, when it cannot be made ready.
std::optional<int> prepareHome(const HostContext& context, bool verbose);

}  // namespace velmora
