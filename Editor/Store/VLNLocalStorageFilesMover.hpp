// Moves the user's files that older installations kept in
// Documents/"Repository" into Documents, once, and then re-points what refers
// to them: the storage files of open documents, and the local favourites and
// recent items of the storage library.
//
// Two rules keep the user's files safe. A name that is taken in Documents
// gets the first free "<base> <N>[.<ext>]" for N = 1, 2, … without an upper
// bound, so no file is left behind in the hidden Repository folder. And an
// item is re-pointed only when its path starts with a moved item's path as
// whole components ("Repository/Notes" matches "Repository/Notes" and
// "Repository/Notes/a.txt", never "Repository/Notes 2.txt").
#pragma once

#include "Platform/Data/ManagedObjectContext.hpp"

#include <optional>
#include <utility>
#include <vector>

class DXItem;

class VLNLocalStorageFilesMover {
public:
    VLNLocalStorageFilesMover() = default;

    // Full path in Repository → full path in Documents, for each item copied
    // in this run, in copying order.
    using Moves = std::vector<std::pair<ns::String, ns::String>>;
    const Moves& pDestinationPath() const { return pDestinationPath_; }

    bool localStorageFilesMovedSuccessfuly() const;
    // YES when every user item was moved (or there was none), which also sets the flag.
    bool moveLocalStorageFiles();
    // What moveLocalStorageFiles would do now, changing nothing; nil when
    // Repository cannot be listed.
    std::optional<Moves> plannedMoves() const;

    void updateOpenLocalDocumentsWithManagedObjectContext(const cd::ContextPtr& context);
    void updateFavouriteItems();
    void updateRecentItems();

    // The item's new path after the recorded moves; nil when none of them concerns it.
    std::optional<ns::String> movedPathForItemPath(const ns::String& path) const;
    // Re-points the item (path, name and display path); NO when untouched.
    bool repointItem(DXItem& item) const;

private:
    std::optional<std::vector<ns::String>> userItemNames(ns::ErrorPtr* error) const;

    Moves pDestinationPath_;
};
