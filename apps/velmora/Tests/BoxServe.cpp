// Test helper of the end-to-end checks: runs the Box fake on a loopback port
// and the command given after "--" with the environment telling where it is,
// and exits with the command's status.
//   velmora-box-serve -- sh box-session.sh …
// Environment of the command: BOX_URL (the fake's address), BOX_REFRESH (a
// refresh token it accepts once), VELMORA_BOX_CLIENT_ID and
// VELMORA_BOX_CLIENT_SECRET (what its token endpoint expects).
// POST $BOX_URL/test/revoke makes every token of the fake stop working.
#include "Dockra/Providers/Testing/DXBoxFakeServer.hpp"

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
        std::cerr << "usage: velmora-box-serve -- COMMAND [ARGS…]\n";
        return 2;
    }
    DXBoxFakeServer fake;
    fake.server().handle("POST", "/test/revoke", [&fake](const ns::testing::RecordedRequest&) {
        fake.expireAccessTokens();
        fake.revokeRefreshTokens();
        return ns::testing::LoopbackResponse{204, {}, ""};
    });
    setenv("BOX_URL", fake.url().c_str(), 1);
    setenv("BOX_REFRESH", fake.options().refreshToken.c_str(), 1);
    setenv("VELMORA_BOX_CLIENT_ID", fake.options().clientId.c_str(), 1);
    setenv("VELMORA_BOX_CLIENT_SECRET", fake.options().clientSecret.c_str(), 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[start + 1], nullptr, nullptr, argv + start + 1, environ) != 0) {
        std::cerr << "cannot start " << argv[start + 1] << "\n";
        return 2;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
