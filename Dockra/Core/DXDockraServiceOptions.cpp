// The table from option keys to service settings.
#include "Dockra/Core/DXDockraServiceOptions.hpp"

#include "Dockra/Core/DXDockra.hpp"

namespace DXDockraServiceOptions {

namespace {

struct ServiceOption {
    // The key is held by reference, so the row does not copy the string; the referenced key must
    // outlive the table.
    const ns::String& optionKey;
    const char* service;
    const char* key;
};

// The loop below reads nothing but these rows, so supporting another setting means adding a row
// here. A service without a secret, such as onedrive, simply has one row.
const ServiceOption kServiceOptions[] = {
    {DXDockraOptionsKeyDropboxAppKey, "dropbox", "app_key"},
    {DXDockraOptionsKeyDropboxAppSecret, "dropbox", "app_secret"},
    {DXDockraOptionsKeyBoxClientId, "box", "client_id"},
    {DXDockraOptionsKeyBoxClientSecret, "box", "client_secret"},
    {DXDockraOptionsKeyGoogleDriveClientId, "googledrive", "client_id"},
    {DXDockraOptionsKeyGoogleDriveClientSecret, "googledrive", "client_secret"},
    {DXDockraOptionsKeyEvernoteConsumerKey, "evernote", "consumer_key"},
    {DXDockraOptionsKeyEvernoteConsumerSecret, "evernote", "consumer_secret"},
    {DXDockraOptionsKeyOneDriveClientId, "onedrive", "client_id"},
};

}  // namespace

ns::Dictionary optionsWithServiceSettings(const ns::Dictionary& options, const sec::ServiceSettings& settings) {
    ns::Dictionary filled = options;
    for (const auto& entry : kServiceOptions) {
        // Only a nil option counts as missing, so whatever the caller has set wins over the
        // settings.
        if (!filled.objectForKey(entry.optionKey).isNil()) continue;
        // A setting that has no value leaves its option absent instead of storing an empty string.
        if (auto value = settings.valueForService_key(entry.service, entry.key)) {
            filled.setObject_forKey(ns::Id(ns::String(value->reveal())), entry.optionKey);
        }
    }
    return filled;
}

}  // namespace DXDockraServiceOptions
