// The work of "markup html" and "text decode", the commands the quick
// program (velmora-quick) serves: the lean program's and the app's parsers
// call the same functions, so the output is the same whichever runs them.
#pragma once

#include "apps/velmora/Quick/TextFiles.hpp"

#include <string>

namespace velmora {

struct MarkupHTMLOptions {
    std::string file;
    std::string font = kDefaultFont;
    double size = kDefaultSize;
    std::string title;  // empty: the file's name
    bool inlineTabs = false;
};

// Prints the HTML page of a markup file; the exit status.
int printMarkupHTMLPage(const MarkupHTMLOptions& options);

// Prints a file of undeclared encoding as UTF-8, or as {"encoding", "name",
// "text"} JSON; the exit status.
int printDecodedText(const std::string& path, bool asJSON);

}  // namespace velmora
