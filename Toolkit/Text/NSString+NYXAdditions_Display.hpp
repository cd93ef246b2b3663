// Names from outside (a server's listing, a file name, a URL's action) made
// safe to print on a terminal or write into a log line: control characters
// (C0, DEL, C1, and the line and paragraph separators) become U+FFFD, so no
// escape sequence reaches the terminal and no newline starts a line of its
// own; bidirectional embeddings, overrides, isolates and marks are dropped,
// so a name cannot show itself reversed ("txt.exe" as "exe.txt"). Everything
// else stays as it is. The one filter for every place that shows such names
// (the platform's ns::displaySafeString, which the log also applies).
//
// Example:
//   std::cout << NSString_NYXAdditions::displaySafeUTF8(name) << "\n";
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <string>
#include <string_view>

namespace NSString_NYXAdditions {

ns::String displaySafeString(const ns::String& self);
// The same for UTF-8 text (bytes that are not UTF-8 also become U+FFFD).
std::string displaySafeUTF8(std::string_view text);

}  // namespace NSString_NYXAdditions
