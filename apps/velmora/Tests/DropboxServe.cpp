// Test helper of the end-to-end checks: runs the Dropbox fake on a loopback
// port and the command given after "--" with the environment telling where
// it is, and exits with the command's status.
//   velmora-dropbox-serve -- sh dropbox-session.sh …
// Environment of the command: DROPBOX_URL (the fake's address), DROPBOX_TOKEN
// (an access token it accepts), DROPBOX_ACCOUNT (its account id), and
// VELMORA_DROPBOX_APP_KEY (the app key its sign-in page expects).
#include "Dockra/Providers/Testing/DXDropboxFakeServer.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    int start = 1;
    while (start < argc && std::strcmp(argv[start], "--") != 0) ++start;
    if (start + 1 >= argc) {
        std::cerr << "usage: velmora-dropbox-serve -- COMMAND [ARGS…]\n";
        return 2;
    }
    DXDropboxFakeServer fake;
    setenv("DROPBOX_URL", fake.url().c_str(), 1);
    setenv("DROPBOX_TOKEN", fake.options().accessToken.c_str(), 1);
    setenv("DROPBOX_ACCOUNT", fake.options().accountId.c_str(), 1);
    setenv("VELMORA_DROPBOX_APP_KEY", fake.options().appKey.c_str(), 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[start + 1], nullptr, nullptr, argv + start + 1, environ) != 0) {
        std::cerr << "cannot start " << argv[start + 1] << "\n";
        return 2;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
