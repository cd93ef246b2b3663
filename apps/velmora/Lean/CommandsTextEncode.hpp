// "velmora text encode": registered into the text command group.
#pragma once

#include "apps/velmora/Host.hpp"

namespace velmora {

// The bytes a save writes for the text of a markup file.
void registerTextEncode(CLI::App& text, HostContext& context);

}  // namespace velmora
