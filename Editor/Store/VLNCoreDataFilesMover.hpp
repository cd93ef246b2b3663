// Moves the two SQLite stores from Documents into Documents/"Repository",
// once, before either store is opened.
//
// A store is moved as one consistent file: SQLite's backup copies the main
// file with whatever its journal still holds into a staging name in
// Repository, the copy is checked, stale files of an earlier attempt are
// replaced, and only when every store is in place are the sources removed.
// Stores without "-wal" or "-shm" files (SQLite removes them when the last
// connection closes cleanly) move the same way.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <utility>
#include <vector>

class VLNCoreDataFilesMover {
public:
    VLNCoreDataFilesMover() = default;

    bool coreDataFilesMovedSuccessfuly() const;
    // YES when the stores were moved or there was nothing to move, which also
    // sets the flag; NO (sources untouched, flag unset) when a copy failed.
    bool moveCoreDataFilesToRepositoryDirectory();
    // The store files that a move would take now: full source path → full target path.
    std::vector<std::pair<ns::String, ns::String>> plannedMoves() const;
};
