// The document store as the app shell opens it, until the shell exists: the
// one-time data set-up of a start (Repository folder, the movers, the storage
// library), then the store's context where the movers' flag says.
#pragma once

#include "Platform/Data/ManagedObjectContext.hpp"

#include <string>
#include <utility>
#include <vector>

namespace velmora {

// Runs the start-up data set-up once per process: ensures Documents/"Repository",
// runs the user-files and store-file movers while their flags are unset,
// starts the storage library (its store in Repository once moved) and
// registers the plain-text converter when no other is registered. Mover
// failures are logged and leave the layout as it was, as at the app's start.
// Answers what this process moved (full paths), and whether each mover failed.
struct DataSetUp {
    std::vector<std::pair<ns::String, ns::String>> movedFiles;
    std::vector<std::pair<ns::String, ns::String>> movedStores;
    bool filesMoveFailed = false;
    bool storeMoveFailed = false;
};
const DataSetUp& initializeDataIfNeeded();

// The store's context after the set-up, for a command that reads it without
// an app run; nil and a one-line reason when the app lock is up or due, or
// the model or the store file cannot be opened (a damaged file is reported,
// never replaced).
cd::ContextPtr openDocumentStore(std::string* failure);

// The app delegate's store context, lock or not (the start's own set-up);
// nil and a one-line reason when it cannot be opened.
cd::ContextPtr appStoreContext(std::string* failure);

// A store of its own in `folder` (created when missing), without the start's
// set-up: for a session on a file that is no storage file. Nil and a reason on failure.
cd::ContextPtr openScratchDocumentStore(const ns::String& folder, std::string* failure);

// Saves the context; false and the reason when the store refused.
bool saveDocumentStore(const cd::ContextPtr& context, std::string* failure);

}  // namespace velmora
