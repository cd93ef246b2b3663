// Every storage of the app in the library.
#include "apps/velmora/EveryStorage.hpp"

#include "App/CloudStorages.hpp"

#include "Dockra/Core/DXDockra.hpp"

#include <algorithm>

namespace velmora {

void initializeLibraryWithEveryStorage(const std::string& caFile, const ns::Dictionary& extraOptions, const std::string& dropboxEndpoint) {
    initializeCloudLibrary(caFile, dropboxEndpoint, extraOptions);
    ns::Dictionary options = DXDockra::sharedKit()->pOptions();
    const ns::Id supported = options.objectForKey(DXDockraOptionsKeySupportedStorages);
    ns::Array types = supported.array() ? *supported.array() : ns::Array{};
    for (const DXStorageType& type : {DXStorageTypeICloud, DXStorageTypeICloudDrive}) {
        const bool listed = std::any_of(types.begin(), types.end(), [&](const ns::Id& entry) { return entry.stringValue() == type; });
        if (!listed) types.push_back(ns::Id(type));
    }
    options.setObject_forKey(ns::Id(types), DXDockraOptionsKeySupportedStorages);
    // The app's picker offers every document.
    if (options.objectForKey(DXDockraOptionsKeyICloudDriveUTIs).isNil())
        options.setObject_forKey(ns::Id(ns::Array{ns::Id(ns::String(u"public.data")), ns::Id(ns::String(u"public.content"))}),
                                 DXDockraOptionsKeyICloudDriveUTIs);
    // A facade started again replaces the first one, with these storages made once.
    DXDockra::initializeWithOptions(options);
}

std::optional<ns::Dictionary> serviceEndpointOptions(const std::vector<std::string>& entries, std::string* message) {
    ns::Dictionary options;
    for (const std::string& entry : entries) {
        const auto equals = entry.find('=');
        const std::string service = entry.substr(0, equals), address = equals == std::string::npos ? "" : entry.substr(equals + 1);
        if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
            *message = "an endpoint is SERVICE=URL with an http or https address: " + entry;
            return std::nullopt;
        }
        if (service == "dropbox") options.setObject_forKey(ns::Id(ns::String(address)), DXDropboxStorageOptionsKeyEndpoint);
        else if (service == "box") options.setObject_forKey(ns::Id(ns::String(address)), DXBoxStorageOptionsKeyEndpoint);
        else if (service == "googledrive" || service == "gdrive")
            options.setObject_forKey(ns::Id(ns::String(address)), DXGoogleDriveStorageOptionsKeyEndpoint);
        else if (service == "evernote") options.setObject_forKey(ns::Id(ns::String(address)), DXDockraOptionsKeyEvernoteSessionHost);
        else {
            *message = "no service " + service + " takes an endpoint (dropbox, box, googledrive, evernote)";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace velmora
