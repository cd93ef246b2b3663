// The step scripts of the scripted sessions (edit, browse): read from a file
// or stdin ("-"), refused above 100 MB before they are held in memory.
#pragma once

#include <optional>
#include <string>

namespace velmora {

// The script's bytes (empty for an empty source); nil after setting the message.
std::optional<std::string> readSteps(const std::string& source, std::string* error);

}  // namespace velmora
