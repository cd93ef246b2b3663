// "velmora browse URL [--fallback URL] [--json]": the in-app browser of one
// app run (the root's browser for the storage library's pages).
#pragma once

#include <string>

namespace velmora {

// Whether the browse argument is a web address rather than a storage path.
bool looksLikeWebAddress(const std::string& argument);
// Opens the browser, waits for the probe and the load, prints the outcome.
int browseWebCommand(const std::string& main, const std::string& fallback, bool json, const std::string& credentials);

}  // namespace velmora
