// Test helper of the end-to-end checks: starts Apache with WebDAV (Basic,
// user "ann") in a fresh folder, runs the command given after "--" with the
// environment variables DAV_URL (the "/dav/" address), DAV_FOLDER (where
// its files are), CLOUD_URL and CLOUD_FOLDER (the same for the
// "/cloud/remote.php/webdav/" layout, CLOUD_URL being the server's
// "/cloud/") and DAV_PASSWORD, and exits with the command's status; 77
// (skipped) when Apache is not installed. With --https the server speaks
// HTTPS with a certificate of a test authority, whose PEM file is DAV_CA.
// With --lying-length no Apache runs: a scripted server at DAV_URL lists
// /big.txt as 5 bytes long and /endless.txt without a length, and answers
// the GET of either with a body that never ends; at CLOUD_URL, in the
// ownCloud layout, /endless.txt is the same (DAV_FOLDER and CLOUD_FOLDER
// are not set).
//   velmora-dav-serve FOLDER [--https|--lying-length] -- sh session.sh
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "Platform/Testing/Net/ScriptedDavServer.hpp"
#include "Platform/Testing/Net/TestCertificateAuthority.hpp"
#include "apps/velmora/Tests/ServeCommand.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string entry(const std::string& href, const std::string& properties) {
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + properties +
           "<D:getlastmodified>Mon, 14 Dec 2026 18:00:00 GMT</D:getlastmodified></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
           "</D:propstat></D:response>";
}

// A server whose listing gives /big.txt 5 bytes and /endless.txt no length,
// and whose GET of either never ends.
int serveLyingLength(char** first, char** end) {
    ns::testing::ScriptedDavServer server;
    const std::string head = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
    const std::string folder = entry("/dav/", "<D:resourcetype><D:collection/></D:resourcetype>");
    const std::string big = entry("/dav/big.txt", "<D:resourcetype/><D:getcontentlength>5</D:getcontentlength>");
    const std::string endless = entry("/dav/endless.txt", "<D:resourcetype/>");
    const ns::testing::HeaderList xml{{"Content-Type", "application/xml"}};
    server.serve("PROPFIND", "/dav/", {207, xml, head + folder + big + endless + "</D:multistatus>"});
    server.serve("PROPFIND", "/dav/big.txt", {207, xml, head + big + "</D:multistatus>"});
    server.serve("PROPFIND", "/dav/endless.txt", {207, xml, head + endless + "</D:multistatus>"});
    for (const char* path : {"/dav/big.txt", "/dav/endless.txt"}) server.serveEndless("GET", path, std::string(64 * 1024, 'x'));
    // The same endless file in the ownCloud layout.
    const std::string cloudRoot = "/cloud/remote.php/webdav/";
    const std::string cloudFolder = entry(cloudRoot, "<D:resourcetype><D:collection/></D:resourcetype>");
    const std::string cloudEndless = entry(cloudRoot + "endless.txt", "<D:resourcetype/>");
    for (const std::string& root : {cloudRoot, cloudRoot.substr(0, cloudRoot.size() - 1)})
        server.serve("PROPFIND", root, {207, xml, head + cloudFolder + cloudEndless + "</D:multistatus>"});
    server.serve("PROPFIND", cloudRoot + "endless.txt", {207, xml, head + cloudEndless + "</D:multistatus>"});
    server.serveEndless("GET", cloudRoot + "endless.txt", std::string(64 * 1024, 'x'));
    setenv("DAV_URL", server.url("/dav/").c_str(), 1);
    setenv("CLOUD_URL", server.url("/cloud/").c_str(), 1);
    setenv("DAV_PASSWORD", ns::testing::ApacheDavServer::Options{}.password.c_str(), 1);  // not checked here
    return runServedCommand(static_cast<int>(end - first), first, 0, server.url(""));
}

}  // namespace

int main(int argc, char** argv) {
    const bool https = argc > 2 && std::strcmp(argv[2], "--https") == 0;
    const bool lying = argc > 2 && std::strcmp(argv[2], "--lying-length") == 0;
    const int separator = https || lying ? 3 : 2;
    if (argc < separator + 2 || std::strcmp(argv[separator], "--") != 0) {
        std::cerr << "usage: velmora-dav-serve FOLDER [--https|--lying-length] -- COMMAND [ARGS…]\n";
        return 2;
    }
    if (lying) return serveLyingLength(argv + separator + 1, argv + argc);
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
    return runServedCommand(argc, argv, separator + 1, apache.url(""));
}
