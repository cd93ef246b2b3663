// A command's --help, answered from the embedded reference.
#pragma once

#include <CLI/CLI.hpp>

namespace velmora {

// Prints the page of the command given on the command line (the index when
// none was); returns 0, or -1 when the command has no page.
int printCommandHelp(const CLI::App& root);

}  // namespace velmora
