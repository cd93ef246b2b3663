// The files of the two SQLite stores, as the movers know them, and the
// user-defaults flags that record that a mover has finished.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <vector>

inline const ns::String cVLNUserDefaultsKeyLocalStorageFilesCopied = u"cVLNUserDefaultsKeyLocalStorageFilesCopied";
inline const ns::String cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly = u"cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly";

namespace VLNStoreFiles {

// The six store files in the order the movers treat them.
const std::vector<ns::String>& allFileNames();
// The main file of each store; its "-wal" and "-shm" companions go with it.
const std::vector<ns::String>& mainFileNames();
// The name under which a store is staged in Repository while it is moved.
ns::String stagingFileName(const ns::String& mainFileName);
// Store files and staging files: never treated as user files.
bool isStoreFileName(const ns::String& name);

// Whether the standard user defaults hold a value reading YES under the key.
bool flagIsSet(const ns::String& key);
// Writes YES and synchronises at once.
void setFlag(const ns::String& key);

}  // namespace VLNStoreFiles
