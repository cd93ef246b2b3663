// The storage library with every storage the app offers: the cloud storages
// of initializeCloudLibrary and the two iCloud storages (the container and
// files picked in iCloud Drive), for the commands that show the storage list
// or browse a storage as the app does.
#pragma once

#include "Platform/Foundation/Values/Id.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// initializeCloudLibrary(caFile, dropboxEndpoint, extraOptions): the app's
// options, iCloud and iCloud Drive among its storages.
void initializeLibraryWithEveryStorage(const std::string& caFile, const ns::Dictionary& extraOptions = {},
                                       const std::string& dropboxEndpoint = {});

// The options for new sign-ins at compatible servers, from "SERVICE=URL"
// (dropbox, box, googledrive or gdrive, evernote); nil after setting the
// message for a malformed entry.
std::optional<ns::Dictionary> serviceEndpointOptions(const std::vector<std::string>& entries, std::string* message);

}  // namespace velmora
