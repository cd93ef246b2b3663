// The storage library as the cloud commands start it: the local storage,
// the cloud container and the server storages, their factories registered.
#pragma once

#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"

#include <string>

namespace velmora {

// Starts the facade like the app does, with the WebDAV storage supported;
// `caFile` (may be empty) is the PEM file of authorities the WebDAV client trusts.
void initializeCloudLibrary(const std::string& caFile);
// The facade's WebDAV storage (initializeCloudLibrary first).
std::shared_ptr<DXWebDAVStorage> webDAVStorage();

}  // namespace velmora
