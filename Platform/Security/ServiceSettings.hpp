// Client ids and secrets of the cloud services, read at run time and never
// built in: from VELMORA_<SERVICE>_<KEY> environment variables, else from
// services.json in the configuration folder, which must be private to its
// owner (mode 0600). Values are secret data and are never logged.
//
// services.json:  {"box": {"client_id": "…", "client_secret": "…"}, "dropbox": {"app_key": "…"}}
// Service and key names match ignoring case: VELMORA_BOX_CLIENT_SECRET is box/client_secret.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Security/SecretData.hpp"

#include <map>
#include <optional>
#include <string>

namespace sec {

// $XDG_CONFIG_HOME/velmora, else ~/.config/velmora.
std::string configurationFolder();

class ServiceSettings {
public:
    // Reads services.json when it exists. A file others may read, or one that
    // is no JSON object of objects of strings, is ignored with an error
    // record in *error; the environment still counts.
    static ServiceSettings load(ns::ErrorPtr* error);
    // Reads the named file (same form as services.json). Nil and a one-line
    // error when it is missing, may be read or written by others (it must be
    // 0600 or stricter), is too large or is no JSON object of objects of strings.
    static std::optional<ServiceSettings> loadFile(const std::string& path, ns::ErrorPtr* error);

    // Nil when neither the environment nor the file has it.
    std::optional<SecretData> valueForService_key(const std::string& service, const std::string& key) const;

private:
    // Nil when the file is absent; *error says why the file was refused.
    static std::optional<ServiceSettings> readFile(const std::string& path, const std::string& name, ns::ErrorPtr* error);

    std::map<std::string, SecretData> fileValues_;  // "SERVICE_KEY" in upper case
};

}  // namespace sec
