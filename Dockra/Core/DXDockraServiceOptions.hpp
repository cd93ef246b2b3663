// The cloud services' client ids and secrets for the facade's options, taken
// at run time from the service settings (environment or services.json),
// never from the source. Values the caller put in the options stay.
//
// Example:
//   ns::ErrorPtr problem;
//   auto options = DXDockraServiceOptions::optionsWithServiceSettings(options, sec::ServiceSettings::load(&problem));
//   DXDockra::initializeWithOptions(options);
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Security/ServiceSettings.hpp"

namespace DXDockraServiceOptions {

// The options with each missing client id or secret filled in from the
// settings: dropbox app_key/app_secret, box client_id/client_secret,
// googledrive client_id/client_secret, evernote consumer_key/consumer_secret,
// onedrive client_id.
ns::Dictionary optionsWithServiceSettings(const ns::Dictionary& options, const sec::ServiceSettings& settings);

}  // namespace DXDockraServiceOptions
