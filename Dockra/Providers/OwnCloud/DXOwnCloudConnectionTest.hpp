// The connection test of an ownCloud login, without its screen: the typed
// server address, user and password are tried by listing the server's
// WebDAV folder (server + "remote.php/webdav/") with the storage's own
// client, which keeps the credentials whatever the outcome. Only a
// successful listing stores the account (and ends a login under way that
// shows no login form: a form ends it itself once it has gone). The
// login form and "velmora accounts add owncloud" both run it.
//
// Example:
//   DXOwnCloudConnectionTest::start(storage, "https://host:8443/cloud/", "ann", password,
//       [](const ns::ErrorPtr& error) { … });
//   … DXOwnCloudConnectionTest::cancelAuthorization(*storage);   // neither outcome is reported
#pragma once

#include "Dockra/Providers/OwnCloud/DXOwnCloudStorage.hpp"

class DXOwnCloudConnectionTest {
public:
    using Completion = ns::Block<void(const ns::ErrorPtr& error)>;

    // The completion runs once on the main thread, never inside the call,
    // unless the test is cancelled. A server text that is no http(s) URL, or
    // that carries a user name or password of its own, fails with code 0 and
    // contacts nothing.
    static void start(const DXOwnCloudStoragePtr& storage, const std::string& server, const std::string& user,
                      const sec::SecretData& password, Completion completion);
    // The address the test lists: the server text and "remote.php/webdav/", one "/" between them.
    static std::string testAddress(const std::string& server);
    // Silences every operation of the storage's client, then cancels them all.
    static void cancelAuthorization(DXOwnCloudStorage& storage);
};
