// Fills a home's document store for the startup benchmark straight through
// the store's classes, in one transaction: text pages bound to files of
// Documents, as an open of each file leaves them, and closed documents of
// other files. A thousand pages take seconds this way, where scripting the
// app to open them one by one takes many minutes.
#pragma once

#include <string>

namespace bench {

// The home must hold the store of one earlier "velmora launch"; `resources`
// is the app's resource folder (the store's model). Writes the files
// Documents/bench/pageN.txt and closedN.txt too. Returns false, with the
// reason on stderr, when the store cannot be opened or saved.
bool fillStartupHome(const std::string& home, const std::string& resources, int pages, int closedDocuments);

}  // namespace bench
