// The app shell's start as far as it exists: the registered settings with
// the launch bookkeeping, then (for a full launch) the data set-up and the
// storage library with its options and the service credentials, which are
// read at run time from --credentials FILE or $VELMORA_CREDENTIALS (a file
// private to its owner), else from the configuration folder's services.json.
#pragma once

#include <optional>
#include <string>

namespace velmora {

// Registers the settings' defaults (no launch is counted). Once per process.
void startSettings();

// The whole start: data set-up, settings with the launch bookkeeping, storage library. Nil on success,
// else a one-line reason (a refused credentials file).
std::optional<std::string> startApp(const std::string& credentialsPath);

}  // namespace velmora
