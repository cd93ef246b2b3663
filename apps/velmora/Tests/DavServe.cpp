// Test helper of the end-to-end checks: starts Apache with WebDAV (Basic,
// user "ann") in a fresh folder, runs the command given after "--" with the
// environment variables DAV_URL (the "/dav/" address), DAV_FOLDER (where
// its files are), CLOUD_URL and CLOUD_FOLDER (the same for the
// "/cloud/remote.php/webdav/" layout, CLOUD_URL being the server's
// "/cloud/") and DAV_PASSWORD, and exits with the command's status; 77
// (skipped) when Apache is not installed. With --https the server speaks
// HTTPS with a certificate of a test authority, whose PEM file is DAV_CA.
//   velmora-dav-serve FOLDER [--https] -- sh session.sh
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "Platform/Testing/Net/TestCertificateAuthority.hpp"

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
    const bool https = argc > 2 && std::strcmp(argv[2], "--https") == 0;
    const int separator = https ? 3 : 2;
    if (argc < separator + 2 || std::strcmp(argv[separator], "--") != 0) {
        std::cerr << "usage: velmora-dav-serve FOLDER [--https] -- COMMAND [ARGS…]\n";
        return 2;
    }
    if (!ns::testing::ApacheDavServer::isAvailable()) {
        std::cerr << "apache2 is not installed\n";
        return 77;
    }
    std::filesystem::remove_all(argv[1]);
    std::filesystem::create_directories(argv[1]);
    ns::testing::ApacheDavServer::Options options;
    if (https) {
        ns::testing::TestCertificateAuthority authority(std::string(argv[1]) + "/ca");
        auto certificate = authority.issueServerCertificate("dav", {"IP:127.0.0.1"});
        if (!authority.isValid() || certificate.certificateFile.empty()) {
            std::cerr << "the test authority could not be made\n";
            return 2;
        }
        options.certificateFile = certificate.certificateFile;
        options.keyFile = certificate.keyFile;
        setenv("DAV_CA", authority.certificateFile().c_str(), 1);
    }
    ns::testing::ApacheDavServer apache(std::string(argv[1]) + "/apache", options);
    if (!apache.isRunning()) {
        std::cerr << apache.errorLog();
        return 2;
    }
    setenv("DAV_URL", apache.url("/dav/").c_str(), 1);
    setenv("DAV_FOLDER", apache.davFolder().c_str(), 1);
    setenv("CLOUD_URL", apache.url("/cloud/").c_str(), 1);
    setenv("CLOUD_FOLDER", apache.cloudFolder().c_str(), 1);
    setenv("DAV_PASSWORD", ns::testing::ApacheDavServer::Options{}.password.c_str(), 1);
    std::vector<char*> arguments(argv + separator + 1, argv + argc);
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
