// Test helper of the end-to-end checks: runs the Drive fake on a loopback
// port (with a small page size, so listings page) and the command given
// after "--" with the environment telling where it is, and exits with the
// command's status.
//   velmora-gdrive-serve -- sh gdrive-session.sh …
// Environment of the command: GDRIVE_URL (the fake's address),
// GDRIVE_REFRESH (a refresh token it accepts), and
// VELMORA_GOOGLEDRIVE_CLIENT_ID (the client id its sign-in page expects).
#include "Dockra/Providers/Testing/DXGoogleDriveFakeServer.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    int start = 1;
    while (start < argc && std::strcmp(argv[start], "--") != 0) ++start;
    if (start + 1 >= argc) {
        std::cerr << "usage: velmora-gdrive-serve -- COMMAND [ARGS…]\n";
        return 2;
    }
    DXGoogleDriveFakeServer fake;
    fake.setPageSize(2);
    setenv("GDRIVE_URL", fake.url().c_str(), 1);
    setenv("GDRIVE_REFRESH", fake.options().refreshToken.c_str(), 1);
    setenv("VELMORA_GOOGLEDRIVE_CLIENT_ID", fake.options().clientId.c_str(), 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[start + 1], nullptr, nullptr, argv + start + 1, environ) != 0) {
        std::cerr << "cannot start " << argv[start + 1] << "\n";
        return 2;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
