// Test helper of the end-to-end checks: starts Apache with WebDAV (Basic,
// user "ann") in a fresh folder, runs the command given after "--" with the
// environment variables DAV_URL (the "/dav/" address), DAV_FOLDER (where
// its files are) and DAV_PASSWORD, and exits with the command's status;
// 77 (skipped) when Apache is not installed.
//   velmora-dav-serve FOLDER -- sh session.sh
#include "Platform/Testing/Net/ApacheDavServer.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::cerr << "usage: velmora-dav-serve FOLDER -- COMMAND [ARGS…]\n";
        return 2;
    }
    if (!ns::testing::ApacheDavServer::isAvailable()) {
        std::cerr << "apache2 is not installed\n";
        return 77;
    }
    std::filesystem::remove_all(argv[1]);
    std::filesystem::create_directories(argv[1]);
    ns::testing::ApacheDavServer apache(argv[1], {});
    if (!apache.isRunning()) {
        std::cerr << apache.errorLog();
        return 2;
    }
    setenv("DAV_URL", apache.url("/dav/").c_str(), 1);
    setenv("DAV_FOLDER", apache.davFolder().c_str(), 1);
    setenv("DAV_PASSWORD", ns::testing::ApacheDavServer::Options{}.password.c_str(), 1);
    std::vector<char*> arguments(argv + 3, argv + argc);
    arguments.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        std::cerr << "cannot start " << arguments[0] << "\n";
        return 2;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
