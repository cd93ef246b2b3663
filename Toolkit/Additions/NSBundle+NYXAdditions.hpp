// The app's names and its user folders.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>

namespace NSBundle_NYXAdditions {

ns::String getAppName();
ns::String getAppNameSimple();
ns::String getAppShortcut();
ns::String getDocumentsDirectoryPath();
std::optional<ns::String> getLibraryDirectoryPath();

}  // namespace NSBundle_NYXAdditions
