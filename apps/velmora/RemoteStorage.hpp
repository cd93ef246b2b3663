// "velmora storage --storage webdav|owncloud|dropbox|gdrive …": the storage commands on a
// cloud storage. Paths are display paths from the account's root ("/Notes/a.txt"),
// found through folder listings; arguments and output follow the local
// commands.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <string>
#include <vector>

namespace velmora {

struct RemoteStorageArguments {
    std::string account;  // webdav, owncloud, dropbox, gdrive
    std::string command;  // ls, cat, put, mkdir, rename, cp, mv, rm, info
    std::string path;
    std::string second;
    std::vector<std::string> paths;
    std::string expectVersion;  // put: the version the upload carries
    std::string caFile;
    bool json = false;
    bool html = false;  // cat of a note: its preview page (the pictures written beside it)
};

int runRemoteStorageCommand(const RemoteStorageArguments& args);

// The existing file or folder at a display path of an account's storage
// ("webdav", "owncloud", "dropbox", "gdrive", "box"), found as the storage
// commands find it; 0, or the status after the error line.
int findRemoteItem(const std::string& account, const std::string& caFile, const std::string& path, ns::Id& item);

}  // namespace velmora
