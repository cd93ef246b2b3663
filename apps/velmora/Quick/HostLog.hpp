// Where the host's log records go: stderr with --verbose or VELMORA_LOG=1,
// otherwise the rotating file "Library/Logs/velmora.log" of the home, so an
// error reaches the user as its one line and the records stay readable with
// `velmora log`.
#pragma once

#include "Platform/Foundation/Values/LogFile.hpp"

namespace velmora {

ns::LogFile hostLogFile();

// Call once the home folder exists. Records logged before go to the file too.
void routeHostLog(bool verbose);

}  // namespace velmora
