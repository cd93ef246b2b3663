// The one-time move of the store files into Documents/"Repository".
#include "Editor/Store/VLNCoreDataFilesMover.hpp"

#include "Editor/Store/VLNLogFailure.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Data/StoreFileCopy.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"

namespace {

// The main file comes first because the removal of the sources follows this order: if that removal
// is cut short, the next run no longer finds a main file in Documents and leaves the store alone.
// Were "-wal" removed first, a rerun could copy a main file without its latest changes over the
// good copy in Repository.
const char16_t* const kCompanions[] = {u"", u"-wal", u"-shm"};

ns::String documentsPath() { return NSBundle_NYXAdditions::getDocumentsDirectoryPath(); }
ns::String repositoryPath() { return documentsPath().stringByAppendingPathComponent(cVLNRepositoryFolderName); }

bool exists(const ns::String& path) { return ns::FileManager::defaultManager().fileExistsAtPath(path); }

// Removes a file and its journal companions; a missing one is fine.
void removeStoreFiles(const ns::String& path) {
    for (const char16_t* suffix : {u"", u"-wal", u"-shm", u"-journal"}) {
        const ns::String file = path.stringByAppendingString(suffix);
        if (exists(file)) ns::FileManager::defaultManager().removeItemAtPath_error(file, nullptr);
    }
}

// The stores whose main file is in Documents: only those hold data to move.
std::vector<ns::String> storesInDocuments() {
    std::vector<ns::String> found;
    for (const ns::String& name : VLNStoreFiles::mainFileNames())
        if (exists(documentsPath().stringByAppendingPathComponent(name))) found.push_back(name);
    return found;
}

bool stage(const ns::String& name) {
    // The staging copy sits in the same folder as its target, so install() only has to swap names
    // there, and an unfinished copy does not bear the real store name.
    const ns::String staging = repositoryPath().stringByAppendingPathComponent(VLNStoreFiles::stagingFileName(name));
    removeStoreFiles(staging);  // left by an interrupted earlier run
    ns::ErrorPtr error;
    // The check runs only after a successful copy, and a copy that does not pass it counts as a
    // failed one: the staging files go and the store in Documents stays.
    if (cd::copyStoreFile_toPath_error(documentsPath().stringByAppendingPathComponent(name), staging, &error) &&
        cd::storeFileIsIntact_error(staging, &error))
        return true;
    VLNLogFailure(error, "Error while copying file '%@' to Repository directory: %@",
                  "Unknown error while copying file '%@' to Repository directory", name);
    removeStoreFiles(staging);
    return false;
}

// Puts the staged copy in place of whatever an earlier run left there.
bool install(const ns::String& name) {
    auto& files = ns::FileManager::defaultManager();
    const ns::String target = repositoryPath().stringByAppendingPathComponent(name);
    const ns::String staging = repositoryPath().stringByAppendingPathComponent(VLNStoreFiles::stagingFileName(name));
    // Stale journals must go first: next to the new main file they would be replayed into it.
    for (const char16_t* suffix : {u"-wal", u"-shm", u"-journal"}) {
        const ns::String stale = target.stringByAppendingString(suffix);
        if (exists(stale) && !files.removeItemAtPath_error(stale, nullptr)) return false;
    }
    ns::ErrorPtr error;
    // A plain move fails when the target exists, so a main file from an earlier run is replaced
    // instead. Either way the staging name is gone after a success.
    const bool placed = exists(target) ? files.replaceItemAtPath_withItemAtPath_error(target, staging, &error)
                                       : files.moveItemAtPath_toPath_error(staging, target, &error);
    if (!placed) {
        ns::Log("Error while copying file '%@' to Repository directory: %@", name, error ? error->description() : ns::String());
        return false;
    }
    ns::Log("Successfuly copied file '%@' to Repository directory", name);
    return true;
}

}  // namespace

// Reads only the stored flag, not the disk. The move does not consult it, so a caller that wants a
// single run has to ask here first.
bool VLNCoreDataFilesMover::coreDataFilesMovedSuccessfuly() const {
    return VLNStoreFiles::flagIsSet(cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly);
}

std::vector<std::pair<ns::String, ns::String>> VLNCoreDataFilesMover::plannedMoves() const {
    std::vector<std::pair<ns::String, ns::String>> planned;
    for (const ns::String& name : storesInDocuments())
        planned.emplace_back(documentsPath().stringByAppendingPathComponent(name), repositoryPath().stringByAppendingPathComponent(name));
    return planned;
}

bool VLNCoreDataFilesMover::moveCoreDataFilesToRepositoryDirectory() {
    const std::vector<ns::String> stores = storesInDocuments();
    for (const ns::String& name : VLNStoreFiles::allFileNames()) {
        // Cutting the extension "sqlite-wal" from "A.sqlite-wal" and adding ".sqlite" gives the
        // main file "A.sqlite". For a main file the two tests below exclude each other.
        const ns::String main = name.stringByDeletingPathExtension().stringByAppendingString(u".sqlite");
        if (exists(documentsPath().stringByAppendingPathComponent(name)) && !exists(documentsPath().stringByAppendingPathComponent(main)))
            ns::Log("Warning: '%@' in the Documents directory has no store file beside it and is left as it is", name);
    }
    bool staged = true;
    // stage() stands on the left of && so that each store is tried, and its failure logged, even
    // after another has failed.
    for (const ns::String& name : stores) staged = stage(name) && staged;
    // Installing starts only when every copy is ready, and here staged stands on the left: the
    // first failure stops the rest. With two stores and a failing second, the first is already in
    // Repository but its source is still in Documents, so the next run stages and replaces it
    // again.
    if (staged)
        for (const ns::String& name : stores) staged = staged && install(name);
    if (!staged) {
        ns::Log("Warning: Could not copy all required CoreData files to the Repository directory. Operation failed.");
        for (const ns::String& name : stores)
            removeStoreFiles(repositoryPath().stringByAppendingPathComponent(VLNStoreFiles::stagingFileName(name)));
        return false;
    }
    for (const ns::String& name : stores) {
        for (const char16_t* suffix : kCompanions) {
            const ns::String file = name.stringByAppendingString(suffix);
            const ns::String path = documentsPath().stringByAppendingPathComponent(file);
            if (!exists(path)) continue;
            ns::ErrorPtr error;
            // A source that cannot be deleted is only logged: its copy is in place, so the move
            // still counts as done.
            if (ns::FileManager::defaultManager().removeItemAtPath_error(path, &error))
                ns::Log("Successfuly deleted file '%@' from Documents directory", file);
            else
                VLNLogFailure(error, "Error while deleting file '%@' from Documents directory: %@",
                              "Unknown error while deleting file '%@' from Documents directory", file);
        }
    }
    VLNStoreFiles::setFlag(cVLNUserDefaultsKeyCoreDataFilesMovedSuccessfuly);
    return true;
}
