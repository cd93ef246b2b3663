// The permissions the process gives the files and folders it makes. The app
// keeps a user's text, pictures of it and the stores that index it, so once
// it knows its home it makes everything new its owner's alone (a mask of
// 077: files 0600, folders 0700), and a home made by an earlier version,
// open to others, is brought to those modes once (Sandbox::restrictToOwner).
// Files written through Data keep the mask, and copies take it too instead
// of the modes of the file they came from.
//
// Example:
//   ns::makeNewFilesOwnerOnly();   // before the home's folders are made
//   ::open(path, O_CREAT | O_WRONLY, ns::newFileMode());
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

#include <sys/types.h>

namespace ns {

// The process's file creation mask, as the system keeps it.
mode_t fileCreationMask();
// Sets the process's mask.
void setFileCreationMask(mode_t mask);
// Sets the mask to 077 for the rest of the process.
void makeNewFilesOwnerOnly();
// The mode a new file gets when nobody asks for another: 0666 under the mask.
mode_t newFileMode();

// Takes the bits of `mask` off the modes of the item at the path and, for a
// folder, of everything in it (links are left alone). NO and the error when
// a mode cannot be set.
bool removeModes(const String& path, mode_t mask, ErrorPtr* error);
// removeModes with the process's mask: what a copy does with the modes of
// the items it came from.
bool applyFileCreationMask(const String& path, ErrorPtr* error);

}  // namespace ns
