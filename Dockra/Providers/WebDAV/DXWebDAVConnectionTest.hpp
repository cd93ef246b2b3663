// The connection test of a WebDAV login, without its screen: the typed
// server address, user and password are tried by listing the server's
// address (a real multistatus is required), and only a successful listing
// stores the account and gives the storage its client. The login form and
// "velmora accounts add webdav" both run it.
//
// Example:
//   DXWebDAVConnectionTest::start(storage, "https://host/dav/", "ann", password,
//       [](const ns::ErrorPtr& error) { … error ? show it : connected … });
#pragma once

#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"

class DXWebDAVConnectionTest {
public:
    using Completion = ns::Block<void(const ns::ErrorPtr& error)>;

    // The completion runs once on the main thread, never inside the call.
    // A server text that is no http(s) URL, or that carries a user name or
    // password of its own, fails at once with code 0 and contacts nothing.
    // Answers the test's request (nil when refused): cancelling it silences the test.
    static DXStorageRequestPtr start(const DXWebDAVStoragePtr& storage, const std::string& server, const std::string& user,
                      const sec::SecretData& password, Completion completion);

    // Nil, or why the server text cannot be used.
    static ns::ErrorPtr checkServerText(const std::string& server);
};
