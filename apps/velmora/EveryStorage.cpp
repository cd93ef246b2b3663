// Every storage of the app in the library.
#include "apps/velmora/EveryStorage.hpp"

#include "App/CloudStorages.hpp"

namespace velmora {

// The last two arguments change places on the way: the endpoint comes last here but second in
// initializeCloudLibrary.
void initializeLibraryWithEveryStorage(const std::string& caFile, const ns::Dictionary& extraOptions, const std::string& dropboxEndpoint) {
    // The app's options name every storage it offers, the two iCloud ones
    // and the picker's types among them.
    initializeCloudLibrary(caFile, dropboxEndpoint, extraOptions);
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
        // Both Google Drive names write the same key, so when the two are given the later entry
        // counts.
        if (service == "dropbox") options.setObject_forKey(ns::Id(ns::String(address)), DXDropboxStorageOptionsKeyEndpoint);
        else if (service == "box") options.setObject_forKey(ns::Id(ns::String(address)), DXBoxStorageOptionsKeyEndpoint);
        else if (service == "googledrive" || service == "gdrive")
            options.setObject_forKey(ns::Id(ns::String(address)), DXGoogleDriveStorageOptionsKeyEndpoint);
        else if (service == "evernote") options.setObject_forKey(ns::Id(ns::String(address)), DXDockraOptionsKeyEvernoteSessionHost);
        else {
            *message = "no service " + service + " takes an endpoint (dropbox, box, googledrive, evernote)";
            // One bad entry refuses the whole list; the options gathered from earlier entries are
            // dropped.
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace velmora
