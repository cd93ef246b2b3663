// "velmora text search|replace": registered into the text command group.
#pragma once

#include "apps/velmora/Host.hpp"

namespace velmora {

void registerTextSearch(CLI::App& text, HostContext& context);

}  // namespace velmora
