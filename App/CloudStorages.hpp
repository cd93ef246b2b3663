// The storage library's cloud storages: their providers, which every app run
// registers before its start, and the library as the storage commands start
// it (the local storage, the cloud container and the server storages).
#pragma once

#include "Dockra/Providers/Box/DXBoxStorage.hpp"
#include "Dockra/Providers/Dropbox/DXDropboxStorage.hpp"
#include "Dockra/Providers/Evernote/DXEvernoteStorage.hpp"
#include "Dockra/Providers/GoogleDrive/DXGoogleDriveStorage.hpp"
#include "Dockra/Providers/OwnCloud/DXOwnCloudStorage.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"

#include "Platform/Security/ServiceSettings.hpp"

#include <functional>
#include <string>

namespace velmora {

// Registers the provider of every cloud storage with the facade, so each
// storage the app supports gets its object when the facade starts (an app
// run's own start, or initializeCloudLibrary). Again is harmless.
void registerCloudStorageFactories();

// A command's own storage options (an account's server, authorities to
// trust), given the run-time service settings.
using StorageOptionsHook = std::function<void(ns::Dictionary& options, const sec::ServiceSettings& settings)>;
// The storage library's options as the app's start makes them (its
// storages, what its panels hide, its local root and store folder), with
// the command's own added by the hook before the services' defaults.
ns::Dictionary appStorageLibraryOptions(const sec::ServiceSettings& settings, const StorageOptionsHook& commandOptions = {});

// Starts the facade with the app's options (appStorageLibraryOptions), every
// storage of the app supported (a compatible server for a new
// sign-in goes in `extraOptions` under DXGoogleDriveStorageOptionsKeyEndpoint
// or DXBoxStorageOptionsKeyEndpoint); `caFile` (may be empty) is the PEM file of authorities
// their clients trust; `dropboxEndpoint` (may be empty) a Dropbox-compatible
// server for a new sign-in; `extraOptions` join the facade's options. Service keys come from the run-time service
// settings (environment or services.json), never from the program.
void initializeCloudLibrary(const std::string& caFile, const std::string& dropboxEndpoint = {},
                            const ns::Dictionary& extraOptions = {});
// The same for a command that works on one account only: the facade makes
// the local storage and that account's storage, no other (no other
// account's keychain item is read, no cloud container looked up).
void initializeCloudLibraryForAccount(const std::string& caFile, const DXStorageType& type);
// Puts `caFile` (a PEM file of authorities; nothing when empty) into the
// options as the authorities every server and cloud storage's client trusts
// instead of the system's.
void addCertificateAuthorities(ns::Dictionary& options, const std::string& caFile);
// Fills in, where the options name none, the compatible server that a
// service's new sign-ins go to from the service settings' "endpoint" of
// dropbox, box, googledrive and evernote (VELMORA_BOX_ENDPOINT …); an
// address that is no http or https URL is left out with a warning.
void addServiceEndpoints(ns::Dictionary& options, const sec::ServiceSettings& settings);
// The facade's Dropbox storage (initializeCloudLibrary first).
std::shared_ptr<DXDropboxStorage> dropboxStorage();
// The facade's Google Drive storage (initializeCloudLibrary first).
std::shared_ptr<DXGoogleDriveStorage> googleDriveStorage();
// The facade's Box storage (initializeCloudLibrary first).
std::shared_ptr<DXBoxStorage> boxStorage();
// The facade's note storage (initializeCloudLibrary first).
std::shared_ptr<DXEvernoteStorage> evernoteStorage();
// The facade's WebDAV storage (initializeCloudLibrary first).
std::shared_ptr<DXWebDAVStorage> webDAVStorage();
// The facade's ownCloud storage (initializeCloudLibrary first).
std::shared_ptr<DXOwnCloudStorage> ownCloudStorage();
// The storage of an account ID ("webdav", "owncloud", "dropbox", "gdrive", "box"); nil for others.
DXStoragePtr accountStorage(const std::string& id);
// The server storage of an account ID ("webdav", "owncloud"); nil for others.
std::shared_ptr<DXServerAccountStorage> serverStorage(const std::string& id);
// The storage type of an account ID.
DXStorageType storageTypeOfAccount(const std::string& id);

}  // namespace velmora
