// "velmora accounts add gdrive": the Drive sign-in from a token on stdin (a
// refresh token, or a token answer as JSON), checked with the service before
// it stays stored, or through the sign-in page (--oauth). The authorisation
// lives only in its keychain item.
#pragma once

#include <string>

namespace velmora {

struct GoogleDriveAccountArguments {
    std::string endpoint;  // a Drive-compatible server for every address
    std::string caFile;
    bool tokenStdin = false;
    bool oauth = false;
};

int addGoogleDriveAccount(const GoogleDriveAccountArguments& args);
// The accounts list row's fields: server and whether it is open (never a token).
struct GoogleDriveAccountRow {
    std::string server;
    bool stored = false;
    bool open = false;
};
GoogleDriveAccountRow googleDriveAccountRow();

}  // namespace velmora
