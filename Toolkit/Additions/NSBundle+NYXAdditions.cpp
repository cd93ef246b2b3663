// Product names and the sandbox's Documents and Library folders.
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"

namespace NSBundle_NYXAdditions {

// Supplies fixed product names and the sandbox's folder paths; an empty Library path is turned
// into nil so callers can test for its absence, while the Documents path is passed on as received.
ns::String getAppName() { return u"Velmora Pindle"; }
ns::String getAppNameSimple() { return u"Velmora Pindle"; }
ns::String getAppShortcut() { return u"VLN"; }
ns::String getDocumentsDirectoryPath() { return ns::Sandbox::documentsPath(); }
std::optional<ns::String> getLibraryDirectoryPath() {
    ns::String path = ns::Sandbox::libraryPath();
    if (path.length() == 0) return std::nullopt;
    return path;
}

}  // namespace NSBundle_NYXAdditions
