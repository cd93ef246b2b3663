// "velmora epub info FILE": a book opened as the preview page or the import
// opens it, and what was found in it.
#pragma once

#include "apps/velmora/Host.hpp"

namespace velmora {

void registerEpubInfoCommand(CLI::App& epub, HostContext& context);

}  // namespace velmora
