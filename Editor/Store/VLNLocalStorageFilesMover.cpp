// The one-time move of user files from Documents/"Repository" to Documents.
#include "Editor/Store/VLNLocalStorageFilesMover.hpp"

#include "Dockra/Core/DXDockra.hpp"
#include "Dockra/Core/DXLibraryItems.hpp"
#include "Editor/Store/VLNDocument.hpp"
#include "Editor/Store/VLNLogFailure.hpp"
#include "Editor/Store/VLNPage.hpp"
#include "Editor/Store/VLNRemoteDocument.hpp"
#include "Editor/Store/VLNStoreFiles.hpp"
#include "Editor/Store/VLNStoreModel.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Data/NSManagedObjectContext+NYXAdditions.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"

#include <set>

namespace {

ns::String documentsPath() { return NSBundle_NYXAdditions::getDocumentsDirectoryPath(); }
ns::String repositoryPath() { return documentsPath().stringByAppendingPathComponent(cVLNRepositoryFolderName); }

// A full path inside Documents as the local storage keeps it: relative, without a leading "/".
ns::String relativeForm(const ns::String& path) {
    // For a file a.txt in Repository this gives "Repository/a.txt". A path outside Documents keeps
    // its folders and loses just a leading "/".
    ns::String relative = path;
    const ns::String documents = documentsPath();
    if (relative.hasPrefix(documents)) relative = relative.substringFromIndex(documents.length());
    if (relative.hasPrefix(u"/")) relative = relative.substringFromIndex(1);
    return relative;
}

// The first name that is free in Documents and not promised to an earlier item of the run.
ns::String destinationName(const ns::String& name, const std::set<ns::String>& promised) {
    auto& files = ns::FileManager::defaultManager();
    // The disk alone is not enough for plannedMoves(), which copies nothing and so has to remember
    // the names it has given out.
    auto isFree = [&](const ns::String& candidate) {
        return !promised.contains(candidate) && !files.fileExistsAtPath(documentsPath().stringByAppendingPathComponent(candidate));
    };
    if (isFree(name)) return name;
    const ns::String extension = name.pathExtension();
    const ns::String base = name.stringByDeletingPathExtension();
    // The number goes before the extension: with "Notes.txt" taken the candidates are "Notes
    // 1.txt", "Notes 2.txt" and so on. The loop ends because only finitely many names are taken.
    for (ns::UInteger number = 1;; ++number) {
        ns::String candidate = ns::stringWithFormat("%@ %@", base, ns::Id(number));
        if (!extension.isEmpty()) candidate = candidate.stringByAppendingString(u".").stringByAppendingString(extension);
        if (isFree(candidate)) return candidate;
    }
}

}  // namespace

bool VLNLocalStorageFilesMover::localStorageFilesMovedSuccessfuly() const {
    return VLNStoreFiles::flagIsSet(cVLNUserDefaultsKeyLocalStorageFilesCopied);
}

std::optional<std::vector<ns::String>> VLNLocalStorageFilesMover::userItemNames(ns::ErrorPtr* error) const {
    auto names = ns::FileManager::defaultManager().contentsOfDirectoryAtPath_error(repositoryPath(), error);
    if (!names) return std::nullopt;
    // The stores live in the same folder and must stay there, so their files are dropped from the
    // list.
    std::erase_if(*names, [](const ns::String& name) { return VLNStoreFiles::isStoreFileName(name); });
    return names;
}

// A dry run of the naming in moveLocalStorageFiles(). Nil means that Repository could not be
// listed, an empty list that it holds no user items.
std::optional<VLNLocalStorageFilesMover::Moves> VLNLocalStorageFilesMover::plannedMoves() const {
    auto names = userItemNames(nullptr);
    if (!names) return std::nullopt;
    Moves planned;
    std::set<ns::String> promised;
    for (const ns::String& name : *names) {
        const ns::String destination = destinationName(name, promised);
        // If Documents holds "Notes" and Repository lists "Notes" and then "Notes 1", the first is
        // promised "Notes 1" and the second becomes "Notes 1 1".
        promised.insert(destination);
        planned.emplace_back(repositoryPath().stringByAppendingPathComponent(name),
                             documentsPath().stringByAppendingPathComponent(destination));
    }
    return planned;
}

bool VLNLocalStorageFilesMover::moveLocalStorageFiles() {
    auto& files = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    auto names = userItemNames(&error);
    if (!names) {
        VLNLogFailure(error, "Error while listing contents fo the Repository directory: %@",
                      "Unknown error while listing contents fo the Repository directory");
        return false;
    }
    for (const ns::String& name : *names) {
        const ns::String source = repositoryPath().stringByAppendingPathComponent(name);
        // No promised names are needed here: each earlier item of the loop has already been
        // copied, so the disk shows its name as taken.
        const ns::String destination = documentsPath().stringByAppendingPathComponent(destinationName(name, {}));
        ns::ErrorPtr copyError;
        // A failed copy ends the run while each source is still in Repository and the flag is not
        // yet set; sources are removed only in the second loop.
        if (!files.copyItemAtPath_toPath_error(source, destination, &copyError)) {
            VLNLogFailure(copyError, "Error while copying file '%@' from Repository to Documents directory: %@",
                          "Unknown error while copying file '%@' from Repository to Documents directory", name);
            return false;
        }
        // The removal below reads these pairs, and so do the methods that re-point stored items,
        // which therefore have to be called on this same object after the move.
        pDestinationPath_.emplace_back(source, destination);
    }
    for (const auto& [source, destination] : pDestinationPath_) {
        const ns::String name = source.lastPathComponent();
        ns::ErrorPtr removeError;
        // The copy is in place by now, so a source that cannot be removed is logged and the move
        // still succeeds.
        if (files.removeItemAtPath_error(source, &removeError))
            ns::Log("Successfuly deleted copied item with name '%@'", name);
        else
            VLNLogFailure(removeError, "Error while deleting copied user file '%@': %@",
                          "Unknown error while deleting copied user file '%@'", name);
    }
    VLNStoreFiles::setFlag(cVLNUserDefaultsKeyLocalStorageFilesCopied);
    return true;
}

std::optional<ns::String> VLNLocalStorageFilesMover::movedPathForItemPath(const ns::String& path) const {
    const bool leadingSlash = path.hasPrefix(u"/");
    const ns::String itemPath = leadingSlash ? path.substringFromIndex(1) : path;
    for (const auto& [source, destination] : pDestinationPath_) {
        const ns::String from = relativeForm(source);
        if (itemPath == from) return relativeForm(destination);
        // An item can be a moved folder, and then the paths below it have to change too. With
        // "Repository/Work" moved to "Work 1", "Repository/Work/a.txt" becomes "Work 1/a.txt". The
        // added "/" keeps "Repository/Workbook/a.txt" from matching.
        if (itemPath.hasPrefix(from.stringByAppendingString(u"/")))
            return relativeForm(destination).stringByAppendingString(itemPath.substringFromIndex(from.length()));
    }
    return std::nullopt;
}

bool VLNLocalStorageFilesMover::repointItem(DXItem& item) const {
    if (!item.pPath()) return false;
    auto moved = movedPathForItemPath(*item.pPath());
    if (!moved) return false;
    // The three fields have to agree, since the move may have renamed the item:
    // "Repository/Notes.txt" can become path and name "Notes 1.txt" with the readable path "/Notes
    // 1.txt".
    item.setPPath(*moved);
    item.setPName(moved->lastPathComponent());
    item.setPHumanRedablePath(ns::String(u"/").stringByAppendingString(*moved));
    return true;
}

void VLNLocalStorageFilesMover::updateOpenLocalDocumentsWithManagedObjectContext(const cd::ContextPtr& context) {
    if (!context) return;
    // Only a move of this run re-points anything; without one, reading every
    // page's document would load each of them for no change.
    const auto pages = pDestinationPath_.empty() ? std::vector<VLNPagePtr>{}
                                                 : VLNPage::fetchAllFromManagedObjectContext(context).value_or(std::vector<VLNPagePtr>{});
    for (const auto& page : pages) {
        auto document = page->pDocument();
        auto remote = document ? document->pRemoteDocument() : nullptr;
        auto file = remote ? remote->pRemoteFile() : nullptr;
        // Paths in other storages do not refer to Documents, so one that happens to look alike
        // must stay as it is.
        if (!file || file->pStorageType() != DXStorageTypeLocal) continue;
        // The change is made on a copy and handed back through the setter, so the record receives
        // it as a new value and the log can still show the old path.
        auto changed = file->copy();
        if (!repointItem(*changed)) continue;
        ns::Log("Updating open document path: %@ => %@", ns::Id(file->pPath()), ns::Id(changed->pPath()));
        remote->setPRemoteFile(changed);
    }
    NSManagedObjectContext_NYXAdditions::save(context);
}

namespace {

// A copy of a stored file or folder.
std::shared_ptr<DXItem> copyOfItem(const ns::Id& item) {
    // An entry may hold a file or a folder, and each is copied as its own type. Anything else
    // gives null, which the caller skips.
    if (auto file = item.objectAs<DXFile>()) return file->copy();
    if (auto folder = item.objectAs<DXFolder>()) return folder->copy();
    return nullptr;
}

template <class Entries>
void repointLibraryEntries(const VLNLocalStorageFilesMover& mover, const Entries& entries, const char* logFormat) {
    for (const auto& entry : entries) {
        auto stored = entry->pItem().template objectAs<DXItem>();
        if (!stored || stored->pStorageType() != DXStorageTypeLocal) continue;
        auto changed = copyOfItem(entry->pItem());
        if (!changed || !mover.repointItem(*changed)) continue;
        ns::Log(logFormat, ns::Id(stored->pPath()), ns::Id(changed->pPath()));
        entry->setPItem(ns::Id(changed));
    }
}

}  // namespace

void VLNLocalStorageFilesMover::updateFavouriteItems() {
    auto kit = DXDockra::sharedKit();
    if (!kit) return;
    repointLibraryEntries(*this, kit->fetchFavouriteItems(), "Updating Favourite local file path from '%@' to '%@'");
    // The entries come from the shared kit, so the kit's context is the one to save.
    NSManagedObjectContext_NYXAdditions::save(kit->pManagedObjectContext());
}

// Works like updateFavouriteItems() on the recent entries; each of the two saves for itself.
void VLNLocalStorageFilesMover::updateRecentItems() {
    auto kit = DXDockra::sharedKit();
    if (!kit) return;
    repointLibraryEntries(*this, kit->fetchRecentItems(), "Updating Recent local file path from '%@' to '%@'");
    NSManagedObjectContext_NYXAdditions::save(kit->pManagedObjectContext());
}
