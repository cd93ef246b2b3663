// The app shell's start as far as it exists: the registered settings with
// the launch bookkeeping, then (for a full launch) the data set-up and the
// storage library with its options and the service credentials, which are
// read at run time from --credentials FILE or $VELMORA_CREDENTIALS (a file
// private to its owner), else from the configuration folder's services.json.
#pragma once

#include "Platform/UI/Device.hpp"
#include "Shell/App/VLNAppDelegate.hpp"

#include <memory>

#include <optional>
#include <string>

namespace velmora {

// Registers the settings' defaults (no launch is counted). Once per process.
void startSettings();

// The themes as the start picks them: the device shows the given appearance
// (the profile's when unspecified), the app's window is made key and the
// delegate registers the five themes and picks one from the settings.
// Registers the settings first. Once per process.
void startThemes(ui::UserInterfaceStyle appearance);

// The app lock over a window with a plain root (the host shows no pages):
// the lock presents on that root and answers the settings' passcode
// questions. Once per process.
void startLock();

// The app's delegate, shared for the process.
const std::shared_ptr<VLNAppDelegate>& sharedAppDelegate();

// Lets go of the document store at the end of the process, so the store
// closes and its journal is folded into the file (a copy of the file alone
// then holds everything).
void closeDocumentStore();

// What an app run needs before the launch: the service credentials handed
// to the delegate, the probed host of $VELMORA_REACHABILITY_HOST and the registered settings.
// Nil on success, else a one-line reason (a refused credentials file).
std::optional<std::string> prepareAppRun(const std::string& credentialsPath);

// $VELMORA_REACHABILITY_HOST ("host:port"), when set, becomes the host the
// app's internet watch probes in this process instead of the setting's.
// Nil on success (also when unset), else a one-line reason.
std::optional<std::string> applyReachabilityHost();

// The whole start: data set-up, settings with the launch bookkeeping, storage library. Nil on success,
// else a one-line reason (a refused credentials file).
std::optional<std::string> startApp(const std::string& credentialsPath);

}  // namespace velmora
