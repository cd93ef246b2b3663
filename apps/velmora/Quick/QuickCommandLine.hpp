// The command lines the quick program (velmora-quick) serves itself: "markup
// html" and "text decode" in the forms the host's parser reads one way only.
#pragma once

#include "apps/velmora/Quick/QuickCommands.hpp"

#include <optional>
#include <string>

namespace velmora {

struct QuickCommandLine {
    enum class Command { MarkupHTML, TextDecode };
    Command command = Command::MarkupHTML;
    std::string home;  // --home, empty for the default home
    bool verbose = false;
    MarkupHTMLOptions html;  // markup html
    std::string decodePath;  // text decode
    bool decodeAsJSON = false;
};

// The command line read as the host's parser reads it, or nil for any other
// (another command, help, a usage error, an option given twice, a value that
// could be read as an option, --size): the lean program, whose parser words
// every error, takes those.
std::optional<QuickCommandLine> readQuickCommandLine(int argc, char** argv);

}  // namespace velmora
